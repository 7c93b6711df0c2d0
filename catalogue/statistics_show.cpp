// The report on the screen: HP_STAT.PRN line by line into the work area,
// waiting for a key whenever the last row is reached.
#include "catalogue/statistics.h"
#include "console/console.h"
#include "base/exit.h"
#include "screen/error_panel.h"
#include "screen/settings.h"

void ShowReport() {
  dos::TextFile report;
  if (int err = dos::OpenText(report, AppSettings.StartFolder + "\\HP_STAT.PRN"); err != dos::Ok)
    base::Fatal(err, "reading HP_STAT.PRN");
  const int lastRow = AppSettings.ScreenLines - 12;
  std::string line;
  int err = dos::Ok;
  while (dos::ReadLine(report, line, 255, err)) {
    // A line of the window's full width wraps by itself; an empty line met
    // on the last row takes no room.
    console::Write(line);
    if (line.size() <= 50 && console::WhereY() != lastRow) console::GotoXY(1, console::WhereY() + 1);
    if (console::WhereY() == lastRow && console::WhereX() != 1) {
      WaitKey();
      console::ClrScr();
      console::GotoXY(1, 1);
    }
  }
  if (err != dos::Ok) base::Fatal(err, "reading HP_STAT.PRN");
  dos::CloseText(report);
}
