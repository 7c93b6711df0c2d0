// The coarse monotonic clock: a read of memory the kernel keeps up to date,
// where the precise clock costs more than writing a screen cell. Its grain
// is the kernel's tick (a few milliseconds), enough for batching frames and
// for spacing out looks at the keyboard.
#pragma once
#include <chrono>
#include <ctime>

namespace console {

inline std::chrono::nanoseconds CoarseNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace console
