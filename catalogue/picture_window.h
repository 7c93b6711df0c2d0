// The picture window (Alt G): a GROB file, or a PNG file turned into a
// GROB, over the whole screen, one pixel per half character, at its true
// size. Arrows (and Home, End, PgUp, PgDn) move the cursor pixel, the
// picture scrolling under it; Space turns the pixel under it over; S saves
// the GROB in place; P writes it as NAME.PNG beside it; Esc leaves, asking
// "Enregistrer (O/N) ?" when there are changes. A file that is neither gets
// a short message in the work area, as the details window gives one.
#pragma once
#include <string>

// folder (a DOS path) and name (its DOS name) give the file. True when a
// file was written into folder (the list of its files is then out of date).
bool ShowPicture(const std::string& folder, const std::string& name);
