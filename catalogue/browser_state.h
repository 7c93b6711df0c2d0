// State of one run of the catalogue browser, shared by its commands (edit,
// delete, search, sort, listing, send).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/record.h"

extern uint32_t RecordCount;    // records browsed: the catalogue's, or the hits
extern uint32_t CurrentNumber;  // 1-based number of the record shown
extern uint8_t CompactLayout;   // 1 on a 25-line screen

// Record numbers of the last search, in file order (3999 at most).
extern std::vector<uint32_t> HitList;
inline uint32_t HitCount() { return static_cast<uint32_t>(HitList.size()); }

// A record number or count as the form's counter shows it: its last four
// digits ("0003", "0000" for 70000).
std::string CounterDigits(uint32_t n);

// Up (next), Down (previous), Home and End move CurrentNumber within
// 1..RecordCount; false for any other key.
bool MoveCurrentNumber(uint8_t key);

void ResetBrowserState();
