// Area styles and the drawing of area objects.

#include "chartlib/core/NavAreas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "chartlib/core/NavAngles.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavVisibility.h"

namespace Orvane {

namespace {

// A colour of the rules: a palette entry, a role colour or a fixed RGB565.
enum class tAreaSource : uint8_t { Palette, Role, Fixed };
// Rules keep the source beside the value because later steps ask where a colour came from: the
// outline swap for colour scheme 2 looks for palette entry 0, which a resolved RGB565 number could
// no longer reveal.
struct tAreaColour {
  tAreaSource Source;
  uint16_t Value;
};
constexpr tAreaColour AreaP(uint16_t k) { return {tAreaSource::Palette, k}; }
constexpr tAreaColour AreaR(uint16_t n) { return {tAreaSource::Role, n}; }
constexpr tAreaColour AreaX(uint16_t rgb) { return {tAreaSource::Fixed, rgb}; }

// An index past the end of a table falls back to its last entry; a fixed colour passes through
// unchanged.
uint16_t AreaResolve(const NavDrawOptions& o, tAreaColour c) {
  switch (c.Source) {
    case tAreaSource::Palette: return o.Palette[std::min<size_t>(c.Value, o.Palette.size() - 1)];
    case tAreaSource::Role: return o.Roles[std::min<size_t>(c.Value, o.Roles.size() - 1)];
    default: return c.Value;
  }
}

struct tOutlineStyle {
  uint8_t Palette, Dash;
  int32_t Width;
};
struct tFillStyle {
  uint8_t Palette, Set, Pattern;
};
// Outline and Fill are positions in kOutlineStyles and kFillStyles, so inserting or reordering
// entries there changes the default look of other classes.
struct tAreaDefault {
  int8_t Kind, Outline, Fill;  // -1: none
};

constexpr tOutlineStyle kOutlineStyles[] = {{19, 0, 1}, {16, 4, 1}, {15, 255, 1}, {0, 4, 1},  {15, 4, 1},
                                            {0, 2, 1},  {0, 2, 1},  {0, 4, 1},    {0, 4, 1},  {15, 4, 1},
                                            {0, 2, 1},  {19, 4, 1}, {19, 4, 1},   {19, 0, 1}, {0, 4, 1},
                                            {0, 4, 1},  {15, 4, 1}, {0, 4, 1},    {19, 4, 1}};
constexpr tFillStyle kFillStyles[] = {{19, 5, 0}, {0, 1, 99},  {14, 1, 99}, {23, 1, 99}, {19, 1, 0},
                                      {19, 1, 0}, {8, 1, 99},  {6, 1, 99},  {14, 1, 0},  {19, 1, 99},
                                      {19, 1, 0}, {14, 1, 99}, {14, 1, 99}, {14, 1, 99}, {28, 1, 99},
                                      {8, 1, 99}, {23, 1, 99}};

// Each row reads {slot, kind, outline, fill}, where the slot is the class byte shifted right by
// two. Class byte 38 gives slot 9, whose row {9, 4, -1, 3} means kind 4, no outline and fill style
// 3, which is {23, 1, 99}. Slots without a row stay kNavAreaNothing, and 64 slots cover the whole
// range of a shifted byte.
constexpr std::array<tAreaDefault, 64> MakeAreaDefaults() {
  std::array<tAreaDefault, 64> t{};
  for (auto& d : t) d = {kNavAreaNothing, -1, -1};
  constexpr int8_t rows[][4] = {
      {2, 3, 0, -1},   {3, 2, 1, 0},    {5, 4, -1, 1},   {6, 3, 2, -1},   {8, 4, -1, 2},   {9, 4, -1, 3},
      {10, 4, -1, 4},  {11, 4, -1, 5},  {12, 3, 3, -1},  {14, 4, -1, 6},  {15, 4, -1, 7},  {16, 4, -1, 8},
      {17, 4, -1, 9},  {18, 4, -1, 10}, {20, 3, 4, -1},  {21, 3, 5, -1},  {23, 3, 6, -1},  {24, 3, 7, -1},
      {25, 3, 8, -1},  {26, 4, -1, 11}, {29, 3, 9, -1},  {31, 3, 10, -1}, {32, 3, 11, -1}, {33, 4, -1, 12},
      {34, 4, -1, 13}, {36, 3, 12, -1}, {37, 3, 13, -1}, {39, 2, 14, 16}, {40, 3, 15, -1}, {41, 4, -1, 14},
      {42, 3, 16, -1}, {43, 4, -1, 15}, {44, 3, 17, -1}, {45, 3, 18, -1}};
  for (const auto& r : rows) t[size_t(r[0])] = {r[1], r[2], r[3]};
  return t;
}
constexpr std::array<tAreaDefault, 64> kAreaDefaults = MakeAreaDefaults();

// Hatch lists: a listed value adds a layer of pattern set 5.
struct tAreaHatch {
  uint8_t Value, Pattern, Palette;
};
// The trailing number on each hatch list is the attribute code it is matched against. The order of
// entries has no effect, as the feature's own values set the layer order.
constexpr tAreaHatch kHatchRestrictions[] = {{1, 3, 19}, {3, 6, 19}, {7, 5, 15}, {11, 4, 19}};     // 120
constexpr tAreaHatch kHatchAnchorages[] = {{1, 0, 19}, {4, 7, 19}, {5, 1, 19}, {6, 2, 19}};        // 7
constexpr tAreaHatch kHatchProtected[] = {{3, 11, 19}, {4, 7, 19}, {5, 8, 19}};                    // 40
// Values 4 to 7, 22 and 23 share pattern 9, so a feature carrying several of them gets that layer
// more than once, and each copy takes a slot.
constexpr tAreaHatch kHatchRestrictedAreas[] = {{4, 9, 19},  {5, 9, 19},  {6, 9, 19}, {7, 9, 19},  // 52
                                                {22, 9, 19}, {23, 9, 19}, {9, 7, 19}, {14, 8, 19}};

struct tAreaLayer {
  tAreaColour Colour;
  uint8_t Set, Pattern;
};
// Up to four layers of one rule, and whether the rule clears the outline.
struct tAreaLayerRow {
  int32_t Value;
  // Must equal the number of layers written in the row: a smaller count drops layers, a larger one
  // adds zeroed layers in palette colour 0.
  uint8_t Count;
  tAreaLayer Layers[4];
};

// Land regions by attribute 37.
constexpr tAreaLayer kLandMarsh[] = {{AreaP(18), 1, 99}, {AreaX(0x8430), 5, 13}, {AreaP(8), 5, 14}};
// Order matters in these tables: layers are painted first to last, so the first entry lies beneath
// the others.
constexpr tAreaLayer kLandSwamp[] = {
    {AreaP(18), 1, 99}, {AreaP(7), 5, 15}, {AreaX(0x8410), 5, 16}, {AreaP(8), 5, 17}};
constexpr tAreaLayer kLandForestA[] = {
    {AreaX(0xD7EE), 1, 99}, {AreaX(0x0C66), 5, 21}, {AreaX(0xEFE6), 5, 22}, {AreaP(7), 5, 23}};
constexpr tAreaLayer kLandForestB[] = {
    {AreaX(0xEFB8), 1, 99}, {AreaX(0x8198), 5, 24}, {AreaX(0xAD02), 5, 25}};
constexpr tAreaLayer kLandSand[] = {{AreaX(0xC618), 1, 99}, {AreaP(0), 5, 19}, {AreaP(23), 5, 20}};
constexpr tAreaLayer kLandDunes[] = {{AreaX(0xDEE0), 1, 99}, {AreaP(7), 5, 18}};
constexpr tAreaLayer kLandIce[] = {{AreaP(23), 1, 99}, {AreaX(0xCE79), 4, 2}};

// Vegetation by attribute 67.
constexpr tAreaLayerRow kVegetation[] = {
    {1, 1, {{AreaP(24), 1, 99}}},
    {2, 1, {{AreaP(24), 1, 99}}},
    {4, 3, {{AreaX(0xD7EE), 1, 99}, {AreaX(0x4E80), 5, 26}, {AreaP(7), 5, 27}}},
    {6, 3, {{AreaX(0xD7EE), 1, 99}, {AreaX(0x4E80), 5, 26}, {AreaP(7), 5, 27}}},
    {20, 3, {{AreaX(0xD7EE), 1, 99}, {AreaX(0x4E80), 5, 26}, {AreaP(7), 5, 27}}},
    {58, 3, {{AreaX(0xD7EE), 1, 99}, {AreaX(0x4E80), 5, 26}, {AreaP(7), 5, 27}}},
    {5, 3, {{AreaX(0x65C0), 1, 99}, {AreaX(0x0400), 5, 28}, {AreaP(7), 5, 29}}},
    {14, 3, {{AreaX(0x65C0), 1, 99}, {AreaX(0x0400), 5, 28}, {AreaP(7), 5, 29}}},
    {15, 3, {{AreaX(0x65C0), 1, 99}, {AreaX(0x0400), 5, 28}, {AreaP(7), 5, 29}}},
    {7, 2, {{AreaX(0x6DC8), 1, 99}, {AreaP(23), 4, 0}}},
    {21, 2, {{AreaX(0x6DC8), 1, 99}, {AreaP(23), 4, 0}}},
    {10, 3, {{AreaX(0xEF70), 1, 99}, {AreaX(0x7C10), 5, 30}, {AreaX(0xEC70), 5, 31}}},
    {11, 3, {{AreaP(18), 1, 99}, {AreaP(7), 5, 32}, {AreaP(8), 5, 33}}},
    {12, 1, {{AreaP(29), 1, 99}}},
};
// Pairs of values that count as one (either order): {a, b, as}.
constexpr uint8_t kVegetationPairs[][3] = {{1, 2, 1}, {4, 20, 4}, {5, 15, 5}, {7, 21, 7}};

// Seabed by attribute 108: the middle colour of three layers.
constexpr uint8_t kSeabed[][2] = {{1, 16}, {4, 17}, {6, 15}, {9, 7}};

// The style while it is built: colours kept as their sources until the end.
struct tAreaBuild {
  // Stays 0 or 1. Rules remove an outline by zeroing this count alone, which leaves the old
  // colour, dash and width behind, so test the count before reading them.
  int32_t OutlineCount = 0;
  tAreaColour Outline{};
  uint8_t Dash = 0;
  int32_t Width = 1;
  int32_t LayerCount = 0;
  tAreaLayer Layers[kNavStyleSlots] = {};

  void SetOutline(tAreaColour c, uint8_t dash, int32_t width) {
    OutlineCount = 1, Outline = c, Dash = dash, Width = width;
  }
  // Past the tenth layer nothing is added: two hatch lists of 15 values
  // each could otherwise run past the slots.
  void Add(tAreaLayer l) {
    if (LayerCount < kNavStyleSlots) Layers[LayerCount++] = l;
  }
  // Replaces the fill but leaves the outline as it was; a rule that wants no outline has to clear
  // OutlineCount itself.
  void Set(std::initializer_list<tAreaLayer> layers) {
    LayerCount = 0;
    for (const tAreaLayer& l : layers) Add(l);
  }
  template <size_t N>
  void Set(const tAreaLayer (&layers)[N]) {
    LayerCount = 0;
    for (const tAreaLayer& l : layers) Add(l);
  }
};

// Dropping the two low bits makes four neighbouring class bytes share a default: 36 to 39 all use
// slot 9. AreaApplyRule switches on the whole byte, so of those four only 38 also has a rule.
tAreaBuild AreaDefault(uint8_t classByte) {
  tAreaBuild b;
  const tAreaDefault& d = kAreaDefaults[classByte >> 2];
  if (d.Outline >= 0) {
    const tOutlineStyle& o = kOutlineStyles[size_t(d.Outline)];
    b.SetOutline(AreaP(o.Palette), o.Dash, o.Width);
  }
  if (d.Fill >= 0) {
    const tFillStyle& f = kFillStyles[size_t(d.Fill)];
    b.Add({AreaP(f.Palette), f.Set, f.Pattern});
  }
  return b;
}

uint32_t AreaRead(const NavChartContext& chart, const NavFeatureRecord& feature, uint16_t code,
                  NavAttributeValue& value, bool& present) {
  // Only real errors reach the caller. Any other status that is not kNavOk turns into kNavOk with
  // present false, and an empty list counts as absent too. That is why callers can return the
  // result at once when present is false: it is either the error or "nothing to do".
  const uint32_t result = NavCoreGetAttribute(chart, feature, value, code);
  present = result == kNavOk && (value.Kind != kNavValueList || value.Value > 0);
  return NavIsError(result) ? result : kNavOk;
}

// The values of a list or enumeration, at most 15.
int32_t AreaValues(const NavAttributeValue& value, uint8_t (&out)[15]) {
  if (value.Kind == kNavValueEnum) {
    out[0] = uint8_t(value.Value);
    return 1;
  }
  // For a list, Value holds the number of entries and Payload the entries themselves. The cap of
  // 15 matches the size of out, so later entries are ignored; kinds other than enumeration and
  // list yield no values here.
  if (value.Kind != kNavValueList) return 0;
  const int32_t n = int32_t(std::min<uint32_t>(value.Value, 15));
  std::copy_n(value.Payload.begin(), n, out);
  return n;
}

template <size_t N>
uint32_t AddHatches(const NavChartContext& chart, const NavFeatureRecord& feature, uint16_t code,
                    const tAreaHatch (&list)[N], tAreaBuild& b) {
  // Appends to the layers already built, so a rule that wants hatches alone must empty the list
  // first. With kHatchRestrictions, a feature listing 3 then 7 gains pattern 6 in palette colour
  // 19, then pattern 5 in palette colour 15. Unlisted values add nothing.
  NavAttributeValue value;
  bool present = false;
  const uint32_t result = AreaRead(chart, feature, code, value, present);
  if (!present) return result;
  uint8_t values[15];
  const int32_t n = AreaValues(value, values);
  for (int32_t i = 0; i < n; ++i)
    for (const tAreaHatch& h : list)
      if (h.Value == values[i]) b.Add({AreaP(h.Palette), 5, h.Pattern});
  return kNavOk;
}

// The first value of an attribute, 255 when it is missing.
uint32_t AreaFirst(const NavChartContext& chart, const NavFeatureRecord& feature, uint16_t code, int32_t& v) {
  NavAttributeValue value;
  bool present = false;
  const uint32_t result = AreaRead(chart, feature, code, value, present);
  uint8_t values[15];
  // v is written on every path. Lists and enumerations give their first entry, other kinds their
  // number cut to an integer, and a missing or failed read gives 255. A stored 255 therefore looks
  // the same as a missing attribute.
  v = present && AreaValues(value, values) > 0 ? values[0]
                                               : (present ? int32_t(NavAttributeNumber(value)) : 255);
  return result;
}

// A text attribute's characters, or the text of its id in the cell's table.
std::string AreaText(const NavAttributeValue& value, const NavTextTable* texts) {
  if (value.Kind == kNavValueText)
    return std::string(reinterpret_cast<const char*>(value.Payload.data()),
                       std::min<size_t>(value.Value, value.Payload.size()));
  if (value.Kind != kNavValueTextId || texts == nullptr) return {};
  char buffer[256] = {};
  // One byte less than the buffer, so the last zero stays in place. The clamp below bounds the
  // string to 0 to 255 characters whatever length holds after the call.
  int32_t length = int32_t(sizeof buffer) - 1;
  if (NavCoreGetText(value.Value, *texts, buffer, length) != kNavOk) return {};
  return std::string(buffer, size_t(std::clamp(length, 0, int32_t(sizeof buffer) - 1)));
}

uint32_t LandRegion(const NavChartContext& chart, const NavFeatureRecord& feature, tAreaBuild& b) {
  NavAttributeValue value;
  bool present = false;
  uint32_t result = AreaRead(chart, feature, 37, value, present);
  if (!present) return result;
  uint8_t v[15];
  const int32_t n = AreaValues(value, v);
  // Values 2 and 12 count as the same ground, alone or together in either order. Any other list of
  // two or more values leaves the style as the caller built it.
  const bool marsh = (n == 1 && (v[0] == 2 || v[0] == 12)) ||
                     (n == 2 && ((v[0] == 2 && v[1] == 12) || (v[0] == 12 && v[1] == 2)));
  if (marsh) {
    b.Set(kLandMarsh);
    b.OutlineCount = 0;
    return kNavOk;
  }
  if (n != 1) return kNavOk;
  switch (v[0]) {
    case 8: b.Set(kLandSwamp); break;
    case 9: {
      // Value 9 needs attribute 67 to pick between the two forest tables. With neither 74 nor 75
      // the fill stays as it was; a failed read leaves 255 here, matches neither, and its error is
      // returned at the end.
      int32_t forest = 255;
      result = AreaFirst(chart, feature, 67, forest);
      if (forest == 74)
        b.Set(kLandForestA);
      else if (forest == 75)
        b.Set(kLandForestB);
      break;
    }
    case 11:
      // The one region drawn as a line: the fill goes and a solid-width outline of 5 takes its
      // place.
      b.LayerCount = 0;
      b.SetOutline(AreaP(29), 0, 5);
      break;
    case 18: b.Set(kLandSand); break;
    case 20: b.Set(kLandDunes); break;
    case 21: b.Set(kLandIce); break;
    default: break;
  }
  return result;
}

uint32_t Vegetation(const NavChartContext& chart, const NavFeatureRecord& feature, tAreaBuild& b) {
  NavAttributeValue value;
  bool present = false;
  const uint32_t result = AreaRead(chart, feature, 67, value, present);
  if (!present) return result;
  uint8_t v[15];
  const int32_t n = AreaValues(value, v);
  // -1 matches no row, so three or more values, or a pair not in kVegetationPairs, keep the
  // default style. The list {20, 4} maps to 4 and takes the three layers of row 4, while {4, 5}
  // stays at -1.
  int32_t as = -1;
  if (n == 1) as = v[0];
  if (n == 2)
    for (const auto& pair : kVegetationPairs)
      if ((v[0] == pair[0] && v[1] == pair[1]) || (v[0] == pair[1] && v[1] == pair[0])) as = pair[2];
  // The loop has no early exit and relies on each Value occurring once in the table; a repeated
  // one would replace the layers of the earlier row.
  for (const tAreaLayerRow& row : kVegetation)
    if (row.Value == as) {
      b.LayerCount = 0;
      for (int32_t i = 0; i < row.Count; ++i) b.Add(row.Layers[i]);
      b.OutlineCount = 0;
    }
  return kNavOk;
}

uint32_t Seabed(const NavChartContext& chart, const NavFeatureRecord& feature, tAreaBuild& b) {
  int32_t v = 255;
  const uint32_t result = AreaFirst(chart, feature, 108, v);
  // Without the attribute the default style stands; this must come before the table search, since
  // a value that matches no row strips the fill.
  if (NavIsError(result) || v == 255) return result;
  for (const auto& row : kSeabed)
    if (row[0] == v) {
      b.Set({{AreaP(17), 1, 9}, {AreaP(row[1]), 1, 10}, {AreaP(23), 1, 11}});
      b.OutlineCount = 0;
      return kNavOk;
    }
  b.LayerCount = 0;  // the other kinds of seabed: outline only
  // A default outline is kept; the plain line is only for a style that arrives without one, which
  // would otherwise end up with nothing to draw.
  if (b.OutlineCount == 0) b.SetOutline(AreaP(0), 0, 1);
  return kNavOk;
}

// The rules of a class byte over the default.
uint32_t AreaApplyRule(const NavChartContext& chart, const NavFeatureRecord& feature, uint8_t classByte,
                       const NavDrawOptions& options, const NavTextTable* texts, tAreaBuild& b) {
  // Most rules also depend on the feature class. Conditions of the form "result = AreaFirst(...)"
  // store the status before v is tested, so a failed read skips the rule and its error still
  // leaves through the final return.
  const int32_t f = feature.FeatureClass;
  int32_t v = 255;
  uint32_t result = kNavOk;
  switch (classByte) {
    case 10:
      if (f == 3 && !NavIsError(result = AreaFirst(chart, feature, 99, v)) && v == 2) {
        b = tAreaBuild{};
        b.SetOutline(AreaP(0), kNavStyleTicksGapped, 1);
      }
      break;
    case 14:
      // Set drops the default fill here, so the hatches lie over pattern 10 alone. In the other
      // branch they are added on top of the default fill. Both branches keep the default outline.
      if (f == 137) {
        b.Set({{AreaP(19), 5, 10}});
        result = AddHatches(chart, feature, 120, kHatchRestrictions, b);
      } else {
        result = AddHatches(chart, feature, 120, kHatchRestrictions, b);
        if (!NavIsError(result)) result = AddHatches(chart, feature, 7, kHatchAnchorages, b);
      }
      break;
    case 34:
      if (f == 17) {
        b.SetOutline(AreaP(0), 0, 1);
        b.Set({{AreaR(6), 1, 99}});
      } else if (f == 18 && !NavIsError(result = AreaFirst(chart, feature, 10, v)) && v == 11) {
        b.Set({{AreaP(16), 1, 99}});
        b.OutlineCount = 0;
      }
      break;
    case 38:
      // The class default is fill only, so this adds the outline that NavCoreDrawArea later looks
      // for on feature class 46 when it requests a second pass.
      if (f == 46) b.SetOutline(AreaP(0), 4, 1);
      break;
    case 50:
      if (f == 59 && !NavIsError(result = AreaFirst(chart, feature, 24, v)) && v == 2) {
        b.SetOutline(AreaP(0), 4, 1);
        b.Set({{AreaP(0), 3, 0}});
      }
      break;
    case 58:
      // Applies to every feature class under this byte; only class 70 with value 5 then swaps it
      // for two layers.
      b.Set({{AreaR(10), 1, 99}});
      b.OutlineCount = 0;
      if (f == 70 && !NavIsError(result = AreaFirst(chart, feature, 131, v)) && v == 5)
        b.Set({{AreaP(8), 1, 99}, {AreaP(23), 5, 12}});
      break;
    case 62:
      if (f == 74) {
        b.Set({{AreaR(1), 1, 99}});
      } else if (f == 77) {
        // The recolouring comes first so that a feature whose region is missing or unlisted still
        // ends up with role colour 1. LandRegion replaces the layer when it knows the value.
        if (b.LayerCount > 0) b.Layers[0].Colour = AreaR(1);
        result = LandRegion(chart, feature, b);
      }
      break;
    case 82:
      b.LayerCount = 0;
      result = AddHatches(chart, feature, 120, kHatchRestrictions, b);
      if (!NavIsError(result)) result = AddHatches(chart, feature, 40, kHatchProtected, b);
      break;
    case 86:
      if (options.SeabedValue != 1 && f == 126) result = Seabed(chart, feature, b);
      break;
    case 94:
      if (f == 96 && !NavIsError(result = AreaFirst(chart, feature, 42, v)) && v == 6) {
        NavAttributeValue text;
        bool present = false;
        result = AreaRead(chart, feature, 98, text, present);
        // The comparison is exact, with only all-capitals and all-lowercase spellings accepted. A
        // missing text becomes an empty string, matches neither, and leaves the default outline.
        const std::string inform = present ? AreaText(text, texts) : std::string();
        const bool submerged = inform == "SUBMERGED TIMBER" || inform == "submerged timber";
        const bool flooded = inform == "FLOODED TIMBER" || inform == "flooded timber";
        if (submerged || flooded) {
          b.SetOutline(AreaP(0), 2, 1);
          b.Set({{AreaP(0), 3, uint8_t(submerged ? 2 : 1)}});
        }
      }
      break;
    case 106:
      if (f == 105 && b.LayerCount > 0) b.Layers[0].Colour = AreaR(1);
      break;
    case 118:
      if (f == 120) {
        // The two lists accumulate: attribute 120 holding 7 and attribute 52 holding 9 and 14 give
        // patterns 5, 7 and 8, in that order. The second list is not read after an error in the
        // first.
        result = AddHatches(chart, feature, 120, kHatchRestrictions, b);
        if (!NavIsError(result)) result = AddHatches(chart, feature, 52, kHatchRestrictedAreas, b);
      }
      break;
    case 138:
      if (f == 131 && b.LayerCount > 0) b.Layers[0].Colour = AreaR(1);
      break;
    case 150:
      if (f == 146) {
        b.OutlineCount = 0;
        b.Set({{AreaP(19), 1, 5}});
      }
      break;
    case 158:
      // Compares resolved colours, not sources, so the test depends on the palette in use. Scheme
      // 2 repaints the layer in palette colour 0; otherwise the fill is dropped, leaving the
      // outline, unless SchemeValue is 2.
      if (b.LayerCount > 0 && AreaResolve(options, b.Layers[0].Colour) == options.Palette[23]) {
        if (options.ColourScheme == 2)
          b.Layers[0].Colour = AreaP(0);
        else if (options.SchemeValue != 2)
          b.LayerCount = 0;
      }
      break;
    case 162:
      if (f == 67 && !NavIsError(result = AreaFirst(chart, feature, 32, v)) && v == 5)
        b.Set({{AreaX(0x155F), 1, 99}, {AreaP(23), 4, 1}});
      break;
    case 166:
      if (f == 155) result = Vegetation(chart, feature, b);
      break;
    case 174:
      if (f == 39) {
        b.SetOutline(AreaP(0), 0, 1);
        b.Set({{AreaP(14), 1, 99}});
      } else if (f == 114) {
        b.Set({{AreaP(8), 1, 99}, {AreaP(0), 5, 12}});
      } else if (f == 122 && !NavIsError(result = AreaFirst(chart, feature, 131, v)) && v == 5) {
        b.Set({{AreaP(8), 1, 99}, {AreaP(23), 5, 12}});
      }
      break;
    default: break;
  }
  return NavIsError(result) ? result : kNavOk;
}

}  // namespace

// Tells what the table says, before any rule has run. NavCoreDrawArea skips the whole object on
// kNavAreaNothing, so a new rule has no effect there until its class byte also has a row in
// MakeAreaDefaults.
int32_t NavAreaDefaultKind(uint8_t classByte) { return kAreaDefaults[classByte >> 2].Kind; }

// The result is still in tenths, despite the name: feet and fathoms are converted and cut toward
// zero, and any other unit comes back unchanged.
int32_t NavDepthTenthsToMetres(int32_t tenths, int32_t unitKind) {
  if (unitKind == kNavUnitFeet) return int32_t(std::trunc(double(tenths) / kNavFeetPerMetre));
  if (unitKind == kNavUnitFathoms) return int32_t(std::trunc(double(tenths) / kNavFathomsPerMetre));
  return tenths;
}

uint16_t NavAreaDepthColour(const NavDrawOptions& options, int32_t shallow, int32_t deep, int32_t unitKind) {
  // The order of these tests matters. A deep value of zero or less wins over everything, and a
  // limit of zero or less must leave before the division by 10 * s below.
  if (deep <= 0) return options.Roles[2];
  const int32_t s = options.DisplayFlagA;
  if (s <= 0) return options.Roles[5];
  if (shallow >= kNavNoDepth) return options.Roles[3];
  const int32_t dm = NavDepthTenthsToMetres(shallow, unitKind);
  if (dm >= 10 * s) return options.Roles[5];
  // n of 1 or less (a zero or negative depth) would take ln of 0 or less.
  const int64_t n = int64_t(dm) * 20 / (10 * s);
  const double f = n > 1 ? std::log(double(n)) / std::log(20.0) : 0.0;
  if (shallow == 0 || n <= 1 || !std::isfinite(f)) return options.Roles[3];
  const uint16_t a = options.Roles[3], b = options.Roles[4];
  const auto mix = [f](int32_t x, int32_t y) { return int32_t(double(x) + f * double(y - x)); };
  // Blends each RGB565 channel from role 3 towards role 4 on an eight-bit scale, then cuts it
  // back. Red 10 and 20 with f = 0.77 become 80 and 160, mix to 141 and give 17.
  const int32_t red = mix((a >> 11) * 8, (b >> 11) * 8) / 8;
  const int32_t green = mix(((a >> 5) & 63) * 4, ((b >> 5) & 63) * 4) / 4;
  const int32_t blue = mix((a & 31) * 8, (b & 31) * 8) / 8;
  return uint16_t((std::clamp(red, 0, 31) << 11) | (std::clamp(green, 0, 63) << 5) | std::clamp(blue, 0, 31));
}

uint32_t NavCoreAreaStyle(const NavChartContext& chart, const NavFeatureRecord& feature, uint8_t classByte,
                          const NavObjectRecord* depths, NavAreaStyle& style, const NavDrawOptions& options,
                          const NavTextTable* texts) {
  // Works in stages: table default, class rule, depth shading, then resolving colours. The
  // caller's style is written only after the rule succeeds, so an error leaves it untouched.
  tAreaBuild b = AreaDefault(classByte);
  const uint32_t result = AreaApplyRule(chart, feature, classByte, options, texts, b);
  if (NavIsError(result)) return result;
  // Held apart from the build until the layers are resolved, then written over the first one. A
  // depth colour equal to role 5 removes the fill instead, which can leave feature class 46 with
  // only its outline.
  std::optional<uint16_t> shade;
  if (classByte == 38 && depths != nullptr && b.LayerCount > 0) {
    const uint16_t colour = NavAreaDepthColour(options, depths->Value1, depths->Value2, depths->UnitKind);
    if (colour == options.Roles[5])
      b.LayerCount = 0;
    else
      shade = colour;
  }
  style = NavAreaStyle{};
  style.OutlineCount = uint8_t(b.OutlineCount);
  if (b.OutlineCount > 0) {
    tAreaColour c = b.Outline;
    // In colour scheme 2 an outline in palette colour 0 switches to 23. The test is on the source,
    // so role and fixed colours are left alone, as are fill layers and feature class 17.
    if (options.ColourScheme == 2 && feature.FeatureClass != 17 && c.Source == tAreaSource::Palette &&
        c.Value == 0)
      c = AreaP(23);
    style.Outlines[0] = NavStrokeLayer{AreaResolve(options, c), b.Dash, 0, b.Width, kNavModeReplace};
  }
  style.LayerCount = uint8_t(b.LayerCount);
  for (int32_t i = 0; i < b.LayerCount; ++i)
    style.Layers[size_t(i)] =
        NavFillLayer{AreaResolve(options, b.Layers[i].Colour), b.Layers[i].Set, b.Layers[i].Pattern};
  if (shade) style.Layers[0].Colour = *shade;
  // Derived from what was built, not from the default table, because rules may have added or
  // removed either part.
  style.Kind = style.OutlineCount == 0 ? (style.LayerCount == 0 ? kNavAreaNothing : kNavAreaFillOnly)
                                       : (style.LayerCount == 0 ? kNavAreaOutlineOnly : kNavAreaFillOutline);
  return kNavOk;
}

namespace {

void AreaSetStroke(NavRasterContext& c, const NavStrokeLayer& s) {
  // Strokes share the raster's fill style call: the pattern set is 0 and the dash goes where a
  // fill passes its pattern.
  NavRasterSetFillStyle(c, uint8_t(s.Mode), s.Width, s.Colour, 0, s.Dash);
}

}  // namespace

uint32_t NavCoreDrawArea(NavDrawContext& draw, const NavDrawOptions& options, NavChartContext& chart,
                         NavObjectRecord& object, int32_t& secondPass, const NavTextTable* texts) {
  const uint8_t classByte = object.ClassByte;
  if (NavAreaDefaultKind(classByte) == kNavAreaNothing) return kNavOk;
  NavRasterContext& c = draw.Raster;
  NavAreaFill& fill = *draw.Fill;
  NavRingBuffer& rings = *draw.Rings;
  NavDrawBuildOutlines(draw);
  NavFeatureRecord feature;
  for (;;) {
    uint32_t result =
        NavCoreNextFeature(chart, object, feature, kNavClipToView | kNavTestBand | kNavAbsolute);
    // The loop has no other way out than a return, so a normal end of the features also arrives
    // here as a status other than kNavOk and is passed on to the caller.
    if (result != kNavOk) return result;
    int32_t visible = 0;
    result = NavCoreFeatureLayerVisible(options, chart, feature, classByte, draw.LayerStates, visible);
    if (NavIsError(result)) return result;
    if (!visible) continue;
    NavAreaStyle style;
    result = NavCoreAreaStyle(chart, feature, classByte, &object, style, options, texts);
    if (NavIsError(result)) return result;
    if (style.Kind == kNavAreaNothing) continue;
    // Feature class 46 gets only its fill in this pass. The flag tells the caller that its outline
    // is still to be drawn; it is never reset here, so the caller has to clear it beforehand.
    if (feature.FeatureClass == 46) {
      secondPass = 1;
      if (style.Kind == kNavAreaOutlineOnly) continue;
      style.OutlineCount = 0;
      style.Kind = kNavAreaFillOnly;
    }
    // Edges and rings are gathered per feature, so both stores must be emptied first or the
    // previous area's shape would join this one.
    NavAreaBegin(fill, nullptr);
    rings.count = 0;
    rings.ends[0] = 0;
    // Taken after the change for feature class 46, since the callback and the steps below all
    // follow this value.
    const int32_t kind = style.Kind;
    result = NavDrawFeatureLines(draw, chart, object, feature, [&](int32_t flag) -> uint32_t {
      // line[0] counts the coordinates that follow, two per point: 8 means four points, and the
      // kept ring is 9 numbers long with its count. Flagged pieces still go into the fill, which
      // needs their edges, but are neither stroked nor kept. Outline-only areas are stroked at
      // once; with a fill, the rings wait so the outline lands on top.
      const int32_t* line = draw.Line.data();
      if (kind != kNavAreaOutlineOnly) {
        const uint32_t added = NavAreaAddChunk(fill, line + 1, line[0] / 2);
        if (NavIsError(added)) return added;
        if (kind == kNavAreaFillOutline && !flag) NavKeepRing(rings, line[0] + 1, line);
        return kNavOk;
      }
      if (flag) return kNavOk;
      AreaSetStroke(c, style.Outlines[0]);
      const uint32_t drawn = NavDrawLineInCells(draw);
      NavRasterResetStyle(c);
      return drawn;
    });
    if (NavIsError(result)) return result;
    if (kind == kNavAreaFillOutline || kind == kNavAreaFillOnly) {
      // The scan leaves the edges in place and only clears their count, so
      // each layer after the first scans the same table again.
      const int32_t edges = fill.edgeCount;
      for (int32_t i = 0; i < style.LayerCount; ++i) {
        const NavFillLayer& layer = style.Layers[size_t(i)];
        // Restores the count that the previous scan cleared and rewinds the scan state; without
        // this the second layer would find no edges.
        fill.edgeCount = edges;
        fill.nextPending = fill.activeCount = 0;
        NavRasterSetFillStyle(c, kNavModeReplace, 1, layer.Colour, layer.Set, layer.Pattern);
        result = (i == 0 ? NavAreaFillObject : NavAreaFillAgain)(fill, c, layer.Colour, draw.Outlines.data(),
                                                                 draw.OutlineCount);
        // The style is reset before the status is checked, so a failed fill does not leave its
        // colour and pattern set in the raster.
        NavRasterResetStyle(c);
        if (NavIsError(result)) return result;
      }
      fill.edgeCount = fill.nextPending = fill.activeCount = 0;
    }
    if (kind == kNavAreaFillOutline) {
      for (int32_t o = 0; o < style.OutlineCount; ++o) {
        AreaSetStroke(c, style.Outlines[size_t(o)]);
        for (int32_t r = 0; r < rings.count; ++r) {
          // ends[r] is the offset in points at which ring r begins, at its leading count. An error
          // only breaks out of the ring loop, so the style reset below runs before the return.
          result = NavRasterPolylineInOutlines(c, rings.points + rings.ends[r], draw.Outlines.data(),
                                               draw.OutlineCount);
          if (NavIsError(result)) break;
        }
        NavRasterResetStyle(c);
        if (NavIsError(result)) return result;
      }
    }
  }
}

}  // namespace Orvane
