/*
 * Packs a Unix time as local DOS date (high word) and time (low word), clamped to the years 1980
 * to 2107.
 */
#include <ctime>

#include "dos/dos.h"

namespace dos {

uint32_t PackTime(int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm lt {};
  localtime_r(&t, &lt);
  int year = lt.tm_year + 1900;
  if (year < 1980) return (0u << 9 | 1u << 5 | 1u) << 16;  // 1 January 1980, 00:00:00
  if (year > 2107) return (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u);
  uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | (lt.tm_mon + 1) << 5 | lt.tm_mday);
  // Seconds are halved to fit five bits: 59 is stored as 29, so odd seconds are lost.
  uint32_t tim = static_cast<uint32_t>(lt.tm_hour << 11 | lt.tm_min << 5 | lt.tm_sec / 2);
  return date << 16 | tim;
}

}  // namespace dos
