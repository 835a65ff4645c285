#pragma once
// Plain unpack functions for the messages the node's receive handlers take:
// each copies the message's fields, in message order, into a record whose
// multi-byte members are aligned to their size, and masks the bit fields.
// Values stay in the bus's units and "not available" codes; a field the
// message is too short for reads as not available. The handlers convert.
//
// Plain functions over the caller's records, on the stack's thread.

#include <cstdint>

#include "n2k/stack/N2kTypes.h"

// 127250 vessel heading (0.0001 rad).
struct N2kVesselHeading {
  uint8_t Sid;
  uint16_t Heading;
  int16_t Deviation;
  int16_t Variation;
  uint8_t Reference;  // 2 bits: 0 true, 1 magnetic
  bool operator==(const N2kVesselHeading&) const = default;
};

// 127251 rate of turn (3.125e-8 rad/s).
struct N2kRateOfTurn {
  uint8_t Sid;
  int32_t Rate;
  bool operator==(const N2kRateOfTurn&) const = default;
};

// The attitude record (yaw, pitch, roll; 0.0001 rad): 130310's layout with
// signed fields.
struct N2kAttitude {
  uint8_t Sid;
  int16_t Yaw;
  int16_t Pitch;
  int16_t Roll;
  bool operator==(const N2kAttitude&) const = default;
};

// The rudder record (0.0001 rad).
struct N2kRudder {
  uint8_t Instance;
  uint8_t DirectionOrder;  // 4 bits
  int16_t AngleOrder;
  int16_t Position;
  bool operator==(const N2kRudder&) const = default;
};

// 128259 speed (0.01 m/s).
struct N2kSpeed {
  uint8_t Sid;
  uint16_t WaterReferenced;
  uint16_t GroundReferenced;
  uint8_t WaterReferenceType;
  bool operator==(const N2kSpeed&) const = default;
};

// 129025 position, rapid update (1e-7 degree).
struct N2kPositionRapid {
  int32_t Latitude;
  int32_t Longitude;
  bool operator==(const N2kPositionRapid&) const = default;
};

// 129026 course and speed over ground, rapid update.
struct N2kCogSogRapid {
  uint8_t Sid;
  uint8_t Reference;  // 2 bits
  uint16_t Cog;       // 0.0001 rad
  uint16_t Sog;       // 0.01 m/s
  bool operator==(const N2kCogSogRapid&) const = default;
};

// 129029 GNSS position data; at most 18 reference stations are kept.
struct N2kReferenceStation {
  uint8_t Type;  // 4 bits
  uint16_t Id;   // 12 bits
  uint16_t Age;  // 0.01 s
  bool operator==(const N2kReferenceStation&) const = default;
};
struct N2kGnssPosition {
  static constexpr int kStations = 18;
  uint8_t Sid;
  uint16_t Date;      // days since 1970
  uint32_t Time;      // 0.0001 s since midnight
  int64_t Latitude;   // 1e-16 degree
  int64_t Longitude;  // 1e-16 degree
  int64_t Altitude;   // 1e-6 m
  uint8_t GnssType;   // 4 bits
  uint8_t Method;     // 4 bits
  uint8_t Integrity;  // 2 bits
  uint8_t Satellites;
  int16_t Hdop;               // 0.01
  int16_t Pdop;               // 0.01
  int32_t GeoidalSeparation;  // 0.01 m
  uint8_t ReferenceStations;  // the stations unpacked
  N2kReferenceStation Stations[kStations];
  bool operator==(const N2kGnssPosition&) const = default;
};

// 129539 GNSS DOPs (0.01).
struct N2kGnssDops {
  uint8_t Sid;
  uint8_t DesiredMode;  // 3 bits
  uint8_t ActualMode;   // 3 bits
  int16_t Hdop;
  int16_t Vdop;
  int16_t Tdop;
  bool operator==(const N2kGnssDops&) const = default;
};

// The wind record (0.01 m/s, 0.0001 rad).
struct N2kWindData {
  uint8_t Sid;
  uint16_t Speed;
  uint16_t Angle;
  uint8_t Reference;  // 3 bits
  bool operator==(const N2kWindData&) const = default;
};

// 130310 environmental parameters (0.01 K, 1 hPa).
struct N2kEnvironment130310 {
  uint8_t Sid;
  uint16_t WaterTemperature;
  uint16_t OutsideTemperature;
  uint16_t Pressure;
  bool operator==(const N2kEnvironment130310&) const = default;
};

// 130311 environmental parameters.
struct N2kEnvironment130311 {
  uint8_t Sid;
  uint8_t TemperatureSource;  // 6 bits
  uint8_t HumiditySource;     // 2 bits
  uint16_t Temperature;       // 0.01 K
  int16_t Humidity;           // 0.004 %
  uint16_t Pressure;          // 1 hPa
  bool operator==(const N2kEnvironment130311&) const = default;
};

// 130312 temperature (0.01 K).
struct N2kTemperature {
  uint8_t Sid;
  uint8_t Instance;
  uint8_t Source;
  uint16_t ActualTemperature;
  bool operator==(const N2kTemperature&) const = default;
};

// 65285, the maker's temperature: what follows the manufacturer field.
struct N2kProprietaryTemperature {
  uint8_t Source;
  uint16_t Temperature;  // 0.01 K
  bool operator==(const N2kProprietaryTemperature&) const = default;
};

void N2kUnpack127250(const N2kMsg* message, N2kVesselHeading* record);
void N2kUnpack127251(const N2kMsg* message, N2kRateOfTurn* record);
void N2kUnpackAttitude(const N2kMsg* message, N2kAttitude* record);
void N2kUnpackRudder(const N2kMsg* message, N2kRudder* record);
void N2kUnpack128259(const N2kMsg* message, N2kSpeed* record);
void N2kUnpack129025(const N2kMsg* message, N2kPositionRapid* record);
void N2kUnpack129026(const N2kMsg* message, N2kCogSogRapid* record);
void N2kUnpack129029(const N2kMsg* message, N2kGnssPosition* record);
void N2kUnpack129539(const N2kMsg* message, N2kGnssDops* record);
void N2kUnpackWind(const N2kMsg* message, N2kWindData* record);
void N2kUnpack130310(const N2kMsg* message, N2kEnvironment130310* record);
void N2kUnpack130311(const N2kMsg* message, N2kEnvironment130311* record);
void N2kUnpack130312(const N2kMsg* message, N2kTemperature* record);
void N2kUnpack65285(const N2kMsg* message, N2kProprietaryTemperature* record);
