/*
 * Defines the one transfer record that commands and protocols share, and its reset.
 */
#include "transfer/state.h"

TransferStateRecord TransferState;

void ResetTransferState() { TransferState = TransferStateRecord{}; }
