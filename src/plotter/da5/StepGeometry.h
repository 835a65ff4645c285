#pragma once
// The geometry of line and area records: a first point and compact steps
// in region units (multiples of the region's coordinate step), and the
// walk that turns the steps into screen segments with sub-pixel moves
// merged.
//
// Layout (after the record's attribute fields; tools/da5/README.md):
// uint8 flags (bit 0 wide steps, bits 4..7 the shape mode), int32 first
// easting, int32 first northing (metres), compact step count, the steps. A
// narrow step is one byte, dx in its low and dy in its high nibble (signed
// 4-bit each); the byte 0x88 announces two int16 values dx, dy instead. A
// wide step is two compact int16 values. A step of (0, 0) is a break.
//
// Plain values of the reading thread.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "plotter/Viewport.h"

class tFileRead;
class tSerialize;

inline constexpr uint8_t kWideSteps = 0x1;
inline constexpr uint8_t kLongStep = 0x88;

struct tStepHeader {
  uint8_t Flags = 0;
  tMercatorPoint First;
  int32_t Count = 0;

  bool Wide() const { return (Flags & kWideSteps) != 0; }
  int32_t ShapeMode() const { return Flags >> 4; }
};

// The header; false (count 0) when the steps cannot all lie before end.
bool ReadStepHeader(tFileRead& stream, int64_t end, tStepHeader& header);
// One step.
void ReadStep(tSerialize& stream, bool wide, int32_t& dx, int32_t& dy);

// The fixed-point move of one step: (dx kxc - dy kxs, -(dx kys + dy kyc)).
struct tStepTerms {
  int64_t Kxc = 0, Kxs = 0, Kys = 0, Kyc = 0;
};

// Walks steps from a fixed-point start, merging moves below one unit
// (2^shift) in both directions. Each emitted move goes to segment(from,
// to, drawn); a break emits what is pending and makes the next step a pen
// move (not drawn) of its own, and with breaksDraw (area rings) a forced
// vertex instead. At the end a pending remainder is emitted only when
// nothing was emitted yet.
template <class tSegment>
void WalkSteps(tSerialize& stream, const tStepHeader& header, const tStepTerms& terms, int32_t shift,
               tScreenPoint32 start, bool breaksDraw, bool firstMoves, tSegment&& segment) {
  const int64_t unit = int64_t{1} << shift;
  int64_t x = start.x, y = start.y, ax = 0, ay = 0;
  bool emitted = false, forced = firstMoves, penUp = firstMoves;
  const auto emit = [&](bool drawn) {
    const tScreenPoint32 from{int32_t(x), int32_t(y)};
    x += ax, y += ay;
    ax = ay = 0;
    segment(from, tScreenPoint32{int32_t(x), int32_t(y)}, drawn);
    emitted = true;
  };
  for (int32_t i = 0; i < header.Count; ++i) {
    int32_t dx = 0, dy = 0;
    ReadStep(stream, header.Wide(), dx, dy);
    if (dx == 0 && dy == 0) {
      if (ax != 0 || ay != 0) emit(true);
      forced = true;
      penUp = !breaksDraw;
      continue;
    }
    ax += dx * terms.Kxc - dy * terms.Kxs;
    ay -= dx * terms.Kys + dy * terms.Kyc;
    // Far steps are held where 32-bit screen points can carry them.
    ax = std::clamp<int64_t>(ax, -(int64_t{1} << 40), int64_t{1} << 40);
    ay = std::clamp<int64_t>(ay, -(int64_t{1} << 40), int64_t{1} << 40);
    if (forced || ax >= unit || ax <= -unit || ay >= unit || ay <= -unit) {
      x = std::clamp<int64_t>(x, INT32_MIN / 2, INT32_MAX / 2);
      y = std::clamp<int64_t>(y, INT32_MIN / 2, INT32_MAX / 2);
      ax = std::clamp<int64_t>(ax, INT32_MIN / 2, INT32_MAX / 2);
      ay = std::clamp<int64_t>(ay, INT32_MIN / 2, INT32_MAX / 2);
      emit(!penUp);
      forced = penUp = false;
    }
  }
  if (!emitted) emit(!penUp);
}
