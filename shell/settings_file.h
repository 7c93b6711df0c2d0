// The settings file HP48.INI: read at start, written by the configuration
// dialog.
#pragma once
#include <cstdint>
#include <string>

// Reads HP48.INI from the folder current at start into AppSettings, sets the
// screen mode and makes the SET PATH folder current; nothing else of the
// program's state is touched. Every failure ends the program through the
// error panel (codes 1 to 8).
void LoadSettings();

// Writes HP48.INI into StartFolder from AppSettings, with lines (25, 43 or
// 50) as its line count; AppSettings.ScreenLines is left alone. False after
// showing code 11 when the file cannot be created.
bool SaveSettings(uint8_t lines);

// The line count of SET LINE from its two characters (10 and 11 of the
// line): two decimal digits from 25 to 50, else 25, the one count every
// screen has. The layout of the main screen holds from 25 lines to 50; a
// smaller count would draw the folder list inside the information panel, a
// larger one past the screen. HP48.INI itself is left as it is.
uint8_t ScreenLinesOf(char tens, char units);

// The DOS path of one of the program's own files in StartFolder.
std::string StartFolderFile(const std::string& name);
