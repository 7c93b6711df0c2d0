#include "transfer/commands.h"

MarkedFile MarkedFiles[kMaxMarkedFiles];
uint8_t MarkedCount = 0;

bool ReceiveCommand() { return true; }
bool SendMarkedFiles() { return true; }
