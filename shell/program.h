// The whole run of the program: start-up, the main loop, shutdown, and the
// one place where every way out ends.
#pragma once
#include <functional>

// Start-up after the serial driver and the terminal are up: the folder list
// and the marks back to their start values, the settings, the main screen,
// the folder list and its panel.
void StartUp();
// Puts the machine back after the main loop: the start folder, the screen
// under the windows, the cursor, a cleared screen.
void ShutDown();
// StartUp, MainLoop, ShutDown on whatever console is installed; returns the
// exit code (0, or the code the program ended with). Fatal errors pass
// through to the caller.
int RunSession();
// Runs body and ends every way out of it: the exit code of body or of a
// ProgramExit (whose message goes to standard error once the exit hooks ran
// and the terminal is back); for a fatal error (FatalError, memory exhausted) the exit
// hooks run and the terminal is put back first, then one line on standard
// error gives the failure's number and meaning, and the code is 2.
int RunGuarded(const std::function<int()>& body);
// The program: serial driver, terminal, RunSession, and the ending of every
// way out (exit hooks, terminal restored). Returns the exit code.
int RunProgram();
