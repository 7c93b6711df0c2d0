// The main screen's transfer commands on the emulated calculator: the
// screen drawn by a console of the test's own, the work window open, drive
// T on a folder of the test's, and COM1 on the calculator's wire speaking
// Kermit.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "base/cp437.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "dos/dos.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "serial/serial.h"
#include "support/pty_peer.h"
#include "transfer/state.h"

// backend draws a screen of lines rows (installed before it was made);
// start, on drive T, is the current folder.
inline void UseCalculatorOnCom1(console::headless::HeadlessConsole& backend, int lines, const std::string& driveT,
                                const char* start, const std::string& wire) {
  backend.RealTime = true;
  console::SetBackend(&backend);
  ResetWindows();
  ResetAppSettings();
  ResetTransferState();
  AppSettings.ScreenLines = static_cast<uint8_t>(lines);
  OpenWindow(kWorkSlot, 27, 10, 79, static_cast<uint8_t>(lines - 1), base::Cp("\x11 HP48 VORLANE \x10"), 0, 0x1F, 0x17);
  setenv("VORLANE_DRIVE_T", driveT.c_str(), 1);
  dos::InitDrives();
  ASSERT_EQ(dos::ChangeFolder(start), dos::Ok);
  SetComDevice(1, wire);
  InitSerialPorts();
  AppSettings.Protocol = "K~erm";
}

// The screen, the port and the drives as they were before.
inline void LeaveCalculatorOnCom1() {
  console::SetBackend(nullptr);
  ResetWindows();
  unsetenv("VORLANE_COM1");
  unsetenv("VORLANE_DRIVE_T");
  InitSerialPorts();
  dos::InitDrives();
}
