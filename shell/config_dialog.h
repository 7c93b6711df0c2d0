// The configuration dialog of the main screen (Alt C).
#pragma once
#include <cstdint>
#include <string>

// The dialog's working copies of the settings; written back only by Enter.
struct ConfigValues {
  std::string Port, Speed, Protocol;  // marked forms: "COM1~", "9600~", "X~mod"
  uint8_t Use1KBlocks = 0;
  uint8_t Lines = 25;
};

// One press of a hot key (already in capitals) on the copies: 1 port,
// 0 speed, X and Y protocol, O block size, L lines. Other keys change nothing.
void CycleConfigValue(ConfigValues& values, uint8_t key);

// Opens the dialog, lets the user change the transfer settings and the line
// count, saves them into AppSettings and HP48.INI on Enter or drops them on
// Esc. Returns with the folder list window current.
void ConfigDialog();
