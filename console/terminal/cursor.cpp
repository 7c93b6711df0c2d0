#include "console/terminal/cursor.h"

namespace console {
namespace {

// Families whose terminals take DECSCUSR, though their terminfo entries do
// not say so (xterm-256color and tmux-256color have no Ss). tmux and screen
// sessions pass it on to, or drop it before, the terminal outside.
constexpr std::string_view kFamilies[] = {
    "xterm", "tmux",      "screen", "rxvt-unicode", "vte",     "gnome",  "konsole",     "foot",
    "kitty", "alacritty", "st-",    "wezterm",      "contour", "mintty", "ms-terminal", "iterm",
};

}  // namespace

bool TakesCursorStyle(std::string_view term, bool describedSs) {
  if (describedSs) return true;
  for (std::string_view family : kFamilies)
    if (term.substr(0, family.size()) == family) return true;
  return term == "st";
}

CursorShapeBytes CursorShapeFor(std::string_view term, bool describedSs) {
  if (!TakesCursorStyle(term, describedSs)) return {};
  return {"\x1b[1 q", "\x1b[0 q"};
}

}  // namespace console
