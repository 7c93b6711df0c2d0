// State of one run of the catalogue browser, shared by its commands (edit,
// delete, search, sort, listing, send).
#pragma once
#include <cstdint>
#include <vector>

#include "catalogue/record.h"

extern uint16_t RecordCount;    // records browsed: the catalogue's, or the hits
extern uint16_t CurrentNumber;  // 1-based number of the record shown
extern uint8_t CompactLayout;   // 1 on a 25-line screen

// Record numbers of the last search, in file order (3999 at most).
extern std::vector<uint16_t> HitList;
inline uint16_t HitCount() { return static_cast<uint16_t>(HitList.size()); }

// Up (next), Down (previous), Home and End move CurrentNumber within
// 1..RecordCount; false for any other key.
bool MoveCurrentNumber(uint8_t key);

void ResetBrowserState();
