// The transfer protocols, one row each: how the settings name it, what the
// panel, HP48.INI and the configuration dialog show of it, and the
// commands that run it. A protocol is added here: one value in the enum,
// its row in kProtocols (protocols.cpp) and its folder of code; the
// settings file, the panel, the dialog, the session and the commands take
// it from there.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "screen/settings.h"
#include "transfer/marked.h"

enum class TransferProtocol : uint8_t { Xmodem, Ymodem, Kermit };

struct ProtocolInfo {
  TransferProtocol Protocol;
  const char* Marked;  // the form in AppSettings.Protocol: "X~mod"
  const char* Word;    // HP48.INI's SET MODE value and the panel's name: "Xmodem"
  const char* Line;    // the session's protocol line: "Protocol = XMODEM"
  // The configuration dialog: the key of this protocol's button, the
  // protocol that key gives when this one is chosen already, and whether
  // it chooses this one from any other.
  char DialogKey;
  const char* KeyAgain;
  bool KeyChooses;
  // The commands, between BeginTransfer and EndTransfer. PgUp: the marked
  // files (send[n] false: left out); true when its last message waited
  // for a key already.
  bool (*SendMarked)(const bool (&send)[kMaxMarkedFiles]);
  // One file: a name in the current folder or a DOS path (the catalogue).
  bool (*SendOne)(const std::string& name);
  // PgDn; true when its messages are to stay until a key.
  bool (*Receive)();
  // The calculator's server (Alt D, Alt F), or null: the directory as
  // text (cut set when it was longer than what is kept), and its end.
  bool (*RemoteDirectory)(std::string& text, bool* cut);
  bool (*Finish)();
};
std::span<const ProtocolInfo> Protocols();
const ProtocolInfo& InfoOf(TransferProtocol protocol);

// The marked form for the first character of a SET MODE value: the
// protocol whose word starts with it, in either case, else that character
// and "~mod" (a hand-edited value is kept as read).
std::string MarkedProtocolOf(char letter);
// The SET MODE value written back for a marked form: the protocol's word,
// else its first character and "modem".
std::string ProtocolWordOf(const std::string& marked);

// The typed view of the transfer settings: the one place they are decoded.
struct TransferSettings {
  uint16_t Port = 0;                                     // 1 or 2; 0 for a port setting that names neither
  int32_t Baud = 0;                                      // 1200, 2400, 4800 or 9600; 0 for any other speed
  TransferProtocol Protocol = TransferProtocol::Xmodem;  // a value not in the table is YMODEM
  uint16_t BlockSize = 128;                              // 128 or 1024
  // The texts of the information panel's transfer row: the first four
  // characters of the port and the speed, the protocol's word, as the
  // settings hold them (so a hand-edited COM3 or 1920 shows as such).
  std::string PortText, SpeedText, ProtocolText;
};
TransferSettings TransferSettingsOf(const AppSettingsRecord& settings);

// The protocol button of the configuration dialog after key (upper case).
std::string DialogProtocolAfter(const std::string& marked, uint8_t key);
