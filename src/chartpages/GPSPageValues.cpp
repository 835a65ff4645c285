/*
 * Copies the navigation state once and turns such values into the figures and texts of the GPS
 * pages. ReadGPSPageSnapshot supplies the copy, whose View feeds the two signal averages; the bar
 * height, error text and key steps work on plain arguments. Nothing here keeps state between
 * calls, so a page must take a new snapshot to see newer data.
 */
#include "chartpages/GPSPageValues.h"

#include <algorithm>

#include "events/EventGenerator.h"
#include "format/Units.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"

namespace {

constexpr int32_t kDistanceSelectors = 3;
constexpr double kLargestError = 9999.49;
constexpr double kLargestWithDecimal = 99.9;
constexpr int32_t kStrongestCount = 4;

// Anything out of range becomes 1, nautical, not the nearest end: -1 and 7 both give 1.
int32_t ClampSelector(int32_t selector) {
  return selector >= 0 && selector < kDistanceSelectors ? selector : 1;
}

// Bounds the loops to the 13 records kept, whatever the count says: 16 gives 13, -2 gives 0.
int32_t ShownSatellites(const tSatelliteView& view) { return std::clamp(view.Count, 0, kGPSSatelliteCount); }

}  // namespace

tGPSPageSnapshot ReadGPSPageSnapshot() {
  tEventGenerator& generator = EventGenerator();
  tGPSPageSnapshot snapshot;
  {
    tLockScope lock(generator.Lock);
    const tGPSKV& navigation = generator.Navigation;
    snapshot.Fix = navigation.Current.Fix;
    snapshot.SatellitesInView = navigation.SatellitesInView;
    std::copy(std::begin(navigation.SatelliteTracks), std::end(navigation.SatelliteTracks), snapshot.Tracks);
    std::copy(std::begin(navigation.Satellites), std::end(navigation.Satellites), snapshot.Channels);
    snapshot.Dops = navigation.Dops;
    snapshot.LocalTime = navigation.CurrentDate;
  }
  // Read after the lock's scope has ended, so the phase is not part of the locked copy.
  snapshot.Blink = generator.BlinkPhase();
  return snapshot;
}

int32_t SignalBarHeight(int32_t space, int32_t snr) {
  // Multiplies before dividing, or integer division would lose the scale: space 70 and ratio 32
  // give 70 * 17 / 35 = 34, while 17 / 35 alone is 0.
  const int32_t height = space * (snr - kSignalBarFloor) / kSignalBarRange;
  if (height < 0) return -1;
  return std::min(height, space);
}

const tGPSSatellite* FindChannel(const tGPSSatellite* channels, int16_t prn) {
  if (!channels) return nullptr;
  for (int32_t i = 0; i < kGPSSatelliteCount; ++i)
    if (channels[i].SatelliteNumber == prn) return &channels[i];
  return nullptr;
}

float StrongestFourAverage(const tSatelliteView& view) {
  int32_t strongest[kStrongestCount] = {};
  const int32_t shown = ShownSatellites(view);
  for (int32_t k = 0; k < shown && view.Tracks && view.Channels; ++k)
    for (int32_t i = 0; i < kGPSSatelliteCount; ++i) {
      if (view.Channels[i].SatelliteNumber != view.Tracks[k].SatelliteNumber) continue;
      // The offer replaces the weakest of the four when it is stronger.
      int32_t* weakest = std::min_element(std::begin(strongest), std::end(strongest));
      if (view.Channels[i].SignalToNoiseRatio > *weakest) *weakest = view.Channels[i].SignalToNoiseRatio;
    }
  int32_t sum = 0;
  for (int32_t value : strongest) sum += value;
  // Divides by four even when fewer satellites report: ratios 40 and 30 alone give 70 * 0.25 =
  // 17.5.
  return float(sum) * 0.25f;
}

float OverallAverage(const tSatelliteView& view) {
  // The unit sums in 16 bits.
  int16_t sum = 0;
  int32_t counted = 0;
  const int32_t shown = ShownSatellites(view);
  for (int32_t i = 0; i < shown && view.Channels; ++i) {
    const int16_t snr = view.Channels[i].SignalToNoiseRatio;
    // Skipped entries are not counted either, so silent channels do not pull the average down.
    if (snr <= 0) continue;
    sum = int16_t(sum + snr);
    ++counted;
  }
  return counted == 0 ? 0.0f : float(sum) / float(counted);
}

tString PositionErrorText(double feet, int32_t selector, int32_t language) {
  selector = ClampSelector(selector);
  // Converts by way of nautical miles; for selector 0 the two factors cancel and the feet come
  // back.
  const double value = feet / SmallUnitsPerNauticalMile(0) * SmallUnitsPerNauticalMile(selector);
  tString text;
  if (value > kLargestError || value == 0.0)
    text = tString("---");
  else if (value > kLargestWithDecimal)
    text = tString(RoundToInt(value), false);
  else
    text = tString(value, 1);
  text.AppendChar(' ');
  text.Append(tString(GetPhrase(SmallUnitPhrase(selector), language)));
  return text;
}

int32_t SpeedStep(int32_t presses) { return presses < 5 ? 1 : presses < 10 ? 10 : 50; }
int32_t CourseStep(int32_t presses) { return presses < 5 ? 1 : presses < 10 ? 2 : 5; }

int32_t SpeedUp(int32_t speed, int32_t step) {
  // With step 10, 47 gives 47 + (10 - 7) = 50 and 50 gives 60; 999 with step 50 reaches 1000 and
  // is held at 999.
  return std::clamp(speed + (step - speed % step), 0, kSimulatorMaxSpeed);
}

int32_t SpeedDown(int32_t speed, int32_t step) {
  const int32_t rest = speed % step;
  // With step 10, 47 drops its rest to 40, and 40 drops a full step to 30.
  return std::clamp(speed - (rest == 0 ? step : rest), 0, kSimulatorMaxSpeed);
}

int32_t TurnCourse(int32_t degrees, int32_t step) {
  // A negative step turns the other way. One correction is enough while degrees is in 0..359 and
  // the step is below a full turn: 358 + 5 gives 3, 2 - 5 gives 357.
  int32_t turned = degrees + step;
  if (turned >= 360) turned -= 360;
  if (turned < 0) turned += 360;
  return turned;
}

double SpeedFactor(int32_t selector) { return UnitsPerKnot(ClampSelector(selector)); }

tPositionFormat MakePositionFormat(int32_t language) {
  tPositionFormatSettings settings;
  ReadPositionFormatSettings(settings);
  tUnitOptions units;
  LoadUnitOptions(units);
  return PositionFormatFrom(settings, units, language);
}
