// The files marked for sending: the shell fills the table, the send
// commands of every protocol read it.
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

// A marked folder of drive letter and colon stands for that drive's root.
int EnterMarkedFolder(const std::string& folder);
