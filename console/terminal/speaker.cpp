#include "console/terminal/speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <ctime>

namespace console::speaker {
namespace {

int g_fd = -1;  // the console's, when it has a speaker

}  // namespace

bool Open(int fd) {
  g_fd = ioctl(fd, KIOCSOUND, 0) == 0 ? fd : -1;
  return g_fd >= 0;
}

bool Present() { return g_fd >= 0; }

void Tone(int hz) {
  if (g_fd < 0) return;
  // The PIT divisor of the PC speaker, as the console driver takes it.
  ioctl(g_fd, KIOCSOUND, hz > 18 ? 1193180 / hz : 0);
}

}  // namespace console::speaker

namespace console::host_clock {

TimeOfDay Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 10000000)};
}

void Sleep(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (ms > 0 && nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace console::host_clock
