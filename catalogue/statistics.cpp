// WriteStatistics, the Alt S command: tallies RU_Zedov, writes HP_STAT.PRN
// in StartFolder and shows it page by page in the work area.
#include "catalogue/statistics.h"

#include <algorithm>
#include <memory>

#include "catalogue/commands.h"
#include "console/console.h"
#include "base/exit.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/text.h"

namespace {

std::string ReportPath() { return AppSettings.StartFolder + "\\HP_STAT.PRN"; }

void Put(dos::TextFile& report, const std::string& text, bool lineEnd = true) {
  int err = lineEnd ? dos::WriteLine(report, text) : dos::WriteText(report, text);
  if (err != dos::Ok) base::Fatal(err, "writing HP_STAT.PRN");
}

void PutAll(dos::TextFile& report, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) Put(report, line);
}

}  // namespace

namespace {

void WriteReport(dos::TextFile& report, OpenBible& bible) {
  PutAll(report, ReportHeading());
  TalliedCatalogue tallied = TallyCatalogue(bible);
  StatisticsTally& tally = tallied.Tally;
  PutAll(report, CatalogueTable(tally));
  RankAuthors(tally.Authors);
  PutAll(report, AuthorRanking(tally.Authors));
  for (size_t i = 0; i < tally.Libraries.size(); ++i) {
    // The library's record as a new read gives it: the file has not changed.
    CurrentRecord = tallied.LibraryRecords[i];
    Put(report, LibraryLine(CurrentRecord, tally.Libraries[i]));
  }
  dos::Close(bible.F);
  PutAll(report, LibraryFooter(tally));
  std::vector<std::string> calendar = Calendar(tally);
  for (size_t i = 0; i + 1 < calendar.size(); ++i) Put(report, calendar[i]);
  Put(report, calendar.back(), false);  // the report ends without a line end
}

}  // namespace

bool WriteStatisticsReport() {
  console::SetAttr(0x2E);
  console::ClrScr();
  dos::TextFile report;
  if (dos::CreateText(report, ReportPath()) != dos::Ok) {
    ShowError(ErrorCode::WriteProtected);
    return false;
  }
  OpenBible bible;
  const bool found = OpenCatalogue(bible);
  if (found) WriteReport(report, bible);
  PadChar = 0;
  if (int err = dos::CloseText(report); err != dos::Ok) base::Fatal(err, "writing HP_STAT.PRN");
  return found;
}

void WriteStatistics() {
  if (!WriteStatisticsReport()) return;
  ShowReport();
  WaitKey();
}
