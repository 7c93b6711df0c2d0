// Alt V: the contents of an HP48 binary object file as an indented tree
// (hp48/elements.h), one element a row, in a window over the work area.
// Up, Down, PgUp, PgDn, Home and End move through it, Right and Left
// shift the rows for a long one; E exports it beside
// the file; Esc closes it and gives back what it covered. Rows are read as
// far as the window shows them, so a large object opens at once. A damaged
// file shows the rows read up to the damage, then the damage as Alt I
// words it.
#pragma once
#include <string>
#include <vector>

// dosPath names the file; shownName is written on the window's first row.
// True when E wrote a file into the folder.
bool ShowObjectView(const std::string& dosPath, const std::string& shownName);

// What E writes (the object and its file name): a string's text as
// NAME.TXT (UTF-8), an array of reals or complex numbers as NAME.CSV, one
// matrix row a line, anything else the tree as the window shows it, as
// NAME.TXT (UTF-8). NAME is the file's name without its extension.
struct ObjectExport {
  std::string FileName;  // "TTT.TXT"
  std::string Content;   // the bytes written
};
// bytes: the file (an HP48 binary object file), or its first part when
// fileSize, its whole size, is larger.
ObjectExport ExportOf(const std::string& fileName, const std::string& bytes, uint64_t fileSize = 0);
