#pragma once
// The demo's water as the unit's other channels see it. The 200 kHz
// channel records the synthetic demo scene as it is; the 83 kHz channel
// (the conventional second channel of the dual-frequency pages and the
// split flasher) and the 455 kHz down-looking imaging channel draw the same
// bottom, fish, bait clouds and thermocline, each as its frequency shows
// them: the 83 kHz wide cone makes long fish arches, a thick bottom with a
// strong second echo and a bold thermocline at a coarse resolution; the
// 455 kHz thin fan makes a fine picture of the bottom's structure (a rock
// pile, a sunken tree, layered mud), fish as short marks, a faint
// thermocline and returns that weaken with depth. Never linked into the
// emulator.

#include <cstdint>
#include <vector>

#include "sonar/log/SyntheticDemo.h"

// A channel of the demo log: the chart slot its frames fill, the frequency
// code they carry (the channel number: 0 200 kHz, 2 83 kHz, 3 455 kHz),
// cells a column over 0..kSyntheticLower, and which steps of the round it
// is recorded at (every Every-th step from Phase on).
struct tDemoChannel {
  uint16_t Slot;
  uint8_t Frequency;
  int32_t Cells;
  int32_t Every;
  int32_t Phase;
};

inline constexpr tDemoChannel kDemo200kHz{0, 0, kSyntheticCells, 1, 0};
inline constexpr tDemoChannel kDemo83kHz{1, 2, 480, 2, 0};
inline constexpr tDemoChannel kDemo455kHz{2, 3, kSyntheticCells, 1, 0};
// In the order each step records them.
inline constexpr tDemoChannel kDemoChannels[] = {kDemo200kHz, kDemo455kHz, kDemo83kHz};

// Draws step t of the round for a channel other than 200 kHz into cells
// (resized to the channel's count), over the bottom profile of the
// synthetic demo. The same step always draws the same column.
void DrawDemoChannelColumn(const tDemoChannel& channel, const tSyntheticDemo& demo, int32_t t,
                           std::vector<uint8_t>& cells);
