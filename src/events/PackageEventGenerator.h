#pragma once
// The least of the event generator's proxy (package 22) until the package is
// built here: the copy of the sound options that alarm raising reads (the
// alarm-sound flag in the second byte of the first value, the tone style in
// the second value); LEAST VERSION of the timing requests (posted; the
// stand-in task answers none yet) and of the demo-mode save (settings
// object 85).
//
// Any task; the copy is guarded by the kernel lock.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Package.h"

inline constexpr int32_t kEventGeneratorPackageId = 22;

class tPackageEventGenerator : public tPackage {
public:
  tPackageEventGenerator() : tPackage(kEventGeneratorPackageId) {}

  // Stores the sound options as three int32.
  void SetSoundRecord(const int32_t (&record)[3]);
  // The stored copy; all zero until the first SetSoundRecord.
  static void GetSoundRecord(int32_t (&record)[3]);

  // tMsgEGPulseEvent to the requester every interval until cancelled.
  void RequestPulseUpdate(int32_t intervalMs, tMailAddress requester);
  void CancelPulseUpdate(int32_t intervalMs, tMailAddress requester);
  // One tMsgEGDelayedCallback carrying the key once the delay has passed.
  void RequestDelayedCallback(int32_t delayMs, uint16_t key, tMailAddress requester);
  // Stores the demo-mode flag and hands it to the event generator.
  void SaveDemoMode(bool on);
};
