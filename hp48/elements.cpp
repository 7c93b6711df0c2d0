#include "hp48/elements.h"

#include "base/cp437.h"
#include "hp48/charset.h"
#include "hp48/expression_text.h"
#include "hp48/number_text.h"
#include "hp48/prologs.h"
#include "hp48/rom_objects.h"

namespace hp48 {

namespace {

constexpr size_t kNoLimit = static_cast<size_t>(-1);

// An array's layout: prolog, length, the elements' prolog, the number of
// dimensions, each dimension, then the elements' bodies without prologs.
struct ArrayShape {
  uint32_t Length = 0;  // the length field
  Type Of = Type::Unknown;
  uint32_t DimCount = 0;
  uint32_t Dims[2] = {};
  uint64_t Rows = 0, Columns = 0;  // values readable when Rows > 0
  uint64_t First = 0;              // nibble of the first element
  uint32_t Size = 0;               // nibbles an element
};

constexpr uint32_t kMaxDimsShown = 16;

uint32_t BodySize(Type t) {
  switch (t) {
    case Type::Real: return 16;
    case Type::LongReal: return 21;
    case Type::Complex: return 32;
    case Type::LongComplex: return 42;
    default: return 0;
  }
}

// The caller has checked the prolog and length fields and that the array
// lies whole within n.
ArrayShape Shape(const Nibbles& n, uint64_t at) {
  ArrayShape s;
  s.Length = n.Field(at + 5, 5);
  const uint64_t end = at + 5 + s.Length;
  if (at + 20 > end) return s;
  const PrologInfo* p = FindProlog(n.Field(at + 10, 5));
  s.Of = p ? p->ObjectType : Type::Unknown;
  s.DimCount = n.Field(at + 15, 5);
  if (s.DimCount == 0 || s.DimCount > kMaxDimsShown || at + 20 + 5 * uint64_t{s.DimCount} > end) return s;
  for (uint32_t i = 0; i < s.DimCount && i < 2; ++i) s.Dims[i] = n.Field(at + 20 + 5 * i, 5);
  s.First = at + 20 + 5 * uint64_t{s.DimCount};
  s.Size = BodySize(s.Of);
  if (s.Size == 0 || s.DimCount > 2) return s;
  const uint64_t rows = s.DimCount == 1 ? 1 : s.Dims[0];
  const uint64_t columns = s.DimCount == 1 ? s.Dims[0] : s.Dims[1];
  if (rows == 0 || columns == 0) return s;
  // Both at most 2^20: the product cannot overflow.
  if (rows * columns > (end - s.First) / s.Size) return s;
  s.Rows = rows;
  s.Columns = columns;
  return s;
}

std::string DimsText(const Nibbles& n, uint64_t at, const ArrayShape& s) {
  if (s.DimCount == 0 || s.First == 0) return "{ ? }";
  std::string t = "{";
  for (uint32_t i = 0; i < s.DimCount; ++i) t += " " + std::to_string(n.Field(at + 20 + 5 * i, 5));
  return t + " }";
}

std::string ValueText(const Nibbles& n, Type t, uint64_t body, bool plain) {
  switch (t) {
    case Type::Real: return plain ? PlainText(ReadReal(n, body)) : StandardText(ReadReal(n, body));
    case Type::LongReal: return plain ? PlainText(ReadLongReal(n, body)) : StandardText(ReadLongReal(n, body));
    case Type::Complex: return ComplexText(ReadReal(n, body), ReadReal(n, body + 16));
    case Type::LongComplex: return ComplexText(ReadLongReal(n, body), ReadLongReal(n, body + 21));
    default: return "?";
  }
}

std::string ArrayRowText(const Nibbles& n, const ArrayShape& s, uint32_t row, size_t limit) {
  std::string t = "[";
  uint64_t at = s.First + uint64_t{row} * s.Columns * s.Size;
  for (uint64_t c = 0; c < s.Columns && t.size() < limit; ++c, at += s.Size) t += " " + ValueText(n, s.Of, at, false);
  return t + " ]";
}

std::string Chars(const Nibbles& n, uint64_t at, uint64_t count, size_t limit = kNoLimit) {
  return CalculatorChars(n, at, count, limit);
}

std::string Bytes(uint64_t nibbles) {
  std::string s = std::to_string(nibbles / 2);
  if (nibbles & 1) s += ".5";
  return s + " octets";
}

std::string Hex5(uint32_t v) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s = "#";
  for (int i = 4; i >= 0; --i) s.push_back(kHex[(v >> (4 * i)) & 0xF]);
  return s + "h";
}

// Library: title count, title, count again, number; the four table
// offsets, each from its own field; the link table has a 5-nibble entry a
// command.
std::string LibraryText(const Nibbles& n, uint64_t at) {
  const uint64_t end = at + 5 + n.Field(at + 5, 5);
  if (at + 12 > end) return "?";
  const uint64_t count = n.Field(at + 10, 2);
  const uint64_t numberAt = count == 0 ? at + 12 : at + 12 + 2 * count + 2;
  if (numberAt + 3 > end) return "?";
  std::string t = std::to_string(n.Field(numberAt, 3)) + ": " + Chars(n, at + 12, count);
  const uint64_t linkField = numberAt + 3 + 10;
  if (linkField + 5 > end) return t;
  const uint64_t offset = n.Field(linkField, 5);
  uint64_t commands = 0;
  if (offset != 0) {
    const uint64_t link = linkField + offset;
    if (link + 10 > end) return t;
    const uint64_t length = n.Field(link + 5, 5);
    commands = length >= 5 ? (length - 5) / 5 : 0;
  }
  return t + ", " + std::to_string(commands) + " commande" + (commands == 1 ? "" : "s");
}

std::string ObjectValue(const Nibbles& n, const ElementRow& row, size_t limit) {
  const uint64_t at = row.At;
  switch (row.ObjectType) {
    case Type::SystemBinary: return "<" + std::to_string(n.Field(at + 5, 5)) + "d>";
    case Type::Real:
    case Type::LongReal:
    case Type::Complex:
    case Type::LongComplex: return ValueText(n, row.ObjectType, at + 5, false);
    case Type::Character: return "'" + Chars(n, at + 5, 1) + "'";
    case Type::Array:
    case Type::LinkedArray: {
      if (row.ObjectType == Type::LinkedArray) return Bytes(5 + n.Field(at + 5, 5));
      ArrayShape s = Shape(n, at);
      std::string t = DimsText(n, at, s);
      if (s.Rows == 0) t += std::string(" ") + base::Cp(TypeName(s.Of));
      return t;
    }
    case Type::String: {
      const uint64_t chars = (n.Field(at + 5, 5) - 5) / 2;
      return "\"" + Chars(n, at + 10, chars, limit) + "\"";
    }
    case Type::BinaryInteger: return BinaryIntegerText(n, at + 10, n.Field(at + 5, 5) - 5);
    case Type::GlobalName:
    case Type::LocalName: {
      std::string name = Chars(n, at + 7, n.Field(at + 5, 2));
      return row.Inside ? name : "'" + name + "'";
    }
    case Type::Tagged: return ":" + Chars(n, at + 7, n.Field(at + 5, 2)) + ":";
    case Type::Grob: return std::to_string(n.Field(at + 15, 5)) + " x " + std::to_string(n.Field(at + 10, 5));
    case Type::Library: return LibraryText(n, at);
    case Type::Backup: {
      const uint64_t count = n.Field(at + 10, 2);
      const uint64_t length = n.Field(at + 5, 5);
      return 12 + 2 * count <= 5 + length ? Chars(n, at + 12, count) : std::string();
    }
    case Type::LibraryData:
    case Type::Code: return Bytes(5 + n.Field(at + 5, 5));
    case Type::RomPointer:
      return "XLIB " + std::to_string(n.Field(at + 5, 3)) + " " + std::to_string(n.Field(at + 8, 3));
    case Type::Unit: return UnitText(n, at);
    case Type::Algebraic: return AlgebraicText(n, at);
    case Type::Unknown: return "prologue " + Hex5(n.Field(at, 5));
    default: return {};
  }
}

}  // namespace

ElementReader::ElementReader(const Nibbles& n, uint64_t base) : n_(n), base_(base), limit_(n.Count) {
  frames_.reserve(16);
}

bool ElementReader::Fail(Damage d, uint64_t where, uint64_t missing) {
  if (Recover(where)) return false;
  fault_.Fault = d;
  fault_.FaultOffset = base_ + where / 2;
  fault_.FaultCount = (missing + 1) / 2;
  over_ = true;
  return false;
}

bool ElementReader::Need(uint64_t where, uint64_t end) {
  if (end <= limit_) return true;
  return Fail(Damage::CutShort, where, end - limit_);
}

bool ElementReader::Push(const Frame& f, uint64_t where) {
  if (frames_.size() >= static_cast<size_t>(kMaxDepth)) return Fail(Damage::TooDeep, where);
  frames_.push_back(f);
  return true;
}

bool ElementReader::Next(ElementRow& row) {
  while (!over_) {
    if (frames_.empty()) {
      if (started_) break;
      started_ = true;
      return Element(row);
    }
    switch (Step(row)) {
      case Stepped::Row: return true;
      case Stepped::Fault:
        if (!recovered_) return false;
        recovered_ = false;
        row = unreadable_;
        return true;
      case Stepped::Closed: break;
    }
  }
  over_ = true;
  return false;
}

// The innermost open frame takes one step: a row of its own or its next
// element's, or it closes.
ElementReader::Stepped ElementReader::Step(ElementRow& row) {
  Frame& f = frames_.back();
  switch (f.What) {
    case Frame::Composite:
      if (!Need(pos_, pos_ + 5)) return Stepped::Fault;
      if (n_.Field(pos_, 5) != kSemi) return Element(row) ? Stepped::Row : Stepped::Fault;
      pos_ += 5;
      break;
    case Frame::One:
      if (!f.Filled) {
        f.Filled = true;
        return Element(row) ? Stepped::Row : Stepped::Fault;
      }
      break;
    case Frame::Array:
      if (f.Row < f.Rows) {
        row = {f.At, static_cast<uint32_t>(frames_.size()), f.Row++, RowKind::ArrayRow, Type::Array, true};
        return Stepped::Row;
      }
      pos_ = f.End;
      break;
    case Frame::Directory:
      if (f.Name != f.LastName) return Entry(row) ? Stepped::Row : Stepped::Fault;
      break;
    case Frame::Backup:
      if (!f.Filled) {
        f.Filled = true;
        return Element(row) ? Stepped::Row : Stepped::Fault;
      }
      // Past its object: the checksum that ends it.
      pos_ = f.End;
      limit_ = f.Limit;
      break;
  }
  frames_.pop_back();
  return Stepped::Closed;
}

// A directory's entry: a 5-nibble link to the one before, the name (count,
// characters, count again when there are characters), then its object,
// told after the name's row.
bool ElementReader::Entry(ElementRow& row) {
  Frame& f = frames_.back();
  const uint64_t name = pos_ + 5;
  if (!Need(pos_, name + 2)) return false;
  if (name > f.LastName) return Fail(Damage::BadLength, pos_);
  // An empty name (the hidden entry of HOME) has no count after it.
  const uint64_t count = n_.Field(name, 2);
  const uint64_t after = name + 2 + (count == 0 ? 0 : 2 * count + 2);
  if (!Need(pos_, after)) return false;
  f.Name = name;
  row = {name, static_cast<uint32_t>(frames_.size()), 0, RowKind::Variable, Type::Unknown, false};
  pos_ = after;
  Frame one{Frame::One};
  return Push(one, name);
}

// A fault inside a backup: the frames opened in it are dropped, a row
// says where reading stopped, and the walk goes on after the backup.
bool ElementReader::Recover(uint64_t where) {
  for (size_t k = frames_.size(); k-- > 0;) {
    if (frames_[k].What != Frame::Backup) continue;
    frames_.resize(k + 1);
    frames_[k].Filled = true;
    limit_ = frames_[k].End;
    const auto byte = static_cast<uint32_t>(base_ + where / 2);
    unreadable_ = {where, static_cast<uint32_t>(k + 1), byte, RowKind::Unreadable, Type::Unknown, false};
    recovered_ = true;
    return true;
  }
  return false;
}

// A top object that cannot be walked: its row, and nothing after it.
bool ElementReader::Alone() {
  over_ = true;
  return true;
}

// The element at pos_: its row, and pos_ past it (or into it, for an
// object whose elements follow as rows of their own).
bool ElementReader::Element(ElementRow& row) {
  const uint64_t start = pos_;
  const bool inside = !frames_.empty() && frames_.back().What == Frame::Composite;
  row = {start, static_cast<uint32_t>(frames_.size()), 0, RowKind::Object, Type::Unknown, inside};
  if (!Need(start, start + 5)) return false;
  const uint32_t v = n_.Field(start, 5);
  const PrologInfo* p = FindProlog(v);
  if (v == kSemi && !frames_.empty()) return Fail(Damage::StrayEnd, start);
  if (!p) {
    // The object itself: a type the reader does not know (the end marker
    // too), told as such, as Alt I does; within one, any other address is
    // a built-in object in ROM.
    if (frames_.empty()) return Alone();
    row.Kind = RowKind::Command;
    pos_ += 5;
    return true;
  }
  row.ObjectType = p->ObjectType;
  if (p->How == Layout::Unsized && frames_.empty()) return Alone();
  switch (p->How) {
    case Layout::Fixed:
      if (!Need(start, start + p->Size)) return false;
      pos_ = start + p->Size;
      return true;
    case Layout::Length: return Sized(start, p->ObjectType);
    case Layout::Name:
      if (!Need(start, start + 7)) return false;
      pos_ = start + 7 + 2 * uint64_t{n_.Field(start + 5, 2)};
      return Need(start, pos_);
    case Layout::Composite: {
      pos_ = start + 5;
      Frame c{Frame::Composite};
      return Push(c, start);
    }
    case Layout::Tagged: {
      if (!Need(start, start + 7)) return false;
      pos_ = start + 7 + 2 * uint64_t{n_.Field(start + 5, 2)};
      Frame one{Frame::One};
      return Need(start, pos_) && Push(one, start);
    }
    case Layout::Directory: return DirectoryHead(start);
    case Layout::Unsized: break;
  }
  return Fail(Damage::UnknownInside, start);
}

// An object with a length field; an array's rows of values follow it.
bool ElementReader::Sized(uint64_t start, Type t) {
  if (!Need(start, start + 10)) return false;
  const uint32_t len = n_.Field(start + 5, 5);
  if (len < 5) return Fail(Damage::BadLength, start);
  const uint64_t end = start + 5 + len;
  if (!Need(start, end)) return false;
  pos_ = end;
  if (t == Type::Backup) return BackupHead(start, end);
  if (t != Type::Array) return true;
  ArrayShape s = Shape(n_, start);
  if (s.Rows == 0) return true;
  Frame a{Frame::Array};
  a.At = start;
  a.End = end;
  a.Rows = static_cast<uint32_t>(s.Rows);
  return Push(a, start);
}

// A backup: its name (count, characters, count again), its object, a
// system binary with its checksum. One too short for that is told whole.
bool ElementReader::BackupHead(uint64_t start, uint64_t end) {
  const uint64_t object = start + 10 + 2 + 2 * uint64_t{n_.Field(start + 10, 2)} + 2;
  if (object + 5 + 10 > end) return true;
  Frame b{Frame::Backup};
  b.End = end;
  b.Limit = limit_;
  pos_ = object;
  if (!Push(b, start)) return false;
  limit_ = end;
  return true;
}

// A directory's head: attached library (3 nibbles), the offset from this
// field to the last entry's name (5, 0 when empty).
bool ElementReader::DirectoryHead(uint64_t start) {
  if (!Need(start, start + 13)) return false;
  const uint64_t offsetAt = start + 8;
  const uint32_t offset = n_.Field(offsetAt, 5);
  pos_ = start + 13;
  if (offset == 0) return true;
  if (offsetAt + offset < pos_ + 5) return Fail(Damage::BadLength, start);
  Frame d{Frame::Directory};
  d.LastName = offsetAt + offset;
  return Push(d, start);
}

std::string RowValue(const Nibbles& n, const ElementRow& row, size_t limit) {
  switch (row.Kind) {
    case RowKind::Object: return ObjectValue(n, row, limit);
    case RowKind::Command: {
      const uint32_t address = n.Field(row.At, 5);
      Decimal real;
      if (RomReal(address, real)) return StandardText(real);
      const char* name = RomCommandName(address);
      return name ? base::Cp(name) : Hex5(address);
    }
    case RowKind::Variable: return Chars(n, row.At + 2, n.Field(row.At, 2));
    case RowKind::ArrayRow: return ArrayRowText(n, Shape(n, row.At), row.Index, limit);
    case RowKind::Unreadable: return base::Cp("à partir de l'octet ") + std::to_string(row.Index);
  }
  return {};
}

std::string RowText(const Nibbles& n, const ElementRow& row, size_t limit) {
  std::string t(2 * size_t{row.Depth}, ' ');
  switch (row.Kind) {
    case RowKind::Object: t += base::Cp(TypeName(row.ObjectType)); break;
    case RowKind::Command: {
      Decimal real;
      t += RomReal(n.Field(row.At, 5), real) ? base::Cp(TypeName(Type::Real)) : "Commande";
      break;
    }
    case RowKind::Variable: t += "Variable"; break;
    case RowKind::ArrayRow: break;
    case RowKind::Unreadable: t += "Illisible"; break;
  }
  std::string value = RowValue(n, row, limit);
  if (!value.empty()) {
    if (row.Kind != RowKind::ArrayRow) t += "  ";
    t += value;
  }
  return t;
}

std::vector<std::string> ArrayCsvLines(const Nibbles& n, uint64_t at) {
  std::vector<std::string> lines;
  if (at + 10 > n.Count || n.Field(at, 5) != 0x029E8 || at + 5 + n.Field(at + 5, 5) > n.Count) return lines;
  ArrayShape s = Shape(n, at);
  for (uint64_t r = 0; r < s.Rows; ++r) {
    std::string line;
    uint64_t e = s.First + r * s.Columns * s.Size;
    for (uint64_t c = 0; c < s.Columns; ++c, e += s.Size) {
      if (c > 0) line += ",";
      const bool complex = s.Of == Type::Complex || s.Of == Type::LongComplex;
      line += complex ? "\"" + ValueText(n, s.Of, e, true) + "\"" : ValueText(n, s.Of, e, true);
    }
    lines.push_back(line);
  }
  return lines;
}

bool StringUtf8(const Nibbles& n, uint64_t at, std::string& utf8) {
  if (at + 10 > n.Count || n.Field(at, 5) != 0x02A2C) return false;
  const uint64_t len = n.Field(at + 5, 5);
  if (len < 5 || at + 5 + len > n.Count) return false;
  utf8.clear();
  for (uint64_t i = 0; i < (len - 5) / 2; ++i) {
    const auto ch = static_cast<uint8_t>(n.Field(at + 10 + 2 * i, 2));
    base::AppendUtf8(utf8, CalculatorToUnicode(ch));
    if (ch == 0x81) base::AppendUtf8(utf8, U'\u0304');  // x̄: x and a combining macron
  }
  return true;
}

}  // namespace hp48
