// The statistics report of the main screen (Alt S): the tallies over the
// catalogue, the report HP_STAT.PRN built from them, and its display.
#pragma once
#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/record.h"

// The five ratings that have a column, in column order: no rating ("???"),
// "AB", "B", "TB", "E!" ("!E!").
constexpr int kRatingColumns = 5;
// The column of a stored rating, or -1 for a rating that has none.
int RatingColumn(const std::string& stored);

// Rating counts by column; the slot after the last counts the ratings that
// have no column, so that every record is counted somewhere without a test.
using RatingCounts = uint32_t[kRatingColumns + 1];

struct CatalogueStat {
  std::string Name;  // as stored, padding included
  uint32_t Files = 0;
  RatingCounts Ratings = {};
  int64_t Size = 0;
};

struct AuthorStat {
  std::string Name;  // without its trailing characters 0
  int32_t Objects = 0;
  int64_t Size = 0;
};

// A text of at most 8 characters as a hashable value: its characters as one
// little-endian word, zero filled, and its length (so "JEUX" and "JEUX" with
// four characters 0 are different texts).
struct ShortText {
  uint64_t Chars = 0;
  uint32_t Length = 0;
  bool operator==(const ShortText&) const = default;
};
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
// A slot of the index: a key's characters and length, its value (kNoEntry
// where the slot is free), and what the author index counts for its key
// (the catalogue index leaves them at 0): a record with an author then
// costs one look-up in one cache line.
struct ShortTextSlot {
  uint64_t Chars = 0;
  uint32_t Length = 0;
  uint32_t Value = kNoEntry;
  int64_t Size = 0;
  uint32_t Count = 0;
};
// Open addressing over ShortText keys: the tables of a report hold a few
// hundred names, looked up once per record. The slot of a key is the top
// bits of its Fibonacci hash: Shift is 64 less their number.
struct ShortTextIndex {
  std::vector<ShortTextSlot> Slots;
  size_t Mask = 0;  // Slots.size() - 1
  size_t Count = 0;
  int Shift = 64;
};

// Everything one report counts. Sizes are summed in 64 bits so that a
// catalogue of more than 2 GB still adds up, and counted in 32 bits, so that
// no count of a catalogue of more than 65,535 records wraps. The tables grow
// as needed.
struct StatisticsTally {
  uint32_t Records = 0;
  int64_t TotalSize = 0;
  int64_t DiskSize = 0;  // each file counted as at least one cluster
  RatingCounts Ratings = {};
  std::vector<CatalogueStat> Catalogues;  // in order of first appearance
  std::vector<AuthorStat> Authors;        // in order of first appearance
  std::vector<uint32_t> Libraries;        // record numbers of the "LIB" records
  // By the month field of the date (4 bits): 1 to 12 are the months of the
  // calendar, the other values are counted nowhere else.
  uint32_t Months[16] = {};
  ShortTextIndex CatalogueIndex, AuthorIndex;
  // The records of one folder follow each other: the last catalogue found,
  // its field as stored.
  uint8_t LastCatalogue[9] = {};
  uint32_t LastCatalogueEntry = kNoEntry;
};

// Orders the authors by object count, largest first, with the exchanges of
// the report's ranking (entries of equal counts are never exchanged with each
// other directly, which fixes their order).
void RankAuthors(std::vector<AuthorStat>& authors);

// Pieces of the report, without line ends.
std::vector<std::string> ReportHeading();                               // lines 1 to 8
std::vector<std::string> CatalogueTable(const StatisticsTally& tally);  // from the column titles to the last rule
std::vector<std::string> AuthorRanking(const std::vector<AuthorStat>& ranked);
std::string LibraryLine(const BibleRecord& record, uint32_t j);
std::vector<std::string> LibraryFooter(const StatisticsTally& tally);
std::vector<std::string> Calendar(const StatisticsTally& tally);  // the last line ends the report

// Number helpers of the report: right-aligned in at least width characters;
// a percentage part / whole * 100 rounded to decimals places, halves up (0
// when whole is 0); a size in bytes, or past 999999 in kilobytes with "Ko".
std::string RightAligned(int64_t value, int width);
std::string Percent(int64_t part, int64_t whole, int decimals, int width);
std::string SizeText(int64_t size);

// Every record of the open catalogue tallied as it is read, in one pass;
// the records of the libraries are kept for their lines.
struct TalliedCatalogue {
  StatisticsTally Tally;
  std::vector<BibleRecord> LibraryRecords;  // one per entry of Tally.Libraries
};
TalliedCatalogue TallyCatalogue(OpenBible& bible);

// Steps of WriteStatistics: HP_STAT.PRN written (false when there is nothing
// to show: the report could not be created, or there is no catalogue), and
// the report shown page by page in the current window.
bool WriteStatisticsReport();
void ShowReport();
