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

struct CatalogueStat {
  std::string Name;  // as stored, padding included
  uint32_t Files = 0;
  uint32_t Ratings[kRatingColumns] = {};
  int64_t Size = 0;
};

struct AuthorStat {
  std::string Name;  // without its trailing characters 0
  int32_t Objects = 0;
  int64_t Size = 0;
};

// A text of at most 8 characters as a hashable value: its characters, zero
// filled, and its length (so "JEUX" and "JEUX" with four characters 0 are
// different texts).
struct ShortText {
  uint8_t Chars[8] = {};
  uint8_t Length = 0;
  bool operator==(const ShortText&) const = default;
};
// Open addressing over ShortText keys: the tables of a report hold a few
// hundred names, looked up once per record.
struct ShortTextIndex {
  std::vector<ShortText> Keys;
  std::vector<uint32_t> Values;  // kNoEntry where a slot is free
  size_t Count = 0;
};
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
// The value of key, or next (then added is true) when the key is new.
uint32_t FindOrAdd(ShortTextIndex& index, const ShortText& key, uint32_t next, bool& added);

// Everything one report counts. Sizes are summed in 64 bits so that a
// catalogue of more than 2 GB still adds up, and counted in 32 bits, so that
// no count of a catalogue of more than 65,535 records wraps. The tables grow
// as needed.
struct StatisticsTally {
  uint32_t Records = 0;
  int64_t TotalSize = 0;
  int64_t DiskSize = 0;  // each file counted as at least one cluster
  uint32_t Ratings[kRatingColumns] = {};
  std::vector<CatalogueStat> Catalogues;  // in order of first appearance
  std::vector<AuthorStat> Authors;        // in order of first appearance
  std::vector<uint32_t> Libraries;        // record numbers of the "LIB" records
  uint32_t Months[12] = {};
  ShortTextIndex CatalogueIndex, AuthorIndex;
  // The records of one folder follow each other: the last catalogue found.
  ShortText LastCatalogue;
  uint32_t LastCatalogueEntry = kNoEntry;
};

// Counts record j into the tally.
void TallyRecord(StatisticsTally& tally, const BibleRecord& record, uint32_t j, uint32_t clusterSize);
// Orders the authors by object count, largest first, with the exchanges of
// the report's ranking (entries of equal counts are never exchanged with each
// other directly, which fixes their order).
void RankAuthors(std::vector<AuthorStat>& authors);

// Pieces of the report, without line ends.
std::vector<std::string> ReportHeading();  // lines 1 to 8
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
