// The transfer commands of the main screen.
#pragma once

void ReceiveCommand();   // PgDn: receive files from the calculator
void SendMarkedFiles();  // PgUp: send the marked files
