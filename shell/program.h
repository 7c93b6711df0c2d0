// The whole run of the program: start-up, the main loop, shutdown, and the
// one place where every way out ends.
#pragma once

// Start-up after the serial driver and the terminal are up: the settings,
// the main screen, the folder list and its panel.
void StartUp();
// Puts the machine back after the main loop: the start folder, the screen
// under the windows, the cursor, a cleared screen.
void ShutDown();
// StartUp, MainLoop, ShutDown on whatever console is installed; returns the
// exit code (0, or the code the program ended with). Fatal errors pass
// through to the caller.
int RunSession();
// The program: serial driver, terminal, RunSession, and the ending of every
// way out (exit hooks, terminal restored). Returns the exit code.
int RunProgram();
