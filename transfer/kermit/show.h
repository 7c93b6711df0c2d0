// What a Kermit transfer writes into the work area, laid out as the other
// protocols lay it out.
#pragma once
#include <string>

#include "transfer/kermit/session.h"

namespace kermit {

// A new line, then " Fichier " and the name (as received: controls shown
// as '?'), in the colours of the file line.
void ShowFileLine(const std::string& name);
// "Paquet n°" and the count, over the previous count on the same line.
void ShowCounter(int packets);
// The reason a conversation failed, ending the counter's line.
void ShowFailure(const Session& s);

}  // namespace kermit
