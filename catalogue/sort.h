// The T command of the catalogue browser: the sort menu, the sort with its
// progress map, and the atomic write of the sorted order.
#pragma once
#include "catalogue/record.h"

// Runs the menu and, when fields were chosen, the sort of the open catalogue.
void SortCatalogue(OpenBible& bible);
