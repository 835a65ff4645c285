#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "OrvaneFixture.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavLabelLists.h"
#include "chartlib/core/NavSearch.h"
#include "chartlib/core/NavViewMaths.h"
#include "chartlib/core/NavViewTurn.h"
#include "orvane/OrvaneAttributes.h"

namespace {

using namespace Orvane;
using orvane::tFeature;
using orvane::tObject;
using orvane::tRun;

// ---- The candidate list alone: scans offered in a fixed order ----

// Pages of a list fed by repeated scans over the same distances; each
// delivered candidate by its index in the scan.
std::vector<std::vector<int>> PagesOf(const std::vector<float>& distances) {
  NavQueryRecord q;
  std::vector<std::vector<int>> pages;
  for (int32_t first = 1; pages.size() < 20; first = 0) {
    if (NavNearListStartRound(q, first) != kNavOk) break;
    for (size_t i = 0; i < distances.size(); ++i) {
      NavNearHit hit;
      hit.Ref.ObjectPosition = static_cast<uint32_t>(i);
      NavNearListInsert(q, first, distances[i], hit);
    }
    std::vector<int> page;
    for (int32_t i = 0; i < q.Count; ++i)
      page.push_back(static_cast<int>(q.Slots[static_cast<size_t>(i)].Hit.Ref.ObjectPosition));
    pages.push_back(page);
    if (q.Count < kNavNearSlots) break;
  }
  return pages;
}

TEST(OrvaneNearListTest, PagesDeliverEveryCandidateOnceNearestFirst) {
  struct tCase {
    const char* Name;
    std::vector<float> Distances;
    std::vector<size_t> PageSizes;
  };
  std::vector<float> distinct(75);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<float>((i * 37) % 75);  // shuffled
  std::vector<float> mixed(140, 5.0f);  // 140 ties at 5 behind 3 nearer ones
  mixed.insert(mixed.begin() + 70, {1.0f, 2.0f, 3.0f});
  const std::vector<tCase> cases = {
      {"75 distinct", distinct, {70, 5}},
      {"72 at one distance", std::vector<float>(72, 3.5f), {70, 2}},
      {"exactly 70", std::vector<float>(70, 1.0f), {70, 0}},
      {"ties across three pages", mixed, {70, 70, 3}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto pages = PagesOf(c.Distances);
    std::vector<size_t> sizes;
    std::vector<int> all;
    for (const auto& page : pages) {
      sizes.push_back(page.size());
      all.insert(all.end(), page.begin(), page.end());
    }
    // The last page is the first one short of 70 (an empty page too).
    EXPECT_EQ(sizes, c.PageSizes);
    std::vector<int> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a candidate came twice";
    EXPECT_EQ(sorted.size(), c.Distances.size()) << "a candidate was lost";
    for (size_t i = 1; i < all.size(); ++i)
      EXPECT_LE(c.Distances[static_cast<size_t>(all[i - 1])], c.Distances[static_cast<size_t>(all[i])]);
  }
}

TEST(OrvaneNearListTest, ACandidateAtTheReferenceNotYetDeliveredComesNext) {
  // 69 nearer, then two at 10: the first at 10 fills the page, the second
  // (same distance, later in the scan) must come on the next page.
  std::vector<float> d(69, 1.0f);
  d.push_back(10.0f);
  d.push_back(10.0f);
  const auto pages = PagesOf(d);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].back(), 69);
  EXPECT_EQ(pages[1], std::vector<int>({70}));
  // A following page after an empty one answers "no more".
  NavQueryRecord q;
  NavNearListStartRound(q, 1);
  EXPECT_EQ(NavNearListStartRound(q, 0), kNavNoMoreHits);
}

// ---- Geometry ----

TEST(OrvaneSegmentsTest, FootDistanceAndRectangle) {
  struct tFootCase {
    NavPoint32 P, A, B;
    int32_t OnSegment;
    NavPoint32 Nearest;
    int64_t Distance2;
  };
  const tFootCase feet[] = {
      {{5, 5}, {0, 0}, {10, 0}, 1, {5, 0}, 25},        // foot inside
      {{15, 3}, {0, 0}, {10, 0}, 0, {10, 0}, 34},      // foot beyond the end: the end
      {{-4, 1}, {0, 0}, {10, 0}, 0, {0, 0}, 17},       // before the start
      {{3, 4}, {7, 7}, {7, 7}, 1, {7, 7}, 25},         // a segment of one point
      {{0, 10}, {0, 0}, {10, 10}, 1, {5, 5}, 50},      // diagonal, foot at the middle
      {{-3, -3}, {-10, 0}, {0, -10}, 1, {-5, -5}, 8},  // negative coordinates round away from zero
  };
  for (const tFootCase& c : feet) {
    NavPoint32 foot;
    EXPECT_EQ(NavSegmentFoot(c.P, c.A, c.B, foot), c.OnSegment) << c.P.X << "," << c.P.Y;
    NavPoint32 a = c.A;
    EXPECT_EQ(NavPointSegmentDistance2(c.P, c.B, a), c.Distance2);
    EXPECT_EQ(a.X, c.Nearest.X);
    EXPECT_EQ(a.Y, c.Nearest.Y);
  }

  const NavRect r{10, 10, 20, 20};
  struct tRectCase {
    int32_t X0, Y0, X1, Y1, Meets;
  };
  const tRectCase rects[] = {
      {0, 0, 5, 30, 0},     // wholly left
      {0, 15, 30, 15, 1},   // across, no end inside
      {15, 15, 40, 40, 1},  // one end inside
      {0, 25, 30, 25, 0},   // above, both ends outside different borders
      {0, 21, 9, 30, 0},    // past the corner
      {5, 0, 25, 30, 1},    // diagonal across
      {15, 15, 15, 15, 0},  // one point, even inside
      {20, 0, 20, 30, 1},   // along the border (borders included)
  };
  for (const tRectCase& c : rects)
    EXPECT_EQ(NavSegmentMeetsRect(r, c.X0, c.Y0, c.X1, c.Y1), c.Meets)
        << c.X0 << "," << c.Y0 << " " << c.X1 << "," << c.Y1;
}

TEST(OrvaneSegmentsTest, TextRoutines) {
  EXPECT_EQ(NavTextCompare("abc", "abc"), 0);
  EXPECT_LT(NavTextCompare("ab", "abc"), 0);
  EXPECT_GT(NavTextCompare("\xE9", "a"), 0);  // bytes compare unsigned
  char text[16] = "ab";
  EXPECT_STREQ(NavTextAppendN(text, "cdef", 0), "ab");
  EXPECT_STREQ(NavTextAppendN(text, "cdef", -3), "ab");
  EXPECT_STREQ(NavTextAppendN(text, "cdef", 2), "abcd");
  EXPECT_STREQ(NavTextAppendN(text, "xy", 9), "abcdxy");
  EXPECT_EQ(NavTextFindInner("a,b", ','), 1);
  EXPECT_EQ(NavTextFindInner("ab,", ','), -1);  // only comma is the last character
  EXPECT_EQ(NavTextFindInner("ab", ','), -1);
  float out = 0.0f;
  NavPowerOfTwoAbove(5.0, out);
  EXPECT_EQ(out, 8.0f);
}

// ---- Filters on records made by hand ----

TEST(OrvaneSearchFilterTest, ClassAndCandidateFilters) {
  NavChartContext c;
  NavCoreInitChartContext(c, 800, 480);
  NavCoreDisableClass(c, 9);
  EXPECT_EQ(NavClassFilter(c, 9, 0, 1), 1);  // class 0 wanted with all classes: every class
  EXPECT_EQ(NavClassFilter(c, 9, 0, 0), 0);  // off in the enable set
  EXPECT_EQ(NavClassFilter(c, 8, 0, 0), 1);
  EXPECT_EQ(NavClassFilter(c, 8, 9, 1), 0);  // another class wanted

  struct tCase {
    int32_t Code;
    int32_t Flags;
    uint8_t FilterClass;
    int32_t Passes;
  };
  const tCase cases[] = {
      {24, 0, 0, 1}, {40, 0, 0, 0}, {41, 1, 0, 1}, {42, 2, 0, 0}, {44, 1, 0, 0},
      {45, 2, 0, 1}, {44, 3, 0, 1}, {24, 0, 7, 0}, {24, 0, 5, 1},
  };
  for (const tCase& k : cases) {
    NavFeatureRecord f;
    f.RecordCode = k.Code;
    f.FeatureClass = 5;
    NavCandidateFilterRecord filter;
    filter.Flags = k.Flags;
    filter.Class = k.FilterClass;
    EXPECT_EQ(NavCandidateFilter(c, f, filter), k.Passes) << k.Code << " flags " << k.Flags;
  }
  // A uniqid asked of a feature that has no attribute block fails.
  NavFeatureRecord f;
  f.RecordCode = 24;
  NavCandidateFilterRecord filter;
  filter.Value = 7;
  EXPECT_EQ(NavCandidateFilter(c, f, filter), 0);
}

// ---- Rotation and turning ----

TEST(OrvaneTurningTest, RotationRecordFoldsTheAngle) {
  struct tCase {
    float Degrees;
    double Folded;
    int32_t Quadrant;
    double Residual;
  };
  const tCase cases[] = {{100, 100, 2, 10}, {-180, 180, 3, 0}, {540, 180, 3, 0},  {-100, -100, 4, -10},
                         {30, 30, 1, 30},   {720, 0, 1, 0},    {-540, 180, 3, 0}, {200, -160, 3, 20}};
  for (const tCase& k : cases) {
    NavRotationRecord r;
    NavRotationInit(r);
    r.OffsetX = 9;
    NavRotationSetAngle(r, k.Degrees);
    EXPECT_NEAR(r.Angle / 0.017453292520882225, k.Folded, 1e-4) << k.Degrees;
    EXPECT_EQ(r.Quadrant, k.Quadrant) << k.Degrees;
    EXPECT_NEAR(r.Residual / 0.017453292520882225, k.Residual, 1e-4) << k.Degrees;
    EXPECT_EQ(r.Sine, static_cast<int32_t>(std::trunc(std::sin(r.Angle) * 1024.0)));
    EXPECT_EQ(r.OffsetX, k.Folded == 0 ? 0 : 9);  // angle 0 clears the offsets
  }
  NavRotationRecord r;
  NavRotationSetLimits(r, 800, 480);
  EXPECT_EQ(r.LimitX, 799);
  EXPECT_EQ(r.LimitY, 479);
}

TEST(OrvaneTurningTest, ForwardThenBackLandsWithinAPixel) {
  std::vector<uint32_t> pixels(1600 * 960 / 2);
  for (float degrees : {0.0f, 37.0f, 90.0f, 180.0f}) {
    for (bool oversampled : {false, true}) {
      SCOPED_TRACE(std::to_string(degrees) + (oversampled ? " oversampled" : ""));
      NavViewBlock view;
      view.NormalWidth = 800;
      view.NormalHeight = 480;
      view.DoubleWidth = 1600;
      view.DoubleHeight = 960;
      NavRasterContext raster;
      NavRasterInit(raster, 800, 480, pixels.data());
      raster.pixels = pixels.data();
      view.ScaleMode = oversampled ? kNavScaleDouble : kNavScaleNormal;
      ASSERT_EQ(NavViewSetScaleMode(view, raster, view.ScaleMode, 1), kNavOk);
      NavRotationSetAngle(view.Projection, degrees);
      view.Projection.OffsetX = 7;  // odd: must survive the size switches
      view.Projection.OffsetY = -3;
      std::mt19937 random(5);
      // Positions on the raster and a little beyond: sine and cosine in
      // 1024ths keep a round trip within a pixel up to about 600 pixels
      // from the centre.
      std::uniform_int_distribution<int32_t> x(-20, 819), y(-20, 499);
      std::vector<int32_t> points;
      for (int i = 0; i < 20; ++i) {
        points.push_back(x(random));
        points.push_back(y(random));
      }
      std::vector<int32_t> turned = points;
      ASSERT_EQ(NavTurnPointsOversampled(view, raster, turned.data(), 20, kNavTurnForward), kNavOk);
      if (degrees == 0.0f) {
        EXPECT_EQ(turned, points);  // no turning at 0
      }
      if (degrees == 180.0f && !oversampled) {  // a half turn about (400, 240), then the offsets
        EXPECT_NEAR(turned[0], 800 - points[0] + 7, 1);
        EXPECT_NEAR(turned[1], 480 - points[1] - 3, 1);
      }
      ASSERT_EQ(NavTurnPointsOversampled(view, raster, turned.data(), 20, kNavTurnBack), kNavOk);
      for (size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(turned[i], points[i], 1) << i;
      EXPECT_EQ(view.Projection.OffsetX, 7);
      EXPECT_EQ(view.Projection.OffsetY, -3);
      EXPECT_EQ(raster.width, oversampled ? 1600 : 800);
      // A single point in the oversampled raster is doubled forward and
      // halved back.
      int32_t one[2] = {120, 80};
      NavTurnPointsOversampled(view, raster, one, 1, kNavTurnForward);
      NavTurnPointsOversampled(view, raster, one, 1, kNavTurnBack);
      EXPECT_NEAR(one[0], 120, 1);
      EXPECT_NEAR(one[1], 80, 1);
    }
  }
}

TEST(OrvaneTurningTest, ScaleModeSetsSizeCentreAndOffsets) {
  std::vector<uint32_t> pixels(1600 * 960 / 2);
  NavRasterContext raster;
  raster.pixels = pixels.data();
  NavViewBlock view;
  view.NormalWidth = 800;
  view.NormalHeight = 480;
  view.DoubleWidth = 1600;
  view.DoubleHeight = 960;
  view.Projection.OffsetX = 5;
  ASSERT_EQ(NavViewSetScaleMode(view, raster, kNavScaleDouble, 0), kNavOk);
  EXPECT_EQ(view.Projection.OffsetX, 10);
  EXPECT_EQ(view.Projection.CentreX, 800);
  EXPECT_EQ(view.Projection.LimitY, 959);
  EXPECT_TRUE(view.SecondStore.empty());
  ASSERT_EQ(NavViewSetScaleMode(view, raster, kNavScaleNormal, 1), kNavOk);
  EXPECT_EQ(view.Projection.OffsetX, 10);  // a resize of the store keeps them
  EXPECT_EQ(view.SecondStore.size(), 800u * 480u);
  int32_t x = -5, y = 7;
  view.ScaleMode = kNavScaleDouble;
  NavViewHalvePoint(view, x, y);
  EXPECT_EQ(x, -2);  // toward zero
  EXPECT_EQ(y, 3);
  view.ScaleMode = kNavScaleNormal;
  NavViewDoublePoint(view, x, y);
  EXPECT_EQ(x, -2);
}

// ---- The drivers over a written cell ----

constexpr int32_t kCellMetres = 10000;                              // one grid unit is one metre
constexpr uint8_t kPointClass = 4, kLineClass = 5, kAreaClass = 6;  // feature classes
// Object class bytes: base class 5 with the geometry in bits 0-1.
constexpr uint8_t kPointObject = 20, kLineObject = 21, kAreaObject = 22;

class OrvaneSearchTest : public tOrvaneComponentTest {
protected:
  void Load(const std::vector<tObject>& objects) {
    orvane::tBytes out;
    out.U8(0);
    const uint32_t first = orvane::WriteObjectArea(out, objects, nullptr);
    cell_.Slot = static_cast<uint16_t>(Open(out.Data));
    cell_.X0 = cell_.Y0 = 0;
    cell_.X1 = cell_.Y1 = kCellMetres;
    cell_.FineWidth = cell_.FineHeight = kCellMetres * 16384;
    cell_.FirstObject = first;
    NavCoreInitChartContext(context_, 800, 480);
    context_.ViewRect = NavRect{-kNavHalfTurn, -15000000, kNavHalfTurn, 15000000};
    query_ = NavQueryRecord{};
    query_.Cells = &cell_;
    query_.CellCount = 1;
  }

  static tFeature Line(std::vector<orvane::tRunPoint> points, uint8_t cls = kLineClass) {
    tFeature f;
    f.Code = 24;
    f.Class = cls;
    tRun r;
    r.X = static_cast<uint16_t>(points[0].X);
    r.Y = static_cast<uint16_t>(points[0].Y);
    points.erase(points.begin());
    r.Points = std::move(points);
    f.Runs = {r};
    return f;
  }
  static tFeature Ring(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return Line({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, kAreaClass);
  }
  static tObject Object(uint8_t classByte, std::vector<tFeature> features) {
    tObject o;
    o.Class = classByte;
    o.Features = std::move(features);
    return o;
  }

  using tDriver = uint32_t (*)(NavChartContext&, uint8_t, NavObjectRecord&, NavFeatureRecord&,
                               NavQueryRecord&, int32_t, int32_t, int32_t, int32_t);
  // Every hit: {feature tag, distance of the slot it came from}.
  std::vector<std::pair<uint32_t, float>> All(tDriver driver, int32_t x, int32_t y,
                                              int32_t withDistance = 1) {
    query_.Point = NavGeoPoint{x, y};
    std::vector<std::pair<uint32_t, float>> hits;
    NavObjectRecord object;
    NavFeatureRecord feature;
    for (int32_t first = 1; hits.size() < 5000; first = 0) {
      if (driver(context_, 0, object, feature, query_, first, 0, 0, withDistance) != kNavOk) break;
      hits.emplace_back(feature.RecordPosition,
                        query_.Slots[static_cast<size_t>(query_.ReadIndex - 1)].Distance);
    }
    return hits;
  }

  NavCellDescriptor cell_;
  NavChartContext context_;
  NavQueryRecord query_;
};

TEST_F(OrvaneSearchTest, LinePagesMatchABruteForceSort) {
  // 150 short lines at random places, some at equal distances (mirrored
  // pairs about the query point): paged hits equal a sort of all of them.
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> coordinate(0, 2000);
  std::vector<tFeature> features;
  std::vector<double> expected;
  for (int i = 0; i < 150; ++i) {
    const int32_t x = coordinate(random), y = coordinate(random);
    features.push_back(Line({{x, y}, {x, y + 3}}));
    const double dx = x - 1000.0;
    const double dy = y > 1000 ? y - 1000.0 : (y + 3 < 1000 ? 1000.0 - (y + 3) : 0.0);
    expected.push_back(std::sqrt(dx * dx + dy * dy));
    if (i % 10 == 0) {  // the mirror image: a tie
      features.push_back(Line({{2000 - x, y}, {2000 - x, y + 3}}));
      expected.push_back(expected.back());
    }
  }
  Load({Object(kLineObject, features)});
  const auto hits = All(&NavCoreNextLineHit, 1000, 1000);
  ASSERT_EQ(hits.size(), expected.size());
  std::sort(expected.begin(), expected.end());
  std::vector<uint32_t> tags;
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_NEAR(hits[i].second, expected[i], 1e-3) << i;
    tags.push_back(hits[i].first);
  }
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end()) << "a hit came twice";
}

TEST_F(OrvaneSearchTest, ProtocolAndTheSeventyFirstHit) {
  std::vector<tFeature> lines;
  for (int i = 0; i < 71; ++i) lines.push_back(Line({{100, 100 + i}, {200, 100 + i}}));
  Load({Object(kLineObject, lines)});
  NavObjectRecord object;
  NavFeatureRecord feature;
  query_.Point = NavGeoPoint{150, 100};
  // Never started: 33028.
  EXPECT_EQ(NavCoreNextLineHit(context_, 0, object, feature, query_, 0, 0, 0, 1), kNavQueryNotStarted);
  ASSERT_EQ(NavCoreNextLineHit(context_, 0, object, feature, query_, 1, 0, 0, 1), kNavOk);
  EXPECT_STREQ(query_.Text.data(), "VALID");
  EXPECT_EQ(query_.Count, 70);
  for (int i = 1; i < 70; ++i)
    ASSERT_EQ(NavCoreNextLineHit(context_, 0, object, feature, query_, 0, 0, 0, 1), kNavOk);
  ASSERT_EQ(NavCoreNextLineHit(context_, 0, object, feature, query_, 0, 0, 0, 1), kNavOk);  // searched on
  EXPECT_FLOAT_EQ(query_.Slots[0].Distance, 70.0f);
  EXPECT_EQ(NavCoreNextLineHit(context_, 0, object, feature, query_, 0, 0, 0, 1), kNavNoMoreHits);
  // A wanted class that no line has finds nothing; the lines' object class
  // byte finds them, their feature class does not.
  EXPECT_EQ(NavCoreNextLineHit(context_, 9, object, feature, query_, 1, 0, 0, 1), kNavNoMoreHits);
  EXPECT_EQ(NavCoreNextLineHit(context_, kLineObject, object, feature, query_, 1, 0, 0, 1), kNavOk);
  EXPECT_EQ(NavCoreNextLineHit(context_, kLineClass, object, feature, query_, 1, 0, 0, 1), kNavNoMoreHits);
}

TEST_F(OrvaneSearchTest, TheObjectsClassByteChoosesTheSearchAndTheEnableBit) {
  // A light (feature class 71, whose own bits 0-1 are 3) and a buoy of
  // feature class 14 (bits 0-1: 2) on a point object of class 88; an area
  // object (22) around them whose feature class 4 has the bits of a point.
  const auto point = [](uint8_t cls, int32_t x) {
    tFeature f;
    f.Code = 40;
    f.Class = cls;
    f.Point[0] = x;
    f.Point[1] = 1000;
    return f;
  };
  Load({Object(88, {point(71, 1000), point(14, 1010)}),
        Object(kAreaObject, {Line({{900, 900}, {1100, 900}, {1100, 1100}, {900, 1100}, {900, 900}}, 4)})});
  query_.Filter.Flags = kNavAdmitPointMarks;
  query_.Point = NavGeoPoint{1000, 1000};
  const auto classes = [this](tDriver driver, uint8_t wanted, int32_t layerState) {
    std::vector<int> found;
    NavObjectRecord object;
    NavFeatureRecord feature;
    for (int32_t first = 1; found.size() < 10; first = 0) {
      if (driver(context_, wanted, object, feature, query_, first, 0, layerState, 1) != kNavOk) break;
      found.push_back(feature.FeatureClass);
    }
    return found;
  };
  struct tCase {
    const char* Name;
    tDriver Driver;
    uint8_t Wanted;
    std::vector<uint8_t> Disabled;
    int32_t LayerState;
    std::vector<int> Classes;
  };
  const tCase cases[] = {
      {"points: the light and the buoy", &NavCoreNextPointHit, 0, {}, 0, {71, 14}},
      {"areas: the area object only, not the buoy", &NavCoreNextAreaHit, 0, {}, 0, {4}},
      {"lines: none", &NavCoreNextLineHit, 0, {}, 0, {}},
      {"the feature classes' bits are not switches", &NavCoreNextPointHit, 0, {71, 14}, 0, {71, 14}},
      {"the object's class switched off", &NavCoreNextPointHit, 0, {88}, 0, {}},
      {"... and admitted by the layer state", &NavCoreNextPointHit, 0, {88}, 1, {71, 14}},
      {"the object's class wanted", &NavCoreNextPointHit, 88, {}, 0, {71, 14}},
      {"a feature class wanted", &NavCoreNextPointHit, 71, {}, 0, {}},
  };
  for (const tCase& k : cases) {
    for (uint8_t c : k.Disabled) NavCoreDisableClass(context_, c);
    EXPECT_EQ(classes(k.Driver, k.Wanted, k.LayerState), k.Classes) << k.Name;
    for (uint8_t c : k.Disabled) NavCoreEnableClass(context_, c);
  }
}

TEST_F(OrvaneSearchTest, PointInAreaWithIslandsAndVertexRows) {
  // A water area 0..100 with an island 40..60; a diamond whose vertices lie
  // on the point's row; a two-point "ring" that encloses nothing.
  tFeature water = Ring(0, 0, 100, 100);
  tRun island;
  island.X = 40;
  island.Y = 40;
  island.Points = {{60, 40}, {60, 60}, {40, 60}, {40, 40}};
  water.Runs.push_back(island);
  tFeature diamond = Line({{300, 0}, {350, 50}, {300, 100}, {250, 50}, {300, 0}}, kAreaClass);
  tFeature flat = Line({{500, 10}, {600, 10}}, kAreaClass);
  Load({Object(kAreaObject, {water}), Object(kAreaObject, {diamond}), Object(kAreaObject, {flat})});

  struct tCase {
    int32_t X, Y;
    size_t Hits;     // without distance: the areas that hold the point
    float Distance;  // of the first hit with distance
  };
  const tCase cases[] = {
      {20, 20, 1, 0.0f},    // in the water
      {50, 50, 0, 10.0f},   // on the island: outside, 10 to its shore
      {300, 50, 1, 0.0f},   // inside the diamond, on its vertices' row
      {200, 50, 0, 50.0f},  // left of the diamond on that row: outside
      {550, 10, 0, 0.0f},   // on the flat ring, which encloses nothing; its outline is at 0
  };
  for (const tCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.X) + "," + std::to_string(k.Y));
    // Without distance only the enclosing areas are hits.
    EXPECT_EQ(All(&NavCoreNextAreaHit, k.X, k.Y, 0).size(), k.Hits);
    const auto hits = All(&NavCoreNextAreaHit, k.X, k.Y, 1);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[0].second, k.Distance, 1e-3);
  }
}

TEST_F(OrvaneSearchTest, PointHitsFollowTheMarksAndTheFastPath) {
  std::vector<tFeature> points;
  for (int i = 0; i < 75; ++i) {
    tFeature f;
    f.Code = i % 2 == 0 ? 40 : 44;
    f.Class = kPointClass;
    f.Point[0] = 1000 + 10 * i;
    f.Point[1] = 1000;
    points.push_back(f);
  }
  Load({Object(kPointObject, points)});
  // No mark admitted: nothing.
  EXPECT_TRUE(All(&NavCoreNextPointHit, 1000, 1000).empty());
  query_.Filter.Flags = kNavAdmitPointMarks;
  auto hits = All(&NavCoreNextPointHit, 1000, 1000);
  ASSERT_EQ(hits.size(), 38u);
  EXPECT_FLOAT_EQ(hits[1].second, 20.0f);
  EXPECT_EQ(NavCoreIsClassEnabled(context_, kNavSwitchedPointClass), 1);  // switched back on
  query_.Filter.Flags = kNavAdmitPointMarks | kNavAdmitSoundingMarks;
  hits = All(&NavCoreNextPointHit, 1000, 1000);
  EXPECT_EQ(hits.size(), 75u);
  EXPECT_FLOAT_EQ(hits[74].second, 740.0f);
  // Without distance every point is a hit at distance 1, all still once.
  hits = All(&NavCoreNextPointHit, 1000, 1000, 0);
  EXPECT_EQ(hits.size(), 75u);
}

TEST_F(OrvaneSearchTest, ScreenModeMeasuresInViewPixelsWithinTheView) {
  // The view: 800 x 480 pixels of 4 m (zoom shift 16 over fine units of
  // 1/16384 m) from (1001, 1003), so that pixels do not fall on whole
  // grid units. A line at x = 2000 m, a point at (2002, 2000) m, and a
  // line beyond the view's right edge.
  tFeature point;
  point.Code = 40;
  point.Class = kPointClass;
  point.Point[0] = 2002;
  point.Point[1] = 2000;
  Load({Object(kLineObject, {Line({{2000, 1000}, {2000, 3000}}), Line({{9000, 1000}, {9000, 3000}})}),
        Object(kPointObject, {point})});
  context_.ViewRect = NavRect{1001, 1003, 1001 + 800 * 4, 1003 + 480 * 4};
  context_.ZoomShift = 16;
  query_.Filter.Flags = kNavAdmitPointMarks;

  // World mode: both lines, in metres.
  auto hits = All(&NavCoreNextLineHit, 1900, 2000);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_FLOAT_EQ(hits[0].second, 100.0f);
  EXPECT_FLOAT_EQ(hits[1].second, 7100.0f);

  // Screen mode: the query at pixel (224, 249), the line at pixel column
  // 249, the point at 250; the line outside the view is no hit.
  query_.ScreenMode = 1;
  hits = All(&NavCoreNextLineHit, 1900, 2000);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].second, 25.0f);
  // The nearest point goes back to Mercator metres, within a pixel.
  EXPECT_NEAR(query_.Nearest.X, 2000, 4);
  EXPECT_NEAR(query_.Nearest.Y, 2000, 4);
  hits = All(&NavCoreNextPointHit, 1900, 2000);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].second, 26.0f);
  // An area is measured in the same pixels: a ring around the query point
  // holds it, and its outline 10 pixels away is the distance outside it.
  Load({Object(kAreaObject, {Ring(1800, 1800, 2100, 2100)})});
  context_.ViewRect = NavRect{1001, 1003, 1001 + 800 * 4, 1003 + 480 * 4};
  context_.ZoomShift = 16;
  query_.ScreenMode = 1;
  hits = All(&NavCoreNextAreaHit, 1900, 2000);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].second, 0.0f);
  hits = All(&NavCoreNextAreaHit, 1760, 2000);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].second, 10.0f);
}

// An area of the cell's grid holds a point at the zoom level's scale, as it
// is drawn: at 4 m a unit (zoom shift 16), a notch 2 m wide cut into the
// area does not move the outline and its inside belongs to the area; at the
// grid's own scale (zoom shift 14) the notch keeps the point out. An
// absolute object is always tested in grid units. Plain inside and
// outside points answer the same at both scales.
TEST_F(OrvaneSearchTest, PointInAreaTakesTheZoomLevelsScale) {
  const tFeature notched = Line({{1800, 1800},
                                 {2100, 1800},
                                 {2100, 2100},
                                 {1903, 2100},
                                 {1903, 1950},
                                 {1901, 1950},
                                 {1901, 2100},
                                 {1800, 2100},
                                 {1800, 1800}},
                                kAreaClass);
  const struct {
    const char* What;
    int32_t Zoom;
    int32_t Flags;
    int32_t X, Y;
    size_t Hits;
  } cases[] = {
      {"in the notch, 4 m a unit", 16, 0, 1902, 2000, 1},
      {"in the notch, the grid's scale", 14, 0, 1902, 2000, 0},
      {"in the notch, an absolute object", 16, kNavAbsolute, 1902, 2000, 0},
      {"well inside, an absolute object", 16, kNavAbsolute, 1850, 1900, 1},
      {"well inside, 4 m a unit", 16, 0, 1850, 1900, 1},
      {"well inside, the grid's scale", 14, 0, 1850, 1900, 1},
      {"outside, 4 m a unit", 16, 0, 2300, 1900, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.What);
    Load({Object(kAreaObject, {notched})});
    context_.ViewRect = NavRect{1001, 1003, 1001 + 800 * 4, 1003 + 480 * 4};
    context_.ZoomShift = k.Zoom;
    query_.Filter.Flags = k.Flags;
    EXPECT_EQ(All(&NavCoreNextAreaHit, k.X, k.Y, 0).size(), k.Hits);
  }
}

TEST(OrvaneLabelListTest, FullListsAndMissingAttributesAddNothing) {
  NavChartContext context;
  NavCoreInitChartContext(context, 800, 480);
  NavFeatureRecord feature;  // no attribute block
  auto lists = std::make_unique<NavLabelLists>();
  EXPECT_EQ(NavAddLightLabel(lists.get(), context, nullptr, feature, 1, 2), kNavOk);
  EXPECT_EQ(NavAddPictureLabel(lists.get(), context, nullptr, feature, 1, 2), kNavOk);
  EXPECT_EQ(lists->LightCount, 0);
  EXPECT_EQ(lists->PictureCount, 0);
  lists->LightCount = kNavLabelEntries;  // the 501st is not stored, and no error
  EXPECT_EQ(NavAddLightLabel(lists.get(), context, nullptr, feature, 1, 2), kNavOk);
  EXPECT_EQ(lists->LightCount, kNavLabelEntries);
  EXPECT_EQ(NavAddLightLabel(nullptr, context, nullptr, feature, 1, 2), kNavOk);
  // The path leaves room for the longest picture number and a terminator.
  static_assert(sizeof(NavPictureLabel::Path) >= kNavPicturePathChars + sizeof("-2147483648"));
  static_assert(sizeof(NavLightLabel::Text) == kNavLightTextChars + 1);
}

// Light and picture labels whose texts are stored as ids: the ids resolve
// through the cell's text table.
class OrvaneLabelTextTest : public tOrvaneComponentTest {
protected:
  // A component with one text block, and the feature's attribute block
  // behind it; the context reads through its slot.
  NavFeatureRecord Feature(uint8_t featureClass, std::vector<orvane::tAttribute> attributes) {
    orvane::tTextBlock block;
    block.Ranges.push_back({300, 303, {{300, "Fl(2)WR.10s12345678901234"}, {302, "Pier Head;Old Light"}}});
    block.Ranges.push_back({400, 403, {{400, "pics\\harbour\\"}}});
    orvane::tComponent component;
    component.TextBlocks = {block};
    std::vector<uint8_t> bytes = orvane::WriteComponent(component);
    const auto position = static_cast<uint32_t>(bytes.size());
    const orvane::tAttributeBlock encoded = orvane::EncodeAttributes(featureClass, std::move(attributes));
    bytes.insert(bytes.end(), encoded.Bytes.begin(), encoded.Bytes.end());
    bytes.resize(bytes.size() + 64, 0);
    const int32_t slot = Open(bytes);
    NavCoreInitChartContext(context_, 800, 480);
    context_.Stream.Slot = slot;
    int32_t count = 0;
    NavCoreInitCell(*texts_);
    EXPECT_EQ(NavCoreLoadCell(*texts_, slot, count), kNavOk);
    NavFeatureRecord f;
    f.FeatureClass = featureClass;
    f.AttributePosition = position;
    f.AttributeLength = static_cast<uint32_t>(encoded.Bytes.size());
    f.ObjectAttributes = NavAttributePair{encoded.First, encoded.Second};
    f.LowLevel = f.HighLevel = 15;
    return f;
  }
  static uint8_t ClassWith(std::initializer_list<uint16_t> codes) {
    for (int c = 0; c < kNavClassCount; ++c) {
      bool all = true;
      for (uint16_t code : codes) all = all && NavCoreClassAttributeIndex(static_cast<uint8_t>(c), code) >= 0;
      if (all) return static_cast<uint8_t>(c);
    }
    return 0;
  }

  NavChartContext context_;
  std::unique_ptr<NavTextTable> texts_ = std::make_unique<NavTextTable>();
  std::unique_ptr<NavLabelLists> lists_ = std::make_unique<NavLabelLists>();
};

TEST_F(OrvaneLabelTextTest, TextIdsResolveThroughTheTextTable) {
  const uint8_t light = ClassWith({kNavLightCharacterAttribute});
  ASSERT_NE(light, 0);
  const NavFeatureRecord f = Feature(light, {orvane::Number(kNavLightCharacterAttribute, 300)});
  // Without a text table the id cannot be read: no label.
  EXPECT_EQ(NavAddLightLabel(lists_.get(), context_, nullptr, f, 10, 20), kNavOk);
  EXPECT_EQ(lists_->LightCount, 0);
  ASSERT_EQ(NavAddLightLabel(lists_.get(), context_, texts_.get(), f, 10, 20), kNavOk);
  ASSERT_EQ(lists_->LightCount, 1);
  EXPECT_STREQ(lists_->Lights[0].Text.data(), "Fl(2)WR.10s123456789");  // the first 20 characters
  EXPECT_EQ(lists_->Lights[0].X, 10);
  EXPECT_EQ(lists_->Lights[0].Y, 20);
  // An id the table does not hold adds nothing.
  const NavFeatureRecord missing = Feature(light, {orvane::Number(kNavLightCharacterAttribute, 301)});
  EXPECT_EQ(NavAddLightLabel(lists_.get(), context_, texts_.get(), missing, 10, 20), kNavOk);
  EXPECT_EQ(lists_->LightCount, 1);

  // Picture labels: the name and path come from the table; our catalogue
  // has no class with every attribute a picture label needs, so a class
  // with the name, path and number shows that the missing orientation
  // adds nothing even when the texts resolve.
  const uint8_t picture = ClassWith({kNavPicturePathAttribute, kNavPictureNumberAttribute});
  ASSERT_NE(picture, 0);
  std::vector<orvane::tAttribute> values = {orvane::Number(kNavPicturePathAttribute, 400),
                                            orvane::Number(kNavPictureNumberAttribute, 7)};
  if (NavCoreClassAttributeIndex(picture, kNavObjectNameAttribute) >= 0)
    values.push_back(orvane::Number(kNavObjectNameAttribute, 302));
  const NavFeatureRecord p = Feature(picture, values);
  EXPECT_EQ(NavAddPictureLabel(lists_.get(), context_, texts_.get(), p, 1, 2), kNavOk);
  EXPECT_EQ(lists_->PictureCount, 0);
}

}  // namespace
