// The tallies of the statistics report, a run of records at a time.
// Catalogue and author names are at most 8 characters, so they are looked up
// as numbers.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <utility>

#include "catalogue/statistics.h"
#include "dos/dos.h"

namespace {

// A text field of at most 8 characters as stored: its length byte, then its
// characters taken as one 64-bit word (the catalogue is little-endian, as
// the machines it runs on) with the bytes past the length cleared. A tally
// looks at two such fields of every record.
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kLengthMask[9] = {
    0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF};
ShortText StoredText(const uint8_t (&field)[9]) {
  ShortText t;
  t.Length = field[0] < 8 ? field[0] : 8;
  std::memcpy(&t.Chars, field + 1, 8);
  t.Chars &= kLengthMask[t.Length];
  return t;
}

// Trailing characters 0 removed, as TrimRight does with PadChar 0: the
// length up to the last byte that is not 0 (those past the length are 0).
ShortText Trimmed(ShortText t) {
  t.Length = static_cast<uint32_t>((64 - std::countl_zero(t.Chars) + 7) / 8);
  return t;
}

std::string TextOf(const ShortText& t) {
  char chars[8];
  std::memcpy(chars, &t.Chars, 8);
  return std::string(chars, t.Length);
}

// A rating field (length byte and two characters) as one number.
constexpr uint32_t RatingKey(uint8_t length, uint8_t a, uint8_t b) {
  return uint32_t{length} | uint32_t{a} << 8 | uint32_t{b} << 16;
}

// The five ratings with a column fall into different cells of eight when
// their two characters are combined as (a ^ b) & 7: one cell to look at, and
// its key to compare, rather than a test per column (ratings vary from one
// record to the next, so such tests are often guessed wrong).
struct RatingCell {
  uint32_t Key = 0xFFFFFFFF;  // no stored rating: its length byte is not 255
  int Slot = kRatingColumns;
};
constexpr int RatingCellOf(uint8_t a, uint8_t b) { return (a ^ b) & 7; }
constexpr std::array<RatingCell, 8> MakeRatingCells() {
  constexpr uint8_t kColumns[kRatingColumns][2] = {{0, 0}, {'A', 'B'}, {'B', 0}, {'T', 'B'}, {'E', '!'}};
  std::array<RatingCell, 8> cells{};
  for (int c = 0; c < kRatingColumns; ++c) {
    RatingCell& cell = cells[RatingCellOf(kColumns[c][0], kColumns[c][1])];
    if (cell.Slot != kRatingColumns) throw "two rating columns share a cell";
    cell = {RatingKey(2, kColumns[c][0], kColumns[c][1]), c};
  }
  return cells;
}
constexpr std::array<RatingCell, 8> kRatingCells = MakeRatingCells();

// The column of a stored rating, kRatingColumns when it has none.
int RatingSlot(const uint8_t (&field)[3]) {
  const RatingCell& cell = kRatingCells[RatingCellOf(field[1], field[2])];
  const int match = cell.Key == RatingKey(field[0], field[1], field[2]);
  return kRatingColumns - match * (kRatingColumns - cell.Slot);
}

bool IsLibrary(const BibleRecord& r) {
  uint32_t id = 0;
  std::memcpy(&id, r.Id, 4);
  return id == (3u | uint32_t{'L'} << 8 | uint32_t{'I'} << 16 | uint32_t{'B'} << 24);
}

size_t SlotOf(const ShortTextIndex& index, uint64_t chars, uint32_t length) {
  return static_cast<size_t>((chars + length) * 0x9E3779B97F4A7C15ull >> index.Shift);
}

void Grow(ShortTextIndex& index) {
  ShortTextIndex bigger;
  bigger.Shift = index.Slots.empty() ? 64 - 6 : index.Shift - 1;
  bigger.Slots.assign(size_t{1} << (64 - bigger.Shift), ShortTextSlot{});
  bigger.Mask = bigger.Slots.size() - 1;
  for (const ShortTextSlot& old : index.Slots) {
    if (old.Value == kNoEntry) continue;
    size_t slot = SlotOf(bigger, old.Chars, old.Length);
    while (bigger.Slots[slot].Value != kNoEntry) slot = (slot + 1) & bigger.Mask;
    bigger.Slots[slot] = old;
  }
  bigger.Count = index.Count;
  index = std::move(bigger);
}

// The slot of key, given the value next (then added is true) when the key
// is new.
inline ShortTextSlot& FindOrAdd(ShortTextIndex& index, const ShortText& key, uint32_t next, bool& added) {
  if (2 * (index.Count + 1) > index.Slots.size()) Grow(index);
  for (size_t slot = SlotOf(index, key.Chars, key.Length);; slot = (slot + 1) & index.Mask) {
    ShortTextSlot& s = index.Slots[slot];
    added = s.Value == kNoEntry;
    if (added) {
      s.Chars = key.Chars;
      s.Length = key.Length;
      s.Value = next;
      ++index.Count;
      return s;
    }
    if (s.Chars == key.Chars && s.Length == key.Length) return s;
  }
}

// The entry of the record's catalogue, as stored, exactly: trailing
// characters 0 count. The field of the record before is kept as it was
// read: when the bytes are the same, so is the catalogue.
uint32_t CatalogueEntry(StatisticsTally& t, const BibleRecord& r) {
  if (t.LastCatalogueEntry != kNoEntry && std::memcmp(t.LastCatalogue, r.Catalogue, sizeof r.Catalogue) == 0)
    return t.LastCatalogueEntry;
  const ShortText catalogue = StoredText(r.Catalogue);
  bool added = false;
  t.LastCatalogueEntry =
      FindOrAdd(t.CatalogueIndex, catalogue, static_cast<uint32_t>(t.Catalogues.size()), added).Value;
  std::memcpy(t.LastCatalogue, r.Catalogue, sizeof r.Catalogue);
  if (added) t.Catalogues.push_back(CatalogueStat{TextOf(catalogue)});
  return t.LastCatalogueEntry;
}

// Counts record j into the tally, but for its author; true when it is a
// library's.
[[gnu::always_inline]] inline bool TallyFields(StatisticsTally& t, const BibleRecord& r, uint32_t j,
                                               uint32_t clusterSize) {
  const int32_t size = r.Size;
  ++t.Records;
  t.TotalSize += size;
  t.DiskSize += std::max<int64_t>(size, clusterSize);
  ++t.Months[r.Date >> 16 >> 5 & 15];
  const bool library = IsLibrary(r);
  if (library) t.Libraries.push_back(j);
  const int rating = RatingSlot(r.Rating);
  ++t.Ratings[rating];

  CatalogueStat& cs = t.Catalogues[CatalogueEntry(t, r)];
  ++cs.Files;
  cs.Size += size;
  ++cs.Ratings[rating];
  return library;
}

// Counts a record of size bytes into its author's slot.
[[gnu::always_inline]] inline void TallyAuthor(StatisticsTally& t, const ShortText& author, int32_t size) {
  bool added = false;
  ShortTextSlot& slot = FindOrAdd(t.AuthorIndex, author, static_cast<uint32_t>(t.Authors.size()), added);
  if (added) t.Authors.push_back(AuthorStat{TextOf(author)});
  ++slot.Count;
  slot.Size += size;
}

// Records first..first + run.size() - 1 counted in two loops: the fields
// every record has, noting the authors (without their trailing characters
// 0; records without one are in no entry), then the authors alone, whose
// look-ups then follow each other without a test between them that would
// vary from one record to the next.
constexpr size_t kChunk = 64;
void TallyRun(TalliedCatalogue& out, std::span<const BibleRecord> run, uint32_t first, uint32_t clusterSize) {
  ShortText authors[kChunk];
  int32_t sizes[kChunk];
  for (size_t at = 0; at < run.size(); at += kChunk) {
    const size_t end = std::min(run.size(), at + kChunk);
    size_t n = 0;
    for (size_t i = at; i < end; ++i) {
      const BibleRecord& r = run[i];
      if (TallyFields(out.Tally, r, first + static_cast<uint32_t>(i), clusterSize)) out.LibraryRecords.push_back(r);
      authors[n] = Trimmed(StoredText(r.Author));
      sizes[n] = r.Size;
      n += authors[n].Length != 0;
    }
    for (size_t k = 0; k < n; ++k) TallyAuthor(out.Tally, authors[k], sizes[k]);
  }
}

}  // namespace

int RatingColumn(const std::string& stored) {
  // Compared with their length: "B" is stored as B and a character 0.
  if (stored.size() > 2) return -1;
  uint8_t field[3] = {static_cast<uint8_t>(stored.size()), 0, 0};
  std::memcpy(field + 1, stored.data(), stored.size());
  const int slot = RatingSlot(field);
  return slot == kRatingColumns ? -1 : slot;
}

TalliedCatalogue TallyCatalogue(OpenBible& bible) {
  TalliedCatalogue out;
  const uint32_t cluster = dos::ClusterSize(0);
  RecordPass pass(bible, 1, bible.Count);
  for (std::span<const BibleRecord> run; !(run = pass.NextRun()).empty();)
    TallyRun(out, run, pass.Number() - static_cast<uint32_t>(run.size()) + 1, cluster);
  for (const ShortTextSlot& slot : out.Tally.AuthorIndex.Slots) {
    if (slot.Value == kNoEntry) continue;
    out.Tally.Authors[slot.Value].Objects = static_cast<int32_t>(slot.Count);
    out.Tally.Authors[slot.Value].Size = slot.Size;
  }
  return out;
}

void RankAuthors(std::vector<AuthorStat>& authors) {
  // Exchanges on a compact copy of the counts: the same exchanges as on the
  // entries themselves, without moving names around.
  const size_t m = authors.size();
  std::vector<int32_t> counts(m);
  std::vector<size_t> at(m);
  for (size_t i = 0; i < m; ++i) {
    counts[i] = authors[i].Objects;
    at[i] = i;
  }
  for (size_t i = 0; i + 1 < m; ++i)
    for (size_t k = i + 1; k < m; ++k)
      if (counts[i] < counts[k]) {
        std::swap(counts[i], counts[k]);
        std::swap(at[i], at[k]);
      }
  std::vector<AuthorStat> ranked;
  ranked.reserve(m);
  for (size_t i = 0; i < m; ++i) ranked.push_back(std::move(authors[at[i]]));
  authors = std::move(ranked);
}
