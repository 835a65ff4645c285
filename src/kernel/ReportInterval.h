#pragma once
// How often a sender that reports on its own rhythm (a position receiver)
// reports, learned from the gaps between its reports, and how long it may
// stay silent before it counts as gone: a receiver that sends every 4 s is
// not lost between two of its reports, one that sends ten times a second is
// missed soon after it stops.
//
// A plain value: its owner's lock guards it. Times are wrapping millisecond
// counts; compare with unsigned differences.

#include <algorithm>
#include <cstdint>

struct tReportInterval {
  // A gap this long is an outage, not the sender's rhythm.
  static constexpr uint32_t kLongestIntervalMs = 30000;

  bool Heard = false;
  uint32_t LastAt = 0;
  // The last two gaps; 0: none yet.
  uint32_t Gap = 0;
  uint32_t PreviousGap = 0;

  void Note(uint32_t now) {
    if (Heard) {
      PreviousGap = Gap;
      Gap = std::min(now - LastAt, kLongestIntervalMs);
    }
    Heard = true;
    LastAt = now;
  }
  // Starts over from now, as if a report had just come, without a rhythm.
  void Restart(uint32_t now) { *this = tReportInterval{true, now, 0, 0}; }

  // The sender's interval, the smaller of its last two gaps, so that one
  // outage does not stretch it; 0 while unknown.
  uint32_t IntervalMs() const {
    if (PreviousGap == 0) return Gap;
    return std::min(Gap, PreviousGap);
  }
  // The silence allowed: floorMs, or one and a half intervals when longer.
  uint32_t LapseMs(uint32_t floorMs) const {
    const uint32_t interval = IntervalMs();
    return std::max(floorMs, interval + interval / 2);
  }
  // Whether the sender has been silent past its lapse; never heard: gone.
  bool Lapsed(uint32_t now, uint32_t floorMs) const { return !Heard || now - LastAt > LapseMs(floorMs); }
};
