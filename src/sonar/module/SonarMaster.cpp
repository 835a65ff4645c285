/*
 * Turns the pings and settings messages of the I/O object into chart columns, depths, noise
 * figures and diagnostics, and works out the settings the module gets back. OnPingMessage
 * translates a ping into a configuration, OnPing has processing_ evaluate it, and ApplyAndSend
 * merges the configuration that comes out into working_, from which the next settings frame is
 * built. lock_ guards working_ together with the tuning and no-transmit state, as other threads
 * change them too. Start has to run first: it connects the signals and fills working_ before it
 * lets the link task read data. After that Run only watches for a silent link.
 */
#include "sonar/module/SonarMaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "events/PackageEventGenerator.h"
#include "kernel/Event.h"
#include "kernel/Maths.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/Trace.h"
#include "platform/Clock.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarDiagnostics.h"
#include "sonar/SonarTables.h"
#include "sonar/module/SonarSettingsCache.h"

namespace {

constexpr int32_t kSensitivityRedraw = 7;
// Byte offsets in the block OnPing passes to StorePingParameters. The configuration is copied to
// offset 0 and must end by 88, or the depth would overwrite its tail.
constexpr int32_t kOffsetDepth = 88;
constexpr int32_t kOffsetValid = 92;
constexpr int32_t kOffsetLevel = 93;
constexpr int32_t kOffsetSurfaceRow = 96;
constexpr int32_t kOffsetBottomRow = 100;
constexpr int32_t kOffsetFishCount = 104;
constexpr int32_t kOffsetFish = 108;
// Four bytes of depth and one of size class, packed without padding: the entries start at 108,
// 113, 118 and so on.
constexpr int32_t kFishEntryBytes = 5;
constexpr int32_t kNoiseEchoLevel = 100;

template <class T>
void Put(uint8_t* block, int32_t at, const T& value) {
  // Copied bytewise because packed offsets such as 113 are not aligned for a float. There is no
  // bounds check; the caller keeps at + sizeof value within the block.
  std::memcpy(block + at, &value, sizeof value);
}

// A module slot number outside the conventional channels counts as 0.
int32_t ChannelSlot(int32_t slot) { return slot >= 0 && slot < 5 ? slot : 0; }

// The configuration the module starts with for a block's slot and limits.
tSonarPingConfiguration StartConfiguration(int32_t slot, float upper, float lower) {
  // Whatever is not set below, such as the channel and the imaging slots, keeps the default of the
  // struct.
  tSonarPingConfiguration c;
  c.FrequencySlot = slot;
  c.Frequency = SlotCentreFrequency(slot);
  c.WideBand = 0;
  c.SampleRate = 5000;
  c.BurstLen = 5000;
  c.ImagingA.Gain = 5000;
  c.ImagingB.Gain = 5000;
  c.PulseCode = 8;
  c.ImagingA.Cycles = 8;
  c.ImagingB.Cycles = 8;
  c.ImagingA.PulseWidth = 4;
  c.ImagingB.PulseWidth = 4;
  c.PingRate = 30;
  c.GainLevel = 100;
  c.Gain = 0;
  c.UpperLimit = upper;
  c.LowerLimit = lower;
  c.RangeExtent = lower;
  return c;
}

}  // namespace

tSonarMaster::tSonarMaster() = default;

// The signals of the I/O object are emitted on another thread: this
// object's connections go before anything of it is taken apart.
tSonarMaster::~tSonarMaster() { DisconnectAll(); }

// Start connects UpdateCSMStopped to this signal, so a change before that does not reach it.
void tSonarMaster::ServerClassChanged(int32_t serverClass) { ServerClassSignal.Emit(serverClass); }

uint32_t tSonarMaster::Now() const {
  // Loaded once, so that the pointer tested is also the pointer called even if another thread
  // swaps the clock in between.
  const tMillisecondSource clock = clock_.load();
  return clock != nullptr ? clock() : GetMilliseconds();
}

bool tSonarMaster::WatchdogStep(uint32_t now) {
  // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps: from
  // 0xFFFFFFF0 to 0x10 is 32. A silence of exactly kSonarWatchdogMs does not count yet.
  if (now - lastMessage_.load() <= kSonarWatchdogMs) return false;
  // Restarting the period here gives the link a full interval before the next restart, instead of
  // one at each step.
  lastMessage_.store(now);
  ++restarts_;
  RestartLink();
  return true;
}

void tSonarMaster::SetDebugTuning(int32_t countdown, bool imaging, float gain, uint16_t burstLen,
                                  uint16_t pingRate) {
  tLockScope lock(lock_);
  // The countdown is the number of configurations the tuning still applies to; ApplyAndSend uses
  // up one each time the tuning takes effect.
  tuningCountdown_ = countdown;
  tuningImaging_ = imaging ? 1 : 0;
  tuningGain_ = gain;
  tuningBurstLen_ = burstLen;
  tuningPingRate_ = pingRate;
}

void tSonarMaster::SetPingParameters(int32_t burstLen, int32_t pingRate, bool imaging, uint8_t changed,
                                     float level) {
  if (!changed) return;
  // A countdown of 1 tunes a single configuration. Clamping comes before the narrowing, so 70000
  // becomes 65535 and does not wrap to 4464.
  SetDebugTuning(1, imaging, level, uint16_t(std::clamp(burstLen, 0, 65535)),
                 uint16_t(std::clamp(pingRate, 0, 65535)));
}

tCSMSettings tSonarMaster::WorkingSettings() {
  tLockScope lock(lock_);
  // The caller gets a copy it can read without the lock, or default settings while
  // ApplyStoredSettings has not yet filled working_.
  return working_ ? *working_ : tCSMSettings();
}

bool tSonarMaster::HasWorkingSettings() {
  tLockScope lock(lock_);
  return bool(working_);
}

// Merges a configuration into working_ and rebuilds the settings frame. The configuration is taken
// by value because the tuning changes it on the way.
void tSonarMaster::ApplyAndSend(tSonarPingConfiguration c) {
  // Read before the master's lock: the package's lock comes first.
  const bool tuning = tSonarSettingsCache::IsDebugTuning() || Sonar().GetServerSettingsByte() != 0;
  {
    tLockScope lock(lock_);
    if (tuning && tuningCountdown_ > 0 && working_) {
      --tuningCountdown_;
      // With updateAll_ cleared, ApplyLocked writes only limits and frequencies, so the tuned
      // burst, ping rate and gain stay in working_.
      updateAll_.store(0);
      working_->Primary.PingRate = tuningPingRate_;
      // The debug page's level of -1000 asks for no gain of its own.
      const bool gain = tuningGain_ >= 0.0f;
      // The level is multiplied by the gain scale of the slot: 20 gives 20 * 65 = 1300 on slot 0
      // and 20 * 50 = 1000 on slot 3. A negative level clamps to 0 here but is not used.
      const uint16_t code = uint16_t(std::clamp(ScaleBySlot(tuningGain_, c.FrequencySlot), 0, 65535));
      if (tuningImaging_) {
        working_->Imaging.BurstLen = tuningBurstLen_;
        // In a configuration, the pulse width of ImagingA carries the imaging burst length;
        // ApplyLocked writes it back to Imaging.BurstLen.
        c.ImagingA.PulseWidth = tuningBurstLen_;
        if (gain) working_->Imaging.Gain = c.ImagingA.Gain = code;
      } else {
        working_->Active().BurstLen = tuningBurstLen_;
        c.BurstLen = tuningBurstLen_;
        if (gain) working_->Active().Gain = c.Gain = code;
      }
      DebugPrint("$$$$$$ BurstLen = %u $$$$$$", unsigned(tuningBurstLen_));
      DebugPrint("$$$$$$ PingRate = %u $$$$$$", unsigned(tuningPingRate_));
      DebugPrint("$$$$$$ Gain = %f, in dB = %u $$$$$$", double(tuningGain_), unsigned(code));
    }
  }
  // The lock is free again here, because ApplyConfiguration and SendModuleSettings read the
  // settings cache first and then take the lock themselves.
  ApplyConfiguration(c, updateAll_.load() != 0);
  SendModuleSettings();
}

void tSonarMaster::OnPing(const tSonarPingConfiguration& configuration, tReceivedSonarInformation& sonar,
                          const tReceivedStructureInformation& structure) {
  tSonarSettingsCache& cache = SonarSettingsCache();
  // The slot is derived from the frequency, not taken from configuration.FrequencySlot, and
  // replaces that field in the record below.
  const int32_t slot = FrequencyToSlot(configuration.Frequency);
  const bool imagingAvailable = IsSonarModulePresent();
  const bool stopped = cache.IsStopped();
  // The channel indexes depths_ and fishSeen_ below, so an odd value is forced into their range.
  const int32_t channel = std::clamp(configuration.Channel, 0, kProcessingChannels - 1);

  bool ready = false;
  tSonarPingConfiguration next = configuration;
  // A ping with cell blocks of other sizes is not processed and changes no settings, but it is
  // still counted and may still give an imaging column.
  if (sonar.Cells.Length == tSonarPayload::kCells && sonar.Cells2.Length == tSonarPayload::kDepthCells) {
    tPingRecord record;
    record.Configuration = configuration;
    record.Configuration.FrequencySlot = slot;
    record.Configuration.Channel = channel;
    // The record only points at the caller's objects, whose cells lie in the message payload, so
    // it must not outlive this call.
    record.Sonar = &sonar;
    record.Structure = &structure;
    record.GainScale = GainScale(slot);
    record.SlotValue = SlotValue(slot);
    // Time in tenths of a second: 12345 ms gives 123.
    record.PingFigure = int32_t(Now() / 100);
    record.Stopped = stopped ? 1 : 0;
    ready = processing_.ProcessPing(record, next, true, imagingAvailable);
    const tChannelProcessing& state = processing_.Channel(channel);
    depths_[channel] = {state.DepthValid, state.Depth};
    // Needs the cleaned column and the rows ProcessPing has just left in processing_, so it cannot
    // move ahead of that call.
    MeasureNoise(channel, slot);
    // The settings are updated for every whole ping, also when processing is not ready or the
    // chart is stopped.
    ApplyAndSend(next);
  }
  // The conventional and the imaging column of one ping carry this same number.
  const uint32_t ping = ++pingCount_;
  const int32_t chartSlot = channel == 0 ? 0 : 1;

  if (ready && !stopped) {
    const tChannelProcessing& state = processing_.Channel(channel);
    tSonarDataPacketHeader header;
    header.UpperLimit = sonar.UpperLimit;
    header.LowerLimit = sonar.LowerLimit;
    header.FrequencySlot = slot;
    header.Depth = depths_[channel].Valid ? depths_[channel].Depth : 0.0f;
    header.SurfaceRow = state.SurfaceRow;
    header.BottomRow = state.BottomRow;
    // Starts at the old mark, so the mark stays where it was if FishAfter does not write a new
    // one.
    int32_t newest = fishSeen_[channel];
    header.FishCount = processing_.Channel(channel).Fish.FishAfter(fishSeen_[channel], header.Fish,
                                                                   tSonarDataPacketHeader::kMaxFish, newest);
    fishSeen_[channel] = newest;

    // Sensitivity: the noise's percentage plus the user's offset when
    // automatic, else what the user set.
    tPackageSonar package;
    tSlotSensitivity& s = sensitivities_[slot];
    // Chart slot 0 uses word 8 for the offset and 0 for the stored value, chart slot 1 uses 10 and
    // 2. The start values hold if the package leaves them unwritten.
    int16_t offset = 0, stored = 100;
    package.GetChartStateWord(8 + chartSlot * 2, offset);
    package.GetChartStateWord(chartSlot * 2, stored);
    const bool automatic = cache.AutoSensitivity(chartSlot);
    const int32_t noisePercent = PercentageFromLevel(processing_.NoiseLevel(slot));
    // In automatic mode noise of 40 with an offset of 15 gives 55, and 95 with 10 is limited to
    // 100. In manual mode the offset plays no part.
    const int32_t sensitivity = std::clamp(automatic ? noisePercent + offset : int32_t(stored), 0, 100);
    header.Sensitivity = int16_t(sensitivity);
    header.SensitivityOffset = offset;
    header.MinimumSensitivity = int16_t(SensitivityFromPercentage(1));
    header.AutoSensitivity = automatic ? 1 : 0;
    header.ChartLevel = ComputeChartLevel(sensitivity, slot);
    bool redraw = false;
    if (automatic) {
      // The first figure is worked back from the clamped result: at a sensitivity of 100 with an
      // offset of 10 it is 90, even if the noise alone gave 95.
      Sonar().SetColumnValues(chartSlot, int16_t(sensitivity - offset), int16_t(sensitivity));
      // The exclusive or is 0 where old and new agree: 55 and 55 give 0, 55 and 56 give 15, which
      // asks for a redraw.
      redraw = ((s.Previous ^ sensitivity) & 0x1FFFF) != 0;
      s.Previous = sensitivity;
    }
    // A moving sensitivity marks a change only in manual mode; in automatic mode it follows the
    // noise and asks for the redraw event instead.
    if (s.Offset != offset || s.Auto != header.AutoSensitivity ||
        (!automatic && s.Sensitivity != sensitivity))
      changed_ = 1;
    s.Sensitivity = int16_t(sensitivity);
    s.Offset = offset;
    s.Auto = header.AutoSensitivity;
    if (redraw) tPackageEventGenerator().PostRedrawEvent(kSensitivityRedraw);

    // Cleared first, so the bytes behind the last fish entry are zero and not left from the stack.
    uint8_t block[kSonarPingParameterBytes] = {};
    // The stored configuration is next, as processing adjusted it, not the one the ping was
    // received with.
    std::memcpy(block, &next, sizeof next);
    Put(block, kOffsetDepth, header.Depth);
    block[kOffsetValid] = depths_[channel].Valid;
    block[kOffsetLevel] = header.ChartLevel;
    Put(block, kOffsetSurfaceRow, header.SurfaceRow);
    Put(block, kOffsetBottomRow, header.BottomRow);
    Put(block, kOffsetFishCount, header.FishCount);
    for (int32_t k = 0; k < header.FishCount; ++k) {
      Put(block, kOffsetFish + k * kFishEntryBytes, header.Fish[k].Depth);
      block[kOffsetFish + k * kFishEntryBytes + 4] = header.Fish[k].SizeClass;
    }
    Sonar().StorePingParameters(block, chartSlot);
    Sonar().AddColumn(chartSlot, sonar.LowerLimit, processing_.CleanedColumn(), int32_t(ping));

    // Channels from kSonarMeasuredChannels on have no entry in noise_, so they get no diagnostic
    // block; the signal further down still reports them.
    if (channel < kSonarMeasuredChannels) {
      const tNoiseMeasurement& m = noise_[channel];
      const int32_t noise = processing_.NoiseLevel(slot);
      float block[kSonarDiagnosticValues] = {};
      block[kDiagnosticBurstLength] = float(next.BurstLen);
      block[kDiagnosticReceiveInterval] = float(next.PingRate);
      block[kDiagnosticCorrelation] = float(next.PulseCode);
      block[kDiagnosticChartDisc] = float(header.ChartLevel);
      // Only a positive gain offset raises the line: noise of 200 stays 200 with an offset of -20
      // and is capped at 255 with one of 70.
      block[kDiagnosticNoiseDisc] =
          float(std::min(noise + std::max(0, GainOffset(slot, cache.DisplayRange())), 255));
      block[kDiagnosticChartLine] = float(ComputeColorLineLevel(sensitivity, slot));
      block[kDiagnosticDigitalLine] = float(header.BottomRow);
      block[kDiagnosticNoiseCount] = float(m.Total);
      block[kDiagnosticCurrentNoiseCount] = float(m.Count);
      block[kDiagnosticNoiseAverage] = m.Average;
      block[kDiagnosticRS] = float(sensitivity - offset);
      block[kDiagnosticSB] = float(offset);
      block[kDiagnosticPosition] = float(processing_.SlotSweep(slot).Position);
      block[kDiagnosticSolutions] = float(state.Finder.Solutions().size());
      block[kDiagnosticDigitalLowerLimit] = sonar.RangeExtent;
      block[kDiagnosticLastValidDepth] = state.Finder.LastDepth();
      block[kDiagnosticConfidence] = float(state.Finder.Confidence());
      // Largest is held in 1/512 of a cell level, so 15360 shows as 30.
      block[kDiagnosticMaxNoise] = float(std::min(m.Largest / 512, 255));
      block[kDiagnosticNoiseWindow] = float(kSonarNoiseWindow);
      block[kDiagnosticNoisePercent] = float(PercentageFromLevel(noise));
      SetSonarDiagnosticBlock(channel, block);
    }

    tCSMDiagnostics diagnostics;
    diagnostics.DepthValid = depths_[channel].Valid;
    diagnostics.Depth = depths_[channel].Depth;
    diagnostics.UpperLimit = sonar.UpperLimit;
    diagnostics.LowerLimit = sonar.LowerLimit;
    diagnostics.PingRate = next.PingRate;
    diagnostics.BurstLen = next.BurstLen;
    diagnostics.Gain = next.Gain;
    diagnostics.PulseCode = next.PulseCode;
    // The product needs 64 bits: 200 kHz with a sample rate of 20000 already makes 4,000,000,000.
    // With a rate of 5000 the result is 11111, both divisions rounding down.
    diagnostics.SampleFrequency = int32_t(int64_t(SlotFixedKHz(slot)) * 1000 * next.SampleRate / 90 / 1000);
    diagnostics.GainOffset = GainOffset(slot, cache.DisplayRange());
    diagnostics.WideBand = next.WideBand;
    DiagnosticsSignal.Emit(diagnostics);
  }

  // Imaging does not depend on ready: the column is added even when the conventional part of the
  // ping was not usable.
  if (!stopped && imagingAvailable && structure.Cells.Length > 0) {
    // A burst of 500 gives 1.2. With the conventional lower limit below 1.0 and an imaging limit
    // of 5, that exceeds 5 / 5 = 1.0 and the column is left out.
    const float burst = float(configuration.BurstLen) * 0.0024f;
    const bool ringing = sonar.LowerLimit < 1.0f && (burst > structure.ImagingUpperLimit / 5.0f ||
                                                     burst > structure.ImagingLowerLimit / 5.0f);
    if (!ringing) Sonar().AddImagingColumn(structure.ImagingLowerLimit, structure.Cells, int32_t(ping));
  }
}

// Adds one noise sample for the ping to the channel's window and publishes the new figures. It
// relies on processing_ still holding the results of this ping.
void tSonarMaster::MeasureNoise(int32_t channel, int32_t slot) {
  if (channel < 0 || channel >= kSonarMeasuredChannels) return;
  tNoiseMeasurement& m = noise_[channel];
  if (m.Slot != slot) {
    // Another frequency: a new measurement.
    const int32_t total = m.Total;
    m = tNoiseMeasurement();
    m.Slot = slot;
    m.Total = total;
  }
  // The ping's noise: the mean of its cleaned water cells between the
  // surface band and the bottom (echoes of 100 and more left out).
  const tRangeCellArray& cells = processing_.CleanedColumn();
  const tChannelProcessing& state = processing_.Channel(channel);
  const int32_t length = cells.Data != nullptr ? cells.Length : 0;
  // At least the top eighth is skipped, 240 cells of 1920, or more if the surface band reaches
  // deeper.
  const int32_t first = std::max(length / 8, state.SurfaceRow);
  // Without a valid depth there is no bottom to stop at and the whole column counts as water. A
  // bottom above the first row leaves the loop empty.
  const int32_t end = state.DepthValid ? std::min(state.BottomRow, length) : length;
  int64_t water = 0;
  int32_t count = 0;
  for (int32_t i = first; i < end; ++i)
    if (cells.Data[i] < kNoiseEchoLevel) {
      water += cells.Data[i];
      ++count;
    }
  // A ping without water cells adds nothing.
  if (count == 0) return;
  // The mean is kept in 1/512 of a level to save its fraction: a sum of 300 over 200 cells gives
  // 768, which stands for 1.5.
  const int32_t sample = int32_t(water * 512 / count);
  // Count runs on past the window size and the remainder picks the place, so the oldest sample is
  // overwritten once the window is full.
  m.Samples[m.Count % kSonarNoiseWindow] = sample;
  ++m.Count;
  ++m.Total;
  // The largest sample covers the whole time on this slot, not just the window, so it falls only
  // when the measurement starts anew.
  m.Largest = std::max(m.Largest, sample);
  const int32_t n = std::min(m.Count, kSonarNoiseWindow);
  int64_t sum = 0;
  for (int32_t i = 0; i < n; ++i) sum += m.Samples[i];
  m.Average = float(double(sum) / n / 512.0);
  tSonarNoiseFigures figures;
  figures.Average = m.Average;
  figures.MaxNoise = uint8_t(std::min(m.Largest / 512, 255));
  // The state is -1 until the window has filled once, then 1 for an average up to the limit and 0
  // above it.
  figures.TestState = m.Count < kSonarNoiseWindow ? -1 : m.Average <= float(kSonarNoiseTestLimit) ? 1 : 0;
  SetSonarNoiseFigures(channel, figures);
}

tQuillonexSonar::tQuillonexSonar() = default;

tQuillonexSonar::~tQuillonexSonar() { DisconnectAll(); }

int32_t tQuillonexSonar::GainScale(int32_t slot) {
  if (slot >= 0 && slot <= 2) return 65;
  if (slot == 3 || slot == 4) return 50;
  return 0;
}

// The code counts hundredths of a decibel: 12.5 dB gives 1250.
int32_t tQuillonexSonar::GainCodeFromDecibels(float decibels) { return int32_t(decibels * 100.0f); }

int32_t tQuillonexSonar::GainCodeFromLinear(float gain) {
  // Zero, negative and not-a-number gains end here, before the logarithm. Otherwise decibels are
  // rounded to whole numbers first: a gain of 2 is 6.02 dB and gives 600, not 602.
  if (!(gain > 0.0f)) return 0;
  return GainCodeFromDecibels(float(RoundToInt(20.0 * std::log10(double(gain)))));
}

int32_t tQuillonexSonar::ScaleBySlot(float value, int32_t slot) {
  // The product is cut off, not rounded: 1.5 on slot 0 is 97.5 and gives 97. A slot outside 0 to 4
  // has scale 0, so the result is 0.
  return int32_t(value * float(GainScale(slot)));
}

int32_t tQuillonexSonar::SlotValue(int32_t slot) {
  constexpr int32_t kValues[5] = {37, 250, 100, 55, 55};
  return slot >= 0 && slot < 5 ? kValues[slot] : 67;
}

tString tQuillonexSonar::SoftwareVersion() { return FormatCSMSoftwareInfo(); }

void tQuillonexSonar::RestartLink() { SonarIO().Restart(); }

void tQuillonexSonar::StopLink() { SonarIO().Stop(); }

// Silences a server by setting its burst to 0 and puts the saved value back when transmission is
// allowed again. Without working settings nothing is saved and the flag stays as it was.
void tQuillonexSonar::OnNoTransmitModeChanged(bool on, int32_t serverClass) {
  {
    tLockScope lock(lock_);
    if (serverClass != kSonarServerConventional && serverClass != kSonarServerImaging) {
      DebugPrint("OnNoTransmitModeChanged: Unknown server (%d)", int(serverClass));
    } else if (working_) {
      tCSMSettings& w = *working_;
      if (serverClass == kSonarServerConventional) {
        // A second "on" must not save the silenced burst over the real one.
        if (on && !conventionalNoTransmit_) {
          // Clearing updateAll_ keeps the following pings from writing their whole configuration
          // over the silenced settings.
          updateAll_.store(0);
          savedBurstLen_ = w.Primary.BurstLen;
          w.Primary.BurstLen = 0;
          conventionalNoTransmit_ = 1;
        } else if (!on && conventionalNoTransmit_) {
          w.Primary.BurstLen = savedBurstLen_;
          conventionalNoTransmit_ = 0;
        }
      } else {
        if (on && !imagingNoTransmit_) {
          updateAll_.store(0);
          // Imaging has two widths to silence, so both are saved and restored together.
          savedImagingBurstLen_ = w.Imaging.BurstLen;
          savedPulseWidthB_ = w.Imaging.PulseWidthB;
          w.Imaging.BurstLen = 0;
          w.Imaging.PulseWidthB = 0;
          imagingNoTransmit_ = 1;
        } else if (!on && imagingNoTransmit_) {
          w.Imaging.BurstLen = savedImagingBurstLen_;
          w.Imaging.PulseWidthB = savedPulseWidthB_;
          imagingNoTransmit_ = 0;
        }
      }
    }
  }
  SendModuleSettings();
}

// The caller holds lock_. SendSettings takes the frame lock inside it, so code that holds the
// frame lock must not ask for lock_.
void tQuillonexSonar::SendLocked() {
  if (!working_) return;
  SonarIO().SendSettings(*working_);
}

void tQuillonexSonar::SendModuleSettings() {
  tSonarSettingsCache& cache = SonarSettingsCache();
  // Split is on when the two blocks use different slots, such as 0 and 1, and off for equal slots
  // or during debug tuning.
  const bool split = !tSonarSettingsCache::IsDebugTuning() && cache.PrimarySlot() != cache.SecondarySlot();
  // The link is made before the master's lock is taken: making it connects
  // signals, whose locks come before the master's.
  (void)SonarIO();
  tLockScope lock(lock_);
  if (!working_) return;
  if ((working_->SPLIT_FREQ != 0) != split) working_->SPLIT_FREQ = split ? 1 : 0;
  SendLocked();
}

void tQuillonexSonar::ApplyConfiguration(const tSonarPingConfiguration& c, bool updateAll) {
  tSonarSettingsCache& cache = SonarSettingsCache();
  // The slot decides which block is written: one that is not the primary slot goes to the
  // secondary block. If both slots are equal, every configuration lands in the primary block.
  const bool primary = c.FrequencySlot == cache.PrimarySlot();
  const float upper = cache.UserUpperLimit();
  tLockScope lock(lock_);
  ApplyLocked(c, updateAll, primary, upper);
}

// The caller holds lock_. The updateAll part replaces burst, gain and pulse settings; the limits
// and frequencies after it are written on every call.
void tQuillonexSonar::ApplyLocked(const tSonarPingConfiguration& c, bool updateAll, bool primary,
                                  float upper) {
  if (!working_) return;
  tCSMSettings& w = *working_;
  tCSMChannelBlock& block = w.Block(primary);
  const tSonarFrequencyAndChannel frequency{c.FrequencySlot, c.WideBand};
  if (updateAll) {
    // While no-transmit holds a channel silent its burst stays 0.
    if (!(primary && conventionalNoTransmit_)) block.BurstLen = c.BurstLen;
    block.PingRate = c.PingRate;
    block.GAIN_BOOST = c.GainBoost;
    w.SetGainLevel(c.GainLevel);
    w.MANUAL_GAIN = 1;
    block.Gain = c.Gain;
    block.PulseCode = c.PulseCode;
    block.Offset = 0;
    block.SpareCode = 0xFFFF;
    w.Flag7 = c.Flag7;
    // Both widths were set to 0 by the no-transmit mode and have to stay so until it ends.
    if (!imagingNoTransmit_) {
      w.Imaging.BurstLen = c.ImagingA.PulseWidth;
      w.Imaging.PulseWidthB = c.ImagingB.PulseWidth;
    }
    w.Imaging.CyclesA = c.ImagingA.Cycles;
    w.Imaging.FrequencyA = tSonarFrequencyAndChannel{c.ImagingA.Slot, c.ImagingA.Flag}.ToByte();
    w.Imaging.Gain = c.ImagingA.Gain;
    w.Imaging.CyclesB = c.ImagingB.Cycles;
    w.SetGainB(c.ImagingB.Gain);
  }
  w.SetUpperLimit(primary, upper);
  // The upper limit is the user's, while the lower limit and the range extent come from the
  // configuration.
  w.SetLowerLimit(primary, c.LowerLimit);
  w.SetRangeExtent(primary, c.RangeExtent);
  block.Frequency = uint8_t(frequency.ToByte());
  const float imaging = SonarSettingsCache().ImagingRange();
  w.SetImagingLowerLimit(imaging);
  w.SetImagingUpperLimit(imaging);
  w.Imaging.FrequencyA = tSonarFrequencyAndChannel{c.ImagingA.Slot, c.ImagingA.Flag}.ToByte();
  w.Imaging.FrequencyB = tSonarFrequencyAndChannel{c.ImagingB.Slot, c.ImagingB.Flag}.ToByte();
}

void tQuillonexSonar::UpdateCSMStopped(int32_t serverClass) {
  const bool stopped = SonarSettingsCache().IsStopped();
  tSonarChartSource source;
  tPackageSonar().ReadSetting8(source);
  {
    tLockScope lock(lock_);
    if (serverClass == kSonarServerConventional) {
      // The conventional server sets both flags, the imaging server only HoldFlag, and for a
      // replay as well. HoldFlag is shared, so the call made last decides its value.
      if (working_) working_->STOP_SNR = working_->HoldFlag = stopped ? 1 : 0;
    } else if (serverClass == kSonarServerImaging) {
      if (working_) working_->HoldFlag = stopped || source.Replay ? 1 : 0;
    } else {
      DebugPrint("UpdateCSMStopped: Unknown server (%d)", int(serverClass));
    }
  }
  SendModuleSettings();
}

void tQuillonexSonar::ApplyStoredSettings() {
  tSonarSettingsCache& cache = SonarSettingsCache();
  const int32_t primary = ChannelSlot(cache.PrimarySlot());
  const int32_t secondary = ChannelSlot(cache.SecondarySlot());
  const float upper = cache.UserUpperLimit();
  const float lower = ModuleRangeFor(cache.DisplayRange());
  const uint8_t stopped = cache.IsStopped() ? 1 : 0;
  // The new settings are prepared before they replace working_ under the lock, so other threads do
  // not see them half filled. If none can be made, the old ones stay.
  tCSMSettingsXPtr fresh = NewCSMSettings();
  if (!fresh) return;
  fresh->SetImagingLowerLimit(cache.ImagingRange());
  fresh->STOP_SNR = stopped;
  fresh->HoldFlag = stopped;
  {
    tLockScope lock(lock_);
    working_ = fresh;
    // Each block gets its slot and limits directly, because with equal slots the two calls below
    // both write the primary block.
    for (int32_t k = 0; k < 2; ++k) {
      const bool first = k == 0;
      const int32_t slot = first ? primary : secondary;
      working_->SetFrequency(first, uint8_t(slot));
      working_->SetUpperLimit(first, upper);
      working_->SetLowerLimit(first, lower);
    }
  }
  ApplyAndSend(StartConfiguration(primary, upper, lower));
  ApplyAndSend(StartConfiguration(secondary, upper, lower));
}

// Translates the module's fields into a configuration, undoing the packing ApplyLocked does.
// Fields the message does not supply, such as SampleRate, keep their defaults.
void tQuillonexSonar::OnPingMessage(tCSMSettingsXPtr settings, tReceivedSonarInformation& sonar,
                                    const tReceivedStructureInformation& structure) {
  // Comes before the test, so that even a message without settings counts as a sign of life for
  // the watchdog.
  NoteMessage();
  if (!settings) return;
  const tCSMSettings& s = *settings;
  const tCSMChannelBlock& b = s.Active();
  tSonarPingConfiguration c;
  c.Channel = s.PrimaryActive ? 0 : 1;
  c.PingRate = b.PingRate;
  c.BurstLen = b.BurstLen;
  // The gain travels in hundredths: 1250 goes into PassGain as 12.5, and the result is scaled
  // back, rounded and limited to 16 bits.
  c.Gain = uint16_t(std::clamp(RoundFloatToInt(PassGain(float(b.Gain) / 100.0f) * 100.0f), 0, 65535));
  c.PulseCode = b.PulseCode;
  // The module's 65 corresponds to 100 here: 65 gives 100, 64 gives 98, and large values are
  // capped at 255 to fit the byte.
  c.GainLevel = uint8_t(std::min(int32_t(s.GainLevel) * 100 / 65, 255));
  c.GainBoost = b.GAIN_BOOST;
  const tSonarFrequencyAndChannel frequency = tSonarFrequencyAndChannel::FromByte(b.Frequency);
  c.Frequency = SlotCentreFrequency(frequency.Slot);
  c.FrequencySlot = frequency.Slot;
  c.WideBand = frequency.Flag;
  c.Flag7 = s.Flag7;
  c.UpperLimit = sonar.UpperLimit;
  c.LowerLimit = sonar.LowerLimit;
  c.RangeExtent = sonar.RangeExtent;
  const tSonarFrequencyAndChannel a = tSonarFrequencyAndChannel::FromByte(s.Imaging.FrequencyA);
  const tSonarFrequencyAndChannel bb = tSonarFrequencyAndChannel::FromByte(s.Imaging.FrequencyB);
  // The same mapping as in ApplyLocked: the burst length and PulseWidthB travel as the pulse
  // widths of A and B.
  c.ImagingA = {s.Imaging.BurstLen, s.Imaging.Gain, s.Imaging.CyclesA, uint8_t(a.Slot), a.Flag};
  c.ImagingB = {s.Imaging.PulseWidthB, s.Imaging.GainB, s.Imaging.CyclesB, uint8_t(bb.Slot), bb.Flag};
  OnPing(c, sonar, structure);
}

void tQuillonexSonar::OnSpeed(float speed, bool valid) { Sonar().OnSpeedUpdate(speed, valid); }

void tQuillonexSonar::OnTemperature(float temperature, bool valid, eWaterTemperatureInstance instance) {
  if (instance != kWaterTemperatureModule) return;
  const float values[3] = {temperature, 0.0f, 0.0f};
  // Only the first place has a reading; the other two are passed as invalid.
  const uint8_t flags[3] = {uint8_t(valid ? 1 : 0), 0, 0};
  Sonar().OnTemperatureUpdate(values, flags);
}

void tQuillonexSonar::OnSoftwareInfo(tCSMSoftwareInfoXPtr info) {
  if (!info) return;
  softwareInfo_ = info;
  SetCSMSoftwareInfo(*info);
}

void tQuillonexSonar::OnSettings(tCSMSettingsXPtr) {
  // The content of the message is not used. It feeds the watchdog and rebuilds the frame, which
  // the I/O object sends once this slot returns.
  NoteMessage();
  SendModuleSettings();
}

void tQuillonexSonar::Start() {
  // The "Sonar" task waits on the same event: it is only waited for here,
  // never reset, or that task could miss it.
  SonarStartEvent.Wait();
  // When the wait ends because of a shutdown, nothing is connected and the ready event stays
  // unset.
  if (IsShuttingDown()) return;
  tQuillonexIO& io = SonarIO();
  io.PingSignal.Connect(this, &tQuillonexSonar::OnPingMessage);
  io.SpeedSignal.Connect(this, &tQuillonexSonar::OnSpeed);
  io.TemperatureSignal.Connect(this, &tQuillonexSonar::OnTemperature);
  io.SoftwareInfoSignal.Connect(this, &tQuillonexSonar::OnSoftwareInfo);
  io.SettingsSignal.Connect(this, &tQuillonexSonar::OnSettings);
  ServerClassSignal.Connect(this, &tQuillonexSonar::UpdateCSMStopped);
  ApplyStoredSettings();
  // Default software information is published until the module sends its own.
  softwareInfo_ = tCSMSoftwareInfoXPtr::New();
  if (softwareInfo_) SetCSMSoftwareInfo(*softwareInfo_);
  // Starts the watchdog period now, so the time spent waiting above does not count as silence.
  NoteMessage();
  // Has to come last: from here on pings may arrive, and they need the connections and working_ in
  // place.
  SonarServerReadyEvent.Set();
}

void tQuillonexSonar::Run() {
  Start();
  for (;;) {
    if (IsShuttingDown()) StopTaskForShutdown();
    WatchdogStep(Now());
    SleepUnlessShuttingDown(kSonarWatchdogStepMs);
  }
}

tQuillonexSonar* SonarServer() {
  // Made once and not deleted, so its slots stay valid while other tasks run. The result is null
  // when memory ran out, and callers have to test it.
  static tQuillonexSonar* server = new (std::nothrow) tQuillonexSonar();
  return server;
}

void SonarMasterTask(void*) {
  tQuillonexSonar* server = SonarServer();
  // Set before Run, which blocks on the start event, and set even if the server could not be made,
  // so whoever waits for this task is not held up.
  TaskStartedEvent.Set();
  if (server != nullptr) server->Run();
  StopTaskForShutdown();
}
