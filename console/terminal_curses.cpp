#include "console/terminal_curses.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/terminal_screen.h"

namespace console::curses {

void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool Start(int fd) {
  FILE* out = fdopen(fcntl(fd, F_DUPFD_CLOEXEC, 3), "w");
  FILE* in = fdopen(fcntl(fd, F_DUPFD_CLOEXEC, 3), "r");
  use_tioctl(TRUE);  // the size comes from the terminal, before stale LINES/COLUMNS
  SCREEN* screen = out && in ? newterm(nullptr, out, in) : nullptr;
  if (!screen) {
    const char* name = std::getenv("TERM");
    std::fprintf(stderr, "vorlane : type de terminal inconnu (TERM=%s)\n", name ? name : "");
    return false;
  }
  set_term(screen);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the keys are decoded by the program, from the bytes
  typeahead(-1);          // ncurses must never read the input
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  term::InitColors();
  return true;
}

void KeepModes() { def_prog_mode(); }

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

void End() { endwin(); }

}  // namespace console::curses
