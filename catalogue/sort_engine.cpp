// The partition sort of the T command. It works on positions in memory but
// makes exactly the comparisons and exchanges of a sort done in place on the
// file, in the same order, so the map shows the true progress and Escape
// leaves the same order behind; the file itself is replaced once at the end.
#include "catalogue/sort_engine.h"

#include <numeric>
#include <utility>

#include "console/console.h"

uint8_t SortOrder[kSortFields] = {};
bool SortRunning = false;
uint32_t RecordsPerCell = 1;
SortTableRecord SortTable;

namespace {

// Keys typed on the terminal reach the type-ahead buffer when the backend
// is asked for them, a system call; the sort asks once every kLookEvery
// exchanges (from the first one on) and looks into the buffer at every one.
constexpr uint32_t kLookEvery = 32;
uint32_t ExchangesSinceLook = kLookEvery - 1;
bool ScanCodeDue = false;  // the first byte (0) of an extended key was read

bool KeyWaiting() {
  uint16_t word = 0;
  if (ScanCodeDue || console::PeekKeyWord(word)) return true;
  if (++ExchangesSinceLook < kLookEvery) return false;
  ExchangesSinceLook = 0;
  return console::KeyPressed();
}

void MarkCell(uint32_t n, uint8_t ch) {
  GotoMapCell(n);
  console::WriteChar(ch);
}

}  // namespace

void ResetSortKeyboard() {
  ExchangesSinceLook = kLookEvery - 1;
  ScanCodeDue = false;
}

void ResetSortState() {
  ResetSortKeyboard();
  for (uint8_t& o : SortOrder) o = 0;
  SortRunning = false;
  RecordsPerCell = 1;
  SortTable = SortTableRecord{};
}

void LoadSortTable(std::vector<BibleRecord> records) {
  SortTable.Records = std::move(records);
  SortTable.Keys.clear();
  SortTable.Keys.reserve(SortTable.Records.size());
  for (const BibleRecord& r : SortTable.Records) SortTable.Keys.push_back(BuildSortKey(r));
  SortTable.At.assign(SortTable.Records.size() + 1, 0);
  std::iota(SortTable.At.begin() + 1, SortTable.At.end(), 0u);
}

const std::string& SortKey(uint32_t n) { return SortTable.Keys[SortTable.At[n]]; }

std::vector<BibleRecord> SortedRecords() {
  std::vector<BibleRecord> out;
  out.reserve(SortTable.Records.size());
  for (size_t p = 1; p < SortTable.At.size(); ++p) out.push_back(SortTable.Records[SortTable.At[p]]);
  return out;
}

bool SortMovedRecords() {
  for (size_t p = 1; p < SortTable.At.size(); ++p)
    if (SortTable.At[p] != p - 1) return true;
  return false;
}

void SwapRecords(uint32_t a, uint32_t b) {
  // The only place where the user can stop the sort. One byte is taken per
  // exchange; one that is not Escape is dropped.
  if (KeyWaiting()) {
    const uint8_t key = console::ReadKey();
    ScanCodeDue = key == 0 && !ScanCodeDue;
    if (key == 27) {
      SortRunning = false;
      return;
    }
  }
  MarkCell(a, 0x01);
  MarkCell(b, 0x02);
  std::swap(SortTable.At[a], SortTable.At[b]);
  MarkCell(a, 0xDB);
  MarkCell(b, 0xDB);
}

// Positions are wider than the catalogue's 16-bit record numbers so that the
// scan past the last of 65535 records cannot wrap around to 0.
void QuickSortRange(int32_t l, int32_t r) {
  int32_t i = l, j = r;
  const std::string& pivot = SortTable.Keys[SortTable.At[(l + r) / 2]];  // keys never move
  do {
    while (SortKey(static_cast<uint32_t>(i)) < pivot) ++i;
    while (pivot < SortKey(static_cast<uint32_t>(j))) --j;
    if (i <= j) {
      SwapRecords(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
      if (!SortRunning) return;
      ++i;
      --j;
    }
  } while (i <= j);
  if (l < j) QuickSortRange(l, j);
  if (i < r) QuickSortRange(i, r);
}
