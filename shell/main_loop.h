// The main loop and its command keys.
#pragma once
#include <cstdint>

#include "screen/command_key.h"  // ReadCommandKey, the command codes

// Set by Esc or Alt X; the loop ends after the key that set it.
extern bool QuitRequested;

// Runs until Esc or Alt X.
void MainLoop();
