// The road list (every feature filed under one road name in a place) and
// the intersection list (where two named roads cross), over the libraries'
// road-name tables.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "kernel/MailboxTable.h"
#include "kernel/Trace.h"
#include "search/AddressSearch.h"

namespace {

// Limit for one whole list over all libraries, not for each library.
constexpr int32_t kRoadListRoom = 50;
constexpr int32_t kIntersectionRoom = 10;
// With equal x, crossings at y 100 and 102 count as one, and one at 103 is separate from that at
// 100.
constexpr int64_t kSameCrossing = 2;  // Mercator units, in both coordinates
// Stands for the slope of a vertical segment, which has no finite one. It lies above
// kRoadSlopeLimit, and that is how LinesCross recognises it.
constexpr double kRoadVerticalSlope = 4294967294.0;
constexpr double kRoadSlopeLimit = 2147483647.0;
constexpr int32_t kRoadReplyWait = 1000;

// Saturates instead of wrapping: 4000000000 becomes 2147483647.
int32_t RoadListClamp(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

struct tRoadBounds {
  int64_t MinY = 1, MinX = 1, MaxY = 0, MaxX = 0;  // empty: overlaps nothing
  bool Overlaps(const tRoadBounds& o) const {
    // The first two tests reject an empty box on either side; the rest count boxes that only touch
    // as overlapping.
    return MinY <= MaxY && o.MinY <= o.MaxY && MinY <= o.MaxY && o.MinY <= MaxY && MinX <= o.MaxX &&
           o.MinX <= MaxX;
  }
};

struct tRoadLine {
  int64_t Y0, X0, Y1, X1;
};

// The map points of a road's shape as segments: a point after a break
// moves without forming one.
std::vector<tRoadLine> RoadLinesOf(const tLineAttributes& road) {
  std::vector<tRoadLine> segments;
  const tShapePointList& shape = road.Points;
  if (shape.Count < 1 || shape.Positions.IsEmpty()) return segments;
  const int64_t scale = shape.Template.Multiplier;
  const tMercatorPoint* p = shape.Positions.At(0);
  // The first point is absolute and the later ones are steps from the point before, all in units
  // of the multiplier. With multiplier 2, a first y of 5 and a step of 3 give 10 and then 16. The
  // 64-bit scale makes the products 64-bit too.
  int64_t y = p[0].y * scale, x = p[0].x * scale;
  bool afterBreak = false;
  for (int32_t i = 1; i < shape.Count; ++i) {
    // A step of 0, 0 marks a break and leaves the position alone. From 10, 10 the steps 2, 0, then
    // 0, 0, then 5, 5, then 1, 0 give two segments: 10, 10 to 12, 10 and 17, 15 to 18, 15.
    if (p[i].x == 0 && p[i].y == 0) {
      afterBreak = true;
      continue;
    }
    const int64_t y1 = y + p[i].y * scale, x1 = x + p[i].x * scale;
    if (!afterBreak) segments.push_back({y, x, y1, x1});
    afterBreak = false;
    y = y1;
    x = x1;
  }
  return segments;
}

tRoadBounds RoadBoundsOf(const tLineAttributes& road) {
  tRoadBounds b;
  const tShapePointList& shape = road.Points;
  if (shape.Count < 1 || shape.Positions.IsEmpty()) return b;
  const int64_t scale = shape.Template.Multiplier;
  const tMercatorPoint* p = shape.Positions.At(0);
  int64_t y = p[0].y * scale, x = p[0].x * scale;
  // Starting from the first point replaces the empty default, whose 1 and 0 would otherwise
  // distort the minimum and maximum.
  b = {y, x, y, x};
  for (int32_t i = 1; i < shape.Count; ++i) {
    // Breaks need no test here: their zero step changes nothing, and the step after one still
    // moves the position. The box thus covers each segment RoadLinesOf forms.
    y += p[i].y * scale;
    x += p[i].x * scale;
    b.MinY = std::min(b.MinY, y);
    b.MaxY = std::max(b.MaxY, y);
    b.MinX = std::min(b.MinX, x);
    b.MaxX = std::max(b.MaxX, x);
  }
  return b;
}

bool WithinRoadLine(int64_t v, int64_t a, int64_t b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// Where two segments cross, ends included.
bool LinesCross(const tRoadLine& s, const tRoadLine& t, int64_t& y, int64_t& x) {
  // Segments whose y ranges or, below, x ranges lie apart cannot meet, so they are rejected before
  // any division.
  if (std::max(s.Y0, s.Y1) < std::min(t.Y0, t.Y1) || std::max(t.Y0, t.Y1) < std::min(s.Y0, s.Y1))
    return false;
  if (std::max(s.X0, s.X1) < std::min(t.X0, t.X1) || std::max(t.X0, t.X1) < std::min(s.X0, s.X1))
    return false;
  const auto slope = [](const tRoadLine& g) {
    return g.X1 == g.X0 ? kRoadVerticalSlope : double(g.Y1 - g.Y0) / double(g.X1 - g.X0);
  };
  const double m1 = slope(s), m2 = slope(t);
  // Equal slopes would make the divisor below zero. Such pairs, two verticals included, count as
  // not crossing.
  if (m1 == m2) return false;
  // Solves m1 * (x - s.X0) + s.Y0 = m2 * (x - t.X0) + t.Y0 for x. With x and y both running 0 to
  // 10 in s, and y running 10 to 0 in t, the slopes are 1 and -1, x is 10 / 2 = 5, and y follows
  // as 5.
  double xd = (double(s.X0) * m1 - double(t.X0) * m2 + double(t.Y0) - double(s.Y0)) / (m1 - m2);
  // A vertical segment fixes x exactly; the quotient may fall a hair short.
  if (s.X1 == s.X0) xd = double(s.X0);
  if (t.X1 == t.X0) xd = double(t.X0);
  xd = std::trunc(xd);
  double yd = m1 < kRoadSlopeLimit ? m1 * (xd - double(s.X0)) + double(s.Y0)
                                   : m2 * (xd - double(t.X0)) + double(t.Y0);
  yd = std::trunc(yd);
  // Tested as doubles before any conversion: far outside both segments
  // the quotient may not fit an integer.
  constexpr double kFarCrossing = 9.0e18;
  if (!std::isfinite(xd) || !std::isfinite(yd) || std::fabs(xd) > kFarCrossing ||
      std::fabs(yd) > kFarCrossing)
    return false;
  x = int64_t(xd);
  y = int64_t(yd);
  // The lines may meet beyond the ends of the segments, so the point has to lie within both
  // segments in both coordinates.
  return WithinRoadLine(y, s.Y0, s.Y1) && WithinRoadLine(y, t.Y0, t.Y1) && WithinRoadLine(x, s.X0, s.X1) &&
         WithinRoadLine(x, t.X0, t.X1);
}

// Names one feature to read. Table is borrowed and has to outlive the value.
struct tRoadFeature {
  tRoadNameTable* Table;
  int16_t Definition;
  int32_t Offset;
};

struct tRoadCrossing {
  int64_t Y = 0, X = 0;
  tFeatureAddress Address;
  tString Labels[2];
};

// Stops at the first pair of segments that cross, so two features give one crossing at most, even
// if they meet again. LinesCross may write a position before it rejects a pair, so out means
// something only when the result is true.
bool FindRoadCrossing(const tRoadFeature& first, const tRoadFeature& second, tRoadCrossing& out) {
  tLineAttributes a, b;
  if (!ReadRoadFeature(*first.Table, first.Definition, first.Offset, a)) return false;
  if (!ReadRoadFeature(*second.Table, second.Definition, second.Offset, b)) return false;
  const std::vector<tRoadLine> sa = RoadLinesOf(a), sb = RoadLinesOf(b);
  for (const tRoadLine& s : sa)
    for (const tRoadLine& t : sb)
      if (LinesCross(s, t, out.Y, out.X)) {
        // The address is that of the first road alone, so the place and postal filters of
        // BuildIntersectionList judge the crossing by that road. Swapping the roads can change the
        // result.
        out.Address = ReadFeatureAddress(*first.Table, a);
        out.Labels[0] = a.GetLabelText(-1);
        out.Labels[1] = b.GetLabelText(-1);
        return true;
      }
  return false;
}

tRoadBounds RoadFeatureBounds(tRoadNameTable& table, const tRoadSegment& reference) {
  tLineAttributes road;
  // A feature that cannot be read gets the empty box and so drops out at the overlap test.
  return ReadRoadFeature(table, reference.A, reference.B, road) ? RoadBoundsOf(road) : tRoadBounds();
}

// The equal entry of a table, or -1.
int32_t EqualRoadEntry(tRoadNameTable& table, const tString& name) {
  int32_t lo = -1, hi = -1;
  tString before, after;
  FindInSortedList(name, table.Entries(), false, &table, &tRoadNameTable::FetchName, lo, before, hi, after,
                   RoadNameAccents());
  // The search returns the neighbours on both sides of the name; only when both are the same entry
  // is it an exact hit.
  return lo >= 0 && lo == hi ? lo : -1;
}

// Moves the items into a counted reply and sends it. An empty list, or one whose array cannot be
// allocated, still goes out with a count of 0, so the requester gets an answer; only a failure to
// create the reply itself sends nothing.
template <class tReply, class tItem>
void PostRoadList(tMailAddress to, int16_t key, std::vector<tItem>& items,
                  tResultList<tItem> tReply::*field) {
  tRef<tReply> reply = tRef<tReply>::New(key);
  if (!reply) {
    DebugPrint("DataSearch: no memory for a road reply; dropped");
    return;
  }
  tResultList<tItem>& list = (*reply).*field;
  const auto n = int32_t(items.size());
  if (n > 0 && AllocateResults(list.Items, n)) {
    for (int32_t i = 0; i < n; ++i) *ResultAt(list.Items, i) = std::move(items[size_t(i)]);
    // The narrowing holds because the builders stop at 50 and 10 items.
    list.Count = int16_t(n);
  }
  MailboxTable.Send(to, tMessageRef(std::move(reply)), kRoadReplyWait);
}

// Keeps the padded code beside the item, which itself carries the code as read, so that later
// items can be compared without padding it again.
struct tListedRoadItem {
  tRoadListItem Item;
  tString PaddedPostal;
};

}  // namespace

// Looks the road up in the table of each eligible library and takes at most one entry from it.
// Each feature of that entry is read, tested against the place and postal code, and added unless
// an equal item is already listed.
std::vector<tRoadListItem> BuildRoadList(const tTextPairKey& road, const tPlaceKey& place) {
  std::vector<tListedRoadItem> listed;
  const bool accents = RoadNameAccents();
  const tLibraryReadView libraries;
  for (int32_t l = 0; l < libraries.Count() && int32_t(listed.size()) < kRoadListRoom; ++l) {
    const txDA5Library library = libraries.At(l);
    if (!library || !RoadLibraryEligible(*library)) continue;
    tRoadNameTable table(library, int16_t(l));
    if (table.Entries() == 0) continue;
    int32_t lo = -1, hi = -1;
    tTextPairKey before, after;
    FindNeighboursByTextPair(road, table.Entries(), false, &table, &tRoadNameTable::FetchNamePair, accents,
                             lo, before, hi, after);
    // An exact hit comes first, then the lower neighbour, then the upper one, each only if it
    // compares equal to the road under the accent setting. Otherwise n stays -1 and the library is
    // passed over.
    int32_t n = -1;
    if (lo >= 0 && lo == hi)
      n = lo;
    else if (lo >= 0 && before.Compare(road, accents) == 0)
      n = lo;
    else if (hi >= 0 && after.Compare(road, accents) == 0)
      n = hi;
    tRoadRecord entry;
    if (n < 0 || !table.Entry(n, entry)) continue;
    for (int32_t r = 0; r < entry.SegmentCount && int32_t(listed.size()) < kRoadListRoom; ++r) {
      const tRoadSegment& reference = entry.Segments[r];
      tLineAttributes feature;
      if (!ReadRoadFeature(table, reference.A, reference.B, feature)) continue;
      const tFeatureAddress address = ReadFeatureAddress(table, feature);
      const tString padded = PaddedPostalCode(address.Text);
      // A reference with both C and D is judged through the table's place names. Without them the
      // place read from the feature is compared, unless any place will do.
      if (reference.C >= 0 && reference.D >= 0) {
        if (!PlaceNamesMatch(table, reference.C, reference.D, place.Places)) continue;
      } else if (!place.AnyPlace && address.Places.Compare(place.Places, accents) != 0) {
        continue;
      }
      if (!place.AnyPostalCode && !place.PostalCode.Equals(padded)) continue;
      tRoadListItem item;
      const tString label = feature.GetLabelText(-1);
      // A label replaces the whole requested name: Text2 and both numbers keep their defaults, so
      // the duplicate test below then tells roads apart by label.
      if (!label.IsEmpty()) {
        item.Text1 = label;
      } else {
        item.Text1 = road.Text1;
        item.Text2 = road.Text2;
        item.Value1 = road.Number1;
        item.Value2 = road.Number2;
      }
      item.Names = address.Places;
      item.Text3 = address.Text;
      if (feature.Points.Count > 0 && !feature.Points.Positions.IsEmpty()) {
        const tMercatorPoint first = feature.Points.Positions[0];
        // Widening before the multiplication keeps the product exact, and only the result is
        // clamped to 32 bits.
        item.Value3 = RoadListClamp(int64_t{first.y} * feature.Points.Template.Multiplier);
        item.Value4 = RoadListClamp(int64_t{first.x} * feature.Points.Template.Multiplier);
      }
      // The same road in the same place under the same code once; codes
      // compare padded, as the filters see them.
      const tTextPairKey pair{item.Text1, item.Text2, item.Value1, item.Value2};
      const bool twice = std::any_of(listed.begin(), listed.end(), [&](const tListedRoadItem& other) {
        const tTextPairKey otherPair{other.Item.Text1, other.Item.Text2, other.Item.Value1,
                                     other.Item.Value2};
        return otherPair.Equals(pair) && other.Item.Names.Equals(item.Names) &&
               other.PaddedPostal.Equals(padded);
      });
      // Duplicates are not stored and so use up none of the 50 places.
      if (!twice) listed.push_back({std::move(item), padded});
    }
  }
  std::vector<tRoadListItem> items;
  for (tListedRoadItem& road : listed) items.push_back(std::move(road.Item));
  return items;
}

// Tries each eligible library for the first road against each for the second, itself included, so
// the two roads may come from different libraries. Cheap tests on place and bounds come before the
// exact segment test, which reads both features again.
std::vector<tIntersectionItem> BuildIntersectionList(const tString& firstRoad, const tString& secondRoad,
                                                     const tPlaceKey& place) {
  std::vector<tIntersectionItem> items;
  const bool accents = RoadNameAccents();
  // Checked in each loop that can add items, so the tenth one ends the whole search.
  const auto full = [&] { return int32_t(items.size()) >= kIntersectionRoom; };
  const tLibraryReadView libraries;
  for (int32_t la = 0; la < libraries.Count() && !full(); ++la) {
    const txDA5Library libraryA = libraries.At(la);
    if (!libraryA || !RoadLibraryEligible(*libraryA)) continue;
    tRoadNameTable tableA(libraryA, int16_t(la));
    const int32_t foundA = tableA.Entries() > 0 ? EqualRoadEntry(tableA, firstRoad) : -1;
    if (foundA < 0) continue;
    for (int32_t lb = 0; lb < libraries.Count() && !full(); ++lb) {
      const txDA5Library libraryB = libraries.At(lb);
      if (!libraryB || !RoadLibraryEligible(*libraryB)) continue;
      tRoadNameTable tableB(libraryB, int16_t(lb));
      const int32_t foundB = tableB.Entries() > 0 ? EqualRoadEntry(tableB, secondRoad) : -1;
      if (foundB < 0) continue;
      // Neighbouring entries can share a name and differ in the rest, so the walk goes on from the
      // found entry until the name changes.
      for (int32_t a = foundA; a < tableA.Entries() && !full(); ++a) {
        tRoadRecord entryA;
        if (!tableA.Entry(a, entryA) || CompareSearchTexts(entryA.Name, firstRoad, accents) != 0) break;
        // The first road's bounds, once for this entry and library.
        std::vector<tRoadBounds> boundsA;
        bool anyInPlace = false;
        for (int32_t r = 0; r < entryA.SegmentCount; ++r) {
          const tRoadSegment& reference = entryA.Segments[r];
          // One box for each reference, unreadable ones included, because the loop over ra uses
          // the same index for boundsA and entryA.Segments. For that reason the loop does not stop
          // once a place matches.
          boundsA.push_back(RoadFeatureBounds(tableA, reference));
          anyInPlace = anyInPlace || PlaceNamesMatch(tableA, reference.C, reference.D, place.Places);
        }
        // Without a reference in the requested place the entry is given up before the second road
        // is read.
        if (!anyInPlace) continue;
        for (int32_t b = foundB; b < tableB.Entries() && !full(); ++b) {
          tRoadRecord entryB;
          if (!tableB.Entry(b, entryB) || CompareSearchTexts(entryB.Name, secondRoad, accents) != 0) break;
          for (int32_t rb = 0; rb < entryB.SegmentCount && !full(); ++rb) {
            const tRoadSegment& second = entryB.Segments[rb];
            // Read once for each second feature and reused against all the boxes of the first
            // road.
            const tRoadBounds boundsB = RoadFeatureBounds(tableB, second);
            if (!PlaceNamesMatch(tableB, second.C, second.D, place.Places)) continue;
            for (int32_t ra = 0; ra < entryA.SegmentCount && !full(); ++ra) {
              if (!boundsA[size_t(ra)].Overlaps(boundsB)) continue;
              const tRoadSegment& first = entryA.Segments[ra];
              tRoadCrossing crossing;
              if (!FindRoadCrossing({&tableA, first.A, first.B}, {&tableB, second.A, second.B}, crossing))
                continue;
              const tString padded = PaddedPostalCode(crossing.Address.Text);
              if (!place.AnyPlace && place.Places.CompareFilled(crossing.Address.Places, accents) != 0)
                continue;
              if (!place.AnyPostalCode && !place.PostalCode.Equals(padded)) continue;
              // Compares with the items of all earlier entries and libraries, so a crossing found
              // again through another pair of features is listed once.
              const bool listed = std::any_of(items.begin(), items.end(), [&](const tIntersectionItem& item) {
                return std::llabs(item.Value5 - crossing.Y) <= kSameCrossing &&
                       std::llabs(item.Value6 - crossing.X) <= kSameCrossing;
              });
              if (listed) continue;
              tIntersectionItem item;
              // Each road chooses by itself between its label and its table entry, so one item can
              // mix the two.
              if (!crossing.Labels[0].IsEmpty()) {
                item.Text1 = crossing.Labels[0];
              } else {
                item.Text1 = entryA.Name;
                item.Text2 = entryA.SecondName;
                // Byte packs two 4-bit numbers: 0x53 gives 5 here and 3 below.
                item.Value1 = entryA.Byte >> 4;
                item.Value2 = entryA.Byte & 0x0F;
              }
              if (!crossing.Labels[1].IsEmpty()) {
                item.Text3 = crossing.Labels[1];
              } else {
                item.Text3 = entryB.Name;
                item.Text4 = entryB.SecondName;
                item.Value3 = entryB.Byte >> 4;
                item.Value4 = entryB.Byte & 0x0F;
              }
              item.Names = crossing.Address.Places;
              item.Text5 = crossing.Address.Text;
              item.Value5 = RoadListClamp(crossing.Y);
              item.Value6 = RoadListClamp(crossing.X);
              items.push_back(std::move(item));
            }
          }
        }
      }
    }
  }
  return items;
}

// Builds the list on the calling thread and answers with one message that carries the request's
// key.
void CreateRoadList(const tMsgDRCreateRoadList& request) {
  std::vector<tRoadListItem> items = BuildRoadList(request.road, request.place);
  PostRoadList<tMsgDRRoadListCreated>(request.replyAddress, request.key, items,
                                      &tMsgDRRoadListCreated::roads);
}

void CreateIntersectionList(const tMsgDRCreateIntersectionList& request) {
  std::vector<tIntersectionItem> items =
      BuildIntersectionList(request.firstRoad, request.secondRoad, request.place);
  // The reply type is named because no argument shows it directly; the member pointer tells
  // PostRoadList which list of the reply to fill.
  PostRoadList<tMsgDRIntersectionListCreated>(request.replyAddress, request.key, items,
                                              &tMsgDRIntersectionListCreated::intersections);
}
