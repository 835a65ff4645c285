#pragma once
// The trail recorder. Not built yet: nothing is recorded, so there is
// nothing to flush.
//
// Guarded by the event generator's lock.

#include <cstdint>

#include "events/SettingsRecords.h"

class tTrailRecorder {
public:
  // Settings record 33: the trail slot being recorded (-1 none).
  void SetActiveTrail(int16_t slot) { ActiveTrail = slot; }
  // Settings record 43.
  void SetOptions(const tTrailRecordingSettings& options) { Options = options; }

  int16_t ActiveTrail = -1;
  tTrailRecordingSettings Options;

  // Stores the points still batched.
  void Flush() {}
  // Recording starts over from the stored options.
  void Reset() {}
};
