/*
 * Keeps one descriptor and one copy of the found modes for the whole process; Open fills both, and
 * the other functions use them unchecked, so it comes first.
 */
#include "console/terminal/tty.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace console::tty {
namespace {

int g_fd = -1;
termios g_saved{};

}  // namespace

bool Open() {
  g_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The copy gets number 3 or higher, clear of the standard streams.
  if (g_fd < 0) g_fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (g_fd < 0 || tcgetattr(g_fd, &g_saved) != 0) {
    std::fprintf(stderr, "vorlane : impossible de prendre le terminal (%s)\n", std::strerror(errno));
    return false;
  }
  return true;
}

int Fd() { return g_fd; }
const termios& SavedModes() { return g_saved; }

void SetRawModes() {
  termios t{};
  // Starts from the modes in force, not g_saved, so flags set since Open and not touched here
  // survive.
  tcgetattr(g_fd, &t);
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(g_fd, TCSANOW, &t);
}

void RestoreModes(int when) { tcsetattr(g_fd, when, &g_saved); }

void Write(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t w = write(g_fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    // After a short write the rest follows: 4 of 10 bytes taken leaves 6.
    p += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace console::tty
