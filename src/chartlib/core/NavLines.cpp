// Line styles, the scale class and the drawing of line objects in passes.

#include "chartlib/core/NavLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartlib/core/NavAngles.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavLabels.h"
#include "chartlib/core/NavVisibility.h"

namespace Orvane {

namespace {

// Chooses the strokes of line objects and draws them in passes. NavCoreDrawLine finds the scale
// class, walks the object's features and asks NavCoreLineStyle for the layers of each, which begin
// as the default of the class byte and may be replaced by rules on feature class, attributes,
// chart mode and scale. The pass number picks the layer to stroke, and a second pass reads the
// object again from its start. The rules also set flags in the drawing context's Decorations,
// which LineDecorate reads after a feature's last layer, so they must be cleared and the style
// worked out before its lines are drawn.
struct tLineDefault {
  uint8_t Palette, Dash;
};

constexpr std::array<tLineDefault, 64> MakeLineDefaults() {
  std::array<tLineDefault, 64> t{};
  // Base classes without a row below, such as 13, 19 and 35, keep this entry, and NavCoreDrawLine
  // leaves them at once.
  for (auto& d : t) d = {0, kNavDashNotDrawn};
  // Each row is {base class, palette index, dash}, where the base class is the class byte shifted
  // right by two: class bytes 104 to 107 use row 26.
  constexpr uint8_t rows[][3] = {
      {2, 19, 0},   {3, 16, 0},  {5, 0, 0},   {6, 15, 4},  {7, 15, 0},  {8, 14, 0},  {9, 14, 0},  {10, 19, 0},
      {11, 19, 3},  {12, 15, 4}, {26, 14, 0}, {28, 13, 0}, {29, 15, 0}, {14, 18, 0}, {15, 0, 0},  {16, 14, 0},
      {17, 19, 0},  {18, 19, 0}, {20, 15, 0}, {21, 0, 2},  {22, 0, 0},  {23, 0, 2},  {24, 0, 0},  {25, 0, 4},
      {27, 0, 254}, {30, 0, 0},  {31, 0, 2},  {32, 19, 0}, {33, 14, 0}, {34, 14, 0}, {36, 19, 0}, {37, 19, 0},
      {38, 0, 0},   {39, 0, 4},  {40, 0, 0},  {41, 16, 0}, {42, 15, 0}, {43, 8, 0},  {44, 0, 4}};
  for (const auto& r : rows) t[r[0]] = {r[1], r[2]};
  return t;
}
constexpr std::array<tLineDefault, 64> kLineDefaults = MakeLineDefaults();

// Roads 1-6: {palette, width} of the lower and the upper layer.
constexpr uint8_t kRoads[7][4] = {{0, 0, 0, 0},  {8, 4, 23, 2}, {15, 3, 17, 2}, {0, 2, 15, 1},
                                  {0, 2, 15, 1}, {0, 2, 23, 1}, {0, 2, 23, 1}};
// The colour of a detailed road by attribute 231 (mode 3).
constexpr uint8_t kDetailedColour[][2] = {{5, 16}, {6, 8}, {7, 15}, {8, 0}, {11, 0}, {12, 0}, {13, 0}};
// Symbols of set 61 for the values of attribute 230, 255 none.
constexpr uint8_t kRoadSymbols[21] = {255, 43, 55, 53, 52, 38, 45, 46, 39,  47, 39,
                                      41,  54, 49, 50, 42, 40, 48, 44, 255, 51};
// Conveyors by attribute 16.
constexpr uint8_t kConveyorSymbols[10] = {255, 255, 255, 0, 1, 4, 2, 2, 3, 4};

// Writes straight into the caller's style. Two adds the upper layer and relies on layer 0 being
// filled already; a later One drops the upper layer again by setting the count to 1.
struct tLineBuild {
  NavLineStyle& S;
  const NavDrawOptions& O;
  void One(uint16_t colour, uint8_t dash, int32_t width) {
    S.LayerCount = 1;
    S.Layers[0] = NavStrokeLayer{colour, dash, 0, width, kNavModeReplace};
  }
  void Two(uint16_t colour, uint8_t dash, int32_t width) {
    S.LayerCount = 2;
    S.Layers[1] = NavStrokeLayer{colour, dash, 0, width, kNavModeReplace};
  }
  uint16_t P(int32_t k) const { return O.Palette[size_t(k)]; }
};

// Sorts the outcome in two: errors come back as they are, while any other status than kNavOk
// becomes kNavOk with present false. A caller can thus return the result when present is false,
// and absence counts as success.
uint32_t LineRead(const NavChartContext& chart, const NavFeatureRecord& feature, uint16_t code,
                  NavAttributeValue& value, bool& present) {
  const uint32_t result = NavCoreGetAttribute(chart, feature, value, code);
  present = result == kNavOk;
  return NavIsError(result) ? result : kNavOk;
}

// Lets a single enum value be walked like a list of one. Lists are cut at 15 entries and other
// kinds count as empty, so LineAt must only be asked for indexes below this count.
int32_t LineCount(const NavAttributeValue& v) {
  if (v.Kind == kNavValueEnum) return 1;
  return v.Kind == kNavValueList ? int32_t(std::min<uint32_t>(v.Value, 15)) : 0;
}
int32_t LineAt(const NavAttributeValue& v, int32_t i) {
  return v.Kind == kNavValueEnum ? int32_t(v.Value) : int32_t(v.Payload[size_t(i)]);
}

// Roads and tracks drawn by their kind at a detailed scale (modes 3, 4).
uint32_t DetailedRule(const NavDrawOptions& options, const NavChartContext& chart,
                      const NavFeatureRecord& feature, float scale, NavLineDecorations& deco,
                      tLineBuild& st) {
  const bool detailed = scale <= 1.0f;
  // The main stroke's width: 5 at scale 0.25, 3 at 0.5 or 1, and 2 above 1.
  const int32_t w = scale <= 0.25f ? 5 : (scale <= 1.0f ? 3 : 2);
  NavAttributeValue kinds, colours, traffic;
  bool present = false, havePlaces = false, haveTraffic = false;
  uint32_t result = LineRead(chart, feature, 230, kinds, present);
  if (NavIsError(result)) return result;
  // Without kinds only the dash changes; colour and width stay those of the class default.
  if (!present) {
    st.S.Layers[0].Dash = 4;
    return kNavOk;
  }
  if (NavIsError(result = LineRead(chart, feature, 231, colours, havePlaces))) return result;
  if (NavIsError(result = LineRead(chart, feature, 136, traffic, haveTraffic))) return result;
  // Only flags are set here. LineDecorate does the drawing, and only for class 208.
  const auto labelAndArrows = [&] {
    deco.TextLabel = true;
    if (haveTraffic && NavAttributeNumber(traffic) == 3) deco.Arrows = true;
  };
  const int32_t n = LineCount(kinds);
  const auto has = [&](int32_t value) {
    for (int32_t i = 0; i < n; ++i)
      if (LineAt(kinds, i) == value) return true;
    return false;
  };
  if (options.ChartMode == 3) {
    int32_t last = -1;
    // Attribute 231 is read in step with 230, so the position of the last 0, 1 or 20 picks the
    // colour entry. Kinds {2, 1} with colours {5, 6} give position 1, value 6 and palette index 8.
    // A shorter colour list falls back to palette index 25.
    for (int32_t i = 0; i < n; ++i)
      if (LineAt(kinds, i) == 0 || LineAt(kinds, i) == 1 || LineAt(kinds, i) == 20) last = i;
    if (has(1) || has(20)) {
      const int32_t c = havePlaces && last < LineCount(colours) ? LineAt(colours, last) : -1;
      int32_t palette = 25;
      for (const auto& row : kDetailedColour)
        if (row[0] == c) palette = row[1];
      if (c >= 11 && c <= 13) deco.EndSymbol = c;
      st.One(st.P(palette), 0, w);
      labelAndArrows();
      return kNavOk;
    }
    // Reached only without kinds 1 and 20: the order of the tests ranks the kinds when a road
    // lists several.
    if (has(2)) {
      st.One(st.P(8), 0, w);
      if (detailed) st.Two(st.P(23), 4, 1);
      labelAndArrows();
      return kNavOk;
    }
  } else if (options.ChartMode == 4) {
    if (has(18)) {
      st.One(st.P(15), 0, w);
      if (detailed) st.Two(st.P(0), 0, 1);
      labelAndArrows();
      return kNavOk;
    }
    if (has(6)) {
      st.One(st.P(15), 0, w);
      const int32_t m = havePlaces ? LineCount(colours) : 0;
      const int32_t lastValue = m > 0 ? LineAt(colours, m - 1) : -1;
      // Indexed by the last value of attribute 231, as {palette, dash} of the thin upper stroke.
      // Value 2 puts palette index 17 with dash 4 over the wide stroke of index 15.
      constexpr uint8_t kSecond[5][2] = {{0, 0}, {17, 0}, {17, 4}, {17, 2}, {0, 0}};
      if (lastValue >= 1 && lastValue <= 4) {
        if (detailed) st.Two(st.P(kSecond[lastValue][0]), kSecond[lastValue][1], 1);
      } else {
        // Calls One again, so the wide stroke set above is replaced by a single thin dashed one.
        // This also covers a missing attribute 231.
        st.One(st.P(0), 4, 1);
      }
      labelAndArrows();
      return kNavOk;
    }
    if (has(3)) {
      st.One(st.P(8), 0, w);
      if (detailed) st.Two(st.P(23), 4, 1);
      labelAndArrows();
      return kNavOk;
    }
  }
  // Tested after the rules of each mode, so in mode 3 a road with kinds 0 and 1 is drawn as kind
  // 1. It gets no decorations.
  if (has(0)) {
    st.One(st.P(0), 4, 1);
    return kNavOk;
  }
  deco.Symbols = true;
  // Width 2 means a scale above 1, where a single thin stroke is enough; closer in, a dashed
  // stroke goes over a wider one.
  if (w == 2) {
    st.One(st.P(14), 0, 1);
  } else {
    st.One(st.P(14), 0, 2);
    st.Two(st.P(23), 4, 1);
  }
  return kNavOk;
}

uint32_t ContourRule(const NavChartContext& chart, const NavFeatureRecord& feature, tLineBuild& st) {
  NavAttributeValue value;
  bool present = false;
  const uint32_t result = LineRead(chart, feature, 85, value, present);
  // A layer count of 0 makes NavCoreDrawLine skip the feature, so a contour without its value is
  // not drawn.
  if (!present) {
    st.S.LayerCount = 0;
    return result;
  }
  double metres = NavAttributeNumber(value);
  if (feature.UnitKind == kNavUnitFeet) metres /= kNavFeetPerMetre;
  if (feature.UnitKind == kNavUnitFathoms) metres /= kNavFathomsPerMetre;
  // Converting a double outside the int32 range is undefined, so such values and NaN leave here
  // with the default style.
  if (!std::isfinite(metres) || std::fabs(metres) >= 2147483647.0) return kNavOk;
  // Taken as unsigned: a negative elevation is never a multiple of 200.
  const auto whole = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(metres)));
  if (whole % 200 == 0) st.One(st.P(1), 0, 1);
  return kNavOk;
}

uint32_t RoadRule(const NavDrawOptions& options, const NavChartContext& chart,
                  const NavFeatureRecord& feature, float scale, NavLineDecorations& deco, tLineBuild& st) {
  NavAttributeValue value;
  bool present = false;
  uint32_t result = LineRead(chart, feature, 158, value, present);
  if (!present) return result;
  const auto kind = int32_t(NavAttributeNumber(value));
  // Kind 8 is split up further by attribute 230, but only in modes 3 and 4; in other modes it is
  // one thin dashed line.
  if (kind == 8) {
    if (options.ChartMode == 3 || options.ChartMode == 4)
      return DetailedRule(options, chart, feature, scale, deco, st);
    st.One(st.P(0), 4, 1);
    return kNavOk;
  }
  // Keeps the index inside kRoads; other kinds stay with the class default.
  if (kind < 1 || kind > 6) return kNavOk;
  // Above level 9 the lower stroke is 2 wide for every kind. At level 5, kind 2 gets palette index
  // 15 at width 3 under index 17 at width 2.
  st.One(st.P(kRoads[kind][0]), 0, chart.CurrentLevel > 9 ? 2 : kRoads[kind][1]);
  st.Two(st.P(kRoads[kind][2]), 0, kRoads[kind][3]);
  return kNavOk;
}

}  // namespace

uint32_t NavCoreViewScale(const NavChartContext& chart, float& scale) {
  if (chart.Cell.CellNumber == 0xFFFF) return kNavNoChart;
  const float x = chart.Zoom.EffectiveScale;
  // The windows of 1/32 and 1/16 overlap between 1/32 and 3/64, and the smaller scale wins there
  // because it is tested first: 0.04 gives 1/32.
  if (std::fabs(x - 1.0f / 32) <= 1.0f / 64) {
    scale = 1.0f / 32;
  } else if (std::fabs(x - 1.0f / 16) <= 1.0f / 32) {
    scale = 1.0f / 16;
  } else {
    // Rounding is the fallback, replaced when a listed scale lies within 1/16: 0.45 becomes 0.5,
    // while 0.7 is near none and rounds to 1, and 2.6 to 3.
    scale = std::floor(x + 0.5f);
    for (float v : {0.125f, 0.25f, 0.5f, 1.0f})
      if (std::fabs(x - v) <= 1.0f / 16) {
        scale = v;
        break;
      }
  }
  return kNavOk;
}

// The upper six bits give 0 to 63, so every class byte has an entry.
uint8_t NavLineDefaultDash(uint8_t classByte) { return kLineDefaults[classByte >> 2].Dash; }

uint32_t NavCoreLineStyle(const NavDrawOptions& options, const NavChartContext& chart,
                          const NavFeatureRecord& feature, uint8_t classByte, float scale,
                          NavLineDecorations& decorations, NavLineStyle& style) {
  // The style starts afresh, but decorations is only added to; the caller has to clear it for each
  // feature.
  style = NavLineStyle{};
  tLineBuild st{style, options};
  const tLineDefault& d = kLineDefaults[classByte >> 2];
  st.One(st.P(d.Palette), d.Dash, 1);
  const int32_t f = feature.FeatureClass;
  const bool modes34 = options.ChartMode == 3 || options.ChartMode == 4;
  NavAttributeValue value;
  bool present = false;
  uint32_t result = kNavOk;
  if (f == 25 || (f == 30 && !modes34)) {
    st.One(st.P(15), 0, 1);
    return kNavOk;
  }
  // These rules come before the switch, so its case 115 serves only the other chart modes, and
  // class 75 outside modes 3 and 4 keeps its default.
  if (modes34) {
    if (f == 30) {
      st.One(st.P(0), 0, 2);
      st.Two(st.P(23), 0, 1);
      return kNavOk;
    }
    if (f == 75) return ContourRule(chart, feature, st);
    if (f == 115) return DetailedRule(options, chart, feature, scale, decorations, st);
  }
  switch (f) {
    case 26: st.One(st.P(15), kNavStyleRoundPen, 1); break;
    case 41:
    case 42: {
      const int32_t limit = options.DisplayFlagB;
      // Hidden until proved visible: every break before One leaves the count at 0, including a
      // missing or unreadable attribute 138.
      style.LayerCount = 0;
      if (limit == 0) break;
      result = LineRead(chart, feature, 138, value, present);
      if (!present) break;
      double metres = NavAttributeNumber(value);
      if (feature.UnitKind == kNavUnitFeet) metres /= kNavFeetPerMetre;
      if (feature.UnitKind == kNavUnitFathoms) metres /= kNavFathomsPerMetre;
      // Rounded to whole metres before the comparison. With a limit of 10, a value of 10.4 counts
      // as 10 and is drawn, 10.5 counts as 11 and is not, and 30 feet count as 9. A limit of 0
      // hides all, and 255 lifts the comparison.
      const double shown = std::trunc(metres + 0.5);
      if (!std::isfinite(shown) || (limit != 255 && shown > limit)) break;
      if (options.SchemeValue == 4) {
        st.One(options.Roles[5], 0, 2);
        st.Two(options.Roles[8], 0, 1);
      } else {
        st.One(options.Roles[8], 0, 1);
      }
      break;
    }
    case 95: st.One(st.P(0), 3, 1); break;
    // Changes colour and width in place, unlike One, so the dash of the class default survives.
    // Schemes other than 1, 2 and 3 keep the default colour too.
    case 103:
      if (options.ColourScheme == 1 || options.ColourScheme == 3) style.Layers[0].Colour = st.P(0);
      if (options.ColourScheme == 2) style.Layers[0].Colour = st.P(23);
      style.Layers[0].Width = 1;
      break;
    case 105:
    case 131:
      style.Layers[0].Colour = st.P(0);
      style.Layers[0].Width = 1;
      break;
    case 115:
    case 119:
      st.One(st.P(options.ColourScheme == 2 ? 23 : 19), 4, 1);
      result = LineRead(chart, feature, 65, value, present);
      // Value 1 makes the dashed line solid.
      if (present && NavAttributeNumber(value) == 1) style.Layers[0].Dash = 0;
      break;
    case 122:
      result = LineRead(chart, feature, 131, value, present);
      if (present && NavAttributeNumber(value) == 5) st.One(st.P(8), 4, 1);
      break;
    case 155:
      result = LineRead(chart, feature, 67, value, present);
      // The value must stand alone: a list holding 7 and another value keeps the default style.
      if (present && LineCount(value) == 1 && (LineAt(value, 0) == 7 || LineAt(value, 0) == 21))
        st.One(0x6DC8, 0, 1);
      break;
    case 208: result = RoadRule(options, chart, feature, scale, decorations, st); break;
    default: break;
  }
  return NavIsError(result) ? result : kNavOk;
}

namespace {

// Runs once for each line drawn, right after its last stroke, so the decorations lie over it.
// Arrows, end symbol, road symbols and boxed text follow in that order, and the first error ends
// the rest. The symbols rely on the mode and transparency set in NavCoreDrawLine.
uint32_t LineDecorate(NavDrawContext& draw, const NavDrawOptions& options, const NavChartContext& chart,
                      const NavTextTable* texts, const NavFeatureRecord& feature, uint16_t layerColour) {
  NavRasterContext& c = draw.Raster;
  const int32_t* list = draw.Line.data();
  const NavLineDecorations& d = draw.Decorations;
  NavAttributeValue value;
  bool present = false;
  uint32_t result = kNavOk;
  if (feature.FeatureClass == 30) {
    result = LineRead(chart, feature, 16, value, present);
    const auto v = present ? int32_t(NavAttributeNumber(value)) : -1;
    // The range test guards the ten-entry table before it is read. Value 4 gives symbol 1 of set
    // 61; entries of 255 draw nothing.
    if (v >= 0 && v < 10 && kConveyorSymbols[v] != 255)
      result = NavCoreSymbolAtLabelPoint(c, list, 7, 7, 61, kConveyorSymbols[v]);
    return result;
  }
  if (feature.FeatureClass != 208) return kNavOk;
  if (d.Arrows && NavIsError(result = NavRasterArrowsAlong(c, list, options.Palette[23]))) return result;
  // Values 11 to 13 become symbols 0 to 2 of set 62.
  if (d.EndSymbol >= 11 && d.EndSymbol <= 13 &&
      NavIsError(result = NavCoreSymbolAtLabelPoint(c, list, 13, 7, 62, uint8_t(d.EndSymbol - 11))))
    return result;
  if (d.Symbols) {
    if (NavIsError(result = LineRead(chart, feature, 230, value, present))) return result;
    std::array<NavDecoration, 4> symbols;
    int32_t count = 0;
    // Collects the first four values that have a symbol; the others take no place. Values {0, 3,
    // 6} skip the 0 and give symbols 53 and 45, set side by side.
    for (int32_t i = 0; present && i < LineCount(value) && count < 4; ++i) {
      const int32_t v = LineAt(value, i);
      if (v < 0 || v > 20 || kRoadSymbols[v] == 255) continue;
      NavDecoration& s = symbols[size_t(count++)];
      s.symbol = NavSymbolRef{61, kRoadSymbols[v], 1, 1};
      // The hot spot counts only when this stays the sole symbol; with more, the placing pattern
      // is used instead.
      s.dx = 7;
      s.dy = 7;
    }
    if (count > 0 && NavIsError(result = NavCoreDecorationsAtLabelPoint(c, list, count, symbols.data())))
      return result;
  }
  if (d.TextLabel && draw.Fonts != nullptr) {
    if (NavIsError(result = LineRead(chart, feature, 227, value, present))) return result;
    // Zeroed and filled to at most 127 bytes, so a copied text is always terminated.
    char text[128] = {};
    if (present && value.Kind == kNavValueText) {
      std::memcpy(text, value.Payload.data(), std::min<size_t>(value.Value, sizeof text - 1));
    } else if (present && value.Kind == kNavValueTextId && texts != nullptr) {
      int32_t length = int32_t(sizeof text) - 1;
      // A failed lookup is treated as an empty text and not as an error, so the line still draws,
      // without its label.
      if (NavCoreGetText(value.Value, *texts, text, length) != kNavOk) length = 0;
      text[std::clamp(length, 0, int32_t(sizeof text) - 1)] = 0;
    }
    // An empty text would still paint its box, so it is left out here.
    if (text[0] != 0)
      result = NavCoreBoxedTextAtLabelPoint(c, *draw.Fonts, list, text, options.Palette[0],
                                            options.Palette[23], layerColour);
  }
  return NavIsError(result) ? result : kNavOk;
}

}  // namespace

uint32_t NavCoreDrawLine(NavDrawContext& draw, const NavDrawOptions& options, NavChartContext& chart,
                         const NavTextTable* texts, NavObjectRecord& object) {
  const uint8_t classByte = object.ClassByte;
  // Leaves before the raster context or the outlines are touched.
  if (NavLineDefaultDash(classByte) == kNavDashNotDrawn) return kNavOk;
  float scale = 0;
  uint32_t result = NavCoreViewScale(chart, scale);
  if (NavIsError(result)) return result;
  NavRasterContext& c = draw.Raster;
  NavRasterSetDrawMode(c, kNavModeReplace);
  c.transparent = 1;
  c.transparentIndex = 7;
  NavDrawBuildOutlines(draw);
  const bool modes34 = options.ChartMode == 3 || options.ChartMode == 4;
  const bool detailed = scale <= 1.0f;
  // Kept apart because the object is passed on to the feature walk and read anew into the same
  // record for the second pass.
  const uint32_t objectPosition = object.RecordPosition;
  // Grows only when a visible feature turns out to have two layers, so an object of single strokes
  // is walked once.
  int32_t passes = 1;
  for (int32_t pass = 0; pass < passes; ++pass) {
    if (pass > 0 && NavIsError(result = NavCoreReadObjectAt(chart.Stream.Slot, objectPosition, object)))
      return result;
    if (pass > 0 && result != kNavOk) break;
    NavFeatureRecord feature;
    for (;;) {
      result = NavCoreNextFeature(chart, object, feature, kNavClipToView | kNavTestBand | kNavAbsolute);
      if (NavIsError(result)) return result;
      if (result != kNavOk) break;
      // Clears the flags of the feature before, which would otherwise put its arrows or label on
      // this one.
      draw.Decorations = NavLineDecorations{};
      NavLineStyle style;
      result = NavCoreLineStyle(options, chart, feature, classByte, scale, draw.Decorations, style);
      if (NavIsError(result)) return result;
      if (style.LayerCount == 0) continue;
      // At these scales class 115 is left out in modes 3 and 4, although its style has been worked
      // out.
      if (modes34 && detailed && feature.FeatureClass == 115) continue;
      int32_t visible = 0;
      result = NavCoreFeatureLayerVisible(options, chart, feature, classByte, draw.LayerStates, visible);
      if (NavIsError(result)) return result;
      if (!visible) continue;
      // Must come before the layer test below. Only visible features get this far, so a hidden one
      // cannot ask for another pass.
      passes = std::max<int32_t>(passes, style.LayerCount);
      if (style.LayerCount <= pass) continue;
      const NavStrokeLayer layer = style.Layers[size_t(pass)];
      // Decorates once, on the feature's own last layer: a single-stroke feature gets its label in
      // the first pass, a two-stroke one in the second.
      const bool decorate = modes34 && detailed && pass == style.LayerCount - 1;
      result = NavDrawFeatureLines(draw, chart, object, feature, [&](int32_t) -> uint32_t {
        // Set anew for each line, as the style is reset after every one, also when drawing failed.
        NavRasterSetFillStyle(c, uint8_t(layer.Mode), layer.Width, layer.Colour, 0, layer.Dash);
        uint32_t drawn = NavDrawLineInCells(draw);
        if (!NavIsError(drawn) && decorate)
          drawn = LineDecorate(draw, options, chart, texts, feature, layer.Colour);
        NavRasterResetStyle(c);
        return drawn;
      });
      if (NavIsError(result)) return result;
    }
  }
  return kNavNoMoreFeatures;
}

}  // namespace Orvane
