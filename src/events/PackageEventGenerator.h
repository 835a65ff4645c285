#pragma once
// The least of the event generator's proxy (package 22) until the package is
// built here: the copy of the sound options that alarm raising reads (the
// alarm-sound flag in the second byte of the first value, the tone style in
// the second value).
//
// Any task; the copy is guarded by the kernel lock.

#include <cstdint>

#include "kernel/Package.h"

inline constexpr int32_t kEventGeneratorPackageId = 22;

class tPackageEventGenerator : public tPackage {
public:
  tPackageEventGenerator() : tPackage(kEventGeneratorPackageId) {}

  // Stores the sound options as three int32.
  void SetSoundRecord(const int32_t (&record)[3]);
  // The stored copy; all zero until the first SetSoundRecord.
  static void GetSoundRecord(int32_t (&record)[3]);
};
