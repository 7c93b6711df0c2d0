#include "catalogue/browser_state.h"

uint16_t RecordCount = 0;
uint16_t CurrentNumber = 0;
uint8_t CompactLayout = 0;
std::vector<uint16_t> HitList;

void ResetBrowserState() {
  RecordCount = 0;
  CurrentNumber = 0;
  CompactLayout = 0;
  HitList.clear();
}
