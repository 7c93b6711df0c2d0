// The details window of an HP48 file (Alt I on the main screen and in the
// catalogue browser): type, size and checksum as BYTES shows them, a
// library's title, number and CRC, or why the file is damaged. It opens
// over the work area and any key closes it, giving back what it covered.
#pragma once
#include <string>
#include <vector>

// dosPath names the file; shownName is written on the window's first row.
// A file that cannot be read is shown as such.
void ShowObjectDetails(const std::string& dosPath, const std::string& shownName);
// A window of plain lines (UTF-8) with the same frame, until a key.
void ShowDetailsWindow(const std::string& shownName, const std::vector<std::string>& lines);
