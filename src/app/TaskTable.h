#pragma once
// The task table: one row per firmware task, started in this order by the
// "Initialization" task. A row with a stack area is a threaded task; a row
// without one is a callback package served on the "Initialization" thread.

#include <cstdint>

#include "kernel/Task.h"

struct tTaskRow {
  uint8_t priority;
  tTaskEntry entry;
  void* stackArea;  // only tested for null; the host gives each thread its own stack
  int32_t stackSize;
  const char* name;
};

inline constexpr int16_t kTaskTableRowCount = 31;
extern const tTaskRow TaskTable[kTaskTableRowCount];

// The "Initialization" task itself is not a row.
inline constexpr uint8_t kInitializationPriority = 250;
inline constexpr int32_t kInitializationStackSize = 10240;
