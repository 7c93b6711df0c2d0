/*
 * Keeps the browser's position in plain globals: a key changes only the number here, and the
 * browser loop then reads and draws that record.
 */
#include "catalogue/browser_state.h"

#include "screen/command_key.h"
#include "screen/text.h"

uint32_t RecordCount = 0;
uint32_t CurrentNumber = 0;
uint8_t CompactLayout = 0;
std::vector<uint32_t> HitList;

// The remainder is at most 9999, so the int16_t cast cannot overflow: 70003 gives "0003".
std::string CounterDigits(uint32_t n) { return ZeroPad(static_cast<int16_t>(n % 10000), 4); }

void ResetBrowserState() {
  RecordCount = 0;
  CurrentNumber = 0;
  CompactLayout = 0;
  HitList.clear();
}

bool MoveCurrentNumber(uint8_t key) {
  switch (key) {
    case command::Home: CurrentNumber = 1; return true;
    case command::End: CurrentNumber = RecordCount; return true;
    case command::Up:
      // At the last record the number stays put, yet the key still counts as handled.
      if (CurrentNumber < RecordCount) ++CurrentNumber;
      return true;
    case command::Down:
      if (CurrentNumber > 1) --CurrentNumber;
      return true;
    default: return false;
  }
}
