// Line styles (defaults, the rules by feature class and chart mode, roads,
// depth contours and land contours), the scale class, the drawing in passes
// from a written cell, and the picture of them compared with a golden PNG.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrvaneDrawFixture.h"
#include "chartlib/core/NavLines.h"
#include "graphics/GoldenImage.h"

namespace {

using namespace Orvane;
using namespace draw_test;
using orvane::Number;

// In 5-6-5 bits this is 8, 16, 8, a dark grey that comes out as 66, 65, 66 in the golden picture.
constexpr uint16_t kLineBackground = 0x4208;

// Depth contours draw with role 8, here 0x4A69; in the two-layer form a wider line of role 5,
// 0xFFFF, lies under it.
void SetLineRoles(NavDrawOptions& o) {
  o.Roles = {0, 0xEF5B, 0x8E0A, 0x5D7F, 0xD6BF, 0xFFFF, 0xA534, 0x0000, 0x4A69, 0xF800, 0x9E7F};
}

TEST(OrvaneViewScale, SnapsNearTheFractionsAndRoundsElsewhere) {
  NavChartContext chart;
  NavCoreInitChartContext(chart, 800, 480);
  float scale = -1;
  EXPECT_EQ(NavCoreViewScale(chart, scale), kNavNoChart);  // no cell yet
  // Initialisation leaves the cell number at 0xFFFF, which counts as no chart. Any real number
  // makes the scale available.
  chart.Cell.CellNumber = 3;
  // Small scales snap to powers of two: 0.045 still goes to 1/32, 0.05 already to 1/16. Larger
  // ones round to whole numbers, so 1.2 gives 1 and 1.6 gives 2, and 0 stays 0.
  const std::pair<float, float> cases[] = {
      {0.03f, 1.0f / 32}, {0.045f, 1.0f / 32}, {0.05f, 1.0f / 16}, {0.09f, 1.0f / 16}, {0.13f, 0.125f},
      {0.3f, 0.25f},      {0.45f, 0.5f},       {0.56f, 0.5f},      {0.95f, 1.0f},      {1.05f, 1.0f},
      {1.2f, 1.0f},       {1.6f, 2.0f},        {600.4f, 600.0f},   {0.0f, 0.0f},
  };
  for (const auto& [x, want] : cases) {
    chart.Zoom.EffectiveScale = x;
    ASSERT_EQ(NavCoreViewScale(chart, scale), kNavOk);
    EXPECT_FLOAT_EQ(scale, want) << x;
  }
}

// One expected layer of a line style. Layers are listed from the bottom up, so a later one covers
// an earlier one.
struct tStroke {
  uint16_t Colour;
  uint8_t Dash;
  int32_t Width;
};
// One style case: the object to write, the options to draw it under and the layers to expect. No
// layers means the line is left out. The cases fill the trailing fields by position, so a field
// added or moved among them would silently change their meaning.
struct tLineCase {
  const char* Name;
  uint8_t ClassByte;
  tDrawFeature Feature;
  std::vector<tStroke> Layers;
  int32_t Mode = 2;
  int32_t FlagB = 255;
  int32_t SchemeValue = 1;
  int32_t Scheme = 1;
  int32_t Level = 0;
};

class OrvaneLinesTest : public tOrvaneDrawTest {};

TEST_F(OrvaneLinesTest, StylesByClassModeAndAttributes) {
  NavDrawContext scratch;
  // The defaults are filled in first, as the roles set next replace part of them.
  NavCoreDefaultDrawOptions(scratch, options_);
  SetLineRoles(options_);
  const auto& o = options_;
  const auto p = [&o](int32_t k) { return o.Palette[size_t(k)]; };
  // The class byte is four times the base class plus 1, so 9 is base 2 and 169 is base 42. Depths
  // and heights are written in tenths: 104 is 10.4 m and passes a limit of 10, while 106 does not,
  // as rounding to 10 and 11 would have it. A limit of 0 hides depth contours and 255 shows them
  // all, even one of 5000 m. Roads have a wide edge below and a narrower centre above.
  const std::vector<tLineCase> cases = {
      {"default of base 2", 9, {5, {}}, {{p(19), 0, 1}}},
      {"dashed default", 25, {5, {}}, {{p(15), 4, 1}}},
      {"tick default", 109, {5, {}}, {{p(0), 254, 1}}},
      {"not a line class", 1, {5, {}}, {{p(0), 8, 1}}},
      {"overhead cable", 9, {25, {}}, {{p(15), 0, 1}}, 3},
      {"conveyor, mode 2", 9, {30, {}}, {{p(15), 0, 1}}},
      {"conveyor, mode 3", 9, {30, {}}, {{p(0), 0, 2}, {p(23), 0, 1}}, 3},
      {"submarine cable", 9, {26, {}}, {{p(15), 255, 1}}},
      {"depth contour of 10.4 m under 10", 169, {42, {Number(138, 104)}}, {{o.Roles[8], 0, 1}}, 2, 10},
      {"depth contour of 10.6 m under 10", 169, {42, {Number(138, 106)}}, {}, 2, 10},
      {"depth contour with contours off", 169, {42, {Number(138, 50)}}, {}, 2, 0},
      {"deep contour, all shown", 169, {42, {Number(138, 50000)}}, {{o.Roles[8], 0, 1}}},
      {"depth contour without a value", 169, {42, {}}, {}},
      {"two-layer contours",
       169,
       {42, {Number(138, 50)}},
       {{o.Roles[5], 0, 2}, {o.Roles[8], 0, 1}},
       2,
       255,
       4},
      {"navigation line", 9, {95, {}}, {{p(0), 3, 1}}},
      {"overhead pipe, scheme 2", 9, {103, {}}, {{p(23), 0, 1}}, 2, 255, 1, 2},
      {"overhead pipe, scheme 4", 25, {103, {}}, {{p(15), 4, 1}}, 2, 255, 1, 4},
      {"pontoon", 9, {105, {}}, {{p(0), 0, 1}}},
      {"recommended track", 9, {119, {}}, {{p(19), 4, 1}}},
      {"recommended track, scheme 2, based on a system",
       9,
       {119, {Number(65, 1)}},
       {{p(23), 0, 1}},
       2,
       255,
       1,
       2},
      {"river of status 5", 9, {122, {orvane::List(131, {5})}}, {{p(8), 4, 1}}},
      {"river of another status", 9, {122, {orvane::List(131, {1})}}, {{p(19), 0, 1}}},
      {"vegetation edge", 9, {155, {orvane::List(67, {21})}}, {{0x6DC8, 0, 1}}},
      {"vegetation of two kinds", 9, {155, {orvane::List(67, {21, 7})}}, {{p(19), 0, 1}}},
      {"road 1", 169, {208, {Number(158, 1)}}, {{p(8), 0, 4}, {p(23), 0, 2}}},
      {"road 2", 169, {208, {Number(158, 2)}}, {{p(15), 0, 3}, {p(17), 0, 2}}},
      {"road 4", 169, {208, {Number(158, 4)}}, {{p(0), 0, 2}, {p(15), 0, 1}}},
      {"road 6", 169, {208, {Number(158, 6)}}, {{p(0), 0, 2}, {p(23), 0, 1}}},
      {"road 1 above level 9", 169, {208, {Number(158, 1)}}, {{p(8), 0, 2}, {p(23), 0, 2}}, 2, 255, 1, 1, 10},
      {"track, mode 2", 169, {208, {Number(158, 8)}}, {{p(0), 4, 1}}},
      {"track, mode 3 without kinds", 169, {208, {Number(158, 8)}}, {{p(15), 4, 1}}, 3},
      {"road of kind 7", 169, {208, {Number(158, 7)}}, {{p(15), 0, 1}}},
      {"road without a kind", 169, {208, {}}, {{p(15), 0, 1}}},
      {"contour of 400 m", 9, {75, {Number(85, 4000)}}, {{p(1), 0, 1}}, 3},
      {"contour of 350 m", 9, {75, {Number(85, 3500)}}, {{p(19), 0, 1}}, 3},
      {"contour of 0 m", 9, {75, {Number(85, 0)}}, {{p(1), 0, 1}}, 4},
      {"contour of 400 m, mode 2", 9, {75, {Number(85, 4000)}}, {{p(19), 0, 1}}},
      {"contour without elevation", 9, {75, {}}, {}, 3},
      {"route track, mode 4, no kinds", 9, {115, {}}, {{p(19), 4, 1}}, 4},
  };
  std::vector<orvane::tObject> objects;
  // One object is written for each case in the same order, so the walk below can pair them by
  // index.
  for (const tLineCase& c : cases) objects.push_back(WriteObject(c.ClassByte, {c.Feature}));
  Load(objects);
  size_t i = 0;
  ForEachObject([&](NavObjectRecord& object) {
    ASSERT_LT(i, cases.size());
    // The index moves on before the checks. A failed ASSERT leaves just this lambda, so the next
    // object still meets its own case.
    const tLineCase& c = cases[i++];
    NavFeatureRecord feature;
    ASSERT_EQ(NavCoreNextFeature(chart_, object, feature, 0), kNavOk) << c.Name;
    // The options are copied so that one case's mode or scheme does not reach the next. The chart
    // is shared, so its level is set again for each case; otherwise the level 10 of one road would
    // carry over.
    NavDrawOptions options = options_;
    options.ChartMode = c.Mode;
    options.DisplayFlagB = uint8_t(c.FlagB);
    options.SchemeValue = c.SchemeValue;
    options.ColourScheme = c.Scheme;
    chart_.CurrentLevel = c.Level;
    NavLineDecorations decorations;
    NavLineStyle style;
    ASSERT_EQ(NavCoreLineStyle(options, chart_, feature, object.ClassByte, 1.0f, decorations, style), kNavOk)
        << c.Name;
    ASSERT_EQ(style.LayerCount, c.Layers.size()) << c.Name;
    for (size_t k = 0; k < c.Layers.size(); ++k) {
      EXPECT_EQ(style.Layers[k].Colour, c.Layers[k].Colour) << c.Name << " layer " << k;
      EXPECT_EQ(style.Layers[k].Dash, c.Layers[k].Dash) << c.Name << " layer " << k;
      EXPECT_EQ(style.Layers[k].Width, c.Layers[k].Width) << c.Name << " layer " << k;
    }
  });
  // Without this a walk that ended early would pass with cases unchecked.
  EXPECT_EQ(i, cases.size());
}

TEST_F(OrvaneLinesTest, RoadCentresLieOverEveryEdge) {
  // A horizontal and a vertical road of kind 1 in one object, and a third
  // object of one layer (not drawn in pass 2).
  Load({WriteObject(169, {{208, {Number(158, 1)}, {{{10, 30}, {90, 30}}, {{50, 5}, {50, 55}}}}}),
        WriteObject(9, {{5, {}, {{{60, 45}, {90, 45}}}}}),
        WriteObject(1, {{5, {}, {{{60, 50}, {90, 50}}}}})});
  SetUpDrawing(100, 60, kLineBackground);
  std::vector<uint32_t> results;
  ForEachObject([&](NavObjectRecord& object) {
    results.push_back(NavCoreDrawLine(*draw_, options_, chart_, nullptr, object));
  });
  // A line object ends when its features run out. The object whose class is not drawn returns
  // kNavOk instead, and its row stays background.
  EXPECT_EQ(results, (std::vector<uint32_t>{kNavNoMoreFeatures, kNavNoMoreFeatures, kNavOk}));
  // These are the edge and centre colours of a road of kind 1.
  const uint16_t lower = options_.Palette[8], upper = options_.Palette[23];
  // The centre rows of the horizontal road and the centre columns of the
  // vertical one, found away from the crossing, run unbroken through it.
  std::vector<int32_t> rows, columns;
  // The centre rows are looked up at x = 20, far from the crossing at x = 50, so the test does not
  // depend on how a width of 2 is placed around the line.
  for (int32_t y = 25; y <= 35; ++y)
    if (Pixel(20, y) == upper) rows.push_back(y);
  for (int32_t x = 45; x <= 55; ++x)
    if (Pixel(x, 12) == upper) columns.push_back(x);
  ASSERT_FALSE(rows.empty());
  ASSERT_FALSE(columns.empty());
  // All edges of an object must be drawn before any centre. If each road were finished in turn,
  // the edge of the second would cut through the centre of the first. The range stops short of the
  // ends at 10 and 90.
  for (int32_t y : rows)
    for (int32_t x = 12; x < 88; ++x) EXPECT_EQ(Pixel(x, y), upper) << x << ", " << y;
  for (int32_t x : columns)
    for (int32_t y = 8; y < 53; ++y) EXPECT_EQ(Pixel(x, y), upper) << x << ", " << y;
  EXPECT_EQ(Pixel(20, rows.front() - 1), lower);  // the edge below the centre
  EXPECT_EQ(Pixel(70, 45), options_.Palette[19]);
  EXPECT_EQ(Pixel(70, 50), kLineBackground);
}

TEST_F(OrvaneLinesTest, HiddenFeaturesAndDetailedTracksAreNotDrawn) {
  Load({WriteObject(9, {{5, {}, {{{10, 30}, {90, 30}}}}}),
        WriteObject(149, {{115, {}, {{{10, 20}, {90, 20}}}}})});
  SetUpDrawing(100, 60, kLineBackground);
  // State 2 draws a layer and state 1 hides it, so the plain line disappears while the track's
  // layer stays on.
  draw_->LayerStates.fill(2);
  draw_->LayerStates[18] = 1;
  draw_->LayerStates[49] = 1;  // class byte 9 answers to 18 and, for other features, 49
  options_.ChartMode = 4;
  ForEachObject([&](NavObjectRecord& object) { NavCoreDrawLine(*draw_, options_, chart_, nullptr, object); });
  for (int32_t x = 0; x < 100; ++x) {
    EXPECT_EQ(Pixel(x, 30), kLineBackground) << x;
    EXPECT_EQ(Pixel(x, 20), kLineBackground) << x;  // mode 4, detailed scale: drawn elsewhere
  }
  // The first round left row 20 untouched, so the colour found there afterwards comes from this
  // round.
  chart_.Zoom.EffectiveScale = 4.0f;  // not detailed: the track is drawn
  ForEachObject([&](NavObjectRecord& object) { NavCoreDrawLine(*draw_, options_, chart_, nullptr, object); });
  EXPECT_EQ(Pixel(50, 20), options_.Palette[19]);
}

// Every base class's default, roads 1-6 over crossing features, contours in
// modes 2 and 3 and conveyor decorations.
TEST_F(OrvaneLinesTest, Golden) {
  std::vector<orvane::tObject> objects;
  int32_t n = 0;
  for (int32_t base = 0; base < 64; ++base) {
    // Classes without a default line are skipped and do not use up a place. The rest stand 20 to a
    // row, 24 pixels apart, with rows 40 pixels below one another from y = 300.
    const auto classByte = uint8_t(base * 4 + 1);
    if (NavLineDefaultDash(classByte) == kNavDashNotDrawn) continue;
    const int32_t x = 8 + (n % 20) * 24, y = 300 - (n / 20) * 40;
    objects.push_back(WriteObject(classByte, {{5, {}, {{{x, y}, {x + 16, y + 30}}}}}));
    ++n;
  }
  // Roads 1-6 crossing a grid of each other and a default line, in one object.
  std::vector<tDrawFeature> roads;
  for (uint8_t kind = 1; kind <= 6; ++kind) {
    // Kind 1 lies highest at y = 176 and kind 6 lowest at 106. The second set crosses them from x
    // = 30 to 205, so each kind meets all the others.
    const int32_t y = 190 - kind * 14;
    roads.push_back({208, {Number(158, kind)}, {{{10, y}, {230, y}}}});
  }
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t x = 30 + i * 35;
    roads.push_back({208, {Number(158, 1 + i)}, {{{x, 95}, {x + 10, 195}}}});
  }
  // One object: every road carries the same attributes (a kind), so they
  // share the object's attribute layout; a plain line crosses them after.
  objects.push_back(WriteObject(169, roads));
  objects.push_back(WriteObject(9, {{5, {}, {{{10, 100}, {230, 190}}}}}));
  // Contours: 0, 200, 350, 400 m; drawn in mode 2 (left) and mode 3 (right).
  const int32_t heights[] = {0, 2000, 3500, 4000, 6000};
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t y = 80 - i * 14;
    // Each height is written twice, left and right, and the drawing loop gives the two copies
    // different modes.
    objects.push_back(WriteObject(9, {{75, {Number(85, heights[i])}, {{{250, y}, {350, y + 6}}}}}));
    objects.push_back(WriteObject(9, {{75, {Number(85, heights[i])}, {{{370, y}, {470, y + 6}}}}}));
  }
  // Conveyors with their symbols (mode 3, detailed).
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t x = 250 + i * 45;
    objects.push_back(WriteObject(9, {{30, {Number(16, uint8_t(3 + i))}, {{{x, 100}, {x + 30, 180}}}}}));
  }
  Load(objects);
  SetUpDrawing(480, 340, kLineBackground);
  SetLineRoles(options_);
  int32_t index = 0;
  // Before the contours come n default lines, the object of roads and the plain line across them.
  // Objects added earlier in the list have to be counted here, or the modes below go to the wrong
  // ones.
  const int32_t firstContour = n + 2;
  ForEachObject([&](NavObjectRecord& object) {
    // Contours alternate between mode 2 and 3; the conveyors are in mode 3.
    const int32_t k = index - firstContour;
    // Counted from the first contour, even places below 10 are the left copies in mode 2 and odd
    // ones the right copies in mode 3. From 10 on come the conveyors, also in mode 3; what lies
    // before the contours uses mode 2.
    options_.ChartMode = k >= 0 && (k >= 10 || k % 2 == 1) ? 3 : 2;
    const uint32_t result = NavCoreDrawLine(*draw_, options_, chart_, nullptr, object);
    EXPECT_TRUE(result == kNavNoMoreFeatures || result == kNavOk) << std::hex << result;
    ++index;
  });
  std::vector<uint8_t> rgb;
  // Y grows upward in the drawing while the picture starts with its top row, so rows are taken
  // from 339 down to 0.
  for (int32_t y = 339; y >= 0; --y)
    for (int32_t x = 0; x < 480; ++x) {
      const uint16_t p = Pixel(x, y);
      const uint8_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      // The high bits are repeated in the low ones so that full intensity stays full: 31 becomes
      // 248 + 7 = 255, where a plain shift would stop at 248.
      rgb.insert(rgb.end(), {uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2)});
    }
  golden::ExpectRgbMatchesGolden(rgb, 480, 340, "orvane_lines");
}

}  // namespace
