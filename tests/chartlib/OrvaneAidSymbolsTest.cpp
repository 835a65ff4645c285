// The aid and flare choice: rows of the full and plain rule sets, each
// with the hot spot it must carry.

#include <gtest/gtest.h>

#include <vector>

#include "chartlib/core/NavAids.h"
#include "chartlib/core/NavBitmapFont.h"
#include "chartlib/core/NavPoints.h"
#include "chartlib/core/NavSymbols.h"

namespace {

using namespace Orvane;

// One row holds the object's class, the summary fields, the style, size and scale to ask for, and
// the set and index expected back. Rows are filled by position, so a new field belongs at the end
// or every row after the insertion point shifts its values.
struct tAidCase {
  const char* what;
  // The class byte that selects the group of rules. Rows of the same class differ in colours or
  // shape: class 14 with colour 3 and shape 1 expects 57/57, and with colour 4 and shape 2 expects
  // 57/35.
  uint8_t cls;
  // Order counts as well as content: for a class 5 beacon {2, 6, 2} expects index 11 and {6, 2, 6}
  // index 12. An empty list is a case of its own, in which the symbol comes from the shape or the
  // class.
  std::vector<uint8_t> colours;
  // The columns follow this order in each row, and 255 fills the ones a row does not set. The
  // row's values replace whatever the summary starts with, so a row does not depend on the
  // defaults of NavAidSummary.
  uint8_t boyshp, bcnshp, catcam, topshp, catras, marsys;
  // Style picks the rule set: 2 for the full rows, 1 for the plain ones, and 3 for the row that
  // must find no rule set. It is passed per row, so the table a row stands in does not decide
  // which rules it meets.
  int32_t style, size;
  float scale;
  // The expected picture. Where a class has both variants, A comes from set 50 and B from set 57,
  // with unrelated indices: the uncoloured tower is 50/23 as A and 57/19 as B.
  uint8_t set, index;
};

// Turns a row into the input of the choice. The result is built anew on each call, so one row
// cannot leave colours behind for the next.
NavAidSummary Summary(const tAidCase& c) {
  NavAidSummary s;
  // Appends in row order and counts as it goes, which relies on ColourCount starting at zero. For
  // {2, 6} it leaves Colours[0] = 2, Colours[1] = 6 and a count of 2. Nothing checks the bound, so
  // a row must not list more colours than the array holds.
  for (uint8_t v : c.colours) s.Colours[size_t(s.ColourCount++)] = v;
  s.Boyshp = c.boyshp;
  s.Bcnshp = c.bcnshp;
  s.Catcam = c.catcam;
  s.Topshp = c.topshp;
  s.Catras = c.catras;
  s.Marsys = c.marsys;
  return s;
}

// scale 1 and size 1 give variant B; size 2 or scale 0.5 variant A.
const std::vector<tAidCase> kFullRows = {
    // Beacons.
    {"pile cardinal north", 5, {2, 6}, 255, 5, 1, 255, 255, 255, 2, 1, 1.0f, 57, 9},
    {"cardinal east colours", 5, {2, 6, 2}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 11},
    {"cardinal south colours", 5, {6, 2}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 10},
    {"cardinal west colours", 5, {6, 2, 6}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 12},
    {"cardinal other colours", 5, {3}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 4},
    {"stake without colour", 5, {}, 255, 1, 255, 255, 255, 255, 2, 1, 1.0f, 57, 18},
    {"tower without colour A", 6, {}, 255, 3, 255, 255, 255, 255, 2, 2, 1.0f, 50, 23},
    {"tower without colour B", 6, {}, 255, 3, 255, 255, 255, 255, 2, 1, 1.0f, 57, 19},
    {"lattice without colour", 8, {}, 255, 4, 255, 255, 255, 255, 2, 1, 1.0f, 57, 17},
    {"cairn without colour A", 9, {}, 255, 6, 255, 255, 255, 255, 2, 1, 0.5f, 50, 152},
    {"cairn without colour B", 9, {}, 255, 6, 255, 255, 255, 255, 2, 1, 1.0f, 57, 137},
    {"buoyant west", 5, {6, 2, 6}, 255, 7, 4, 255, 255, 255, 2, 1, 1.0f, 57, 12},
    {"isolated danger beacon", 6, {2, 3, 2}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 13},
    {"lateral red", 7, {3}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 1},
    {"lateral red green", 7, {3, 4}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 15},
    {"lateral red green red", 7, {3, 4, 3}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 7},
    {"lateral green", 7, {4}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 2},
    {"lateral green red", 7, {4, 3}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 16},
    {"lateral green red green", 7, {4, 3, 4}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 8},
    {"lateral yellow", 7, {6}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 4},
    {"safe water beacon", 8, {1, 3}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 14},
    {"special yellow", 9, {6}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 3},
    {"special grey", 9, {7}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 6},
    {"special orange", 9, {11}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 5},
    {"special two colours", 9, {6, 2}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 4},
    // Buoys: shapes without colour, then colour rows by column.
    {"conical plain", 14, {}, 1, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 56},
    {"can plain A", 14, {}, 2, 255, 255, 255, 255, 255, 2, 2, 1.0f, 50, 37},
    {"super-buoy plain", 16, {}, 7, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 124},
    {"ice plain", 16, {}, 8, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 107},
    {"shape 9 keeps default", 13, {}, 9, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 86},
    {"north conical B", 11, {2, 6}, 1, 255, 1, 255, 255, 255, 2, 1, 1.0f, 57, 65},
    {"north can A", 11, {2, 6}, 2, 255, 1, 255, 255, 255, 2, 2, 1.0f, 50, 46},
    {"east spherical", 11, {2, 6, 2}, 3, 255, 2, 255, 255, 255, 2, 1, 1.0f, 57, 101},
    {"south pillar", 11, {6, 2}, 4, 255, 3, 255, 255, 255, 2, 1, 1.0f, 57, 83},
    {"west spar A", 11, {6, 2, 6}, 5, 255, 4, 255, 255, 255, 2, 1, 0.25f, 50, 123},
    {"north colours wrong quadrant", 11, {2, 6}, 4, 255, 3, 255, 255, 255, 2, 1, 1.0f, 57, 73},
    {"north pillar prefix match", 11, {2, 6, 1}, 4, 255, 1, 255, 255, 255, 2, 1, 1.0f, 57, 82},
    {"north conical needs exact count", 11, {2, 6, 1}, 1, 255, 1, 255, 255, 255, 2, 1, 1.0f, 57, 73},
    {"isolated danger can", 13, {2, 3, 2}, 2, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 46},
    {"safe water pillar either order", 15, {3, 1}, 4, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 87},
    {"lateral red conical", 14, {3}, 1, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 57},
    {"lateral green can", 14, {4}, 2, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 35},
    {"lateral red green spherical A", 14, {3, 4}, 3, 255, 255, 255, 255, 255, 2, 2, 1.0f, 50, 109},
    {"lateral green red pillar", 14, {4, 3}, 4, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 89},
    {"lateral red green red spar", 14, {3, 4, 3}, 5, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 114},
    {"lateral green red green conical", 14, {4, 3, 4}, 1, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 64},
    {"lateral barrel takes conical", 14, {3}, 6, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 57},
    {"lateral extra colour keeps default", 14, {3, 2}, 1, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 56},
    {"special conical black", 16, {2}, 1, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 60},
    {"special can yellow A", 16, {6}, 2, 255, 255, 255, 255, 255, 2, 2, 1.0f, 50, 40},
    {"special spherical grey", 16, {7}, 3, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 96},
    {"special pillar brown", 16, {8}, 4, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 78},
    {"special ice green", 16, {4}, 8, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 109},
    {"special barrel red", 16, {3}, 6, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 21},
    {"special super orange", 16, {11}, 7, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 129},
    {"special white keeps default", 16, {1}, 1, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 107},
    {"installation can red", 12, {3}, 2, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 50},
    {"installation barrel green", 12, {4}, 6, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 28},
    {"installation spar takes the last column", 12, {6}, 5, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 133},
    // Other classes.
    {"daymark shape 24", 40, {}, 255, 255, 255, 24, 255, 255, 2, 1, 1.0f, 50, 154},
    {"daymark other", 40, {}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 50, 153},
    {"fog signal", 56, {}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 50, 156},
    {"light float A", 72, {}, 255, 255, 255, 255, 255, 255, 2, 2, 1.0f, 50, 157},
    {"light vessel B", 73, {}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 57, 139},
    {"radar line", 109, {}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 52, 255},
    {"radar station 1", 112, {}, 255, 255, 255, 255, 1, 255, 2, 1, 1.0f, 50, 151},
    {"radar station 3", 112, {}, 255, 255, 255, 255, 3, 255, 2, 1, 1.0f, 52, 10},
    {"retro-reflector", 121, {}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 50, 162},
    {"radar transponder", 124, {}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 50, 161},
    {"topmark cone red A", 143, {3}, 255, 255, 255, 3, 255, 255, 2, 2, 1.0f, 50, 178},
    {"topmark cone red B", 143, {3}, 255, 255, 255, 3, 255, 255, 2, 1, 1.0f, 57, 155},
    {"topmark cylinder green", 143, {4}, 255, 255, 255, 1, 255, 255, 2, 1, 1.0f, 57, 154},
    {"topmark 5 red", 143, {3}, 255, 255, 255, 21, 255, 255, 2, 1, 1.0f, 57, 151},
    {"topmark 14", 143, {}, 255, 255, 255, 14, 255, 255, 2, 1, 1.0f, 57, 143},
    {"topmark unknown shape", 143, {}, 255, 255, 255, 30, 255, 255, 2, 1, 1.0f, 57, 148},
    {"mooring buoy class", 94, {}, 255, 255, 255, 255, 255, 255, 2, 1, 1.0f, 52, 17},
    {"no rule set", 14, {3}, 1, 255, 255, 255, 255, 255, 3, 1, 1.0f, 255, 255},
};

// All of these ask for style 1. The same input can lead elsewhere than in the full set: a class 7
// beacon with colours {3, 4} expects 50/1 here and 57/15 there. For the lateral beacons marsys
// matters too, as the rows with 1 and 2 show.
const std::vector<tAidCase> kPlainRows = {
    {"cardinal beacon", 5, {2, 6}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 57, 4},
    {"isolated danger beacon", 6, {2, 3, 2}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 57, 13},
    {"lateral beacon red", 7, {3, 4}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 50, 1},
    {"lateral beacon green system 1", 7, {4}, 255, 255, 255, 255, 255, 1, 1, 1, 1.0f, 50, 22},
    {"lateral beacon red system 2", 7, {3, 4, 3}, 255, 255, 255, 255, 255, 2, 1, 1, 1.0f, 50, 21},
    {"safe water beacon", 8, {3, 1}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 57, 14},
    {"special beacon brown", 9, {8}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 57, 5},
    {"cardinal buoy A", 11, {2, 6}, 1, 255, 1, 255, 255, 255, 1, 2, 1.0f, 50, 81},
    {"cardinal buoy B", 11, {2, 6}, 1, 255, 1, 255, 255, 255, 1, 1, 1.0f, 57, 77},
    {"installation red", 12, {3}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 50, 142},
    {"isolated danger buoy", 13, {2, 3, 2}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 50, 147},
    {"lateral buoy green red", 14, {4, 3}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 50, 150},
    {"lateral buoy red green red", 14, {3, 4, 3}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 50, 145},
    {"lateral buoy other", 14, {6}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 50, 141},
    {"safe water buoy", 15, {1, 3}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 50, 148},
    {"special buoy yellow", 16, {6}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 50, 144},
    {"special buoy red green", 16, {3, 4}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 50, 149},
    {"topmark 10", 143, {}, 255, 255, 255, 10, 255, 255, 1, 1, 1.0f, 57, 145},
    {"topmark cone not special", 143, {3}, 255, 255, 255, 3, 255, 255, 1, 1, 1.0f, 57, 148},
    {"fog signal", 56, {}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 50, 156},
    {"other class", 100, {}, 255, 255, 255, 255, 255, 255, 1, 1, 1.0f, 52, 17},
};

TEST(OrvaneAidSymbols, FullRowsCarryTheirSymbolAndHotSpot) {
  // The checks in this loop do not stop the test, so one run reports each failing row, and the
  // row's name in the message tells which it was.
  for (const tAidCase& c : kFullRows) {
    const NavSymbolChoice s = NavAidSymbolAtScale(c.cls, Summary(c), c.style, c.size, c.scale);
    EXPECT_EQ(s.Symbol.set, c.set) << c.what;
    EXPECT_EQ(s.Symbol.index, c.index) << c.what;
    // This holds for rows without a picture too, such as the radar line with 52/255.
    EXPECT_EQ(s.Symbol.xRepeat, 1) << c.what;
    int32_t x = 0, y = 0;
    // The hot spot is looked up for the expected picture, not for the returned one, so a wrong
    // choice usually shows up in the position as well. Rows without a symbol skip the lookup, and
    // a picture for which the lookup returns false gets no position check.
    if (c.index != kNavNoSymbol && NavCoreSymbolHotSpot(c.set, c.index, x, y)) {
      EXPECT_EQ(s.HotX, x) << c.what;
      EXPECT_EQ(s.HotY, y) << c.what;
    }
  }
}

TEST(OrvaneAidSymbols, PlainRowsAndTheirOwnHotSpots) {
  // Only set and index are compared here. The hot spot is left to the second half of the test,
  // because the plain rules do not take it from the symbol table for every picture.
  for (const tAidCase& c : kPlainRows) {
    const NavSymbolChoice s = NavAidSymbolAtScale(c.cls, Summary(c), c.style, c.size, c.scale);
    EXPECT_EQ(s.Symbol.set, c.set) << c.what;
    EXPECT_EQ(s.Symbol.index, c.index) << c.what;
  }
  // A topmark shape and size with the picture and the anchor they must give.
  struct tSpot {
    uint8_t topshp;
    int32_t size;
    uint8_t set, index;
    int32_t x, y;
  };
  // The plain set places these pictures by its own anchors.
  for (const tSpot& t : std::vector<tSpot>{{13, 2, 50, 165, 5, 1},
                                           {11, 2, 50, 167, 4, 1},
                                           {4, 2, 50, 170, 3, 1},
                                           {30, 2, 50, 171, 4, 3},
                                           {13, 1, 57, 142, 4, -8},
                                           {4, 1, 57, 147, 3, -8}}) {
    // Only the topmark shape is set, so the remaining fields keep the defaults of the summary and
    // the result depends on shape and size alone.
    NavAidSummary s;
    s.Topshp = t.topshp;
    // With class 143, style 1 and scale 1 held fixed, size selects the variant. Shape 13 gives
    // 50/165 anchored at (5, 1) for size 2, but 57/142 at (4, -8) for size 1, so an anchor belongs
    // to one picture and not to the shape.
    const NavSymbolChoice out = NavAidSymbolAtScale(143, s, 1, t.size, 1.0f);
    EXPECT_EQ(out.Symbol.set, t.set);
    EXPECT_EQ(out.Symbol.index, t.index);
    // The cast makes the message print a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(out.HotX, t.x) << int(t.index);
    EXPECT_EQ(out.HotY, t.y) << int(t.index);
  }
}

// Without a cell the chart has no scale to choose a variant by. The calls still succeed, so a
// caller has to look at the set to learn that there is nothing to draw.
TEST(OrvaneAidSymbols, UnknownScaleGivesNoSymbol) {
  NavChartContext chart;
  NavCoreInitChartContext(chart, 320, 240);  // no cell
  NavSymbolChoice out;
  NavAidSummary s;
  s.Colours[0] = 3;
  s.ColourCount = 1;
  // The summary carries one colour, so the empty answer is not due to a summary without colours.
  EXPECT_EQ(NavCoreAidSymbol(chart, 14, s, out, 2, 1), kNavOk);
  EXPECT_EQ(out.Symbol.set, 255);
  NavLightSummary light;
  EXPECT_EQ(NavCoreLightFlare(chart, 71, light, out, 2, 1, false), kNavOk);
  EXPECT_EQ(out.Symbol.set, 255);
  // Forced, the scale counts as 1.5.
  EXPECT_EQ(NavCoreLightFlare(chart, 71, light, out, 2, 1, true), kNavOk);
  // The same out held 255 after the call before, so 58 can only have been written by the forced
  // call.
  EXPECT_EQ(out.Symbol.set, 58);
}

// The flare depends on the carrier's class, on the light's colour, kind and range, and on style,
// size and scale. The rows vary these a few at a time, so that neighbouring rows show what each
// one changes.
TEST(OrvaneAidSymbols, LightFlares) {
  // Carrier is the class byte the light is shown with: 71 in the stand-alone rows, and a buoy,
  // beacon, structure or vessel class in the others.
  struct tCase {
    const char* what;
    uint8_t carrier;
    uint8_t colour;
    int32_t kind;
    float range;
    int32_t style, size;
    float scale;
    uint8_t set, index;
  };
  // Size decides between the sets for red on a beacon: 58/1 for size 1 and 54/2 for size 2. A
  // small scale does not, unlike for aids: green at scale 0.25 stays in set 58. Kind 8 gives 54/0
  // on class 71 but counts for nothing on a buoy in style 2, which gets the ordinary red 58/1. An
  // unknown style gives 52/255 here, where the aid choice gives 255/255.
  const std::vector<tCase> cases = {
      {"white stand-alone far", 71, 1, 0, 20.0f, 2, 1, 1.0f, 58, 5},
      {"white stand-alone far large", 71, 1, 0, 20.0f, 2, 2, 0.5f, 54, 13},
      {"red stand-alone near", 71, 3, 0, 10.0f, 2, 1, 1.0f, 58, 22},
      {"green stand-alone near, small scale", 71, 4, 0, 10.0f, 2, 1, 0.25f, 58, 19},
      {"yellow stand-alone far", 71, 6, 0, 15.0f, 2, 1, 1.0f, 58, 8},
      {"kind 8 stand-alone", 71, 3, 8, 10.0f, 2, 1, 1.0f, 54, 0},
      {"kind 9 stand-alone", 71, 3, 9, 10.0f, 2, 1, 1.0f, 54, 9},
      {"kind 8 on a buoy, full set", 14, 3, 8, 10.0f, 2, 1, 1.0f, 58, 1},
      {"red on a beacon", 7, 3, 0, 5.0f, 2, 1, 1.0f, 58, 1},
      {"red on a beacon, large", 7, 3, 0, 5.0f, 2, 2, 1.0f, 54, 2},
      {"green on a structure", 76, 4, 0, 5.0f, 2, 1, 1.0f, 58, 2},
      {"white on a light vessel", 73, 1, 0, 5.0f, 2, 1, 1.0f, 58, 0},
      {"plain, red on a buoy", 14, 3, 0, 5.0f, 1, 1, 1.0f, 54, 11},
      {"plain, other on a buoy", 16, 1, 0, 5.0f, 1, 1, 1.0f, 54, 10},
      {"plain, kind 11 on a buoy", 14, 3, 11, 5.0f, 1, 1, 1.0f, 54, 0},
      {"plain, yellow stand-alone", 71, 6, 0, 5.0f, 1, 1, 1.0f, 58, 3},
      {"no rule set", 71, 1, 0, 5.0f, 3, 1, 1.0f, 52, 255},
  };
  for (const tCase& c : cases) {
    // A new summary for each row keeps the fields the table does not set at their defaults.
    NavLightSummary light;
    light.Colour = c.colour;
    light.Kind = c.kind;
    light.Range = c.range;
    const NavSymbolChoice s = NavLightFlareAtScale(c.carrier, light, c.style, c.size, c.scale);
    EXPECT_EQ(s.Symbol.set, c.set) << c.what;
    EXPECT_EQ(s.Symbol.index, c.index) << c.what;
  }
}

// Checks where a text of known cell size starts for each of the 13 alignment values, which serve
// as the index into the expected table.
TEST(OrvanePointText, PositionByAlignment) {
  NavBitmapFont font;
  font.cellWidth = 6;
  font.cellHeight = 11;
  font.descent = 2;
  const NavFinePoint p{100, 50};
  // length 5: w 30, h 11, d 2; the middle row is y - (11 - 2) / 2 - 2 = y - 6.
  const int32_t expected[13][2] = {{100, 39}, {85, 39}, {70, 39},  {100, 44}, {85, 44}, {70, 44}, {100, 50},
                                   {85, 50},  {70, 50}, {100, 48}, {85, 48},  {70, 48}, {100, 50}};
  // Up to 11 the values run in threes: x is 100, 100 - 15 = 85 or 100 - 30 = 70 for no, half or
  // full width. Each group of three has its own y: 50 - 11 = 39, the middle 44, 50 itself, and 50
  // - 2 = 48. Value 12 lands on the point itself, as 6 does.
  for (int32_t a = 0; a <= 12; ++a) {
    NavFinePoint out;
    EXPECT_EQ(NavCoreTextPosition(out, p, 5, font, a), kNavOk);
    EXPECT_EQ(out.X, expected[a][0]) << a;
    EXPECT_EQ(out.Y, expected[a][1]) << a;
  }
}

}  // namespace
