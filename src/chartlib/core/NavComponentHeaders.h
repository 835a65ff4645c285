#pragma once
// The records that describe a component as a whole: the header checks made
// when a component opens, one cell's header record (which becomes a cell
// descriptor) and the index of a kind-3 component.
//
// Header word (u16 at 144 of a kind 0-2 component, at 14 of a kind 4-6
// one): bits 0-2 the mode 0..5, bit 12 a flag carried for the caller.
//
// Plain functions over caller records; the thread that owns the chart data
// set. Readers may throw the chart cache's NavInternalError.

#include <cstdint>

#include "chartlib/core/NavChartContext.h"

namespace Orvane {

inline constexpr int32_t kNavHeaderRecordCode = 16;
inline constexpr int32_t kNavCellListCode = 4;
inline constexpr int32_t kNavCellHeaderCode = 17;
inline constexpr int32_t kNavIndexCode = 6;
inline constexpr uint32_t kNavHeaderWordA = 144;
inline constexpr uint32_t kNavHeaderWordB = 14;
inline constexpr uint32_t kNavShortestHeader = 127;
// A and B above this would overflow int32 once multiplied by 16384.
inline constexpr uint32_t kNavLargestUnit = 0x7FFFFFFF >> 14;

struct NavComponentHeader {
  int32_t Mode = -1;  // 0..5; -1 for the refused 6 and 7
  int32_t Flag = 0;   // bit 12 of the header word
};

uint32_t NavCoreReadHeaderA(int32_t slot, NavComponentHeader& out);
uint32_t NavCoreReadHeaderB(int32_t slot, NavComponentHeader& out);

// A part of the file the caller holds in memory (the slot's resident
// window); Start > End: none.
struct NavPartBounds {
  uint32_t Start = 1;
  uint32_t End = 0;
};

// Reads the cell header at the stream's position into out. A record of
// another code, or with A or B of 0 or too large to scale, answers
// kNavNoCellHeader.
uint32_t NavCoreReadCellHeader(NavRecordStream& stream, uint16_t cellNumber, const NavPartBounds& part,
                               NavCellDescriptor& out);

// trunc(log2(p)) + 3 for the power of two p nearest above w (the one below
// when w is within 1/16 of it); w not above 0 counts as 0.
uint16_t NavCoreZoomLimit(double w);

struct NavComponentIndex {
  int32_t Slot = -1;
  uint32_t First = 0xFFFFFFFFu;
  uint32_t End = 0xFFFFFFFFu;
  uint32_t Current = 0xFFFFFFFFu;  // until the first read
};

uint32_t NavCoreOpenIndex(int32_t slot, NavComponentIndex& index);
// The next u32 entry; restart moves back to the first entry. An entry that
// would run past the record's end counts as the end.
uint32_t NavCoreNextIndexEntry(NavComponentIndex& index, uint32_t& value, int32_t restart);

}  // namespace Orvane
