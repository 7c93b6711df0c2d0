// The whole run of the program: start-up, the main loop, shutdown, and the
// one place where every way out ends. Returns the exit code.
#pragma once

int RunProgram();
