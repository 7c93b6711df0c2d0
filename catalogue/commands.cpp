#include "catalogue/commands.h"

void WriteStatistics() {}
