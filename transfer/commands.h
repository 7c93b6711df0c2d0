// The transfer commands of the main screen.
#pragma once
#include <cstdint>
#include <string>

// One file marked for sending: the folder it was marked in (a root held as
// "C:") and its marked name (README.TXT, or "README.   " for a name without
// extension). The shell owns the table of 31; the send command reads it.
struct MarkedFile {
  std::string Folder;    // at most 79
  std::string FileName;  // at most 12 in use
};
constexpr int kMaxMarkedFiles = 31;
extern MarkedFile MarkedFiles[kMaxMarkedFiles];
extern uint8_t MarkedCount;

// Both return false when the command was abandoned because the serial port
// could not be opened (code 9 shown), true when it ran to its end.
bool ReceiveCommand();   // PgDn: receive files from the calculator
bool SendMarkedFiles();  // PgUp: send the marked files

// The end of a transfer command: " Une touche pour continuer ..." under its
// messages, which stay until a key (taken, so it acts as no command).
void KeepMessagesUntilAKey();
