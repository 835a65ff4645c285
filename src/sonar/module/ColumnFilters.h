#pragma once
// The two filters the ping processing runs over a column before and after
// the depth finder: the interference rejection, which compares each column
// with its neighbours in a short history and removes echoes that only one
// ping saw (rescaling the history when the range changes), and the noise
// suppression. Also the depth-valid word other packages test.
//
// A column history belongs to one channel's processing state and is used on
// the "SonarSPI" thread only.

#include <cstdint>

#include "sonar/SonarMessages.h"

// A channel's depth-valid word; bit 3 tells that the channel's depth is
// valid (the log recorder writes a depth of 0 without it).
struct tDepthValidWord {
  static constexpr uint32_t kInitial = 25600;
  static constexpr uint32_t kDepthValid = 1u << 3;

  uint32_t Bits = kInitial;
  bool IsDepthValid() const { return (Bits & kDepthValid) != 0; }
  void SetDepthValid(bool valid) { Bits = valid ? (Bits | kDepthValid) : (Bits & ~kDepthValid); }
};

struct tColumnHistory {
  static constexpr int32_t kColumns = 8;
  static constexpr int32_t kMaxCompared = 6;
  static constexpr int32_t kMaxExtra = 300;

  tRangeCellArray Average;
  tRangeCellArray Columns[kColumns];
  int32_t Position = 0;  // the newest column
  float UpperLimit = -1.0f;
  float LowerLimit = -1.0f;
  uint8_t Reinitialise = 1;
  int32_t Extra = 0;  // 0..300: more columns compared after long runs of interference
};

// Runs the interference rejection over column (its cells span upper..lower
// feet) with the strength (0..3; 0 only keeps the history) or, with the
// averaging flag, as a running average of that weight. The column is
// replaced by the output, which lags the input by one ping. A change of the
// upper limit or of the length, or of the lower limit with a non-zero upper
// limit, starts the history again from this column; a new lower limit with
// the upper limit at 0 rescales the history to the new range.
void RejectInterference(tColumnHistory& history, tRangeCellArray& column, float upper, float lower,
                        int32_t strength, bool averaging);

// Replaces the cells below a cut-off under the first cell's level by a
// running average: f0 the first cell's level, strength (12 in use), scale
// (140 in use), count (whose number of significant bits lowers the cut-off).
void SuppressNoise(tRangeCellArray& column, int32_t f0, int32_t strength, int32_t scale, int32_t count);
