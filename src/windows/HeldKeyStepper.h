#pragma once
// tHeldKeyStepper: how far a held arrow key moves a list, a tree, a view box
// or a level control. Presses of one direction are counted until enough
// have come without a release; each press after that grows the step by one,
// up to the control's most. A release clears that direction's count and
// puts the step back.
//
// The stepper is only the rule: the counters (one per direction) and the
// step stay in the control's own fields, so each control keeps its counts,
// its most and what a release resets.
//
// Thread ownership: none of its own; the counters it is handed belong to a
// control, driven under its window's lock.

#include <algorithm>
#include <cstdint>
#include <limits>

struct tHeldKeyStepper {
  // Presses counted before the step starts to grow.
  int16_t CountedPresses = 0;
  // The largest step.
  int32_t MostStep = 1;
  // The step a release puts back.
  int32_t ReleasedStep = 1;
  // Where the count drops back to each time the step grows, so the next
  // growth waits a few presses again; negative: it stays where it is.
  int16_t CountAfterGrowing = -1;
  // Off: presses are still counted, but the step never grows.
  bool Accelerates = true;

  template <typename tStep>
  void Press(int16_t& presses, tStep& step) const {
    if (presses < CountedPresses) {
      ++presses;
      return;
    }
    if (!Accelerates) return;
    const int64_t grown = std::min<int64_t>(int64_t(step) + 1, MostStep);
    step = tStep(
        std::clamp<int64_t>(grown, std::numeric_limits<tStep>::min(), std::numeric_limits<tStep>::max()));
    if (CountAfterGrowing >= 0) presses = CountAfterGrowing;
  }

  template <typename tStep>
  void Release(int16_t& presses, tStep& step) const {
    presses = 0;
    step = tStep(ReleasedStep);
  }
};
