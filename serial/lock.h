// UUCP lock files: the mark minicom, C-Kermit, picocom and their kin leave
// on a serial port they use. LCK..<name> in /run/lock, where <name> is the
// last component of the device's real path (links followed: ttyUSB0 for a
// /dev/serial/by-id name), holds the holder's pid in ASCII, ten characters
// right-aligned and a newline.
#pragma once
#include <string>

constexpr const char* kLockFolder = "/run/lock";

struct LockHolder {
  long Pid = 0;
  std::string Program;  // its command name ("kermit"), empty when unknown
};

enum class LockResult {
  Taken,     // the lock file is ours now (a stale one was taken over)
  Ours,      // this process held it already (another port on the same device)
  Busy,      // a live process holds it: holder says which
  NoFolder,  // the lock folder cannot be written: go on without a lock file
};

// The lock file a device takes in folder ("/run/lock/LCK..ttyUSB0"); empty
// when the device's real path cannot be found.
std::string LockFileOf(const std::string& folder, const std::string& device);

// Takes the lock of lockPath for this process. A lock file whose process is
// gone (or that holds no pid) is stale and taken over; one of this process
// is kept.
LockResult TakeLock(const std::string& lockPath, LockHolder& holder);
// Removes lockPath when it still holds this process's pid.
void ReleaseLock(const std::string& lockPath);

// The command name of a process ("kermit"); empty when it is gone.
std::string ProgramOf(long pid);
// A process other than this one that has the device open, found in /proc
// (for a port held without a lock file); pid 0 when none is found.
LockHolder FindDeviceHolder(const std::string& device);
