/*
 * Reads the drive from the path's text alone: "q:x" gives Q, mapped or not.
 */
#include "dos/dos.h"

namespace dos {

char DriveLetterOf(std::string_view dosPath) {
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    char c = dosPath[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z') return c;
  }
  return CurrentDrive();
}

}  // namespace dos
