#include "n2k/Vekt2kParams.h"

#include <bit>

#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"
#include "kernel/Maths.h"
#include "n2k/Vekt2k.h"

void tVekt2kParams::SetSource(int32_t index, const tVekt2kName& name, uint8_t instance) {
  if (tVekt2k* node = GetNmea2000Node()) node->SetSelectedSource(index, name, instance);
}

void tVekt2kParams::LoadCalibrations() {
  tNetworkSettings167 record;
  tPackageEventGenerator().LoadNetworkSettings167(record);
  // The record keeps its floats as their bit patterns.
  calibrations_.SpeedPercent = record.First;
  calibrations_.WaterTemperatureOffset = std::bit_cast<float>(record.Values[0]);
  calibrations_.DepthOffset = std::bit_cast<float>(record.Values[1]);
  calibrations_.WindAngleOffset = record.Shorts[0];
  calibrations_.HeadingOffset = record.Shorts[1];
  calibrations_.ThirdAngleOffset = record.Shorts[2];
  calibrations_.PressureOffset = std::bit_cast<float>(record.Last);
}

uint16_t tVekt2kParams::SpeedCalibration() const {
  return static_cast<uint16_t>(calibrations_.SpeedPercent * 100u);
}

float tVekt2kParams::HeadingOffset() const {
  return static_cast<float>(calibrations_.HeadingOffset * kRadiansPerDegree);
}

float tVekt2kParams::WindAngleOffset() const {
  return static_cast<float>(calibrations_.WindAngleOffset * kRadiansPerDegree);
}

tVekt2kParams& GetNmea2000Params() {
  static tVekt2kParams* params = new tVekt2kParams;  // lives for the whole run
  return *params;
}
