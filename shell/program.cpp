#include "shell/program.h"

// Filled in with start-up and shutdown.
int RunProgram() { return 0; }
