// The permanent main screen: the shaded background, the logo, the help hint
// and window slots 1, 2 and 3, drawn once the settings are known.
#pragma once

// Draws the main screen on AppSettings.ScreenLines lines: the information
// panel (slot 1), the folder list (slot 2) and the work area (slot 3), which
// is left current with the credits in it.
void DrawMainScreen();

// Clears the work area (slot 3) and writes the credits into it.
void ShowCredits();
