/*
 * Formats and edits the short byte strings used for fixed-width output, each function returning a
 * new string and leaving its argument alone. Requested widths are clamped to 0 through kMaxText,
 * so a negative width yields an empty text. PadRight and TrimRight share the global PadChar, which
 * has to hold the same value for one to undo the other.
 */
#include "screen/text.h"

#include <algorithm>

char PadChar = 0;

namespace {
constexpr size_t kMaxText = 255;
}

std::string Cut(const std::string& s, size_t maxLen) { return s.size() <= maxLen ? s : s.substr(0, maxLen); }

// Right-aligns in 8 columns; a longer number is kept whole, as with -12345678, which takes 9.
std::string NumberText(int32_t n) {
  std::string digits = std::to_string(n);
  return digits.size() >= 8 ? digits : std::string(8 - digits.size(), ' ') + digits;
}

std::string RepeatChar(char ch, int count) {
  return std::string(static_cast<size_t>(std::clamp(count, 0, static_cast<int>(kMaxText))), ch);
}

std::string ZeroPad(int16_t n, int w) {
  // No caller passes a negative number; its digits are those of its size.
  int v = n < 0 ? -static_cast<int>(n) : n;
  std::string out(static_cast<size_t>(std::clamp(w, 0, static_cast<int>(kMaxText))), '0');
  // Fills from the last digit backwards, so a number too wide loses its leading digits: 7 in width
  // 3 gives "007", 1234 gives "234".
  for (size_t i = out.size(); i > 0; --i) {
    out[i - 1] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return out;
}

std::string PadRight(const std::string& s, int width) {
  auto w = static_cast<size_t>(std::clamp(width, 0, static_cast<int>(kMaxText)));
  std::string out = s.substr(0, std::min(s.size(), w));
  out.resize(w, PadChar);
  return out;
}

// Removes only PadChar: while that is 0, trailing blanks stay.
std::string TrimRight(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == PadChar) --end;
  return s.substr(0, end);
}

std::string ReplaceChar(const std::string& s, char oldCh, char newCh) {
  std::string out = s;
  std::replace(out.begin(), out.end(), oldCh, newCh);
  return out;
}

std::string UpperCase(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string FileNameOfPath(const std::string& path) {
  if (path.empty()) return {};
  // Host paths reach here too, so "/" separates like "\".
  auto isSep = [](char c) { return c == '\\' || c == '/'; };
  size_t i = path.size();  // 1-based position of the scan
  while (i > 1 && !isSep(path[i - 1])) --i;
  return path.substr(i);
}
