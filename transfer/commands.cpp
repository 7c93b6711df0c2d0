#include "transfer/commands.h"

MarkedFile MarkedFiles[kMaxMarkedFiles];
uint8_t MarkedCount = 0;

void ReceiveCommand() {}
void SendMarkedFiles() {}
