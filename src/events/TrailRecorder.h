#pragma once
// The trail recorder. Not built yet: nothing is recorded, so there is
// nothing to flush.
//
// Guarded by the event generator's lock.

class tTrailRecorder {
public:
  // Stores the points still batched.
  void Flush() {}
  // Recording starts over from the stored options.
  void Reset() {}
};
