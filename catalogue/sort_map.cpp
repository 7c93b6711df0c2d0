// The progress map of the sort: one cell per RecordsPerCell records, 48
// cells to a row, from window row 2 (25 lines) or 4 (more lines).
#include <cmath>

#include "catalogue/sort_engine.h"
#include "console/console.h"
#include "screen/settings.h"

uint32_t MapCellCount(int screenLines) {
  if (screenLines == 25) return 48 * 11;
  if (screenLines == 43) return 48 * 27;
  return 48 * 33;
}

uint32_t ComputeRecordsPerCell(uint32_t recordCount, int screenLines) {
  double perCell = static_cast<double>(recordCount) / MapCellCount(screenLines) + 0.99999999;
  auto n = static_cast<uint32_t>(perCell);
  return static_cast<uint32_t>(n < 1 ? 1 : n);
}

void GotoMapCell(uint32_t n) {
  uint32_t perRow = 48u * (RecordsPerCell < 1 ? 1u : RecordsPerCell);
  uint32_t row = (n - 1) / perRow;
  double where = static_cast<double>(n - 1) / perRow;
  double frac = where - std::floor(where);
  // The column is rounded from the fraction of the row; halves go up.
  auto column = static_cast<int>(std::floor(frac * 48 + 0.01 + 0.5));
  int top = AppSettings.ScreenLines == 25 ? 2 : 4;
  console::GotoXY(column + 2, static_cast<int>(row) + top);
}

void DrawMap(uint32_t recordCount) {
  for (uint32_t p = 1; p <= recordCount; ++p) {
    GotoMapCell(p);
    console::WriteChar(static_cast<uint8_t>(0xB0 + p % 3));
  }
}
