// The I command of the catalogue browser: HP_LISTE.PRN for all records
// (Enter) or the last search's HitList (space bar).
#pragma once
#include "catalogue/record.h"

void WriteListing(OpenBible& bible);
