/*
 * The user's settings are not cached: getters that need them read the package's records of the
 * current set-up afresh, so two calls in a row can see different set-ups. Only the limits last
 * handed in for the chart and the imaging view stay here between calls. Both setters can end in
 * WriteRange, which updates the record and posts the redraw; the imaging setter keeps its limits
 * first, and ImagingRange prefers those to the record.
 */
#include "sonar/module/SonarSettingsCache.h"

#include <cmath>

#include "events/PackageEventGenerator.h"
#include "kernel/Maths.h"
#include "kernel/StartupFlags.h"
#include "sonar/PackageSonar.h"

namespace {

constexpr int32_t kTuningStartMode = 3;
constexpr int32_t kChartRangeRedraw = 8;
constexpr int32_t kSecondImagingModeWord = 1;

tSonarChartSettings ChartRecord(int32_t setup) {
  tSonarChartSettings record;
  tPackageSonar().ReadSetting7(setup, record);
  return record.Checked();
}

tSonarChannelSelection ChannelRecord(int32_t setup) {
  tSonarChannelSelection record;
  tPackageSonar().ReadSetting5(setup, record);
  return record;
}

// Values outside the slot range, negative ones included, become slot 0.
int32_t SlotOrZero(int32_t slot) { return slot >= 0 && slot < kFrequencySlotCount ? slot : 0; }

}  // namespace

// Both branches meet at 300 for r = 150, so the range has no jump there; 100 gives 200 and 200
// gives 350.
float ModuleRangeFor(float r) { return r > 150.0f ? r + 150.0f : 2.0f * r; }

void tSonarSettingsCache::Clear() {
  tLockScope lock(lock_);
  stretched_ = lower_ = far_ = 0.0f;
  imagingUpper_ = imagingLower_ = 0.0f;
  // With this false, ImagingRange falls back to the display range and the next imaging limits
  // count as changed, whatever they are.
  imagingKept_ = false;
}

int32_t tSonarSettingsCache::SetupIndex() {
  int32_t setup = 0;
  tPackageSonar().ReadSetting108(setup);
  return setup;
}

int32_t tSonarSettingsCache::PrimarySlot() {
  return SlotOrZero(ChannelRecord(SetupIndex()).Conventional.PrimaryChannel);
}

int32_t tSonarSettingsCache::SecondarySlot() {
  return SlotOrZero(ChannelRecord(SetupIndex()).Conventional.SecondaryChannel);
}

int32_t tSonarSettingsCache::ImagingSlot() {
  const tSonarChannelSelection record = ChannelRecord(SetupIndex());
  // Tuning mode is tested before the mode word, so the imaging block is ignored in it.
  if (IsDebugTuning()) return SlotOrZero(record.Conventional.PrimaryChannel);
  if (GetSonarModeWord() == kSecondImagingModeWord) return SlotOrZero(record.Imaging.SecondaryChannel);
  return SlotOrZero(record.Imaging.PrimaryChannel);
}

bool tSonarSettingsCache::IsStopped() { return !ChartRecord(SetupIndex()).ScrollChart; }

float tSonarSettingsCache::UserUpperLimit() { return ChartRecord(SetupIndex()).UpperLimit; }

float tSonarSettingsCache::DisplayRange() {
  const tSonarChartSettings record = ChartRecord(SetupIndex());
  // Limits of 20 and 200 give 20 + 180 x 0.5 = 110.
  return record.UpperLimit + (record.LowerLimit - record.UpperLimit) * 0.5f;
}

int32_t tSonarSettingsCache::RangeFigure() {
  // A speed figure of 0.5 gives 15; a non-finite one gives 20, the same as 1.0.
  const float f = ChartRecord(SetupIndex()).ChartSpeedFloat;
  return std::isfinite(f) ? RoundFloatToInt(10.0f * f + 10.0f) : 20;
}

bool tSonarSettingsCache::AutoSensitivity(int32_t chartSlot) {
  tSonarGainSettings record;
  // Only the two low bits pick the record, so chart slot 5 reads that of slot 1.
  tPackageSonar().ReadSetting6(int16_t(chartSlot & 3), int16_t(SetupIndex()), record);
  return record.AutoSensitivity;
}

int32_t tSonarSettingsCache::TransducerKind(int32_t) {
  int32_t transducer = kSonarDefaultTransducer;
  tPackageSonar().ReadSetting72(transducer);
  return TransducerTable[FindTransducerIndex(transducer)].Id;
}

bool tSonarSettingsCache::AutoRange() { return ChartRecord(SetupIndex()).AutoRange; }

bool tSonarSettingsCache::ImagingAutoRange() { return ChannelRecord(SetupIndex()).Imaging.AutoRange; }

float tSonarSettingsCache::ImagingRange() {
  {
    tLockScope lock(lock_);
    if (imagingKept_) return imagingLower_;
  }
  return DisplayRange();
}

bool tSonarSettingsCache::IsDebugTuning() { return GetStartMode() == kTuningStartMode; }

float tSonarSettingsCache::StretchedLower() {
  tLockScope lock(lock_);
  return stretched_;
}

bool tSonarSettingsCache::WriteRange(float x, float y) {
  // Equal or reversed limits are refused like non-finite ones, before anything is kept or written.
  if (!std::isfinite(x) || !std::isfinite(y) || !(y > x)) return false;
  const float b = ScaleSonarSpan471To480(x, y);
  const int32_t setup = SetupIndex();
  tPackageSonar sonar;
  tSonarChartSettings record;
  sonar.ReadSetting7(setup, record);
  const float middle = record.UpperLimit + (record.LowerLimit - record.UpperLimit) * 0.5f;
  {
    tLockScope lock(lock_);
    stretched_ = b;
  }
  // StretchedLower already reports b by now, even when this leaves the record unwritten and posts
  // no redraw.
  if (b == middle) return false;
  record.LowerLimit = record.UpperLimit + 2.0f * (b - record.UpperLimit);
  record.UpperLimit = x;
  sonar.WriteSetting7(setup, record, true);
  {
    tLockScope lock(lock_);
    lower_ = y;
    far_ = record.LowerLimit;
  }
  tPackageEventGenerator().PostRedrawEvent(kChartRangeRedraw);
  return true;
}

bool tSonarSettingsCache::SetChartRange(float upper, float lower) { return WriteRange(upper, lower); }

bool tSonarSettingsCache::SetImagingChartRange(float upper, float lower, bool writeRecord) {
  bool changed = false;
  {
    tLockScope lock(lock_);
    changed = !imagingKept_ || imagingUpper_ != upper || imagingLower_ != lower;
    imagingUpper_ = upper;
    imagingLower_ = lower;
    imagingKept_ = true;
  }
  // WriteRange posts its own redraw when it writes, so the changed flag counts only without
  // writeRecord.
  if (writeRecord) return WriteRange(upper, lower);
  if (changed) tPackageEventGenerator().PostRedrawEvent(kChartRangeRedraw);
  return false;
}

tSonarSettingsCache& SonarSettingsCache() {
  static tSonarSettingsCache cache;
  return cache;
}
