/*
 * Draws the point features of one chart object: soundings as numbers, the others as a symbol with
 * optional text. NavCoreDrawPoint walks the features, drops those that are hidden or outside the
 * cell's rectangles, and hands the rest to NavCoreDrawSounding or NavCoreChoosePointSymbol. The
 * choice goes by base class, first through the rules for chart modes 3 and 4 and then, if those
 * leave it open, through the general ones. Lights are gathered in lists across successive
 * features, so features must be chosen in reading order. Pixel positions stay unturned for the
 * cell test and the label anchor, and are turned with the view before drawing.
 */
#include "chartlib/core/NavPoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "chartlib/NavView.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavLabels.h"
#include "chartlib/core/NavLines.h"
#include "chartlib/core/NavNumber.h"
#include "chartlib/core/NavSymbols.h"
#include "chartlib/core/NavVisibility.h"
#include "kernel/Maths.h"

namespace Orvane {
namespace {

// The sounding class is compared with an object's base class, the two that follow with a feature's
// own class. The last one is an index into the draw context's layer states.
constexpr int32_t kSoundingClass = 140;
constexpr uint8_t kSectorLight = 71;
constexpr uint8_t kPictureFeature = 215;
constexpr int32_t kSectorLayer = 9;

// The default symbol of each base class / 4 (set 52); 255 none.
constexpr std::array<uint8_t, 64> kDefaultPointSymbols = [] {
  // Slots without a row keep the no-symbol value. A base class is a byte, so divided by 4 it is at
  // most 63 and the lookup in ChooseAllModes stays inside the table.
  std::array<uint8_t, 64> t{};
  t.fill(kNavNoSymbol);
  const uint8_t rows[][2] = {{12, 0},   {16, 10},  {20, 2},   {28, 8},   {32, 9},   {48, 16},
                             {52, 10},  {60, 20},  {64, 21},  {68, 22},  {72, 10},  {80, 18},
                             {84, 37},  {88, 17},  {92, 0},   {96, 32},  {104, 10}, {112, 10},
                             {124, 1},  {128, 38}, {132, 10}, {136, 27}, {144, 49}, {148, 25},
                             {152, 10}, {160, 8},  {164, 10}, {168, 19}, {172, 12}};
  for (const auto& r : rows) t[r[0] / 4] = r[1];
  return t;
}();

// Attribute reads for one feature: a missing value (or one the feature's
// class does not carry) takes the rule's missing branch; a reader error is
// kept and ends the choice.
struct tAttrs {
  const NavChartContext& chart;
  const NavFeatureRecord& feature;
  // The first reader error sticks. The choice functions run on with their missing branches and
  // hand this back at the end, so a rule need not test each read.
  uint32_t error = kNavOk;
  // Shared by all reads: the next one overwrites it, so a rule must finish with a value before it
  // asks for another attribute.
  NavAttributeValue value;

  bool Get(uint16_t code) {
    const uint32_t r = NavCoreGetAttribute(chart, feature, value, code);
    if (r == kNavOk) return true;
    // An attribute that is not in the table or not found is an ordinary absence, even where its
    // code counts as an error, and must not stop the drawing.
    if (NavIsError(r) && r != kNavAttributeNotInTable && r != kNavAttributeNotFound && error == kNavOk)
      error = r;
    return false;
  }
  // The reader's answer that the attribute holds no value.
  bool GetOrUndefined(uint16_t code, bool& undefined) {
    const uint32_t r = NavCoreGetAttribute(chart, feature, value, code);
    // Tells an attribute that is present without a value from one that is absent. Both answer
    // false, but ChooseLight still treats the first as a sector limit.
    undefined = r == kNavAttributeUndefined;
    if (r == kNavOk) return true;
    if (NavIsError(r) && r != kNavAttributeNotInTable && r != kNavAttributeNotFound && error == kNavOk)
      error = r;
    return false;
  }
  int32_t First(uint16_t code, int32_t missing = kNavMissingValue) {
    if (!Get(code)) return missing;
    // A list gives its first byte and an empty list counts as missing. Other kinds are converted
    // to a number and lose their fraction.
    if (value.Kind == kNavValueList) return value.Value > 0 ? value.Payload[0] : missing;
    return int32_t(NavAttributeNumber(value));
  }
  double Number(uint16_t code, double missing) { return Get(code) ? NavAttributeNumber(value) : missing; }
  NavByteList List(uint16_t code) {
    NavByteList out;
    if (!Get(code)) return out;
    // A list is cut to 15 values, an enum becomes a list of one, and any other kind gives an empty
    // list, as a missing attribute does.
    if (value.Kind == kNavValueList) {
      out.Count = int32_t(std::min<uint32_t>(value.Value, 15));
      std::copy_n(value.Payload.begin(), out.Count, out.Values.begin());
    } else if (value.Kind == kNavValueEnum) {
      out.Count = 1;
      out.Values[0] = uint8_t(value.Value);
    }
    return out;
  }
};

void SetSymbol(NavPointChoice& c, uint8_t set, uint8_t index) {
  c.Symbol = NavSymbolRef{set, index, 1, 1};
  c.HotX = c.HotY = 0;
  // The hot spot falls back to the symbol's origin when there is no symbol or the lookup fails, so
  // no offset of an earlier feature survives in the reused choice.
  if (index != kNavNoSymbol && !NavCoreSymbolHotSpot(set, index, c.HotX, c.HotY)) c.HotX = c.HotY = 0;
}
void NoSymbol(NavPointChoice& c) { SetSymbol(c, 52, kNavNoSymbol); }
void FromAid(NavPointChoice& c, const NavSymbolChoice& s) {
  c.Symbol = s.Symbol;
  c.HotX = s.HotX;
  c.HotY = s.HotY;
}

void SetText(NavPointChoice& c, const char* text, int32_t font) {
  // strncpy writes no terminator when the text fills the limit, so the next line sets one. The
  // buffer must therefore hold one character more than kNavPointTextChars.
  std::strncpy(c.Text.data(), text, kNavPointTextChars);
  c.Text[kNavPointTextChars] = 0;
  c.TextOn = c.Text[0] != 0 ? 1 : 0;
  c.Font = font;
}

bool TextById(const NavTextTable* texts, uint32_t id, NavPointChoice& c) {
  c.Text[0] = 0;
  if (texts == nullptr) return false;
  // Goes in as the room in the buffer and is then used as the text's length. The clamp below keeps
  // the terminator inside the buffer whatever comes back.
  int32_t length = kNavPointTextChars;
  if (NavCoreGetText(id, *texts, c.Text.data(), length) != kNavOk) {
    c.Text[0] = 0;
    return false;
  }
  c.Text[size_t(std::clamp(length, 0, kNavPointTextChars))] = 0;
  return c.Text[0] != 0;
}

// Chart modes 3 and 4: true when the class is decided here.
bool ChooseModes34(uint8_t base, uint8_t f, tAttrs& a, NavPointChoice& c) {
  // True also covers the decision to show nothing, in which case the general rules are not asked.
  // A base class not listed here answers false and goes on to ChooseAllModes.
  switch (base) {
    case 60:
      if (f == 77) {
        const NavByteList l = a.List(37);
        // Matches a pair in either order, so 2, 12 and 12, 2 choose the same symbol.
        auto has = [&](uint8_t x, uint8_t y) {
          return (l.Values[0] == x && l.Values[1] == y) || (l.Values[0] == y && l.Values[1] == x);
        };
        if (l.Count == 1) {
          const uint8_t v = l.Values[0];
          if (v == 2 || v == 12)
            SetSymbol(c, 61, 82);
          else if (v == 11)
            SetSymbol(c, 61, 16);
          else if (v == 13)
            SetSymbol(c, 61, 84);
          else if (v == 14 || v == 17)
            SetSymbol(c, 61, 83);
          else if (v == 18)
            SetSymbol(c, 52, 24);
          else
            SetSymbol(c, 52, 20);
        } else if (l.Count == 2 && has(2, 12)) {
          SetSymbol(c, 61, 82);
        } else if (l.Count == 2 && has(14, 17)) {
          SetSymbol(c, 61, 83);
        } else {
          // An empty list, three or more values and unlisted pairs all end at the general symbol.
          SetSymbol(c, 52, 20);
        }
      } else if (f == 132) {
        if (a.First(63) == 4)
          SetSymbol(c, 61, 72);
        else
          SetSymbol(c, 52, 20);
      } else {
        SetSymbol(c, 52, 20);
      }
      return true;
    case 112:
      if (f == 75) {
        if (a.Get(109))
          SetSymbol(c, 61, 72);
        else
          SetSymbol(c, 52, 10);
      } else {
        NoSymbol(c);
      }
      return true;
    case 116:
      if (f == 120 && a.Get(52) && NavAttributeLists(a.value, 5))
        SetSymbol(c, 61, 85);
      else
        NoSymbol(c);
      return true;
    case 172:
      // The set and the index are chosen by two parallel chains that must stay in step: 39 gives
      // 61/87, 114 gives 61/86, 156 gives 61/89, and the rest give 52/12.
      SetSymbol(c,
                f == 39    ? 61
                : f == 114 ? 61
                : f == 156 ? 61
                           : 52,
                f == 39    ? 87
                : f == 114 ? 86
                : f == 156 ? 89
                           : 12);
      return true;
    case 192: {
      // Blank is set first, so a kind or value that matches none of the tests below leaves no
      // symbol.
      NoSymbol(c);
      if (f != 216) return true;
      const int32_t kind = a.First(257);
      if (kind == 1 && a.Get(230)) {
        auto any = [&](std::initializer_list<uint8_t> set) {
          for (uint8_t v : set)
            if (NavAttributeLists(a.value, v)) return true;
          return false;
        };
        // The order of the groups is a priority: a list holding both 6 and 8 takes symbol 74,
        // because the first group that matches wins.
        if (any({6, 12, 13, 15, 16, 18}))
          SetSymbol(c, 61, 74);
        else if (any({8, 10, 14}))
          SetSymbol(c, 61, 75);
        else if (any({2, 3, 4, 11}))
          SetSymbol(c, 61, 76);
        else if (any({5, 9, 17}))
          SetSymbol(c, 61, 77);
        else if (any({7}))
          SetSymbol(c, 61, 78);
      } else if (kind == 3) {
        // Slot 0 is a filler so that the value itself is the index: 1 gives 72 and 17 gives 63.
        // The range test below keeps other values out.
        static constexpr uint8_t kOf256[18] = {0,  72, 56, 57, 70, 71, 64, 65, 66,
                                               67, 68, 69, 58, 59, 60, 61, 62, 63};
        const int32_t v = a.First(256);
        if (v >= 1 && v <= 17) SetSymbol(c, 61, kOf256[v]);
      }
      return true;
    }
    case 196:
      if (f == 217)
        SetSymbol(c, 61, 79);
      else
        NoSymbol(c);
      return true;
    default: return false;
  }
}

// Style 1 uses one symbol for the whole class and styles other than 1 and 2 show nothing. Style 2
// looks at the feature class and its attributes, and falls back to symbol 21 for a class that has
// no case.
void ChooseClass64(uint8_t f, int32_t style, tAttrs& a, NavPointChoice& c) {
  if (style == 1) return SetSymbol(c, 52, 21);
  if (style != 2) return NoSymbol(c);
  const int32_t a89 = a.First(89);
  const bool a2021 = a89 >= 20 && a89 <= 21, a2931 = a89 >= 29 && a89 <= 31;
  int32_t index = 21;
  switch (f) {
    case 19:
      index = a2021 ? 4 : (a89 >= 22 && a89 <= 25) ? 42 : (a89 >= 26 && a89 <= 27) ? 28 : a89 == 35 ? 43 : 2;
      break;
    case 57: index = 15; break;
    case 76:
      switch (a.First(36)) {
        // Returns at once because this symbol comes from set 50, while the shared call at the end
        // uses set 52.
        case 1: return SetSymbol(c, 50, 152);
        case 2: index = 7; break;
        case 3: index = 5; break;
        case 4: index = 11; break;
        case 5: index = 14; break;
        case 6: index = 13; break;
        case 7: index = a2931 ? 29 : 30; break;
        case 9:
        case 10:
        case 12:
        case 13: index = 25; break;
        case 15: index = a2021 ? 4 : 21; break;
        // Attribute 89 refines the choice: 20 gives symbol 4, 30 gives 46, and a value outside
        // both ranges gives 47.
        case 17: index = a2021 ? 4 : a2931 ? 46 : 47; break;
        case 18: index = 51; break;
        case 19: index = 50; break;
        case 20: index = a2021 ? 4 : (a89 >= 26 && a89 <= 27) ? 28 : 21; break;
        default: index = 21; break;
      }
      break;
    case 107: {
      const int32_t a48 = a.First(48);
      index = (a48 == 1 || a48 == 2) ? 24 : a48 == 5 ? 13 : a48 == 8 ? 43 : a48 == 9 ? 50 : 41;
      break;
    }
    case 128: {
      const int32_t a59 = a.First(59);
      index = a59 == 2 ? 44 : a59 == 3 ? 47 : a59 == 4 ? 48 : 43;
      break;
    }
    default: break;
  }
  SetSymbol(c, 52, uint8_t(index));
}

void ChooseClass104(uint8_t f, const NavDrawOptions& o, float scale, tAttrs& a, NavPointChoice& c) {
  const bool big = scale <= 0.5f || o.SymbolSize == 2;
  if (o.SymbolStyle == 1) {
    SetSymbol(c, 52, f == 94 ? 26 : 10);
    return;
  }
  if (o.SymbolStyle != 2) return NoSymbol(c);
  if (f != 94) return SetSymbol(c, 52, 10);
  // The set and the index column must agree: set 57 goes with the s column and set 50 with b. This
  // condition is the reverse of the one for big, so a change to one needs the same change to the
  // other.
  const uint8_t set = o.SymbolSize != 2 && scale > 0.5f ? 57 : 50;
  const int32_t a39 = a.First(39), a2 = a.First(2), a72 = a.First(72);
  struct tRow {
    int32_t a2, a72;
    uint8_t b, s;
  };
  // Each row gives the symbol for a pair of attributes 2 and 72, with s four below b throughout.
  // The fallback pair 138 and 134 keeps the same distance.
  static constexpr tRow kRows[] = {
      {2, 2, 57, 53},   {2, 3, 54, 50},   {2, 4, 55, 51},   {2, 6, 56, 52},   {2, 7, 59, 55},
      {2, 8, 58, 54},   {6, 2, 34, 30},   {6, 3, 31, 27},   {6, 4, 32, 28},   {6, 6, 33, 29},
      {6, 7, 36, 32},   {6, 8, 35, 31},   {7, 3, 135, 131}, {7, 4, 136, 132}, {7, 6, 137, 133},
      {7, 7, 140, 136}, {7, 8, 139, 135},
  };
  uint8_t index = big ? 138 : 134;
  // The table counts only when attribute 39 is 7. With attribute 2 at 2 and attribute 72 at 3, the
  // big form is symbol 54 of set 50 and the small one symbol 50 of set 57.
  if (a39 == 7)
    for (const tRow& r : kRows)
      if (r.a2 == a2 && r.a72 == a72) index = big ? r.b : r.s;
  SetSymbol(c, set, index);
}

void ChooseClass148(uint8_t f, const NavDrawOptions& o, const NavTextTable* texts, tAttrs& a,
                    NavPointChoice& c) {
  if (f == 117) {
    const double d = a.Number(110, 0.0);
    const int32_t kind = a.First(136);
    uint8_t index = 0;
    if (kind == 3) {
      // Sixteen steps of 22.5 degrees map to symbols 1 to 16: 45 degrees gives 1 + 2 = 3. A
      // direction outside 0 to 360 shows no symbol, while a missing one was read as 0 and gives
      // symbol 1.
      index = d >= 0.0 && d < 360.0 ? uint8_t(1 + int32_t(d / 22.5)) : kNavNoSymbol;
    } else if (kind == 4) {
      // Opposite directions share a symbol here, so the angle is first reduced to a half turn: 225
      // becomes 45 and gives 17 + 2 = 19. The results run from 17 to 24.
      index = d >= 0.0 && d < 360.0 ? uint8_t(17 + int32_t(std::fmod(d, 180.0) / 22.5)) : kNavNoSymbol;
    }
    SetSymbol(c, 56, index);
  } else {
    SetSymbol(c, 56, 25);
  }
  // The text is independent of the symbol, so it can appear even where the direction was out of
  // range. When the attribute or its text is missing, the choice stays without text.
  if (a.Get(74) && TextById(texts, a.value.Value, c)) {
    c.TextOn = 1;
    c.Font = o.SymbolSize == 2 ? 4 : 1;
  }
}

void ChooseClass188(uint8_t f, int32_t mode, tAttrs& a, NavPointChoice& c) {
  NoSymbol(c);
  if (f != 214 || !a.Get(204)) return;
  const int32_t v = int32_t(NavAttributeNumber(a.value));
  // The first table covers 55 to 93 and applies in modes 3 and 4 alone, so in other modes those
  // values show nothing. Both tables are indexed from the low end of their range: 55 reads k61[0]
  // and 1 reads k60[0].
  if ((mode == 3 || mode == 4) && v >= 55 && v <= 93) {
    static constexpr uint8_t k61[39] = {8,  35, 20, 28, 22, 20, 29, 6,  10, 9,  32, 27, 13,
                                        37, 25, 5,  36, 26, 31, 27, 7,  15, 23, 16, 11, 34,
                                        18, 18, 18, 30, 17, 21, 19, 12, 14, 33, 11, 11, 24};
    SetSymbol(c, 61, k61[v - 55]);
    return;
  }
  if (v >= 1 && v <= 53) {
    static constexpr uint8_t k60[53] = {14, 14, 1,  27, 27, 26, 22, 8, 8,  8,  8,  21, 8,  0,  17, 17, 17, 22,
                                        25, 25, 11, 1,  24, 24, 10, 1, 3,  3,  3,  3,  16, 5,  18, 4,  4,  2,
                                        6,  6,  7,  23, 23, 13, 12, 1, 15, 15, 15, 19, 28, 20, 9,  20, 8};
    SetSymbol(c, 60, k60[v - 1]);
  }
}

// The picture's turn in 16 steps of 22.5 degrees against the view.
uint8_t PictureIndex(double attr, double rotationRadians) {
  // The view angle is cut to whole degrees before it is subtracted.
  const int32_t g = int32_t(rotationRadians * 180.0 / kPi);
  double angle = attr - g;
  // A view angle past the half turn counts as its negative equivalent: attribute 10 in a view
  // turned by 350 gives -340 + 360 = 20.
  if (g > 180) angle += 360.0;
  if (angle < 0) angle = 360.0 - std::fabs(angle);
  if (angle >= 360.0) angle = std::fmod(angle, 360.0);
  // Angles below 22.5 take picture 0. Larger ones are rounded to the nearest step, and the
  // remainder by 16 brings the top back round: 350 gives 361.25 / 22.5, so 16, which becomes 0.
  if (angle == 360.0 || angle < 22.5) return 0;
  return uint8_t(int32_t(std::floor((angle + 11.25) / 22.5)) % 16);
}

// A code without an abbreviation gives an empty string, which SetText stores as no text.
const char* SeabedText(int32_t v) {
  switch (v) {
    case 1: return "M";
    case 2: return "Cy";
    case 3: return "Si";
    case 4: return "S";
    case 5: return "St";
    case 6: return "G";
    case 7: return "P";
    case 8: return "Cb";
    case 9:
    case 11:
    case 18: return "R";
    case 14: return "Co";
    case 17: return "Sh";
    default: return "";
  }
}

NavAidSummary SummaryOf(const NavLightEntry& e) {
  NavAidSummary s;
  s.Colours = e.Colours.Values;
  s.ColourCount = e.Colours.Count;
  s.Catras = e.A51;
  s.Topshp = e.A135;
  s.Marsys = e.A103;
  s.Boyshp = e.A2;
  s.Bcnshp = e.A1;
  s.Catcam = e.A11;
  return s;
}

// The class of the aid or structure that carries the lights of a position
// (the sector light itself when none was read before it).
uint8_t CarrierClass(const NavLightLists& lights) {
  for (int32_t i = 0; i < lights.LightCount; ++i) {
    const uint8_t f = lights.Lights[size_t(i)].FeatureClass;
    if (NavIsAidClass(f) || NavIsLightStructure(f)) return f;
  }
  return kSectorLight;
}

uint16_t PaletteColour(const NavDrawOptions& o, int32_t i) {
  // An index outside the palette takes the nearest end instead of reading past the array.
  return o.Palette[size_t(std::clamp(i, 0, kNavPaletteColours - 1))];
}

uint32_t DrawSectors(NavDrawContext& draw, const NavDrawOptions& o, const NavLightLists& lights, int32_t x,
                     int32_t y) {
  NavRasterContext& c = draw.Raster;
  // The arcs turn with the chart: a positive view angle turns the picture
  // clockwise (y upward), so it comes off the arcs' counter-clockwise angles.
  const double r = -draw.View.Projection.Angle;
  uint32_t result = kNavOk;
  for (int32_t i = 0; i < lights.SectorCount; ++i) {
    const NavSectorEntry& e = lights.Sectors[size_t(i)];
    // Entries without the flag were already given a flare symbol by ChooseLight and have no arc.
    if (!e.SectorFlag) continue;
    const double p = e.Limit1, q = e.Limit2;
    const uint8_t vis = e.Visibility.First();
    if (vis == 3 || vis == 7 || vis == 8) {
      NavRasterSetFillStyle(c, kNavModeReplace, 1, PaletteColour(o, 14), 0, 2);
      NavRasterSetThickLines(c, 1);
    } else {
      const uint8_t k = e.Colours.First();
      const int32_t colour = (k == 1 || k == 6) ? 17 : k == 3 ? 15 : k == 4 ? 16 : 19;
      NavRasterSetFillStyle(c, kNavModeReplace, 2, PaletteColour(o, colour), 0, 0);
      NavRasterSetThickLines(c, 1);
    }
    NavRasterMoveTo(c, x, y);
    // Equal limits, or one still at -1, cannot bound an arc, so a whole circle is drawn as two
    // half turns. The position is set again in between because each arc is placed relative to it.
    if (p == q || p == -1.0 || q == -1.0) {
      result = NavRasterArc(c, 30, 0, 0.0, kPi, 30);
      if (!NavIsError(result)) {
        NavRasterMoveTo(c, x, y);
        result = NavRasterArc(c, 30, 0, kPi, kTwoPi, 30);
      }
      // The style is put back before the error is looked at, so a failed arc does not leave its
      // fill and thick lines to later drawing. The arc and the limit lines below do the same.
      NavRasterResetStyle(c);
      NavRasterSetThickLines(c, 0);
      if (NavIsError(result)) return result;
      continue;
    }
    // A limit is a clockwise bearing, reversed by 180 degrees, and 90 minus it gives the
    // counter-clockwise angle the arc needs. That swaps the ends, so the arc starts from the
    // second limit: limits 0 and 90 become -180 to -90 before the view's turn is added.
    const double a = (90.0 - (q + 180.0)) * kPi / 180.0 + r;
    const double b = (90.0 - (p + 180.0)) * kPi / 180.0 + r;
    int32_t radius = 60;
    const double width = NavSectorWidth(p, q);
    for (int32_t j = 0; j < lights.SectorCount; ++j) {
      const NavSectorEntry& other = lights.Sectors[size_t(j)];
      if (j == i || !other.SectorFlag) continue;
      const bool overlap = NavAngleInSector(p, other.Limit1, other.Limit2) ||
                           NavAngleInSector(q, other.Limit1, other.Limit2) ||
                           NavAngleInSector(other.Limit1, p, q) || NavAngleInSector(other.Limit2, p, q);
      // A sector that overlaps a wider one moves out from radius 60 to 90, so the two arcs do not
      // lie on each other. Overlapping sectors of equal width both stay at 60.
      if (overlap && width < NavSectorWidth(other.Limit1, other.Limit2)) radius = 90;
    }
    // The arc starts at its centre's offset from the current position.
    result = NavRasterArc(c, 0, 0, a, b, radius);
    NavRasterResetStyle(c);
    NavRasterSetThickLines(c, 0);
    if (NavIsError(result)) return result;
    NavRasterSetFillStyle(c, kNavModeReplace, 1, PaletteColour(o, 14), 0, 4);
    // Draws both edges of the sector as lines from 5 to 145 pixels from the light, well past
    // either arc radius.
    for (double angle : {a, b}) {
      const double cs = std::cos(angle), sn = std::sin(angle);
      NavRasterMoveTo(c, x + int32_t(std::lround(5 * cs)), y + int32_t(std::lround(5 * sn)));
      result = NavRasterLineTo(c, x + int32_t(std::lround(145 * cs)), y + int32_t(std::lround(145 * sn)));
      if (NavIsError(result)) break;
    }
    NavRasterResetStyle(c);
    if (NavIsError(result)) return result;
  }
  return kNavOk;
}

uint32_t ChooseLight(NavDrawContext& draw, const NavDrawOptions& o, float scale,
                     const NavFeatureRecord& feature, tAttrs& a, NavPointChoice& c, NavLightLists& lights,
                     NavFinePoint turned) {
  const uint8_t f = feature.FeatureClass;
  const bool big = scale <= 0.5f || o.SymbolSize == 2;
  if (f == kSectorLight) {
    // When the list is full the feature gets no symbol and is not recorded, so it has no arc
    // either. The list of other lights below is guarded the same way.
    if (lights.SectorCount >= kNavLightEntries) {
      NoSymbol(c);
    } else {
      NavSectorEntry& e = lights.Sectors[size_t(lights.SectorCount++)];
      // Clearing the lists resets their counts, so a slot can still hold an earlier light. It must
      // be blanked here because the limits and the flag are not set on every path.
      e = NavSectorEntry{};
      e.Colours = a.List(72);
      e.Kinds = a.List(35);
      e.Visibility = a.List(102);
      e.Nominal = a.Number(142, 0.0);
      // In any other layer state the limits are not read, so the light is shown by a flare symbol
      // instead of arcs.
      if (draw.LayerStates[kSectorLayer] == 2) {
        bool undefined1 = false, undefined2 = false;
        if (a.GetOrUndefined(122, undefined1)) e.Limit1 = NavAttributeNumber(a.value);
        if (a.GetOrUndefined(123, undefined2)) e.Limit2 = NavAttributeNumber(a.value);
        // A limit that is present without a value still makes this a sector. Its number then stays
        // at -1, which DrawSectors turns into a full circle.
        e.SectorFlag = (e.Limit1 != -1.0 || undefined1 || e.Limit2 != -1.0 || undefined2) ? 1 : 0;
      }
      if (!e.SectorFlag) {
        NavLightSummary light;
        light.Colour = e.Colours.First();
        light.Kind = e.Kinds.First();
        light.Range = float(e.Nominal);
        FromAid(c, NavLightFlareAtScale(CarrierClass(lights), light, o.SymbolStyle, o.SymbolSize, scale));
      } else if (o.SymbolStyle != 2) {
        SetSymbol(c, 52, 52);
      } else {
        bool onAid = false;
        // Looks at the lights and aids read so far, so the symbol depends on an aid coming before
        // its sector lights in the feature order.
        for (int32_t i = 0; i < lights.LightCount; ++i)
          onAid = onAid || NavIsAidClass(lights.Lights[size_t(i)].FeatureClass);
        if (onAid)
          SetSymbol(c, 52, 53);
        else if (scale > 0.5f && o.SymbolSize != 2)
          SetSymbol(c, 58, 4);
        else if (o.SymbolSize == 2 && scale <= 0.5f)
          SetSymbol(c, 54, 12);
        else
          SetSymbol(c, 58, 12);
      }
    }
  } else if (lights.LightCount >= kNavLightEntries) {
    NoSymbol(c);
  } else {
    NavLightEntry& e = lights.Lights[size_t(lights.LightCount++)];
    e.FeatureClass = f;
    e.Colours = a.List(72);
    e.A51 = uint8_t(a.First(51));
    e.A135 = uint8_t(a.First(135));
    e.A103 = uint8_t(a.First(103));
    e.A2 = uint8_t(a.First(2));
    e.A1 = uint8_t(a.First(1));
    e.A11 = uint8_t(a.First(11));
    FromAid(c, NavAidSymbolAtScale(f, SummaryOf(e), o.SymbolStyle, o.SymbolSize, scale));
  }
  (void)big;
  if (a.error != kNavOk) return a.error;
  // Hides the symbol alone: the entry is already in its list, and the sectors below are still
  // drawn.
  if (o.ThirdValue == 1) NoSymbol(c);
  // While the flag is set the lists carry over to the next feature. The first feature without it
  // draws all the gathered sectors and empties the lists, even if drawing failed. The arcs are
  // thus drawn before this feature's own symbol.
  if (feature.TagFlag) return kNavOk;
  const uint32_t drawn = DrawSectors(draw, o, lights, turned.X, turned.Y);
  lights.Clear();
  return drawn;
}

uint32_t ChooseLabel(const NavDrawContext& draw, const NavDrawOptions& o, const NavChartContext& chart,
                     const NavTextTable* texts, const NavFeatureRecord& feature, uint32_t secondValue,
                     NavFinePoint position, tAttrs& a, NavPointChoice& c) {
  const uint8_t f = feature.FeatureClass;
  const bool large = o.SymbolSize == 2;
  if (f == 201) {
    NoSymbol(c);
    if (secondValue == 208) {
      const int32_t t = a.First(199);
      if (t == 1)
        SetSymbol(c, 52, 40);
      else if (t == 2)
        SetSymbol(c, 52, 39);
      else if (t == 3)
        SetSymbol(c, 52, 35);
      else if (t == 5)
        SetSymbol(c, 52, 6);
    }
  } else {
    SetSymbol(c, 52, 10);
  }
  c.Text[0] = 0;
  c.TextOn = 0;
  // The text needs both attribute 109, which names it, and attribute 164, which places it. When
  // either is merely absent the answer is still kNavOk and the symbol is drawn alone.
  if (!a.Get(109) || !TextById(texts, a.value.Value, c)) return a.error;
  if (!a.Get(164)) {
    c.Text[0] = 0;
    return a.error;
  }
  const int32_t shift = chart.Zoom.LevelShift < 0 ? chart.Zoom.LevelShift : 0;
  // Placements are stored by level, counting down from the feature's highest. With HighLevel 12, a
  // shift of -1 and current level 9 the index is 2; a positive shift counts as 0. No entry for the
  // level means no text.
  const int32_t index = feature.HighLevel + shift - chart.CurrentLevel;
  if (a.value.Kind != kNavValueLevels || index < 0 || index >= int32_t(a.value.Value)) {
    c.Text[0] = 0;
    return kNavOk;
  }
  // A placement: E bit 0 the bold font, bit 1 absolute; the value's low and
  // high bytes the offsets x and y (signed); First the alignment.
  const NavLevelEntry entry = NavAttributeLevel(a.value, index);
  const bool bold = (entry.E & 1) != 0, absolute = (entry.E & 2) != 0;
  // The casts give the bytes their sign: 0xFB03 is x 3 and y -5. The large symbol size doubles
  // both, in step with its larger font.
  int32_t dx = int8_t(entry.Value & 0xFF), dy = int8_t((entry.Value >> 8) & 0xFF);
  c.Font = bold ? (large ? 5 : 2) : (large ? 4 : 1);
  if (large) dx *= 2, dy *= 2;
  NavFinePoint at = position;
  // A relative placement is moved by its alignment and the size of the text in the chosen font. An
  // absolute one starts at the feature's own pixel.
  if (!absolute) {
    const NavBitmapFont* font = NavRasterFontSlot(draw.Fonts ? draw.Fonts->slot[c.Font] : c.Font);
    NavBitmapFont none;
    NavCoreTextPosition(at, position, int32_t(std::strlen(c.Text.data())), font ? *font : none, entry.First);
  }
  // The anchor is kept unturned and the offsets apart from it, because NavCoreDrawPoint turns the
  // anchor with the view and then adds the offsets unturned.
  c.TextX = at.X;
  c.TextY = at.Y;
  c.LabelDx = dx;
  c.LabelDy = dy;
  if (c.Symbol.index == kNavNoSymbol) {
    c.HotX = dx;
    c.HotY = dy;
    c.TextOn = 0;
  } else if (c.Symbol.set == 52 && c.Symbol.index == 10) {
    // TextOn does not decide whether the label appears, since a nonempty Text does that in
    // NavCoreDrawPoint. It is passed on to the text drawing together with the colour.
    c.TextOn = 0;
  } else {
    c.TextOn = 1;
    const bool buoyLabel = c.Symbol.set == 52 && c.Symbol.index == 40 && o.ColourScheme != 2;
    c.TextColour = PaletteColour(o, buoyLabel ? 23 : 0);
  }
  return kNavOk;
}

uint32_t ChooseAllModes(NavDrawContext& draw, const NavDrawOptions& o, const NavChartContext& chart,
                        const NavTextTable* texts, const NavFeatureRecord& feature, uint8_t base,
                        uint32_t secondValue, float scale, NavFinePoint turned, tAttrs& a, NavPointChoice& c,
                        NavLightLists& lights, NavLabelLists* labels) {
  const uint8_t f = feature.FeatureClass;
  const int32_t style = o.SymbolStyle;
  const bool modes34 = o.ChartMode == 3 || o.ChartMode == 4;
  const bool large = o.SymbolSize == 2;
  const bool big = scale <= 0.5f || large;
  // Base classes with a function of their own either return its status or leave through break. The
  // shared return at the end then reports any reader error met on the way.
  switch (base) {
    // Passes the projected position rather than the turned one, because the label's anchor is
    // turned later, when it is drawn.
    case 16: return ChooseLabel(draw, o, chart, texts, feature, secondValue, feature.Projected, a, c);
    case 28:
      if (!a.Get(19)) {
        NoSymbol(c);
      } else if (style == 2 && f == 35) {
        const int32_t v = a.First(19);
        if (v == 1)
          SetSymbol(c, 52, 45);
        else if (v == 2)
          SetSymbol(c, 52, 31);
        else if (v == 3)
          SetSymbol(c, 52, 17);
        else if (v == 4)
          SetSymbol(c, 52, 1);
        else
          NoSymbol(c);
      } else if (style == 1 || style == 2) {
        SetSymbol(c, 52, 8);
      } else {
        NoSymbol(c);
      }
      break;
    case 32:
      if (modes34) {
        if (f == 4) {
          if (!a.Get(8))
            NoSymbol(c);
          else if (NavAttributeLists(a.value, 4))
            SetSymbol(c, 61, 80);
          else
            SetSymbol(c, 60, 0);
        } else if (f == 17) {
          SetSymbol(c, 61, 81);
        } else if (f == 18) {
          // The -1 stands for a missing attribute, which shows nothing, as opposed to a value
          // without a special symbol, which takes the general one.
          const int32_t v = a.First(10, -1);
          if (v < 0)
            NoSymbol(c);
          else
            SetSymbol(c, v == 11 ? 61 : 52, v == 11 ? 16 : 9);
        } else if (f == 108) {
          SetSymbol(c, 52, 17);
        } else if (f == 125) {
          const int32_t v = a.First(56, -1);
          if (v < 0)
            NoSymbol(c);
          else
            SetSymbol(c, v == 2 ? 61 : 60, v == 2 ? 80 : 0);
        } else {
          SetSymbol(c, 52, 9);
        }
      } else if (style == 2) {
        SetSymbol(c, 52, f == 108 ? 17 : 9);
      } else if (style == 1) {
        SetSymbol(c, 52, 9);
      } else {
        NoSymbol(c);
      }
      break;
    case 48:
      if (style == 2)
        SetSymbol(c, 52, f == 92 ? 23 : 16);
      else if (style == 1)
        SetSymbol(c, 52, 16);
      else
        NoSymbol(c);
      break;
    case 64: ChooseClass64(f, style, a, c); break;
    case 84:
      NoSymbol(c);
      if (modes34 && f == 138) {
        SetSymbol(c, 61, 88);
      } else if (f == 126) {
        const int32_t v = a.First(108, -1);
        // A code that has no abbreviation gives an empty text, so the feature then shows nothing
        // at all.
        if (v >= 0) SetText(c, SeabedText(v), large ? 4 : 1);
      } else if (f == 158) {
        SetText(c, "Wd", large ? 4 : 1);
      }
      break;
    case 88: return ChooseLight(draw, o, scale, feature, a, c, lights, turned);
    case 92: SetSymbol(c, big ? 55 : 53, o.ColourScheme == 2 ? (big ? 9 : 8) : 0); break;
    case 104: ChooseClass104(f, o, scale, a, c); break;
    case 124: {
      const int32_t v = a.First(151, 0);
      const bool s = large;
      const int32_t k = o.ColourScheme;
      // Set 55 holds the large forms one index above the small forms of set 53, and every branch
      // here keeps that distance: 2 and 1, 10 and 9, 4 and 3. This choice depends on the symbol
      // size but not on the view scale.
      int32_t index = s ? 2 : 1;
      if (v == 3)
        index = k == 2 ? (s ? 10 : 9) : (s ? 3 : 2);
      else if (v == 4)
        index = s ? 4 : 3;
      else if (v == 5)
        index = k == 2 ? (s && k == 2 ? 11 : 10) : (s ? 5 : 4);
      SetSymbol(c, s ? 55 : 53, uint8_t(index));
      break;
    }
    case 128:
      if (style == 2) {
        SetSymbol(c, 52, f == 27 ? 3 : f == 100 ? 33 : f == 123 ? 36 : (f == 129 || f == 130) ? 38 : 17);
      } else if (style == 1) {
        SetSymbol(c, 52, f == 100 ? 33 : 38);
      } else {
        NoSymbol(c);
      }
      break;
    case 136:
      if (f == 131) {
        if (a.First(62) == 12)
          SetSymbol(c, 52, 34);
        else
          NoSymbol(c);
      } else {
        SetSymbol(c, 52, 27);
      }
      break;
    case 148: ChooseClass148(f, o, texts, a, c); break;
    case 176:
      if (f == 159) {
        const int32_t v = a.First(70);
        // Unlike class 124, this one also takes the larger set when the view scale is 0.5 or less.
        // The condition in the SetSymbol call below must match it, as the indices of the two sets
        // differ by one.
        const bool t = scale > 0.5f && !large;
        int32_t index = t ? 5 : 6;
        if (v == 2)
          index = o.ColourScheme == 2 ? (t ? 11 : 12) : (t ? 6 : 7);
        else if (v == 5)
          index = t ? 7 : 8;
        SetSymbol(c, !large && scale > 0.5f ? 53 : 55, uint8_t(index));
      } else if (f == 213) {
        SetSymbol(c, 55, 6);
      } else {
        NoSymbol(c);
      }
      break;
    case 184: {
      // The label is offered for every feature of this base class, before the test for the picture
      // class, so a feature without a picture can still have one.
      const uint32_t added = NavAddPictureLabel(labels, chart, texts, feature, turned.X, turned.Y);
      if (NavIsError(added)) return added;
      NoSymbol(c);
      if (f != kPictureFeature) break;
      const bool present = a.Get(110);
      const double angle = present ? NavAttributeNumber(a.value) : 0.0;
      // Without the attribute the picture is the first one, whatever the view's turn.
      SetSymbol(c, 59, present ? PictureIndex(angle, draw.View.Projection.Angle) : 0);
      break;
    }
    case 188: ChooseClass188(f, o.ChartMode, a, c); break;
    default: {
      const uint8_t index = kDefaultPointSymbols[base / 4];
      if (index == kNavNoSymbol)
        NoSymbol(c);
      else
        SetSymbol(c, 52, index);
      break;
    }
  }
  return a.error;
}

}  // namespace

uint32_t NavCoreTextPosition(NavFinePoint& out, const NavFinePoint& p, int32_t length,
                             const NavBitmapFont& font, int32_t alignment) {
  const int32_t w = font.cellWidth * length, h = font.cellHeight, d = font.descent;
  // Centres the part of the cell above the descent. With cells 8 wide and 16 high, descent 4 and
  // five characters, alignment 4 gives x - 20 and y - 10.
  const int32_t middle = p.Y - (h - d) / 2 - d;
  // The codes go in rows of three for left, centred and right: 0 to 2 move by the full height, 3
  // to 5 to the middle, 6 to 8 not at all and 9 to 11 by the descent. Code 6 and unknown codes
  // keep the point itself through the default.
  switch (alignment) {
    case 0: out = {p.X, p.Y - h}; break;
    case 1: out = {p.X - w / 2, p.Y - h}; break;
    case 2: out = {p.X - w, p.Y - h}; break;
    case 3: out = {p.X, middle}; break;
    case 4: out = {p.X - w / 2, middle}; break;
    case 5: out = {p.X - w, middle}; break;
    case 7: out = {p.X - w / 2, p.Y}; break;
    case 8: out = {p.X - w, p.Y}; break;
    case 9: out = {p.X, p.Y - d}; break;
    case 10: out = {p.X - w / 2, p.Y - d}; break;
    case 11: out = {p.X - w, p.Y - d}; break;
    default: out = p; break;
  }
  return kNavOk;
}

uint32_t NavCoreDrawSounding(int32_t x, int32_t y, uint16_t colour, double value, int32_t unitKind,
                             const NavDrawOptions& options, NavDrawContext& draw) {
  // A value that is not a number has no digits to draw and is passed over without an error.
  if (!std::isfinite(value)) return kNavOk;
  const int32_t from = NavDepthUnitOfKind(unitKind);
  const int32_t to = NavDepthUnitOfDisplay(options.DepthUnit);
  // The limit is in metres; the value in the object's unit.
  const double limit = options.SoundingLimit >= 0.0 ? NavConvertDepth(options.SoundingLimit, kNavMetres, from)
                                                    : options.SoundingLimit;
  // A negative limit switches the test off. A sounding equal to the limit is still drawn; deeper
  // ones are left out without an error.
  if (limit >= 0.0 && limit < value) return kNavOk;
  NavSoundingParts parts;
  NavSoundingSplit(value, from, to, parts);
  NavSoundingRequest request;
  request.x = x;
  request.y = y;
  request.whole = parts.whole;
  // A decimal of -1 tells the label to draw none, which differs from a decimal of 0. A negative
  // sounding is marked by underlining.
  request.decimal = (parts.flags & kNavSoundingNoDecimal) != 0 ? -1 : parts.decimal;
  request.underline = (parts.flags & kNavSoundingNegative) != 0 ? 1 : 0;
  request.large = options.SymbolSize == 2 ? 2 : 0;
  NavRasterContext& c = draw.Raster;
  NavRasterSetDrawMode(c, kNavModeReplace);
  c.transparent = 1;
  NavRasterSetForeground(c, colour);
  const NavFontSlots slots;
  return NavCoreSoundingLabel(c, draw.Fonts ? *draw.Fonts : slots, request);
}

bool NavPointPixel(const NavDrawContext& draw, const NavChartContext& chart, const NavGeoPoint& point,
                   NavFinePoint& pixel) {
  const NavPixelTransform& t = draw.Transform;
  const double fine = 16384.0 * chart.MetresPerFineX;
  // The negated comparisons also catch values that are not numbers, which a plain test for zero or
  // less would let through to the division.
  if (!(fine > 0.0) || !(t.XScale > 0.0) || !std::isfinite(fine)) {
    // A transform without metres (cell units taken for metres).
    pixel = NavPixelFromCellFixed(t, point.X - chart.Cell.X0, point.Y - chart.Cell.Y0);
    return true;
  }
  NavViewExtent extent;
  // Metres per pixel, used for both axes. With 0.5 metres per fine unit, 16384 units are 8192
  // metres, and an XScale of 1024 gives 8 metres per pixel.
  const double m = fine / t.XScale;
  extent.MetresPerPixel = float(m);
  extent.X1 = NavRoundInt32(chart.Cell.X0 - (t.XOffset - 0.5) * m);
  extent.Y1 = NavRoundInt32(chart.Cell.Y0 - (t.YOffset - 0.5) * m);
  // The sum is formed in 64 bits and then saturated, so an extent near the end of the 32-bit range
  // cannot wrap round.
  extent.X2 = NavSaturateInt32(int64_t(extent.X1) + int64_t(std::ceil(draw.Raster.width * m)));
  extent.Y2 = NavSaturateInt32(int64_t(extent.Y1) + int64_t(std::ceil(draw.Raster.height * m)));
  return NavViewExtentToPixel(extent, point, pixel) == kNavOk;
}

uint32_t NavCoreChoosePointSymbol(NavDrawContext& draw, const NavDrawOptions& options,
                                  const NavChartContext& chart, const NavTextTable* texts,
                                  const NavFeatureRecord& feature, uint8_t classByte, NavFinePoint position,
                                  NavPointChoice& choice, NavLightLists& lights, uint32_t secondValue,
                                  NavLabelLists* labels) {
  // The caller reuses one choice for many features, so text left by the previous one must go
  // before any rule runs.
  choice.Text[0] = 0;
  choice.TextOn = 0;
  const uint8_t base = NavCoreBaseClass(classByte);
  NoSymbol(choice);
  // The turned position serves the label lists and the sector arcs. The symbol rules themselves do
  // not move the feature.
  NavFinePoint turned = position;
  if (NavDrawTurned(draw)) {
    const uint32_t r =
        NavTurnPoint(draw.View.Projection, position.X, position.Y, kNavTurnForward, turned.X, turned.Y);
    if (NavIsError(r)) return r;
  }
  const uint32_t added = NavAddLightLabel(labels, chart, texts, feature, turned.X, turned.Y);
  if (NavIsError(added)) return added;
  float scale = 1.0f;
  // Without a usable view scale the symbols are chosen as for full scale.
  if (NavCoreViewScale(chart, scale) != kNavOk) scale = 1.0f;
  tAttrs a{chart, feature};
  if (options.ChartMode == 3 || options.ChartMode == 4) {
    if (ChooseModes34(base, feature.FeatureClass, a, choice)) return a.error;
  }
  return ChooseAllModes(draw, options, chart, texts, feature, base, secondValue, scale, turned, a, choice,
                        lights, labels);
}

uint32_t NavCoreDrawPoint(NavDrawContext& draw, const NavDrawOptions& options, NavChartContext& chart,
                          const NavTextTable* texts, NavObjectRecord& object, NavLabelLists* labels) {
  NavRasterContext& c = draw.Raster;
  NavRasterSetDrawMode(c, kNavModeReplace);
  c.transparent = 1;
  c.transparentIndex = kNavSymbolTransparent;
  // Kept per thread: zeroing or allocating them for every object costs more
  // than drawing most points. Only their counts and first text byte matter.
  thread_local NavLightLists lightsStore;
  thread_local NavPointChoice choiceStore;
  NavLightLists* lights = &lightsStore;
  NavPointChoice* choice = &choiceStore;
  // The lists live on between objects. An earlier object may have ended on an error or on a
  // feature whose flag was still set, and its lights must not join this object's.
  lights->Clear();
  choice->Text[0] = 0;
  const uint8_t base = NavCoreBaseClass(object.ClassByte);
  const NavFontSlots defaultSlots;
  const NavFontSlots& fonts = draw.Fonts ? *draw.Fonts : defaultSlots;
  NavFeatureRecord feature;
  for (;;) {
    uint32_t result =
        NavCoreNextFeature(chart, object, feature, kNavClipToView | kNavTestBand | kNavAbsolute);
    if (result == kNavNoMoreFeatures) break;
    if (NavIsError(result)) return result;
    // An answer that is neither success nor an error ends the walk quietly, and what has been
    // drawn so far stands.
    if (result != kNavOk) break;
    int32_t visible = 0;
    result = NavCoreFeatureLayerVisible(options, chart, feature, object.ClassByte, draw.LayerStates, visible);
    if (NavIsError(result)) return result;
    if (!visible) continue;
    NavFinePoint pixel;
    NavPointPixel(draw, chart, feature.Point, pixel);
    // Must be set before the symbol is chosen: ChooseLabel places its text from this field and not
    // from the position argument.
    feature.Projected = pixel;
    bool inCell = false;
    // Tested with the unturned pixel, so the rectangles must be in the same unturned coordinates.
    // The count is capped at the array's size, and with no rectangles nothing is drawn.
    for (int32_t i = 0; i < std::min(draw.CellRects.Count, kNavCellRectangles) && !inCell; ++i)
      inCell = NavRectContainsPoint(draw.CellRects.Rects[size_t(i)], pixel.X, pixel.Y) != 0;
    if (!inCell) continue;
    // Opens the clip to the whole raster, so a symbol or label whose point lies inside the cell is
    // not cut off at the cell's edge.
    NavRasterSetClip(c, 0, 0, c.width, c.height);
    NavFinePoint turned = pixel;
    if (NavDrawTurned(draw)) {
      result = NavTurnPoint(draw.View.Projection, pixel.X, pixel.Y, kNavTurnForward, turned.X, turned.Y);
      if (NavIsError(result)) return result;
    }
    // Soundings need no symbol choice: the value goes straight to the number drawing, in the same
    // colour that other points use for their text by default.
    if (base == kSoundingClass) {
      result = NavCoreDrawSounding(turned.X, turned.Y, options.Roles[7], feature.ScaledValue, object.UnitKind,
                                   options, draw);
      if (NavIsError(result)) return result;
      continue;
    }
    // Set again for each feature because ChooseLabel may have replaced it in the shared choice.
    choice->TextColour = options.Roles[7];
    result = NavCoreChoosePointSymbol(draw, options, chart, texts, feature, object.ClassByte, pixel, *choice,
                                      *lights, object.SecondValue, labels);
    if (NavIsError(result)) return result;
    const NavPointChoice& ch = *choice;
    if (ch.Symbol.index != kNavNoSymbol && ch.Symbol.set != kNavNoSymbol) {
      std::array<uint16_t, 16> palette = kNavSymbolPalette;
      const uint16_t* saved = c.palette;
      const int32_t savedEntries = c.paletteEntries;
      if (feature.FeatureClass == kPictureFeature) {
        // Starts from the current palette, or from the symbol palette if none is set, and copies
        // at most 16 entries. A shorter palette leaves the symbol palette's colours in the
        // remaining slots.
        std::copy_n(saved ? saved : kNavSymbolPalette.data(),
                    std::min(savedEntries > 0 ? savedEntries : 16, 16), palette.begin());
        palette[10] = options.Roles[9];
        NavRasterSetPalette(c, palette.data(), 16);
      }
      result = NavCoreDrawSymbolAt(c, turned.X, turned.Y, ch.HotX, ch.HotY, ch.Symbol.set, ch.Symbol.index);
      // The substitute palette is a local array of this block, so the saved one must be back in
      // place before the error return as well as on the normal path.
      if (feature.FeatureClass == kPictureFeature) NavRasterSetPalette(c, saved, savedEntries);
      if (NavIsError(result)) return result;
    }
    // The text is drawn after the symbol and so lies over it. It does not need one: a feature
    // without a symbol can still show its text.
    if (ch.Text[0] != 0) {
      NavFinePoint at = turned;
      if (base == 16) {
        at = {ch.TextX, ch.TextY};
        if (NavDrawTurned(draw)) {
          // The anchor is turned first and the offsets are added afterwards, so a label keeps its
          // distance and direction on the screen at any view angle.
          result = NavTurnPoint(draw.View.Projection, ch.TextX, ch.TextY, kNavTurnForward, at.X, at.Y);
          if (NavIsError(result)) return result;
        }
        at.X += ch.LabelDx;
        at.Y += ch.LabelDy;
      }
      // The clamp keeps the font number inside the slot table.
      const NavTextStyle style{fonts.slot[std::clamp(ch.Font, 0, kNavBuiltInFonts - 1)], 1, 1};
      result = NavCoreDrawTextInColour(c, style, at.X, at.Y, ch.Text.data(), ch.TextColour, ch.TextOn != 0);
      if (NavIsError(result)) return result;
    }
  }
  return kNavOk;
}

}  // namespace Orvane
