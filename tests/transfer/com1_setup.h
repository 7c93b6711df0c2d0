// COM1 opened as the transfer commands open it (9600 baud, 8N1, rings of
// 2048) on a test's device, and drive T on a folder of the test's own (no
// alias of a long temporary name to resolve); the XMODEM engine on it.
#pragma once
#include <stdlib.h>

#include <string>

#include "dos/dos.h"
#include "serial/serial.h"
#include "support/pty_peer.h"
#include "transfer/serial_line.h"
#include "transfer/work_area.h"
#include "transfer/xmodem/packet.h"

// False when the port did not open.
inline bool OpenCom1WithDriveT(const std::string& device, const std::string& driveT) {
  SetComDevice(1, device);
  InitSerialPorts();
  OpenPort(1, 9600, 'N', 2048, 2048);
  if (!PortIsOpen(1)) return false;
  setenv("VORLANE_DRIVE_T", driveT.c_str(), 1);
  dos::InitDrives();
  return true;
}

// An XMODEM session on COM1 that reports to the screen, as the commands
// run one.
inline xmodem::Session& Com1() {
  static transfer::SerialLine line(1);
  static xmodem::Session s(line, transfer::ScreenReport());
  return s;
}
