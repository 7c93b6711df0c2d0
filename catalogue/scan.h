// The HP48 file scan of the catalogue update: a walk of a folder tree that
// recognises HP48 object files by their first bytes, lists them in the scan
// list LISTE_HP.$$$ and draws the tree with per-folder counts.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "dos/dos.h"

// One record of LISTE_HP.$$$, 82 bytes, little-endian. Text fields hold a
// length byte and their text; the bytes after the text are 0.
#pragma pack(push, 1)
struct ScanEntry {
  uint8_t Path[56];   // length byte + 55: the folder that holds the file
  uint8_t Name[13];   // length byte + 12: the 8.3 name from the search
  int32_t Size;       // from the search
  uint32_t Date;      // DOS packed date << 16 | time, from the search
  uint8_t IsLibrary;  // 1 when bytes 9 and 10 are "@+"
  uint8_t Kind[4];    // length byte + 3: "ASC" or "BIN"
};
#pragma pack(pop)
static_assert(sizeof(ScanEntry) == 82, "a scan list entry is 82 bytes");

constexpr uint32_t kScanEntrySize = 82;
constexpr size_t kScanPathMax = 55;  // longest folder path a walk follows
constexpr int kScanDepths = 16;      // depths 0 to 15 are walked

// Totals of one walk (the update sets them to 0 before it), wide enough
// that no tree makes them wrap.
extern uint32_t ScanCount;  // HP48 files found
extern uint64_t ScanBytes;  // sum of their sizes
// Set when an entry could not be written to the scan list (a full disk):
// code 11 has been shown once and the walk has stopped there.
extern bool ScanFailed;
// The scan list the walk appends to; the update creates, closes and erases it.
extern dos::File ScanList;
// Totals 0, scan list closed, no folder seen yet (the update and tests).
void ResetScan();

// What the first bytes of a file say about it.
enum class HpKind { None, Ascii, Binary };
struct HpHeader {
  HpKind Kind = HpKind::None;
  uint8_t IsLibrary = 0;
};
// The recognition rule on the bytes read from the start of a file: only a
// read of exactly 10 bytes can be an HP48 file ("%%HP" ASCII, "HPHP" binary,
// "@+" at bytes 9 and 10 a library; case counts).
HpHeader RecognizeHeader(const uint8_t* bytes, uint32_t count);
// Opens a file for reading only and reads its first 10 bytes; None when it
// cannot be opened, is empty or too short. A file whose length cannot be
// taken ends the program.
HpHeader ExamineFile(const std::string& dosPath);

// Subfolders still to be walked at each depth of the branch leading to a folder.
using ScanCounters = std::array<uint32_t, kScanDepths>;

// Walks path (at depth below the start) and its subfolders: appends an entry
// per HP48 file to ScanList, adds to the totals, and writes one tree line
// per folder at the cursor of the current window. A folder is walked once
// per walk even when links lead to it again; one at depth 16 or more, or
// whose path is longer than 55 characters, gets its line with counts 0 and
// is not walked. After a failed write to the scan list (ScanFailed) nothing
// more is examined, written or drawn.
void ScanFolder(const std::string& path, int depth, ScanCounters counters);

// The tree drawing in front of a folder's name ("│  ", "   ", "├──", "└──"
// per level, CP437).
std::string TreePrefix(int depth, const ScanCounters& counters);
// One tree line: prefix, the folder's own name, then from column 24 the
// count in 4 and the Ko in 8 characters, " Ko", line break.
void WriteTreeLine(const std::string& path, int depth, const ScanCounters& counters, uint32_t count, uint64_t bytes);

// A path joined with a name by one backslash (a root such as "C:\" already
// ends with one).
std::string JoinPath(const std::string& path, const std::string& name);
// n in decimal, right-aligned with blanks in width characters (in full when
// longer).
std::string RightJustified(int64_t n, int width);
