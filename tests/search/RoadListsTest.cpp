// The road list and the intersection list over road libraries written by
// the chart writer: crossings of one pair, of two libraries, of vertical
// segments, crossings found twice, the place key's flags, postal codes and
// the list limits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/AddressSearch.h"
#include "search/StreetRig.h"

namespace road_lists_test {

using namespace street_rig;

constexpr int32_t kRoadE = 1000000, kRoadN = 4000000;

tDA5RoadFeature Line(int32_t e, int32_t n, std::vector<std::pair<int32_t, int32_t>> steps,
                     int32_t address = 0) {
  tDA5RoadFeature road;
  road.First = road.Second = address;
  road.Points = {{e, n}};
  for (const auto& [de, dn] : steps) road.Points.push_back({de, dn});
  return road;
}

tDA5RoadName Filed(const std::string& name, std::vector<int32_t> features) {
  tDA5RoadName entry;
  entry.Name = name;
  for (int32_t f : features) entry.Features.push_back({f});
  return entry;
}

tDA5RoadLibraryContents Roads(std::vector<tDA5RoadFeature> features, std::vector<tDA5RoadName> names,
                              const std::string& postal = "74101") {
  tDA5RoadLibraryContents contents;
  contents.Places = {{{"Tulsa", "", "Tulsa County", "OK"}}};
  contents.Addresses = {{postal, 0}};
  contents.Features = std::move(features);
  contents.Names = std::move(names);
  return contents;
}

tPlaceKey AnyPlace() {
  tPlaceKey key;
  key.AnyPlace = key.AnyPostalCode = 1;
  return key;
}

std::vector<std::pair<int32_t, int32_t>> Points(const std::vector<tIntersectionItem>& items) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (const tIntersectionItem& item : items) points.emplace_back(item.Value5, item.Value6);
  return points;
}

using tPoints = std::vector<std::pair<int32_t, int32_t>>;

class RoadListsTest : public tStreetTest {};

TEST_F(RoadListsTest, CrossingsOfOnePairOfVerticalSegmentsAndOfTwoLibraries) {
  // Main St runs east; First Ave is vertical across it; Loop Rd crosses it
  // twice; Diagonal runs north-east.
  InstallRoads(
      {Roads({Line(kRoadE, kRoadN, {{1000, 0}}),
              Line(kRoadE + 200, kRoadN - 100, {{0, 200}, {400, 0}, {0, -200}})},
             {Filed("Loop Rd", {1}), Filed("Main St", {0})}),
       Roads({Line(kRoadE + 500, kRoadN - 500, {{0, 1000}}), Line(kRoadE, kRoadN - 500, {{1000, 1000}})},
             {Filed("Diagonal", {1}), Filed("First Ave", {0})})});
  const tPlaceKey any = AnyPlace();
  // Filed in two libraries; the vertical second segment fixes x.
  std::vector<tIntersectionItem> items = BuildIntersectionList(tString("Main St"), tString("First Ave"), any);
  EXPECT_EQ(Points(items), (tPoints{{kRoadN, kRoadE + 500}}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Utf8(items[0].Text1), "Main St");
  EXPECT_EQ(Utf8(items[0].Text3), "First Ave");
  EXPECT_EQ(Utf8(items[0].Names.Text1), "Tulsa");
  EXPECT_EQ(Utf8(items[0].Text5), "74101");
  // A vertical first segment takes y from the sloped one.
  EXPECT_EQ(Points(BuildIntersectionList(tString("First Ave"), tString("Diagonal"), any)),
            (tPoints{{kRoadN, kRoadE + 500}}));
  // Two crossings of one pair: the first in the first road's order.
  EXPECT_EQ(Points(BuildIntersectionList(tString("Main St"), tString("Loop Rd"), any)),
            (tPoints{{kRoadN, kRoadE + 200}}));
  // Parallel roads never cross; a name no library files gives nothing.
  EXPECT_TRUE(BuildIntersectionList(tString("Main St"), tString("Main St"), any).empty());
  EXPECT_TRUE(BuildIntersectionList(tString("Elm St"), tString("Main St"), any).empty());
}

TEST_F(RoadListsTest, CrossingsFoundAgainWithinTwoUnitsAreListedOnce) {
  InstallRoads({Roads({Line(kRoadE, kRoadN, {{1000, 0}}), Line(kRoadE, kRoadN + 1, {{1000, 0}}),
                       Line(kRoadE, kRoadN + 3, {{1000, 0}}), Line(kRoadE + 500, kRoadN - 500, {{0, 1000}})},
                      {Filed("First Ave", {3}), Filed("Main St", {0, 1, 2})})});
  EXPECT_EQ(Points(BuildIntersectionList(tString("Main St"), tString("First Ave"), AnyPlace())),
            (tPoints{{kRoadN, kRoadE + 500}, {kRoadN + 3, kRoadE + 500}}));
}

TEST_F(RoadListsTest, ThePlaceKeyFiltersByNamesAndPaddedPostalCodes) {
  InstallRoads({Roads({Line(kRoadE, kRoadN, {{1000, 0}}), Line(kRoadE + 500, kRoadN - 500, {{0, 1000}})},
                      {Filed("First Ave", {1}), Filed("Main St", {0})}, "123")});
  const auto count = [&](const tPlaceKey& key) {
    return BuildIntersectionList(tString("Main St"), tString("First Ave"), key).size();
  };
  tPlaceKey key;  // both flags clear, no names: every place passes
  key.PostalCode = tString("00123");
  EXPECT_EQ(count(key), 1u);
  key.PostalCode = tString("123");
  EXPECT_EQ(count(key), 0u);
  key.PostalCode = tString("00123");
  key.Places.Text1 = tString("Austin");
  EXPECT_EQ(count(key), 0u);
  key.Places.Text1 = tString("Tulsa");
  EXPECT_EQ(count(key), 1u);
  key.Places.Text1 = tString("Austin");
  key.AnyPlace = 1;
  EXPECT_EQ(count(key), 1u);

  // The road list shows the code as read, and filters it padded.
  tTextPairKey main;
  main.Text1 = tString("Main St");
  tPlaceKey roadKey;
  roadKey.AnyPlace = 1;
  roadKey.PostalCode = tString("00123");
  const std::vector<tRoadListItem> roads = BuildRoadList(main, roadKey);
  ASSERT_EQ(roads.size(), 1u);
  EXPECT_EQ(Utf8(roads[0].Text3), "123");
  EXPECT_EQ(roads[0].Value3, kRoadN);
  EXPECT_EQ(roads[0].Value4, kRoadE);
  roadKey.PostalCode = tString("123");
  EXPECT_TRUE(BuildRoadList(main, roadKey).empty());
}

TEST_F(RoadListsTest, ARoadListStopsAtFiftyAndListsASameRoadOnce) {
  std::vector<tDA5RoadFeature> roads;
  std::vector<int32_t> all;
  for (int32_t i = 0; i < 60; ++i) {
    roads.push_back(Line(kRoadE + 10 * i, kRoadN, {{5, 0}}));
    roads.back().Label = "Main St " + std::to_string(i);
    all.push_back(i);
  }
  tDA5RoadLibraryContents many = Roads(roads, {Filed("Main St", all)});
  // Two features with the same place and code: one entry.
  tDA5RoadLibraryContents twice =
      Roads({Line(kRoadE, kRoadN, {{5, 0}}), Line(kRoadE + 50, kRoadN, {{5, 0}})}, {Filed("Oak St", {0, 1})});
  InstallRoads({many, twice});
  tTextPairKey road;
  road.Text1 = tString("Main St");
  const std::vector<tRoadListItem> main = BuildRoadList(road, AnyPlace());
  ASSERT_EQ(main.size(), 50u);
  EXPECT_EQ(Utf8(main[49].Text1), "Main St 49");
  EXPECT_EQ(main[49].Value4, kRoadE + 490);
  road.Text1 = tString("Oak St");
  const std::vector<tRoadListItem> oak = BuildRoadList(road, AnyPlace());
  ASSERT_EQ(oak.size(), 1u);
  EXPECT_EQ(Utf8(oak[0].Text1), "Oak St");
  // The request through its reply.
  tMsgDRCreateRoadList request;
  request.key = 11;
  request.road = road;
  request.place = AnyPlace();
  request.replyAddress = inbox->Address();
  CreateRoadList(request);
  tRef<tMsgDRRoadListCreated> reply = OnlyReply<tMsgDRRoadListCreated>();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->key, 11);
  EXPECT_EQ(reply->roads.Count, 1);
}

}  // namespace road_lists_test
