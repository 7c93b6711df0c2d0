// The serial port driver: host tty devices as COM1 to COM4.
#pragma once

// Fills the port table and installs the exit handler that closes every open port.
void InitSerialPorts();
