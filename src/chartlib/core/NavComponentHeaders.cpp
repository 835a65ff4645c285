/*
 * Turns a component's header records into checked values: the mode and flag of its header word, a
 * cell descriptor with level, ground scales and zoom limits, and a walk over its index entries.
 * The cell reader takes its fields in stream order, then derives the scales from the extent and
 * the zoom limits from the scales. An index must be opened before it is walked, and the first read
 * must ask for a restart. Refusals come back as result codes.
 */
#include "chartlib/core/NavComponentHeaders.h"

#include <cmath>
#include <cstdlib>

#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavViewMaths.h"

namespace Orvane {

namespace {

constexpr uint32_t kModeMask = 7;
constexpr uint32_t kHeaderFlagBit = 1u << 12;
constexpr double kZoomMetres = 3704.54;
constexpr double kZoomMargin = 0.0625;
constexpr int32_t kCellYLimit = kNavYLimit;  // inclusive here

void ModeOfWord(uint32_t word, NavComponentHeader& out) {
  const int32_t mode = static_cast<int32_t>(word & kModeMask);
  out.Mode = mode <= 5 ? mode : -1;
  out.Flag = (word & kHeaderFlagBit) != 0 ? 1 : 0;
}

int32_t ReadCellI32(NavRecordStream& s) { return static_cast<int32_t>(NavStreamGetU32(s)); }

bool InsideCellLimits(const NavCellDescriptor& c) {
  const auto within = [](int32_t v, int64_t limit) { return std::abs(static_cast<int64_t>(v)) <= limit; };
  return within(c.X0, kNavHalfTurn) && within(c.X1, kNavHalfTurn) && within(c.Y0, kCellYLimit) &&
         within(c.Y1, kCellYLimit);
}

// Level and ground scales of a cell that lies inside the Mercator limits.
void ScaleCell(NavCellDescriptor& c) {
  const double fineHeight = c.FineHeight;
  // FineHeight is B times 16384, so B = 4 gives log2(65536 / 512) = 7.
  c.Level = static_cast<int16_t>(std::floor(std::log2(fineHeight / 512.0) + 0x1p-52));
  // FineHeight and FineWidth carry the same factor of 16384, so this divides the cell's height by
  // B / A.
  const double rows = (static_cast<double>(c.Y1) - c.Y0) / (fineHeight / c.FineWidth);
  const double top = static_cast<double>(c.Y0) + std::trunc(rows);
  // A row beyond int32 is beyond the ground distance's limit as well.
  const int32_t topRow = std::fabs(top) < 2147483647.0 ? static_cast<int32_t>(top) : kNavYLimit;
  float metres = 0.0f;
  const uint32_t result = NavCoreGroundDistance(c.Y0, topRow, c.Level, c.Level, metres);
  c.Scale1 = metres;
  // Scale2 keeps the caller's starting value unless both distances succeed; Scale1 is stored
  // either way.
  if (result == kNavOk && NavCoreGroundDistance(c.Y0, topRow, c.Level, 0, metres) == kNavOk)
    c.Scale2 = metres;
}

}  // namespace

uint32_t NavCoreReadHeaderA(int32_t slot, NavComponentHeader& out) {
  NavRecordStream s;
  NavStreamInit(s, slot, 0);
  int32_t code = NavStreamReadTag(s);
  // Without the head flag on the first tag, the header record is searched for from the start of
  // the component.
  if ((s.Tag & kNavHeadFlag) == 0) {
    NavStreamSetPos(s, 0);
    code = NavStreamSeekRecord(s, kNavHeaderRecordCode);
  }
  if (code != kNavHeaderRecordCode) return kNavNoComponentHeader;
  if (s.Length < kNavShortestHeader) return kNavComponentHeaderShort;
  NavStreamSetPos(s, kNavHeaderWordA);
  ModeOfWord(NavStreamGetU16(s), out);
  return out.Mode < 0 ? kNavComponentModeA : kNavOk;
}

uint32_t NavCoreReadHeaderB(int32_t slot, NavComponentHeader& out) {
  NavPagedStream s{slot, kNavHeaderWordB};
  ModeOfWord(NavPagedGetU16(s), out);
  return out.Mode < 0 ? kNavComponentModeB : kNavOk;
}

uint16_t NavCoreZoomLimit(double w) {
  // Written as a negation so that a NaN becomes 0 as well.
  if (!(w > 0.0)) w = 0.0;
  float p = 0.0f;
  NavPowerOfTwoAbove(w + kZoomMargin, p);
  // For w = 4.03 the power above 4.0925 is 8, but 3.9675 is below 4, so 4 is taken and the limit
  // is 2 + 3 = 5. For w = 5 the 8 stands and gives 6.
  const double choice = w - kZoomMargin < p / 2.0 ? p / 2.0 : p;
  return static_cast<uint16_t>(static_cast<int32_t>(std::trunc(std::log2(choice))) + 3);
}

uint32_t NavCoreReadCellHeader(NavRecordStream& stream, uint16_t cellNumber, const NavPartBounds& part,
                               NavCellDescriptor& out) {
  // Inside the resident window the position becomes relative to its start: 1200 in a window from
  // 1000 reads at 200. The default bounds, 1 and 0, never match.
  if (part.Start <= part.End && stream.Position >= part.Start && stream.Position <= part.End) {
    stream.Channel = kNavWindowChannel;
    stream.Position -= part.Start;
  } else {
    stream.Channel = 0;
  }
  if (NavStreamReadTag(stream) != kNavCellHeaderCode) return kNavNoCellHeader;
  NavCellDescriptor c;
  c.Slot = static_cast<uint16_t>(stream.Slot);
  c.CellNumber = cellNumber;
  c.Level = 0;
  NavStreamAdvance(stream, 4);
  c.X0 = ReadCellI32(stream);
  c.Y0 = ReadCellI32(stream);
  c.X1 = ReadCellI32(stream);
  c.Y1 = ReadCellI32(stream);
  NavStreamAdvance(stream, 4);
  const uint32_t a = NavStreamGetU32(stream);
  const uint32_t b = NavStreamGetU32(stream);
  // A zero unit would divide by zero and take log2(0) below; a unit past
  // kNavLargestUnit cannot be scaled to fine units.
  if (a == 0 || b == 0 || a > kNavLargestUnit || b > kNavLargestUnit) return kNavNoCellHeader;
  c.FineWidth = static_cast<int32_t>(a << 14);
  c.FineHeight = static_cast<int32_t>(b << 14);
  NavStreamAdvance(stream, 4);
  // Both limits are replaced below by values derived from the scales; reading them still moves the
  // stream on to the first object.
  c.UpperZoomLimit = static_cast<uint16_t>(NavStreamGetU32(stream));
  c.LowerZoomLimit = static_cast<uint16_t>(NavStreamGetU32(stream));
  NavStreamAdvance(stream, 4);
  c.FirstObject = NavStreamGetU32(stream);
  // These stand for a cell outside the Mercator limits; the negative one counts as 0 in the zoom
  // limit.
  c.Scale1 = 6.0f;
  c.Scale2 = -14.0f;
  if (InsideCellLimits(c)) ScaleCell(c);
  c.LowerZoomLimit = NavCoreZoomLimit(static_cast<double>(c.Scale2) * 16384.0 / kZoomMetres);
  c.UpperZoomLimit = NavCoreZoomLimit(static_cast<double>(c.Scale1) / kZoomMetres);
  out = c;
  return kNavOk;
}

uint32_t NavCoreOpenIndex(int32_t slot, NavComponentIndex& index) {
  NavRecordStream s;
  NavStreamInit(s, slot, 0);
  if (NavStreamSeekRecord(s, kNavIndexCode) != kNavIndexCode) {
    index = NavComponentIndex{};
    return kNavIndexMissing;
  }
  index.Slot = slot;
  index.First = s.DataStart;
  index.End = s.DataEnd;
  // Past any end, so a read without restart reports the index as exhausted.
  index.Current = 0xFFFFFFFFu;
  return kNavOk;
}

uint32_t NavCoreNextIndexEntry(NavComponentIndex& index, uint32_t& value, int32_t restart) {
  if (index.Slot == -1) {
    value = 0xFFFFFFFFu;
    return kNavIndexMissing;
  }
  if (restart != 0) index.Current = index.First;
  // The first test keeps the unsigned subtraction from wrapping. A 10-byte record yields two
  // entries.
  if (index.Current >= index.End || index.End - index.Current < 4) return kNavIndexExhausted;
  NavFileStream s{index.Slot, index.Current, 0};
  value = NavStreamGetU32(s);
  index.Current += 4;
  return kNavOk;
}

}  // namespace Orvane
