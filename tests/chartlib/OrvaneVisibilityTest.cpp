// The class enable set, the layer-state tables, the scale rules and the
// per-feature layer decision over features of a written cell.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "OrvaneDrawFixture.h"
#include "chartlib/core/NavVisibility.h"

namespace {

using namespace Orvane;
using namespace draw_test;
using orvane::Number;
using orvane::Text;

// The enabled class bytes in rising order with one space between, so a comparison finds surplus
// classes as well as missing ones. n is wider than a byte because a uint8_t would wrap after 255
// and never end the loop.
std::string EnabledClasses(const NavChartContext& chart) {
  std::string out;
  for (int32_t n = 0; n < 256; ++n)
    if (NavCoreIsClassEnabled(chart, uint8_t(n))) out += (out.empty() ? "" : " ") + std::to_string(n);
  return out;
}

// 1 hides and 2 shows. Alone(7) shows state 7 only, Alone(-1) none, and index must stay below the
// table's size as it is not checked.
NavLayerStateTable Alone(int32_t index) {
  NavLayerStateTable states;
  states.fill(1);
  if (index >= 0) states[size_t(index)] = 2;
  return states;
}

// The classes each state enables on its own, every other state hiding.
struct tStateCase {
  int32_t State;
  const char* Classes;
};
// The lists must be in rising order, as EnabledClasses writes them. A class may stand under
// several states, each enough on its own: 25 comes under 0, 7, 21, 37, 42 and 49. An empty list
// means that the state alone enables no class.
constexpr tStateCase kStatesAlone[] = {
    {0,
     "6 9 10 12 13 14 16 20 22 25 26 28 32 33 34 37 38 41 42 45 46 48 49 50 56 58 60 61 62 64 65 66 68 69 70 "
     "78 80 82 84 85 86 88 89 90 92 93 94 96 97 98 100 101 102 104 105 106 109 112 113 116 117 118 120 121 "
     "124 128 130 132 136 137 138 140 144 145 146 152 157 158 160 161 162 164 165 166 168 169 170 172 173 "
     "174 176 178 181 182 184 185 186 188 190 192 196 197"},
    {1, "140"},
    {2, "48 49 50 92 93 94 96 97 98 124 144 145 146 176 178"},
    {3, "58 173 174"},
    {4, "148 149 150 181 182"},
    {5, "37 38"},
    {6, "60 61 62"},
    {7, "25 26 32 33 34 100 101 102"},
    {8, "88 89 90"},
    {9, ""},
    {10, "148 149 150"},
    {11, "148 149 150"},
    {12, "20 22"},
    {13, ""},
    {14, "12 13 14"},
    {15, "12 13 14"},
    {16, "116 117 118 157 158 168 170"},
    {17, "80 82"},
    {18, "9 10"},
    {19, "84 85 86"},
    {20, "112"},
    {21, "25 26"},
    {22, "121 148 149 150"},
    {23, "121 148 149 150"},
    {24, "121 148 149 150"},
    {25, "121"},
    {26, "16"},
    {27, "172"},
    {28, "113"},
    {29, "60 61 62"},
    {30, "104 105 106"},
    {31, "124"},
    {32, "132"},
    {33, "136 137 138"},
    {34, "164 165 166"},
    {35, "192"},
    {36, "196 197"},
    {37, "25 26"},
    {38, "37 38"},
    {39, "58 173 174"},
    {40, "188 190"},
    {41, "188 190"},
    {42, "25 26"},
    {43, "160 161 162"},
    {44, "109"},
    {45, "176 178"},
    {46, "184 185 186"},
    {47, "188 190"},
    {48, "148 149 150"},
    {49,
     "6 9 10 12 13 14 25 26 28 32 33 34 41 42 45 46 48 49 50 56 60 61 62 64 65 66 68 69 70 80 82 92 93 94 "
     "104 105 106 120 128 130 148 149 150 152 169 172 176 178 188 190"},
};

TEST(OrvaneLayerStates, EachStateAloneEnablesItsClasses) {
  NavChartContext chart;
  NavCoreInitChartContext(chart, 800, 480);
  auto draw = std::make_unique<NavDrawContext>();
  NavCoreApplyClassStates(*draw, chart, Alone(-1));
  EXPECT_EQ(EnabledClasses(chart), "");  // all hidden: nothing, not even the filler
  for (const tStateCase& c : kStatesAlone) {
    // The same chart is used throughout, so each call must also switch off what the previous state
    // had enabled; a class left over would show up in the list.
    NavCoreApplyClassStates(*draw, chart, Alone(c.State));
    EXPECT_EQ(EnabledClasses(chart), c.Classes) << "state " << c.State;
    EXPECT_EQ(draw->LayerStates[size_t(c.State)], 2);
  }
  // The filler index reaches every entry with a free slot: not the three
  // whose eight slots are all named (148, 149, 150); class 78 only so.
  NavCoreApplyClassStates(*draw, chart, Alone(0));
  EXPECT_TRUE(NavCoreIsClassEnabled(chart, 78));
  for (uint8_t full : {148, 149, 150}) EXPECT_FALSE(NavCoreIsClassEnabled(chart, full));
  for (int32_t s = 1; s < kNavLayerStates; ++s) {
    NavCoreApplyClassStates(*draw, chart, Alone(s));
    EXPECT_FALSE(NavCoreIsClassEnabled(chart, 78)) << s;
  }
  // Any value but 1 shows; classes in no table stay off.
  NavLayerStateTable odd = Alone(-1);
  odd[7] = -5;
  NavCoreApplyClassStates(*draw, chart, odd);
  EXPECT_TRUE(NavCoreIsClassEnabled(chart, 33));
  EXPECT_FALSE(NavCoreIsClassEnabled(chart, 0));
  EXPECT_FALSE(NavCoreIsClassEnabled(chart, 255));
}

TEST(OrvaneLayerStates, DefaultTablesAndOptions) {
  int32_t out[60];
  std::fill(std::begin(out), std::end(out), -7);
  // The result is the number of entries written, the smaller of the table's 50 and the capacity:
  // 50 for 60, 10 for 10, and 0 for a negative capacity. The -7 shows which entries stayed
  // untouched.
  EXPECT_EQ(NavCoreDefaultTable(2, out, 60), 50);
  EXPECT_EQ(out[49], 1);
  EXPECT_EQ(out[50], -7);  // nothing past the 50
  EXPECT_EQ(std::vector<int32_t>(out, out + 10), (std::vector<int32_t>{1, 1, 2, 1, 2, 1, 2, 2, 2, 1}));
  std::fill(std::begin(out), std::end(out), -7);
  EXPECT_EQ(NavCoreDefaultTable(3, out, 10), 10);
  EXPECT_EQ(out[9], 2);
  EXPECT_EQ(out[10], -7);
  EXPECT_EQ(NavCoreDefaultTable(4, out, 50), 50);
  EXPECT_EQ(std::count(out, out + 50, 2), 50);
  EXPECT_EQ(NavCoreDefaultTable(2, out, -3), 0);
  // Written out again here so that a change to the constant is noticed. Its first ten values are
  // those read from table 2 above.
  const NavLayerStateTable common = {1, 1, 2, 1, 2, 1, 2, 2, 2, 1, 2, 1, 1, 1, 1, 2, 2,
                                     2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 2, 1, 2, 2,
                                     1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(kNavCommonLayerDefaults, common);

  auto draw = std::make_unique<NavDrawContext>();
  // 9, mode 4 and a palette entry of 1 all differ from the defaults, so the checks below can only
  // pass if the call overwrites them.
  draw->LayerStates.fill(9);
  NavDrawOptions o;
  o.ChartMode = 4;
  o.Palette[3] = 1;
  NavCoreDefaultDrawOptions(*draw, o);
  uint32_t flags = 0;
  // Copies four bytes from DisplayFlagB on, so it spans more than that one field. 5375 is 0x14FF,
  // which means the bytes 0xFF, 0x14, 0 and 0 on a little-endian machine; a change to the fields'
  // order or padding breaks this check.
  std::memcpy(&flags, &o.DisplayFlagB, sizeof flags);
  EXPECT_EQ(flags, 5375u);  // the two display flags and their padding, as one value
  EXPECT_EQ(o.DepthUnit, 1);
  EXPECT_EQ(o.ThirdValue, 2);
  EXPECT_EQ(o.SymbolStyle, 2);
  EXPECT_EQ(o.ChartMode, 2);
  EXPECT_EQ(o.SoundingLimit, -1.0);
  EXPECT_EQ(o.SecondLimit, -1.0);
  EXPECT_EQ(o.Palette[0], 0x0000);
  EXPECT_EQ(o.Palette[3], 0x9E60);
  EXPECT_EQ(o.Palette[23], 0xFFFF);
  EXPECT_EQ(o.Palette[29], 0x2380);
  EXPECT_EQ(draw->LayerStates, kNavCommonLayerDefaults);
}

TEST(OrvaneLayerStates, ScaleRules) {
  NavChartContext chart;
  NavCoreInitChartContext(chart, 800, 480);  // every bit set
  NavDrawOptions o;
  struct tCase {
    uint8_t ClassByte;
    float Scale;
    int32_t Mode;
    int32_t Visible;
  };
  // Pairs of rows lie on either side of a limit. Class 32 shows at 512 and is gone at 600, 104
  // shows at 1 and 106 is gone at 1.5, 188 shows at 2 and 190 is gone at 3. 24 at scale 2 depends
  // on the mode: hidden in 2, shown in 3 and 5. 36 still shows at 9999.
  const tCase cases[] = {
      {32, 512, 2, 1},  {32, 600, 2, 0},  {58, 600, 2, 0}, {113, 600, 2, 0},  {113, 512, 2, 1},
      {52, 0.5f, 2, 0}, {78, 0.5f, 2, 0}, {104, 1, 2, 1},  {106, 1.5f, 2, 0}, {108, 2, 2, 0},
      {188, 2, 2, 1},   {190, 3, 2, 0},   {24, 2, 2, 0},   {24, 2, 3, 1},     {24, 2, 5, 1},
      {24, 1, 2, 1},    {36, 9999, 2, 1},
  };
  for (const tCase& c : cases) {
    o.ChartMode = c.Mode;
    EXPECT_EQ(NavCoreIsObjectVisible(chart, o, c.ClassByte, c.Scale), c.Visible)
        << int(c.ClassByte) << " at " << c.Scale << " mode " << c.Mode;
  }
  // A cleared class bit wins over the scale: 36 was visible at 9999 and is now hidden even at 1.
  NavCoreDisableClass(chart, 36);
  EXPECT_EQ(NavCoreIsObjectVisible(chart, o, 36, 1), 0);

  // The rules before point queries clear only the point class bytes.
  NavCoreInitChartContext(chart, 800, 480);
  o.ChartMode = 2;
  // Writes its outcome into the chart's class bits instead of answering for one class. The two
  // differ: 113 keeps its bit at 600, although NavCoreIsObjectVisible hides it at that scale.
  NavCoreApplyScaleRules(chart, o, 600);
  for (uint8_t off : {76, 52, 32, 56, 112, 188, 104, 108, 24})
    EXPECT_FALSE(NavCoreIsClassEnabled(chart, off)) << int(off);
  for (uint8_t on : {33, 34, 53, 77, 113, 189, 105, 25})
    EXPECT_TRUE(NavCoreIsClassEnabled(chart, on)) << int(on);
  // A fresh context is needed since the call above cleared 24, 188 and 32, which must stay on at
  // scale 2 in mode 3.
  NavCoreInitChartContext(chart, 800, 480);
  o.ChartMode = 3;
  NavCoreApplyScaleRules(chart, o, 2);
  for (uint8_t off : {76, 52, 104, 108}) EXPECT_FALSE(NavCoreIsClassEnabled(chart, off)) << int(off);
  for (uint8_t on : {24, 188, 32}) EXPECT_TRUE(NavCoreIsClassEnabled(chart, on)) << int(on);
}

// Every row of the per-feature table over features of a written cell, with
// the rule's attribute present and missing. Attributes that the catalogue
// does not give the Part's feature class are read through a class that
// holds them (206 lists attribute 230, 213 holds 204).
class OrvaneFeatureLayerTest : public tOrvaneDrawTest {};

struct tLayerCase {
  uint8_t ClassByte;
  tDrawFeature Feature;
  int32_t Layer;  // -1: hidden whatever the states
};

TEST_F(OrvaneFeatureLayerTest, EveryRowOfTheTable) {
  // Class byte, feature and expected state index. Rows with one class byte differ in feature class
  // or attribute: 26 with feature class 30 gives 37 without attribute 16, 21 when it is 3 and 49
  // when it is 10. 124 with feature class 96 gives 2 when attribute 143 is 5000, but 31 when it is
  // 5100 or missing.
  const std::vector<tLayerCase> cases = {
      {9, {3, {}}, 18},
      {10, {4, {}}, 49},
      {12, {1, {orvane::List(120, {7, 1})}}, 15},
      {13, {1, {orvane::List(120, {7})}}, 14},
      {14, {1, {}}, 14},
      {14, {137, {orvane::List(120, {1})}}, 14},
      {16, {5, {}}, 26},
      {20, {5, {}}, 12},
      {22, {5, {}}, 12},
      {25, {26, {}}, 42},
      {26, {30, {}}, 37},
      {26, {30, {Number(16, 3)}}, 21},
      {25, {30, {Number(16, 9)}}, 21},
      {26, {30, {Number(16, 10)}}, 49},
      {25, {8, {}}, 7},
      {32, {17, {}}, 7},
      {34, {108, {}}, 7},
      {33, {18, {}}, 49},
      {38, {42, {Number(138, 0)}}, 5},
      {37, {42, {Number(138, 300)}}, 38},
      {38, {42, {}}, 38},
      {49, {96, {Number(143, 5000)}}, 2},
      {93, {159, {Number(143, 5100)}}, 49},
      {176, {92, {}}, 49},
      {178, {213, {}}, 45},
      {50, {7, {}}, 49},
      {58, {22, {}}, 3},
      {174, {122, {}}, 3},
      {173, {5, {}}, 39},
      {60, {29, {}}, 6},
      {61, {77, {}}, 49},
      {62, {5, {}}, 29},
      {80, {5, {}}, 17},
      {82, {5, {}}, 17},
      {85, {5, {}}, 19},
      {89, {5, {}}, 8},
      {97, {5, {}}, 2},
      {145, {5, {}}, 2},
      {101, {5, {}}, 7},
      {105, {105, {}}, 30},
      {104, {66, {}}, 30},
      {106, {5, {}}, 49},
      {109, {5, {}}, 44},
      {112, {5, {}}, 20},
      {113, {5, {}}, 28},
      {117, {5, {}}, 16},
      {157, {5, {}}, 16},
      {168, {5, {}}, 16},
      {170, {5, {}}, 16},
      {121, {5, {}}, 25},
      {121, {206, {orvane::List(230, {5, 2, 3})}}, 24},  // mode 2: always 24
      {124, {96, {}}, 31},
      {124, {96, {Number(143, 5000)}}, 2},
      {124, {96, {Number(143, 5100)}}, 31},
      {132, {5, {}}, 32},
      {137, {5, {}}, 33},
      {140, {5, {}}, 1},
      {148, {52, {}}, 4},
      {149, {95, {}}, 48},
      {150, {115, {}}, 11},
      {150, {5, {}}, 10},
      {161, {5, {}}, 43},
      {165, {5, {}}, 34},
      {172, {43, {}}, 27},
      {172, {44, {}}, 49},
      {181, {5, {}}, 4},
      {185, {5, {}}, 46},
      {188, {213, {}}, 49},
      {188, {213, {Number(204, 53)}}, 41},
      {190, {213, {Number(204, 24)}}, 40},
      {190, {213, {Number(204, 12)}}, 47},
      {192, {216, {}}, -1},  // state 35 on: the harbour rule hides it
      {196, {5, {}}, 36},
      {197, {5, {}}, 36},
      {200, {5, {}}, 49},
  };
  std::vector<orvane::tObject> objects;
  for (const tLayerCase& c : cases) objects.push_back(WriteObject(c.ClassByte, {c.Feature}));
  Load(objects);
  NavDrawOptions options;
  NavLayerStateTable states;
  // Every state shows, state 35 too, and that is what makes the harbour row expect -1.
  states.fill(2);
  size_t i = 0;
  ForEachObject([&](NavObjectRecord& object) {
    // A failed ASSERT leaves only this lambda, not the test, and skips ++i; the count after the
    // walk then reports the missing row.
    ASSERT_LT(i, cases.size());
    NavFeatureRecord feature;
    ASSERT_EQ(NavCoreNextFeature(chart_, object, feature, 0), kNavOk) << i;
    // -2 is neither an index nor the -1 for hidden, so an output left unwritten is noticed.
    int32_t layer = -2;
    EXPECT_EQ(NavCoreFeatureLayer(options, chart_, feature, object.ClassByte, states, layer), kNavOk);
    EXPECT_EQ(layer, cases[i].Layer) << "row " << i << ": class byte " << int(cases[i].ClassByte)
                                     << ", feature class " << int(cases[i].Feature.Class);
    // Visible exactly when that state is not 1.
    int32_t visible = -1;
    if (layer >= 0) {
      states[size_t(layer)] = 1;
      EXPECT_EQ(NavCoreFeatureLayerVisible(options, chart_, feature, object.ClassByte, states, visible),
                kNavOk);
      EXPECT_EQ(visible, 0) << i;
      states[size_t(layer)] = 2;
    }
    EXPECT_EQ(NavCoreFeatureLayerVisible(options, chart_, feature, object.ClassByte, states, visible),
              kNavOk);
    EXPECT_EQ(visible, layer >= 0 ? 1 : 0) << i;
    ++i;
  });
  EXPECT_EQ(i, cases.size());
}

TEST_F(OrvaneFeatureLayerTest, ModesLimitsAndTheHarbourRule) {
  Load({WriteObject(121, {{206, {orvane::List(230, {5, 2, 3})}}}),
        WriteObject(121, {{206, {orvane::List(230, {6, 1})}}}),
        WriteObject(121, {{206, {orvane::List(230, {9})}}}), WriteObject(124, {{96, {Number(143, 3000)}}}),
        WriteObject(192, {{216, {Number(257, 1)}}}), WriteObject(192, {{217, {}}})});
  struct tCase {
    int32_t Mode;
    double SecondLimit;
    int32_t State35;
    std::vector<int32_t> Layers;  // per object
  };
  // The first three objects differ in their list. In mode 4, {6, 1} has an entry after its 6 and
  // gives 23, while {5, 2, 3} ends with its 3 and gives 24. The fourth object holds 3000, which is
  // past a limit of 20 but not past 30; with the limit at -1 it gives layer 2, with 30 it gives
  // 31.
  const tCase cases[] = {
      // List rule: mode 3 stops at 2 (case A), mode 4 just after 3 or 6 (case B).
      {3, -1, 1, {22, 24, 24, 2, 35, 35}},
      {4, -1, 1, {24, 23, 24, 2, 35, 35}},
      // A second limit of 0 or more hides a deeper obstruction at once.
      {2, 20, 1, {24, 24, 24, -1, 35, 35}},
      {2, 30, 1, {24, 24, 24, 31, 35, 35}},
      // State 35 on: only harbour facilities whose kinds are listed show.
      {2, -1, 2, {24, 24, 24, 2, -1, -1}},
  };
  for (const tCase& c : cases) {
    NavDrawOptions options;
    options.ChartMode = c.Mode;
    options.SecondLimit = c.SecondLimit;
    NavLayerStateTable states;
    states.fill(2);
    // Only this state varies. At 1 the last two objects still get layer 35, which that state
    // itself then hides; at 2 they get no layer at all.
    states[35] = c.State35;
    size_t i = 0;
    ForEachObject([&](NavObjectRecord& object) {
      NavFeatureRecord feature;
      ASSERT_EQ(NavCoreNextFeature(chart_, object, feature, 0), kNavOk);
      int32_t layer = -2;
      EXPECT_EQ(NavCoreFeatureLayer(options, chart_, feature, object.ClassByte, states, layer), kNavOk);
      ASSERT_LT(i, c.Layers.size());
      EXPECT_EQ(layer, c.Layers[i]) << "mode " << c.Mode << ", object " << i;
      ++i;
    });
  }
}

TEST_F(OrvaneFeatureLayerTest, AReaderErrorEndsTheDecision) {
  Load({WriteObject(124, {{96, {Number(143, 3000)}}})});
  ForEachObject([&](NavObjectRecord& object) {
    NavFeatureRecord feature;
    ASSERT_EQ(NavCoreNextFeature(chart_, object, feature, 0), kNavOk);
    // Changed after NavCoreNextFeature has read the feature, so the error comes from the layer
    // decision and not from the walk to the feature.
    feature.AttributeLength = 1;  // the value would run past the block
    NavLayerStateTable states;
    states.fill(2);
    // Starting from 7 shows that the call writes visible on failure as well: it must be 0, so a
    // caller that overlooks the error treats the feature as hidden.
    int32_t visible = 7;
    const uint32_t result =
        NavCoreFeatureLayerVisible(NavDrawOptions{}, chart_, feature, object.ClassByte, states, visible);
    EXPECT_TRUE(NavIsError(result)) << std::hex << result;
    EXPECT_EQ(visible, 0);
  });
}

}  // namespace
