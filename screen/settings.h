// The settings record read from HP48.INI at start. The shell fills it
// (LoadSettings) and writes it back (SaveSettings); every layer reads it, so
// it lives at the bottom of the toolkit.
//
// Port, speed and protocol are kept in their marked forms ("COM1~",
// "9600~", "X~mod"): the configuration dialog shows them as buttons and
// HP48.INI is written from them. Everything else reads the transfer
// settings through TransferSettingsOf (transfer/protocols.h), which
// decodes them there and nowhere else, beside the protocol table.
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
