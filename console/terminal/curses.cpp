#include "console/terminal/curses.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/terminal/screen.h"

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
  const char* name = std::getenv("TERM");
  if (!screen) {
    std::fprintf(stderr, "vorlane : type de terminal inconnu (TERM=%s)\n", name ? name : "");
    return false;
  }
  if (Capability("cup").empty()) {
    delscreen(screen);
    std::fprintf(stderr, "vorlane : ce terminal ne sait pas placer le curseur (TERM=%s)\n", name ? name : "");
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

namespace {

// Padding ("$<5>") is a delay for real serial terminals; the terminals and
// emulators of today do not need it, and a string written as it is must not
// carry it.
std::string WithoutPadding(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    size_t end = s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<' ? s.find('>', i) : std::string::npos;
    if (end == std::string::npos) {
      out += s[i];
      continue;
    }
    i = end;
  }
  return out;
}

}  // namespace

std::string Expanded(const char* name, int p1, int p2) {
  std::string cap = Capability(name);
  if (cap.empty()) return {};
  return WithoutPadding(cap.find("%p") != std::string::npos ? tiparm(cap.c_str(), p1, p2) : cap);
}

bool HasAlternateScreen() { return !Capability("smcup").empty(); }

void End() { endwin(); }

}  // namespace console::curses
