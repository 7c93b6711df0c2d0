// An object's contents, element by element, as an indented tree.
//
// The reader walks the object as the size walk does (the same faults, found
// at the same places) but stops at every element and tells it as a row:
// its depth, what it is and where it lies. Rows are read one at a time, so
// a viewer reads only as far as it shows; a row's text is made when it is
// wanted. Composites (lists, programs, algebraics, units) nest their
// elements, a tagged object its object, a directory its variables (a row
// with the name, the object under it), an array its rows of values, a
// backup (what the calculator's ARCHIVE and ports hold) its object. A
// backup is one object to the size walk: what cannot be read inside it is
// a row of its own, not a damage of the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hp48/nibbles.h"
#include "hp48/object.h"

namespace hp48 {

enum class RowKind : uint8_t {
  Object,      // an object; ObjectType says which
  Command,     // a built-in object inside a composite, by its ROM address
  Variable,    // a directory entry's name; its object is the next row
  ArrayRow,    // one row of an array's values (Index), of the array at At
  Unreadable,  // inside a backup, what could not be read from nibble At on
};

struct ElementRow {
  uint64_t At = 0;  // nibble of the object (Variable: of its name count)
  uint32_t Depth = 0;
  uint32_t Index = 0;  // ArrayRow; Unreadable: the byte of the file
  RowKind Kind = RowKind::Object;
  Type ObjectType = Type::Unknown;
  bool Inside = false;  // an element of a composite (names are shown bare)
};

class ElementReader {
 public:
  // The object at nibble 0 of n; base is the file offset of nibble 0, for
  // the damage's place.
  explicit ElementReader(const Nibbles& n, uint64_t base = 8);
  // The next row; false when the object is complete or at damage.
  bool Next(ElementRow& row);
  // After Next gave false: the damage found, in Alt I's terms (Fault,
  // FaultOffset, FaultCount), or Damage::None.
  const ObjectReport& Fault() const { return fault_; }

 private:
  // What an open frame waits for: a composite its end marker, a tagged
  // object or a variable its one object, a directory its last entry, an
  // array the rows of values still to tell.
  struct Frame {
    enum Kind : uint8_t { Composite, One, Directory, Array, Backup } What;
    bool Filled = false;    // One: its object has begun
    uint64_t LastName = 0;  // Directory: nibble of the last entry's name
    uint64_t Name = 0;      // Directory: nibble of the entry being read (0 before the first)
    uint64_t At = 0;        // Array: the array's nibble
    uint64_t End = 0;       // Array, Backup: the nibble after it
    uint32_t Rows = 0, Row = 0;
    uint64_t Limit = 0;  // Backup: the limit of reads before it
  };
  enum class Stepped : uint8_t { Row, Closed, Fault };
  Stepped Step(ElementRow& row);
  bool Entry(ElementRow& row);
  bool Element(ElementRow& row);
  bool Sized(uint64_t start, Type t);
  bool DirectoryHead(uint64_t start);
  bool BackupHead(uint64_t start, uint64_t end);
  bool Alone();
  bool Recover(uint64_t where);
  bool Need(uint64_t where, uint64_t end);
  bool Fail(Damage d, uint64_t where, uint64_t missing = 0);
  bool Push(const Frame& f, uint64_t where);

  Nibbles n_;
  uint64_t base_;
  uint64_t pos_ = 0;
  uint64_t limit_;  // reads stop here: the end of the innermost backup, or of the input
  bool started_ = false, over_ = false;
  bool recovered_ = false;  // a fault inside a backup: its row is in unreadable_
  ElementRow unreadable_;
  std::vector<Frame> frames_;
  ObjectReport fault_;
};

// The row's value as the calculator's standard display shows it, in CP437
// (strings, names and titles mapped, backslash sequences for the rest). A
// string or a row of values is cut once its text has reached limit bytes.
std::string RowValue(const Nibbles& n, const ElementRow& row, size_t limit = static_cast<size_t>(-1));
// The whole row: indentation (two columns a level), type name, value; CP437.
std::string RowText(const Nibbles& n, const ElementRow& row, size_t limit = static_cast<size_t>(-1));

// An array's values by rows, for a spreadsheet (comma-separated, complex
// numbers quoted as the calculator writes them). Empty when the object at
// nibble at is not an array of reals or complex numbers.
std::vector<std::string> ArrayCsvLines(const Nibbles& n, uint64_t at);
// A string's text in UTF-8 (the calculator's characters in Unicode, line
// ends as they are). False when the object at nibble at is not a string.
bool StringUtf8(const Nibbles& n, uint64_t at, std::string& utf8);

}  // namespace hp48
