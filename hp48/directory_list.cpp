/*
 * Turns the text of a server reply into records. Both entry points cut the text into lines and
 * trim blanks from each; the directory parser then splits a line into words. The helpers return
 * views into the caller's text, so that text must outlive them, while the results hold their own
 * copies.
 */
#include "hp48/directory_list.h"

namespace hp48 {
namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // The index runs one past the end so that a last line without a line end is still pushed; empty
  // lines never are.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start) lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

DirectoryList ParseDirectoryList(std::string_view text) {
  DirectoryList d;
  bool first = true;
  for (std::string_view line : Lines(text)) {
    std::string_view t = Trimmed(line);
    // Only the first line can give the path; without a closing brace it is read as a variable line
    // instead.
    if (first && !t.empty() && t.front() == '{') {
      size_t close = t.find('}');
      if (close != std::string_view::npos) {
        d.Path = std::string(t.substr(0, close + 1));
        d.Free = std::string(Trimmed(t.substr(close + 1)));
        first = false;
        continue;
      }
    }
    first = false;
    std::vector<std::string_view> w = Words(t);
    if (w.size() < 4) continue;
    // The type may be more than one word: it is all between the size and
    // the checksum.
    std::string type;
    // In "M 40 Real Array 12432", words 2 and 3 give "Real Array"; several blanks between them
    // become one.
    for (size_t k = 2; k + 1 < w.size(); ++k) type += (type.empty() ? "" : " ") + std::string(w[k]);
    d.Variables.push_back({std::string(w[0]), std::string(w[1]), type, std::string(w.back())});
  }
  return d;
}

std::string StackLevel1(std::string_view text) {
  for (std::string_view line : Lines(text)) {
    std::string_view t = Trimmed(line);
    // The first match wins; "11:" does not match, since its first two characters are "11".
    if (t.substr(0, 2) == "1:") return std::string(Trimmed(t.substr(2)));
  }
  return {};
}

}  // namespace hp48
