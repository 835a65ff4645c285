#include "kernel/CallbackPackage.h"

tMessageCallback CallbackTable[kMailboxSlotCount] = {};
tMailboxRef SharedMailbox;
