// The settings record read from HP48.INI at start. The shell fills it
// (LoadSettings) and writes it back (SaveSettings); every layer reads it, so
// it lives at the bottom of the toolkit.
//
// Port, speed and protocol are kept in their marked forms ("COM1~",
// "9600~", "X~mod"): the configuration dialog shows them as buttons and
// HP48.INI is written from them. Everything else reads the transfer
// settings through TransferSettingsOf, which decodes them here and nowhere
// else.
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct AppSettingsRecord {
  std::string StartFolder;       // at most 79: "C:\HOME\ANA"; a root is kept as "C:"
  std::string CurrentFolder;     // at most 79
  std::string ConfiguredFolder;  // at most 79
  std::string Port = "COM1~";    // marked forms, at most 255
  // A device path SET PORT gave (COM1's device, Port then "COM1~"), as
  // written, so that HP48.INI gets it back; empty for a COMn line.
  std::string PortPath;
  std::string Speed = "9600~";
  std::string Protocol = "X~mod";
  uint8_t Use1KBlocks = 0;
  uint8_t ScreenLines = 25;
};

extern AppSettingsRecord AppSettings;

// Back to the initial values (tests).
void ResetAppSettings();

// The program's own files in StartFolder, as named there: the settings,
// the catalogue and its temporary, the scan list, the two reports and the
// settings' temporary.
std::span<const char* const> StartFolderFiles();

// The transfer protocols. A protocol is added here: one value in this enum
// and its row in the protocol table (kProtocols in settings.cpp); the
// settings file, the information panel and the transfer session take it
// from there.
enum class TransferProtocol : uint8_t { Xmodem, Ymodem, Kermit };

// One row of the protocol table.
struct ProtocolInfo {
  TransferProtocol Protocol;
  const char* Marked;  // the form in AppSettings.Protocol: "X~mod"
  const char* Word;    // HP48.INI's SET MODE value and the panel's name: "Xmodem"
  const char* Line;    // the session's protocol line: "Protocol = XMODEM"
};
std::span<const ProtocolInfo> Protocols();
const ProtocolInfo& InfoOf(TransferProtocol protocol);

// The marked form for the first character of a SET MODE value: the
// protocol whose word starts with it, in either case, else that character and "~mod" (a
// hand-edited value is kept as read).
std::string MarkedProtocolOf(char letter);
// The SET MODE value written back for a marked form: the protocol's word,
// else its first character and "modem".
std::string ProtocolWordOf(const std::string& marked);

// The typed view of the transfer settings.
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
