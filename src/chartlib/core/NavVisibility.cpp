// The class enable set, the layer-state tables and the per-feature layer
// decision.

#include "chartlib/core/NavVisibility.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Orvane {

namespace {

// Fills Layers from the front in list order. The tables are constexpr, so a list longer than
// Layers can hold stops the build.
constexpr NavLayerClassEntry LayerEntry(int32_t c, std::initializer_list<int32_t> layers) {
  NavLayerClassEntry e{c, {}};
  size_t i = 0;
  for (int32_t l : layers) e.Layers[i++] = l;
  return e;
}

}  // namespace

// Which layers a class can fall on, for the class filter in LayerEnableFrom. The class bytes here
// are multiples of 4; those of the line table leave 1 when divided by 4, those of the area table
// 2. A list must name every layer NavCoreFeatureLayer can give the class, or the class may be
// switched off while one of its features should show.
constexpr std::array<NavLayerClassEntry, 37> kNavPointClassTable = {
    LayerEntry(12, {14, 15, 49}),
    LayerEntry(16, {26}),
    LayerEntry(20, {12}),
    LayerEntry(28, {49}),
    LayerEntry(32, {7, 49}),
    LayerEntry(48, {2, 49}),
    LayerEntry(60, {6, 29, 49}),
    LayerEntry(64, {49}),
    LayerEntry(68, {49}),
    LayerEntry(80, {17, 49}),
    LayerEntry(84, {19}),
    LayerEntry(88, {8}),
    LayerEntry(92, {2, 49}),
    LayerEntry(96, {2}),
    LayerEntry(100, {7}),
    LayerEntry(104, {30, 49}),
    LayerEntry(112, {20}),
    LayerEntry(124, {2, 31}),
    LayerEntry(128, {49}),
    LayerEntry(132, {32}),
    LayerEntry(136, {33}),
    LayerEntry(140, {1}),
    LayerEntry(144, {2}),
    LayerEntry(148, {4, 10, 11, 24, 22, 23, 48, 49}),
    LayerEntry(152, {49}),
    LayerEntry(160, {43}),
    LayerEntry(164, {34}),
    LayerEntry(168, {16}),
    LayerEntry(172, {27, 49}),
    LayerEntry(176, {2, 45, 49}),
    LayerEntry(188, {40, 41, 47, 49}),
    LayerEntry(184, {46}),
    LayerEntry(192, {35}),
    LayerEntry(196, {36}),
    LayerEntry(116, {16}),
    LayerEntry(120, {49}),
    LayerEntry(56, {49})};
// LayerEnableFrom reads the whole table, so it depends on neither the order of the rows nor that
// of the layers in a row.
constexpr std::array<NavLayerClassEntry, 32> kNavLineClassTable = {
    LayerEntry(9, {18, 49}), LayerEntry(13, {14, 15, 49}), LayerEntry(25, {7, 37, 21, 42, 49}),
    LayerEntry(33, {7, 49}), LayerEntry(37, {38, 5}),      LayerEntry(41, {49}),
    LayerEntry(45, {49}),    LayerEntry(49, {2, 49}),      LayerEntry(61, {6, 29, 49}),
    LayerEntry(65, {49}),    LayerEntry(69, {49}),         LayerEntry(85, {19}),
    LayerEntry(89, {8}),     LayerEntry(93, {2, 49}),      LayerEntry(97, {2}),
    LayerEntry(101, {7}),    LayerEntry(105, {30, 49}),    LayerEntry(109, {44}),
    LayerEntry(113, {28}),   LayerEntry(117, {16}),        LayerEntry(121, {25, 24, 23, 22}),
    LayerEntry(137, {33}),   LayerEntry(145, {2}),         LayerEntry(149, {4, 11, 10, 24, 23, 22, 48, 49}),
    LayerEntry(161, {43}),   LayerEntry(165, {34}),        LayerEntry(173, {3, 39}),
    LayerEntry(181, {4}),    LayerEntry(157, {16}),        LayerEntry(185, {46}),
    LayerEntry(197, {36}),   LayerEntry(169, {49})};
constexpr std::array<NavLayerClassEntry, 36> kNavAreaClassTable = {
    LayerEntry(6, {49}),
    LayerEntry(10, {18, 49}),
    LayerEntry(14, {14, 15, 49}),
    LayerEntry(22, {12}),
    LayerEntry(26, {7, 37, 21, 42, 49}),
    LayerEntry(34, {7, 49}),
    LayerEntry(38, {38, 5}),
    LayerEntry(42, {49}),
    LayerEntry(46, {49}),
    LayerEntry(50, {2, 49}),
    LayerEntry(58, {3, 39}),
    LayerEntry(62, {6, 29, 49}),
    LayerEntry(66, {49}),
    LayerEntry(70, {49}),
    LayerEntry(78, {}),
    LayerEntry(82, {17, 49}),
    LayerEntry(86, {19}),
    LayerEntry(90, {8}),
    LayerEntry(94, {2, 49}),
    LayerEntry(98, {2}),
    LayerEntry(102, {7}),
    LayerEntry(106, {30, 49}),
    LayerEntry(118, {16}),
    LayerEntry(130, {49}),
    LayerEntry(138, {33}),
    LayerEntry(146, {2}),
    LayerEntry(150, {4, 11, 10, 24, 23, 22, 48, 49}),
    LayerEntry(158, {16}),
    LayerEntry(162, {43}),
    LayerEntry(166, {34}),
    LayerEntry(170, {16}),
    LayerEntry(174, {3, 39}),
    LayerEntry(178, {2, 45, 49}),
    LayerEntry(182, {4}),
    LayerEntry(190, {40, 41, 47, 49}),
    LayerEntry(186, {46})};

// State by layer index: 1 hides a layer, other values show it. So by default 14 is hidden and 15
// shown.
constexpr NavLayerStateTable kNavCommonLayerTable = {1, 1, 2, 1, 2, 1, 2, 2, 2, 1, 2, 1, 1, 1, 1, 2, 2,
                                                     2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 2, 1, 2, 2,
                                                     1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

const std::array<NavLayerClassEntry, 37> kNavPointClasses = kNavPointClassTable;
const std::array<NavLayerClassEntry, 32> kNavLineClasses = kNavLineClassTable;
const std::array<NavLayerClassEntry, 36> kNavAreaClasses = kNavAreaClassTable;
const NavLayerStateTable kNavCommonLayerDefaults = kNavCommonLayerTable;

namespace {

// Rules of the per-feature decision; a fixed index unless the kind names
// one of the attribute rules below.
enum class tRule : uint8_t {
  Fixed,
  AdminArea,    // 9, 10
  Restricted,   // 12-14
  Cables,       // 25, 26
  Bridges,      // 32-34
  DepthValue,   // 37, 38
  Wrecks,       // 48-50, 92-94, 176, 178
  Coast,        // 58, 173, 174
  Land,         // 60-62
  Pontoon,      // 104-106
  Routes,       // 121
  Obstruction,  // 124
  Tracks,       // 148-150
  Harbour,      // 172
  Aids,         // 188, 190
  Ports,        // 192
};

// Maps a range of class bytes to a rule. A range such as 12..14 takes in the point, line and area
// byte of one class together, while 188 and 190 stand alone and leave 189 without a rule.
struct tLayerRule {
  uint8_t First, Last;
  tRule Rule;
  int8_t Layer;  // the fixed index, or the rule's base index
};

constexpr tLayerRule kLayerRules[] = {
    {9, 10, tRule::AdminArea, 49}, {12, 14, tRule::Restricted, 14},    {16, 16, tRule::Fixed, 26},
    {20, 20, tRule::Fixed, 12},    {22, 22, tRule::Fixed, 12},         {25, 26, tRule::Cables, 7},
    {32, 34, tRule::Bridges, 49},  {37, 38, tRule::DepthValue, 38},    {48, 50, tRule::Wrecks, 49},
    {92, 94, tRule::Wrecks, 49},   {176, 176, tRule::Wrecks, 49},      {178, 178, tRule::Wrecks, 49},
    {58, 58, tRule::Coast, 39},    {173, 174, tRule::Coast, 39},       {60, 62, tRule::Land, 29},
    {80, 80, tRule::Fixed, 17},    {82, 82, tRule::Fixed, 17},         {84, 86, tRule::Fixed, 19},
    {88, 90, tRule::Fixed, 8},     {96, 98, tRule::Fixed, 2},          {144, 146, tRule::Fixed, 2},
    {100, 102, tRule::Fixed, 7},   {104, 106, tRule::Pontoon, 49},     {109, 109, tRule::Fixed, 44},
    {112, 112, tRule::Fixed, 20},  {113, 113, tRule::Fixed, 28},       {116, 118, tRule::Fixed, 16},
    {157, 158, tRule::Fixed, 16},  {168, 168, tRule::Fixed, 16},       {170, 170, tRule::Fixed, 16},
    {121, 121, tRule::Routes, 25}, {124, 124, tRule::Obstruction, 31}, {132, 132, tRule::Fixed, 32},
    {136, 138, tRule::Fixed, 33},  {140, 140, tRule::Fixed, 1},        {148, 150, tRule::Tracks, 10},
    {160, 162, tRule::Fixed, 43},  {164, 166, tRule::Fixed, 34},       {172, 172, tRule::Harbour, 49},
    {181, 182, tRule::Fixed, 4},   {184, 186, tRule::Fixed, 46},       {188, 188, tRule::Aids, 49},
    {190, 190, tRule::Aids, 49},   {192, 192, tRule::Ports, 35},       {196, 197, tRule::Fixed, 36},
};

// The first rule whose class range holds each class byte; -1 for none.
constexpr auto kLayerRuleOfClass = [] {
  std::array<int8_t, 256> first{};
  first.fill(-1);
  // Runs from the last row to the first, so that an earlier row overwrites a later one and the
  // first match wins.
  for (size_t i = std::size(kLayerRules); i-- > 0;)
    for (int32_t c = kLayerRules[i].First; c <= kLayerRules[i].Last; ++c) first[size_t(c)] = int8_t(i);
  return first;
}();
static_assert(std::size(kLayerRules) < 128);
// Checks at compile time, for all 256 bytes, that the lookup agrees with a plain scan from the
// front.
static_assert([] {
  for (int32_t c = 0; c < 256; ++c) {
    int32_t want = -1;
    for (size_t i = 0; i < std::size(kLayerRules) && want < 0; ++i)
      if (c >= kLayerRules[i].First && c <= kLayerRules[i].Last) want = int32_t(i);
    if (kLayerRuleOfClass[size_t(c)] != want) return false;
  }
  return true;
}());

// Enables a class as soon as one of its layers is not in state 1. This is the coarse filter: under
// the default states class 12 is enabled because layer 15 is shown, and NavCoreFeatureLayer then
// decides per feature between 14 and 15.
template <size_t N>
void LayerEnableFrom(NavChartContext& chart, const std::array<NavLayerClassEntry, N>& table,
                     const NavLayerStateTable& states) {
  for (const NavLayerClassEntry& entry : table)
    for (int32_t layer : entry.Layers)
      if (states[size_t(layer)] != 1) {
        NavCoreEnableClass(chart, uint8_t(entry.ClassByte));
        break;
      }
}

// The attribute, or present = false; reader errors come back as results.
uint32_t LayerRead(const NavChartContext& chart, const NavFeatureRecord& feature, uint16_t code,
                   NavAttributeValue& value, bool& present) {
  const uint32_t result = NavCoreGetAttribute(chart, feature, value, code);
  // Three outcomes: the value was read, it is absent (present false with kNavOk) or reading
  // failed. Callers must test present before using the value.
  present = result == kNavOk;
  return NavIsError(result) ? result : kNavOk;
}

// The list rule of attribute 230: case A stops at 1, 2 or 20; case B just
// after 3, 6 or 18.
int32_t LayerListRule(const NavAttributeValue& list, int32_t chartMode) {
  bool caseA = false, caseB = false;
  const uint32_t n = list.Kind == kNavValueList ? std::min<uint32_t>(list.Value, 15) : 0;
  // The first value that belongs to either case ends the scan, so order counts: in chart mode 3
  // the list 1, 3 gives 22 but 3, 1 gives 24. A value that is not a list counts as empty and gives
  // 24.
  for (uint32_t i = 0; i < n && !caseA && !caseB; ++i) {
    const uint8_t v = list.Payload[i];
    caseA = v == 1 || v == 2 || v == 20;
    caseB = v == 3 || v == 6 || v == 18;
  }
  if (chartMode == 3) return caseA ? 22 : 24;
  if (chartMode == 4) return caseB ? 23 : 24;
  return 24;
}

bool LayerListsBetween(const NavAttributeValue& value, int32_t low, int32_t high) {
  const uint32_t n = value.Kind == kNavValueList ? std::min<uint32_t>(value.Value, 15) : 0;
  for (uint32_t i = 0; i < n; ++i)
    if (value.Payload[i] >= low && value.Payload[i] <= high) return true;
  return false;
}

}  // namespace

// Reduces an attribute to one number for threshold tests. A list gives its first entry and an
// empty one 0, so 0 can mean no entry as well as a stored 0.
double NavAttributeNumber(const NavAttributeValue& value) {
  switch (value.Kind) {
    case kNavValueFloat: return double(NavAttributeFloat(value));
    case kNavValueSigned: return double(NavAttributeSigned(value));
    case kNavValueList: return value.Value > 0 ? double(value.Payload[0]) : 0.0;
    default: return double(value.Value);
  }
}

// An enum matches by its whole value, a list by any of its first 15 entries; other kinds never
// match, even when their number equals v.
bool NavAttributeLists(const NavAttributeValue& value, uint8_t v) {
  if (value.Kind == kNavValueEnum) return value.Value == v;
  if (value.Kind != kNavValueList) return false;
  const uint32_t n = std::min<uint32_t>(value.Value, 15);
  return std::find(value.Payload.begin(), value.Payload.begin() + n, v) != value.Payload.begin() + n;
}

uint32_t NavCoreApplyClassStates(NavDrawContext& draw, NavChartContext& chart,
                                 const NavLayerStateTable& states) {
  draw.LayerStates = states;
  // Cleared first, since LayerEnableFrom only adds classes and those of the earlier states would
  // stay on.
  NavCoreClearClassSet(chart);
  LayerEnableFrom(chart, kNavPointClassTable, states);
  LayerEnableFrom(chart, kNavLineClassTable, states);
  LayerEnableFrom(chart, kNavAreaClassTable, states);
  return kNavOk;
}

// Gives the number of entries written; a negative count writes none, and one above kNavLayerStates
// is cut to it. Chart modes 3 and 4 start with each layer at 2, which shows them all.
int32_t NavCoreDefaultTable(int32_t chartMode, int32_t* out, int32_t count) {
  const int32_t n = std::clamp(count, 0, kNavLayerStates);
  for (int32_t i = 0; i < n; ++i)
    out[i] = chartMode == 3 || chartMode == 4 ? 2 : kNavCommonLayerTable[size_t(i)];
  return n;
}

void NavCoreDefaultDrawOptions(NavDrawContext& draw, NavDrawOptions& options) {
  options = NavDrawOptions{};
  options.Palette = {0x0000, 0x8000, 0xADB0, 0x9E60, 0x9E60, 0xF6EF, 0xFF4E, 0x8400, 0x001F, 0xC819,
                     0x05FD, 0x25BF, 0x25BF, 0xEF5D, 0x94B2, 0xF980, 0x07E0, 0xFFE0, 0x07FF, 0xF81F,
                     0x077D, 0xC75F, 0x3199, 0xFFFF, 0xA7EE, 0xB596, 0xEFF7, 0x063F, 0x9F20, 0x2380};
  // Only the states are set here; the chart's class set follows when NavCoreApplyClassStates is
  // called with them.
  draw.LayerStates = kNavCommonLayerTable;
}

// Tests one class against the class set and then the scale limits, which repeat those of
// NavCoreApplyScaleRules and must be kept in step with them. The limits are strict: at a scale of
// exactly 512 class 32 still shows.
int32_t NavCoreIsObjectVisible(const NavChartContext& chart, const NavDrawOptions& options, uint8_t classByte,
                               float scale) {
  if (!NavCoreIsClassEnabled(chart, classByte)) return 0;
  switch (NavCoreBaseClass(classByte)) {
    case 76:
    case 52: return 0;
    case 32:
    case 56:
    case 112: return scale > 512.0f ? 0 : 1;
    case 104:
    case 108: return scale > 1.0f ? 0 : 1;
    case 188: return scale > 2.0f ? 0 : 1;
    case 24: return scale > 1.0f && options.ChartMode == kNavChartModeNormal ? 0 : 1;
    default: return 1;
  }
}

// Only takes classes out of the set, so it must run after NavCoreApplyClassStates, which rebuilds
// the set from the tables. The limits add up: at scale 3, besides 76 and 52, classes 188, 104 and
// 108 go, and 24 too in the normal chart mode.
void NavCoreApplyScaleRules(NavChartContext& chart, const NavDrawOptions& options, float scale) {
  NavCoreDisableClass(chart, 76);
  NavCoreDisableClass(chart, 52);
  if (scale > 512.0f)
    for (uint8_t c : {32, 56, 112}) NavCoreDisableClass(chart, c);
  if (scale > 2.0f) NavCoreDisableClass(chart, 188);
  if (scale > 1.0f) {
    NavCoreDisableClass(chart, 104);
    NavCoreDisableClass(chart, 108);
    if (options.ChartMode == kNavChartModeNormal) NavCoreDisableClass(chart, 24);
  }
}

// Finds the layer of one feature from its class byte, its feature class and, for some rules,
// attributes read from the chart. A layer of -1 means the feature is not shown whatever the
// states. When reading fails the error is returned and the value left in layer is not a decision.
uint32_t NavCoreFeatureLayer(const NavDrawOptions& options, const NavChartContext& chart,
                             const NavFeatureRecord& feature, uint8_t classByte,
                             const NavLayerStateTable& states, int32_t& layer) {
  // Stands for classes without a rule and for the rules below that set a layer only when their
  // condition holds.
  layer = kNavDefaultLayer;
  const int32_t ruleIndex = kLayerRuleOfClass[classByte];
  if (ruleIndex < 0) return kNavOk;
  const tLayerRule* const rule = &kLayerRules[ruleIndex];
  const int32_t f = feature.FeatureClass;
  NavAttributeValue value;
  bool present = false;
  uint32_t result = kNavOk;
  switch (rule->Rule) {
    // Only Fixed takes its index from the row; the other rules name theirs in this switch, so
    // changes to them belong here.
    case tRule::Fixed: layer = rule->Layer; break;
    case tRule::AdminArea:
      if (f == 3) layer = 18;
      break;
    case tRule::Restricted:
      layer = 14;
      if (f == 1) {
        result = LayerRead(chart, feature, 120, value, present);
        if (present && NavAttributeLists(value, 1)) layer = 15;
      }
      break;
    case tRule::Cables:
      if (f == 26) {
        layer = 42;
      } else if (f == 30) {
        result = LayerRead(chart, feature, 16, value, present);
        const double v = present ? NavAttributeNumber(value) : 0;
        // Feature class 30 without attribute 16 goes to 37; a value of 3 to 9 gives 21, and 2 or
        // 10 gives 49.
        layer = !present ? 37 : (v >= 3 && v <= 9 ? 21 : 49);
      } else {
        layer = 7;
      }
      break;
    case tRule::Bridges:
      if (f == 17 || f == 108) layer = 7;
      break;
    case tRule::DepthValue:
      layer = 38;
      if (f == 42) {
        result = LayerRead(chart, feature, 138, value, present);
        // A missing value keeps 38; only a stored 0 leads to 5.
        if (present && NavAttributeNumber(value) == 0) layer = 5;
      }
      break;
    case tRule::Wrecks:
      if (f == 92 || f == 96 || f == 159) {
        result = LayerRead(chart, feature, 143, value, present);
        if (present && NavAttributeNumber(value) <= 50) layer = 2;
      } else if (f == 213) {
        layer = 45;
      }
      break;
    case tRule::Coast: layer = f == 22 || f == 122 ? 3 : 39; break;
    case tRule::Land: layer = f == 29 ? 6 : (f == 77 ? 49 : 29); break;
    case tRule::Pontoon:
      if (f == 54 || f == 66 || f == 105) layer = 30;
      break;
    case tRule::Routes:
      result = LayerRead(chart, feature, 230, value, present);
      layer = present ? LayerListRule(value, options.ChartMode) : 25;
      break;
    case tRule::Obstruction:
      layer = 31;
      result = LayerRead(chart, feature, 143, value, present);
      if (present) {
        // A limit of 0 or more replaces the fixed 50: with 30, a value of 40 gives -1 and 20 stays
        // on 31. With a negative limit, 40 gives 2 and 60 stays on 31.
        const double v = NavAttributeNumber(value);
        if (options.SecondLimit >= 0 && v > options.SecondLimit)
          layer = -1;
        else if (options.SecondLimit < 0 && v <= 50)
          layer = 2;
      }
      break;
    case tRule::Tracks:
      if (f == 52) {
        layer = 4;
      } else if (f == 95) {
        layer = 48;
      } else if (f == 115) {
        result = LayerRead(chart, feature, 230, value, present);
        layer = present ? LayerListRule(value, options.ChartMode) : 11;
      } else {
        layer = 10;
      }
      break;
    case tRule::Harbour:
      if (f == 43) layer = 27;
      break;
    case tRule::Aids:
      result = LayerRead(chart, feature, 204, value, present);
      if (present) {
        // The fraction is cut off before the comparison. 13 gives 41, 23 gives 40 and 12 gives 47;
        // without the attribute the default layer stays.
        const auto v = int32_t(NavAttributeNumber(value));
        constexpr int32_t kForty[] = {1, 2, 3, 8, 9, 10, 11, 13, 21, 22, 25, 26, 41, 53};
        layer = std::find(std::begin(kForty), std::end(kForty), v) != std::end(kForty)
                    ? 41
                    : (v == 23 || v == 24 ? 40 : 47);
      }
      break;
    case tRule::Ports:
      layer = 35;
      // The one rule that looks at the states: with layer 35 in any state but 2 the feature keeps
      // 35 and the state decides; in state 2 it has to qualify through attribute 257.
      if (states[35] == 2) {
        // Only harbour facilities with a category show, and only those whose
        // category names a kind the chart options draw.
        layer = -1;
        if (f != 216) break;
        result = LayerRead(chart, feature, 257, value, present);
        // An error stays in result and is returned after the switch; a missing category ends as -1
        // with kNavOk.
        if (NavIsError(result) || !present) break;
        const auto kind = int32_t(NavAttributeNumber(value));
        NavAttributeValue detail;
        if (kind == 1) {
          result = LayerRead(chart, feature, 230, detail, present);
          if (present && LayerListsBetween(detail, 2, 18)) layer = 35;
        } else if (kind == 3) {
          result = LayerRead(chart, feature, 256, detail, present);
          const double v = present ? NavAttributeNumber(detail) : 0;
          if (present && v >= 1 && v <= 17) layer = 35;
        }
      }
      break;
  }
  return NavIsError(result) ? result : kNavOk;
}

uint32_t NavCoreFeatureLayerVisible(const NavDrawOptions& options, const NavChartContext& chart,
                                    const NavFeatureRecord& feature, uint8_t classByte,
                                    const NavLayerStateTable& states, int32_t& visible) {
  int32_t layer = kNavDefaultLayer;
  const uint32_t result = NavCoreFeatureLayer(options, chart, feature, classByte, states, layer);
  // Zeroed before the error return, so a failed read never shows the feature.
  visible = 0;
  if (NavIsError(result)) return result;
  // The sign test must come first: -1 as a size_t would index far past the table.
  visible = layer >= 0 && states[size_t(layer)] != 1 ? 1 : 0;
  return kNavOk;
}

}  // namespace Orvane
