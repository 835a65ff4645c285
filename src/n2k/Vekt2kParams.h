#pragma once
// The node's side of the settings shared between displays.
//
// LEAST VERSION, until the shared settings are built here: the group manager
// asks the node to announce the unit's changed settings (there is no cache
// to compare against yet, so nothing is announced), and a chosen source is
// stored in the node's selected-source records, not yet announced. The
// calibrations of record 167 that the receive handlers apply are kept here.
//
// PublishChanges: any task, it touches no state. SetSource: takes the NMEA
// 2000 host lock (through the node). The calibrations are loaded and read
// under the host lock.

#include <cstdint>

struct tVekt2kName;

// Record 167: the sensors' calibrations.
struct tVekt2kCalibrations {
  uint16_t SpeedPercent = 100;
  float WaterTemperatureOffset = 0.0f;  // degrees Celsius
  float DepthOffset = 0.0f;             // feet
  int16_t WindAngleOffset = 0;          // whole degrees
  int16_t HeadingOffset = 0;            // whole degrees
  int16_t ThirdAngleOffset = 0;         // whole degrees
  float PressureOffset = 0.0f;          // inches of mercury
};

class tVekt2kParams {
public:
  void PublishChanges() {}
  // Stores {index, NAME, instance} as selected-source record index.
  void SetSource(int32_t index, const tVekt2kName& name, uint8_t instance);

  // Reads record 167 (its defaults when absent).
  void LoadCalibrations();
  const tVekt2kCalibrations& Calibrations() const { return calibrations_; }
  // What the handlers apply: the speed calibration as percent x 100 in 16
  // bits, the offsets in the stored units, the angles in radians.
  uint16_t SpeedCalibration() const;
  float WaterTemperatureOffset() const { return calibrations_.WaterTemperatureOffset; }
  float HeadingOffset() const;
  float WindAngleOffset() const;
  float PressureOffset() const { return calibrations_.PressureOffset; }

private:
  tVekt2kCalibrations calibrations_;
};

// The node's parameters object (lives for the whole run).
tVekt2kParams& GetNmea2000Params();
