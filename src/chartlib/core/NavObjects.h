#pragma once
// Chart objects of a cell and their features: the object records (grouped
// under bounding boxes so that whole groups outside the view are skipped),
// the feature records of an object (points, points with values, runs of
// delta-coded coordinates), the two readers of those runs (grid units, and
// a level's units) and the cell's depth history.
//
// Channels: objects are read on channel 2, feature records on channel 3 and
// run coordinates on channel 4 of the chart cache.
//
// Every walk ends: a group or feature skip and a run entry must point
// forward and inside the component, a record must end inside it, and
// counts stop at their record's end; anything else is "no more".
//
// Plain functions over caller records; the thread that owns the chart data
// set. Readers may throw the chart cache's NavInternalError (a byte the
// file does not have).

#include <array>
#include <cstdint>

#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavNumber.h"
#include "chartlib/core/NavTransforms.h"

namespace Orvane {

inline constexpr uint32_t kNavNoMoreObjects = 0x10008110u;
inline constexpr uint32_t kNavNoMoreFeatures = 0x10008111u;
inline constexpr uint32_t kNavNoObjectRead = 0x8119;
inline constexpr uint32_t kNavNoFeatureRecord = 0x1000812Bu;
inline constexpr uint32_t kNavRunBatchFull = 0x10008103u;
inline constexpr uint32_t kNavRunNewLine = 0x10008112u;

inline constexpr int32_t kNavObjectCode = 18;
inline constexpr int32_t kNavGroupCode = 19;
inline constexpr int32_t kNavObjectChannel = 2;
inline constexpr int32_t kNavFeatureChannel = 3;
inline constexpr int32_t kNavRunChannel = 4;

// Feature walk flags.
inline constexpr int32_t kNavClipToView = 1;
inline constexpr int32_t kNavTestBand = 2;
inline constexpr int32_t kNavAbsolute = 4;

// Unit kinds of an object's values.
inline constexpr int32_t kNavUnitNone = 0;
inline constexpr int32_t kNavUnitMetres = 2;
inline constexpr int32_t kNavUnitFeet = 3;
inline constexpr int32_t kNavUnitFathoms = 4;
// The formatter's unit of an object's unit kind; another kind counts as metres.
constexpr NavDepthUnit NavDepthUnitOfKind(int32_t unitKind) {
  return unitKind == kNavUnitFeet ? kNavFeet : unitKind == kNavUnitFathoms ? kNavFathoms : kNavMetres;
}

// Object states.
enum : int32_t {
  kNavObjectNone = 0,
  kNavObjectRead = 1,
  kNavFeaturesBeingRead = 2,
  kNavRunsFinished = 3,
  kNavFeaturesExhausted = 4,
  kNavRunInterrupted = 5,
  kNavNextRunPending = 6,
};

struct NavAttributePair {
  uint32_t First = 0;
  uint32_t Second = 0;
};

struct NavObjectRecord {
  int32_t UnitKind = kNavUnitNone;
  int32_t DepthAreaRun = 0;  // consecutive objects of class 38
  uint8_t ClassByte = 0;
  uint16_t Value = 0;  // carried as read
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  double Value1Units = 0.0;  // value / 10
  double Value2Units = 0.0;
  uint32_t FeaturePosition = 0;
  uint32_t SecondValue = 0;  // carried as read
  std::array<NavAttributePair, 256> Attributes = {};
  // Which slots may be nonzero: only those are cleared for the next record.
  std::array<uint64_t, 4> AttributesSet = {};
  uint32_t RecordPosition = 0;
  uint32_t FeatureReadPosition = 0;
  int32_t State = kNavObjectNone;
};

struct NavFeatureRecord {
  int32_t LowLevel = 0;
  int32_t HighLevel = 15;
  uint8_t FeatureClass = 0;
  NavGeoPoint Point;       // Mercator metres
  NavFinePoint Projected;  // view grid
  float ScaledValue = 0.0f;
  int32_t TagFlag = 0;  // bit 14 of the record's tag
  uint8_t ObjectClass = 0;
  uint32_t ObjectPosition = 0;
  uint32_t RecordPosition = 0;  // of the record's tag
  uint32_t EntryPosition = 0;   // of the entry inside it (0: the record's head)
  int32_t RecordCode = 0;
  int32_t LengthWidth = 0;
  uint32_t RecordEnd = 0;
  uint32_t AfterAttributes = 0;  // where the run list starts
  uint32_t BytesLeft = 0;        // of a code-54 record
  int32_t NextRecord = 1;
  int32_t PartlyVisible = 0;
  int32_t WhollyInside = 0;
  uint32_t AttributeLength = 0;
  uint32_t AttributePosition = 0;
  NavAttributePair ObjectAttributes;
  int32_t UnitKind = kNavUnitNone;
  NavGeoPoint Origin;
  NavRect Box;  // grid units or Mercator metres, as the record gives it
  int32_t GridRelative = 0;
  // Where NavCoreNextAttribute goes on: the next value's position and the
  // last presence position read.
  uint32_t AttributeReadPosition = 0;
  int32_t AttributeLastPosition = -1;
};

struct NavPointRun {
  int32_t X = 0;  // grid units
  int32_t Y = 0;
  uint32_t ResumePosition = 0;
  uint32_t NextEntry = 0;
  uint32_t EntriesEnd = 0;  // the feature record's end
  uint32_t RunCount = 0;
  uint32_t RunsDone = 0;
  uint32_t DataPosition = 0;
  int32_t Flag = 0;  // bit 30 of the run's entry
};

// {count of ints, x0, y0, x1, y1, ...}: at most 64 points.
inline constexpr int32_t kNavRunBatchInts = 128;
using NavRunBatch = std::array<int32_t, kNavRunBatchInts + 1>;

// Where a feature lies, as a search hit keeps it.
struct NavFeatureRef {
  uint32_t ObjectPosition = 0;
  uint32_t FeaturePosition = 0;  // the record's tag
  uint32_t EntryPosition = 0;    // 0: none
};

uint32_t NavCoreNextObject(NavChartContext& context, NavObjectRecord& object, int32_t first);
uint32_t NavCoreReadObjectAt(int32_t slot, uint32_t position, NavObjectRecord& object);
uint32_t NavCoreNextFeature(NavChartContext& context, NavObjectRecord& object, NavFeatureRecord& feature,
                            int32_t flags);
uint32_t NavCoreReadFeatureAt(const NavFeatureRef& ref, int32_t slot, NavObjectRecord& object,
                              NavFeatureRecord& feature);
uint32_t NavCoreNextPointRun(NavChartContext& context, NavObjectRecord& object, NavFeatureRecord& feature,
                             NavPointRun& run, NavRunBatch& out);
void NavCoreReadScaledValue(NavFileStream& stream, NavFeatureRecord& feature);
float NavScaledValueOf(uint32_t raw);
uint32_t NavCoreCollectDepthValues(NavChartContext& context);

// The same runs in a level's units: every point relative to the level
// origin and scaled by the shift, exactly along the run; a step that does
// not move at that scale adds no point (shifts 0..30; below 0 every step
// moves). A shift outside -31..30 reads nothing.
struct NavScaledRun {
  int32_t X = 0;  // level units
  int32_t Y = 0;
  int32_t FractionX = 0;
  int32_t FractionY = 0;
  uint32_t ResumePosition = 0;
  uint32_t NextEntry = 0;
  uint32_t EntriesEnd = 0;
  uint32_t DataPosition = 0;
  int32_t Flag = 0;
  uint32_t RunCount = 0;
  uint32_t RunsDone = 0;
};

uint32_t NavCoreNextScaledRun(NavChartContext& context, NavObjectRecord& object, NavFeatureRecord& feature,
                              const NavLevelFrame& level, NavScaledRun& run, NavRunBatch& out);

}  // namespace Orvane
