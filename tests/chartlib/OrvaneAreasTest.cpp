// Area styles (defaults, the rules of each class byte, hatch lists, the
// depth shade) and the drawing of area objects from a written cell, with
// the picture of them all compared with a golden PNG.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OrvaneDrawFixture.h"
#include "chartlib/core/NavAreas.h"
#include "graphics/GoldenImage.h"

namespace {

using namespace Orvane;
using namespace draw_test;
using orvane::Number;

// A dark grey in 5-6-5 bits (red 8, green 16, blue 8). It must differ from each role colour below,
// since the pixel checks take this value to mean that nothing was drawn there.
constexpr uint16_t kBackground = 0x4208;

// Role colours that tell each other apart in a test and in the picture.
void SetRoles(NavDrawOptions& o) {
  // Filled by position, and the expectations refer to the entries by index: 1 for land, 3 for the
  // shallow end of the depth shade, 10 for lakes. The tests that use default options call this
  // after filling them, so these values are the ones that stay.
  o.Roles = {0, 0xEF5B, 0x8E0A, 0x5D7F, 0xD6BF, 0xFFFF, 0xA534, 0x0000, 0x4A69, 0xF800, 0x9E7F};
}

// A layer as the style must report it. Set 1 with pattern 99 is the solid fill, as for land; other
// pairs name a hatch or a picture pattern.
struct tLayerWant {
  uint16_t Colour;
  uint8_t Set, Pattern;
};
// The class byte belongs to the object and the rest of the input to its feature. Kind has to agree
// with the other expectations: 1 has neither outline nor layers, 2 has both, 3 only an outline and
// 4 only layers.
struct tAreaCase {
  const char* Name;
  uint8_t ClassByte;
  tDrawFeature Feature;
  int32_t Kind;
  // Wider than a colour so that -1 can mean none, because 0 is a colour an outline may have.
  int32_t OutlineColour;  // -1: no outline
  uint8_t Dash;
  int32_t Width;
  std::vector<tLayerWant> Layers;
  // These two come last with defaults so that most rows can leave them out. A row that needs a
  // seabed value has to state the scheme before it, as in 1, 2.
  int32_t Scheme = 1;
  int32_t SeabedValue = 1;
};

class OrvaneAreasTest : public tOrvaneDrawTest {
protected:
  // Reads the palette at the time of the call, so the options must have been filled before. The
  // index is not checked.
  uint16_t P(int32_t k) const { return options_.Palette[size_t(k)]; }
};

// Writes one object per row, loads them as a cell and asks for the style of each, so the
// attributes pass through the real reader before the rules see them.
TEST_F(OrvaneAreasTest, StylesByClassAndRule) {
  NavDrawContext scratch;
  // The table below copies colours out of options_ while it is being built, so the defaults and
  // the roles have to be in place first. The context serves only this call.
  NavCoreDefaultDrawOptions(scratch, options_);
  SetRoles(options_);
  const auto& o = options_;
  const auto p = [&o](int32_t k) { return o.Palette[size_t(k)]; };
  // Rows of one class show which input changes the result. The anchorage row lists four values but
  // expects three layers after the default, so a listed value need not add one. Woods {20, 4}
  // match the rule for {4}, while {4, 5} fall back to the plain fill. The marsh row lists 12
  // before 2 to show that order does not matter there.
  const std::vector<tAreaCase> cases = {
      {"outline only by default", 8, {5, {}}, 3, p(19), 0, 1, {}},
      {"fill and outline by default", 12, {5, {}}, 2, p(16), 4, 1, {{p(19), 5, 0}}},
      {"round-pen outline", 24, {5, {}}, 3, p(15), 255, 1, {}},
      {"fill only by default", 20, {5, {}}, 4, -1, 0, 1, {{p(0), 1, 99}}},
      {"jurisdiction: gapped ticks", 10, {3, {Number(99, 2)}}, 3, p(0), 253, 1, {}},
      {"other jurisdiction keeps the default", 10, {3, {Number(99, 1)}}, 3, p(19), 0, 1, {}},
      {"special area: its layer, then restrictions",
       14,
       {137, {orvane::List(120, {1, 11})}},
       2,
       p(16),
       4,
       1,
       {{p(19), 5, 10}, {p(19), 5, 3}, {p(19), 5, 4}}},
      {"anchorage: default, restrictions, categories",
       14,
       {1, {orvane::List(120, {7, 2}), orvane::List(7, {6, 1})}},
       2,
       p(16),
       4,
       1,
       {{p(19), 5, 0}, {p(15), 5, 5}, {p(19), 5, 2}, {p(19), 5, 0}}},
      {"bridge", 34, {17, {}}, 2, p(0), 0, 1, {{o.Roles[6], 1, 99}}},
      {"built-up area of kind 11", 34, {18, {Number(10, 11)}}, 4, -1, 0, 1, {{p(16), 1, 99}}},
      {"dredged area", 38, {46, {}}, 2, p(0), 4, 1, {{o.Roles[3], 1, 99}}},
      {"fish farm", 50, {59, {Number(24, 2)}}, 2, p(0), 4, 1, {{p(0), 3, 0}}},
      {"lake", 58, {70, {}}, 4, -1, 0, 1, {{o.Roles[10], 1, 99}}},
      {"land area", 62, {74, {}}, 4, -1, 0, 1, {{o.Roles[1], 1, 99}}},
      {"marsh in either order",
       62,
       {77, {orvane::List(37, {12, 2})}},
       4,
       -1,
       0,
       1,
       {{p(18), 1, 99}, {0x8430, 5, 13}, {p(8), 5, 14}}},
      {"land region 11: wide outline", 62, {77, {orvane::List(37, {11})}}, 3, p(29), 0, 5, {}},
      {"glacier", 62, {77, {orvane::List(37, {21})}}, 4, -1, 0, 1, {{p(23), 1, 99}, {0xCE79, 4, 2}}},
      {"other land region: role colour 1",
       62,
       {77, {orvane::List(37, {3})}},
       4,
       -1,
       0,
       1,
       {{o.Roles[1], 1, 99}}},
      {"protected area hatches", 82, {5, {}}, 3, p(15), 4, 1, {}},
      {"seabed shown",
       86,
       {126, {orvane::List(108, {4})}},
       4,
       -1,
       0,
       1,
       {{p(17), 1, 9}, {p(17), 1, 10}, {p(23), 1, 11}},
       1,
       2},
      {"seabed of another kind: outline", 86, {126, {orvane::List(108, {2})}}, 3, p(0), 2, 1, {}, 1, 2},
      {"seabed not shown", 86, {126, {orvane::List(108, {4})}}, 3, p(0), 2, 1, {}, 1, 1},
      {"flooded timber", 94, {96, {Number(42, 6), Number(98, 301)}}, 2, p(0), 2, 1, {{p(0), 3, 1}}},
      {"submerged timber", 94, {96, {Number(42, 6), Number(98, 300)}}, 2, p(0), 2, 1, {{p(0), 3, 2}}},
      {"other timber", 94, {96, {Number(42, 6), Number(98, 302)}}, 3, p(0), 2, 1, {}},
      {"restricted area",
       118,
       {120, {orvane::List(120, {3}), orvane::List(52, {14, 22})}},
       2,
       p(15),
       4,
       1,
       {{p(19), 5, 6}, {p(19), 5, 8}, {p(19), 5, 9}}},
      {"separation zone", 150, {146, {}}, 4, -1, 0, 1, {{p(19), 1, 5}}},
      {"white fill dropped", 158, {5, {}}, 3, p(0), 4, 1, {}},
      {"white fill in scheme 2", 158, {5, {}}, 2, p(23), 4, 1, {{p(0), 1, 99}}, 2},
      {"bridge outline kept in scheme 2", 34, {17, {}}, 2, p(0), 0, 1, {{o.Roles[6], 1, 99}}, 2},
      {"ice", 162, {67, {Number(32, 5)}}, 2, p(0), 4, 1, {{0x155F, 1, 99}, {p(23), 4, 1}}},
      {"woods",
       166,
       {155, {orvane::List(67, {4})}},
       4,
       -1,
       0,
       1,
       {{0xD7EE, 1, 99}, {0x4E80, 5, 26}, {p(7), 5, 27}}},
      {"woods as a pair",
       166,
       {155, {orvane::List(67, {20, 4})}},
       4,
       -1,
       0,
       1,
       {{0xD7EE, 1, 99}, {0x4E80, 5, 26}, {p(7), 5, 27}}},
      {"vegetation pair of no rule", 166, {155, {orvane::List(67, {4, 5})}}, 4, -1, 0, 1, {{p(28), 1, 99}}},
      {"dam", 174, {39, {}}, 2, p(0), 0, 1, {{p(14), 1, 99}}},
      {"rapids", 174, {114, {}}, 4, -1, 0, 1, {{p(8), 1, 99}, {p(0), 5, 12}}},
      {"not an area class", 4, {5, {}}, 1, -1, 0, 1, {}},
  };
  std::vector<orvane::tObject> objects;
  // Each case gets an object of its own, in table order, because the walk below pairs objects with
  // rows by counting.
  for (const tAreaCase& c : cases) objects.push_back(WriteObject(c.ClassByte, {c.Feature}, 10, 100));
  // The timber rows refer to these texts as 300, 301 and 302 in attribute 98. One matching text is
  // in capitals and the other in small letters, and the third must match no rule.
  Load(objects, {"SUBMERGED TIMBER", "flooded timber", "timber"});
  size_t i = 0;
  ForEachObject([&](NavObjectRecord& object) {
    // Guards the table against more objects than rows. A failed ASSERT leaves only this lambda, so
    // the walk goes on with the next object.
    ASSERT_LT(i, cases.size());
    // The counter moves on before the later checks can return, so a failing row does not shift the
    // rows after it.
    const tAreaCase& c = cases[i++];
    NavFeatureRecord feature;
    ASSERT_EQ(NavCoreNextFeature(chart_, object, feature, 0), kNavOk) << c.Name;
    // A copy for each row, so that a scheme or seabed value set for one does not reach the next.
    NavDrawOptions options = options_;
    options.ColourScheme = c.Scheme;
    options.SeabedValue = c.SeabedValue;
    NavAreaStyle style;
    // The texts go along because the timber rules compare the wording behind the attribute's
    // number.
    ASSERT_EQ(NavCoreAreaStyle(chart_, feature, object.ClassByte, &object, style, options, texts_.get()),
              kNavOk)
        << c.Name;
    EXPECT_EQ(style.Kind, c.Kind) << c.Name;
    // Stops here on a wrong count, since the first outline would otherwise be read without having
    // been set.
    ASSERT_EQ(style.OutlineCount, c.OutlineColour >= 0 ? 1 : 0) << c.Name;
    if (c.OutlineColour >= 0) {
      EXPECT_EQ(style.Outlines[0].Colour, c.OutlineColour) << c.Name;
      EXPECT_EQ(style.Outlines[0].Dash, c.Dash) << c.Name;
      EXPECT_EQ(style.Outlines[0].Width, c.Width) << c.Name;
    }
    // The loop below indexes by the expected count, so the counts must match first.
    ASSERT_EQ(style.LayerCount, c.Layers.size()) << c.Name;
    for (size_t k = 0; k < c.Layers.size(); ++k) {
      EXPECT_EQ(style.Layers[k].Colour, c.Layers[k].Colour) << c.Name << " layer " << k;
      EXPECT_EQ(style.Layers[k].Set, c.Layers[k].Set) << c.Name << " layer " << k;
      EXPECT_EQ(style.Layers[k].Pattern, c.Layers[k].Pattern) << c.Name << " layer " << k;
    }
  });
  // Without this a walk that ended early, or found no object at all, would pass.
  EXPECT_EQ(i, cases.size());
}

TEST_F(OrvaneAreasTest, HatchListsStopAtTheTenthLayer) {
  // 15 restrictions and 15 anchorage categories, all named: 31 layers asked
  // for, ten slots.
  const std::vector<uint8_t> many(15, 1);
  Load({WriteObject(14, {{1, {orvane::List(120, many), orvane::List(7, many)}}})});
  NavCoreDefaultDrawOptions(*draw_, options_);
  ForEachObject([&](NavObjectRecord& object) {
    NavFeatureRecord feature;
    ASSERT_EQ(NavCoreNextFeature(chart_, object, feature, 0), kNavOk);
    NavAreaStyle style;
    // A marker in the last slot: finding 3 there afterwards proves that this slot was written by
    // the call.
    style.Layers[kNavStyleSlots - 1].Pattern = 77;
    ASSERT_EQ(NavCoreAreaStyle(chart_, feature, 14, &object, style, options_), kNavOk);
    // The default takes slot 0 and nine of the fifteen restrictions take slots 1 to 9. The
    // categories come after them and find no room, and the call still reports success.
    EXPECT_EQ(style.LayerCount, kNavStyleSlots);
    EXPECT_EQ(style.Layers[0].Pattern, 0);  // the default
    EXPECT_EQ(style.Layers[9].Pattern, 3);  // still the restrictions
  });
}

// Gives the same depths in metres, feet and fathoms and expects the same colour from each, then
// tries the depths that have no place on the ramp. Only the roles and the shade depth are set, as
// the function gets nothing else from the options here.
TEST(OrvaneDepthShade, RampFromEachUnit) {
  NavDrawOptions o;
  SetRoles(o);
  o.Roles[3] = 0xF800;  // shallow: red
  o.Roles[4] = 0x001F;  // deep: blue
  // Used here as the shade depth in metres, where the ramp ends.
  o.DisplayFlagA = 20;
  // With red fading into blue each channel shows how far along a depth is. For 5 m, ln 5 / ln 20
  // is about 0.537: red is 31 × 0.463 = 14 and blue 31 × 0.537 = 16, both cut to whole steps,
  // which packs to 0x7010.
  struct tCase {
    double Metres;
    uint16_t Colour;
  };
  // ln(n) / ln(20) of the way, n = depth × 20 / shade depth: 5 m is n = 5,
  // 10 m n = 10, 19.9 m n = 19; from the shade depth on, role colour 5.
  const tCase cases[] = {{0, 0xF800}, {5, 0x7010}, {10, 0x3817}, {19.9, 0x001E}, {20, 0xFFFF}, {200, 0xFFFF}};
  for (const tCase& c : cases) {
    // Each unit's tenths rounded up, so that the truncated metres land on c.
    const auto metres = int32_t(std::lround(c.Metres * 10));
    // For 5 m this is 164.04, rounded up to 165 tenths of a foot, or 5.03 m, which still counts as
    // 5. Rounding down would give 4.99 m and so the step for 4. The small subtraction keeps
    // floating-point noise from lifting an exact product to the next tenth.
    const auto feet = int32_t(std::ceil(c.Metres * 10 * 3.280839895 - 1e-9));
    const auto fathoms = int32_t(std::ceil(c.Metres * 10 * 0.54701999 - 1e-9));
    EXPECT_EQ(NavAreaDepthColour(o, metres, 1000, kNavUnitMetres), c.Colour) << c.Metres << " m";
    EXPECT_EQ(NavAreaDepthColour(o, feet, 1000, kNavUnitFeet), c.Colour) << c.Metres << " m in feet";
    EXPECT_EQ(NavAreaDepthColour(o, fathoms, 1000, kNavUnitFathoms), c.Colour) << c.Metres << " m in fathoms";
  }
  // The second depth decides whether the area dries: at 0 or below it the drying colour wins, even
  // though the first depth is 5 m.
  EXPECT_EQ(NavAreaDepthColour(o, 50, 0, kNavUnitMetres), o.Roles[2]);    // dries
  EXPECT_EQ(NavAreaDepthColour(o, 50, -10, kNavUnitMetres), o.Roles[2]);  // dries
  // A missing first depth takes the shallow colour. Treated as a number, 0x7FFFFFFF would lie far
  // past the shade depth and get the colour for deep water.
  EXPECT_EQ(NavAreaDepthColour(o, kNavNoDepth, 10, kNavUnitMetres), o.Roles[3]);
  EXPECT_EQ(NavAreaDepthColour(o, 0x7FFFFFFF, 10, kNavUnitMetres), o.Roles[3]);
  // A depth above the datum or below one step gives n ≤ 1: the shallow colour, never ln 0.
  EXPECT_EQ(NavAreaDepthColour(o, -50, 10, kNavUnitMetres), o.Roles[3]);
  // 1.9 m is cut to n = 1, and ln 1 = 0 puts it at the very start of the ramp.
  EXPECT_EQ(NavAreaDepthColour(o, 19, 10, kNavUnitMetres), o.Roles[3]);
  // The lowest value there is must come through the unit conversion still counting as shallow.
  EXPECT_EQ(NavAreaDepthColour(o, INT32_MIN, 10, kNavUnitFeet), o.Roles[3]);
  // Zero cannot serve as the divisor in n, so it is a case of its own and gives role 5, the colour
  // past the ramp, not role 4 at its end.
  o.DisplayFlagA = 0;  // no shade depth: everything deep
  EXPECT_EQ(NavAreaDepthColour(o, 50, 10, kNavUnitMetres), o.Roles[5]);
}

// Draws seven objects side by side and probes single pixels inside, outside and on the edge of
// each box, so the position of a box in the list is also its place in the two result vectors.
TEST_F(OrvaneAreasTest, DrawingFillsHatchesAndOutlines) {
  Load({
      WriteObject(62, {{74, {}, {Box(10, 10, 50, 50)}}}),                        // land: solid
      WriteObject(12, {{5, {}, {Box(60, 10, 100, 50)}}}),                        // hatched, dashed outline
      WriteObject(38, {{41, {}, {Box(110, 10, 150, 50)}}}, 50, 100),             // 5 m deep
      WriteObject(38, {{41, {}, {Box(160, 10, 200, 50)}}}, 300, 400),            // deeper than the shade
      WriteObject(8, {{46, {}, {Box(210, 10, 250, 50)}}}),                       // outline-only dredged
      WriteObject(0, {{5, {}, {Box(260, 10, 300, 50)}}}),                        // no area class
      WriteObject(62, {{74, {}, {Box(10, 60, 50, 100), Box(20, 70, 40, 90)}}}),  // a hole
  });
  SetUpDrawing(320, 120, kBackground);
  SetRoles(options_);
  std::vector<int32_t> flags, results;
  ForEachObject([&](NavObjectRecord& object) {
    // Set to 0 before each call, so a 1 can only come from the call itself.
    int32_t second = 0;
    results.push_back(int32_t(NavCoreDrawArea(*draw_, options_, chart_, object, second)));
    flags.push_back(second);
  });
  const auto done = int32_t(kNavNoMoreFeatures), ok = int32_t(kNavOk);
  // A walk through the features ends with the no-more-features code. The object whose class is no
  // area class returns plain success instead.
  EXPECT_EQ(results, (std::vector<int32_t>{done, done, done, done, done, ok, done}));
  // Only the fifth object, the dredged feature under an outline-only class, raises the flag.
  EXPECT_EQ(flags, (std::vector<int32_t>{0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(Pixel(30, 30), options_.Roles[1]);
  // One pixel beyond each side of the box, which spans 10 to 50, to show that the fill does not
  // spill over.
  EXPECT_EQ(Pixel(9, 30), kBackground);
  EXPECT_EQ(Pixel(51, 30), kBackground);
  EXPECT_EQ(Pixel(30, 80), kBackground);  // the hole
  // Between the outer ring and the hole, so the second ring has removed only its own inside.
  EXPECT_EQ(Pixel(15, 80), options_.Roles[1]);
  // The hatch leaves some of its area as it was; the outline is dashed.
  int32_t hatch = 0, border = 0;
  // Counts 900 pixels, keeping 5 away from each edge so that the outline cannot add to the hatch.
  for (int32_t y = 15; y < 45; ++y)
    for (int32_t x = 65; x < 95; ++x) hatch += Pixel(x, y) == P(19);
  // The top or bottom edge has 41 pixels; a count above 5 but below 41 means that the line is
  // there and has gaps.
  for (int32_t x = 60; x <= 100; ++x) border += Pixel(x, 10) == P(16);
  EXPECT_GT(hatch, 0);
  EXPECT_LT(hatch, 30 * 30);
  EXPECT_GT(border, 5);
  EXPECT_LT(border, 41);
  // The shaded depth area and the one past the shade depth (no layers).
  EXPECT_EQ(Pixel(130, 30), NavAreaDepthColour(options_, 50, 100, kNavUnitMetres));
  // At 5 m the colour must have moved away from the shallow end, which shows that the depth was
  // used.
  EXPECT_NE(Pixel(130, 30), options_.Roles[3]);
  EXPECT_EQ(Pixel(180, 30), kBackground);
  // The flagged object leaves both its inside and its edge, checked next, untouched in this call.
  EXPECT_EQ(Pixel(230, 30), kBackground);
  EXPECT_EQ(Pixel(210, 30), kBackground);
  EXPECT_EQ(Pixel(280, 30), kBackground);
}

// Two ways to keep an area off the picture: the rectangle of its cell cuts it, or a hidden layer
// state drops it whole. The drawing call returns the same code in both, so only the pixels tell.
TEST_F(OrvaneAreasTest, HiddenLayersAndCellRectanglesLimitTheDrawing) {
  Load({WriteObject(62, {{74, {}, {Box(10, 10, 90, 50)}}})});
  SetUpDrawing(100, 60, kBackground);
  SetRoles(options_);
  // Only the cell's rectangle x 0..49 is drawn.
  draw_->CellRects.Rects[0] = NavRect{0, 0, 50, 60};
  ForEachObject([&](NavObjectRecord& object) {
    int32_t second = 0;
    EXPECT_EQ(NavCoreDrawArea(*draw_, options_, chart_, object, second), kNavNoMoreFeatures);
  });
  EXPECT_EQ(Pixel(20, 30), options_.Roles[1]);
  // Inside the box, which reaches x = 90, but outside the cell's rectangle.
  EXPECT_EQ(Pixel(70, 30), kBackground);
  // Land areas answer to states 6, 29 and 49: with 29 hidden nothing is drawn.
  NavCoreInitDrawContext(*draw_, pixels_.data(), 100, 60, 40);
  // Each word holds two 16-bit pixels, and the factor puts the background in both halves:
  // 0x42084208. Without this the land from the first pass would still be there and the last check
  // would fail.
  std::fill(pixels_.begin(), pixels_.end(), uint32_t(kBackground) * 0x10001u);
  // Set after the context has been initialised again, so that cell coordinates equal pixels as
  // before.
  draw_->Transform.XMultiplier = draw_->Transform.YMultiplier = 1;
  // The fill must come first, or it would overwrite the one state that is set to hidden.
  draw_->LayerStates.fill(2);
  draw_->LayerStates[29] = 1;
  ForEachObject([&](NavObjectRecord& object) {
    int32_t second = 0;
    EXPECT_EQ(NavCoreDrawArea(*draw_, options_, chart_, object, second), kNavNoMoreFeatures);
  });
  EXPECT_EQ(Pixel(20, 30), kBackground);
}

// Every default style, the rules, the hatch lists, the depth ramp, and the
// same again in colour scheme 2 (right half).
TEST_F(OrvaneAreasTest, Golden) {
  std::vector<orvane::tObject> objects;
  // Places a 28-unit box on a grid with a step of 34, which leaves gaps of 6. Column 2, row 1
  // gives the corner (74, 266). Column 9 ends at x = 340, so ten columns fit into a half of 350.
  const auto at = [](int32_t column, int32_t row) {
    const int32_t x = 6 + column * 34, y = 300 - row * 34;
    return Box(x, y, x + 28, y + 28);
  };
  // Rows 0-1: the default of every base class drawn as an area.
  int32_t n = 0;
  // Classes are tried in steps of four, up to 254, which still fits a byte. Only those with
  // something to draw take a place and advance n, so the boxes stand without gaps; 40 of them fit
  // before the rules begin in row 4.
  for (int32_t base = 0; base < 64; ++base)
    if (NavAreaDefaultKind(uint8_t(base * 4 + 2)) != kNavAreaNothing) {
      objects.push_back(WriteObject(uint8_t(base * 4 + 2), {{5, {}, {at(n % 10, n / 10)}}}, 10, 100));
      ++n;
    }
  // Rows 4-6: rules.
  const std::vector<std::pair<uint8_t, tDrawFeature>> rules = {
      {10, {3, {Number(99, 2)}}},
      {14, {137, {orvane::List(120, {1, 11})}}},
      {14, {1, {orvane::List(120, {7, 3}), orvane::List(7, {4, 5})}}},
      {34, {17, {}}},
      {34, {18, {Number(10, 11)}}},
      {50, {59, {Number(24, 2)}}},
      {58, {70, {}}},
      {62, {77, {orvane::List(37, {2})}}},
      {62, {77, {orvane::List(37, {8})}}},
      {62, {77, {orvane::List(37, {11})}}},
      {62, {77, {orvane::List(37, {18})}}},
      {62, {77, {orvane::List(37, {20})}}},
      {62, {77, {orvane::List(37, {21})}}},
      {82, {5, {}}},
      {86, {126, {orvane::List(108, {1})}}},
      {86, {126, {orvane::List(108, {6})}}},
      {94, {96, {Number(42, 6), Number(98, 300)}}},
      {118, {120, {orvane::List(120, {1}), orvane::List(52, {9})}}},
      {150, {146, {}}},
      {162, {67, {Number(32, 5)}}},
      {166, {155, {orvane::List(67, {5})}}},
      {166, {155, {orvane::List(67, {10})}}},
      {166, {155, {orvane::List(67, {11})}}},
      {166, {155, {orvane::List(67, {7})}}},
      {174, {114, {}}},
      {174, {122, {}}},
      {174, {39, {}}},
  };
  for (size_t i = 0; i < rules.size(); ++i) {
    tDrawFeature f = rules[i].second;
    // The rule table holds no geometry; its const entry is copied and given a box here. Entry 13
    // goes to column 3, row 5.
    f.Lines = {at(int32_t(i % 10), 4 + int32_t(i / 10))};
    objects.push_back(WriteObject(rules[i].first, {f}, 10, 100));
  }
  // Row 8: the depth ramp, 0 to 22 m by 2 m, shade depth 20.
  for (int32_t i = 0; i < 10; ++i) objects.push_back(WriteObject(38, {{41, {}, {at(i, 8)}}}, i * 25, 1000));
  Load(objects, {"SUBMERGED TIMBER"});
  SetUpDrawing(700, 340, kBackground);
  SetRoles(options_);
  // Lets the class 86 rules add their seabed layers; with the value 1 such an area gets only its
  // outline, as the style test shows.
  options_.SeabedValue = 2;
  for (int32_t scheme : {1, 2}) {
    options_.ColourScheme = scheme;
    // Scheme 2 is drawn 350 pixels to the right on the same surface, which is why it is 700 wide.
    draw_->Transform.XOffsetFixed = scheme == 1 ? 0 : 350;
    ForEachObject([&](NavObjectRecord& object) {
      int32_t second = 0;
      const uint32_t result = NavCoreDrawArea(*draw_, options_, chart_, object, second, texts_.get());
      // Either code is accepted and anything else is printed in hex, while the walk goes on so
      // that the picture is still completed.
      EXPECT_TRUE(result == kNavNoMoreFeatures || result == kNavOk) << std::hex << result;
    });
  }
  std::vector<uint8_t> rgb;
  // Rows are taken from the highest y down, because y grows upwards in the drawing while the
  // picture starts with its top row.
  for (int32_t y = 339; y >= 0; --y)
    for (int32_t x = 0; x < 700; ++x) {
      const uint16_t p = Pixel(x, y);
      const uint8_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      // Repeats the top bits of each channel in its low bits, so that the full range is reached:
      // 31 becomes 248 + 7 = 255, where a shift alone would stop at 248. The background's red 8
      // becomes 66.
      rgb.insert(rgb.end(), {uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2)});
    }
  golden::ExpectRgbMatchesGolden(rgb, 700, 340, "orvane_areas");
}

}  // namespace
