#pragma once
// The sonar engine's view of the user's sonar settings: the frequency slots
// of the channels, whether the module is stopped, the range the user looks
// at, the automatic-range flags, read through the sonar package's records
// of the current set-up (record 108). It also writes the chart's range back
// into record 7 when the automatic range or the chart chooses a new one, and
// keeps the range the imaging view shows.
//
// Record 7 keeps the chart's upper limit and a far limit at twice the
// stretched range (far = near + 2 x (b - near), b the lower limit stretched
// from 471 to 480 rows): the display range is the middle of the two.
//
// Records: the channel pairs come from record 5 (first block: the primary
// and secondary conventional slots; second block: the imaging slot, its
// second field when the mode word is 1), the stop flag, limits, range
// figure and automatic range from record 7, the imaging automatic range
// from record 5's second block.
//
// Any thread: the records are read through the package proxy on the
// caller's thread; what the cache keeps itself is under a lock of its own,
// which is never held while a record is read or written or a redraw posted.

#include <cstdint>

#include "kernel/CriticalSection.h"

// The range the module samples for a display range r: r + 150 above 150
// feet, else 2 x r.
float ModuleRangeFor(float displayRange);

class tSonarSettingsCache {
public:
  // Forgets what the chart last wrote (start-up).
  void Clear();

  int32_t SetupIndex();
  // Frequency slots 0..12 of the primary, secondary and imaging channels.
  int32_t PrimarySlot();
  int32_t SecondarySlot();
  int32_t ImagingSlot();
  // The module is stopped while record 7's first flag (the chart scrolls) is 0.
  bool IsStopped();
  float UserUpperLimit();
  // The middle of record 7's two limits.
  float DisplayRange();
  // round(10 x f + 10) for record 7's speed figure f.
  int32_t RangeFigure();
  // The first field (automatic sensitivity) of record 6 of a chart slot.
  bool AutoSensitivity(int32_t chartSlot);
  // The id of the fitted transducer (record 72), the column the range rule
  // looks at.
  int32_t TransducerKind(int32_t channel);
  bool AutoRange();
  bool ImagingAutoRange();
  // The imaging view's range: what the chart last set for it, else the
  // display range.
  float ImagingRange();
  // The command-line tuning mode (the imaging slot is then the primary one
  // and the frequencies are never split).
  static bool IsDebugTuning();

  // The chart's new limits x..y: when the stretched lower limit differs
  // from record 7's middle, record 7 takes near x and far 2b - x, and a
  // redraw 8 is posted. The imaging variant also keeps them for the imaging
  // view, and writes record 7 only when asked: beside a conventional
  // chart the imaging range must not move the conventional one. True when
  // record 7 was written.
  bool SetChartRange(float upper, float lower);
  bool SetImagingChartRange(float upper, float lower, bool writeRecord);

  // What the cache kept of the last write (tests).
  float StretchedLower();

private:
  bool WriteRange(float upper, float lower);

  tCriticalSection lock_{5702, "SonarSettingsCache"};
  float stretched_ = 0.0f;
  float lower_ = 0.0f;
  float far_ = 0.0f;
  float imagingUpper_ = 0.0f;
  float imagingLower_ = 0.0f;
  bool imagingKept_ = false;
};

// The one cache of the process.
tSonarSettingsCache& SonarSettingsCache();
