#pragma once
// Prediction data of tide and stream stations: the table directory of a
// station component, the station tables (kind 13 tides, 14 streams), the
// readers of each family's record (harmonic, secondary harmonic, standard
// port, secondary port, tidal-stream table) and the curves and days the
// tide and current pages ask for, in metres, knots and the caller's clock.
//
// Dates are DDMMYY and times HHMMSS in the caller's clock, whose offset
// from UTC the station context holds (CallerOffset).
//
// A station object belongs to one caller and is refilled by every read;
// two contexts with their own station objects may predict at once.

#include <cstdint>

#include "chartlib/core/NavMoonPhases.h"
#include "chartlib/core/NavPortModel.h"
#include "chartlib/core/NavSecondary.h"
#include "chartlib/core/NavStationContext.h"

namespace Orvane {

inline constexpr uint32_t kNavNoTableKind = 0x10010020u;
inline constexpr uint32_t kNavRatesAllEqual = 0x10010021u;
inline constexpr uint32_t kNavExtremeHoursWarning = 0x1001001Fu;
inline constexpr uint32_t kNavTableMissing = 0x10011;
inline constexpr uint32_t kNavEntryOutside = 0x10009;
inline constexpr uint32_t kNavReferenceFamily = 0x10023;
inline constexpr uint32_t kNavBadStep = 0x10024;
inline constexpr uint32_t kNavStreamKindUnhandled = 0x1001D;
inline constexpr uint32_t kNavTooManyConstituents = 0x1001E;
inline constexpr uint32_t kNavFamilyUnhandled = 0x1001F;
inline constexpr uint32_t kNavTimeBeyondPoints = 0x10018;
inline constexpr int64_t kNavFirstPredictedSecond = 949363200;  // 2000-02-01 00:00 UTC

inline constexpr int32_t kNavTideTable = 13;
inline constexpr int32_t kNavStreamTable = 14;
inline constexpr int32_t kNavDirectorySection = 11;

inline constexpr int32_t kNavTideDayEvents = 5;
inline constexpr int32_t kNavStreamDayEvents = 11;

// Families by type & 0xF0.
enum NavStationFamily : int32_t {
  kNavFamilyHarmonic,
  kNavFamilySecondaryHarmonic,
  kNavFamilyStandardPort,
  kNavFamilySecondaryPort,
  kNavFamilyStreamTable,
};

struct NavTideSample {
  uint8_t Kind = 0;  // 2 height at or above 0, 3 below
  int32_t Time = 0;  // packed HHMMSS from the start, may pass 24:00:00
  float Height = 0;  // metres
};
struct NavTideEvent {
  uint8_t Kind = kNavTideNone;  // 0 high, 1 low, 6 none or another date
  int32_t Time = 0;
  float Height = 0;
};
struct NavStreamSample {
  uint8_t State = kNavStreamNone;  // 4 flood, 5 ebb
  int32_t Time = 0;
  float Direction = 0;  // degrees
  float Speed = 0;      // knots, negative on the ebb
};
struct NavStreamEvent {
  uint8_t Kind = kNavStreamNone;  // 0 max flood, 1 max ebb, 2 slack before flood, 3 before ebb, 8 none
  int32_t Time = 0;
  float Direction = 0;
  float Speed = 0;
};

struct NavStationEntry {
  uint32_t TypeWord = 0;
  uint32_t RecordSize = 0;
  uint32_t ReferenceKind = 0;
  uint32_t ReferenceOffset = 0;
  uint32_t Record = 0;  // file position of the record bytes
};

// A tide station of any family, as read.
struct NavTideStation {
  NavStationFamily Family = kNavFamilyHarmonic;
  int32_t Zone = 0;           // own zone, seconds
  int32_t ReferenceZone = 0;  // the harmonic reference's (or standard port's)
  float Levels[4] = {};
  NavConstituentSet Set;  // harmonic: own; secondary: the reference's
  // Secondary harmonic: times in seconds, ratios 16.16, differences mm.
  NavTideCorrections Corrections;
  bool Present[6] = {};  // HW time, ratio, difference; LW time, ratio, difference
  float HighRatio = 1, LowRatio = 1;
  float HighDifference = 0, LowDifference = 0;  // metres
  int32_t HighTime = 0, LowTime = 0;            // seconds
  // Standard and secondary ports.
  NavPortStation Port;
  NavPortModel Model;
  uint32_t PortType = 0;     // the standard port's type word
  bool TwoTimes = false;     // type bit 3: differences by the standard port's time of day
  float TimePoints[8] = {};  // seconds: HW t1, d1, t2, d2, LW t1, d1, t2, d2
  bool TimePresent[8] = {};
  float HeightDifferences[4] = {};  // metres at MHWS, MHWN, MLWN, MLWS
  bool HeightPresent[4] = {};
  float MonthlyCorrections[12] = {};
  bool HasMonthly = false;
};

struct NavStreamRowValues {
  int32_t Direction = 0;  // degrees
  float RateA = 0;        // springs
  float RateB = 0;        // neaps
};

struct NavStreamStation {
  NavStationFamily Family = kNavFamilyHarmonic;
  uint32_t StreamKind = 0;  // bits 2-3 of the type word, 8 or 12 rotary
  int32_t Zone = 0;
  int32_t ReferenceZone = 0;
  bool Rotary = false;
  NavConstituentSet Set;
  NavRotaryStation RotaryStation;
  NavStreamCorrections Corrections;
  bool Present[6] = {};  // SBF, MF, SBE, ME time; flood, ebb ratio
  float FloodRatio = 1, EbbRatio = 1;
  int32_t Times[4] = {};     // seconds
  float FloodDirection = 0;  // degrees
  float EbbDirection = 180;  // degrees
  bool OwnDirections = false;
  // Tidal-stream table: rows for hours -6 ... +6 and the standard port.
  NavStreamRowValues Rows[13];
  NavTideStation Standard;
};

// Date and time of the caller's clock as UTC seconds since 1970; refuses
// dates before 2000-02-01.
uint32_t NavCheckDateTime(int32_t callerOffset, int32_t date, int32_t time, int64_t& seconds);

uint32_t NavFindTableId(const NavStationContext& c, int32_t kind, uint32_t& id);
uint32_t NavLocateTable(const NavStationContext& c, uint32_t id, NavSection& table);
// A table held outside the sections, through the positions of section 17
// ({u16 id, u16 length, u32 offset from the base}); its header carries the
// entry size at +8 and the count at +10.
uint32_t NavLocatePositionedTable(const NavStationContext& c, uint32_t id, NavSection& table);
uint32_t NavStationEntryOffset(const NavStationContext& c, uint32_t object, uint32_t id, uint32_t& offset);
uint32_t NavReadStationEntry(const NavStationContext& c, uint32_t id, uint32_t offset,
                             NavStationEntry& entry);

uint32_t NavReadHarmonicTide(const NavStationContext& c, uint32_t id, const NavStationEntry& entry,
                             NavTideStation& station);
uint32_t NavReadHarmonicStream(const NavStationContext& c, uint32_t id, const NavStationEntry& entry,
                               NavStreamStation& station);
uint32_t NavReadPortTide(const NavStationContext& c, uint32_t id, const NavStationEntry& entry,
                         NavTideStation& station);
uint32_t NavReadStreamTable(const NavStationContext& c, const NavStationEntry& entry,
                            NavStreamStation& station);
// Reads a station of either table whatever its family.
uint32_t NavReadTideStation(const NavStationContext& c, uint32_t object, NavTideStation& station);
uint32_t NavReadStreamStation(const NavStationContext& c, uint32_t object, NavStreamStation& station);
// A tide or stream station of the table tableId from its entry, by the
// family its type word names.
uint32_t NavReadTideFamily(const NavStationContext& c, uint32_t tableId, const NavStationEntry& entry,
                           NavTideStation& station);
uint32_t NavReadStreamFamily(const NavStationContext& c, uint32_t tableId, const NavStationEntry& entry,
                             NavStreamStation& station);

// Curves: spanHours × 20 / step samples, step in 3-minute units.
uint32_t NavTideCurve(const NavStationContext& c, NavTideStation& station, int32_t date, int32_t time,
                      int32_t spanHours, int32_t step, NavTideSample* out, int32_t capacity, int32_t& count);
uint32_t NavTideDay(const NavStationContext& c, NavTideStation& station, int32_t date,
                    NavTideEvent out[kNavTideDayEvents]);
uint32_t NavStreamCurve(const NavStationContext& c, NavStreamStation& station, int32_t date, int32_t time,
                        int32_t spanHours, int32_t step, NavStreamSample* out, int32_t capacity,
                        int32_t& count);
uint32_t NavStreamDay(const NavStationContext& c, NavStreamStation& station, int32_t date,
                      NavStreamEvent out[kNavStreamDayEvents]);
// The height in metres at one moment (any tide family).
uint32_t NavTideHeightAt(const NavStationContext& c, NavTideStation& station, int32_t date, int32_t time,
                         float& metres);

// The port method's pieces.
uint32_t NavStandardEventsOfDay(const NavStationContext& c, NavTideStation& station, int32_t date, bool plain,
                                NavTideEvent out[kNavTideDayEvents]);
uint32_t NavStandardHighWaters(const NavStationContext& c, NavTideStation& station, int32_t date,
                               int32_t& count, int64_t times[3]);
// Height h′ of a standard-port height h on side high (true) or low.
uint32_t NavPortCorrectHeight(const NavTideStation& station, bool high, float h, float& corrected);
uint32_t NavInterpolateTimeDifference(const NavTideStation& station, bool high, int32_t timeOfDay,
                                      int32_t& difference);
// Height between a standard port's uncorrected events e0 (h0 at t0) and
// e1 (h1 at t1) and their corrected forms, at the port's height h: never
// divides by a zero height range.
float NavPortHeightBetween(float h, float h0, float h1, float h0c, float h1c);

// Tidal-stream tables.
uint32_t NavStreamTableCheck(const NavStreamStation& station);
uint32_t NavSpringNeapFraction(int64_t utcSeconds, float& x, int32_t& phase);
NavStreamRowValues NavStreamRow(const NavStreamStation& station, int32_t hour, int32_t phase, float x);
struct NavStreamHours {
  int32_t SlackFlood = 0, MaxFlood = 0, SlackEbb = 0, MaxEbb = 0;
};
uint32_t NavStreamExtremeHours(const NavStreamStation& station, int32_t phase, float x,
                               NavStreamHours& hours);
// Directions a (weight 0) to b (weight 1) along the shorter arc, degrees in 0 ... 360.
float NavBlendDirection(float a, float b, float w);

}  // namespace Orvane
