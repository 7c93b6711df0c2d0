// The sort of the catalogue browser's T command: the chosen order of fields,
// the comparison keys, the partition sort over the records in memory and the
// map of the records that shows every exchange while it runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/record.h"

// The sortable fields, in the fixed order in which keys are built.
enum SortField : uint8_t {
  kSortName,
  kSortCatalogue,
  kSortAuthor,
  kSortRating,
  kSortId,
  kSortState,
  kSortSize,
  kSortDate
};
constexpr int kSortFields = 8;

// Order number of each field in the key: 0 when the field takes no part,
// 1 to 7 its position. Indexed by SortField.
extern uint8_t SortOrder[kSortFields];
// Set when a sort starts; cleared by Escape during the sort.
extern bool SortRunning;
// Records per cell of the progress map (at least 1).
extern uint32_t RecordsPerCell;

// The records being sorted. Keys are built once from the records as read;
// the sort moves only the positions: At[p] is the index (into Records and
// Keys) of the record now at position p, 1-based (At[0] is unused).
struct SortTableRecord {
  std::vector<BibleRecord> Records;
  std::vector<std::string> Keys;
  std::vector<uint32_t> At;
};
extern SortTableRecord SortTable;

// The comparison text of a record for the current SortOrder: for order
// numbers 1 to 8, the fields with that number in the fixed field order.
std::string BuildSortKey(const BibleRecord& record);
// Fills SortTable from records (in file order) and their keys.
void LoadSortTable(std::vector<BibleRecord> records);
// The key of the record at position n (1-based).
const std::string& SortKey(uint32_t n);
// The records in their sorted positions.
std::vector<BibleRecord> SortedRecords();
// True when some record has left its place.
bool SortMovedRecords();

// Sorts positions l to r in ascending key order, drawing each exchange.
void QuickSortRange(int32_t l, int32_t r);
// Exchanges the records at positions a and b, unless Escape is waiting.
// The terminal is asked for keys at the first exchange and then at every
// 32nd; keys already typed ahead are seen at every exchange.
void SwapRecords(uint32_t a, uint32_t b);
// Back to asking the terminal at the next exchange (each sort starts so).
void ResetSortKeyboard();

// The map: cells of 48 columns, 11 rows on a 25-line screen, 27 on 43 lines,
// 33 on 50 lines.
uint32_t MapCellCount(int screenLines);
// RecordCount / cells, rounded up, at least 1.
uint32_t ComputeRecordsPerCell(uint32_t recordCount, int screenLines);
// Moves the cursor to the map cell of record n.
void GotoMapCell(uint32_t n);
// Every record's cell in its starting shade (B0h + n mod 3).
void DrawMap(uint32_t recordCount);

void ResetSortState();
