#include "catalogue/commands.h"

void UpdateBible() {}
void EditBible() {}
void WriteStatistics() {}
