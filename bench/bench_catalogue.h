// A generated catalogue for the benchmarks of the catalogue commands: n
// records as a collection grows, in no particular order: names drawn from
// n/4 (so that the date often decides a sort by name then date), 40
// folders, 300 authors (a tenth of the records without one), five ratings,
// one library in twenty, sizes and dates at random.
#pragma once
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "dos/dos.h"
#include "screen/text.h"

namespace bench {

inline std::string CatalogueBytes(int n) {
  static const char* kRatings[] = {"\0\0", "AB", "B\0", "TB", "E!"};
  std::mt19937 rng(static_cast<unsigned>(n));
  std::string bytes;
  bytes.reserve(static_cast<size_t>(n) * sizeof(BibleRecord));
  PadChar = 0;
  for (int i = 0; i < n; ++i) {
    BibleRecord r;
    std::memset(&r, 0, sizeof r);
    char text[16];
    std::snprintf(text, sizeof text, "P%05u.ASC", static_cast<unsigned>(rng() % (n / 4 + 1)));
    SetFieldText(r.Name, PadRight(text, 12));
    std::snprintf(text, sizeof text, "CAT%02u", static_cast<unsigned>(rng() % 40));
    SetFieldText(r.Catalogue, PadRight(text, 8));
    if (rng() % 10 != 0)
      std::snprintf(text, sizeof text, "AUT%03u", static_cast<unsigned>(rng() % 300));
    else
      text[0] = 0;
    SetFieldText(r.Author, PadRight(text, 8));
    SetFieldText(r.Rating, std::string(kRatings[rng() % 5], 2));
    bool library = rng() % 20 == 0;
    SetFieldText(r.Id, library ? "LIB" : "NEW");
    SetFieldText(r.State, std::string(library ? "BIN\0" : "ASC\0", 4));
    SetFieldText(r.Comment, std::string(192, '\0'));
    r.Size = static_cast<int32_t>(rng() % 60000);
    uint32_t date = (rng() % 30) << 9 | (1 + rng() % 12) << 5 | (1 + rng() % 28);
    r.Date = date << 16;
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return bytes;
}

inline void WriteCatalogue(const std::filesystem::path& folder, const std::string& bytes) {
  std::ofstream out(folder / "RU_Zedov", std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The floor the catalogue commands are measured against: the open
// catalogue read in one piece, with one call, into memory the process
// already has (a fresh 4.9 MB allocation would add the faulting-in of its
// pages, which moves with the machine's load, to a figure meant to be the
// read alone).
inline const BibleRecord* ReadCatalogueInOnePiece() {
  static std::vector<BibleRecord> records;
  OpenBible bible;
  OpenCatalogue(bible);
  if (records.size() < bible.Count) records.resize(bible.Count);
  uint32_t done = 0;
  dos::Seek(bible.F, 0);
  dos::Read(bible.F, records.data(), bible.Count, done);
  dos::Close(bible.F);
  return records.data();
}

}  // namespace bench
