/*
 * Writes a transfer's progress and outcome into the console window, from the session's Shown state
 * and packet count. StartProgress resets that state, ShowCounter redraws one row from it and marks
 * the row open, and ShowRate ends the count with the statistics. Whole lines are written after
 * EndCounterLine, so they land below the counter and not over it. Apart from the reset, Shown.Done
 * is only read here: the code that moves the bytes must advance it.
 */
#include "transfer/kermit/show.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "base/cp437.h"
#include "console/console.h"
#include "transfer/work_area.h"
#include "transfer/names.h"

namespace kermit {
namespace {

// The wrap of ElapsedMs: a start at 86399000 read again at 500 differs by -86398500, and adding a
// day gives 1500 ms.
constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// The clock of the work area: the line's milliseconds of the day. Across
// midnight the clock starts again from 0.
int64_t ElapsedMs(Session& s) { return ((s.Line.MsOfDay() - s.Shown.StartMs) % kDayMs + kDayMs) % kDayMs; }

}  // namespace

// The counter's line holds the cursor: what follows goes on the next line.
void EndCounterLine(Session& s) {
  if (!s.Shown.LineOpen) return;
  console::WriteLn();
  s.Shown.LineOpen = false;
}

std::string CounterText(int packets, int64_t done, int64_t size, int64_t elapsedMs) {
  char text[128];
  int n = 0;
  if (size >= 0) {
    // An empty file counts as complete, which also avoids dividing by zero. 1880 of 3103 gives
    // 188000 / 3103 = 60, rounded down.
    const int64_t percent = size == 0 ? 100 : std::min<int64_t>(100, done * 100 / size);
    n = std::snprintf(text, sizeof text, "  %" PRId64 "/%" PRId64 " octets %" PRId64 " %%", done, size, percent);
  } else {
    n = std::snprintf(text, sizeof text, "  %" PRId64 " octets", done);
  }
  if (elapsedMs >= 500 && n > 0)
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "  %" PRId64 " o/s", done * 1000 / elapsedMs);
  return base::Cp("Paquet n°") + std::to_string(packets) + text;
}

std::string TotalText(int64_t elapsedMs) {
  char text[64];
  std::snprintf(text, sizeof text, " Total : %.1f s", static_cast<double>(elapsedMs) / 1000);
  return text;
}

std::string RateText(int64_t done, int64_t elapsedMs) {
  char text[64];
  // ShowRate calls this from 100 ms up, so its divisor is never zero: 3103 bytes in 1300 ms give
  // 2386.92.
  std::snprintf(text, sizeof text, " Taux : %4.2f Octets/s", static_cast<double>(done) * 1000 / elapsedMs);
  return text;
}

void ShowFileLine(Session& s, const std::string& name, int64_t size) {
  // Must come before StartProgress, which replaces all of Shown, LineOpen included.
  EndCounterLine(s);
  console::SetAttr(0x6E);
  console::WriteLn();
  console::WriteLn(base::Cp(" Fichier ") + PrintableName(name));
  console::SetAttr(0x2E);
  console::ClrEol();
  StartProgress(s, size);
}

void StartProgress(Session& s, int64_t size) {
  s.Shown = Progress{};
  s.Shown.Size = size;
  s.Shown.StartMs = s.Line.MsOfDay();
  s.Shown.Counting = true;
}

void ShowCounter(Session& s) {
  const console::TextState& w = console::Text();
  // One column short of the width: a character in the last column would
  // take the cursor to the next row.
  const auto width = static_cast<size_t>(std::max(1, w.Right - w.Left));
  std::string text = s.Shown.Counting ? CounterText(s.Packets, s.Shown.Done, s.Shown.Size, ElapsedMs(s))
                                      : base::Cp("Paquet n°") + std::to_string(s.Packets);
  // CP437 holds one byte per character, so the cut cannot split one.
  if (text.size() > width) text.resize(width);
  console::GotoXY(1, console::WhereY());
  console::Write(text);
  // Wipes what a longer previous text left on the row.
  console::ClrEol();
  s.Shown.LineOpen = true;
}

void ShowOutcome(Session& s, const std::string& text) {
  EndCounterLine(s);
  console::WriteLn(text);
}

void ShowFailure(Session& s) {
  std::string text = FailureText(s);
  if (text.empty()) return;
  EndCounterLine(s);
  console::WriteLn(text);
}

void ShowRate(Session& s) {
  // Read before any console output, so that writing the lines adds nothing to the time.
  const int64_t elapsed = ElapsedMs(s);
  EndCounterLine(s);
  // Cleared ahead of the early return, so a file too short for statistics ends its count too.
  s.Shown.Counting = false;
  if (elapsed < 100) return;
  console::WriteLn(TotalText(elapsed));
  console::WriteLn(RateText(s.Shown.Done, elapsed));
}

void ShowNoAnswerHint(Session& s) {
  static const char* const kLines[] = {
      " Pas de réponse. Vérifiez :",
      "  - le calculateur en serveur (Awaiting Server Cmd.)",
      "    S/SX : tapez SERVER puis ENTER ;",
      "    G/GX : shift droit puis flèche droite ;",
      "  - la même vitesse des deux côtés (IOPAR) ;",
      "  - le câble. Nouvel essai en cours, ESC : arrêt",
  };
  for (const char* line : kLines) ShowOutcome(s, base::Cp(line));
}

// The bytes are compared as unsigned: as negative chars, accented CP437 letters at the end would
// pass for blanks and be trimmed.
std::string PeerTextShown(const std::string& text) {
  // The calculator ends its texts with CR LF.
  size_t end = text.size();
  while (end > 0 && (static_cast<unsigned char>(text[end - 1]) <= 0x20 || text[end - 1] == 0x7F)) --end;
  std::string out;
  for (size_t i = 0; i < end && out.size() < 60; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      // CR LF gives one blank: the LF finds the one the CR added. A leading line end gives none.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string FailureText(const Session& s) {
  switch (s.Why) {
    case Failure::Stopped: return base::Cp("*** ARRET ***");
    case Failure::Retries: return base::Cp(" Paquet TIMEOUT .");
    case Failure::PeerError: return base::Cp("Erreur du correspondant : ") + PeerTextShown(s.PeerText);
    case Failure::Protocol: return base::Cp(" Pas synchronisé !");
    // These two give an empty text, on which ShowFailure prints nothing and leaves the counter's
    // line open.
    case Failure::File:
    case Failure::None: break;
  }
  return {};
}

}  // namespace kermit
