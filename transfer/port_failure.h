// Why the port did not open, in the work area under the error panel's code.
#pragma once
#include <cstdint>

// Writes the device, the reason and what to do into the current window
// (the work area), each line led by a blank.
void ShowPortFailure(uint8_t port);
