// Why a port did not open, for the work area and for standard error at
// the end of the run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "serial/lock.h"

enum class PortFault : uint8_t {
  None,
  Missing,    // no such device (the adapter unplugged, a wrong name)
  Denied,     // no permission (not in the device's group)
  Busy,       // another program holds it (a lock file, an exclusive open)
  NotSerial,  // not a terminal device
  Refused,    // the device refused the line settings
};

struct PortFailure {
  PortFault Fault = PortFault::None;
  int Port = 0;  // 1 to 4
  std::string Device;
  std::string Group;     // Denied: the device's group, when that group may open it
  std::string Owner;     // Denied: the device's owner
  LockHolder Holder;     // Busy: who holds it, pid 0 when not known
  std::string LockFile;  // Busy: the lock file that says so, empty for an exclusive open
  int32_t Baud = 0;      // Refused
};

// The last open of port 1 to 4: Fault None after a success.
const PortFailure& LastPortFailure(int port);
void RecordPortFailure(int port, const PortFailure& failure);

// What to tell the user, in French (UTF-8): the device and the reason,
// then what to do, in lines of at most width characters.
std::vector<std::string> FailureLines(const PortFailure& failure, size_t width);

// Every failure of this run, each once, for standard error after the
// screen is gone: "vorlane : COM1 (/dev/ttyUSB0) : ..." lines; empty when
// every port opened.
std::string FailuresForExit();
void ForgetPortFailures();  // tests
