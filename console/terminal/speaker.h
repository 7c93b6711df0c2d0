// The PC speaker and the clock on the host: a Linux console that takes
// KIOCSOUND plays the tones itself; elsewhere there is no speaker (the
// backend rings the terminal's bell for the tones that tell the user
// something). The clock is the host's local time and its sleep.
#pragma once
#include "console/console.h"

namespace console::speaker {

// True when fd is a console whose speaker the program may sound.
bool Open(int fd);
bool Present();
// A tone of hz on the speaker (0 or a very low frequency: silence).
void Tone(int hz);

}  // namespace console::speaker

namespace console::host_clock {

TimeOfDay Now();
// Sleeps ms milliseconds, whatever signal interrupts the sleep.
void Sleep(int ms);

}  // namespace console::host_clock
