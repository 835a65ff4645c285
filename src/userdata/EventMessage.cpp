/*
 * Formats two integers into one trace line, keeping no state.
 */
#include "userdata/EventMessage.h"

#include "kernel/Trace.h"

void SendEventMessage(int32_t first, int32_t second) {
  // The casts give %d exactly int, whatever int32_t aliases.
  DebugPrint("EventMessage: %d %d\n", int(first), int(second));
}
