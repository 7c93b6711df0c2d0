#include "hp48/walk.h"

#include <vector>

#include "hp48/prologs.h"

namespace hp48 {
namespace {

// What an open frame waits for: a composite its end marker, a tagged
// object its one object, a directory its last entry.
enum class Frame : uint8_t { Composite, Tagged, Directory };

struct OpenFrame {
  Frame Kind;
  uint64_t LastName = 0;  // Directory: nibble of the last entry's name
  uint64_t Name = 0;      // Directory: nibble of the entry being walked
};

class Walker {
 public:
  explicit Walker(const Nibbles& n) : n_(n) { frames_.reserve(64); }

  WalkResult Run() {
    uint64_t pos = 0;
    for (;;) {
      if (!Element(pos)) return result_;
      // An object ended at pos: close the frames it completes.
      while (!frames_.empty()) {
        OpenFrame& f = frames_.back();
        if (f.Kind == Frame::Tagged) {
          frames_.pop_back();
        } else if (f.Kind == Frame::Directory) {
          if (f.Name != f.LastName) break;  // more entries follow
          frames_.pop_back();
        } else {
          break;
        }
      }
      if (frames_.empty()) {
        result_.End = pos;
        return result_;
      }
      if (frames_.back().Kind == Frame::Directory && !DirectoryEntry(pos)) return result_;
    }
  }

 private:
  bool Fail(Damage d, uint64_t where, uint64_t missing = 0) {
    result_.Fault = d;
    result_.Where = where;
    result_.Missing = missing;
    return false;
  }

  bool Need(uint64_t where, uint64_t end) {
    if (end <= n_.Count) return true;
    return Fail(Damage::CutShort, where, end - n_.Count);
  }

  bool Push(Frame kind, uint64_t where, uint64_t last = 0) {
    if (frames_.size() >= static_cast<size_t>(kMaxDepth)) return Fail(Damage::TooDeep, where);
    frames_.push_back({kind, last, 0});
    return true;
  }

  bool InComposite() const { return !frames_.empty() && frames_.back().Kind == Frame::Composite; }

  // Reads elements from pos until an object that does not simply continue
  // a composite is complete (the top object, or the one object of a tagged
  // object or directory entry); pos is then the nibble after it. The
  // elements of a composite are taken here in one loop: they are most of
  // what a program holds; each layout is a case of one switch, which the
  // complexity limit lets pass.
  // NOLINTNEXTLINE(readability-function-cognitive-complexity)
  bool Element(uint64_t& pos) {
    for (;;) {
      if (!Need(pos, pos + 5)) return false;
      uint32_t v = n_.Field(pos, 5);
      if (v == kSemi) {
        if (!InComposite()) return Fail(Damage::StrayEnd, pos);
        pos += 5;
        frames_.pop_back();
        if (InComposite()) continue;
        return true;
      }
      const PrologInfo* p = FindProlog(v);
      if (!p) {
        // Inside a composite any other address is a pointer to a ROM object.
        if (frames_.empty()) return Fail(Damage::UnknownInside, pos);
        pos += 5;
        if (InComposite()) continue;
        return true;
      }
      uint64_t start = pos;
      switch (p->How) {
        case Layout::Fixed: pos += p->Size; break;
        case Layout::Length: {
          if (!Need(start, start + 10)) return false;
          uint32_t len = n_.Field(start + 5, 5);
          if (len < 5) return Fail(Damage::BadLength, start);
          pos = start + 5 + len;
          break;
        }
        case Layout::Name:
          if (!Need(start, start + 7)) return false;
          pos = start + 7 + 2 * static_cast<uint64_t>(n_.Field(start + 5, 2));
          break;
        case Layout::Composite:
          if (!Push(Frame::Composite, start)) return false;
          pos += 5;
          continue;
        case Layout::Tagged: {
          if (!Need(start, start + 7)) return false;
          pos = start + 7 + 2 * static_cast<uint64_t>(n_.Field(start + 5, 2));
          if (!Need(start, pos) || !Push(Frame::Tagged, start)) return false;
          continue;
        }
        case Layout::Directory: {
          bool empty = false;
          if (!Directory(pos, empty)) return false;
          if (empty) break;
          if (!DirectoryEntry(pos)) return false;
          continue;
        }
        case Layout::Unsized: return Fail(Damage::UnknownInside, start);
      }
      if (!Need(start, pos)) return false;
      if (!InComposite()) return true;
    }
  }

  // The directory's head: prolog, attached library (3 nibbles), offset
  // from this field to the last entry's name (5 nibbles, 0 when empty).
  bool Directory(uint64_t& pos, bool& empty) {
    uint64_t start = pos;
    if (!Need(start, start + 13)) return false;
    uint64_t offsetAt = start + 8;
    uint32_t offset = n_.Field(offsetAt, 5);
    pos = start + 13;
    empty = offset == 0;
    if (empty) return true;
    if (offsetAt + offset < pos + 5) return Fail(Damage::BadLength, start);
    return Push(Frame::Directory, start, offsetAt + offset);
  }

  // One entry: a 5-nibble link back to the entry before (0 for the
  // first), the name (count, characters, count again when there are
  // characters), then its object.
  bool DirectoryEntry(uint64_t& pos) {
    OpenFrame& f = frames_.back();
    uint64_t name = pos + 5;
    if (!Need(pos, name + 2)) return false;
    if (name > f.LastName) return Fail(Damage::BadLength, pos);  // past the entry the head names
    // An empty name (the hidden entry of HOME) has no count after it.
    const uint64_t count = n_.Field(name, 2);
    uint64_t after = name + 2 + (count == 0 ? 0 : 2 * count + 2);
    if (!Need(pos, after)) return false;
    f.Name = name;
    pos = after;
    return true;
  }

  const Nibbles& n_;
  std::vector<OpenFrame> frames_;
  WalkResult result_;
};

}  // namespace

WalkResult WalkObject(const Nibbles& n) { return Walker(n).Run(); }

}  // namespace hp48
