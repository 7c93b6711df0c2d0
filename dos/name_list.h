// The names of one host folder, kept compact: a folder of 100,000 entries
// is a few megabytes, not a hundred (one text holds every host and DOS name;
// an entry is two offsets, two lengths and a flag). Nothing outside dos/
// uses it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dos::detail {

class NameList {
 public:
  size_t size() const { return entries_.size(); }  // NOLINT(readability-identifier-naming): as std containers
  std::string_view Host(size_t i) const { return {text_.data() + entries_[i].Host, entries_[i].HostLen}; }
  std::string_view Dos(size_t i) const { return {text_.data() + entries_[i].Dos, entries_[i].DosLen}; }
  bool IsDir(size_t i) const { return entries_[i].Dir; }

  // Building: entries are added in any order, then sorted by host name
  // (byte order), then given their DOS names.
  void Add(std::string_view host, bool isDir);
  void SortByHost();
  void SetDos(size_t i, std::string_view dos);
  void Reserve(size_t entries, size_t textBytes);

  // The entry of an exact host name (the list is sorted), or -1.
  int FindHost(std::string_view host) const;

 private:
  struct Entry {
    uint32_t Host = 0, Dos = 0;
    uint8_t HostLen = 0, DosLen = 0;  // a host name has at most 255 bytes, a DOS name 12
    bool Dir = false;
  };
  std::string text_;
  std::vector<Entry> entries_;
};

// Strings with a value each, for the names of one folder: the strings in one
// text, the table open-addressed indexes into a dense array. Far smaller and
// faster than a map of std::string when there are 100,000 of them.
template <class V>
class StringTable {
 public:
  explicit StringTable(size_t expected) {
    size_t slots = 16;
    while (slots < expected * 2) slots *= 2;
    slots_.assign(slots, 0);
    dense_.reserve(expected);
  }

  // The value of key, added value-initialised (added set) when absent.
  V& Get(std::string_view key, bool& added) {
    size_t s = Probe(key);
    added = slots_[s] == 0;
    if (!added) return dense_[slots_[s] - 1].Value;
    dense_.push_back(Item{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(key.size()), V{}});
    text_.append(key);
    slots_[s] = static_cast<uint32_t>(dense_.size());
    if (dense_.size() * 4 > slots_.size() * 3) Grow();
    return dense_.back().Value;
  }
  const V* Find(std::string_view key) const {
    size_t s = Probe(key);
    return slots_[s] == 0 ? nullptr : &dense_[slots_[s] - 1].Value;
  }
  // Every key and value, in the order they were added.
  template <class F>
  void ForEach(F f) const {
    for (const Item& it : dense_) f(std::string_view(text_.data() + it.Off, it.Len), it.Value);
  }

 private:
  struct Item {
    uint32_t Off, Len;
    V Value;
  };
  std::string_view KeyOf(uint32_t slot) const {
    const Item& it = dense_[slot - 1];
    return {text_.data() + it.Off, it.Len};
  }
  size_t Probe(std::string_view key) const {
    size_t mask = slots_.size() - 1;
    for (size_t s = std::hash<std::string_view>{}(key)&mask;; s = (s + 1) & mask)
      if (slots_[s] == 0 || KeyOf(slots_[s]) == key) return s;
  }
  void Grow() {
    std::vector<uint32_t> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, 0);
    for (uint32_t slot : old)
      if (slot != 0) slots_[Probe(KeyOf(slot))] = slot;
  }
  std::string text_;
  std::vector<uint32_t> slots_;  // 0 empty, else 1 + index into dense_
  std::vector<Item> dense_;
};

// Gives every entry of a sorted list its DOS name. given: the folder as
// listed before in this run (null: never), whose names are kept.
void AssignDosNames(NameList& list, const NameList* given);

}  // namespace dos::detail
