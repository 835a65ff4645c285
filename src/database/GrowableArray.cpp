/*
 * Writes the flag defaults into a block of exactly eight entries, or nothing when allocation
 * fails.
 */
#include "database/GrowableArray.h"

namespace {
constexpr uint8_t kFlagSet8Defaults[tFlagSet8::kFlagCount] = {1, 0, 1, 0, 1, 0, 1, 0};
}

void tFlagSet8::Reset() {
  if (Flags.Length() != kFlagCount && !Flags.Allocate(kFlagCount)) return;
  for (int32_t i = 0; i < kFlagCount; ++i) Flags.Bytes()[i] = kFlagSet8Defaults[i];
}
