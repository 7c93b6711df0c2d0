// The main loop and its command keys.
#pragma once
#include <cstdint>

uint8_t ReadCommandKey();
// Runs until Esc or Alt X.
void MainLoop();
