// Weak stand-ins for the browser's T and I commands while they are not yet
// linked in; the real definitions replace these.
#include "catalogue/listing.h"
#include "catalogue/sort.h"

__attribute__((weak)) void SortCatalogue(OpenBible&) {}
__attribute__((weak)) void WriteListing(OpenBible&) {}
