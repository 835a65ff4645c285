#include "chartlib/core/NavObjects.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "chartlib/core/NavAngles.h"
#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace objects_detail {}
using namespace objects_detail;

namespace objects_detail {

// The parts a feature record is made of; each code lists its head and, for
// codes with several features in one record, the entries that repeat until
// the record ends.
enum class tObjPart : uint8_t {
  kEnd,
  kGridBox,
  kOriginBox,
  kClass,
  kBand,
  kAttributes,
  kRunList,
  kSecondRunList,
  kAbsolutePoint,
  kRelativePoint,
  kScaled,
  kRest,
};

// How a record's features are tested: a grid box over runs, a lone point,
// an origin box over sorted points, or plain data.
enum class tObjGeometry : uint8_t { kRuns, kPoint, kOriginPoints, kData };

struct tObjLayout {
  int32_t Code;
  tObjGeometry Geometry;
  std::array<tObjPart, 6> Head;
  std::array<tObjPart, 5> Entry;
};

using P = tObjPart;
using G = tObjGeometry;
constexpr std::array<tObjLayout, 13> kObjLayouts = {{
    {24, G::kRuns, {P::kGridBox, P::kClass, P::kBand, P::kAttributes, P::kRunList, P::kEnd}, {P::kEnd}},
    {32, G::kRuns, {P::kGridBox, P::kClass, P::kBand, P::kAttributes, P::kRunList, P::kEnd}, {P::kEnd}},
    {25,
     G::kRuns,
     {P::kGridBox, P::kClass, P::kEnd},
     {P::kBand, P::kAttributes, P::kRunList, P::kSecondRunList, P::kEnd}},
    {33, G::kRuns, {P::kGridBox, P::kClass, P::kEnd}, {P::kBand, P::kAttributes, P::kRunList, P::kEnd}},
    {26,
     G::kRuns,
     {P::kGridBox, P::kClass, P::kBand, P::kEnd},
     {P::kAttributes, P::kRunList, P::kSecondRunList, P::kEnd}},
    {34, G::kRuns, {P::kGridBox, P::kClass, P::kBand, P::kEnd}, {P::kAttributes, P::kRunList, P::kEnd}},
    {40, G::kPoint, {P::kClass, P::kBand, P::kAttributes, P::kAbsolutePoint, P::kEnd}, {P::kEnd}},
    {41,
     G::kOriginPoints,
     {P::kOriginBox, P::kBand, P::kEnd},
     {P::kClass, P::kAttributes, P::kRelativePoint, P::kEnd}},
    {42,
     G::kOriginPoints,
     {P::kOriginBox, P::kClass, P::kBand, P::kEnd},
     {P::kAttributes, P::kRelativePoint, P::kEnd}},
    {44, G::kPoint, {P::kClass, P::kBand, P::kAttributes, P::kScaled, P::kAbsolutePoint, P::kEnd}, {P::kEnd}},
    {45,
     G::kOriginPoints,
     {P::kOriginBox, P::kClass, P::kBand, P::kAttributes, P::kEnd},
     {P::kScaled, P::kRelativePoint, P::kEnd}},
    {54, G::kData, {P::kClass, P::kAttributes, P::kRest, P::kEnd}, {P::kEnd}},
    {0, G::kData, {P::kEnd}, {P::kEnd}},
}};

constexpr std::array<int8_t, 64> MakeLayoutIndex() {
  std::array<int8_t, 64> index{};
  for (int8_t& i : index) i = -1;
  for (size_t i = 0; i + 1 < kObjLayouts.size(); ++i) index[kObjLayouts[i].Code] = static_cast<int8_t>(i);
  return index;
}
constexpr std::array<int8_t, 64> kObjLayoutIndex = MakeLayoutIndex();

const tObjLayout* LayoutOf(int32_t code) {
  if (code < 0 || code >= 64 || kObjLayoutIndex[code] < 0) return nullptr;
  return &kObjLayouts[static_cast<size_t>(kObjLayoutIndex[code])];
}

bool HasEntries(const tObjLayout& layout) { return layout.Entry[0] != P::kEnd; }

bool IsDepthUnitClass(uint8_t classByte) {
  const uint8_t base = classByte & 0xFC;
  return base == 36 || base == 112 || base == 140 || base == 180;
}

constexpr uint8_t kDepthAreaClass = 38;

uint32_t ReadWidth(NavFileStream& s, int32_t width) {
  if (width == 1) return NavStreamGetByte(s);
  if (width == 2) return NavStreamGetU16(s);
  return NavStreamGetU32(s);
}

uint32_t ReadWidth(NavStreamCursor& c, int32_t width) {
  if (width == 1) return c.Byte();
  if (width == 2) return c.U16();
  return c.U32();
}

constexpr int32_t NibbleValue(uint32_t n) {
  return n <= 8 ? static_cast<int32_t>(n) : static_cast<int32_t>(n) - 16;
}

// Fills the record's common fields from an object record whose tag was
// just read into s; the cursor is at its data.
void ReadObjectBody(const NavRecordStream& s, NavStreamCursor& c, NavObjectRecord& object) {
  object.ClassByte = static_cast<uint8_t>(c.Byte());
  object.Value = static_cast<uint16_t>(c.U16());
  object.FeaturePosition = c.U32();
  object.SecondValue = c.U32();
  object.Value1 = static_cast<int32_t>(c.U32());
  object.Value2 = static_cast<int32_t>(c.U32());
  object.Value1Units = object.Value1 / 10.0;
  object.Value2Units = object.Value2 / 10.0;
  object.UnitKind = kNavUnitNone;
  if (IsDepthUnitClass(object.ClassByte)) {
    const int32_t unit = (s.Tag >> 8) & 7;
    if (unit <= 2) object.UnitKind = kNavUnitMetres + unit;
  }
  for (size_t word = 0; word < object.AttributesSet.size(); ++word) {
    for (uint64_t bits = object.AttributesSet[word]; bits != 0; bits &= bits - 1)
      object.Attributes[word * 64 + static_cast<size_t>(std::countr_zero(bits))] = NavAttributePair{};
    object.AttributesSet[word] = 0;
  }
  while (static_cast<uint64_t>(c.Position()) + 9 <= s.DataEnd) {
    const uint32_t code = c.Byte();
    NavAttributePair pair;
    pair.First = c.U32();
    pair.Second = c.U32();
    object.Attributes[code] = pair;
    object.AttributesSet[code >> 6] |= uint64_t{1} << (code & 63);
  }
}

// True when a position another record points to lies ahead of from and
// leaves room for a tag inside the component.
bool ForwardInside(uint32_t target, uint32_t from, uint32_t bytes) {
  return target > from && static_cast<uint64_t>(target) + 3 <= bytes;
}

bool BandPasses(const NavChartContext& c, const NavFeatureRecord& f) {
  if (c.ZoomShift < 14) return !(f.HighLevel < c.CurrentLevel || f.LowLevel > c.Cell.LowerZoomLimit);
  return c.CurrentLevel >= f.LowLevel && c.CurrentLevel <= f.HighLevel;
}

int64_t ToLevel(int64_t v, int32_t origin, int32_t shift) {
  const int64_t d = v - origin;
  if (shift >= 0) return d >> std::min(shift, 62);
  return d * (int64_t{1} << std::min(-shift, 30));
}

bool SpansMeet(int64_t a0, int64_t a1, int64_t b0, int64_t b1) { return a0 <= b1 && a1 >= b0; }

bool GridBoxVisible(const NavChartContext& c, const NavRect& box, int32_t flags) {
  if ((flags & kNavClipToView) == 0) return true;
  if ((flags & kNavAbsolute) == 0) {
    const NavLevelFrame& l = c.LevelFrame;
    return SpansMeet(ToLevel(box.X0, l.OriginX, l.Shift), ToLevel(box.X1, l.OriginX, l.Shift), 0,
                     c.ViewWidth - 1) &&
           SpansMeet(ToLevel(box.Y0, l.OriginY, l.Shift), ToLevel(box.Y1, l.OriginY, l.Shift), 0,
                     c.ViewHeight - 1);
  }
  const NavFinePointPair& v = c.ViewFine;
  return SpansMeet(int64_t{box.X0} * 16384, int64_t{box.X1} * 16384, v.X0, v.X1) &&
         SpansMeet(int64_t{box.Y0} * 16384, int64_t{box.Y1} * 16384, v.Y0, v.Y1);
}

// 0 fails, 1 partly visible, 2 wholly inside (or not clipped).
int32_t MercatorBoxVisible(const NavChartContext& c, const NavRect& box, int32_t flags) {
  if ((flags & kNavClipToView) == 0) return 2;
  const int32_t a = NavRectOutcodeWrapped(box.X0, box.Y0, c.ViewRect);
  const int32_t b = NavRectOutcodeWrapped(box.X1, box.Y1, c.ViewRect);
  if ((a | b) == 0) return 2;
  if ((flags & kNavAbsolute) != 0) return NavRectsMeet(c.ViewRect, box) != 0 ? 1 : 0;
  if ((a & b) != 0) return box.X1 < box.X0 ? 1 : 0;
  return 1;
}

bool ViewCrossesDateLine(const NavRect& v) { return v.X1 < v.X0 || v.X1 > kNavHalfTurn; }

// x in the view's turn, and the view's right edge in the same turn.
int64_t UnwrappedX(const NavRect& v, int64_t x) {
  return ViewCrossesDateLine(v) && x < v.X0 ? x + kNavTurn : x;
}
int64_t RightEdge(const NavRect& v) { return v.X1 < v.X0 ? int64_t{v.X1} + kNavTurn : v.X1; }

void Project(const NavChartContext& c, NavFeatureRecord& f) {
  NavFinePoint fine;
  NavCoreWorldToScreen(c, f.Point, fine);
  NavCoreCellToView(c, fine, f.Projected);
}

bool PointPasses(const NavChartContext& c, NavFeatureRecord& f, int32_t flags) {
  const bool absolute = (flags & kNavAbsolute) != 0;
  if ((flags & kNavClipToView) == 0 || f.WhollyInside != 0) {
    if (!absolute) Project(c, f);
    return true;
  }
  if (!absolute) {
    if (NavRectOutcodeWrapped(f.Point.X, f.Point.Y, c.ViewRect) != 0) return false;
    Project(c, f);
    return true;
  }
  int64_t x = f.Point.X;
  if (x < c.ViewRect.X0 && x + kNavTurn <= c.ViewRect.X1) x += kNavTurn;
  if (x > c.ViewRect.X1 && x - kNavTurn >= c.ViewRect.X0) x -= kNavTurn;
  return NavRectContainsPoint(c.ViewRect, x, f.Point.Y) != 0;
}

// Skips a run list: its count, then its entries, never past the record.
void SkipRunList(const NavRecordStream& s, NavStreamCursor& c, int32_t width) {
  const uint64_t n = ReadWidth(c, width);
  const uint32_t at = c.Position();
  const uint64_t end = std::min<uint64_t>(at + n * 4, std::max(s.DataEnd, at));
  c.Seek(static_cast<uint32_t>(end));
}

// Reads one part of the record whose tag s holds; false when the record
// ends before it does. Always inlined with a constant part: the readers
// below are built per layout, so no part is dispatched at run time.
[[gnu::always_inline]] inline bool ReadPart(const NavRecordStream& s, NavStreamCursor& c, tObjPart part,
                                            NavFeatureRecord& f) {
  switch (part) {
    case P::kEnd: return true;
    case P::kGridBox:
      f.Box.X0 = static_cast<int32_t>(c.U16());
      f.Box.Y0 = static_cast<int32_t>(c.U16());
      f.Box.X1 = static_cast<int32_t>(c.U16());
      f.Box.Y1 = static_cast<int32_t>(c.U16());
      f.GridRelative = 1;
      break;
    case P::kOriginBox: {
      const uint32_t x = c.U32();
      const uint32_t y = c.U32();
      const uint32_t w = c.U16();
      const uint32_t h = c.U16();
      f.Origin = NavGeoPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
      f.Box = NavRect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + w),
                      static_cast<int32_t>(y + h)};
      f.GridRelative = 0;
      break;
    }
    case P::kClass: f.FeatureClass = static_cast<uint8_t>(c.Byte()); break;
    case P::kBand: {
      const uint32_t band = c.Byte();
      f.LowLevel = static_cast<int32_t>(band >> 4);
      f.HighLevel = static_cast<int32_t>(band & 15);
      break;
    }
    case P::kAttributes:
      // The block is stepped over by its length taken as 16 bits, as the
      // writers of these cells lay it out.
      f.AttributeLength = ReadWidth(c, s.LengthSize);
      f.AttributePosition = c.Position();
      c.Skip(f.AttributeLength & 0xFFFF);
      f.AfterAttributes = c.Position();
      break;
    case P::kRunList:
    case P::kSecondRunList: SkipRunList(s, c, s.LengthSize); break;
    case P::kAbsolutePoint:
      f.Point.X = static_cast<int32_t>(c.U32());
      f.Point.Y = static_cast<int32_t>(c.U32());
      break;
    case P::kRelativePoint: {
      const uint32_t dx = c.U16();
      const uint32_t dy = c.U16();
      f.Point.X = static_cast<int32_t>(static_cast<uint32_t>(f.Origin.X) + dx);
      f.Point.Y = static_cast<int32_t>(static_cast<uint32_t>(f.Origin.Y) + dy);
      break;
    }
    case P::kScaled: f.ScaledValue = NavScaledValueOf(c.U16()); break;
    case P::kRest: f.BytesLeft = s.DataEnd > c.Position() ? s.DataEnd - c.Position() : 0; break;
  }
  return c.Position() <= s.DataEnd;
}

template <size_t L, bool Entry>
constexpr const auto& LayoutParts() {
  if constexpr (Entry)
    return kObjLayouts[L].Entry;
  else
    return kObjLayouts[L].Head;
}

// The parts of layout L's head (Entry false) or entries (Entry true), read
// in order up to the first end; false when the record ends before one does.
template <size_t L, bool Entry, size_t... I>
bool ReadPartsOf(const NavRecordStream& s, NavStreamCursor& c, NavFeatureRecord& f,
                 std::index_sequence<I...>) {
  constexpr auto& parts = LayoutParts<L, Entry>();
  constexpr size_t count =
      static_cast<size_t>(std::find(parts.begin(), parts.end(), P::kEnd) - parts.begin());
  return (... && (I >= count || ReadPart(s, c, parts[I], f)));
}

template <size_t L, bool Entry>
bool ReadLayoutParts(const NavRecordStream& s, NavStreamCursor& c, NavFeatureRecord& f) {
  return ReadPartsOf<L, Entry>(s, c, f, std::make_index_sequence<LayoutParts<L, Entry>().size()>{});
}

using tPartReader = bool (*)(const NavRecordStream&, NavStreamCursor&, NavFeatureRecord&);

template <bool Entry, size_t... L>
constexpr std::array<tPartReader, sizeof...(L)> MakePartReaders(std::index_sequence<L...>) {
  return {{&ReadLayoutParts<L, Entry>...}};
}

// Each layout's head and entry reader, in the layouts' order.
constexpr auto kHeadReaders = MakePartReaders<false>(std::make_index_sequence<kObjLayouts.size()>{});
constexpr auto kEntryReaders = MakePartReaders<true>(std::make_index_sequence<kObjLayouts.size()>{});

size_t LayoutIndex(const tObjLayout& layout) { return static_cast<size_t>(&layout - kObjLayouts.data()); }

bool ReadHead(const NavRecordStream& s, NavStreamCursor& c, const tObjLayout& layout, NavFeatureRecord& f) {
  return kHeadReaders[LayoutIndex(layout)](s, c, f);
}
bool ReadEntry(const NavRecordStream& s, NavStreamCursor& c, const tObjLayout& layout, NavFeatureRecord& f) {
  return kEntryReaders[LayoutIndex(layout)](s, c, f);
}

void TakeObject(const NavObjectRecord& object, NavFeatureRecord& f) {
  f.ObjectAttributes = object.Attributes[f.FeatureClass];
  f.UnitKind = object.UnitKind;
  f.ObjectClass = object.ClassByte;
  f.ObjectPosition = object.RecordPosition;
}

// Reads the parts of a record's head; its tag at position was just read.
// The layout, or null for a record that is no feature.
const tObjLayout* ReadFeatureHead(const NavRecordStream& s, NavStreamCursor& c, uint32_t position,
                                  NavFeatureRecord& f) {
  const int32_t code = s.Tag & 0x3F;
  const tObjLayout* layout = LayoutOf(code);
  f.RecordPosition = position;
  f.RecordCode = code;
  f.LengthWidth = s.LengthSize;
  f.RecordEnd = s.DataEnd;
  f.TagFlag = (s.Tag >> 14) & 1;
  f.EntryPosition = 0;
  f.BytesLeft = 0;
  f.PartlyVisible = 0;
  f.WhollyInside = 0;
  if (code == 54) {
    f.LowLevel = 0;
    f.HighLevel = 15;
  }
  if (layout == nullptr) return nullptr;
  if (!ReadHead(s, c, *layout, f)) return nullptr;
  return layout;
}

// The head's own test; for origin boxes it records how much is visible.
bool HeadPasses(const NavChartContext& c, const tObjLayout& layout, NavFeatureRecord& f, int32_t flags) {
  const bool bandInHead = std::find(layout.Head.begin(), layout.Head.end(), P::kBand) != layout.Head.end();
  if (bandInHead && (flags & kNavTestBand) != 0 && !BandPasses(c, f)) return false;
  switch (layout.Geometry) {
    case G::kRuns: return GridBoxVisible(c, f.Box, flags);
    case G::kPoint: return PointPasses(c, f, flags);
    case G::kOriginPoints: {
      const int32_t seen = MercatorBoxVisible(c, f.Box, flags);
      f.WhollyInside = seen == 2 ? 1 : 0;
      f.PartlyVisible = seen == 1 ? 1 : 0;
      return seen != 0;
    }
    case G::kData: return true;
  }
  return false;
}

// Hands a cursor's position back to its stream when the cursor's reads end.
struct tObjPositionBack {
  NavFileStream& Stream;
  const NavStreamCursor& Cursor;
  tObjPositionBack(NavFileStream& s, const NavStreamCursor& c) : Stream(s), Cursor(c) {}
  tObjPositionBack(const tObjPositionBack&) = delete;
  tObjPositionBack& operator=(const tObjPositionBack&) = delete;
  ~tObjPositionBack() { Stream.Position = Cursor.Position(); }
};

NavRecordStream StreamOn(const NavChartContext& c, int32_t channel) {
  NavRecordStream s;
  NavStreamInit(s, c.Stream.Slot, 0);
  s.Channel = channel;
  return s;
}

}  // namespace objects_detail

float NavScaledValueOf(uint32_t raw) {
  int32_t m = static_cast<int32_t>(raw & 0x3FFF);
  if ((m & 0x2000) != 0) m -= 0x4000;
  switch ((raw >> 14) & 3) {
    case 0: return static_cast<float>(m / 10.0);
    case 1: return static_cast<float>(m);
    case 2: return static_cast<float>(m * 10);
    default: return static_cast<float>(m * 100);
  }
}

void NavCoreReadScaledValue(NavFileStream& stream, NavFeatureRecord& feature) {
  feature.ScaledValue = NavScaledValueOf(NavStreamGetU16(stream));
}

uint32_t NavCoreNextObject(NavChartContext& context, NavObjectRecord& object, int32_t first) {
  if (first != 0) {
    context.ObjectCounter = 1;
    context.NextObject = context.Cell.FirstObject;
    object.DepthAreaRun = 0;
  } else {
    ++context.ObjectCounter;
  }
  NavRecordStream& s = context.Stream;
  s.Channel = kNavObjectChannel;
  const uint32_t bytes = NavStreamComponentBytes(s.Slot);
  NavStreamCursor c(s);
  const tObjPositionBack back{s, c};
  for (uint32_t step = 0; step <= bytes / 3; ++step) {
    const uint32_t position = context.NextObject;
    if (static_cast<uint64_t>(position) + 3 > bytes) return kNavNoMoreObjects;
    c.Seek(position);
    const int32_t code = NavStreamReadTag(s, c);
    if (NavStreamRecordOutside(s, bytes) || code == 0) return kNavNoMoreObjects;
    if (code == kNavGroupCode) {
      NavRect box;
      box.X0 = static_cast<int32_t>(c.U32());
      box.Y0 = static_cast<int32_t>(c.U32());
      box.X1 = static_cast<int32_t>(c.U32());
      box.Y1 = static_cast<int32_t>(c.U32());
      const uint32_t after = c.U32();
      if (NavRectsMeet(context.ViewRect, box) != 0) {
        context.NextObject = s.DataEnd;
      } else {
        // A skip backward or out of the cell would walk for ever.
        if (!ForwardInside(after, position, bytes)) return kNavNoMoreObjects;
        context.NextObject = after;
      }
      continue;
    }
    context.NextObject = s.DataEnd;
    if (code != kNavObjectCode) continue;
    ReadObjectBody(s, c, object);
    object.DepthAreaRun = object.ClassByte == kDepthAreaClass ? object.DepthAreaRun + 1 : 0;
    object.RecordPosition = position;
    object.State = kNavObjectRead;
    return kNavOk;
  }
  return kNavNoMoreObjects;
}

uint32_t NavCoreReadObjectAt(int32_t slot, uint32_t position, NavObjectRecord& object) {
  NavRecordStream s;
  NavStreamInit(s, slot, position);
  s.Channel = kNavObjectChannel;
  const uint32_t bytes = NavStreamComponentBytes(slot);
  if (static_cast<uint64_t>(position) + 3 > bytes) return kNavNoMoreObjects;
  NavStreamCursor c(s);
  if (NavStreamReadTag(s, c) != kNavObjectCode || NavStreamRecordOutside(s, bytes)) return kNavNoMoreObjects;
  ReadObjectBody(s, c, object);
  object.RecordPosition = position;
  object.State = kNavObjectRead;
  return kNavOk;
}

uint32_t NavCoreNextFeature(NavChartContext& context, NavObjectRecord& object, NavFeatureRecord& feature,
                            int32_t flags) {
  if (object.State == kNavObjectNone) return kNavNoObjectRead;
  if (object.State == kNavObjectRead) {
    object.FeatureReadPosition = object.FeaturePosition;
    feature.NextRecord = 1;
  }
  object.State = kNavFeaturesBeingRead;
  NavRecordStream s = StreamOn(context, kNavFeatureChannel);
  const uint32_t bytes = NavStreamComponentBytes(s.Slot);
  NavStreamCursor c(s);
  const tObjLayout* layout = LayoutOf(feature.RecordCode);
  for (uint32_t step = 0; step <= bytes / 3 + 1; ++step) {
    if (feature.NextRecord != 0) {
      uint32_t position = object.FeatureReadPosition;
      // The next head record: continuation records only carry on the one
      // before.
      for (;;) {
        if (static_cast<uint64_t>(position) + 3 > bytes) {
          object.State = kNavFeaturesExhausted;
          return kNavNoMoreFeatures;
        }
        c.Seek(position);
        NavStreamReadTag(s, c);
        if (NavStreamRecordOutside(s, bytes)) {
          object.State = kNavFeaturesExhausted;
          return kNavNoMoreFeatures;
        }
        if (NavStreamIsContinuation(s) == 0) break;
        position = s.DataEnd;
      }
      const int32_t code = s.Tag & 0x3F;
      if (code == 0) {
        object.State = kNavFeaturesExhausted;
        return kNavNoMoreFeatures;
      }
      object.FeatureReadPosition = s.DataEnd;
      if (code == kNavGroupCode) {
        NavRect box;
        const bool grid = ((s.Tag >> 8) & 3) == 0;
        if (grid) {
          box.X0 = static_cast<int32_t>(c.U16());
          box.Y0 = static_cast<int32_t>(c.U16());
          box.X1 = static_cast<int32_t>(c.U16());
          box.Y1 = static_cast<int32_t>(c.U16());
        } else {
          box.X0 = static_cast<int32_t>(c.U32());
          box.Y0 = static_cast<int32_t>(c.U32());
          box.X1 = static_cast<int32_t>(c.U32());
          box.Y1 = static_cast<int32_t>(c.U32());
        }
        const uint32_t after = c.U32();
        const bool visible =
            grid ? GridBoxVisible(context, box, flags) : MercatorBoxVisible(context, box, flags) != 0;
        if (!visible) {
          if (!ForwardInside(after, position, bytes)) {
            object.State = kNavFeaturesExhausted;
            return kNavNoMoreFeatures;
          }
          object.FeatureReadPosition = after;
        }
        continue;
      }
      layout = ReadFeatureHead(s, c, position, feature);
      if (layout == nullptr || !HeadPasses(context, *layout, feature, flags)) continue;
      if (!HasEntries(*layout)) {
        TakeObject(object, feature);
        return kNavOk;
      }
      feature.NextRecord = 0;
      object.FeatureReadPosition = c.Position();
    }
    // Inside a record of entries.
    c.Seek(object.FeatureReadPosition);
    s.DataEnd = feature.RecordEnd;
    s.LengthSize = static_cast<uint8_t>(feature.LengthWidth);
    const bool clip = (flags & kNavClipToView) != 0;
    while (layout != nullptr && c.Position() < s.DataEnd) {
      feature.EntryPosition = c.Position();
      if (!ReadEntry(s, c, *layout, feature)) break;
      object.FeatureReadPosition = c.Position();
      bool found = false;
      if (layout->Geometry == G::kRuns) {
        found = layout->Entry[0] != P::kBand || (flags & kNavTestBand) == 0 || BandPasses(context, feature);
      } else {
        if (clip && feature.WhollyInside == 0 &&
            UnwrappedX(context.ViewRect, feature.Point.X) > RightEdge(context.ViewRect))
          break;  // sorted by x: the rest lies beyond the view
        found = PointPasses(context, feature, flags);
      }
      if (found) {
        if (c.Position() >= s.DataEnd) {
          feature.NextRecord = 1;
          object.FeatureReadPosition = feature.RecordEnd;
        }
        TakeObject(object, feature);
        return kNavOk;
      }
    }
    feature.NextRecord = 1;
    object.FeatureReadPosition = feature.RecordEnd;
  }
  object.State = kNavFeaturesExhausted;
  return kNavNoMoreFeatures;
}

uint32_t NavCoreReadFeatureAt(const NavFeatureRef& ref, int32_t slot, NavObjectRecord& object,
                              NavFeatureRecord& feature) {
  if (NavCoreReadObjectAt(slot, ref.ObjectPosition, object) != kNavOk) return kNavNoFeatureRecord;
  const uint32_t bytes = NavStreamComponentBytes(slot);
  if (static_cast<uint64_t>(ref.FeaturePosition) + 3 > bytes) return kNavNoFeatureRecord;
  NavRecordStream s;
  NavStreamInit(s, slot, ref.FeaturePosition);
  s.Channel = kNavFeatureChannel;
  NavStreamCursor c(s);
  NavStreamReadTag(s, c);
  if (NavStreamIsContinuation(s) != 0 || NavStreamRecordOutside(s, bytes)) return kNavNoFeatureRecord;
  const tObjLayout* layout = ReadFeatureHead(s, c, ref.FeaturePosition, feature);
  if (layout == nullptr) return kNavNoFeatureRecord;
  if (HasEntries(*layout)) {
    const uint32_t entry = ref.EntryPosition != 0 ? ref.EntryPosition : c.Position();
    if (entry < c.Position() || entry >= s.DataEnd) return kNavNoFeatureRecord;
    c.Seek(entry);
    feature.EntryPosition = entry;
    if (!ReadEntry(s, c, *layout, feature)) return kNavNoFeatureRecord;
  }
  TakeObject(object, feature);
  feature.NextRecord = 1;
  object.FeatureReadPosition = feature.RecordEnd;
  object.State = kNavFeaturesBeingRead;
  return kNavOk;
}

namespace objects_detail {

// What a run's start or an opcode gives.
enum class tObjStep : uint8_t { kEnd, kAbsolute, kRelative };

struct tObjDelta {
  tObjStep Step;
  int32_t A;  // dx, or x
  int32_t B;  // dy, or y
  // For a relative step: whether each delta came from a following byte
  // (its scaled split then comes from the byte table).
  bool ByteX;
  bool ByteY;
};

inline tObjDelta ReadOpcode(NavStreamCursor& c) {
  const uint32_t op = c.Byte();
  if (op == 0) return {tObjStep::kEnd, 0, 0, false, false};
  const uint32_t hi = op >> 4;
  const uint32_t lo = op & 15;
  if (hi == 8) {
    if (lo == 8) {
      const uint32_t x0 = c.Byte();
      const uint32_t x1 = c.Byte();
      const uint32_t y0 = c.Byte();
      const uint32_t y1 = c.Byte();
      return {tObjStep::kAbsolute, static_cast<int32_t>(x0 | x1 << 8), static_cast<int32_t>(y0 | y1 << 8),
              false, false};
    }
    const int32_t dx = static_cast<int8_t>(c.Byte());
    if (lo == 9) {
      const int32_t dy = static_cast<int8_t>(c.Byte());
      return {tObjStep::kRelative, dx, dy, true, true};
    }
    return {tObjStep::kRelative, dx, NibbleValue(lo), true, false};
  }
  if (lo == 8) {
    const int32_t dy = static_cast<int8_t>(c.Byte());
    return {tObjStep::kRelative, NibbleValue(hi), dy, false, true};
  }
  return {tObjStep::kRelative, NibbleValue(hi), NibbleValue(lo), false, false};
}

// Every opcode's step for the in-place decoder: its kind and length, its
// nibble deltas (0 where a following byte gives the delta), and as masks
// (all ones or none) which following byte gives dx and dy. With masks the
// step is added up rather than branched on: the forms of a coastline's
// steps follow no pattern a predictor can learn.
struct tObjOpcode {
  tObjStep Step;
  uint8_t Length;
  int32_t Dx;
  int32_t Dy;
  int32_t XFromFirst;
  int32_t YFromFirst;
  int32_t YFromSecond;
  // Where each delta's split lies in its shift's row: the bits of the
  // delta that index it and the start of its table.
  int32_t SplitBitsX;
  int32_t SplitBitsY;
  int32_t SplitBaseX;
  int32_t SplitBaseY;
};

constexpr std::array<tObjOpcode, 256> MakeOpcodes() {
  std::array<tObjOpcode, 256> table{};
  for (uint32_t op = 0; op < 256; ++op) {
    const uint32_t hi = op >> 4;
    const uint32_t lo = op & 15;
    tObjOpcode& o = table[op];
    o.Step = tObjStep::kRelative;
    if (op == 0 || op == 0x88) {
      o.Step = op == 0 ? tObjStep::kEnd : tObjStep::kAbsolute;
    } else if (hi == 8) {
      o.XFromFirst = -1;
      o.YFromSecond = lo == 9 ? -1 : 0;
      o.Dy = lo == 9 ? 0 : NibbleValue(lo);
    } else if (lo == 8) {
      o.Dx = NibbleValue(hi);
      o.YFromFirst = -1;
    } else {
      o.Dx = NibbleValue(hi);
      o.Dy = NibbleValue(lo);
    }
    o.Length = static_cast<uint8_t>(1 + (o.XFromFirst & 1) + ((o.YFromFirst | o.YFromSecond) & 1));
    const bool byteY = (o.YFromFirst | o.YFromSecond) != 0;
    o.SplitBitsX = o.XFromFirst != 0 ? 0xFF : 0x0F;
    o.SplitBitsY = byteY ? 0xFF : 0x0F;
    o.SplitBaseX = o.XFromFirst != 0 ? 16 : 0;
    o.SplitBaseY = byteY ? 16 : 0;
  }
  return table;
}

constexpr std::array<tObjOpcode, 256> kObjOpcodes = MakeOpcodes();

// A relative step decoded in place: its deltas, and as masks whether each
// came from a byte.
struct tObjInPlace {
  int32_t Dx;
  int32_t Dy;
};

// p holds at least three bytes and o is p[0]'s row, of a relative step.
inline tObjInPlace DecodeInPlace(const uint8_t* p, const tObjOpcode& o) {
  const int32_t first = static_cast<int8_t>(p[1]);
  const int32_t second = static_cast<int8_t>(p[2]);
  return {o.Dx + (first & o.XFromFirst), o.Dy + (first & o.YFromFirst) + (second & o.YFromSecond)};
}

// Starts the run at the entry position: its entry, then its first point
// (u16 x, u16 y). False when the entry lies outside the feature record or
// points backward or out of the component.
template <class tRun>
bool StartRun(const NavChartContext& c, tRun& run, uint32_t& x, uint32_t& y) {
  if (static_cast<uint64_t>(run.NextEntry) + 4 > run.EntriesEnd) return false;
  NavFileStream s;
  s.Slot = c.Stream.Slot;
  s.Channel = kNavFeatureChannel;
  s.Position = run.NextEntry;
  const uint32_t entry = NavStreamGetU32(s);
  const uint32_t data = entry & 0x3FFFFFFFu;
  if (data <= run.NextEntry || static_cast<uint64_t>(data) + 4 > NavStreamComponentBytes(s.Slot))
    return false;
  run.NextEntry = s.Position;
  run.DataPosition = data;
  run.Flag = (entry >> 30) & 1;
  s.Channel = kNavRunChannel;
  s.Position = data;
  x = NavStreamGetU16(s);
  y = NavStreamGetU16(s);
  run.ResumePosition = s.Position;
  return true;
}

// Opens the run list after the attribute block: its count in the record's
// width; the entries end with the record.
template <class tRun>
void OpenRunList(const NavChartContext& c, const NavFeatureRecord& f, tRun& run) {
  NavFileStream s;
  s.Slot = c.Stream.Slot;
  s.Channel = kNavFeatureChannel;
  s.Position = f.AfterAttributes;
  run.RunCount = ReadWidth(s, f.LengthWidth);
  run.RunsDone = 0;
  run.NextEntry = s.Position;
  run.EntriesEnd = f.RecordEnd;
}

// After a run's end: the next run's entry decides whether the line goes on.
template <class tRun>
uint32_t EndRun(const NavChartContext& c, NavObjectRecord& object, tRun& run) {
  ++run.RunsDone;
  if (run.RunsDone < run.RunCount && static_cast<uint64_t>(run.NextEntry) + 4 <= run.EntriesEnd) {
    object.State = kNavNextRunPending;
    NavFileStream s;
    s.Slot = c.Stream.Slot;
    s.Channel = kNavFeatureChannel;
    s.Position = run.NextEntry;
    return (NavStreamGetU32(s) & 0x80000000u) != 0 ? kNavOk : kNavRunNewLine;
  }
  object.State = kNavRunsFinished;
  return kNavOk;
}

}  // namespace objects_detail

uint32_t NavCoreNextPointRun(NavChartContext& context, NavObjectRecord& object, NavFeatureRecord& feature,
                             NavPointRun& run, NavRunBatch& out) {
  out[0] = 0;
  int32_t n = 0;
  switch (object.State) {
    case kNavFeaturesBeingRead:
      OpenRunList(context, feature, run);
      if (run.RunCount == 0) {
        object.State = kNavRunsFinished;
        return kNavOk;
      }
      [[fallthrough]];
    case kNavNextRunPending: {
      uint32_t x = 0;
      uint32_t y = 0;
      if (!StartRun(context, run, x, y)) {
        object.State = kNavRunsFinished;
        return kNavOk;
      }
      run.X = static_cast<int32_t>(x);
      run.Y = static_cast<int32_t>(y);
      break;
    }
    case kNavRunInterrupted: break;
    default: return kNavOk;
  }
  out[1] = run.X;
  out[2] = run.Y;
  n = 2;
  NavStreamCursor c(context.Stream.Slot, run.ResumePosition, kNavRunChannel);
  int32_t x = run.X;
  int32_t y = run.Y;
  for (;;) {
    // Relative steps in place while the page holds a whole one; the
    // others, and steps across a page's end, one at a time below.
    const uint8_t* const begin = c.Peek();
    const uint8_t* p = begin;
    const uint8_t* const last = begin + c.Left();
    bool full = false;
    while (last - p >= 3) {
      const tObjOpcode& o = kObjOpcodes[p[0]];
      if (o.Step != tObjStep::kRelative) break;
      const tObjInPlace d = DecodeInPlace(p, o);
      p += o.Length;
      if ((d.Dx | d.Dy) == 0) continue;
      x += d.Dx;
      y += d.Dy;
      out[static_cast<size_t>(n + 1)] = x;
      out[static_cast<size_t>(n + 2)] = y;
      n += 2;
      if (n > kNavRunBatchInts - 1) {
        full = true;
        break;
      }
    }
    c.Take(static_cast<uint32_t>(p - begin));
    if (!full) {
      const tObjDelta d = ReadOpcode(c);
      if (d.Step == tObjStep::kEnd) break;
      if (d.Step == tObjStep::kAbsolute) {
        x = d.A;
        y = d.B;
      } else {
        if ((d.A | d.B) == 0) continue;
        x += d.A;
        y += d.B;
      }
      out[static_cast<size_t>(n + 1)] = x;
      out[static_cast<size_t>(n + 2)] = y;
      n += 2;
    }
    if (n > kNavRunBatchInts - 1) {
      out[0] = n;
      run.X = x;
      run.Y = y;
      run.ResumePosition = c.Position();
      object.State = kNavRunInterrupted;
      return kNavRunBatchFull;
    }
  }
  out[0] = n;
  run.X = x;
  run.Y = y;
  run.ResumePosition = c.Position();
  return EndRun(context, object, run);
}

namespace objects_detail {

struct tObjSplit {
  int32_t Q;
  int32_t R;
};

constexpr int32_t kLargestSplitShift = 30;

// A shift's two split tables side by side, so that a step picks its row by
// arithmetic: the nibble table (by nibble code) first, then the byte table
// (by byte, from kObjByteSplits on).
constexpr size_t kObjByteSplits = 16;
using tObjSplitRow = std::array<tObjSplit, kObjByteSplits + 256>;

constexpr tObjSplit SplitOf(int32_t d, int32_t shift) {
  const int64_t unit = int64_t{1} << shift;
  int64_t q = d / unit;
  int64_t r = d - q * unit;
  if (r < 0) {
    r += unit;
    --q;
  }
  return {static_cast<int32_t>(q), static_cast<int32_t>(r)};
}

constexpr std::array<tObjSplitRow, kLargestSplitShift + 1> MakeSplitTables() {
  std::array<tObjSplitRow, kLargestSplitShift + 1> t{};
  for (int32_t s = 0; s <= kLargestSplitShift; ++s) {
    tObjSplitRow& row = t[static_cast<size_t>(s)];
    for (int32_t n = 0; n < 16; ++n) row[static_cast<size_t>(n)] = SplitOf(n <= 8 ? n : n - 16, s);
    for (int32_t b = 0; b < 256; ++b)
      row[kObjByteSplits + static_cast<size_t>(b)] = SplitOf(b < 128 ? b : b - 256, s);
  }
  return t;
}

constexpr std::array<tObjSplitRow, kLargestSplitShift + 1> kObjSplits = MakeSplitTables();

// Where a delta's split lies in its shift's row: by its nibble code in the
// nibble table, or by its byte in the byte table.
inline size_t SplitIndex(int32_t delta, bool fromByte) {
  return fromByte ? kObjByteSplits + static_cast<size_t>(delta & 0xFF) : static_cast<size_t>(delta & 0x0F);
}

// Moves the level point by one split step: the fractions gather the
// remainders and carry whole level units, computed rather than branched on
// (at a coarse level the carries follow the coastline's random steps). True
// when the level point moved.
struct tObjLevelPoint {
  int32_t X;
  int32_t Y;
  int32_t FractionX;
  int32_t FractionY;
};

inline bool StepLevelPoint(tObjLevelPoint& at, const tObjSplit& sx, const tObjSplit& sy, int32_t shift,
                           int32_t fractionMask) {
  // Each fraction stays below one unit, so the sum of two carries at most
  // one, which is the sum's bit at the shift.
  at.FractionX += sx.R;
  at.FractionY += sy.R;
  const int32_t qx = sx.Q + (at.FractionX >> shift);
  const int32_t qy = sy.Q + (at.FractionY >> shift);
  at.FractionX &= fractionMask;
  at.FractionY &= fractionMask;
  at.X += qx;
  at.Y += qy;
  return (qx | qy) != 0;
}

void PlaceAbsolute(NavScaledRun& run, const NavLevelFrame& level, uint32_t x, uint32_t y) {
  const int64_t dx = int64_t{x} - level.OriginX;
  const int64_t dy = int64_t{y} - level.OriginY;
  if (level.Shift >= 0) {
    const int64_t mask = (int64_t{1} << level.Shift) - 1;
    run.X = static_cast<int32_t>(dx >> level.Shift);
    run.Y = static_cast<int32_t>(dy >> level.Shift);
    run.FractionX = static_cast<int32_t>(dx & mask);
    run.FractionY = static_cast<int32_t>(dy & mask);
  } else {
    run.X = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(dx)) << -level.Shift);
    run.Y = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(dy)) << -level.Shift);
    run.FractionX = 0;
    run.FractionY = 0;
  }
}

}  // namespace objects_detail

uint32_t NavCoreNextScaledRun(NavChartContext& context, NavObjectRecord& object, NavFeatureRecord& feature,
                              const NavLevelFrame& level, NavScaledRun& run, NavRunBatch& out) {
  out[0] = 0;
  if (level.Shift > kLargestSplitShift || level.Shift < -31) return kNavOk;
  switch (object.State) {
    case kNavFeaturesBeingRead:
      OpenRunList(context, feature, run);
      if (run.RunCount == 0) {
        object.State = kNavRunsFinished;
        return kNavOk;
      }
      [[fallthrough]];
    case kNavNextRunPending: {
      uint32_t x = 0;
      uint32_t y = 0;
      if (!StartRun(context, run, x, y)) {
        object.State = kNavRunsFinished;
        return kNavOk;
      }
      PlaceAbsolute(run, level, x, y);
      break;
    }
    case kNavRunInterrupted: break;
    default: return kNavOk;
  }
  out[1] = run.X;
  out[2] = run.Y;
  int32_t n = 2;
  NavStreamCursor c(context.Stream.Slot, run.ResumePosition, kNavRunChannel);
  const int32_t shift = level.Shift;
  const int32_t fractionMask = shift >= 0 ? static_cast<int32_t>((uint32_t{1} << shift) - 1) : 0;
  const tObjSplit* const row = kObjSplits[static_cast<size_t>(shift >= 0 ? shift : 0)].data();
  // The level point and its fractions stay in a local while decoding: the
  // batch's stores could otherwise be the run's fields for all the
  // compiler knows, and each step would go through memory.
  tObjLevelPoint at{run.X, run.Y, run.FractionX, run.FractionY};
  for (;;) {
    // Relative steps in place while the page holds a whole one; the
    // others, and steps across a page's end, one at a time below.
    const uint8_t* const begin = c.Peek();
    const uint8_t* p = begin;
    const uint8_t* const last = begin + c.Left();
    if (shift >= 0) {
      while (last - p >= 3 && n <= kNavRunBatchInts - 1) {
        const tObjOpcode& o = kObjOpcodes[p[0]];
        if (o.Step != tObjStep::kRelative) break;
        const tObjInPlace d = DecodeInPlace(p, o);
        p += o.Length;
        const bool moved = StepLevelPoint(at, row[static_cast<size_t>((d.Dx & o.SplitBitsX) + o.SplitBaseX)],
                                          row[static_cast<size_t>((d.Dy & o.SplitBitsY) + o.SplitBaseY)],
                                          shift, fractionMask);
        // Written in any case (the batch has room for it), kept only when
        // the level point moved.
        out[static_cast<size_t>(n + 1)] = at.X;
        out[static_cast<size_t>(n + 2)] = at.Y;
        n += moved ? 2 : 0;
      }
    } else {
      while (last - p >= 3 && n <= kNavRunBatchInts - 1) {
        const tObjOpcode& o = kObjOpcodes[p[0]];
        if (o.Step != tObjStep::kRelative) break;
        const tObjInPlace d = DecodeInPlace(p, o);
        p += o.Length;
        at.X = static_cast<int32_t>(static_cast<uint32_t>(at.X) + (static_cast<uint32_t>(d.Dx) << -shift));
        at.Y = static_cast<int32_t>(static_cast<uint32_t>(at.Y) + (static_cast<uint32_t>(d.Dy) << -shift));
        out[static_cast<size_t>(n + 1)] = at.X;
        out[static_cast<size_t>(n + 2)] = at.Y;
        n += 2;
      }
    }
    c.Take(static_cast<uint32_t>(p - begin));
    if (n > kNavRunBatchInts - 1) break;
    const tObjDelta d = ReadOpcode(c);
    if (d.Step == tObjStep::kEnd) break;
    if (d.Step == tObjStep::kAbsolute) {
      PlaceAbsolute(run, level, static_cast<uint32_t>(d.A), static_cast<uint32_t>(d.B));
      at = {run.X, run.Y, run.FractionX, run.FractionY};
    } else if (shift < 0) {
      at.X = static_cast<int32_t>(static_cast<uint32_t>(at.X) + (static_cast<uint32_t>(d.A) << -shift));
      at.Y = static_cast<int32_t>(static_cast<uint32_t>(at.Y) + (static_cast<uint32_t>(d.B) << -shift));
    } else {
      if (!StepLevelPoint(at, row[SplitIndex(d.A, d.ByteX)], row[SplitIndex(d.B, d.ByteY)], shift,
                          fractionMask))
        continue;
    }
    out[static_cast<size_t>(n + 1)] = at.X;
    out[static_cast<size_t>(n + 2)] = at.Y;
    n += 2;
    if (n > kNavRunBatchInts - 1) break;
  }
  const int32_t x = at.X;
  const int32_t y = at.Y;
  const int32_t fx = at.FractionX;
  const int32_t fy = at.FractionY;
  run.X = x;
  run.Y = y;
  run.FractionX = fx;
  run.FractionY = fy;
  if (n > kNavRunBatchInts - 1) {
    out[0] = n;
    run.ResumePosition = c.Position();
    object.State = kNavRunInterrupted;
    return kNavRunBatchFull;
  }
  out[0] = n;
  run.ResumePosition = c.Position();
  const uint32_t result = EndRun(context, object, run);
  if (object.State == kNavRunsFinished) {
    run.FractionX = 0;
    run.FractionY = 0;
  }
  return result;
}

uint32_t NavCoreCollectDepthValues(NavChartContext& context) {
  context.DepthValues.fill(kNavNoDepth);
  NavRecordStream s = StreamOn(context, kNavObjectChannel);
  const uint32_t bytes = NavStreamComponentBytes(s.Slot);
  uint32_t position = context.Cell.FirstObject;
  bool any = false;
  NavObjectRecord object;
  NavStreamCursor c(s);
  for (uint32_t step = 0; step <= bytes / 3; ++step) {
    if (static_cast<uint64_t>(position) + 3 > bytes) break;
    c.Seek(position);
    if (NavStreamReadTag(s, c) != kNavObjectCode || NavStreamRecordOutside(s, bytes)) break;
    any = true;
    position = s.DataEnd;
    ReadObjectBody(s, c, object);
    if (object.ClassByte != kDepthAreaClass || (object.Value1 == 0 && object.Value2 == 0)) continue;
    double depth = object.Value1 >= kNavNoDepth ? 0.0 : object.Value1;
    const int32_t unit = (s.Tag >> 8) & 7;
    if (unit == kNavFeet) depth /= kNavFeetPerMetre;
    if (unit == kNavFathoms) depth /= kNavFathomsPerMetre;
    // A depth that leaves int32 once converted is no depth to keep.
    if (!std::isfinite(depth) || depth >= 2147483647.0 || depth <= -2147483648.0) continue;
    const auto value = static_cast<int32_t>(depth);
    if (value == context.DepthValues[0]) continue;
    std::copy_backward(context.DepthValues.begin(), context.DepthValues.end() - 1, context.DepthValues.end());
    context.DepthValues[0] = value;
  }
  return any ? kNavOk : kNavNoMoreObjects;
}

}  // namespace Orvane
