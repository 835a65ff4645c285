#pragma once
// The chart page's two settings records, one slot per chart page instance
// 0..3 (the page itself uses slot 0): record 29, the page's state (range,
// cursor, view centre, page mode and what a mode restores when it ends),
// and record 30, the chart window options (range rings, automatic range,
// course-over-ground extension, orientation). About thirty places outside
// the page read and write them to steer it, the plotter's own layers among
// them, which is why they are kept here, below the page.
//
// A read of a missing record, or of one that ends early, gives the defaults
// and stores them (record 30 is committed at once, record 29 only stored).
// What a read hands out is bounded: a range that is not a positive finite
// number is the default, a mode outside 0..11 and an orientation outside
// 0..4 are 0, a route slot outside 0..99 and a point index outside 0..99
// are -1, and an extension length that is not a finite number of at least 0
// is 0 (no extension).
//
// Any task; every call builds its own data-storage proxy, whose lock guards
// the stored bytes.

#include <cstdint>

#include "kernel/MercatorPoint.h"

class tSerialize;

inline constexpr int32_t kChartViewInstances = 4;
inline constexpr int32_t kMapSettingsId = 29;
inline constexpr int32_t kChartWindowOptionsId = 30;

// Page modes (mode of record 29).
inline constexpr int32_t kChartPageModeCount = 12;
enum eChartPageMode : int32_t {
  kChartModeNormal = 0,
  kChartModeMeasure = 1,
  kChartModeBuildRoute = 2,
  kChartModeShowRoute = 3,
  kChartModeShowWaypoint = 4,
  kChartModeMoveWaypoint = 5,
  kChartModeBuildRouteFromList = 6,
  kChartModeShowTrail = 7,
  kChartModeShowRoutePoint = 8,
  kChartModeShowListedWaypoint = 9,
  kChartModeShowFoundArea = 10,
  kChartModeShowFound = 11,
};

// Orientations (orientation of record 30).
enum eChartOrientation : int32_t {
  kNorthUp = 0,
  kCourseUp = 1,
  kDestinationUp = 2,
  kHeadingUp = 3,
  kPerspective = 4,
};
inline constexpr int32_t kChartOrientationCount = 5;

// 3000 and 4000 statute miles in metres.
inline constexpr double kDefaultChartRange = 4828032.000014863;
inline constexpr double kDefaultSavedChartRange = 6437376.000019817;
// Route slots and route point indexes of record 29 lie in 0..99.
inline constexpr int16_t kChartRouteTableSize = 100;

// Record 29, fields in memory order.
struct tMapSettings {
  double range = kDefaultChartRange;  // horizontal span of the view, metres
  bool cursorActive = false;
  tMercatorPoint cursorPosition;
  tMercatorPoint movedPosition;   // a waypoint being moved (mode 5)
  bool cursorRecallable = false;  // switched off from the menu, which offers it back
  tMercatorPoint viewCentre;
  int32_t mode = kChartModeNormal;  // stored as int16
  bool measureAnchorSet = false;
  tMercatorPoint measureAnchor;
  int16_t routeSlot = -1;
  int16_t routePointIndex = -1;
  int32_t returnGroup = 0;    // the page a mode returns to (stored as int16)
  int32_t returnVariant = 0;  // and its variant (stored as int16)
  double savedRange = kDefaultSavedChartRange;
  bool savedCursorActive = false;
  tMercatorPoint savedCursorPosition;
  tMercatorPoint savedViewCentre;
  int16_t spare1 = 0;
  int16_t spare2 = 0;
  int16_t spare3 = 1;

  bool operator==(const tMapSettings&) const = default;
};

// Record 30, fields in memory order. The bytes the page does not read are
// kept as stored for their readers elsewhere.
struct tChartWindowOptions {
  int32_t option0 = 0;  // stored as int16
  uint8_t rangeRings = 0;
  uint8_t autoRange = 0;
  uint8_t destinationView = 0;  // the view follows the destination, not the vessel
  float cogExtension = 0.0f;    // length in the distance unit; 0 draws none
  uint8_t flag12 = 1;           // distance ticks on the extension
  uint8_t flag13 = 1;           // time marks on the extension
  uint8_t flag14 = 0;
  uint8_t headingBar = 0;
  uint8_t flag16 = 1;
  uint8_t flag17 = 1;
  uint8_t flag18 = 1;
  uint8_t cursorLabel = 1;  // the name of the item at the cursor beside it
  uint8_t flag20 = 0;
  int32_t orientation = kNorthUp;       // stored as int16
  int32_t option28 = 0;                 // stored as int16
  int32_t savedOrientation = kNorthUp;  // restored when a mode ends (stored as int16)

  bool operator==(const tChartWindowOptions&) const = default;
};

// The stream forms, 88 and 24 bytes. A reader leaves what the stream could
// not supply as it was and sets the stream's end-of-data flag.
void WriteMapSettings(tSerialize& stream, const tMapSettings& record);
void ReadMapSettings(tSerialize& stream, tMapSettings& record);
void SerializeLayoutRecord(tSerialize& stream, const tChartWindowOptions& record);
void ReadLayoutRecord(tSerialize& stream, tChartWindowOptions& record);
// The bounds above, in place.
void BoundMapSettings(tMapSettings& record);
void BoundChartWindowOptions(tChartWindowOptions& record);

// The records of an instance; false for an instance outside 0..3 (the
// record is then left alone) and, for the writes, when the store refused.
bool GetMapSettings(int32_t instance, tMapSettings& record);
bool PutMapSettings(int32_t instance, const tMapSettings& record);
bool GetChartWindowOptions(int32_t instance, tChartWindowOptions& record);
bool PutChartWindowOptions(int32_t instance, const tChartWindowOptions& record);
