#pragma once
// The processing of every ping the sonar master accepts: the received cells
// are cleaned, the channel's bottom is tracked, its depth posted to the
// sonar package, the chart range kept fitting the depth, fish looked for,
// and the next ping configured (sample rate, cycles, burst, interval, gain
// and the imaging transmitters).
//
// Choices of this unit where the processing leaves them open:
// - The configuration record's fields besides the module's are the request
//   flags and figures in PingConfiguration.h (sweep, fixed mode, jitter,
//   base interval, maximum gain; Spare bit 0 skips the ringing hold).
// - The range the module samples for the depth finder (the range extent)
//   follows the depth finder's automatic range, at least 0.25 x the
//   module's display range; a new extent is taken once four pings in a row
//   asked to go the same way (up or down), at once when the current one is
//   below a third of what the depth asks for. The extent never falls below
//   the search step of the slot (SearchStep) unless the fitted transducer
//   is of kind 26 or 27.
// - The noise tracker's target is the mean of the cleaned water cells
//   (levels below 100, below the top eighth of the column), in 1/512.
// - The interval shortens with the channel's confidence: from
//   max(4e, 170) ms at no confidence to e at 20 and more.
// - The automatic range compares the record's range unstretched from 480
//   to 471 rows in the depth unit of the unit options (feet, fathoms,
//   metres: rows 0, 1, 2).
//
// One processing object lives inside the sonar master and is used on the
// "SonarSPI" thread only.

#include <cstdint>

#include "sonar/module/BottomTracking.h"
#include "sonar/module/ColumnFilters.h"
#include "sonar/module/PingConfiguration.h"

struct tReceivedSonarInformation;
struct tReceivedStructureInformation;

inline constexpr int32_t kProcessingChannels = 7;
inline constexpr int32_t kMaxBurstLength = 25000;  // microseconds
inline constexpr int32_t kMinimumBurstRate = 1000;

// The gain curve of a slot at a depth, decibels: linear between its points,
// held beyond the last (0 for slots without a curve).
float GainCurve(int32_t slot, float depth);
// The cycles a swept slot can send: slot 7 5, 7 or tens up to 80; slot 9
// 2, 4 or eights up to 72; slots 10 and 12 fives from 5 to 60; others as
// they are.
int32_t RoundSweptCycles(int32_t slot, int32_t cycles);
// Burst duration in microseconds for cycles at a rate and a depth (at most
// 25000).
int32_t BurstDuration(int32_t cycles, int32_t rate, float depth);

// The sweep of a swept slot over its band.
struct tSweep {
  int32_t Position = 0;
  int32_t Step = 2;
  // The rate of the current position, then the position moves on.
  int32_t Next(int32_t low, int32_t high);
};

// The spectrum of a ping's raw samples.
struct tSpectrum {
  float PeakLevel = 0.0f;  // decibels of the largest bin over 1024
  float PeakAngle = 0.0f;  // degrees
  float MeanLevel = 0.0f;  // decibels
  int32_t PeakBin = 0;
};
// Over count 16-bit samples (little-endian), less the offset, windowed
// (Blackman-Nuttall, or flat), through a Q31 radix-2 FFT; the bins from
// round(0.11 n) to round((90 - F / 2) / 180 x n / 2) are searched.
tSpectrum RawSampleSpectrum(const uint8_t* samples, int32_t count, int32_t offset, float bandwidth,
                            bool window);

// The ringing hold of a slot after a column: answers the value before it is
// kept within -40000..30000.
int32_t UpdateRingingHold(int32_t& hold, const uint8_t* column, int32_t length, int32_t bottomCell,
                          float lower);

// What the master hands the processing with a ping.
struct tPingRecord {
  tSonarPingConfiguration Configuration;  // of this ping
  tReceivedSonarInformation* Sonar = nullptr;
  const tReceivedStructureInformation* Structure = nullptr;
  int32_t GainScale = 65;
  int32_t SlotValue = 37;
  int32_t PingFigure = 0;  // tenths of a second
  uint8_t Stopped = 0;
  uint8_t ForceRange = 0;
  uint8_t FixedRangeFigure = 0;
  uint8_t ShortBurst = 0;
  uint8_t Strong = 0;
};

struct tChannelProcessing {
  uint8_t DepthValid = 0;
  float Depth = 0.0f;
  float LastSurface = 60.0f;
  float LastBottom = 60.0f;
  int32_t Noise = 0;
  float Extent = 0.0f;  // the range extent chosen last
  int32_t SurfaceRow = 0;
  int32_t BottomRow = 0;
  tDepthFinder Finder;
  tPingFishDetector Fish;
};

class tPingProcessing {
public:
  tPingProcessing();

  // One ping. next receives the next ping's configuration; the answer tells
  // whether the cleaned column (CleanedColumn) is ready for the chart. The
  // received cells are left as they came.
  bool ProcessPing(tPingRecord& record, tSonarPingConfiguration& next, bool wantColumn, bool imaging);

  // The next configuration of a slot from this ping's: depth D feet, the
  // column and its bottom cell when conventional (null otherwise).
  void NextConfiguration(int32_t slot, const tSonarPingConfiguration& current, float depth,
                         int32_t confidence, const uint8_t* rawSamples, int32_t rawCount,
                         const uint8_t* column, int32_t columnLength, bool shortBurst,
                         tSonarPingConfiguration& next);

  // The last ping's conventional cells after the noise suppression.
  const tRangeCellArray& CleanedColumn() const { return cleaned_; }
  tChannelProcessing& Channel(int32_t channel);
  int32_t NoiseLevel(int32_t slot) const;
  int32_t RingingHold(int32_t slot) const;
  int32_t SlotClutterThreshold(int32_t slot) const;
  tSweep& SlotSweep(int32_t slot);
  tDepthValidWord DepthValidWord() const { return depthValid_; }
  // Clears every slot's configuration state (after the range changed).
  void ResetSlots();
  // Sets the random source of the interval jitter (tests).
  void SetRandom(int32_t (*random)()) { random_ = random; }

private:
  struct tSlotState {
    tSweep Sweep;
    tSpectrum Spectrum;
    float BurstExtension = 0.0f;
    int32_t ClutterThreshold = 0;
    int32_t RingingHold = 0;
    int32_t GainTracker = 0;  // 20 x gain code
    uint8_t GainStarted = 0;
    int32_t Correction = 0;
    int32_t BurstRate = kMinimumBurstRate;
    uint8_t JitterToggle = 0;
    tColumnHistory Interference;
  };
  struct tNoiseTracker {
    int32_t Target = 20 * 512;
    int32_t Tracked = 20 * 512;
  };
  struct tRangeEntry {
    uint8_t OutOfRange = 0;
    int32_t Countdown = 0;
  };

  float ChooseExtent(tChannelProcessing& state, int32_t slot, float moduleRange, float current);
  void UpdateRangeState(int32_t channel, float depth, float moduleRange, bool force,
                        tSonarPingConfiguration& next, bool fixedFigure, int32_t displayTenths);
  void TrackNoise(int32_t slot, const uint8_t* cells, int32_t length, bool strong);
  void AutomaticChartRange(int32_t channel, bool conventional);

  tSlotState slots_[13];
  tChannelProcessing channels_[kProcessingChannels];
  tNoiseTracker noise_[13];
  tRangeEntry range_[3];
  int32_t holdUp_ = 0;
  int32_t holdDown_ = 0;
  float lastRangeFigure_ = 50.0f;
  uint8_t rangeEnabled_ = 1;
  tDepthValidWord depthValid_;
  int32_t (*random_)() = nullptr;
  uint8_t imagingWork_[kDepthFinderCells] = {};
  tRangeCellArray cleaned_;
};
