#include "catalogue/commands.h"

void UpdateBible() {}
