#include "catalogue/commands.h"

void EditBible() {}
void WriteStatistics() {}
