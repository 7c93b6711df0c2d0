#include "transfer/commands.h"

void ReceiveCommand() {}
void SendMarkedFiles() {}
