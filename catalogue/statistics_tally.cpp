// The tallies of the statistics report, one record at a time.
#include <algorithm>
#include <string_view>
#include <utility>

#include "catalogue/statistics.h"
#include "screen/text.h"

int RatingColumn(const std::string& stored) {
  // Compared with their length: "B" is stored as B and a character 0.
  static const std::string_view kRatings[kRatingColumns] = {std::string_view("\0\0", 2), "AB",
                                                            std::string_view("B\0", 2), "TB", "E!"};
  for (int c = 0; c < kRatingColumns; ++c)
    if (stored == kRatings[c]) return c;
  return -1;
}

namespace {

void CountCatalogue(StatisticsTally& t, const BibleRecord& r, int rating) {
  const std::string name = FieldText(r.Catalogue);  // exact: trailing characters 0 count
  auto [it, added] = t.CatalogueIndex.try_emplace(name, t.Catalogues.size());
  if (added) t.Catalogues.push_back(CatalogueStat{name});
  CatalogueStat& c = t.Catalogues[it->second];
  ++c.Files;
  c.Size += r.Size;
  if (rating >= 0) ++c.Ratings[rating];
}

void CountAuthor(StatisticsTally& t, const BibleRecord& r) {
  const char saved = PadChar;
  PadChar = 0;
  const std::string name = TrimRight(FieldText(r.Author));
  PadChar = saved;
  if (name.empty()) return;  // records without an author are in no entry
  auto [it, added] = t.AuthorIndex.try_emplace(name, t.Authors.size());
  if (added) t.Authors.push_back(AuthorStat{name});
  AuthorStat& a = t.Authors[it->second];
  ++a.Objects;
  a.Size += r.Size;
}

}  // namespace

void TallyRecord(StatisticsTally& t, const BibleRecord& r, uint16_t j, uint32_t clusterSize) {
  ++t.Records;
  t.TotalSize += r.Size;
  t.DiskSize += std::max<int64_t>(r.Size, clusterSize);
  uint32_t month = r.Date >> 16 >> 5 & 15;
  if (month >= 1 && month <= 12) ++t.Months[month - 1];
  if (FieldText(r.Id) == "LIB") t.Libraries.push_back(j);
  int rating = RatingColumn(FieldText(r.Rating));
  if (rating >= 0) ++t.Ratings[rating];
  CountCatalogue(t, r, rating);
  CountAuthor(t, r);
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
