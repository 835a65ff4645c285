// Station components: their summaries per class when a set opens, the
// station context a data set opens on them, and the listing of the charts
// that have stations in a rectangle at a level.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "NavStationSetSupport.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavException.h"
#include "chartlib/NavStationComponent.h"
#include "chartlib/core/NavStationContext.h"

using namespace Orvane;
using station_sets::Stations;
using station_sets::tPoint;

namespace {

// Fixture that writes chart files and opens them through the shared cache. A test calls Write for
// its charts first, then Add, and only then Component, since Component looks up the record that
// Add put into the cache.
class NavStationComponentTest : public tChartSetTest {
protected:
  // Writes base.nv2 with the stations in the file of the kind (3: inside the
  // ".nv2", 4: ".bp2", 5: ".bp3"); Add opens it once every set is written
  // (the folder is listed once).
  void Write(const std::string& base, const std::vector<tPoint>& points, int kind = 4) {
    const orvane::tStationComponent c = Stations(points);
    // The flags tell AddChart which parts the chart has: 0x01 for the cells, plus one bit for
    // where the stations are. Kind 3 ends as 0x09, kind 4 as 0x21 and kind 5 as 0x41.
    uint32_t flags = 0x01;
    if (kind == 3) {
      orvane::tComponent cells;
      cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
      Put(base + ".nv2", orvane::WriteChartWithStations(cells, c));
      flags |= 0x08;
    } else {
      // For kinds 4 and 5 the ".nv2" holds cells only, and the stations go into a second file with
      // the same base name.
      Put(base + ".nv2", station_sets::Cells());
      Put(base + (kind == 4 ? ".bp2" : ".bp3"), orvane::WriteStationFile(c));
      flags |= kind == 4 ? 0x20 : 0x40;
    }
    flags_[base] = flags;
  }
  int32_t Add(NavChartDataSet& set, const std::string& base) {
    List();
    // A base that was not written gets flags 0 here, because the map's operator[] inserts a zero
    // entry for it. The result is the chart's index in the set, negative on failure.
    return Cache().AddChart(set, orvane_ + base + ".nv2", -1, -1, flags_[base], 0);
  }
  NavStationComponent& Component(const std::string& base, int kind) {
    // The record is dereferenced at once, so the chart must have been added before. The reference
    // points into the cache's own record and is no copy.
    return Cache().FindRecord(orvane_ + base + ".nv2")->GetStationComponent(kind);
  }
  std::map<std::string, uint32_t> flags_;
};

TEST_F(NavStationComponentTest, SummaryCountsEachClassWithItsLevelAndExtent) {
  struct tCase {
    std::string Name;
    std::vector<tPoint> Points;
    int16_t Level;
    std::vector<std::pair<int32_t, uint16_t>> Classes;  // class, count
  };
  // Class 9 has level 8 and the other classes used here have level 5. The component takes the
  // highest level among its classes, so one class 9 station is enough to raise it to 8.
  const std::vector<tCase> cases = {
      {"ports", {{1, 1000, 2000}, {1, -500, 9000}}, 5, {{1, 2}}},
      {"all of class 9", {{9, 0, 0}, {9, 10, 10}, {9, 20, 20}}, 8, {{9, 3}}},
      {"class 9 and one of 3", {{9, 0, 0}, {3, 50, -70}, {9, 20, 20}}, 8, {{3, 1}, {9, 2}}},
      {"tides and currents", {{5, 0, 0}, {6, 1, 1}, {5, 2, 2}}, 5, {{5, 2}, {6, 1}}},
  };
  NavChartDataSet set(1280, 768, 2);
  // Every case is written before the first Add, as the folder listing has to know all the files.
  for (size_t i = 0; i < cases.size(); ++i) Write("s" + std::to_string(i), cases[i].Points, 5);
  for (size_t i = 0; i < cases.size(); ++i) {
    const tCase& c = cases[i];
    SCOPED_TRACE(c.Name);
    const std::string base = "s" + std::to_string(i);
    ASSERT_GE(Add(set, base), 0) << Cache().LastOpenFailure().Line;
    const NavStationComponent& s = Component(base, 5);
    EXPECT_EQ(s.StationCount, c.Points.size());
    EXPECT_EQ(s.Level, c.Level);
    ASSERT_EQ(s.Classes.size(), c.Classes.size());
    NavRect all = NavStationComponent::EmptyExtent();
    for (const auto& [cls, count] : c.Classes) {
      // Checked before at(), which throws on a missing key and would end the test without naming
      // the class.
      ASSERT_EQ(s.Classes.count(cls), 1u) << cls;
      const NavStationClassEntry& e = s.Classes.at(cls);
      EXPECT_EQ(e.Count, count) << cls;
      EXPECT_EQ(e.Level, cls == 9 ? 8 : 5) << cls;
      // The expected extent grows from the empty one point by point. For "ports" the points (1000,
      // 2000) and (-500, 9000) give X from -500 to 1000 and Y from 2000 to 9000.
      NavRect expected = NavStationComponent::EmptyExtent();
      for (const tPoint& p : c.Points)
        if (p.Class == cls) NavWidenExtent(expected, p.X, p.Y);
      EXPECT_EQ(e.Extent.X0, expected.X0);
      EXPECT_EQ(e.Extent.Y0, expected.Y0);
      EXPECT_EQ(e.Extent.X1, expected.X1);
      EXPECT_EQ(e.Extent.Y1, expected.Y1);
      // The component's extent is the union of its class extents, so it is built up from the
      // rectangles just checked.
      NavWidenExtent(all, expected);
    }
    EXPECT_EQ(s.Extent.X0, all.X0);
    EXPECT_EQ(s.Extent.Y1, all.Y1);
  }
}

TEST_F(NavStationComponentTest, SummaryBatchesLargeTablesAndWorksForEveryKind) {
  // More than two batches of 512, so the listing continues from its cursor.
  std::vector<tPoint> many;
  // 1300 is two full batches and 276 more. Even i are class 1 and odd i class 5, 650 each. The
  // last station, i = 1299, sets the outer corner at X 12990 and Y -1299, so losing the final
  // batch would show in the extent as well as in the counts.
  for (int i = 0; i < 1300; ++i) many.push_back({i % 2 == 0 ? 1 : 5, i * 10, -i, "P" + std::to_string(i)});
  NavChartDataSet set(1280, 768, 2);
  for (int kind : {3, 4, 5}) Write("k" + std::to_string(kind), many, kind);
  for (int kind : {3, 4, 5}) {
    SCOPED_TRACE(kind);
    const std::string base = "k" + std::to_string(kind);
    ASSERT_GE(Add(set, base), 0) << Cache().LastOpenFailure().Line;
    const NavStationComponent& s = Component(base, kind);
    EXPECT_EQ(s.StationCount, 1300);
    EXPECT_EQ(s.Classes.at(1).Count, 650);
    EXPECT_EQ(s.Classes.at(5).Count, 650);
    EXPECT_EQ(s.Extent.X1, 12990);
    EXPECT_EQ(s.Extent.Y0, -1299);
  }
}

// A chart whose station table lies past its first 64 MB: the table is read
// through the slot's page cache, so its stations are found as in a small
// chart, and opening the large chart allocates what the small one does.
TEST_F(NavStationComponentTest, AStationTableDeepInALargeChartKeepsItsStations) {
  const std::vector<tPoint> points = {
      {5, 1000, 2000, "Tide A"}, {6, 3000, 4000, "Race"}, {5, 5000, -600, "Tide B"}};
  orvane::tComponent cells;
  cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
  // Both files have the same cells and stations and differ only in the gap of 0 or 65 MB, so a
  // difference in allocation comes from the table's position.
  const struct {
    const char* Base;
    uint32_t Gap;
  } files[] = {{"near", 0}, {"deep", 65u << 20}};
  for (const auto& f : files)
    Put(std::string(f.Base) + ".nv2", orvane::WriteChartWithStations(cells, Stations(points), f.Gap));
  List();
  NavChartDataSet set(1280, 768, 2);
  uint64_t allocated[2] = {};
  for (size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(files[i].Base);
    // Counting starts right before AddChart and is read right after it, so the name lookups and
    // the station context opened below do not add to the figure.
    const tAllocationCount count;
    // These files were put without Write, so flags_ knows nothing of them; 0x09 is what Write
    // would have stored for kind 3.
    const int32_t chart = Cache().AddChart(set, orvane_ + files[i].Base + ".nv2", -1, -1, 0x09, 0);
    allocated[i] = count.Bytes();
    ASSERT_GE(chart, 0);
    const NavStationComponent& s = Component(files[i].Base, 3);
    EXPECT_EQ(s.StationCount, 3);
    ASSERT_EQ(s.Classes.count(5), 1u);
    EXPECT_EQ(s.Classes.at(5).Count, 2);
    EXPECT_EQ(s.Extent.Y0, -600);
    NavStationContext* context = set.GetComponent(chart, 3);
    ASSERT_NE(context, nullptr);
    // With the list of all stations selected, record 3 can be read whatever its class. Record
    // numbers start at 1, so 3 is the last point, "Tide B".
    ASSERT_EQ(NavCoreSelectStationList(*context, kNavListAll), kNavOk);
    char name[16];
    EXPECT_EQ(NavCoreGetRecordName(*context, 3, name, sizeof name), kNavOk);
    EXPECT_STREQ(name, "Tide B");
    // Closed before the next round, so the deep chart is opened without the near one still open in
    // the set.
    Cache().CloseChart(set, chart);
  }
  // The 4096 bytes allow for small differences such as longer strings. Loading the file up to its
  // table would exceed them by more than 65 million bytes.
  EXPECT_LE(allocated[1], allocated[0] + 4096) << "near " << allocated[0] << ", deep " << allocated[1];
}

TEST_F(NavStationComponentTest, FailedSummariesFailTheLoadAtTheirLines) {
  NavChartDataSet set(1280, 768, 2);
  struct tCase {
    std::string Name;
    std::vector<tPoint> Points;
    int Kind;
    int32_t Line;
  };
  // One station of class 0 spoils the whole summary, even though the port beside it is valid. The
  // ".bp2" and ".bp3" files fail at the same line; stations inside the ".nv2" have a line of their
  // own.
  const std::vector<tCase> cases = {
      {"no stations", {}, 4, kNavOpenBSummaryLine},
      {"a station of no class", {{1, 0, 0}, {0, 5, 5}}, 5, kNavOpenBSummaryLine},
      {"no stations in the nv2", {}, 3, kNavOpenCSummaryLine},
  };
  for (size_t i = 0; i < cases.size(); ++i) Write("f" + std::to_string(i), cases[i].Points, cases[i].Kind);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    const std::string base = "f" + std::to_string(i);
    const int32_t chart = Add(set, base);
    // A failed summary costs the chart its stations but not its place in the set. Callers
    // therefore can't take a valid chart index as proof of stations; the slot and the recorded
    // failure line tell them.
    ASSERT_GE(chart, 0) << "the cells still open";
    EXPECT_EQ(Cache().LastOpenFailure().Line, cases[i].Line);
    EXPECT_EQ(set.GetSlot(chart, cases[i].Kind), -1);
    const NavStationComponent& s = Component(base, cases[i].Kind);
    EXPECT_FALSE(s.HasStations());
    EXPECT_TRUE(s.Classes.empty());
  }
  NavStationComponent lone;
  // A null context is answered with false, without a chart or a cache behind the component.
  EXPECT_FALSE(lone.Summarise(nullptr));
}

TEST_F(NavStationComponentTest, ResetKeepsTheSummaryAndDropsTheRest) {
  NavStationComponent c;
  const uint8_t window[3] = {1, 2, 3};
  // The figures belong together: positions 4 to 6 are three entries, as many as the array has
  // bytes.
  c.SetIndexWindow(77, 4, 6, window, 3);
  c.Classes[1] = NavStationClassEntry{};
  c.StationCount = 4;
  c.Level = 5;
  c.Extent = NavRect{1, 2, 3, 4};
  c.Reset();
  // The class map goes along with the index window, while station count, level and extent stay.
  // After Reset a component can thus report 4 stations and have no class entries, so code that
  // needs the classes has to summarise again.
  EXPECT_TRUE(c.Classes.empty());
  // -1 at both ends means that no window is loaded; 0 would be a valid position.
  EXPECT_EQ(c.WindowFirst, -1);
  EXPECT_EQ(c.WindowLast, -1);
  EXPECT_EQ(c.FirstIndexValue, 0u);
  EXPECT_TRUE(c.Window.empty());
  EXPECT_EQ(c.StationCount, 4);
  EXPECT_EQ(c.Level, 5);
  EXPECT_EQ(c.Extent.X1, 3);
}

TEST_F(NavStationComponentTest, GetComponentOpensTheChartsStationTable) {
  NavChartDataSet set(1280, 768, 2);
  Write("g3", {{5, 100, 200, "Tide A"}, {6, 300, 400, "Stream"}}, 3);
  Write("g4", {{1, 10, 20, "Harbour"}}, 4);
  const int32_t inside = Add(set, "g3");
  const int32_t beside = Add(set, "g4");
  ASSERT_GE(inside, 0);
  ASSERT_GE(beside, 0);
  struct tCase {
    int32_t Chart;
    int32_t Kind;
    int32_t Format;  // 0: no context
    uint32_t Stations;
  };
  const std::vector<tCase> cases = {
      {inside, 3, 2, 2},  // the ".nv2" table names its position: format 2
      {beside, 4, 3, 1},  // a ".bp2" has no index value: format 3
      {beside, 3, 0, 0},  // no stations in that ".nv2"
      {inside, 5, 0, 0},  // no ".bp3"
      {99, 4, 0, 0},      // no such chart
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Chart) + " kind " + std::to_string(c.Kind));
    NavStationContext* context = set.GetComponent(c.Chart, c.Kind);
    if (c.Format == 0) {
      // A chart or station file that is not there is an ordinary null answer, which callers must
      // check for before using the context.
      EXPECT_EQ(context, nullptr);
      continue;
    }
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->IndexFormat, c.Format);
    // The context reads through the slot the set holds for that chart and kind, so the two numbers
    // must agree.
    EXPECT_EQ(context->Slot, set.GetSlot(c.Chart, c.Kind));
    uint32_t count = 0;
    // No list has been selected yet, and the count covers all classes: chart g3 has one station
    // each of classes 5 and 6 and gives 2.
    ASSERT_EQ(NavCoreCountStationsWithData(*context, count), 0x80000000u);
    EXPECT_EQ(count, c.Stations);
  }
  // Kind 6 lies beyond the kinds 3 to 5 and throws, unlike a missing chart or file, which gives
  // null.
  const auto failure = FailureOf([&] { set.GetComponent(inside, 6); });
  EXPECT_EQ(failure.first, kNavStationComponentLine);
}

TEST_F(NavStationComponentTest, ListingByLevelClassAndRectangle) {
  NavChartDataSet set(1280, 768, 2);
  // Ports (level 5) and class 9 (level 8) around (1000, 1000).
  Write("l", {{1, 1000, 1000}, {9, 2000, 2000}}, 5);
  const int32_t chart = Add(set, "l");
  ASSERT_GE(chart, 0);
  // This holds the port at (1000, 1000) but not the class 9 station at (2000, 2000).
  const NavRect near{0, 0, 1500, 1500};
  const NavRect far{50000, 50000, 60000, 60000};
  struct tCase {
    int32_t Class;
    const NavRect* Rect;
    int32_t Level;
    bool Listed;
  };
  // A rectangle is tested against the extent of the class asked for, or of the whole component for
  // class -1. Overlap is enough: the component spans 1000 to 2000 and is listed for a rectangle
  // that ends at 1500.
  const std::vector<tCase> cases = {
      {-1, nullptr, 9, true},                           // any class: L - 1 <= the component's level 8
      {-1, nullptr, 10, false}, {1, nullptr, 5, true},  // one class: L <= the class level
      {1, nullptr, 6, false},   {9, nullptr, 8, true},
      {9, nullptr, 9, false},   {5, nullptr, 0, false},  // a class the component lacks
      {1, &near, 5, true},      {9, &near, 5, false},    // class 9's extent lies outside it
      {-1, &near, 5, true},     {-1, &far, 5, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE("class " + std::to_string(c.Class) + " level " + std::to_string(c.Level) +
                 (c.Rect ? " in a rectangle" : ""));
    // Starts with a dummy entry, so a call that finds nothing but forgets to clear the output is
    // caught.
    std::vector<NavStationChartEntry> out = {NavStationChartEntry{}};
    EXPECT_EQ(set.ListStationCharts(c.Class, c.Rect, c.Level, out), c.Listed);
    ASSERT_EQ(out.size(), c.Listed ? 1u : 0u) << "the output is emptied first";
    if (!c.Listed) continue;
    EXPECT_EQ(out[0].ChartIndex, chart);
    // The array is indexed by kind minus 3: 0 for the ".nv2", 1 for the ".bp2" and 2 for the
    // ".bp3". The entry points at the cache's own component, hence the comparison of addresses.
    EXPECT_EQ(out[0].Components[0], nullptr);
    EXPECT_EQ(out[0].Components[1], nullptr);
    EXPECT_EQ(out[0].Components[2], &Component("l", 5));
  }
}

TEST_F(NavStationComponentTest, EqualComponentsAreListedOnceFromTheLowestRank) {
  const std::vector<tPoint> same = {{1, 500, 500, "Quay"}, {5, 700, 900, "Tide"}};
  for (const char* base : {"r0a", "r4a", "r4b", "r0b"}) Write(base, same);
  Write("oa", {{1, 600, 600, "Other"}});
  Write("ob", {{1, 600, 600, "Other"}});
  // Both orders of adding are tried, so the choice must follow the rank and not the chart index.
  for (bool lowFirst : {true, false}) {
    SCOPED_TRACE(lowFirst ? "rank 0 first" : "rank 4 first");
    NavChartDataSet set(1280, 768, 2);
    const std::string a = lowFirst ? "r0a" : "r4b", b = lowFirst ? "r4a" : "r0b";
    const int32_t first = Add(set, a);
    const int32_t second = Add(set, b);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // The rank is set on the cached record by hand after the chart is added and before the listing
    // reads it.
    Cache().FindRecord(orvane_ + a + ".nv2")->Rank = lowFirst ? 0 : 4;
    Cache().FindRecord(orvane_ + b + ".nv2")->Rank = lowFirst ? 4 : 0;
    // A third chart with other stations is listed as well, at its rank.
    const int32_t other = Add(set, lowFirst ? "oa" : "ob");
    Cache().FindRecord(orvane_ + (lowFirst ? "oa" : "ob") + ".nv2")->Rank = 2;
    std::vector<NavStationChartEntry> out;
    ASSERT_TRUE(set.ListStationChartsAnyClass(nullptr, 5, out));
    // Three charts are open but two entries come back: the rank 4 chart has the same stations as
    // the rank 0 chart and is dropped. The rest come in order of rank, 0 before 2, although the
    // rank 2 chart was added last.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].ChartIndex, lowFirst ? first : second) << "rank 0's";
    EXPECT_EQ(out[1].ChartIndex, other);
  }
}

}  // namespace
