#include "catalogue/commands.h"

