// What a transfer shows in the work area (the current window), the texts
// of every protocol in one place: the engines report what happens
// (Report), and this is where it turns into lines on the screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace transfer {

// The messages of a transfer, one line each.
enum class Note : uint8_t {
  WaitingForReceiver,  // the sender waits for the receiver's start character
  WaitingForSender,
  ReadyForAFile,  // a YMODEM batch waits for its next file
  EnterName,      // the receive's question
  StartLast,      // the receiver asks the user to start the other side first
  PressAKey,
  ModeXmodem,  // the receiver sent its start character: its mode
  ModeYmodem,
  ModeYmodemG,
  ModeOther,
  OutOfSync,        // a reply that is neither an ACK nor a request again
  SendTimeout,      // the third copy of a packet refused
  ReceiverStopped,  // CAN in reply to a packet
  SenderStopped,    // CAN in place of a packet
  ExpectedHead,     // a byte that starts no packet
  BadPacket,
  ReceiveTimeout,  // the third bad packet in a row
  Stopped,         // Escape
  UnexpectedEnd,   // the file was shorter than its size
  EotUnanswered,
  Complete,
  BatchComplete,
  CannotOpenToSend,  // followed by the name
  CannotOpenToKeep,  // followed by the name (printable)
  NotKept,           // a received file that did not arrive whole
  DiskFull,          // the error panel's code
};

// Where the engines report. The screen is the one implementation the
// program uses (ScreenReport); the detail of a note is a name.
struct Report {
  virtual ~Report() = default;
  // A new line, then " Fichier " and the name, in the colours of the file line.
  virtual void FileLine(const std::string& name) = 0;
  // "Paquet n°" and the count, over the previous count on the same line.
  virtual void Counter(int64_t packets) = 0;
  virtual void Say(Note note, const std::string& detail = {}) = 0;
  // How a file is cut: packets of 1024 bytes, then of 128.
  virtual void Counts(int32_t count1024, int32_t count128) = 0;
  // The closing statistics: total time and rate; nothing when no second passed.
  virtual void Rate(int32_t seconds, int32_t bytes) = 0;
};
Report& ScreenReport();

// The seconds from start to now, both seconds of the day: across midnight
// the clock starts again from 0.
int32_t SecondsSince(int32_t start, int32_t now);

}  // namespace transfer

// A message line of the transfer (UTF-8 source text, shown in CP437).
void ShowLine(std::string_view utf8);
// The work area selected and emptied, for a new command.
void ClearWorkArea();
// The end of a transfer command: " Une touche pour continuer ..." under its
// messages, which stay until a key (taken, so it acts as no command).
void KeepMessagesUntilAKey();
// The answer to an O/N question: O (or o) is yes; N, Enter and Escape say
// no; any other key, an extended one too, is passed over.
bool AnswerIsYes();
