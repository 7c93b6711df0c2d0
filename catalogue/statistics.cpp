// WriteStatistics, the Alt S command: tallies RU_Zedov, writes HP_STAT.PRN
// in StartFolder and shows it page by page in the work area.
#include "catalogue/statistics.h"

#include "catalogue/commands.h"
#include "screen/console/console.h"
#include "screen/console/exit.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/text.h"

namespace {

std::string ReportPath() { return AppSettings.StartFolder + "\\HP_STAT.PRN"; }

void Put(dos::TextFile& report, const std::string& text, bool lineEnd = true) {
  int err = lineEnd ? dos::WriteLine(report, text) : dos::WriteText(report, text);
  if (err != dos::Ok) console::Fatal(err, "writing HP_STAT.PRN");
}

void PutAll(dos::TextFile& report, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) Put(report, line);
}

// The catalogue read in one piece; from a failed read on, records are read
// one by one so that each failure is shown as it happens.
struct CatalogueInMemory {
  std::vector<BibleRecord> Records;
  uint32_t Whole = 0;  // records 1..Whole are in Records
};

CatalogueInMemory ReadCatalogue(OpenBible& bible) {
  CatalogueInMemory c;
  c.Records.resize(bible.Count);
  if (bible.Count > 0 && dos::Seek(bible.F, 0) == dos::Ok &&
      dos::Read(bible.F, c.Records.data(), bible.Count, c.Whole) != dos::Ok)
    c.Whole = 0;
  return c;
}

// Record j into CurrentRecord, where every record of the report passes.
void Fetch(OpenBible& bible, const CatalogueInMemory& c, uint16_t j) {
  if (j >= 1 && j <= c.Whole)
    CurrentRecord = c.Records[j - 1];
  else
    ReadBibleRecord(bible.F, j);
}

void WriteReport(dos::TextFile& report, OpenBible& bible) {
  PutAll(report, ReportHeading());
  const CatalogueInMemory catalogue = ReadCatalogue(bible);
  const uint32_t cluster = dos::ClusterSize(0);
  StatisticsTally tally;
  for (uint32_t j = 1; j <= bible.Count; ++j) {
    Fetch(bible, catalogue, static_cast<uint16_t>(j));
    TallyRecord(tally, CurrentRecord, static_cast<uint16_t>(j), cluster);
  }
  PutAll(report, CatalogueTable(tally));
  RankAuthors(tally.Authors);
  PutAll(report, AuthorRanking(tally.Authors));
  for (uint16_t j : tally.Libraries) {
    Fetch(bible, catalogue, j);  // the library's record, as read again
    Put(report, LibraryLine(CurrentRecord, j));
  }
  dos::Close(bible.F);
  PutAll(report, LibraryFooter(tally));
  std::vector<std::string> calendar = Calendar(tally);
  for (size_t i = 0; i + 1 < calendar.size(); ++i) Put(report, calendar[i]);
  Put(report, calendar.back(), false);  // the report ends without a line end
}

}  // namespace

void WriteStatistics() {
  console::SetAttr(0x2E);
  console::ClrScr();
  dos::TextFile report;
  if (dos::CreateText(report, ReportPath()) != dos::Ok) {
    ShowError(0);
    return;
  }
  OpenBible bible;
  if (!OpenCatalogue(bible)) {
    if (int err = dos::CloseText(report); err != dos::Ok) console::Fatal(err, "writing HP_STAT.PRN");
    return;
  }
  WriteReport(report, bible);
  PadChar = 0;
  if (int err = dos::CloseText(report); err != dos::Ok) console::Fatal(err, "writing HP_STAT.PRN");
  ShowReport();
  WaitKey();
}
