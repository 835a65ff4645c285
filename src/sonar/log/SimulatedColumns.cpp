// The simulated ping parameters of the next chart slot, each time the
// simulator's countdown runs out. The tick only keeps time and posts; this
// runs on the Sonar task under the package lock, where the slot fields it
// writes are read.

#include "sonar/log/SimulatedColumns.h"

#include <algorithm>
#include <cmath>

#include "device/ModelTable.h"
#include "device/ProductStubs.h"
#include "kernel/Maths.h"
#include "sonar/Sonar.h"
#include "sonar/Transducers.h"
#include "storage/datastorage/InterfaceDataStorage.h"

// Rows must stay in ascending order of Key, Range and each Values column: the searches in
// SimulateSlot walk from the top and stop at the first row that is large enough.
const tSimulatedDepthRow kSimulatedDepthTable[kSimulatedDepthRows] = {
    {15, 15, 12, {33, 50, 100, 150, 250}, 50},
    {20, 20, 12, {35, 50, 100, 150, 250}, 50},
    {30, 30, 12, {35, 60, 100, 150, 250}, 65},
    {40, 40, 12, {40, 70, 100, 150, 250}, 75},
    {70, 70, 12, {45, 70, 100, 150, 250}, 80},
    {90, 90, 12, {55, 70, 100, 150, 250}, 85},
    {100, 113, 18, {75, 100, 150, 200, 300}, 90},
    {150, 170, 20, {100, 150, 220, 300, 440}, 95},
    {200, 225, 24, {150, 220, 300, 440, 575}, 100},
    {300, 338, 36, {220, 300, 440, 575, 775}, 100},
    {500, 563, 62, {400, 440, 575, 775, 900}, 100},
    {800, 900, 100, {650, 700, 775, 900, 1200}, 100},
    {1000, 1125, 125, {800, 850, 900, 1200, 1500}, 100},
    {1500, 1688, 188, {1100, 1150, 1200, 1500, 2000}, 100},
    {2000, 2250, 250, {1400, 1450, 1500, 2000, 6000}, 100},
    {3000, 3375, 375, {1900, 1950, 2000, 6000, 7000}, 100},
    {8000, 9000, 1000, {5500, 5700, 6000, 7000, 9000}, 100},
    {10000, 10000, 1250, {6500, 6700, 7000, 9000, 10000}, 100},
};

namespace {

// Inclusive upper ends of the bands; the last band has no entry because it takes everything above
// 5000.
constexpr int16_t kBandThresholds[kSimulatedBands - 1] = {10, 15, 20, 60, 150, 500, 1000, 5000};

// Selector 0 of each band: {period, value B} by channel group.
constexpr int32_t kConventionalBase[kSimulatedBands][2] = {
    {25, 15}, {50, 25}, {100, 50}, {100, 50}, {200, 100}, {400, 200}, {1000, 500}, {1400, 700}, {1400, 700}};
constexpr int32_t kLowFrequencyBase[kSimulatedBands][2] = {{100, 50},   {100, 50},   {100, 50},
                                                           {200, 100},  {400, 300},  {800, 400},
                                                           {1000, 500}, {1400, 700}, {1400, 700}};
constexpr int32_t kImagingBase[kSimulatedBands][2] = {{25, 15}, {25, 15},  {30, 15},  {40, 20}, {60, 30},
                                                      {80, 40}, {120, 60}, {120, 60}, {120, 60}};
// The finer selectors: code A by selector, and from selector 3 on twice
// the period (value B its half), as channel 0's shallowest band has them.
constexpr int16_t kSelectorCodes[kSimulatedSelectors] = {0, 1, 2, 2, 3, 3};
constexpr int32_t kDoublingSelector = 3;
constexpr int32_t kLowestPingRate = 100;  // pings a second of value A per 1000 ms

constexpr int32_t kMinimumRate = 100, kMaximumRate = 660, kLargestStep = 20;

// A depth between two keys takes the deeper row, so 35 gives index 3 (key 40). A depth beyond the
// table stays on the last row.
int32_t FirstRowAtLeast(double depth) {
  int32_t i = 0;
  while (i < kSimulatedDepthRows - 1 && kSimulatedDepthTable[i].Key < depth) ++i;
  return i;
}

}  // namespace

// All three arguments are clamped, so any input reads inside the tables. Selector 4, band 2,
// channel 0 starts from {100, 50} and gives period 200, value B 100, code 3.
tSimulatedPingRow SimulatedPingRow(int32_t selector, int32_t band, int32_t channel) {
  selector = std::clamp(selector, 0, kSimulatedSelectors - 1);
  band = std::clamp(band, 0, kSimulatedBands - 1);
  channel = std::clamp(channel, 0, kSimulatedChannels - 1);
  const int32_t(*base)[2] = channel == 0   ? kConventionalBase
                            : channel <= 2 ? kLowFrequencyBase
                                           : kImagingBase;
  tSimulatedPingRow row{base[band][0], base[band][1], kSelectorCodes[selector]};
  if (selector >= kDoublingSelector) {
    row.Period *= 2;
    // Halved from the new period and not doubled from the old value: {25, 15} becomes 50 and 25,
    // not 50 and 30.
    row.ValueB = row.Period / 2;
  }
  return row;
}

// A value equal to a threshold belongs to the lower band: 60 gives band 3, 61 gives band 4.
int32_t SimulatedDepthBand(int32_t value) {
  for (int32_t k = 0; k < kSimulatedBands - 1; ++k)
    if (kBandThresholds[k] >= value) return k;
  return kSimulatedBands - 1;
}

// In effect this caps the period at ten times value A. With value A 33 and period 400 the rate is
// 82, below 100, so the period becomes 330 and value B 165. The 64-bit product keeps a large value
// A from overflowing, and the period test guards the division.
void ApplySimulatedPeriodRule(int32_t valueA, int32_t& period, int32_t& valueB) {
  if (period > 0 && int64_t(valueA) * 1000 / period < kLowestPingRate) {
    period = 10 * valueA;
    valueB = period / 2;
  }
}

// Readings below 0.2 lower the value and readings above 0.3 raise it, by 1, 2, 3 and so on while
// the direction holds; after a step of 20 the count starts again at 1. A change of direction also
// restarts at 1. Between the limits the value stays, but the direction is remembered, so the next
// move the same way is by 2.
int32_t tStepRate::Step(float x) {
  if (x < 0.2f) {
    step_ = direction_ < 0 && step_ < kLargestStep ? step_ + 1 : 1;
    direction_ = -1;
    value_ = std::max(kMinimumRate, value_ - step_);
  } else if (x > 0.3f) {
    step_ = direction_ > 0 && step_ < kLargestStep ? step_ + 1 : 1;
    direction_ = 1;
    value_ = std::min(kMaximumRate, value_ + step_);
  } else {
    step_ = 1;
  }
  return value_;
}

// Takes the chart slots in turn, one per call, wrapping after the last. SimulateSlot locks again,
// so lock_ has to admit a thread that already holds it.
void tSonar::GenerateSimulatedColumn() {
  tLockScope lock(lock_);
  const int32_t s = (currentSlot_ + 1) % kSonarChartSlotCount;
  currentSlot_ = s;
  replayChannel_ = std::clamp(SlotChannel(s), 0, kSimulatedChannels - 1);
  SimulateSlot(s);
}

void tSonar::SimulateSlot(int32_t s) {
  tLockScope lock(lock_);
  if (s < 0 || s >= kSonarChartSlotCount) return;
  const int32_t channel = std::clamp(SlotChannel(s), 0, kSimulatedChannels - 1);
  tSonarSlot& slot = slots_[s];
  const tSonarChartSettings& chart = copies_.Chart;
  const double middle = (double(chart.LowerLimit) - chart.UpperLimit) * 0.5 + chart.UpperLimit;
  if (serverSettings_) {
    // The processing would make this slot's column; nothing here does, but
    // the period still follows its rule.
    slot.SimRange = float(middle);
    ApplySimulatedPeriodRule(slot.SimValueA, slot.PingPeriod, slot.SimValueB);
    PublishPingPeriod();
    return;
  }
  float f = chart.ChartSpeedFloat;
  // Written as a negated range test so that NaN fails it too and becomes 0, the middle speed.
  if (!(f >= -1.0f && f <= 1.0f)) f = 0.0f;
  // Speed -1 gives level 4, 0 gives 2 and 1 gives 0; the level later picks a column of Values.
  int32_t level = std::clamp(4 - RoundToInt((double(f) + 1.0) * 0.5 * 4.0), 0, 4);
  if (level < 2) {
    int32_t mode = 0;
    tInterfaceDataStorage().GetCurrentMode(mode);
    if (mode != 3 && mode != 4) level = 1;
  }
  const double depth = slot.SlotDepth;
  const bool autoRange = copies_.Channels.Conventional.AutoRange && !rangeHold_;
  const int32_t start = autoRange ? FirstRowAtLeast(depth) : 0;
  // Moves down from the starting row until the row's Range reaches the middle of the chart limits:
  // a middle of 50 from row 0 ends at Range 70. The key test ends the walk before the row holding
  // the last key.
  int32_t i = start;
  while (kSimulatedDepthTable[i].Range < middle && kSimulatedDepthTable[i + 1].Key < kSimulatedLastKey) ++i;
  // Slots 0 and 1 follow the chart speed; the others use column 0, the lowest value of each row.
  const int32_t a = s < 2 ? level : 0;
  const tSimulatedDepthRow& row = kSimulatedDepthTable[i];
  slot.SimValueA = row.Values[a];
  slot.SimCodeB = row.CodeB;
  if (!GetDualChannelMode() && (channel == 1 || channel == 2) && row.Range < 1000) slot.SimValueA *= 2;
  // Replaces the table's value during a replay: columns 0..4 give 30, 50, 70, 90 and 110.
  if (replayActive_) slot.SimValueA = 20 * a + 30;
  if (logging_.On && logging_.FrameSize > 0 && logging_.RateCap > 0) {
    // While a log records, no faster than its frames can go to the card at
    // the rate it is counted to take.
    int64_t m = int64_t(logging_.FrameSize) * 1000 / logging_.RateCap;
    if (GetDualChannelMode()) m *= 2;
    // A frame of 3000 at a cap of 10000 gives 300, which chart speed 3 divides by 6 to 50. The
    // divisor is held at 1 or more for speeds of 9 and above.
    m /= std::max(1, 9 - chart.ChartSpeed);
    // The cap can raise value A but not lower it, and the 64-bit result is limited before it is
    // narrowed.
    slot.SimValueA = int32_t(std::max<int64_t>(slot.SimValueA, std::min<int64_t>(m, INT32_MAX)));
  }
  const int32_t rangeKey = autoRange ? kSimulatedLastKey : kSimulatedDepthTable[start].Key;
  int32_t j = 0;
  while (j < kSimulatedDepthRows - 1 && kSimulatedDepthTable[j].Key < depth &&
         kSimulatedDepthTable[j].Key < rangeKey)
    ++j;
  slot.SimRange = kSimulatedDepthTable[j].Range;
  // The depth sets the band when both auto range settings are on and no range hold applies;
  // otherwise the middle of the chart limits does.
  const int32_t bandValue =
      autoRange && chart.AutoRange ? RoundToInt(depth) : std::max(10, RoundToInt(middle));
  slot.DepthBand = SimulatedDepthBand(bandValue);
  const tSimulatedPingRow ping = SimulatedPingRow(slot.RangeSelector, slot.DepthBand, channel);
  slot.PingPeriod = ping.Period;
  slot.SimCodeA = ping.CodeA;
  slot.SimValueB = ping.ValueB;
  if (GetProductSonarTestFlag()) {
    int32_t l0 = 66, l1 = 66, l2 = 66;
    GetSonarTestLevels(&l0, &l1, &l2);
    // Finds the first row whose value in this column reaches value A; for a high-power transducer
    // its Percent then places the level between l1 and l2. With 60, 100 and 50 percent that is 80.
    int32_t i2 = 0;
    while (i2 < kSimulatedDepthRows - 1 && kSimulatedDepthTable[i2].Values[a] < slot.SimValueA) ++i2;
    const tTransducerRow& transducer = TransducerTable[FindTransducerIndex(copies_.AppliedTransducer)];
    testLevel_ = (transducer.Mask & kTransducerHighPower) != 0
                     ? l1 + (l2 - l1) * kSimulatedDepthTable[i2].Percent / 100
                     : l0;
  }
  // Comes last so that it overrides the table, replay and logging values; the test level above was
  // worked out from the value before this.
  if (fixedValueOn_) slot.SimValueA = fixedValue_;
  PublishPingPeriod();
}

void tSonar::SetSlotDepthForTest(int32_t slot, float depth) {
  tLockScope lock(lock_);
  if (slot < 0 || slot >= kSonarChartSlotCount) return;
  slots_[slot].SlotDepth = depth;
}
