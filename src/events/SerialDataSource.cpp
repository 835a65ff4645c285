#include "events/SerialDataSource.h"

#include "alarms/RaiseAlarm.h"
#include "events/EventGenerator.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "plotter/MapSettings.h"

namespace {
constexpr int32_t kAlarmHeadingLost = 37;
constexpr int32_t kHeadingLostPhrase = 1498;
constexpr int32_t kHeadingLostDetailPhrase = 1497;
constexpr int32_t kRegisteredItems[] = {27, 28, 29};
}  // namespace

tSerialDataSource::tSerialDataSource() {
  HeadingDue = GetMilliseconds();
  for (int32_t type : kRegisteredItems)
    Source.Readings.Add(tDataValue(tDataIdent{type, 0, 0, 0}, false, 0.0));
}

void tSerialDataSource::SetHeading(int32_t degrees) {
  tLockScope lock(EventGenerator().Lock);
  Heading = degrees;
  HeadingValid = 1;
  HeadingDue = GetMilliseconds() + kHeadingTimeoutMs;
  // The reading in radians, as every reading of the heading item is kept.
  Source.Readings.Update(tDataValue(tDataIdent{kHeadingItem, 0, 0, 0}, true, degrees * kRadiansPerDegree));
}

void tSerialDataSource::Tick() {
  const uint32_t now = GetMilliseconds();
  // Read before the lock, as the serial server writes them under it.
  if (HeadingValid == 0 || int32_t(now - HeadingDue) < 0) return;
  tString text;
  int32_t chartInstance = 0;
  {
    tLockScope lock(EventGenerator().Lock);
    tDataValue* heading = Source.Readings.FindStored(tDataIdent{kHeadingItem, 0, 0, 0});
    if (heading != nullptr) {
      heading->Value = 0.0;
      heading->SetValid(false);
    }
    HeadingValid = 0;
    const int32_t language = tEventGenerator::ChosenLanguage();
    text = tString(GetPhrase(kHeadingLostPhrase, language)) + tString("  ") +
           tString(GetPhrase(kHeadingLostDetailPhrase, language));
    chartInstance = tPackageEventGenerator::GetChartCursor().Instance;
  }
  RaiseAlarmEx(kAlarmHeadingLost, text);
  // Written back unchanged, so that the chart page draws again without the
  // heading.
  tChartWindowOptions options;
  if (GetChartWindowOptions(chartInstance, options)) PutChartWindowOptions(chartInstance, options);
}
