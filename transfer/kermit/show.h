// What a Kermit transfer writes into the work area: the file line, the
// counter's line with the bytes moved, the share of the file and the rate,
// the outcome lines and the closing statistics, timed to the hundredth.
#pragma once
#include <string>

#include "transfer/kermit/state.h"

namespace kermit {

// A new line, then " Fichier " and the name (as received: controls shown
// as '?'), in the colours of the file line. The file's progress starts:
// size is its size in bytes, -1 when not known (yet).
void ShowFileLine(Session& s, const std::string& name, int64_t size = -1);
// Over the previous one, on the same line: "Paquet n°" and the count,
// then the bytes moved ("  1880/3103 octets 60 %" when the size is known,
// "  1880 octets" when not) and, after half a second, the rate so far
// ("  850 o/s"), while a file is in flight. The line is cut to the
// window's width.
void ShowCounter(Session& s);
// The progress of a file (or a server's reply) starts: nothing moved yet,
// size its size in bytes (-1: not known), the clock from now.
void StartProgress(Session& s, int64_t size = -1);
// The counter's line ends, when it holds the cursor.
void EndCounterLine(Session& s);
// A line of the outcome (CP437), under the counter's line.
void ShowOutcome(Session& s, const std::string& text);
// The reason a conversation failed, as an outcome line.
void ShowFailure(Session& s);
// The closing statistics of the file: " Total : 1.3 s" (to the tenth of a
// second) and " Taux : 2386.92 Octets/s" for the bytes moved; nothing under
// a tenth of a second. The file's progress ends: the counter shows the
// count alone until the next file.
void ShowRate(Session& s);

// Nothing answers: what to check (the calculator's server and how to start
// it on an S/SX and on a G/GX, the speed, the cable), under the counter.
void ShowNoAnswerHint(Session& s);

// What a failure shows in the work area (CP437); the peer's text included,
// as PeerTextShown gives it.
std::string FailureText(const Session& s);
// A peer's error text as it can be shown: the line ends and blanks that
// end it dropped, a line end inside it as a blank, every other control
// byte left out, at most 60 characters.
std::string PeerTextShown(const std::string& text);

// The texts of the counter's line and of the statistics (CP437), for the
// values given: the bytes moved, the size (-1: not known) and the time in
// milliseconds since the file began.
std::string CounterText(int packets, int64_t done, int64_t size, int64_t elapsedMs);
std::string TotalText(int64_t elapsedMs);
std::string RateText(int64_t done, int64_t elapsedMs);

}  // namespace kermit
