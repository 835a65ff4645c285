#pragma once
// The query record of the searches near a point, and its candidate list:
// the 70 nearest candidates of one scan of the chart, in ascending distance,
// handed out page by page. Each page is a new scan that skips what earlier
// pages delivered: everything nearer than the last distance handed out
// (the reference), and as many candidates at the reference itself as were
// already delivered there (the tie count), counted in the scan's order.
// Equal distances keep their arrival order, so a scan in the same order
// skips exactly the ones delivered before. Memory stays the record's
// however many objects match.
//
// Plain record of the caller's; the thread that owns the chart data set.

#include <array>
#include <cstdint>

#include "chartlib/NavPositions.h"
#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavObjects.h"

namespace Orvane {

inline constexpr int32_t kNavNearSlots = 70;
inline constexpr uint32_t kNavNoMoreHits = 0x10008111u;
inline constexpr uint32_t kNavQueryNotStarted = 33028;
inline constexpr float kNavTieTolerance = 0.0001f;

// Filter flags: bit 0 admits features of record codes 40-42 (marks '(' ')'
// '*'), bit 1 those of codes 44 and 45 (marks ',' '-'), bit 2 is passed to
// the feature reader.
inline constexpr int32_t kNavAdmitPointMarks = 1;
inline constexpr int32_t kNavAdmitSoundingMarks = 2;
inline constexpr int32_t kNavReaderAbsolute = 4;

struct NavCandidateFilterRecord {
  uint8_t Class = 0;  // 0: any
  int32_t Value = 0;  // uniqid (attribute 191) that must match; 0: any
  int32_t Flags = 0;
};

// What identifies a hit: the cell (index into the query's cells), the
// feature class and where the feature lies.
struct NavNearHit {
  int32_t Cell = 0;
  uint8_t Class = 0;
  NavFeatureRef Ref;
};

struct NavNearSlot {
  NavNearHit Hit;
  float Distance = 0.0f;
};

struct NavQueryRecord {
  std::array<char, 8> Text = {};  // "VALID" once started
  NavCandidateFilterRecord Filter;
  NavGeoPoint Point;  // Mercator metres
  // 0: measured in each cell's grid units and listed in Mercator metres;
  // 1 (screen mode): measured and listed in view pixels, so that a hit
  // counts as near by what the user sees at the present zoom.
  int32_t ScreenMode = 0;
  // The cells searched, in order.
  const NavCellDescriptor* Cells = nullptr;
  int32_t CellCount = 0;

  std::array<NavNearSlot, kNavNearSlots> Slots = {};
  float Reference = -1.0f;
  int32_t Count = 0;
  int32_t ReadIndex = 0;
  int32_t TieCount = 0;
  int32_t TieIndex = 0;

  // The nearest point of the last object measured (inside an area: the
  // query point), Mercator metres.
  NavGeoPoint Nearest;
};

// first = 1: a new round of pages. first = 0: the next page; kNavNoMoreHits
// when the last page was empty.
uint32_t NavNearListStartRound(NavQueryRecord& query, int32_t first);
uint32_t NavNearListInsert(NavQueryRecord& query, int32_t first, float distance, const NavNearHit& hit);
// Moves the slots from slot on up by one; the last of 70 falls off.
void NavNearListMakeRoom(NavQueryRecord& query, int32_t slot);

}  // namespace Orvane
