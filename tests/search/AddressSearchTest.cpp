// House numbers placed on road features of libraries written by the chart
// writer: the address ranges of each kind, exact and nearest numbers, the
// points beside the road, the area text, ordinal names, the table scan, and
// the synchronous road-name queries.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "gps/Positions.h"
#include "search/AddressSearch.h"
#include "search/DataSearchTask.h"
#include "search/PackageDataSearch.h"
#include "search/StreetRig.h"

namespace address_search_test {

using namespace street_rig;

constexpr int32_t kE = 1000000, kN = 4000000;

tDA5ShapeRecord Range(uint8_t kind, uint8_t run, int32_t v0, int32_t v1, int32_t v2 = 0, int32_t v3 = 0) {
  return {kind, run, {v0, v1, v2, v3}};
}

// An east-bound road of length 1000 at northing n: first side 1..99, second
// 2..100 unless a range is given.
tDA5RoadFeature EastRoad(int32_t n, tDA5ShapeRecord range = Range(1, 1, 1, 98, 2, 98), int32_t address = 0) {
  tDA5RoadFeature road;
  road.First = road.Second = address;
  road.Points = {{kE, n, 0, 0, 0, range}, {1000, 0}};
  return road;
}

tDA5RoadLibraryContents Library(std::vector<tDA5RoadFeature> features, std::vector<tDA5RoadName> names) {
  tDA5RoadLibraryContents contents;
  contents.Places = {{{"Tulsa", "Tulsa city", "Tulsa County", "OK"}}, {{"Austin", "", "Travis", "TX"}}};
  contents.Addresses = {{"Northside", 0}, {"Midtown", 1}};
  contents.Features = std::move(features);
  contents.Names = std::move(names);
  return contents;
}

tDA5RoadName Name(const std::string& name, std::vector<int32_t> features) {
  tDA5RoadName entry;
  entry.Name = name;
  for (int32_t f : features) entry.Features.push_back({f});
  return entry;
}

// The ground offsets beside a road at northing n, in Mercator units.
int32_t Aside(double metres, int32_t n = kN) {
  return int32_t(std::trunc(metres / std::cos(MercatorToLatLon({n, kE}).latitude)));
}

class AddressSearchTest : public tStreetTest {
protected:
  std::vector<tAddressMatch> Find(int32_t number, const char* road = "Main St", const char* area = "") {
    tTextPairKey key;
    key.Text1 = tString(road);
    return FindAddressMatches(number, key, tNameKey(), tString(area));
  }
};

TEST_F(AddressSearchTest, ExactAndNearestNumbersOnOneRange) {
  InstallRoads({Library({EastRoad(kN)}, {Name("Main St", {0})})});
  const struct {
    int32_t Number;
    size_t Count;
    int32_t Found, Distance;
    int32_t Side;  // 0 first (north of an east-bound road), 1 second
  } cases[] = {
      {25, 1, 25, 0, 0}, {26, 1, 26, 0, 1}, {151, 1, 99, 52, 0}, {3000, 0, 0, 0, 0}, {-1500, 1, 2, 1502, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    const std::vector<tAddressMatch> matches = Find(c.Number);
    ASSERT_EQ(matches.size(), c.Count);
    if (c.Count == 0) continue;
    const tAddressMatch& m = matches[0];
    EXPECT_EQ(m.HouseNumber, c.Found);
    EXPECT_EQ(m.Distance, c.Distance);
    EXPECT_EQ(Utf8(m.RoadName), "Main St");
    EXPECT_EQ(Utf8(m.Places.Text1), "Tulsa");
    EXPECT_EQ(Utf8(m.AddressText), "Northside");
    const int32_t sign = c.Side == 0 ? 1 : -1;
    EXPECT_EQ(m.Sides[1].y, kN + sign * Aside(2));
    EXPECT_EQ(m.Sides[0].y, kN + sign * Aside(20));
    EXPECT_EQ(m.Sides[1].x, m.Sides[0].x);
  }
  // 25 lies (25 - 1) / 98 of the way along.
  EXPECT_EQ(Find(25)[0].Sides[1].x, kE + 24 * 1000 / 98);
}

TEST_F(AddressSearchTest, RangeKindsDecodeFromThePreviousEnds) {
  const struct {
    tShapeRecord Record;
    int64_t From0, To0, From1, To1;
    bool Parity0, Parity1, Addresses;
  } cases[] = {
      {{1, 1, {}, {1, 8, 3, 8}}, 11, 19, 23, 31, true, true, true},
      {{2, 1, {}, {1, 8, 3, 8}}, 11, 19, 23, 31, false, true, true},
      {{3, 1, {}, {1, 8, 3, 8}}, 11, 19, 23, 31, true, false, true},
      {{8, 1, {}, {1, 8, 3, 8}}, 11, 19, 23, 31, false, false, true},
      {{4, 1, {5, 10}, {}}, 15, 25, 16, 24, true, true, true},
      {{5, 1, {5, 10}, {}}, 15, 24, 16, 25, true, true, true},
      {{6, 1, {5, 10}, {}}, 26, 34, 25, 35, true, true, true},
      {{7, 1, {5, -10}, {}}, 24, 15, 25, 16, true, true, true},
      {{0, 1, {5, 10}, {1, 2, 3, 4}}, 0, 10, 0, 20, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Record.Kind));
    const tAddressSides sides = DecodeAddressRange(c.Record, 10, 20);
    EXPECT_EQ(sides.Addresses, c.Addresses);
    if (!c.Addresses) continue;
    EXPECT_EQ(sides.From[0], c.From0);
    EXPECT_EQ(sides.To[0], c.To0);
    EXPECT_EQ(sides.From[1], c.From1);
    EXPECT_EQ(sides.To[1], c.To1);
    EXPECT_EQ(sides.Parity[0], c.Parity0);
    EXPECT_EQ(sides.Parity[1], c.Parity1);
  }
  // A side whose from is 0 holds nothing; parity follows the from number.
  const tAddressSides sides = DecodeAddressRange({1, 1, {}, {1, 8, 0, 0}}, 0, 0);
  EXPECT_TRUE(SideUsable(sides, 0, 5));
  EXPECT_FALSE(SideUsable(sides, 0, 4));
  EXPECT_FALSE(SideUsable(sides, 1, 0));
}

TEST_F(AddressSearchTest, AnExactMatchDropsTheNearestOnesFoundBefore) {
  InstallRoads({Library({EastRoad(kN), EastRoad(kN + 5000, Range(1, 1, 101, 98, 102, 98))},
                        {Name("Main St", {0, 1})})});
  const std::vector<tAddressMatch> matches = Find(151);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].HouseNumber, 151);
  EXPECT_EQ(matches[0].Distance, 0);
  EXPECT_EQ(matches[0].Sides[1].y, kN + 5000 + Aside(2, kN + 5000));
}

TEST_F(AddressSearchTest, PlacementOnTheRange) {
  tDA5RoadLibraryContents contents = Library(
      {EastRoad(kN, Range(8, 1, 50, 0)),
       // A break inside the range: the walk ends before the target.
       [] {
         tDA5RoadFeature road = EastRoad(kN + 3000, Range(8, 4, 1, 98));
         road.Points = {{kE, kN + 3000, 0, 0, 0, Range(8, 4, 1, 98)}, {1000, 0}, {0, 0}, {5000, 0}, {100, 0}};
         return road;
       }()},
      {Name("Break Rd", {1}), Name("Middle Rd", {0})});
  // Large numbers on a long range: (h - from) x length needs 64 bits.
  tDA5RoadLibraryContents wide = Library({}, {});
  wide.Scale = 4;
  tDA5RoadFeature road;
  road.First = road.Second = 0;
  road.Points = {{kE / 4, kN / 4, 0, 0, 0, Range(8, 1, 1, 2000000)}, {25000, 0}};
  wide.Features = {road};
  wide.Names = {Name("Long Rd", {0})};
  InstallRoads({contents, wide});

  // from = to: the middle of the range.
  std::vector<tAddressMatch> matches = Find(50, "Middle Rd");
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].Sides[1].x, kE + 500);

  matches = Find(99, "Break Rd");
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].Sides[1].x, kE + 6100);
  EXPECT_EQ(matches[0].Sides[1].y, kN + 3000 + Aside(2, kN + 3000));

  // Halfway along 100 km (the step's length rounds by a unit).
  matches = Find(1000001, "Long Rd");
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_NEAR(matches[0].Sides[1].x, kE + 50000, 2);
}

TEST_F(AddressSearchTest, TwentyOneMatchesReplyTwentyWithTheMoreFlag) {
  std::vector<tDA5RoadFeature> roads;
  std::vector<int32_t> all;
  for (int32_t i = 0; i < 21; ++i) {
    roads.push_back(EastRoad(kN + 100 * i));
    all.push_back(i);
  }
  InstallRoads({Library(roads, {Name("Main St", all)})});
  tRef<tMsgDRFindAddress> request = tRef<tMsgDRFindAddress>::New();
  request->key = 3;
  request->number = 25;
  request->road.Text1 = tString("Main St");
  request->replyAddress = inbox->Address();
  DispatchDataSearchRequest(tMessageRef(request));
  tRef<tMsgDRAddressListFound> reply = OnlyReply<tMsgDRAddressListFound>();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->key, 3);
  EXPECT_EQ(reply->matches.Count, 20);
  EXPECT_EQ(reply->more, 1);
}

TEST_F(AddressSearchTest, TheKeyTakesItsEntryAndTheEntriesOfTheKeyAndABlank) {
  InstallRoads(
      {Library({EastRoad(kN), EastRoad(kN + 1000), EastRoad(kN + 2000), EastRoad(kN + 3000)},
               {Name("21\x02st", {0}), Name("Main Ave", {1}), Name("Main St", {2}), Name("Mainland", {3})})});
  EXPECT_EQ(Utf8(NormaliseOrdinalRoadName(tString("21st"))), "21\x02st");
  EXPECT_EQ(Utf8(NormaliseOrdinalRoadName(tString("21ST"))), "21\x02ST");
  EXPECT_EQ(Utf8(NormaliseOrdinalRoadName(tString("Main 21"))), "Main 21");
  EXPECT_EQ(Utf8(NormaliseOrdinalRoadName(tString("3rd Ave"))), "3rd Ave");
  EXPECT_EQ(Find(25, "21st").size(), 1u);
  // No entry is "Main": the ones of "Main" and a blank still count, not Mainland.
  EXPECT_EQ(Find(25, "Main").size(), 2u);
  EXPECT_EQ(Find(25, "Main St").size(), 1u);
  EXPECT_TRUE(Find(25, "Elm").empty());
}

TEST_F(AddressSearchTest, AnAreaTextDropsTheRangesOfOtherAreas) {
  InstallRoads({Library({EastRoad(kN), EastRoad(kN + 1000, Range(1, 1, 1, 98, 2, 98), 1)},
                        {Name("Main St", {0, 1})})});
  // Both nearest numbers without an area text; with one, only Midtown's.
  EXPECT_EQ(Find(151).size(), 2u);
  const std::vector<tAddressMatch> matches = Find(151, "Main St", "midtown");
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(Utf8(matches[0].AddressText), "Midtown");
}

TEST_F(AddressSearchTest, RoadNameQueriesMergeTheLibraries) {
  InstallRoads({Library({EastRoad(kN)}, {Name("Ash", {0}), Name("Cedar", {0}), Name("Oak", {0})}),
                Library({EastRoad(kN)}, {Name("Birch", {0}), Name("Elm", {0})})});
  tPackageDataSearch search;
  int32_t count = -1;
  EXPECT_EQ(search.CountRoadNames(count), 0);
  EXPECT_EQ(count, 5);
  {
    // A rescan holding the lock: answered at once with 0.
    tEventLockExclusive rescan(LibraryLock());
    EXPECT_EQ(search.CountRoadNames(count), 0);
    EXPECT_EQ(count, 0);
  }
  tRoadNameEntry entry{7, 7};
  tTextPairKey elm;
  elm.Text1 = tString("Elm");
  EXPECT_EQ(search.FindRoadNameByPair(elm, entry), 0);
  EXPECT_EQ(entry.Library, 1);
  EXPECT_EQ(entry.Entry, 1);
  elm.Text1 = tString("Fir");
  EXPECT_EQ(search.FindRoadNameByPair(elm, entry), 1);
  EXPECT_EQ(entry.Library, 0);
  EXPECT_EQ(entry.Entry, 0);
  // Between names: the smallest that follows, over every library.
  EXPECT_EQ(search.FindRoadNameByText(tString("Bo"), entry), 0);
  EXPECT_EQ(entry.Library, 0);
  EXPECT_EQ(entry.Entry, 1);
  int32_t position = -1;
  EXPECT_EQ(search.GetAlphabeticRoadNamePosition({1, 1}, position), 0);
  EXPECT_EQ(position, 3);  // Ash, Birch, Cedar before Elm
  EXPECT_EQ(search.GetAlphabeticRoadNamePosition({0, 2}, position), 0);
  EXPECT_EQ(position, 4);
  // A stepped first letter: from Ash up to the next letter any library has.
  EXPECT_EQ(search.StepRoadNameSearchChar(1, {0, 0}, 0, entry), 0);
  EXPECT_EQ(entry.Library, 1);
  EXPECT_EQ(entry.Entry, 0);
}

}  // namespace address_search_test
