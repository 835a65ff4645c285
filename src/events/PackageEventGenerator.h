#pragma once
// The least of the event generator's proxy (package 22) until the package is
// built here: the copy of the sound options that alarm raising reads (the
// alarm-sound flag in the second byte of the first value, the tone style in
// the second value), and what the GPS package calls: the demo-mode record,
// the last known position and the copy of the receiver's power-saving
// values.
//
// Any task; the copies are guarded by the kernel lock.

#include <cstdint>

#include "kernel/Package.h"

inline constexpr int32_t kEventGeneratorPackageId = 22;

// Settings record 25: the last known position.
struct tLastPosition {
  double Latitude = 0.63092808884;   // radians
  double Longitude = -1.6727756241;  // radians
  double Altitude = 700.0;           // feet
  double Course = 0.0;               // radians; never returned as stored
};

class tPackageEventGenerator : public tPackage {
public:
  tPackageEventGenerator() : tPackage(kEventGeneratorPackageId) {}

  // Stores the sound options as three int32.
  void SetSoundRecord(const int32_t (&record)[3]);
  // The stored copy; all zero until the first SetSoundRecord.
  static void GetSoundRecord(int32_t (&record)[3]);

  // Stores the demo-mode record (85); switching it off also ends the demo
  // at once, since no event generator task is there to do it.
  void SaveDemoMode(bool on);
  void LoadDemoMode(bool& on);
  // Record 25 as stored, else the default position; the course is always 0.
  void LoadLastPosition(tLastPosition& record);
  // The receiver's power-saving values (mode, interval ms, four more).
  void SetGpsInput(const int32_t (&values)[6]);
  static void GetGpsInput(int32_t (&values)[6]);
};
