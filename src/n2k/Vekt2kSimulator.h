#pragma once
// The node's data simulator: a boat moving through a current under a
// slowly veering wind, with depth, water temperature, position, time and a
// row of engine and tank style values, all wandering at random within fixed
// bounds, published as the data values of a simulated source in the node's
// data-source table, like a bus device's.
//
// The display node owns one; it starts when the node's settings keep it
// enabled or demo mode begins (Vekt2kEnableSimulatorSource: a flag that the
// node takes at its start or its next step). Step runs on the "Vekt2k"
// task inside the node's step, under the NMEA 2000 host lock, and takes no
// other lock (its random numbers are its own).

#include <cstdint>

#include "kernel/Random.h"
#include "n2k/Vekt2kDeviceList.h"

class tVekt2k;

// The simulator's values, in the order of its table.
enum eSimValue : int32_t {
  kSimWaterSpeed,  // m/s
  kSimHeading,     // degrees
  kSimDepth,       // m
  kSimWaterTemperature,
  kSimDrift,
  kSimSet,  // degrees
  kSimTrueWindDirection,
  kSimTrueWindSpeed,  // knots
  kSimTrueWindAngle,
  kSimApparentWindSpeed,
  kSimApparentWindAngle,
  kSimNorthing,  // Mercator metres
  kSimEasting,
  kSimCourse,  // degrees
  kSimSpeedOverGround,
  kSimTimeOfDay,  // s
  kSimDate,       // days since 2000-01-01
  kSimValueA,
  kSimDistance,  // m
  kSimDistanceStep,
  kSimBearing,
  kSimOffset,
  kSimValueB,
  kSimConstant10,
  kSimLevel1,
  kSimLevel2,
  kSimCounter,
  kSimConstant100,
  kSimValueC,
  kSimD1,
  kSimD2,
  kSimD3,
  kSimD4,
  kSimE1,
  kSimE2,
  kSimE3,
  kSimE4,
  kSimF1,
  kSimF2,
  kSimLevelG,
  kSimValueCount,
};

// How a value becomes the data value it is published as.
enum eSimConversion : uint8_t {
  kSimAsIs,
  kSimMetresPerSecondToKnots,
  kSimDegreesToRadians,
  kSimMetresToFeet,
  kSimMetresToNauticalMiles,
  kSimWindAngle,  // +360 degrees first when negative, then radians
  kSimNotPublished,
};

struct tSimRow {
  eSimValue Value;
  double Reset;
  int32_t DataType;  // -1: not published on its own
  uint8_t Modifier;
  eSimConversion Conversion;
};

inline constexpr int32_t kSimStartNorthing = 6539800;
inline constexpr int32_t kSimStartEasting = -184880;

inline constexpr tSimRow kSimTable[kSimValueCount] = {
    {kSimWaterSpeed, 5, 30, 1, kSimMetresPerSecondToKnots},
    {kSimHeading, 0, 54, 0, kSimDegreesToRadians},
    {kSimDepth, 10, 33, 0, kSimMetresToFeet},
    {kSimWaterTemperature, 20, 31, 0, kSimAsIs},
    {kSimDrift, 1, 127, 0, kSimAsIs},
    {kSimSet, 150, 126, 0, kSimDegreesToRadians},
    {kSimTrueWindDirection, 280, 76, 0, kSimDegreesToRadians},
    {kSimTrueWindSpeed, 8, 79, 0, kSimAsIs},
    {kSimTrueWindAngle, 0, 77, 0, kSimWindAngle},
    {kSimApparentWindSpeed, 0, 80, 0, kSimAsIs},
    {kSimApparentWindAngle, 0, 78, 0, kSimWindAngle},
    {kSimNorthing, kSimStartNorthing, -1, 0, kSimNotPublished},
    {kSimEasting, kSimStartEasting, -1, 0, kSimNotPublished},
    {kSimCourse, 0, 5, 0, kSimDegreesToRadians},
    {kSimSpeedOverGround, 0, 30, 0, kSimMetresPerSecondToKnots},
    {kSimTimeOfDay, 0, 25, 0, kSimAsIs},
    {kSimDate, 4217, 139, 0, kSimAsIs},
    {kSimValueA, 0, 83, 0, kSimDegreesToRadians},
    {kSimDistance, 5000, 125, 0, kSimMetresToNauticalMiles},
    {kSimDistanceStep, 5, -1, 0, kSimNotPublished},
    {kSimBearing, 0, 6, 0, kSimDegreesToRadians},
    {kSimOffset, 0, 9, 0, kSimAsIs},
    {kSimValueB, 0, 58, 0, kSimDegreesToRadians},
    {kSimConstant10, 10, 124, 0, kSimAsIs},
    {kSimLevel1, 85, 156, 0, kSimAsIs},
    {kSimLevel2, 85, 155, 0, kSimAsIs},
    {kSimCounter, 50000, 72, 0, kSimAsIs},
    {kSimConstant100, 100, 37, 0, kSimAsIs},
    {kSimValueC, 3000, 36, 0, kSimAsIs},
    {kSimD1, 1200, 38, 0, kSimAsIs},
    {kSimD2, 20, 39, 0, kSimAsIs},
    {kSimD3, 50, 40, 0, kSimAsIs},
    {kSimD4, 50, 41, 0, kSimAsIs},
    {kSimE1, 20, 157, 0, kSimAsIs},
    {kSimE2, 30, 158, 0, kSimAsIs},
    {kSimE3, 30, 159, 0, kSimAsIs},
    {kSimE4, 40, 160, 0, kSimAsIs},
    {kSimF1, 50, 52, 0, kSimAsIs},
    {kSimF2, 50, 53, 0, kSimAsIs},
    {kSimLevelG, 90, 161, 0, kSimAsIs},
};

// The simulated source's NAME and address. Its own NAME, beside the
// markers of the selected-source records (all ones: the unit itself; low
// 0xFFFFFFFE: the automatic choice; 0: none), so that choosing the
// simulator on the pick page is kept as the simulator and not read back as
// the automatic choice. Industry group 7 and manufacturer code 2047 are
// no bus device's.
inline constexpr tVekt2kName kSimulatorName{0xFFFFFFFD, 0xFFFFFFFF};
inline constexpr uint8_t kSimulatorAddress = 255;

class tVekt2kSimulator {
public:
  explicit tVekt2kSimulator(tVekt2k* node);

  // Every value back to its reset value; runs from now.
  void Start();
  void Stop() { running_ = false; }
  bool Running() const { return running_; }
  // One step of the walk, then every value published. Nothing while not
  // running, nor when no time passed since the last step.
  void Step();
  // The walk without the clock or the table (tests: dt in seconds).
  void Advance(double dt);
  void Publish();

  double Value(eSimValue v) const { return values_[v]; }
  void SetValue(eSimValue v, double value) { values_[v] = value; }
  // Tests: a fixed draw instead of random numbers (0..1 over each range).
  void FixDraws(double fraction) { fixedDraw_ = fraction; }

private:
  double Uniform(double low, double high);
  void Walk(eSimValue v, double step, double low, double high);
  void WalkWrapped(eSimValue v, double step);

  tVekt2k* node_;
  bool running_ = false;
  double values_[kSimValueCount] = {};
  uint32_t lastStep_ = 0;
  double windPhase_ = 0.0;
  double fixedDraw_ = -1.0;
  tRandomState random_;
};

// Demo mode's switch: the simulator source enabled, on the running node
// at once (its next step), else when the node starts.
void Vekt2kEnableSimulatorSource();
bool Vekt2kSimulatorSourceEnabled();
// Whether the switch was set since the node last took it.
bool Vekt2kTakeSimulatorSourceRequest();
