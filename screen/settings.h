// The settings record read from HP48.INI at start. The shell fills it
// (LoadSettings) and writes it back (SaveSettings); every layer reads it, so
// it lives at the bottom of the toolkit.
#pragma once
#include <cstdint>
#include <string>

struct AppSettingsRecord {
  std::string StartFolder;       // at most 79: "C:\HOME\ANA"; a root is kept as "C:"
  std::string CurrentFolder;     // at most 79
  std::string ConfiguredFolder;  // at most 79
  std::string Port = "COM1~";    // marked forms, at most 255
  std::string Speed = "9600~";
  std::string Protocol = "X~mod";
  uint8_t Use1KBlocks = 0;
  uint8_t ScreenLines = 25;
};

extern AppSettingsRecord AppSettings;

// Back to the initial values (tests).
void ResetAppSettings();
