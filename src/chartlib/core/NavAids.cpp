/*
 * Turns the attributes of an aid or a light into a symbol set, an index and a hot spot.
 * NavCoreAidSymbol and NavCoreLightFlare get the scale from the chart context and pass it to the
 * AtScale functions, which hold the rules and need no context. For aids, style 2 runs through Full
 * and style 1 through Plain; both ask SharedClass first and then decide by category, colours and
 * shape. Choice ends each path by pairing the symbol with its hot spot. Nothing is kept between
 * calls, and the tables are constant.
 */
#include "chartlib/core/NavAids.h"

#include <initializer_list>

#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavLines.h"
#include "chartlib/core/NavSymbols.h"

namespace Orvane {
namespace {

enum : uint8_t {
  kBcnCar = 5,
  kBcnIsd = 6,
  kBcnLat = 7,
  kBcnSaw = 8,
  kBcnSpp = 9,
  kBoyCar = 11,
  kBoyInb = 12,
  kBoyIsd = 13,
  kBoyLat = 14,
  kBoySaw = 15,
  kBoySpp = 16,
  kDayMar = 40,
  kFogSig = 56,
  kLitFlt = 72,
  kLitVes = 73,
  kRadLne = 109,
  kRadRfl = 110,
  kRadSta = 112,
  kRdoSta = 118,
  kRetRfl = 121,
  kRtpBcn = 124,
  kTopMar = 143,
};

// Shapes.
enum : uint8_t {
  kConical = 1,
  kCan = 2,
  kSpherical = 3,
  kPillar = 4,
  kSpar = 5,
  kBarrel = 6,
  kSuper = 7,
  kIce = 8
};
enum : uint8_t { kStake = 1, kTower = 3, kLattice = 4, kPile = 5, kCairn = 6, kBuoyant = 7 };

// A pair {variant A, variant B}.
struct tPair {
  uint8_t A, B;
};

// One aid with its picture size already settled, so that the rules below ask only about colours
// and variants. It refers to the caller's summary, which must outlive it.
struct tAid {
  const NavAidSummary& s;
  bool large;  // variant A
  // Past the last colour this gives 255, which equals no colour code, so a test such as a.c(1) ==
  // kNavGreen simply fails for an aid of one colour. ColourCount must stay within the 15 entries
  // of Colours.
  uint8_t c(int32_t i) const { return i < s.ColourCount ? s.Colours[size_t(i)] : kNavMissingValue; }
  bool Exactly(std::initializer_list<uint8_t> colours) const {
    return int32_t(colours.size()) == s.ColourCount && Starts(colours);
  }
  // Order counts, and further colours are allowed: 3, 4, 3 starts with {3, 4} but is not exactly
  // {3, 4}. The count is checked first, so the loop reads only colours that were set.
  bool Starts(std::initializer_list<uint8_t> colours) const {
    if (s.ColourCount < int32_t(colours.size())) return false;
    int32_t i = 0;
    for (uint8_t v : colours)
      if (s.Colours[size_t(i++)] != v) return false;
    return true;
  }
  uint8_t Pick(tPair p) const { return large ? p.A : p.B; }
};

// The beacons' shape rules shared by every category: stake, tower, lattice
// and cairn without colour.
bool PlainBeaconShape(const tAid& a, uint8_t& index) {
  // On false the index stays as the caller set it, which FullBeacon relies on to keep its choice
  // by colour.
  if (a.s.ColourCount != 0) return false;
  switch (a.s.Bcnshp) {
    case kStake: index = 18; return true;
    case kTower: index = a.Pick({23, 19}); return true;
    case kLattice: index = 17; return true;
    case kCairn: index = a.Pick({152, 137}); return true;
    default: return false;
  }
}

// The category and colours choose an index first, then the shape of a colourless beacon may
// replace it; 4 remains when no rule applies.
uint8_t FullBeacon(uint8_t f, const tAid& a) {
  uint8_t index = 4;
  switch (f) {
    case kBcnCar:
      if (a.Exactly({2, 6}))
        index = 9;
      else if (a.Exactly({6, 2}))
        index = 10;
      else if (a.Exactly({2, 6, 2}))
        index = 11;
      else if (a.Exactly({6, 2, 6}))
        index = 12;
      if (PlainBeaconShape(a, index)) return index;
      // For these two shapes Catcam can settle what the exact colours left open. Catcam 1 and 3
      // look at the first two colours only, so 2, 6, 1 with Catcam 1 moves from 4 to 9. When no
      // branch fits, the index from the exact colours stands.
      if (a.s.Bcnshp == kPile || a.s.Bcnshp == kBuoyant) {
        if (a.s.Catcam == 1 && a.c(0) == 2 && a.c(1) == 6)
          index = 9;
        else if (a.s.Catcam == 2 && a.Exactly({2, 6, 2}))
          index = 11;
        else if (a.s.Catcam == 3 && a.c(0) == 6 && a.c(1) == 2)
          index = 10;
        else if (a.s.Catcam == 4 && a.Exactly({6, 2, 6}))
          index = 12;
      }
      return index;
    case kBcnIsd: index = 13; break;
    case kBcnLat:
      // One red gives 1, red and green 15, red, green, red 7; any other sequence led by red gives
      // 4. Green mirrors this with 2, 16 and 8.
      if (a.c(0) == kNavRed)
        index = a.s.ColourCount == 1 ? 1 : a.Exactly({3, 4}) ? 15 : a.Exactly({3, 4, 3}) ? 7 : 4;
      else if (a.c(0) == kNavGreen)
        index = a.s.ColourCount == 1 ? 2 : a.Exactly({4, 3}) ? 16 : a.Exactly({4, 3, 4}) ? 8 : 4;
      break;
    case kBcnSaw: index = 14; break;
    default:  // kBcnSpp
      if (a.s.ColourCount == 1) {
        const uint8_t c = a.c(0);
        index = c == kNavYellow ? 3 : c == kNavGrey ? 6 : (c == kNavBrown || c == kNavOrange) ? 5 : 4;
      }
      break;
  }
  // The return value is not needed, as false leaves index alone. A colourless kBcnIsd stake goes
  // from 13 to 18 here, while a coloured one keeps 13.
  PlainBeaconShape(a, index);
  return index;
}

// Columns: conical, can, spherical, pillar, spar.
struct tBuoyRow {
  uint8_t Category;
  std::initializer_list<uint8_t> Colours;
  uint8_t Catcam;  // 0: any
  tPair Column[5];
};

// Variant A indexes set 50 and variant B set 57, where the same picture sits four places lower in
// these rows. The kBoyCar rows each have their own Catcam, which keeps {2, 6} apart from {2, 6, 2}
// where FullBuoy compares leading colours only.
const tBuoyRow kBuoyRows[] = {
    {kBoyCar, {2, 6}, 1, {{69, 65}, {46, 42}, {103, 99}, {86, 82}, {120, 116}}},
    {kBoyCar, {2, 6, 2}, 2, {{71, 67}, {48, 44}, {105, 101}, {88, 84}, {122, 118}}},
    {kBoyCar, {6, 2}, 3, {{70, 66}, {47, 43}, {104, 100}, {87, 83}, {121, 117}}},
    {kBoyCar, {6, 2, 6}, 4, {{72, 68}, {49, 45}, {106, 102}, {89, 85}, {123, 119}}},
    {kBoyIsd, {2, 3, 2}, 0, {{73, 69}, {50, 46}, {107, 103}, {90, 86}, {124, 120}}},
    {kBoySaw, {1, 3}, 0, {{74, 70}, {51, 47}, {108, 104}, {91, 87}, {125, 121}}},
    {kBoySaw, {3, 1}, 0, {{74, 70}, {51, 47}, {108, 104}, {91, 87}, {125, 121}}},
    {kBoyLat, {3}, 0, {{61, 57}, {38, 34}, {95, 91}, {78, 74}, {112, 108}}},
    {kBoyLat, {4}, 0, {{62, 58}, {39, 35}, {96, 92}, {79, 75}, {113, 109}}},
    {kBoyLat, {3, 4}, 0, {{75, 71}, {52, 48}, {109, 105}, {92, 88}, {126, 122}}},
    {kBoyLat, {4, 3}, 0, {{76, 72}, {53, 49}, {110, 106}, {93, 89}, {127, 123}}},
    {kBoyLat, {3, 4, 3}, 0, {{67, 63}, {44, 40}, {101, 97}, {84, 80}, {118, 114}}},
    {kBoyLat, {4, 3, 4}, 0, {{68, 64}, {45, 41}, {102, 98}, {85, 81}, {119, 115}}},
};

// Single-colour families; columns black, red, green, yellow, grey, brown or orange.
struct tSingleRow {
  uint8_t Category;
  std::initializer_list<uint8_t> Shapes;  // empty: every shape not listed before
  tPair Column[6];
};
// FullBuoy takes the first row that fits, so the kBoyInb row with the empty shape list must stay
// behind the can and barrel rows of that category, or it would hide them. A large yellow kBoySpp
// can takes row two, column 3: index 40.
const tSingleRow kSingleRows[] = {
    {kBoySpp, {kConical}, {{64, 60}, {61, 57}, {62, 58}, {63, 59}, {66, 62}, {65, 61}}},
    {kBoySpp, {kCan}, {{41, 37}, {38, 34}, {39, 35}, {40, 36}, {43, 39}, {42, 38}}},
    {kBoySpp, {kSpherical}, {{98, 94}, {95, 91}, {96, 92}, {97, 93}, {100, 96}, {99, 95}}},
    {kBoySpp, {kPillar}, {{81, 77}, {78, 74}, {79, 75}, {80, 76}, {83, 79}, {82, 78}}},
    {kBoySpp, {kSpar, kIce}, {{115, 111}, {112, 108}, {113, 109}, {114, 110}, {117, 113}, {116, 112}}},
    {kBoySpp, {kBarrel}, {{28, 24}, {25, 21}, {26, 22}, {27, 23}, {30, 26}, {29, 25}}},
    {kBoySpp, {kSuper}, {{132, 128}, {129, 125}, {130, 126}, {131, 127}, {134, 130}, {133, 129}}},
    {kBoyInb, {kCan}, {{57, 53}, {54, 50}, {55, 51}, {56, 52}, {59, 55}, {58, 54}}},
    {kBoyInb, {kBarrel}, {{34, 30}, {31, 27}, {32, 28}, {33, 29}, {36, 32}, {35, 31}}},
    {kBoyInb, {}, {{138, 134}, {135, 131}, {136, 132}, {137, 133}, {140, 136}, {139, 135}}},
};

// The column of kSingleRows for a colour. White and unlisted codes give -1, which FullBuoy turns
// into the category's default picture.
int32_t SingleColumn(uint8_t c) {
  switch (c) {
    case kNavBlack: return 0;
    case kNavRed: return 1;
    case kNavGreen: return 2;
    case kNavYellow: return 3;
    case kNavGrey: return 4;
    case kNavBrown:
    case kNavOrange: return 5;
    default: return -1;
  }
}

// There are three ways to a picture: a colourless buoy goes by shape alone, kBoySpp and kBoyInb
// look up a single colour in kSingleRows, and the other categories match their colour sequence in
// kBuoyRows. A buoy that fits no row gets the category's default pair.
uint8_t FullBuoy(uint8_t f, const tAid& a) {
  // This pair serves kBoyCar, which has no case of its own below.
  tPair def{77, 73};
  switch (f) {
    case kBoyIsd: def = {90, 86}; break;
    case kBoySaw: def = {91, 87}; break;
    case kBoyLat: def = {60, 56}; break;
    case kBoySpp: def = {111, 107}; break;
    case kBoyInb: def = {138, 134}; break;
    default: break;
  }
  const uint8_t shape = a.s.Boyshp;
  if (a.s.ColourCount == 0) {
    static constexpr tPair kPlain[8] = {{60, 56},   {37, 33}, {94, 90},   {77, 73},
                                        {111, 107}, {24, 20}, {128, 124}, {111, 107}};
    // The range check also catches a missing shape, which is 255 and would index far outside the
    // table.
    return shape >= 1 && shape <= 8 ? a.Pick(kPlain[shape - 1]) : a.Pick(def);
  }
  if (f == kBoySpp || f == kBoyInb) {
    const int32_t column = a.s.ColourCount == 1 ? SingleColumn(a.c(0)) : -1;
    if (column < 0) return a.Pick(def);
    for (const tSingleRow& row : kSingleRows) {
      if (row.Category != f) continue;
      bool match = row.Shapes.size() == 0;
      for (uint8_t s : row.Shapes) match = match || s == shape;
      if (match) return a.Pick(row.Column[column]);
    }
    return a.Pick(def);
  }
  int32_t column = shape >= kConical && shape <= kSpar ? shape - 1 : -1;
  // Lateral barrel, super and ice buoys borrow the conical column, so a small red barrel gets 57.
  // Other categories have no column for these shapes and take their default.
  if (column < 0 && f == kBoyLat && (shape == kBarrel || shape == kSuper || shape == kIce)) column = 0;
  if (column < 0) return a.Pick(def);
  for (const tBuoyRow& row : kBuoyRows) {
    if (row.Category != f) continue;
    if (row.Catcam != 0 && a.s.Catcam != row.Catcam) continue;
    // Lateral colours must match in full, otherwise the {3} row would also take 3, 4, 3. Cardinal
    // pillars and spars need only the leading colours: 2, 6, 2 with Catcam 1 gives a large pillar
    // 86, but a large conical buoy falls to the default 77.
    const bool exact = f == kBoyLat || (f == kBoyCar && column <= 2);
    if (exact ? a.Exactly(row.Colours) : a.Starts(row.Colours)) return a.Pick(row.Column[column]);
  }
  return a.Pick(def);
}

// Several shape codes share a picture, and the first colour matters only for some of them. An
// unlisted or missing shape takes the same pair as shape 5 without red or green.
uint8_t FullTopmark(const tAid& a) {
  const uint8_t c1 = a.c(0);
  switch (a.s.Topshp) {
    case 1:
    case 24:
      return a.Pick(c1 == kNavRed ? tPair{176, 153} : c1 == kNavGreen ? tPair{177, 154} : tPair{163, 140});
    case 2:
    case 25: return a.Pick({164, 141});
    case 3:
    case 26: return a.Pick(c1 == kNavRed ? tPair{178, 155} : tPair{169, 146});
    case 4: return a.Pick({170, 147});
    case 5:
    case 19:
    case 21:
      return a.Pick(c1 == kNavRed ? tPair{174, 151} : c1 == kNavGreen ? tPair{175, 152} : tPair{171, 148});
    case 6:
    case 20: return a.Pick({172, 149});
    case 7: return a.Pick({173, 150});
    case 10: return a.Pick({168, 145});
    case 11: return a.Pick({167, 144});
    case 13: return a.Pick({165, 142});
    case 14: return a.Pick({166, 143});
    default: return a.Pick({171, 148});
  }
}

// Colour plays no part here. PlainHotSpot lists these same indices, so a change to one of them
// needs the matching change there.
uint8_t PlainTopmark(const tAid& a) {
  switch (a.s.Topshp) {
    case 4: return a.Pick({170, 147});
    case 10: return a.Pick({168, 145});
    case 11: return a.Pick({167, 144});
    case 13: return a.Pick({165, 142});
    case 14: return a.Pick({166, 143});
    default: return a.Pick({171, 148});
  }
}

// The classes both rule sets draw alike; false for the others.
bool SharedClass(uint8_t f, const tAid& a, uint8_t& set, uint8_t& index) {
  // Written even when the answer is false; Full and Plain therefore set it again after the call,
  // while index is left untouched.
  set = 50;
  switch (f) {
    case kDayMar: index = a.s.Topshp == 24 ? 154 : a.s.Topshp == 25 ? 155 : 153; return true;
    case kFogSig: index = 156; return true;
    case kLitFlt:
      set = a.large ? 50 : 57;
      index = a.Pick({157, 138});
      return true;
    case kLitVes:
      set = a.large ? 50 : 57;
      index = a.Pick({158, 139});
      return true;
    case kRadLne:
      set = 52;
      // With no index, Choice returns early and the hot spot stays at 0, 0.
      index = kNavNoSymbol;
      return true;
    case kRadRfl: index = 159; return true;
    case kRadSta:
      // A missing category (255) ends in the last branch with set 52, index 10.
      if (a.s.Catras == 1)
        index = 151;
      else if (a.s.Catras == 2)
        index = 160;
      else
        set = 52, index = 10;
      return true;
    case kRdoSta: index = 160; return true;
    case kRetRfl: index = 162; return true;
    case kRtpBcn: index = 161; return true;
    default: return false;
  }
}

// The range tests below need the category codes without gaps, 5 to 9 for beacons and 11 to 16 for
// buoys. A class that no rule knows gets set 52, index 17.
void Full(uint8_t f, const tAid& a, uint8_t& set, uint8_t& index) {
  if (SharedClass(f, a, set, index)) return;
  set = a.large ? 50 : 57;
  if (f >= kBcnCar && f <= kBcnSpp)
    index = FullBeacon(f, a);
  else if (f >= kBoyCar && f <= kBoySpp)
    index = FullBuoy(f, a);
  else if (f == kTopMar)
    index = FullTopmark(a);
  else
    set = 52, index = 17;
}

// Marsys decides which pictures red and green take: 19 and 22 under 1, 21 and 20 under 2,
// otherwise 1 and 2. Colours outside the six listed sequences give 4 under each system.
uint8_t PlainLateralBeacon(const tAid& a) {
  const bool red = a.Exactly({3}) || a.Exactly({3, 4}) || a.Exactly({3, 4, 3});
  const bool green = a.Exactly({4}) || a.Exactly({4, 3}) || a.Exactly({4, 3, 4});
  if (!red && !green) return 4;
  if (a.s.Marsys == 1) return red ? 19 : 22;
  if (a.s.Marsys == 2) return red ? 21 : 20;
  return red ? 1 : 2;
}

// Cases that set 50 again draw one picture whatever the size. The others keep the set chosen by
// size, so a large kBoyCar is index 81 of set 50 and a small one index 77 of set 57.
void Plain(uint8_t f, const tAid& a, uint8_t& set, uint8_t& index) {
  if (SharedClass(f, a, set, index)) return;
  set = a.large ? 50 : 57;
  const uint8_t c1 = a.c(0);
  const bool single = a.s.ColourCount == 1;
  switch (f) {
    case kBcnCar: index = 4; break;
    // The colours must match for 13 here, whereas FullBeacon gives it to coloured beacons of this
    // category whatever their colours.
    case kBcnIsd: index = a.Exactly({2, 3, 2}) ? 13 : 4; break;
    case kBcnLat:
      set = 50;
      index = PlainLateralBeacon(a);
      break;
    case kBcnSaw: index = a.Exactly({1, 3}) || a.Exactly({3, 1}) ? 14 : 4; break;
    case kBcnSpp:
      index = !single                                 ? 4
              : c1 == kNavYellow                      ? 3
              : c1 == kNavGrey                        ? 6
              : (c1 == kNavBrown || c1 == kNavOrange) ? 5
                                                      : 4;
      break;
    case kBoyCar: index = a.Pick({81, 77}); break;
    case kBoyInb:
      set = 50;
      index = single && c1 == kNavRed ? 142 : single && c1 == kNavGreen ? 143 : 141;
      break;
    case kBoyIsd:
      set = 50;
      index = 147;
      break;
    case kBoyLat:
      set = 50;
      index = a.Exactly({3})         ? 142
              : a.Exactly({3, 4})    ? 149
              : a.Exactly({3, 4, 3}) ? 145
              : a.Exactly({4})       ? 143
              : a.Exactly({4, 3})    ? 150
              : a.Exactly({4, 3, 4}) ? 146
                                     : 141;
      break;
    case kBoySaw:
      set = 50;
      index = 148;
      break;
    case kBoySpp:
      set = 50;
      // Only the first two colours are tested for 149, so 3, 4, 3 gets it too; under kBoyLat that
      // sequence gives 145.
      index = single && c1 == kNavYellow ? 144 : (c1 == kNavRed && a.c(1) == kNavGreen) ? 149 : 141;
      break;
    case kTopMar: index = PlainTopmark(a); break;
    default:
      set = 52;
      index = 17;
      break;
  }
}

// The plain set's own hot spots where its pictures sit otherwise.
bool PlainHotSpot(uint8_t set, uint8_t index, int32_t& x, int32_t& y) {
  // The indices are the topmarks of PlainTopmark, large in set 50 and small in set 57. For other
  // symbols x and y stay unwritten and Choice looks the spot up.
  if (set == 50) {
    switch (index) {
      case 165:
      case 166:
      case 168: x = 5, y = 1; return true;
      case 167: x = 4, y = 1; return true;
      case 170: x = 3, y = 1; return true;
      case 171: x = 4, y = 3; return true;
      default: return false;
    }
  }
  if (set == 57) {
    if ((index >= 142 && index <= 145) || index == 148) return x = 4, y = -8, true;
    if (index == 147) return x = 3, y = -8, true;
  }
  return false;
}

// The plain spots come before the general lookup, since the same set and index may need another
// spot under the full rules.
NavSymbolChoice Choice(uint8_t set, uint8_t index, bool plain) {
  NavSymbolChoice out;
  out.Symbol = NavSymbolRef{set, index, 1, 1};
  if (index == kNavNoSymbol) return out;
  if (plain && PlainHotSpot(set, index, out.HotX, out.HotY)) return out;
  // Resetting both keeps whatever a failed lookup left behind from reaching the caller.
  if (!NavCoreSymbolHotSpot(set, index, out.HotX, out.HotY)) out.HotX = out.HotY = 0;
  return out;
}

}  // namespace

// Code 10 lies between the two ranges and is not an aid.
bool NavIsAidClass(uint8_t f) { return (f >= kBcnCar && f <= kBcnSpp) || (f >= kBoyCar && f <= kBoySpp); }

// Together with NavIsAidClass this decides whether NavLightFlareAtScale treats a light as carried
// by a structure.
bool NavIsLightStructure(uint8_t f) {
  switch (f) {
    case 17:
    case 19:
    case 40:
    case 72:
    case 73:
    case 76:
    case 94:
    case 97:
    case 101:
    case 131: return true;
    default: return false;
  }
}

NavSymbolChoice NavAidSymbolAtScale(uint8_t featureClass, const NavAidSummary& aid, int32_t symbolStyle,
                                    int32_t symbolSize, float scale) {
  if (symbolStyle != 1 && symbolStyle != 2) return Choice(kNavNoSymbol, kNavNoSymbol, false);
  // Either condition is enough: size 2 is large at each scale, and a scale of exactly 0.5 is large
  // at each size.
  const tAid a{aid, symbolSize == 2 || scale <= 0.5f};
  uint8_t set = 52, index = kNavNoSymbol;
  if (symbolStyle == 2)
    Full(featureClass, a, set, index);
  else
    Plain(featureClass, a, set, index);
  return Choice(set, index, symbolStyle == 1);
}

uint32_t NavCoreAidSymbol(const NavChartContext& chart, uint8_t featureClass, const NavAidSummary& aid,
                          NavSymbolChoice& out, int32_t symbolStyle, int32_t symbolSize) {
  float scale = 0.0f;
  const uint32_t result = NavCoreViewScale(chart, scale);
  // An unknown scale is not passed on as an error; the caller sees it only by the empty symbol.
  if (result != kNavOk) {
    out = Choice(kNavNoSymbol, kNavNoSymbol, false);
    return kNavOk;
  }
  out = NavAidSymbolAtScale(featureClass, aid, symbolStyle, symbolSize, scale);
  return kNavOk;
}

NavSymbolChoice NavLightFlareAtScale(uint8_t d, const NavLightSummary& light, int32_t style, int32_t size,
                                     float scale) {
  if (style != 1 && style != 2) return Choice(52, kNavNoSymbol, false);
  const bool large = scale <= 0.5f || size == 2;
  const uint8_t set = size != 2 && scale > 0.5f ? 58 : 54;
  const bool carried = NavIsAidClass(d) || NavIsLightStructure(d);
  // Kinds 8, 9 and 11 have fixed flares that ignore colour and size. A carried light in the full
  // style skips them and is drawn by colour.
  if (style == 1 || !carried) {
    if (light.Kind == 8 || light.Kind == 11) return Choice(54, 0, false);
    if (light.Kind == 9) return Choice(54, 9, false);
  }
  const uint8_t k = light.Colour;
  if (style == 2 && !carried) {
    // A range of exactly 15 is no longer near, and an unset range of 0 is. A red light of range 10
    // takes the pair {18, 22}, one of range 20 the pair {14, 6}.
    const bool near = light.Range < 15.0f;
    tPair p = near ? tPair{17, 21} : tPair{13, 5};
    if (k == kNavRed)
      p = near ? tPair{18, 22} : tPair{14, 6};
    else if (k == kNavGreen)
      p = near ? tPair{19, 23} : tPair{15, 7};
    else if (k == kNavYellow)
      p = near ? tPair{20, 24} : tPair{16, 8};
    return Choice(size == 2 && scale <= 0.5f ? 54 : 58, large ? p.A : p.B, false);
  }
  // Plain draws these buoys in one size, and their flares ignore size too. kBoyCar lies below the
  // range, so its flare follows the size rules further down.
  if (style == 1 && d >= kBoyInb && d <= kBoySpp)
    return Choice(54, k == kNavRed ? 11 : k == kNavGreen ? 12 : k == kNavYellow ? 13 : 10, false);
  // Here the large flare is B, not A as with the aids: a large red one is index 2 of set 54, a
  // small one index 1 of set 58.
  tPair p{0, 1};
  if (k == kNavRed)
    p = {1, 2};
  else if (k == kNavGreen)
    p = {2, 3};
  else if (k == kNavYellow)
    p = {3, 4};
  return Choice(set, large ? p.B : p.A, false);
}

uint32_t NavCoreLightFlare(const NavChartContext& chart, uint8_t featureClass, const NavLightSummary& light,
                           NavSymbolChoice& out, int32_t symbolStyle, int32_t symbolSize, bool forced) {
  // A forced flare keeps this value and does not ask the context. As 1.5 is above 0.5, only size 2
  // can then make it large.
  float scale = 1.5f;
  if (!forced && NavCoreViewScale(chart, scale) != kNavOk) {
    out = Choice(kNavNoSymbol, kNavNoSymbol, false);
    return kNavOk;
  }
  out = NavLightFlareAtScale(featureClass, light, symbolStyle, symbolSize, scale);
  return kNavOk;
}

}  // namespace Orvane
