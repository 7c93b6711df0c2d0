/*
 * Supplies an InitSerialPorts with an empty body, which touches no port record.
 */
#include "serial/serial.h"

void InitSerialPorts() {}
