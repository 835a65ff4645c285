/*
 * Turns one received ping into a depth, the rows of surface and bottom, and the configuration of
 * the next ping. ProcessPing cleans a copy of the column, runs the depth finder, posts the depth,
 * settles the range and lets NextConfiguration derive cycles, burst, interval and gain. Finder and
 * depth state is kept per channel, while gain, sweep and spectrum state is kept per frequency slot
 * and is cleared when the automatic chart range changes. The order counts: the depth must be found
 * before range and gain are derived from it, and the noise level used is the one tracked up to the
 * ping before.
 */
#include "sonar/module/PingProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "kernel/Random.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"
#include "sonar/SonarTables.h"
#include "sonar/module/SonarIO.h"
#include "sonar/module/SonarSettingsCache.h"

namespace {

// One point of a gain curve: decibels at a depth in feet. Points must stand in order of rising
// depth, as GainCurve searches upwards and divides by the difference of neighbouring depths.
struct tGainPoint {
  float Gain;
  float Depth;
};

constexpr tGainPoint kCurve200[] = {{16, 5},   {22, 10},  {33, 15},   {39, 20},   {44, 30},  {51, 40},
                                    {55, 60},  {55, 80},  {62, 100},  {62, 150},  {62, 200}, {62, 300},
                                    {62, 400}, {80, 600}, {100, 800}, {120, 1000}};
constexpr tGainPoint kCurve50[] = {{3, 5},     {4, 10},    {10, 15},    {17, 20},   {20, 30},
                                   {23, 40},   {27, 60},   {30, 80},    {34, 100},  {37, 150},
                                   {42, 200},  {48, 300},  {54, 400},   {66, 600},  {88, 800},
                                   {90, 1000}, {96, 1100}, {102, 1200}, {108, 1300}};
constexpr tGainPoint kCurve83[] = {{16, 5},  {16, 10}, {16, 15}, {20, 20},
                                   {24, 30}, {29, 40}, {37, 60}, {51, 80}};
constexpr tGainPoint kCurveImaging[] = {{50, 5}, {50, 1000}};
constexpr tGainPoint kCurve38[] = {{0, 5},     {0, 10},    {1, 15},    {2, 20},     {3, 30},     {4, 40},
                                   {5, 60},    {6, 80},    {8, 100},   {14, 150},   {19, 200},   {22, 300},
                                   {25, 400},  {29, 600},  {32, 800},  {40, 1000},  {47, 1500},  {54, 2000},
                                   {70, 3000}, {87, 4000}, {95, 6000}, {103, 8000}, {112, 10000}};
constexpr tGainPoint kCurve28[] = {{0, 5},     {0, 10},    {1, 15},     {2, 20},     {3, 30},
                                   {4, 40},    {6, 60},    {8, 80},     {10, 100},   {16, 150},
                                   {22, 200},  {25, 300},  {29, 400},   {32, 600},   {35, 800},
                                   {37, 1000}, {42, 1500}, {45, 2000},  {52, 3000},  {60, 4000},
                                   {70, 6000}, {76, 8000}, {84, 10000}, {90, 12000}, {96, 15000}};

struct tCurve {
  const tGainPoint* Points;
  int32_t Count;
};

template <size_t N>
constexpr tCurve Curve(const tGainPoint (&points)[N]) {
  return {points, int32_t(N)};
}

tCurve CurveOf(int32_t slot) {
  switch (slot) {
    case 0:
    case 7:
    case 8: return Curve(kCurve200);
    case 1:
    case 9: return Curve(kCurve50);
    case 2: return Curve(kCurve83);
    case 3:
    case 4: return Curve(kCurveImaging);
    case 5:
    case 10: return Curve(kCurve38);
    case 6: return Curve(kCurve28);
    // Slots without a curve get an empty table, for which GainCurve answers 0.
    default: return {nullptr, 0};
  }
}

constexpr int32_t kSweepResolution = 20000;  // Hz
constexpr float kBurstWeight = 0.975f;
constexpr float kBurstDivisor = 40.0f;
constexpr int32_t kImagingRate = 160000;
constexpr int32_t kColumnCells = 1920;
constexpr int32_t kWaterLevel = 100;

int32_t DefaultRandom() { return Random(SharedRandom()); }

// The depth unit row of the unit options and its factor per foot.
int32_t DepthUnitRow() { return std::clamp(GetUnitOptions().S[kDepthSelector], 0, 2); }
float DepthUnitFactor(int32_t row) { return float(DepthUnitsPerFoot(row)); }

void PostDepth(float depth, bool valid, int32_t slot) {
  const tMailAddress address = Sonar().OwnAddress();
  tRef<tMsgSNDepthUpdate> message = tRef<tMsgSNDepthUpdate>::New();
  if (!message) return;
  message->Depth = depth;
  message->Valid = valid ? 1 : 0;
  // The field carries the frequency slot, not the processing channel.
  message->Channel = slot;
  MailboxTable.Send(address, tMessageRef(std::move(message)), kSonarSendWait);
}

}  // namespace

float GainCurve(int32_t slot, float depth) {
  const tCurve c = CurveOf(slot);
  if (c.Count == 0) return 0.0f;
  // Written as a negation so that a depth that is not a number also ends at the first point.
  if (!(depth > c.Points[0].Depth)) return c.Points[0].Gain;
  for (int32_t k = 1; k < c.Count; ++k) {
    const tGainPoint& a = c.Points[k - 1];
    const tGainPoint& b = c.Points[k];
    // Linear between the two points: slot 0 at 25 feet lies between 39 dB at 20 and 44 dB at 30,
    // giving 41.5.
    if (depth <= b.Depth) return a.Gain + (b.Gain - a.Gain) * (depth - a.Depth) / (b.Depth - a.Depth);
  }
  return c.Points[c.Count - 1].Gain;
}

// Brings a cycle count to one of the steps a swept slot uses, rounding down except below the
// smallest step. Slot 7 turns 37 into 30 and 4 into 5; slot 9 turns 30 into 24. Other slots keep
// their count.
int32_t RoundSweptCycles(int32_t slot, int32_t n) {
  switch (slot) {
    case 7:
      if (n < 7) return 5;
      if (n < 10) return 7;
      return std::min(n / 10 * 10, 80);
    case 9:
      if (n < 4) return 2;
      if (n < 8) return 4;
      return std::min(n / 8 * 8, 72);
    case 10:
    case 12: return std::clamp(n / 5 * 5, 5, 60);
    default: return n;
  }
}

// Microseconds of a burst, growing from one to two times the cycles' own length between 5 and 15
// feet. For 20 cycles at 200000 Hz that is 100 below 5 feet, 150 at 10 and 200 from 15 on. From 15
// feet, counts of 128 or more get a factor of 1.25 instead of 2.
int32_t BurstDuration(int32_t cycles, int32_t rate, float D) {
  if (rate < 1) rate = 200000;
  const int64_t single = int64_t(cycles) * 1000000 / rate;
  int64_t burst;
  if (D < 5.0f) {
    burst = single;
  } else if (D < 15.0f) {
    const int64_t twice = 2 * int64_t(cycles) * 1000000 / rate;
    burst = single + RoundToInt(double(twice - single) * (D - 5.0f) / 10.0);
  } else {
    burst = RoundToInt((cycles >= 128 ? 1.25 : 2.0) * 1000000.0 * cycles / rate);
  }
  return int32_t(std::clamp<int64_t>(burst, 0, kMaxBurstLength));
}

// Answers the rate at the current position and then moves on, turning round at either end. High
// must not be below low, so that n is at least 1. A band of 130000 to 210000 Hz gives n = 5 and
// steps of 16000 Hz, so the highest rate is 194000 and high itself is not reached.
int32_t tSweep::Next(int32_t low, int32_t high) {
  const int32_t n = (high - low) / kSweepResolution + 1;
  const int32_t rate = low + Position * (high - low) / n;
  Position += Step;
  if (Position >= n) {
    Step = -Step;
    Position = n - 1;
  } else if (Position < 0) {
    Step = -Step;
    Position = 0;
  }
  // Upward passes use even positions and downward passes odd ones, so the way back does not repeat
  // the rates of the way up.
  if (Step > 0) {
    Position &= ~1;
  } else {
    Position |= 1;
    // Setting the low bit can step past the end: with n = 5, position 4 becomes 5 and is taken
    // back to 3.
    if (Position >= n) Position = std::max(Position - 2, 0);
  }
  return rate;
}

// Count is in samples of two bytes, low byte first, so the buffer must hold twice as many bytes.
// The largest power of two up to 256 is transformed; with fewer than 4 samples the default result
// comes back.
tSpectrum RawSampleSpectrum(const uint8_t* samples, int32_t count, int32_t offset, float F, bool window) {
  tSpectrum out;
  int32_t n = count >= 256 ? 256 : count >= 128 ? 128 : count >= 64 ? 64 : count;
  if (samples == nullptr || n < 4) return out;
  // Radix 2 needs a power of two: a short ping uses the largest that fits.
  int32_t p = 1;
  while (p * 2 <= n) p *= 2;
  n = p;
  std::vector<int64_t> re(static_cast<size_t>(n), 0), im(static_cast<size_t>(n), 0);
  constexpr double a0 = 0.3635819, a1 = 0.4891775, a2 = 0.1365995, a3 = 0.0106411;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t sample = int16_t(uint16_t(samples[2 * i] | samples[2 * i + 1] << 8)) - offset;
    // Weights are scaled by 1024, which the level calculation at the end divides out again. The
    // window gives about 1024 in the middle and rounds to 0 at both ends.
    int64_t weight = 1024;
    if (window) {
      const double x = kTwoPi * i / (n - 1);
      weight = std::llround(1024.0 * (a0 - a1 * std::cos(x) + a2 * std::cos(2 * x) - a3 * std::cos(3 * x)));
    }
    re[size_t(i)] = int64_t(sample) * weight;
  }
  // Bit reversal, then the butterflies with Q31 twiddles.
  for (int32_t i = 1, j = 0; i < n; ++i) {
    int32_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(re[size_t(i)], re[size_t(j)]);
      std::swap(im[size_t(i)], im[size_t(j)]);
    }
  }
  constexpr double kQ31 = 2147483647.0;
  for (int32_t length = 2; length <= n; length <<= 1) {
    const double angle = -kTwoPi / length;
    for (int32_t k = 0; k < length / 2; ++k) {
      const int64_t wr = std::llround(std::cos(angle * k) * kQ31);
      const int64_t wi = std::llround(std::sin(angle * k) * kQ31);
      for (int32_t i = k; i < n; i += length) {
        const size_t u = size_t(i), v = size_t(i + length / 2);
        const int64_t tr = (re[v] * wr - im[v] * wi) >> 31;
        const int64_t ti = (re[v] * wi + im[v] * wr) >> 31;
        re[v] = re[u] - tr;
        im[v] = im[u] - ti;
        re[u] += tr;
        im[u] += ti;
      }
    }
  }
  const int32_t half = n / 2;
  // Only a band of bins is judged. With n = 256 and F = 10.8 it runs from 28 up to, but not
  // including, 60. The last bin is kept above the first, so the mean never divides by zero.
  const int32_t first = std::clamp(RoundToInt(0.11 * n), 0, half - 1);
  const int32_t last = std::clamp(RoundToInt((90.0 - F / 2.0) / 180.0 * half), first + 1, half);
  double largest = 0.0, sum = 0.0;
  for (int32_t k = first; k < last; ++k) {
    const double m = std::hypot(double(re[size_t(k)]), double(im[size_t(k)]));
    sum += m;
    if (m > largest) {
      largest = m;
      out.PeakBin = k;
    }
  }
  const double mean = sum / (last - first);
  // A silent band reports 0 rather than the logarithm of zero.
  out.PeakLevel = largest > 0.0 ? float(20.0 * std::log10(largest / 1024.0)) : 0.0f;
  out.MeanLevel = mean > 0.0 ? float(20.0 * std::log10(mean / 1024.0)) : 0.0f;
  out.PeakAngle = float(out.PeakBin) * 180.0f / float(half);
  return out;
}

// Steps the hold down while cells nearly as strong as the column's first cell lie well above the
// bottom, and up again when they are few. L is the column's length, a the bottom's cell and x the
// lower limit in feet.
int32_t UpdateRingingHold(int32_t& hold, const uint8_t* column, int32_t L, int32_t a, float x) {
  if (column == nullptr || L < 3) return hold;
  // L + 1 stands for a bottom below the column; the test a < L further down then fails.
  a = std::min(a, L + 1);
  const int32_t f0 = column[0];
  int32_t start = std::max(a / 4, L / 8);
  if (x < 40.0f && x > 0.0f) {
    // On short ranges the search may begin nearer the surface. At 20 feet the divisor is 6 + 8 =
    // 14, so with 1920 cells the start is at most 137, where L / 8 alone would give 240.
    const int32_t divisor = std::max(1, RoundToInt((40.0 - x) * 12.0 / 40.0 + 8.0));
    start = std::min(start, std::max(L / divisor, RoundToInt(L / double(x))));
  }
  int32_t k = 0, firstAbove = -1, largest = 0;
  for (int32_t i = std::max(start, 0); i <= L - 2; ++i) {
    largest = std::max<int32_t>(largest, column[i]);
    if (column[i] > f0 - 8) {
      if (firstAbove < 0) firstAbove = i;
      ++k;
    }
  }
  // The strongest step needs a bottom inside the column and the first strong cell above three
  // quarters of its depth. Otherwise a negative hold recovers while fewer than 20 cells are
  // strong, and only a hold of 0 or more reaches the later cases, or one with 20 or more such
  // cells.
  if (firstAbove >= 0 && firstAbove * 4 < 3 * a && a < L)
    hold -= 400;
  else if (hold < 0 && k < 20)
    hold += 100;
  else if (k > 4)
    hold -= 200;
  else if (f0 - largest > 20)
    hold += 100;
  // The answer is the value before clamping; only the stored hold is limited.
  const int32_t answer = hold;
  hold = std::clamp(hold, -40000, 30000);
  return answer;
}

tPingProcessing::tPingProcessing() = default;

tChannelProcessing& tPingProcessing::Channel(int32_t channel) {
  return channels_[std::clamp(channel, 0, kProcessingChannels - 1)];
}

int32_t tPingProcessing::NoiseLevel(int32_t slot) const {
  return slot >= 0 && slot < kFrequencySlotCount ? noise_[slot].Tracked / 512 : 0;
}

int32_t tPingProcessing::RingingHold(int32_t slot) const {
  return slot >= 0 && slot < kFrequencySlotCount ? slots_[slot].RingingHold : 0;
}

int32_t tPingProcessing::SlotClutterThreshold(int32_t slot) const {
  return slot >= 0 && slot < kFrequencySlotCount ? slots_[slot].ClutterThreshold : 0;
}

tSweep& tPingProcessing::SlotSweep(int32_t slot) {
  return slots_[std::clamp(slot, 0, kFrequencySlotCount - 1)].Sweep;
}

void tPingProcessing::ResetSlots() {
  for (tSlotState& s : slots_) s = tSlotState();
}

// Follows the mean of the weaker cells in units of 1/512 level, leaving out the first eighth of
// the column and cells of 100 or more. If no cell qualifies, the old target stays.
void tPingProcessing::TrackNoise(int32_t slot, const uint8_t* cells, int32_t length, bool strong) {
  if (slot < 0 || slot >= kFrequencySlotCount || cells == nullptr || length < 8) return;
  int64_t sum = 0;
  int32_t n = 0;
  for (int32_t i = length / 8; i < length; ++i)
    if (cells[i] < kWaterLevel) {
      sum += cells[i];
      ++n;
    }
  tNoiseTracker& t = noise_[slot];
  const int32_t previousTarget = t.Target;
  if (n > 0) t.Target = int32_t(sum * 512 / n);
  // Moves about a fiftieth of the way per ping: from 0 towards a level of 20 (10240) the first
  // step is 204.
  t.Tracked = t.Tracked * 49 / 50 + t.Target / 50;
  // A strong ping whose target lies more than 10 levels from both the tracked value and the
  // previous target moves the tracker 2 further levels.
  if (strong && std::abs(t.Target - t.Tracked) > 5120 && std::abs(t.Target - previousTarget) > 5120)
    t.Tracked += t.Target > t.Tracked ? 1024 : -1024;
}

float tPingProcessing::ChooseExtent(tChannelProcessing& state, int32_t slot, float r, float current) {
  // No other chart source feeds this unit's live pings: kind 0.
  const int32_t sourceMaximum = SourceMaximumRange(0);
  const float most = float(SlotMaximumRange(slot));
  float x = state.Finder.AutomaticRange(slot, current > 0.0f ? current : r, most);
  x = std::max(x, 0.25f * r);
  const int32_t kind = SonarSettingsCache().TransducerKind(0);
  if (kind != 26 && kind != 27) x = std::max(x, SearchStep(slot, x, float(sourceMaximum)));
  if (!(x > 0.0f)) x = r;
  // With no extent yet, or when the new one is over three times the current, the change is taken
  // at once.
  if (!(current > 0.0f) || current * 3.0f < x) {
    holdUp_ = holdDown_ = 0;
    return x;
  }
  if (x > current) {
    holdDown_ = 0;
    // Otherwise a change waits for the fourth ping in a row asking for the same direction, and
    // that ping's extent is used. The two counters belong to the whole object, not to a channel.
    if (++holdUp_ < 4) return current;
  } else if (x < current) {
    holdUp_ = 0;
    if (++holdDown_ < 4) return current;
  } else {
    holdUp_ = holdDown_ = 0;
    return current;
  }
  holdUp_ = holdDown_ = 0;
  return x;
}

void tPingProcessing::UpdateRangeState(int32_t channel, float D, float r, bool force,
                                       tSonarPingConfiguration& next, bool fixedFigure, int32_t tenths) {
  tRangeEntry& e = range_[std::clamp(channel, 0, 2)];
  // For a range of 60 feet, depths from 20 to 72 count as inside.
  const bool out = D < r / 3.0f || (D > 1.2f * r && r > 20.0f) || D < 5.0f;
  next.RangeFigure = int16_t(fixedFigure ? 20 : tenths);
  if (!out) {
    e.OutOfRange = 0;
    e.Countdown = 0;
    return;
  }
  if (!e.OutOfRange) {
    e.OutOfRange = 1;
    // Counted down in the same call: a forced change is released at once, a depth under 5 feet
    // after one held ping, any other after four.
    e.Countdown = force ? 1 : D < 5.0f ? 2 : 5;
  }
  if (e.Countdown > 0 && --e.Countdown > 0) {
    next.RangeFigure = 5;  // 0.5 while the change is held back
    return;
  }
  e.OutOfRange = 0;  // released: the range may change
  lastRangeFigure_ = float(next.RangeFigure) / 10.0f;
}

void tPingProcessing::AutomaticChartRange(int32_t channel, bool conventional) {
  tSonarSettingsCache& cache = SonarSettingsCache();
  const int32_t row = DepthUnitRow();
  const float factor = DepthUnitFactor(row);
  const float upper = cache.UserUpperLimit();
  if (conventional) {
    if (!cache.AutoRange()) return;
    const tChannelProcessing& state = Channel(channel);
    if (!state.DepthValid) return;
    // Channel 0 leads: another channel may set the chart range only while channel 0 has no valid
    // depth.
    if (channel != 0 && Channel(0).DepthValid) return;
    // The range tables work in the user's depth unit, so depth and range are converted to it and
    // the chosen range is divided by the factor to get back to feet.
    const float d = state.Depth * factor;
    const float shown = (ScaleSonarSpan480To471(upper, cache.DisplayRange()) - upper) * factor;
    if (!IsStandardRangeForDepth(shown, d, row)) {
      const float chosen = ChooseRange(shown, d, row) / factor;
      // An accepted new range drops the state of all slots, including sweep position, gain
      // tracking and spectrum.
      if (cache.SetChartRange(upper, upper + chosen)) ResetSlots();
    }
    const float imaging = cache.ImagingRange() * factor;
    if (!IsStandardImagingRangeForDepth(imaging, d, row))
      cache.SetImagingChartRange(0.0f, ChooseImagingRange(imaging, d, row) / factor, false);
    return;
  }
  if (!cache.ImagingAutoRange()) return;
  const int32_t imagingChannel = std::clamp(cache.ImagingSlot(), 3, 4);
  const tChannelProcessing& state = Channel(imagingChannel);
  if (!state.DepthValid) return;
  const float d = state.Depth * factor;
  const float imaging = cache.ImagingRange() * factor;
  if (!IsStandardImagingRangeForDepth(imaging, d, row))
    cache.SetImagingChartRange(0.0f, ChooseImagingRange(imaging, d, row) / factor, true);
}

bool tPingProcessing::ProcessPing(tPingRecord& record, tSonarPingConfiguration& next, bool wantColumn,
                                  bool imaging) {
  tSonarSettingsCache& cache = SonarSettingsCache();
  tSonarPingConfiguration& cfg = record.Configuration;
  const int32_t channel = std::clamp(cfg.Channel, 0, kProcessingChannels - 1);
  tChannelProcessing& state = channels_[channel];
  tReceivedSonarInformation& sonar = *record.Sonar;
  const int32_t slot = std::clamp(cfg.FrequencySlot, 0, kFrequencySlotCount - 1);
  // Starting from this ping's configuration carries over the request flags, which nothing below
  // sets again.
  next = cfg;
  next.Channel = channel;

  // Cleaning.
  // The received cells are the frame's own bytes, which other listeners of
  // the frame may still read: the cleaning works on a copy.
  cleaned_ = sonar.Cells;
  if (cleaned_.Length > 0) SuppressNoise(cleaned_, cleaned_.Data[0], 12, 140, state.Finder.PingCount());
  const int32_t noise = noise_[slot].Tracked / 512;
  const float displayRange = cache.DisplayRange();
  const int32_t m = std::max(0, GainOffset(slot, displayRange));

  // At most one of the two passes runs; the conventional one comes first, and imaging is tried
  // only when it does not apply.
  const bool conventional = sonar.RangeExtent > 1.0f && wantColumn && !record.Stopped;
  const bool imagingPass = !conventional && imaging && sonar.RangeExtent > 1.0f &&
                           record.Structure != nullptr && record.Structure->Cells.Length > 0;
  const bool columnWanted = sonar.LowerLimit > 1.0f && wantColumn;

  if (conventional && sonar.Cells2.Length >= kDepthFinderCells) {
    tDepthFinderPing ping;
    ping.Cells = sonar.Cells2.Data;
    ping.Scale = sonar.RangeExtent / kDepthFinderCells;
    ping.Slot = slot;
    ping.GainOffset = m;
    ping.Noise = noise;
    ping.PingFigure = record.PingFigure;
    ping.MaximumRange = float(SlotMaximumRange(slot));
    ping.ShortMaximumRange = SlotMaximumRange(slot) <= 100 ? 1 : 0;
    tDepthFigures figures;
    state.DepthValid = state.Finder.FindSurfaceAndDepth(ping, figures) ? 1 : 0;
    state.Depth = figures.Depth;
    state.LastSurface = figures.SurfaceDepth;
    state.LastBottom = figures.BottomLimit;
  } else if (imagingPass) {
    const tReceivedStructureInformation& structure = *record.Structure;
    const int32_t n = std::min(structure.Cells.Length, kColumnCells);
    // The depth finder expects a fixed number of cells, so the imaging column is resampled and the
    // scale below is feet per resampled cell.
    ResampleColumn(n, structure.Cells.Data, kDepthFinderCells, imagingWork_);
    const int32_t imagingChannel = std::clamp(cache.ImagingSlot(), 3, 4);
    tChannelProcessing& imagingState = channels_[imagingChannel];
    tDepthFinderPing ping;
    ping.Cells = imagingWork_;
    ping.Scale = structure.ImagingLowerLimit / kDepthFinderCells;
    ping.Slot = imagingChannel;
    ping.Noise = noise;
    ping.PingFigure = record.PingFigure;
    ping.MaximumRange = float(SlotMaximumRange(imagingChannel));
    ping.ShortMaximumRange = 0;
    tDepthFigures figures;
    imagingState.DepthValid = imagingState.Finder.FindSurfaceAndDepth(ping, figures) ? 1 : 0;
    imagingState.Depth = figures.Depth;
    if (structure.ImagingLowerLimit > 0.0f) {
      const int32_t bottom =
          std::clamp(RoundToInt(double(figures.Depth) * n / structure.ImagingLowerLimit), 1, std::max(n, 1));
      slots_[imagingChannel].ClutterThreshold =
          ClutterThreshold(structure.Cells.Data, std::min(bottom, n), structure.ImagingLowerLimit < 50.0f);
    }
  }
  depthValid_.SetDepthValid(state.DepthValid != 0);
  // When the depth finder did not run for this channel, its last figures are posted again.
  PostDepth(state.Depth, state.DepthValid != 0, slot);

  // The range of the next ping.
  const float r = ModuleRangeFor(displayRange);
  UpdateRangeState(channel, state.Depth, r, record.ForceRange != 0, next, record.FixedRangeFigure != 0,
                   cache.RangeFigure());
  if (conventional) state.Extent = ChooseExtent(state, slot, r, sonar.RangeExtent);
  next.UpperLimit = cache.UserUpperLimit();
  next.LowerLimit = r;
  next.RangeExtent = state.Extent > 0.0f ? state.Extent : sonar.RangeExtent;
  // Without a conventional pass no column is handed over, so the slot keeps its earlier hold,
  // spectrum and burst extension.
  NextConfiguration(slot, cfg, state.Depth, state.Finder.Confidence(), sonar.Cells3.Data,
                    sonar.Cells3.Length / 2, conventional ? cleaned_.Data : nullptr, cleaned_.Length,
                    record.ShortBurst != 0, next);

  // Done after the depth finder has used the older noise level; a gain above 25 dB counts as
  // strong.
  TrackNoise(slot, cleaned_.Data, cleaned_.Length, cfg.Gain > 2500 || record.Strong);

  if (conventional) {
    AutomaticChartRange(channel, true);
  } else if (imagingPass) {
    AutomaticChartRange(channel, false);
  }

  // Rows of the surface and the bottom, and the fish between them.
  const float cell = (sonar.LowerLimit - sonar.UpperLimit) / kColumnCells;
  if (cell > 0.0f && std::isfinite(cell)) {
    const int32_t bottom =
        std::clamp(RoundToInt((double(state.Depth) - sonar.UpperLimit) / cell), 1, kColumnCells - 1);
    const int32_t surface =
        std::clamp(RoundToInt((double(state.LastSurface) - sonar.UpperLimit) / cell), 0, bottom);
    state.BottomRow = bottom;
    state.SurfaceRow = surface;
    if (columnWanted && conventional && state.DepthValid && cleaned_.Length >= kColumnCells) {
      state.Fish.SetRange(cell, sonar.UpperLimit, sonar.LowerLimit);
      state.Fish.Detect(cleaned_.Data, kColumnCells, surface, bottom, std::min(noise + m, 255), true);
    }
  }
  const tSlotState& s = slots_[slot];
  next.PeakLevel = s.Spectrum.PeakLevel;
  next.PeakAngle = s.Spectrum.PeakAngle;
  next.MeanLevel = s.Spectrum.MeanLevel;
  next.BurstRate = uint16_t(std::clamp(s.BurstRate, kMinimumBurstRate, 65535));
  return conventional && columnWanted;
}

// Reads the request flags and limits from current and writes the result to next, updating the
// slot's trackers on the way. The steps depend on each other: the rate sets the cycles, the cycles
// the burst, and the burst the interval.
void tPingProcessing::NextConfiguration(int32_t slot, const tSonarPingConfiguration& current, float D,
                                        int32_t confidence, const uint8_t* raw, int32_t rawCount,
                                        const uint8_t* column, int32_t columnLength, bool shortBurst,
                                        tSonarPingConfiguration& next) {
  slot = std::clamp(slot, 0, kFrequencySlotCount - 1);
  tSlotState& s = slots_[slot];
  const bool swept = IsSweptSlot(slot);
  const float lower = current.LowerLimit > 0.0f ? current.LowerLimit : next.LowerLimit;
  // Width passed to the spectrum, where half of it is taken off the upper end of the band. A band
  // of 130 to 210 kHz gives 80 * 360 / (170 * 8), about 21.2.
  const float F = swept && slot != 8
                      ? float(SlotHighFrequency(slot) - SlotLowFrequency(slot)) * 360.0f /
                            (float(SlotLowFrequency(slot) + SlotHighFrequency(slot)) / 2.0f * 8.0f)
                      : 10.8f;
  // A look at this ping's column first.
  if (column != nullptr && columnLength > 0) {
    // Worked on as a copy, because ProcessPing still needs the caller's column for noise tracking
    // and fish.
    std::vector<uint8_t> copy(column, column + columnLength);
    tRangeCellArray work = tRangeCellArray::Over(copy.data(), columnLength);
    RejectInterference(s.Interference, work, 1, current.UpperLimit, lower, false);
    const float span = lower - current.UpperLimit;
    const int32_t u = span > 0.0f
                          ? std::clamp(RoundToInt((double(D) - current.UpperLimit) * columnLength / span), 0,
                                       columnLength + 1)
                          : columnLength;
    if (current.Spare & 1)
      s.RingingHold = 0;
    else
      UpdateRingingHold(s.RingingHold, copy.data(), columnLength, u, lower);
    s.ClutterThreshold = ClutterThreshold(copy.data(), std::clamp(u, 1, columnLength), lower < 50.0f);
    s.Spectrum = RawSampleSpectrum(raw, rawCount, current.SampleOffset, F, true);
    // The burst grows while the echo's spectrum is flat against its peak.
    const float flatness =
        std::clamp((s.Spectrum.MeanLevel - s.Spectrum.PeakLevel + 20.0f) / 20.0f, 0.0f, 1.0f);
    // Flatness is 1 when mean and peak are equal and 0 when the mean is 20 dB or more below. At
    // full flatness each ping adds 0.25 and keeps 97.5 percent, so the extension tends towards 10
    // cycles.
    s.BurstExtension = kBurstWeight * s.BurstExtension + flatness * 10.0f / kBurstDivisor;
  }

  next.FrequencySlot = slot;
  next.Frequency = SlotCentreFrequency(slot);
  next.GainBoost = slot == 1 ? 1 : 0;
  next.WideBand = swept ? 1 : 0;

  // Sample rate.
  int32_t rate;
  if (swept && !current.Sweep)
    rate = slot == 7 ? 167410 : slot == 8 ? 125000 : slot == 9 ? 50000 : 35000;
  else
    rate = s.Sweep.Next(SlotLowFrequency(slot), SlotHighFrequency(slot));
  next.SampleRate = rate;

  // Pulse cycles.
  const bool imagingSlot = IsImagingSlot(slot);
  // Pulse length in seconds: 480 feet gives 0.0001, doubled for a plain slot, which at 200000 Hz
  // is 40 cycles.
  double r = double(lower) / 2000.0 / 2400.0;
  if (!swept && !imagingSlot) r *= 2.0;
  if (!imagingSlot) {
    const float threshold = rate > 70000 ? 700.0f : rate > 40000 ? 2400.0f : 20000.0f;
    const float divisor = rate > 70000 ? 100.0f : rate > 40000 ? 300.0f : 0.0f;
    // Longer ranges lengthen the pulse further: at 800 feet and a rate above 70000 the addition
    // equals r, so the pulse doubles.
    if (divisor > 0.0f && lower > threshold) r += r * (lower - threshold) / divisor;
  }
  const double floor = swept ? 0.00001 : imagingSlot ? 0.000025 : 0.00002;
  int32_t cycles = std::max(4, RoundToInt(rate * std::max(r, floor)));
  if (!current.FixedMode) {
    // The extension stops where twice the cycles' length would fill the longest burst, but it
    // never shortens the pulse.
    const int32_t transmit = std::max(4, RoundToInt(rate * double(kMaxBurstLength) / 2.0e6));
    cycles = std::min(cycles + RoundFloatToInt(s.BurstExtension), std::max(cycles, transmit));
  }
  if (swept && slot != 8) cycles = RoundSweptCycles(slot, cycles);
  // The short form stays under 128 cycles, where BurstDuration would change its factor.
  cycles = std::min(cycles, shortBurst ? 127 : 4096);
  next.PulseCode = uint16_t(cycles);

  // Burst duration.
  const int32_t burst = BurstDuration(cycles, rate, D);
  next.BurstLen = uint16_t(burst);

  // The imaging transmitters.
  for (int32_t k = 0; k < 2; ++k) {
    tSonarTransmitter& t = k == 0 ? next.ImagingA : next.ImagingB;
    const float x = std::max(SonarSettingsCache().ImagingRange(), 1.0f);
    double d = double(x) / 1400.0 / 2400.0;
    if (x > 700.0f) d += (double(x) - 700.0) / 100.0 * d;
    // Below 84 feet this floor holds, giving 4 cycles at 160000 Hz and a width of 25 microseconds.
    d = std::max(d, 0.000025);
    const int32_t c = std::max(4, RoundToInt(d * kImagingRate));
    int32_t width = std::min(90, RoundToInt(double(c) * 1000000.0 / kImagingRate));
    if (slot == 3) width /= 2;
    t.Cycles = uint16_t(c);
    t.PulseWidth = uint16_t(width);
    t.Gain = uint16_t(std::clamp(RoundToInt(GainCurve(k == 0 ? 3 : 4, x) * 100.0), 0, 65535));
  }

  // Ping interval.
  const int32_t e = std::max<int32_t>({current.BaseInterval, burst / 1000, 1});
  // The surer the depth, the faster the pings. With e = 30 the interval is 170 ms at confidence 0,
  // 100 at 10 and 30 from 20 on.
  int32_t interval =
      RoundToInt(double(20 - std::min(confidence, 20)) * (std::max(4 * e, 170) - e) / 20.0 + e);
  if (current.Jitter) {
    const int32_t A = interval >= 1560 ? 200 : interval > 79 ? interval / 8 + 6 : 16;
    const int32_t value = random_ != nullptr ? random_() : DefaultRandom();
    // The unsigned remainder keeps the jitter from being negative: an interval of 100 has A = 18
    // and grows by 0 to 17.
    interval += int32_t(uint32_t(value) % uint32_t(A));
    s.JitterToggle ^= 1;
  }
  next.PingRate = uint16_t(std::clamp(interval, 1, 65535));
  next.GainLevel = D < 15.0f ? 50 : D < 30.0f ? 75 : 100;

  // Gain.
  float g = GainCurve(slot, D);
  int32_t gain;
  if (current.FixedMode) {
    // Near the surface the gain runs from half the curve to all of it: slot 0 gets 8 dB at 0 feet,
    // 12 at 2.5 and 16 at 5.
    if (D < 5.0f) g = g / 2.0f + (g - g / 2.0f) * std::max(D, 0.0f) / 5.0f;
    gain = RoundFloatToInt(g * 100.0f);
  } else {
    const int32_t ceiling = int32_t(current.MaximumGain) * 100;
    const int32_t curve = std::min(RoundFloatToInt(g * 100.0f), ceiling);
    if (!s.GainStarted) {
      s.GainTracker = 20 * curve;
      s.GainStarted = 1;
    } else if (std::abs(s.GainTracker / 20 - curve) > 10) {
      // The tracker holds 20 times the gain code and covers a twentieth of the gap per ping: from
      // 3900 towards 4400 the first step gives 3925. Gaps of up to 10 codes are left alone.
      s.GainTracker += (20 * curve - s.GainTracker) / 20;
    }
    s.Correction =
        current.Flag7 ? std::clamp(s.Correction, -4000, 3000) : std::clamp(s.Correction, -1000, 2000);
    // The ceiling must not be below the slot's gain at depth 0, as std::clamp needs ordered
    // bounds; for slot 0 that means at least 16 dB.
    gain = std::clamp(s.GainTracker / 20 + s.Correction, RoundFloatToInt(GainCurve(slot, 0.0f) * 100.0f),
                      std::max(ceiling, 0));
  }
  next.Gain = uint16_t(std::clamp(gain, 0, 65535));

  // A burst of 500 microseconds gives 2000, and a zero burst gives the minimum instead of a
  // division by zero.
  s.BurstRate = std::max(kMinimumBurstRate, burst > 0 ? 1000000 / burst : kMinimumBurstRate);
  next.BurstRate = uint16_t(std::min(s.BurstRate, 65535));
  next.Fast = shortBurst && cycles >= 63 ? 1 : 0;
}
