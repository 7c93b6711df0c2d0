// Reading the terminal: bytes from the tty decoded into key words, which go
// into the type-ahead buffer as room frees up there. A lone Esc becomes the
// Esc key once kLoneEscDelayMs passed without a byte after it. The wait is
// one poll() on the tty and on a wake pipe that a resize writes to, so the
// screen is redrawn while the program waits for a key.
#pragma once

namespace console::input {

// Makes the wake pipe. False when the system refuses one.
bool OpenWake();
// From any thread, a signal's included: the waiting reader wakes up.
void Wake();

// Reads from fd from now on, with the terminal's own key strings added to
// the built-in ones; onWake runs on the drawing thread after a Wake.
void Start(int fd, void (*onWake)());
// No more reading (the terminal is being put back).
void Stop();

// Moves decoded keys into the type-ahead buffer; waits up to timeoutMs
// (0: a look without waiting, -1: no limit) for a key to get there. A
// terminal that hung up ends the program as SIGHUP would. With other >= 0,
// the same poll also watches that descriptor and ends when it has events,
// which it gives (0: none).
short Poll(int timeoutMs, int other = -1);
// Drops the keys decoded but not yet in the type-ahead buffer.
void Discard();

}  // namespace console::input
