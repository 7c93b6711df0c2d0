// The tallies of the statistics report, one record at a time. Catalogue and
// author names are at most 8 characters, so they are looked up as numbers.
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "catalogue/statistics.h"

namespace {

// The characters of a text field of at most 8 characters, as stored. The
// field is taken as one 64-bit word (the catalogue is little-endian, as the
// machines it runs on), the bytes past its length cleared: a tally looks at
// two such fields of every record.
static_assert(std::endian::native == std::endian::little);
template <size_t N>
ShortText StoredText(const uint8_t (&field)[N]) {
  static_assert(N == 9);
  ShortText t;
  t.Length = field[0] < N - 1 ? field[0] : N - 1;
  uint64_t chars = 0;
  std::memcpy(&chars, field + 1, 8);
  if (t.Length < 8) chars &= (uint64_t{1} << (8 * t.Length)) - 1;
  std::memcpy(t.Chars, &chars, 8);
  return t;
}

// Trailing characters 0 removed, as TrimRight does with PadChar 0: the
// length up to the last byte that is not 0 (those past the length are 0).
ShortText Trimmed(ShortText t) {
  uint64_t chars = 0;
  std::memcpy(&chars, t.Chars, 8);
  t.Length = static_cast<uint8_t>((64 - std::countl_zero(chars) + 7) / 8);
  return t;
}

std::string TextOf(const ShortText& t) { return std::string(reinterpret_cast<const char*>(t.Chars), t.Length); }

int RatingColumnOf(const uint8_t (&field)[3]) {
  if (field[0] != 2) return -1;
  const uint8_t a = field[1], b = field[2];
  if (a == 0 && b == 0) return 0;
  if (a == 'A' && b == 'B') return 1;
  if (a == 'B' && b == 0) return 2;
  if (a == 'T' && b == 'B') return 3;
  if (a == 'E' && b == '!') return 4;
  return -1;
}

}  // namespace

namespace {

uint64_t HashOf(const ShortText& t) {
  uint64_t chars = 0;
  std::memcpy(&chars, t.Chars, sizeof chars);
  // The finaliser of splitmix64: every input bit reaches the low bits.
  uint64_t h = chars + t.Length * 0x9E3779B97F4A7C15ull;
  h = (h ^ h >> 30) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ h >> 27) * 0x94D049BB133111EBull;
  return h ^ h >> 31;
}

void Grow(ShortTextIndex& index) {
  const size_t size = index.Keys.empty() ? 64 : index.Keys.size() * 2;
  ShortTextIndex bigger;
  bigger.Keys.assign(size, ShortText{});
  bigger.Values.assign(size, kNoEntry);
  for (size_t i = 0; i < index.Keys.size(); ++i) {
    if (index.Values[i] == kNoEntry) continue;
    size_t slot = HashOf(index.Keys[i]) & (size - 1);
    while (bigger.Values[slot] != kNoEntry) slot = (slot + 1) & (size - 1);
    bigger.Keys[slot] = index.Keys[i];
    bigger.Values[slot] = index.Values[i];
  }
  bigger.Count = index.Count;
  index = std::move(bigger);
}

}  // namespace

uint32_t FindOrAdd(ShortTextIndex& index, const ShortText& key, uint32_t next, bool& added) {
  if (2 * (index.Count + 1) > index.Keys.size()) Grow(index);
  const size_t mask = index.Keys.size() - 1;
  size_t slot = HashOf(key) & mask;
  for (;;) {
    if (index.Values[slot] == kNoEntry) {
      index.Keys[slot] = key;
      index.Values[slot] = next;
      ++index.Count;
      added = true;
      return next;
    }
    if (index.Keys[slot] == key) {
      added = false;
      return index.Values[slot];
    }
    slot = (slot + 1) & mask;
  }
}

int RatingColumn(const std::string& stored) {
  // Compared with their length: "B" is stored as B and a character 0.
  uint8_t field[3] = {static_cast<uint8_t>(std::min<size_t>(stored.size(), 3)), 0, 0};
  if (stored.size() > 2) return -1;
  std::memcpy(field + 1, stored.data(), stored.size());
  return RatingColumnOf(field);
}

void TallyRecord(StatisticsTally& t, const BibleRecord& r, uint32_t j, uint32_t clusterSize) {
  const int32_t size = r.Size;
  ++t.Records;
  t.TotalSize += size;
  t.DiskSize += std::max<int64_t>(size, clusterSize);
  const uint32_t month = r.Date >> 16 >> 5 & 15;
  if (month >= 1 && month <= 12) ++t.Months[month - 1];
  if (r.Id[0] == 3 && std::memcmp(r.Id + 1, "LIB", 3) == 0) t.Libraries.push_back(j);
  const int rating = RatingColumnOf(r.Rating);
  if (rating >= 0) ++t.Ratings[rating];

  // The catalogue as stored, exactly: trailing characters 0 count.
  bool added = false;
  const ShortText catalogue = StoredText(r.Catalogue);
  if (t.LastCatalogueEntry == kNoEntry || !(t.LastCatalogue == catalogue)) {
    t.LastCatalogueEntry = FindOrAdd(t.CatalogueIndex, catalogue, static_cast<uint32_t>(t.Catalogues.size()), added);
    t.LastCatalogue = catalogue;
    if (added) t.Catalogues.push_back(CatalogueStat{TextOf(catalogue)});
  }
  const uint32_t c = t.LastCatalogueEntry;
  CatalogueStat& cs = t.Catalogues[c];
  ++cs.Files;
  cs.Size += size;
  if (rating >= 0) ++cs.Ratings[rating];

  // The author without its trailing characters 0; records without one are in
  // no entry.
  const ShortText author = Trimmed(StoredText(r.Author));
  if (author.Length == 0) return;
  const uint32_t a = FindOrAdd(t.AuthorIndex, author, static_cast<uint32_t>(t.Authors.size()), added);
  if (added) t.Authors.push_back(AuthorStat{TextOf(author)});
  AuthorStat& as = t.Authors[a];
  ++as.Objects;
  as.Size += size;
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
