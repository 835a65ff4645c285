#pragma once
// The chart objects the database hands out as shared resources: a window or
// a search result holds a tResourceID whose object is a tDBMapFeature. One
// family covers DA5 points, lines and areas, highway exits, Orvane ports and
// chart points, and tide and current stations of either chart source. The
// producers (the renderer, the data search, the Orvane information
// builders) fill the fields; the information operations read them.
//
// A feature owns the chart library's information object it holds (port,
// tide or current) and deletes it first when it goes. Array factories make
// one object (no count in front) for n below 2, else n objects behind a
// count word; one deleter per class reads that word (see kernel/Ref.h).
//
// Thread ownership: a feature is filled by the thread that made it and only
// read once it is shared; handle counts are atomic.

#include <cstdint>

#include "database/da5/AreaAttributes.h"
#include "database/da5/LineAttributes.h"
#include "database/da5/PointAttributes.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

namespace Orvane {
class NavPortInfo;
class NavTideInfo;
class NavCurrentInfo;
}  // namespace Orvane
struct tOrvanePointEntries;

enum class eMapFeatureKind : int32_t {
  kPoint = 1,
  kLine = 2,
  kArea = 3,
  kOrvanePort = 5,
  kOrvanePoint = 6,
  kExit = 8,
  kTide = 10,
  kCurrent = 11,
};

// The symbol number that means no symbol; the station symbols.
inline constexpr int32_t kNoMapSymbol = 20000;
inline constexpr int32_t kTideStationSymbol = 25;
inline constexpr int32_t kCurrentStationSymbol = 26;
inline constexpr int32_t kStationCategory = 2;

class tDBMapFeature : public tResourceObject {
public:
  explicit tDBMapFeature(eMapFeatureKind kind) : Kind(static_cast<int32_t>(kind)) {}
  ~tDBMapFeature() override = default;

  int32_t Kind;
  tString Name;
  int32_t RecordValue = 0;  // the producer's reference to the source record
  tString SourceText1;
  tString SourceText2;
  // Set by points, exits and the stations; the other classes leave them.
  int32_t Category = 0;
  int32_t Symbol = 0;
};

// Kind 1. The style members read under flag bits 0x100, 0x2000 and 0x4000
// start unset (all ones).
class tDBPointFeature : public tDBMapFeature {
public:
  tDBPointFeature() : tDBPointFeature(eMapFeatureKind::kPoint) {}
  explicit tDBPointFeature(eMapFeatureKind kind);
  ~tDBPointFeature() override = default;

  tPointStyleAttributes Style;
  tMercatorPoint Position;
  float Value = 0;
  tString Texts[5];
  uint16_t Flags = 0;
  tString MoreTexts[3];
};

// Five handles of the producer's style arrays and two values.
struct tFeatureStyleArrays {
  tAnyRef Arrays[5];
  int32_t Values[2] = {};
};

// Kind 2. The style's byte read under flag bit 0x100 starts at 0xFF.
class tDBLineFeature : public tDBMapFeature {
public:
  tDBLineFeature();
  ~tDBLineFeature() override = default;

  tLineStyleAttributes Style;
  tFeatureStyleArrays StyleArrays;
};

// Kind 3: fill and outline style, the area's attribute record and its
// style arrays.
class tDBAreaFeature : public tDBMapFeature {
public:
  tDBAreaFeature();
  ~tDBAreaFeature() override = default;

  tAreaStyleAttributes Style;
  tLineStyleAttributes Outline;
  tRef<tAreaAttributes> Attributes;
  tFeatureStyleArrays StyleArrays;
};

// Kind 5: a port of an Orvane chart, with the chart library's information.
class tDBOrvanePortFeature : public tDBMapFeature {
public:
  tDBOrvanePortFeature() : tDBMapFeature(eMapFeatureKind::kOrvanePort) {}
  ~tDBOrvanePortFeature() override;

  int32_t Value = 0;
  Orvane::NavPortInfo* PortInfo = nullptr;  // owned
};

// Kind 6: an Orvane chart object with its information lines; the lines go
// when the last client lets the feature go. Pointer holds the information
// entries of the objects the query found with it, built before the feature
// is shared and never changed after.
class tDBOrvanePointFeature : public tDBMapFeature {
public:
  tDBOrvanePointFeature() : tDBMapFeature(eMapFeatureKind::kOrvanePoint) {}
  ~tDBOrvanePointFeature() override;
  void OnLastClient() override;

  tOrvanePointEntries* Pointer = nullptr;  // owned
  tRef<tString> Lines;
  int32_t LineCount = 0;
  tString DisplayText;
  int32_t Y = 0;
  int32_t X = 0;
  int32_t Value = 0;
};

// Kind 8: a highway exit, a point with the exit search's references.
class tDBExitMapFeature : public tDBPointFeature {
public:
  tDBExitMapFeature() : tDBPointFeature(eMapFeatureKind::kExit) {}
  ~tDBExitMapFeature() override = default;

  int16_t LibraryIndex = 0;
  int32_t RecordReferences[2] = {};
};

// Station states a card chart's station feature records when the cursor
// reached it.
enum class eStationState : int32_t {
  kNone = 0,
  kCurrent = 4,
  kRising = 5,
  kFalling = 6,
};
// The marks saying that the day's low or high water was found.
inline constexpr uint8_t kStationHighPresent = 1;
inline constexpr uint8_t kStationLowPresent = 2;

// What a station feature tells its clients: whether it comes from a DA5
// library, which library and which station of its tide data. A card
// chart's station also keeps what the station answered for the moment the
// cursor reached it (UTC): a tide its height, rising or falling, and the
// day's lowest low and highest high water; a current its speed and the
// direction it sets in. Without an answer the state stays kNone.
struct tStationValues {
  uint8_t IsDA5Station = 0;
  int16_t LibraryIndex = 0;
  int32_t StationIndex = 0;
  tMercatorPoint Position;
  int32_t State = int32_t(eStationState::kNone);
  int32_t Time = 0;   // a current's moment, seconds since 2000-01-01 UTC
  double Height = 0;  // metres
  double Low = 0;     // metres, with kStationLowPresent in LowMark
  double High = 0;    // metres, with kStationHighPresent in HighMark
  uint8_t LowMark = 0;
  uint8_t HighMark = 0;
  double Speed = 0;      // knots
  double Direction = 0;  // degrees true
};

// Kind 10. An Orvane station owns its chart library information; a DA5
// station has none.
class tDBTideFeature : public tDBMapFeature {
public:
  tDBTideFeature();
  ~tDBTideFeature() override;

  tStationValues Station;
  Orvane::NavTideInfo* TideInfo = nullptr;  // owned
};

// Kind 11.
class tDBCurrentFeature : public tDBMapFeature {
public:
  explicit tDBCurrentFeature(int32_t value);
  ~tDBCurrentFeature() override;

  tStationValues Station;
  int32_t Value;
  Orvane::NavCurrentInfo* CurrentInfo = nullptr;  // owned
};

// The array factories: one object for n below 2, else n objects; what the
// handle held is released. False, with the handle empty, when the arena has
// no room.
struct tDBPointFeatureArray {
  static bool Create(tRef<tDBPointFeature>& handle, int32_t n) { return handle.Create(n); }
};
struct tDBLineFeatureArray {
  static bool Create(tRef<tDBLineFeature>& handle, int32_t n) { return handle.Create(n); }
};
struct tDBAreaFeatureArray {
  static bool Create(tRef<tDBAreaFeature>& handle, int32_t n) { return handle.Create(n); }
};
struct tDBExitMapFeatureArray {
  static bool Create(tRef<tDBExitMapFeature>& handle, int32_t n) { return handle.Create(n); }
};
struct tDBOrvanePointFeatureArray {
  static bool Create(tRef<tDBOrvanePointFeature>& handle, int32_t n) { return handle.Create(n); }
};

// A shared resource id for a feature: attaches the id to it (0 done).
int32_t AttachMapFeature(tResourceID& id, const tRef<tDBMapFeature>& feature);
// The feature behind an id, or none (an id of another kind of resource).
tRef<tDBMapFeature> MapFeatureOf(const tResourceID& id);
