/*
 * Answers an address request: finds where a house number stands on the roads of a given name, or
 * the closest numbers known when no road has it. The search goes from each eligible library to its
 * sorted road names, to the segments of each matching name, to the road's feature. The feature's
 * number ranges are decoded one after another along its points, each starting from the numbers
 * where the one before it ended. One work object carries the match list through the whole search:
 * nearest numbers collect there until the first exact hit clears them. Reading a record moves the
 * table's stream, so each read seeks first.
 */
#include "search/AddressSearch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/RegionFlag.h"
#include "database/da5/DA5Tables.h"
#include "gps/Positions.h"
#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "kernel/Trace.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

// One match more than a reply carries: the extra one only tells FindAddress that there are more.
constexpr int32_t kAddressListRoom = kAddressMatchLimit + 1;
// Nearest numbers farther than this from the asked number are not listed.
constexpr int64_t kNearestNumberReach = 2000;
constexpr int32_t kAddressReplyWait = 1000;
// Which address field of a road holds its records: TwoValues, one per side, or SingleValue for
// both. The per-side flag is tested first, so it wins when both are set.
constexpr int32_t kPerSideFlag = 0x80, kSingleFlag = 0x40;

bool EuropeanStreetIndex() { return RegionFlag.load() != 0; }

bool SamePlaceText(const tString& a, const tString& b) { return CompareSearchTexts(a, b, true) == 0; }

// Raises only the letters a to z; accented letters keep their case and so must match as written.
tString UpperAreaText(const tString& text) {
  tString upper = text;
  for (int32_t i = 0; i < upper.Length(); ++i) {
    const uint16_t code = upper.CodeAt(i);
    if (code >= 'a' && code <= 'z') *upper.UnitAt(i) = MakeUnit(uint16_t(code - 32));
  }
  return upper;
}

// The area must already be upper case, as the constructor of tAddressWork makes it. It may stand
// anywhere inside a text, and an empty area accepts every side.
bool AreaTextMatches(const tString& area, const tString& t1, const tString& t2, const tString& t3) {
  if (area.IsEmpty()) return true;
  return UpperAreaText(t1).FindString(area, 0) >= 0 || UpperAreaText(t2).FindString(area, 0) >= 0 ||
         t3.FindString(area, 0) >= 0;
}

// Saturates instead of wrapping, so an oversized sum ends at the limit of 32 bits rather than on
// the other side of the map.
int32_t AddressClamp(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

tNameKey PlaceKeyOf(const tDA5NameRecord& record) {
  tNameKey key;
  key.Text1 = record.Names[0];
  key.Text2 = record.Names[1];
  key.Text3 = record.Names[2];
  key.Text4 = record.Names[3];
  return key;
}

// An empty name in the request accepts any place, and Text2 is not compared at all. With the
// European index the asked Text1 may also equal the record's third name.
bool PlaceRecordAgrees(const tDA5NameRecord& place, const tNameKey& names) {
  if (!names.Text4.IsEmpty() && !SamePlaceText(names.Text4, place.Names[3])) return false;
  if (!names.Text1.IsEmpty() && !SamePlaceText(names.Text1, place.Names[0]) &&
      !(EuropeanStreetIndex() && SamePlaceText(names.Text1, place.Names[2])))
    return false;
  return names.Text3.IsEmpty() || SamePlaceText(names.Text3, place.Names[2]);
}

// The offset counts from the library's name record area. The sum is made in 64 bits so that the
// test against the file size comes before the narrowing for Seek.
bool ReadPlaceRecord(tRoadNameTable& table, int32_t offset, tDA5NameRecord& place) {
  const int64_t at = int64_t{table.Library().NameRecordDataPosition} + offset;
  if (offset < 0 || table.Library().NameRecordDataPosition <= 0 || at >= table.Stream().FileSize)
    return false;
  table.Stream().Seek(int32_t(at));
  ReadDA5NameRecord(table.Stream(), place);
  return true;
}

// The work of one request (see FindAddress).
class tAddressWork {
public:
  tAddressWork(int32_t houseNumber, const tNameKey& places, const tString& areaText)
      : number_(houseNumber), places_(places), area_(UpperAreaText(areaText)) {}

  // A list full of nearest numbers does not end the search, because an exact match found later
  // would replace them all.
  bool Full() const { return int32_t(list_.size()) >= kAddressListRoom && exact_; }
  std::vector<tAddressMatch>& Matches() { return list_; }

  void Feature(tRoadNameTable& table, const tRoadRecord& entry, const tRoadSegment& reference);

private:
  // Matches means that the side's whole key equals the asked places, which lets Add skip its
  // looser test of the first name.
  struct tSide {
    tNameKey Key;
    tString Text;
    bool Matches = false;
  };

  void ReadSide(tRoadNameTable& table, int32_t index, tSide& side) {
    const tFeatureAddress address = ReadAddressRecord(table, index);
    side.Key = address.Places;
    side.Text = address.Text;
    side.Matches = side.Key.Equals(places_);
  }
  void Ranges(const tLineAttributes& road);
  void Evaluate(const tAddressSides& sides, const tMercatorPoint* points, int32_t first, int32_t last,
                tMercatorPoint start, int64_t length, bool& previousExact);
  void Add(int32_t side, const tRangePlacement& at, int64_t number, int64_t distance);

  int32_t number_;
  tNameKey places_;
  tString area_;
  // Holds either nearest numbers or exact matches, never both: exact_ is set just as the list is
  // cleared.
  std::vector<tAddressMatch> list_;
  bool exact_ = false;
  // Set once a range inside the asked area was seen; from then on ranges with both sides outside
  // it add no nearest numbers.
  bool areaSeen_ = false;
  // The current feature and table entry.
  tSide sides_[2];
  tString label_;
  // Borrowed from the caller's loop and read by Add, so it is good only while Feature runs.
  const tRoadRecord* entry_ = nullptr;
  int32_t scale_ = 1;
};

// Tests the segment's definition and place names first, so that the feature itself is read only
// for roads that can match.
void tAddressWork::Feature(tRoadNameTable& table, const tRoadRecord& entry, const tRoadSegment& reference) {
  if (!table.Library().GetFeatureDefinition(reference.A)) return;
  if (!PlaceNamesMatch(table, reference.C, reference.D, places_)) return;
  tLineAttributes road;
  if (!ReadRoadFeature(table, reference.A, reference.B, road)) return;
  entry_ = &entry;
  // Cleared for each feature: a road with neither address flag must not inherit the places of the
  // road before it.
  sides_[0] = sides_[1] = tSide();
  if (road.Flags & kPerSideFlag) {
    ReadSide(table, road.TwoValues[1], sides_[1]);
    if (road.TwoValues[0] == road.TwoValues[1])
      sides_[0] = sides_[1];
    else
      ReadSide(table, road.TwoValues[0], sides_[0]);
  } else if (road.Flags & kSingleFlag) {
    // Only side 1 receives the key. Side 0 stays empty, and Add then takes the names of side 1 for
    // it.
    const tFeatureAddress address = ReadAddressRecord(table, road.SingleValue);
    sides_[1].Key = address.Places;
    sides_[0].Matches = sides_[1].Matches = address.Places.Equals(places_);
  }
  label_ = road.GetLabelText(-1);
  Ranges(road);
}

// The first point is absolute and the others are steps from the point before. The range record
// stands at the index of the point where its range begins, and Run counts its steps: with runs of
// 2 at point 0 and 1 at point 2, the ranges cover points 0 to 2 and 2 to 3.
void tAddressWork::Ranges(const tLineAttributes& road) {
  const tShapePointList& shape = road.Points;
  if (shape.Count < 2 || shape.Positions.IsEmpty() || shape.Shapes.IsEmpty()) return;
  const tMercatorPoint* points = shape.Positions.At(0);
  const tShapeRecord* ranges = shape.Shapes.At(0);
  if (ranges[0].Kind == 0 || ranges[0].Run == 0) return;
  scale_ = shape.Template.Multiplier;
  tAddressSides sides = DecodeAddressRange(ranges[0], 0, 0);
  int64_t x = int64_t{points[0].x} * scale_, y = int64_t{points[0].y} * scale_;
  // The initialiser takes y before x.
  tMercatorPoint start{AddressClamp(y), AddressClamp(x)};
  int32_t first = 0;
  int64_t length = 0;
  int32_t toGo = ranges[0].Run;
  bool afterBreak = false, previousExact = false;
  for (int32_t i = 1; i < shape.Count; ++i) {
    if (Full()) return;
    const tMercatorPoint step = points[i];
    // A step of zero marks a break, and the step after it is a jump with no road under it. Both
    // still count in Run.
    if (step.x == 0 && step.y == 0) {
      --toGo;
      afterBreak = true;
      continue;
    }
    const int64_t dx = int64_t{step.x} * scale_, dy = int64_t{step.y} * scale_;
    x += dx;
    y += dy;
    if (afterBreak) {
      // The jump moves the start of the range without adding length.
      afterBreak = false;
      start = {AddressClamp(y), AddressClamp(x)};
      first = i;
      --toGo;
      continue;
    }
    // Summed step by step with the same rounding as in PositionOnAddressRange, so that its running
    // sum can reach this length.
    length += IntHypot(AddressClamp(dx), AddressClamp(dy));
    if (toGo > 1) {
      --toGo;
      continue;
    }
    Evaluate(sides, points, first, i, start, length, previousExact);
    if (i + 1 >= shape.Count) return;
    // Numbers are stored as differences from the end of the previous range, so every range must be
    // decoded in order, even one that cannot match.
    sides = DecodeAddressRange(ranges[i], sides.To[0], sides.To[1]);
    length = 0;
    start = {AddressClamp(y), AddressClamp(x)};
    first = i;
    toGo = ranges[i].Run;
  }
}

// Lists the asked number for each side that holds it; failing that, one end of the range as a
// nearest number. previousExact makes the range right after a hit skip the exact test: with 10 to
// 20 followed by 20 to 30, number 20 is listed from the first range only.
void tAddressWork::Evaluate(const tAddressSides& sides, const tMercatorPoint* points, int32_t first,
                            int32_t last, tMercatorPoint start, int64_t length, bool& previousExact) {
  const bool area[2] = {AreaTextMatches(area_, sides_[0].Text, sides_[0].Key.Text2, sides_[0].Key.Text1),
                        AreaTextMatches(area_, sides_[1].Text, sides_[1].Key.Text2, sides_[1].Key.Text1)};
  const int64_t h = number_;
  bool added = false;
  for (int32_t side = 0; side < 2; ++side) {
    // Numbers may fall along the road, so the ends are ordered before the test.
    const bool inside =
        std::min(sides.From[side], sides.To[side]) <= h && h <= std::max(sides.From[side], sides.To[side]);
    if (!area[side] || previousExact || !SideUsable(sides, side, h) || !inside) continue;
    if (!exact_) {
      exact_ = true;
      areaSeen_ = true;
      list_.clear();
    }
    Add(side,
        PositionOnAddressRange(points, first, last, start, scale_, h, length, sides.From[side],
                               sides.To[side], side),
        h, 0);
    added = true;
  }
  previousExact = added;
  if (added || exact_) return;
  // The first range inside the area drops the nearest numbers gathered outside it.
  if (!areaSeen_ && (area[0] || area[1])) {
    areaSeen_ = true;
    list_.clear();
  } else if (areaSeen_ && !area[0] && !area[1]) {
    return;
  }
  if (int32_t(list_.size()) >= kAddressListRoom) return;
  // The nearest end of a side that holds numbers at all.
  const int32_t side = SideUsable(sides, 0, h) ? 0 : 1;
  // Passing the side's own first number makes the parity test succeed, so this asks only whether
  // the side has numbers.
  if (!SideUsable(sides, side, sides.From[side])) return;
  const int64_t from = sides.From[side], to = sides.To[side];
  // For 210 against 100 to 198 this gives 198, a distance of 12; against 198 down to 100 it gives
  // 198 as well, now the range's start.
  const int64_t clamped = from < to ? (h < from ? from : to) : (h >= to ? from : to);
  const int64_t distance = std::llabs(h - clamped);
  if (distance > kNearestNumberReach) return;
  Add(side, PositionOnAddressRange(points, first, last, start, scale_, clamped, length, from, to, side),
      clamped, distance);
}

// Refuses a place whose first name differs from the asked one, then duplicates: the same number at
// the same near point. While no exact match is known, each first place name keeps one entry, the
// closest; on equal distance the earlier stays.
void tAddressWork::Add(int32_t side, const tRangePlacement& at, int64_t number, int64_t distance) {
  const tSide& names = side == 0 && !sides_[0].Key.Text1.IsEmpty() ? sides_[0] : sides_[1];
  if (!sides_[side].Matches && !places_.Text1.IsEmpty() && !SamePlaceText(places_.Text1, names.Key.Text1) &&
      !(EuropeanStreetIndex() && SamePlaceText(places_.Text1, names.Key.Text3)))
    return;
  for (size_t i = 0; i < list_.size();) {
    const tAddressMatch& listed = list_[i];
    if (listed.Sides[1].Equals(at.Near) && listed.HouseNumber == number) return;
    if (!exact_ && listed.Places.Text1.Equals(names.Key.Text1)) {
      if (listed.Distance <= distance) return;
      // The last entry fills the gap, so i stays put to test it too. Removing before the room test
      // below lets a closer number into a full list.
      list_[i] = std::move(list_.back());
      list_.pop_back();
      continue;
    }
    ++i;
  }
  if (int32_t(list_.size()) >= kAddressListRoom) return;
  tAddressMatch match;
  match.HouseNumber = AddressClamp(number);
  match.Distance = AddressClamp(distance);
  // A label on the road itself replaces the table's names, and the codes are then left unset.
  if (!label_.IsEmpty()) {
    match.RoadName = label_;
  } else {
    match.RoadName = entry_->Name;
    match.SecondText = entry_->SecondName;
    // The two halves of the byte are separate codes: 0x35 gives 3 and 5.
    match.Codes[0] = entry_->Byte >> 4;
    match.Codes[1] = entry_->Byte & 0x0F;
  }
  match.Places = names.Key;
  match.AddressText = names.Text;
  match.Sides[0] = at.Far;
  match.Sides[1] = at.Near;
  list_.push_back(std::move(match));
}

// The entry of a table equal to the key, else (when none is) the entry
// after the key's place; -1 for none.
int32_t FirstRoadEntry(tRoadNameTable& table, const tString& key) {
  int32_t lo = -1, hi = -1;
  tString before, after;
  FindInSortedList(key, table.Entries(), false, &table, &tRoadNameTable::FetchName, lo, before, hi, after,
                   RoadNameAccents());
  // Without an equal entry the search goes on at the following one, where a longer name beginning
  // with the key would stand.
  return lo >= 0 && lo == hi ? lo : hi;
}

// The entry's name is the key, or the key and a blank begin it.
bool RoadEntryMatches(const tString& name, const tString& key) {
  // The key "MAIN" takes "MAIN" and "MAIN ST" but not "MAINE".
  if (name.Equals(key)) return true;
  const int32_t k = key.Length();
  if (name.Length() <= k || name.CodeAt(k) != ' ') return false;
  for (int32_t i = 0; i < k; ++i)
    if (name.CodeAt(i) != key.CodeAt(i)) return false;
  return true;
}

}  // namespace

// --- Shared pieces ---------------------------------------------------------------

bool ReadRoadFeature(tRoadNameTable& table, int16_t definition, int32_t offset, tLineAttributes& road) {
  // The reference must stay held while the prototype is used, since the pointer leads into the
  // definition. The road starts as a copy of the prototype and the stream's attributes are read
  // over it; when false is returned the road is untouched.
  const tRef<tFeatureDefinition> found = table.Library().GetFeatureDefinition(definition);
  const auto* prototype = found ? dynamic_cast<const tLineAttributes*>(found->Attributes.Get()) : nullptr;
  if (!prototype) return false;
  const int64_t at = int64_t{table.Library().DataBase} + offset;
  if (offset < 0 || at >= table.Stream().FileSize) return false;
  road = *prototype;
  road.LibraryNumber = uint16_t(table.LibraryIndex());
  table.Stream().Seek(int32_t(at));
  ReadFeatureAttributes(table.Stream(), road);
  return true;
}

// A record that cannot be read gives empty places rather than an error.
tFeatureAddress ReadAddressRecord(tRoadNameTable& table, int32_t index) {
  tFeatureAddress address;
  tDA5NameRecord place;
  if (ReadNameRecordAt(table.Library(), table.Stream(), index, address.Text, place))
    address.Places = PlaceKeyOf(place);
  return address;
}

tFeatureAddress ReadFeatureAddress(tRoadNameTable& table, const tLineAttributes& road) {
  // Of a road with a record per side, only that of side 1 is returned.
  if (road.Flags & kPerSideFlag) return ReadAddressRecord(table, road.TwoValues[1]);
  if (road.Flags & kSingleFlag) return ReadAddressRecord(table, road.SingleValue);
  return {};
}

// A cheap filter ahead of the feature read: a negative offset leaves nothing to compare, so the
// segment passes and Add decides later. Otherwise one agreeing place is enough, and an unreadable
// record does not agree.
bool PlaceNamesMatch(tRoadNameTable& table, int32_t place1, int32_t place2, const tNameKey& names) {
  if (place1 < 0 || place2 < 0) return true;
  if (names.Text1.IsEmpty() && names.Text3.IsEmpty() && names.Text4.IsEmpty()) return true;
  tDA5NameRecord place;
  if (ReadPlaceRecord(table, place1, place) && PlaceRecordAgrees(place, names)) return true;
  return place2 != place1 && ReadPlaceRecord(table, place2, place) && PlaceRecordAgrees(place, names);
}

// Fills with zeros in front up to five characters: "501" becomes "00501"; longer texts stay as
// they are.
tString PaddedPostalCode(const tString& text) {
  tString padded = text;
  if (padded.Length() < 5) padded.InsertRepeated(5 - padded.Length(), MakeUnit('0'), 0);
  return padded;
}

tAddressSides DecodeAddressRange(const tShapeRecord& range, int64_t previousFirstTo,
                                 int64_t previousSecondTo) {
  tAddressSides sides;
  // Set before the switch so that a range without addresses hands the previous numbers on to the
  // next one.
  sides.To[0] = previousFirstTo;
  sides.To[1] = previousSecondTo;
  const int64_t a = range.Pair[0], b = range.Pair[1];
  const int64_t c = range.Quad[0], d = range.Quad[1], e = range.Quad[2], f = range.Quad[3];
  // The direction of the numbers: the derived side lies one number further along it, up or down.
  const int64_t s = b >= 0 ? 1 : -1;
  sides.Addresses = true;
  sides.Parity[0] = sides.Parity[1] = true;
  int64_t* from = sides.From;
  int64_t* to = sides.To;
  switch (range.Kind) {
    case 1:
    case 2:
    case 3:
    case 8:
      // Both sides are stored in full. A side without the parity rule holds odd and even numbers
      // alike.
      from[0] = previousFirstTo + c;
      to[0] = from[0] + d;
      from[1] = previousSecondTo + e;
      to[1] = from[1] + f;
      sides.Parity[0] = range.Kind == 1 || range.Kind == 3;
      sides.Parity[1] = range.Kind == 1 || range.Kind == 2;
      break;
    case 4:
      // Kinds 4 to 7 store one pair and derive the other side from it. Kind 4 after 100 with the
      // pair 1, 98 gives 101 to 199 on side 0 and 102 to 198 on side 1.
      from[0] = previousFirstTo + a;
      to[0] = from[0] + b;
      from[1] = from[0] + s;
      to[1] = to[0] - s;
      break;
    case 5:
      from[0] = previousFirstTo + a;
      // The pair spans both sides: after 100, the pair 1, 99 gives 101 to 199 on side 0 and 102 to
      // 200 on side 1.
      from[1] = from[0] + s;
      to[1] = from[0] + b;
      to[0] = to[1] - s;
      break;
    case 6:
      from[1] = previousSecondTo + a;
      to[1] = from[1] + b;
      from[0] = from[1] + s;
      to[0] = to[1] - s;
      break;
    case 7:
      from[1] = previousSecondTo + a;
      from[0] = from[1] + s;
      to[0] = from[1] + b;
      to[1] = to[0] - s;
      break;
    default: sides.Addresses = false;
  }
  return sides;
}

// A first number of 0 means that the side has none. With parity, a side starting at 101 accepts
// 105 but not 104.
bool SideUsable(const tAddressSides& sides, int32_t side, int64_t h) {
  if (!sides.Addresses || sides.From[side] == 0) return false;
  return !sides.Parity[side] || ((h - sides.From[side]) & 1) == 0;
}

tRangePlacement PositionOnAddressRange(const tMercatorPoint* points, int32_t first, int32_t last,
                                       tMercatorPoint start, int32_t scale, int64_t h0, int64_t length,
                                       int64_t from, int64_t to, int32_t side) {
  // In 64 bits: long ranges of large numbers overflow 32.
  int64_t target = from == to ? length / 2 : (h0 - from) * length / (to - from);
  target = std::max<int64_t>(target, 1);
  double x = start.x, y = start.y;
  int64_t sum = 0;
  double stepX = 0, stepY = 0, stepLength = 0;
  bool afterBreak = false, reached = false;
  for (int32_t i = first + 1; i <= last && !reached; ++i) {
    if (points[i].x == 0 && points[i].y == 0) {
      afterBreak = true;
      continue;
    }
    const double dx = double(points[i].x) * scale, dy = double(points[i].y) * scale;
    if (afterBreak) {
      afterBreak = false;
      x += dx;
      y += dy;
      continue;
    }
    const int64_t g = IntHypot(AddressClamp(int64_t(dx)), AddressClamp(int64_t(dy)));
    // Kept after the loop: the last step walked gives the direction for the points beside the
    // road.
    stepX = dx;
    stepY = dy;
    stepLength = double(g);
    // With steps of 150 and 250 and a target of 200, the second step is entered for 50 of its 250,
    // a fraction of 0.2.
    if (g > 0 && sum + g >= target) {
      const double fraction = double(target - sum) / double(g);
      x += std::trunc(dx * fraction);
      y += std::trunc(dy * fraction);
      reached = true;
      break;
    }
    sum += g;
    x += dx;
    y += dy;
  }
  // A break inside the range can leave the target unreached: the number
  // then stands at the range's last point.
  tRangePlacement out;
  out.OnRoad = {AddressClamp(int64_t(y)), AddressClamp(int64_t(x))};
  out.Near = out.Far = out.OnRoad;
  if (stepLength <= 0) return out;
  // Mercator stretches distances by one over the cosine of the latitude, so at 60 degrees 2 metres
  // become 4 units. The floor prevents a division by zero at the poles.
  const double latitude = MercatorToLatLon(out.OnRoad).latitude;
  const double unit = 1.0 / (stepLength * std::max(std::cos(latitude), 1e-9));
  const double sign = side == 0 ? 1.0 : -1.0;
  // Steps off the road at a right angle to its direction: for a step along positive x, side 0 lies
  // towards positive y and side 1 towards negative y.
  const auto aside = [&](double metres) {
    tMercatorPoint p{AddressClamp(int64_t(y) + int64_t(std::trunc(sign * stepX * metres * unit))),
                     AddressClamp(int64_t(x) + int64_t(std::trunc(-sign * stepY * metres * unit)))};
    WrapMercatorX(p);
    return p;
  };
  out.Near = aside(2);
  out.Far = aside(20);
  return out;
}

// --- Requests ----------------------------------------------------------------------

std::vector<tAddressMatch> FindAddressMatches(int32_t houseNumber, const tTextPairKey& road,
                                              const tNameKey& places, const tString& areaText) {
  const tString key = NormaliseOrdinalRoadName(road.Text1);
  tAddressWork work(houseNumber, places, areaText);
  const tLibraryReadView libraries;
  for (int32_t l = 0; l < libraries.Count() && !work.Full(); ++l) {
    const txDA5Library library = libraries.At(l);
    if (!library || !RoadLibraryEligible(*library)) continue;
    tRoadNameTable table(library, int16_t(l));
    if (table.Entries() == 0) continue;
    // The names are sorted, so the first entry that does not match ends the scan of this library.
    for (int32_t n = FirstRoadEntry(table, key); n >= 0 && n < table.Entries() && !work.Full(); ++n) {
      // Must outlive the segment loop, as the work keeps a pointer to it.
      tRoadRecord entry;
      if (!table.Entry(n, entry) || !RoadEntryMatches(entry.Name, key)) break;
      for (int32_t r = 0; r < entry.SegmentCount && !work.Full(); ++r)
        work.Feature(table, entry, entry.Segments[r]);
    }
  }
  return std::move(work.Matches());
}

// A search without matches is still answered; only a reply that cannot be allocated leaves the
// requester without one.
void FindAddress(const tMsgDRFindAddress& request) {
  std::vector<tAddressMatch> matches =
      FindAddressMatches(request.number, request.road, request.places, request.areaText);
  tRef<tMsgDRAddressListFound> reply = tRef<tMsgDRAddressListFound>::New(request.key);
  if (!reply) {
    DebugPrint("DataSearch: no memory for an address reply; dropped");
    return;
  }
  const int32_t n = std::min<int32_t>(int32_t(matches.size()), kAddressMatchLimit);
  reply->more = int32_t(matches.size()) > kAddressMatchLimit ? 1 : 0;
  // When the items cannot be allocated, the reply goes out without them.
  if (n > 0 && AllocateResults(reply->matches.Items, n)) {
    for (int32_t i = 0; i < n; ++i) *ResultAt(reply->matches.Items, i) = std::move(matches[size_t(i)]);
    reply->matches.Count = int16_t(n);
  }
  MailboxTable.Send(request.replyAddress, tMessageRef(std::move(reply)), kAddressReplyWait);
}
