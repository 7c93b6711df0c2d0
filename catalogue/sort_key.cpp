// Comparison keys of the sort: the chosen fields, one after the other, as
// texts that compare byte by byte in the wanted order.
#include "catalogue/sort_engine.h"
#include "screen/text.h"

namespace {

// Year, month and day as one number that orders by year, then month, then
// day; the time of day takes no part.
int32_t DateNumber(uint32_t packed) {
  uint32_t date = packed >> 16;
  int32_t day = static_cast<int32_t>(date & 31);
  int32_t month = static_cast<int32_t>(date >> 5 & 15);
  int32_t year = static_cast<int32_t>(date >> 9 & 127) + 1980;
  return (year - 1900) * 100000 + month * 1000 + day;
}

// Text fields take part as stored, padding included, so that AB sorts
// before AB.ASC (character 0 is below the full stop).
std::string FieldKey(const BibleRecord& r, int field) {
  switch (field) {
    case kSortName: return FieldText(r.Name);
    case kSortCatalogue: return FieldText(r.Catalogue);
    case kSortAuthor: return FieldText(r.Author);
    case kSortRating: return FieldText(r.Rating);
    case kSortId: return FieldText(r.Id);
    case kSortState: return FieldText(r.State);
    case kSortSize: return NumberText(r.Size);  // right-aligned: 900 before 10000
    case kSortDate: return NumberText(DateNumber(r.Date));
    default: return {};
  }
}

}  // namespace

std::string BuildSortKey(const BibleRecord& record) {
  std::string key;
  for (int order = 1; order <= kSortFields; ++order)
    for (int field = 0; field < kSortFields; ++field)
      if (SortOrder[field] == order) key += FieldKey(record, field);
  return Cut(key, 255);
}
