// 8.3 names: validity, DOS's reading of a name, VFAT-like aliases for host
// names that are not 8.3, and wildcard matching.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "dos/internal.h"

namespace dos {
namespace {

bool Valid83Char(uint8_t c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool AllDots(std::string_view s) { return !s.empty() && s.find_first_not_of('.') == std::string_view::npos; }

void TrimBlanks(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// The capital 8.3 form of a host name, or empty when it has none.
std::string CapitalForm(const std::string& host) {
  std::string cp;
  if (!detail::Utf8ToCp437(host, cp)) return {};
  cp = detail::Upper(cp);
  return IsValid83(cp) ? cp : std::string();
}

// Valid characters of text in capitals, blanks and dots left out, others as '_'.
std::string AliasChars(std::string_view text, size_t most) {
  std::string out;
  for (char c : text) {
    if (out.size() == most) break;
    if (c == ' ' || c == '.') continue;
    out += Valid83Char(static_cast<uint8_t>(c)) ? c : '_';
  }
  return out;
}

// Base (up to six characters) and extension (up to three) of the alias of a
// host name: leading dots go, the extension is what follows the last dot.
void AliasParts(const std::string& host, std::string& base, std::string& ext) {
  std::string cp;
  detail::Utf8ToCp437(host, cp);
  cp = detail::Upper(cp);
  std::string_view s(cp);
  s.remove_prefix(std::min(s.find_first_not_of('.'), s.size()));
  size_t dot = s.rfind('.');
  base = AliasChars(s.substr(0, dot), 6);
  ext = dot == std::string_view::npos ? std::string() : AliasChars(s.substr(dot + 1), 3);
}

// Eleven characters: base and extension padded with blanks, "*" filling the
// rest of its field with "?".
std::string Template(std::string_view name, bool pattern) {
  std::string_view base = name, ext;
  if (name != "." && name != "..") {
    size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
      base = name.substr(0, dot);
      ext = name.substr(dot + 1);
      ext = ext.substr(0, ext.find('.'));
    }
  }
  std::string out;
  auto fill = [&](std::string_view part, size_t width) {
    size_t start = out.size();
    for (char c : part) {
      if (out.size() - start == width) break;
      if (pattern && c == '*') {
        out.append(width - (out.size() - start), '?');
        return;
      }
      out += static_cast<char>(detail::Upper(static_cast<uint8_t>(c)));
    }
    out.append(width - (out.size() - start), ' ');
  };
  fill(base, 8);
  fill(ext, 3);
  return out;
}

}  // namespace

bool IsValid83(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > 3) return false;
    for (char c : ext)
      if (!Valid83Char(static_cast<uint8_t>(c))) return false;
  }
  for (char c : base)
    if (!Valid83Char(static_cast<uint8_t>(c))) return false;
  return true;
}

std::string NormalizeDosName(std::string_view name) {
  std::string s(name);
  if (AllDots(s)) return s;
  TrimBlanks(s);
  if (!s.empty() && s.back() == '.' && !AllDots(s)) {
    s.pop_back();
    TrimBlanks(s);
  }
  size_t dot = s.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    size_t b = dot;
    while (b > 0 && s[b - 1] == ' ') --b;
    s.erase(b, dot - b);
  }
  return s;
}

// Names are given in byte order of host names so that the same folder always
// gets the same aliases. A host name keeps its own 8.3 form when no other
// name in the folder has the same capitals; among names that clash, only one
// already written in capitals keeps it. Every other name gets the smallest
// free "~n" of its base.
std::vector<NameMapping> MapFolderNames(const std::vector<std::string>& hostNames) {
  return detail::MapFolderNamesKeeping(hostNames, {});
}

namespace detail {

std::vector<NameMapping> MapFolderNamesKeeping(const std::vector<std::string>& hostNames,
                                               const std::unordered_map<std::string, std::string>& given) {
  std::vector<std::string> names(hostNames);
  std::sort(names.begin(), names.end());
  std::vector<NameMapping> out(names.size());
  std::unordered_set<std::string> used;
  std::unordered_map<std::string, std::vector<size_t>> groups;
  for (size_t i = 0; i < names.size(); ++i) {
    out[i].HostName = names[i];
    if (names[i] == "." || names[i] == "..") {
      out[i].DosName = names[i];
      used.insert(names[i]);
    }
  }
  // A name handed out earlier in the run keeps meaning the same entry, so
  // a path the program holds (its start folder, a marked file) still leads
  // there after other entries appear beside it.
  for (size_t i = 0; i < names.size(); ++i) {
    auto it = given.find(names[i]);
    if (out[i].DosName.empty() && it != given.end() && used.insert(it->second).second)
      out[i].DosName = it->second;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (!out[i].DosName.empty()) continue;
    if (std::string cap = CapitalForm(names[i]); !cap.empty()) groups[cap].push_back(i);
  }
  for (const auto& [cap, members] : groups) {
    if (used.count(cap)) continue;
    for (size_t i : members) {
      if (members.size() == 1 || names[i] == cap) {
        out[i].DosName = cap;
        used.insert(cap);
        break;
      }
    }
  }
  std::unordered_map<std::string, uint64_t> nextNumber;  // per base and extension
  for (size_t i = 0; i < names.size(); ++i) {
    if (!out[i].DosName.empty()) continue;
    std::string base, ext;
    AliasParts(names[i], base, ext);
    uint64_t& n = nextNumber[base + '.' + ext];
    for (;;) {
      ++n;
      std::string tail = "~" + std::to_string(n);
      std::string alias = base.substr(0, tail.size() >= 8 ? 0 : 8 - tail.size()) + tail;
      if (!ext.empty()) alias += "." + ext;
      if (used.insert(alias).second) {
        out[i].DosName = alias;
        break;
      }
    }
  }
  return out;
}



bool ValidNewName(std::string_view name) {
  if (name.size() > 255) return false;
  std::string n = NormalizeDosName(name);
  if (n.empty() || AllDots(n)) return false;
  for (char c : n) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F || std::strchr("\\/:*?", b) != nullptr) return false;
  }
  return Cp437ToUtf8(n).size() <= 255;
}

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool MatchPattern(std::string_view pattern, std::string_view dosName) {
  std::string t = Template(pattern, true), n = Template(dosName, false);
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] != '?' && t[i] != n[i]) return false;
  return true;
}

}  // namespace detail
}  // namespace dos
