#pragma once
// The layouts of the PGNs the NMEA 2000 node builds and parses: the
// proprietary PGNs of the unit's makers (65287, 65290, 65291, 65293,
// 130818, 130828, 130856) and the standard ones it exchanges (128267,
// 129540, 130074). Each builder is a transmit registration's fill callback
// that reads the registration's record (Data); each parser writes a record
// from a received message and reads nothing past the message's length.
//
// Plain functions over the caller's records, on the stack's thread.

#include <cstddef>
#include <cstdint>

#include "n2k/stack/N2kTypes.h"

// The two bytes a proprietary PGN of a maker begins with: the 11-bit
// manufacturer code, two reserved bits and industry group 4. The unit
// writes the reserved bits as 0 with code 140 and as 1 with the others.
struct tN2kMakerHeader {
  uint16_t ManufacturerCode;
  uint8_t Bytes[2];
};
inline constexpr tN2kMakerHeader kN2kMakerHeaders[] = {
    {140, {0x8C, 0x80}},
    {275, {0x13, 0x99}},
    {1857, {0x41, 0x9F}},
};
// The manufacturer code of a received proprietary message; 0xFFFF when it
// is shorter than two bytes.
uint16_t N2kManufacturerCode(const N2kMsg* message);

// The 8-byte command records of 65287, 65290, 65291 and 65293 are the bytes
// the device proxies fill; the builders take them as they stand.
void N2kFillPgn65287(N2kTransmitRegistration* registration, N2kMsg* message);
void N2kFillPgn65290(N2kTransmitRegistration* registration, N2kMsg* message);
void N2kFillPgn65291(N2kTransmitRegistration* registration, N2kMsg* message);
void N2kFillPgn65293(N2kTransmitRegistration* registration, N2kMsg* message);

// 65291 and 65293 as received (the node's fields a, b, ...).
struct N2kPgn65291 {
  uint8_t A;
  uint8_t B;  // 2 bits
  bool operator==(const N2kPgn65291&) const = default;
};
struct N2kPgn65293 {
  uint8_t A;  // the device's address
  uint8_t B;  // the command code
  uint8_t C;  // 4 bits
  uint8_t D;  // 2 bits
  uint8_t E;
  uint8_t F;  // 4 bits
  uint8_t G;  // 4 bits
  uint8_t H;  // 4 bits
  bool operator==(const N2kPgn65293&) const = default;
};
void N2kParsePgn65291(const N2kMsg* message, N2kPgn65291* record);
void N2kParsePgn65293(const N2kMsg* message, N2kPgn65293* record);

// 128267 water depth.
struct N2kWaterDepth {
  uint8_t Sid;
  uint32_t Depth;  // 0.01 m
  int16_t Offset;  // 0.001 m
  bool operator==(const N2kWaterDepth&) const = default;
};
static_assert(offsetof(N2kWaterDepth, Depth) == 4 && offsetof(N2kWaterDepth, Offset) == 8);
void N2kParsePgn128267(const N2kMsg* message, N2kWaterDepth* record);

// 129540 GNSS satellites in view; at most 12 are kept.
struct N2kSatellite {
  uint8_t Prn;
  int16_t Elevation;      // 0.0001 rad
  uint16_t Azimuth;       // 0.0001 rad
  uint16_t Snr;           // 0.01 dB
  int32_t RangeResidual;  // 1e-5 m
  uint8_t Status;         // 4 bits
  bool operator==(const N2kSatellite&) const = default;
};
static_assert(sizeof(N2kSatellite) == 16 && offsetof(N2kSatellite, Status) == 12);
struct N2kSatellitesInView {
  static constexpr int kSatellites = 12;
  uint8_t Sid;
  uint8_t Mode;   // 2 bits
  uint8_t Count;  // the satellites unpacked; 253 and above as received, the list untouched
  N2kSatellite Satellites[kSatellites];
  bool operator==(const N2kSatellitesInView&) const = default;
};
static_assert(offsetof(N2kSatellitesInView, Satellites) == 4);
void N2kParsePgn129540(const N2kMsg* message, N2kSatellitesInView* record);

// 130074 waypoint list with names and positions; at most 17 items.
struct N2kWaypointItem {
  uint16_t Identifier;
  uint8_t Encoding;    // 1 8-bit text, 0 16-bit units
  uint8_t TextLength;  // in bytes
  uint8_t Text[64];    // parsed: followed by a NUL (two for 16-bit units)
  int32_t Latitude;    // 1e-7 degree
  int32_t Longitude;
  bool operator==(const N2kWaypointItem&) const = default;
};
static_assert(sizeof(N2kWaypointItem) == 76 && offsetof(N2kWaypointItem, Latitude) == 68);
struct N2kWaypointList {
  static constexpr int kItems = 17;
  uint16_t StartIdentifier;
  uint16_t Items;  // built: those to send; parsed: those unpacked
  uint16_t ValidItems;
  uint16_t DatabaseId;
  N2kWaypointItem List[kItems];
  bool operator==(const N2kWaypointList&) const = default;
};
static_assert(offsetof(N2kWaypointList, List) == 8);
void N2kFillPgn130074(N2kTransmitRegistration* registration, N2kMsg* message);
void N2kParsePgn130074(const N2kMsg* message, N2kWaypointList* record);

// 130818: a count, three bytes and up to 218 bytes of payload.
struct N2kPgn130818 {
  static constexpr uint8_t kPayload = 218;
  uint8_t Count;
  uint8_t A;
  uint8_t B;
  uint8_t C;  // 2 bits
  uint8_t Payload[kPayload];
  bool operator==(const N2kPgn130818&) const = default;
};
void N2kFillPgn130818(N2kTransmitRegistration* registration, N2kMsg* message);
void N2kParsePgn130818(const N2kMsg* message, N2kPgn130818* record);

// 130828: 8 bytes sent twice, the second time combined by exclusive-or
// with kN2kCheckBlockKey; the builder also keeps that check block.
struct N2kPgn130828 {
  uint8_t Target;  // 255: nothing pending
  uint8_t Spare[7];
  uint8_t Data[8];
  uint8_t Check[8];
  bool operator==(const N2kPgn130828&) const = default;
};
extern const uint8_t kN2kCheckBlockKey[8];
void N2kFillPgn130828(N2kTransmitRegistration* registration, N2kMsg* message);

// 130856: two bytes and an 8-bit text.
struct N2kPgn130856 {
  static constexpr uint8_t kText = 217;
  uint8_t A;
  uint8_t B;
  uint8_t TextLength;
  uint8_t Spare;
  uint8_t Text[kText];
  bool operator==(const N2kPgn130856&) const = default;
};
void N2kFillPgn130856(N2kTransmitRegistration* registration, N2kMsg* message);
