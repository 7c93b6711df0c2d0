// 8.3 names: validity, DOS's reading of a name, VFAT-like aliases for host
// names that are not 8.3, and wildcard matching.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "dos/internal.h"
#include "dos/name_list.h"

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
std::string CapitalForm(std::string_view host) {
  // A CP437 character is at most three bytes of UTF-8: a longer name cannot
  // be 12 characters.
  if (host.size() > 36) return {};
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
void AliasParts(std::string_view host, std::string& base, std::string& ext) {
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
  detail::NameList list;
  for (const std::string& h : hostNames) list.Add(h, false);
  list.SortByHost();
  detail::AssignDosNames(list, nullptr);
  std::vector<NameMapping> out(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    out[i].HostName = std::string(list.Host(i));
    out[i].DosName = std::string(list.Dos(i));
  }
  return out;
}

namespace detail {

namespace {

// The names that clash on one capital form: how many, the first, and the
// one written in capitals (-1: none).
struct CapitalGroup {
  uint32_t Count = 0;
  uint32_t First = 0;
  int32_t Exact = -1;
};

// The DOS names given so far in a folder: a set of entries of the list,
// looked up by their DOS names, so that no name is held twice.
class GivenNames {
 public:
  explicit GivenNames(const NameList& list) : list_(list), slots_(TableSize(list.size()), 0) {}

  bool Has(std::string_view dos) const { return slots_[Probe(dos)] != 0; }
  // Gives entry i the name dos unless another entry has it; true when given.
  bool Give(NameList& list, size_t i, std::string_view dos) {
    size_t s = Probe(dos);
    if (slots_[s] != 0) return false;
    list.SetDos(i, dos);
    slots_[s] = static_cast<uint32_t>(i + 1);
    if (++count_ * 4 > slots_.size() * 3) Grow();
    return true;
  }

 private:
  static size_t TableSize(size_t entries) {
    size_t n = 16;
    while (n < entries * 2) n *= 2;
    return n;
  }
  size_t Probe(std::string_view dos) const {
    size_t mask = slots_.size() - 1;
    for (size_t s = std::hash<std::string_view>{}(dos)&mask;; s = (s + 1) & mask)
      if (slots_[s] == 0 || list_.Dos(slots_[s] - 1) == dos) return s;
  }
  void Grow() {
    std::vector<uint32_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    for (uint32_t e : old)
      if (e != 0) slots_[Probe(list_.Dos(e - 1))] = e;
  }
  const NameList& list_;
  std::vector<uint32_t> slots_;  // 0 empty, else 1 + the entry
  size_t count_ = 0;
};

// A name handed out earlier in the run keeps meaning the same entry, so a
// path the program holds (its start folder, a marked file) still leads there
// after other entries appear beside it. Both lists are in byte order: one
// walk through them.
void KeepGivenNames(NameList& list, const NameList& given, GivenNames& used, std::vector<bool>& named) {
  size_t g = 0;
  for (size_t i = 0; i < list.size() && g < given.size(); ++i) {
    while (g < given.size() && given.Host(g) < list.Host(i)) ++g;
    if (g == given.size() || given.Host(g) != list.Host(i) || named[i]) continue;
    if (used.Give(list, i, given.Dos(g))) named[i] = true;
  }
}

void GiveCapitalForms(NameList& list, GivenNames& used, std::vector<bool>& named) {
  StringTable<CapitalGroup> groups(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (named[i]) continue;
    std::string cap = CapitalForm(list.Host(i));
    if (cap.empty()) continue;
    bool added = false;
    CapitalGroup& g = groups.Get(cap, added);
    if (added) g.First = static_cast<uint32_t>(i);
    ++g.Count;
    if (g.Exact < 0 && list.Host(i) == cap) g.Exact = static_cast<int32_t>(i);
  }
  groups.ForEach([&](std::string_view cap, const CapitalGroup& g) {
    if (used.Has(cap)) return;
    int64_t taker = g.Count == 1 ? static_cast<int64_t>(g.First) : g.Exact;
    if (taker < 0) return;
    used.Give(list, static_cast<size_t>(taker), cap);
    named[static_cast<size_t>(taker)] = true;
  });
}

void GiveAliases(NameList& list, GivenNames& used, const std::vector<bool>& named) {
  StringTable<uint64_t> nextNumber(64);  // per base and extension
  std::string base, ext, key, alias;
  for (size_t i = 0; i < list.size(); ++i) {
    if (named[i]) continue;
    AliasParts(list.Host(i), base, ext);
    key.assign(base).append(1, '.').append(ext);
    bool added = false;
    uint64_t& n = nextNumber.Get(key, added);
    for (;;) {
      ++n;
      std::string tail = std::to_string(n);
      tail.insert(tail.begin(), '~');
      alias.assign(base, 0, tail.size() >= 8 ? 0 : 8 - tail.size()).append(tail);
      if (!ext.empty()) alias.append(1, '.').append(ext);
      if (used.Give(list, i, alias)) break;
    }
  }
}

}  // namespace

void AssignDosNames(NameList& list, const NameList* given) {
  GivenNames used(list);
  std::vector<bool> named(list.size(), false);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list.Host(i) != "." && list.Host(i) != "..") continue;
    if (!used.Give(list, i, list.Host(i))) list.SetDos(i, list.Host(i));
    named[i] = true;
  }
  if (given) KeepGivenNames(list, *given, used, named);
  GiveCapitalForms(list, used, named);
  GiveAliases(list, used, named);
}

void NameList::Reserve(size_t entries, size_t textBytes) {
  entries_.reserve(entries);
  text_.reserve(textBytes);
}

void NameList::Add(std::string_view host, bool isDir) {
  Entry e;
  e.Host = static_cast<uint32_t>(text_.size());
  e.HostLen = static_cast<uint8_t>(std::min<size_t>(host.size(), 255));
  e.Dir = isDir;
  text_.append(host.substr(0, e.HostLen));
  entries_.push_back(e);
}

// Most comparisons are settled by the first eight bytes, compared as one
// number; only names that share them are compared further.
void NameList::SortByHost() {
  struct Keyed {
    uint64_t Prefix;
    uint32_t Entry;
  };
  std::vector<Keyed> keyed(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    uint64_t prefix = 0;
    for (size_t b = 0; b < 8; ++b)
      prefix = prefix << 8 | (b < entries_[i].HostLen ? static_cast<uint8_t>(text_[entries_[i].Host + b]) : 0);
    keyed[i] = {prefix, static_cast<uint32_t>(i)};
  }
  auto rest = [this](uint32_t e) {
    const Entry& en = entries_[e];
    return en.HostLen > 8 ? std::string_view(text_.data() + en.Host + 8, en.HostLen - 8u) : std::string_view();
  };
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    return a.Prefix != b.Prefix ? a.Prefix < b.Prefix : rest(a.Entry) < rest(b.Entry);
  });
  std::vector<Entry> sorted(entries_.size());
  for (size_t i = 0; i < keyed.size(); ++i) sorted[i] = entries_[keyed[i].Entry];
  entries_.swap(sorted);
}

void NameList::SetDos(size_t i, std::string_view dos) {
  entries_[i].Dos = static_cast<uint32_t>(text_.size());
  entries_[i].DosLen = static_cast<uint8_t>(dos.size());
  text_.append(dos);
}

int NameList::FindHost(std::string_view host) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), host, [this](const Entry& e, std::string_view h) {
    return std::string_view(text_.data() + e.Host, e.HostLen) < h;
  });
  if (it == entries_.end() || std::string_view(text_.data() + it->Host, it->HostLen) != host) return -1;
  return static_cast<int>(it - entries_.begin());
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
