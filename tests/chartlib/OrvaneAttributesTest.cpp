#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "OrvaneFixture.h"
#include "chartlib/core/NavAttributeCatalogue.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavTextTable.h"
#include "orvane/OrvaneAttributes.h"
#include "orvane/OrvaneWriter.h"

namespace {

using namespace Orvane;
using tAttrBytes = std::vector<uint8_t>;

constexpr uint8_t kAttrLights = 71;
constexpr uint8_t kAttrGenNav = 205;  // our class whose list spans every readable letter

// The presence pair with the given positions set.
NavAttributePair AttrBits(std::initializer_list<int> positions) {
  uint64_t set = 0;
  for (int p : positions) set |= uint64_t{1} << (63 - p);
  return {static_cast<uint32_t>(set >> 32), static_cast<uint32_t>(set)};
}

// The first class whose list holds the code.
uint8_t AttrClassWith(uint16_t code) {
  for (int c = 0; c < kNavClassCount; ++c)
    if (NavCoreClassAttributeIndex(static_cast<uint8_t>(c), code) >= 0) return static_cast<uint8_t>(c);
  ADD_FAILURE() << "no class holds " << code;
  return 0;
}

std::string AttrPayloadText(const NavAttributeValue& v) {
  return std::string(reinterpret_cast<const char*>(v.Payload.data()), v.Value);
}

// Blocks are read through chart cache slots over files of the case's own
// chart folder.
class OrvaneAttributesTest : public tOrvaneComponentTest {
protected:
  // A feature whose block is these bytes. The file goes on after the block
  // with bytes that would decode as values, so a read past the block's end
  // shows as a wrong answer, not only under a sanitizer.
  NavFeatureRecord Feature(const tAttrBytes& block, uint8_t featureClass, NavAttributePair set,
                           int32_t low = 15, int32_t high = 15) {
    tAttrBytes file(3 + block.size() + 600, 0x03);
    file[0] = file[1] = file[2] = 0xEE;
    std::copy(block.begin(), block.end(), file.begin() + 3);
    slot_ = Open(file);
    NavFeatureRecord f;
    f.AttributePosition = 3;
    f.AttributeLength = static_cast<uint32_t>(block.size());
    f.FeatureClass = featureClass;
    f.ObjectAttributes = set;
    f.LowLevel = low;
    f.HighLevel = high;
    return f;
  }
  // A feature holding the one attribute's bytes.
  NavFeatureRecord One(uint16_t code, const tAttrBytes& bytes, int32_t low = 15, int32_t high = 15) {
    const uint8_t c = AttrClassWith(code);
    return Feature(bytes, c, AttrBits({NavCoreClassAttributeIndex(c, code)}), low, high);
  }

  int32_t slot_ = -1;
};

TEST(OrvaneAttributeCatalogue, ClassTableRows) {
  const std::vector<std::pair<uint8_t, std::vector<uint16_t>>> telling = {
      {37, {191, 79, 80, 81, 109, 110, 111, 112, 98, 188, 193, 194}},
      {41, {191, 82, 83, 84, 117, 130, 149, 98, 188, 193, 194}},
      {56, {191, 26, 109, 125, 126, 127, 128, 129, 141, 80, 81, 131, 98, 152, 188, 193, 194}},
      {71, {191, 35,  72,  80,  81,  87,  90,  96,  101, 102, 103, 104, 109, 110,
            122, 123, 127, 128, 129, 131, 142, 144, 149, 98,  152, 188, 193, 194}},
      {88, {191, 149, 98, 188, 193, 194}},
  };
  for (const auto& [c, codes] : telling) {
    std::vector<uint16_t> got;
    for (int i = 0; NavCoreClassAttribute(c, i) != 0; ++i) got.push_back(NavCoreClassAttribute(c, i));
    EXPECT_EQ(got, codes) << "class " << int{c};
  }
  EXPECT_STREQ(NavCoreClassName(1), "ACHARE  ");
  EXPECT_STREQ(NavCoreClassName(159), "WRECKS  ");
  EXPECT_STREQ(NavCoreClassName(217), "vlybot  ");
  EXPECT_STREQ(NavCoreClassName(0), "undef   ");
  EXPECT_STREQ(NavCoreClassName(160), "undef   ");

  for (int c = 0; c < kNavClassCount; ++c) {
    const auto cls = static_cast<uint8_t>(c);
    int n = 0;
    while (n < kNavClassCodes && NavCoreClassAttribute(cls, n) != 0) ++n;
    const bool named = std::strncmp(NavCoreClassName(cls), "undef", 5) != 0;
    EXPECT_EQ(named, (c >= 1 && c <= 159) || (c >= 200 && c <= 217)) << c;
    EXPECT_LE(n, 44) << c;
    if (!named || c == 203) {
      EXPECT_EQ(n, 0) << c;
      continue;
    }
    ASSERT_GE(n, 3) << c;
    EXPECT_EQ(NavCoreClassAttribute(cls, 0), 191) << c;
    EXPECT_EQ(NavCoreClassAttribute(cls, n - 2), 193) << c;
    EXPECT_EQ(NavCoreClassAttribute(cls, n - 1), 194) << c;
    for (int i = 0; i < n; ++i) {
      const uint16_t code = NavCoreClassAttribute(cls, i);
      EXPECT_EQ(NavCoreClassAttributeIndex(cls, code), i) << "class " << c << " repeats " << code;
      EXPECT_NE(NavCoreAttributeType(code), ' ')
          << "class " << c << " lists code " << code << " with no type";
    }
  }
  EXPECT_EQ(NavCoreClassAttributeIndex(kAttrLights, 82), -1);
  EXPECT_EQ(NavCoreClassAttribute(kAttrLights, 64), 0);
  EXPECT_EQ(NavCoreClassAttribute(kAttrLights, -1), 0);
}

// The position look-up answers as a walk of the class's list up to its
// first 0 would, for every class and every code: those past the catalogue,
// code 0 and codes no class lists among them.
TEST(OrvaneAttributeCatalogue, PositionLookUpMatchesAWalkOfTheList) {
  std::vector<uint32_t> codes(300);
  for (uint32_t code = 0; code < codes.size(); ++code) codes[code] = code;
  codes.insert(codes.end(), {1000, 0x7FFF, 0x8000 + 191, 0xFFFF});
  for (int c = 0; c < kNavClassCount; ++c) {
    const auto cls = static_cast<uint8_t>(c);
    for (const uint32_t code : codes) {
      int walked = -1;
      for (int i = 0; i < kNavClassCodes && kNavClassTable[cls].Codes[i] != 0 && walked < 0; ++i)
        if (kNavClassTable[cls].Codes[i] == code) walked = i;
      ASSERT_EQ(NavCoreClassAttributeIndex(cls, static_cast<uint16_t>(code)), walked)
          << "class " << c << " code " << code;
    }
  }
}

TEST(OrvaneAttributeCatalogue, AttributeTableEntries) {
  for (int i = 0; i < kNavAttributeEntries; ++i)
    EXPECT_EQ(kNavAttributeTable[static_cast<size_t>(i)].Code, i);
  EXPECT_EQ(NavCoreAttributeType(0), ' ');
  EXPECT_EQ(NavCoreAttributeType(258), ' ');
  EXPECT_EQ(NavCoreAttributeType(259), 0);
  EXPECT_EQ(NavCoreAttributeType(-1), 0);
  EXPECT_EQ(NavCoreAttributeIndex(259), -1);
  EXPECT_EQ(NavCoreAttributeName(259), nullptr);
  EXPECT_EQ(std::string(NavCoreAttributeName(109), 8), "OBJNAM  ");
  EXPECT_EQ(std::string(NavCoreAttributeName(257), 8), "catmrk  ");
  struct tRow {
    int Code;
    char Type;
    int16_t Divisor;
    uint8_t Unit, Decimals;
  };
  const tRow rows[] = {{4, 'J', 10, 2, 1},     {72, 'L', 801, 0, 0},   {114, 'K', 10, 11, 3},
                       {143, 'M', 100, 2, 2},  {191, 'P', 1, 0, 0},    {193, 'G', 0, 0, 0},
                       {243, 'K', 1000, 2, 4}, {257, 'E', 2416, 0, 0}, {164, 'D', 0, 0, 0},
                       {182, 'F', 0, 0, 0}};
  for (const tRow& r : rows) {
    int16_t divisor = -5;
    uint8_t unit = 99, decimals = 99;
    ASSERT_EQ(NavCoreAttributeFormat(r.Code, divisor, unit, decimals), 0) << r.Code;
    EXPECT_EQ(NavCoreAttributeType(r.Code), r.Type) << r.Code;
    EXPECT_EQ(divisor, r.Divisor) << r.Code;
    EXPECT_EQ(unit, r.Unit) << r.Code;
    EXPECT_EQ(decimals, r.Decimals) << r.Code;
  }
  int16_t divisor = 0;
  uint8_t unit = 0, decimals = 0;
  EXPECT_EQ(NavCoreAttributeFormat(300, divisor, unit, decimals), -1);
}

TEST(OrvaneAttributeCatalogue, ClassBytesBuiltInTextsAndSymbolWords) {
  EXPECT_EQ(NavCoreGeometryKind(0x47), 3);
  EXPECT_EQ(NavCoreGeometryKind(0x46), 2);
  EXPECT_EQ(NavCoreBaseClass(0x47), 0x44);
  EXPECT_STREQ(NavCoreBuiltInText(2), "Unknown");
  EXPECT_NE(NavCoreBuiltInText(8), nullptr);
  EXPECT_EQ(NavCoreBuiltInText(9), nullptr);

  struct tRow {
    NavSymbolWord Word;
    std::array<int32_t, 8> Out;
  };
  const tRow rows[] = {
      {{0xB7, (21 << 9) | 300, -3, 7}, {1, 7, 1, 1, 21, 300, -3, 7}},
      {{0x4C, -1, 127, -128}, {2, 12, 0, 0, 31, 511, 127, -128}},  // arithmetic shift of a negative word
      {{0x00, -512, 0, 0}, {0, 0, 0, 0, 31, 0, 0, 0}},
  };
  for (const tRow& r : rows) {
    std::array<int32_t, 8> out{};
    EXPECT_EQ(NavCoreUnpackSymbolWord(r.Word, out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7]),
              kNavOk);
    EXPECT_EQ(out, r.Out) << int{r.Word.A};
  }
}

TEST(OrvaneAttributeCatalogue, PresenceSet) {
  NavFeatureRecord f;
  f.ObjectAttributes = AttrBits({0, 5, 31, 40});
  EXPECT_EQ(NavCoreNextPresentAttribute(0, f), 0);
  EXPECT_EQ(NavCoreNextPresentAttribute(1, f), 5);
  EXPECT_EQ(NavCoreNextPresentAttribute(6, f), 31);
  EXPECT_EQ(NavCoreNextPresentAttribute(32, f), 40);
  EXPECT_EQ(NavCoreNextPresentAttribute(41, f), 64);
  EXPECT_EQ(NavCorePresentAttribute(5, f, kAttrLights), 87);
  EXPECT_EQ(NavCorePresentAttribute(6, f, kAttrLights), 0);
  EXPECT_EQ(NavCorePresentAttribute(40, f, kAttrLights), 0);  // set, but past the class's list
  EXPECT_TRUE(NavCoreHasAttribute(87, kAttrLights, f));
  EXPECT_FALSE(NavCoreHasAttribute(90, kAttrLights, f));
  EXPECT_FALSE(NavCoreHasAttribute(82, kAttrLights, f));
  f.ObjectAttributes = AttrBits({63});
  EXPECT_EQ(NavCoreNextPresentAttribute(0, f), 63);
  f.ObjectAttributes = AttrBits({2});
  EXPECT_EQ(NavCoreNextPresentAttribute(3, f), 64);
}

// The light whose set holds uniqid and OBJNAM only: finding the name skips
// uniqid's four bytes.
TEST_F(OrvaneAttributesTest, SlotAttributeSkipsTheValuesBeforeIt) {
  NavFeatureRecord f = Feature({0x78, 0x56, 0x34, 0x12, 0x39, 0x30}, kAttrLights, AttrBits({0, 12}));
  NavAttributeValue v;
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 109), kNavOk);
  EXPECT_EQ(v.Code, 109);
  EXPECT_EQ(v.Kind, kNavValueTextId);
  EXPECT_EQ(v.Value, 12345u);
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 191), kNavOk);
  EXPECT_EQ(v.Value, 0x12345678u);

  NavChartContext context;
  context.Stream.Slot = slot_;
  EXPECT_EQ(NavCoreGetAttribute(context, f, v, 109), kNavOk);
  EXPECT_EQ(v.Value, 12345u);

  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 72), kNavAttributeAbsent);  // in the class, not present
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 82), kNavAttributeAbsent);  // not in the class
  f.AttributeLength = 0;
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 109), kNavNoAttributeBlock);
}

// One row per readable letter: the plain value, then the unknown and
// undefined markers (N has none: its markers read as numbers).
TEST_F(OrvaneAttributesTest, EveryTypeLetter) {
  struct tRow {
    char Letter;
    uint16_t Code;
    tAttrBytes Plain;
    uint8_t Kind;
    uint32_t Value;  // integer, length or count
    float Float;     // kind 4
    tAttrBytes Unknown, Undefined;
  };
  const tRow rows[] = {
      {'A', 80, {3, 'a', 'b', 'c'}, kNavValueText, 3, 0, {255}, {254}},
      {'S', 212, {2, 'x', 'y'}, kNavValueText, 2, 0, {255}, {254}},
      {'L', 72, {2, 1, 3}, kNavValueList, 2, 0, {255}, {254}},
      {'E', 1, {4}, kNavValueEnum, 4, 0, {255}, {254}},
      {'B', 127, {0x34, 0x12}, kNavValueTextId, 0x1234, 0, {1, 0}, {2, 0}},
      {'T', 109, {3, 0}, kNavValueTextId, 3, 0, {1, 0}, {2, 0}},
      {'G', 193, {0, 1}, kNavValueWord, 256, 0, {1, 0}, {2, 0}},
      {'H', 137, {0x00, 0x80}, kNavValueFloat, 0, 3276.8f, {0xFF, 0x7F}, {0xFE, 0x7F}},  // ÷ 10
      {'J', 110, {0x10, 0x27}, kNavValueFloat, 0, 100.0f, {0xFF, 0xFF}, {0xFE, 0xFF}},   // ÷ 100
      {'J', 4, {0xFD, 0xFF}, kNavValueFloat, 0, 6553.3f, {0xFF, 0xFF}, {0xFE, 0xFF}},    // ÷ 10
      {'K',
       243,
       {0x87, 0xD6, 0x12, 0x00},
       kNavValueFloat,
       0,
       1234.567f,
       {0xFF, 0xFF, 0xFF, 0xFF},
       {0xFE, 0xFF, 0xFF, 0xFF}},  // ÷ 1000
      {'M',
       143,
       {0x06, 0xFF, 0xFF, 0xFF},
       kNavValueFloat,
       0,
       -2.5f,
       {0xFF, 0xFF, 0xFF, 0x7F},
       {0xFE, 0xFF, 0xFF, 0x7F}},  // ÷ 100
      {'I',
       215,
       {0xF9, 0xFF, 0xFF, 0xFF},
       kNavValueSigned,
       static_cast<uint32_t>(-7),
       0,
       {0xFF, 0xFF, 0xFF, 0x7F},
       {0xFE, 0xFF, 0xFF, 0x7F}},
      {'O', 155, {0x2C, 0x01}, kNavValueUnsigned, 300, 0, {0xFF, 0xFF}, {0xFE, 0xFF}},
      {'P',
       191,
       {0xFD, 0xFF, 0xFF, 0xFF},
       kNavValueUnsigned,
       0xFFFFFFFDu,
       0,
       {0xFF, 0xFF, 0xFF, 0xFF},
       {0xFE, 0xFF, 0xFF, 0xFF}},
  };
  for (const tRow& r : rows) {
    SCOPED_TRACE(std::string(1, r.Letter) + " " + std::to_string(r.Code));
    ASSERT_EQ(NavCoreAttributeType(r.Code), r.Letter);
    NavAttributeValue v;
    NavFeatureRecord f = One(r.Code, r.Plain);
    ASSERT_EQ(NavCoreGetSlotAttribute(slot_, f, v, r.Code), kNavOk);
    EXPECT_EQ(v.Kind, r.Kind);
    if (r.Kind == kNavValueFloat) {
      EXPECT_FLOAT_EQ(NavAttributeFloat(v), r.Float);
    } else {
      EXPECT_EQ(v.Value, r.Value);
    }
    if (r.Kind == kNavValueText || r.Kind == kNavValueList) {
      EXPECT_EQ(AttrPayloadText(v), std::string(r.Plain.begin() + 1, r.Plain.end()));
    }

    const std::pair<const tAttrBytes*, uint32_t> specials[] = {{&r.Unknown, kNavAttributeUnknown},
                                                               {&r.Undefined, kNavAttributeUndefined}};
    for (const auto& [bytes, result] : specials) {
      f = One(r.Code, *bytes);
      v.Value = 77;
      EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, r.Code), result);
      EXPECT_EQ(v.Kind, r.Kind);
      EXPECT_EQ(v.Value, 0u);
    }
  }
  // N keeps no markers: what would be I's markers in 16 bits are numbers.
  NavAttributeValue v;
  const uint8_t n = AttrClassWith(168);
  NavFeatureRecord f =
      Feature({0xFF, 0x7F, 0xFF, 0xFF}, n,
              AttrBits({NavCoreClassAttributeIndex(n, 168), NavCoreClassAttributeIndex(n, 170)}));
  ASSERT_LT(NavCoreClassAttributeIndex(n, 170), NavCoreClassAttributeIndex(n, 168));
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 170), kNavOk);
  EXPECT_EQ(v.Kind, kNavValueSigned);
  EXPECT_EQ(v.Value, 0x7FFFu);
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 168), kNavOk);
  EXPECT_EQ(v.Value, 65535u);
}

TEST_F(OrvaneAttributesTest, DecoderRefusals) {
  NavFeatureRecord f = One(80, {3, 'a', 'b', 'c'});
  NavAttributeValue v;
  const struct {
    uint16_t Code;
    uint32_t Result;
  } rows[] = {{0, kNavAttributeUnsupported},
              {258, kNavAttributeUnsupported},
              {182, kNavAttributeUnsupported},
              {259, kNavAttributeNotInTable},
              {65535, kNavAttributeNotInTable}};
  for (const auto& r : rows) {
    NavFileStream s{slot_, f.AttributePosition, 3};
    v.Kind = 9;
    EXPECT_EQ(NavCoreDecodeAttribute(r.Code, s, f, v), r.Result) << r.Code;
    EXPECT_EQ(v.Kind, kNavValueNone) << r.Code;
  }
}

TEST_F(OrvaneAttributesTest, UnitKindFollowsTheFeature) {
  NavAttributeValue v;
  NavFeatureRecord f = One(143, {1, 0, 0, 0});  // VALSOU: metres
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 143), kNavOk);
  EXPECT_EQ(v.UnitKind, kNavUnitMetres);
  f.UnitKind = kNavUnitFathoms;
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 143), kNavOk);
  EXPECT_EQ(v.UnitKind, kNavUnitFathoms);
  f = One(243, {1, 0, 0, 0});  // roalen: unit kind 2 too
  f.UnitKind = kNavUnitFeet;
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 243), kNavOk);
  EXPECT_EQ(v.UnitKind, kNavUnitFeet);
  f = One(79, {1, 0});  // CURVEL: unit kind 8 is its own
  f.UnitKind = kNavUnitFeet;
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 79), kNavOk);
  EXPECT_EQ(v.UnitKind, 8);
}

TEST_F(OrvaneAttributesTest, LevelValues) {
  constexpr uint16_t kDsp = 164;
  const uint8_t c = AttrClassWith(kDsp);
  const int dsp = NavCoreClassAttributeIndex(c, kDsp);
  const int after = dsp + 1;  // INFORM, a text id
  const uint16_t next = NavCoreClassAttribute(c, after);
  ASSERT_EQ(NavCoreAttributeType(next), 'T');
  NavAttributeValue v;

  // Band 3..3: one five-byte entry, and the value after it is found.
  NavFeatureRecord f = Feature({9, 0x34, 0x12, 5, 6, 0x21, 0}, c, AttrBits({dsp, after}), 3, 3);
  ASSERT_EQ(NavCoreGetSlotAttribute(slot_, f, v, kDsp), kNavOk);
  EXPECT_EQ(v.Kind, kNavValueLevels);
  EXPECT_EQ(v.Value, 1u);
  NavLevelEntry e = NavAttributeLevel(v, 0);
  EXPECT_EQ(e.E, 9);
  EXPECT_EQ(e.Value, 0x1234u);
  EXPECT_EQ(e.First, 5);
  EXPECT_EQ(e.Second, 6);
  ASSERT_EQ(NavCoreGetSlotAttribute(slot_, f, v, next), kNavOk);
  EXPECT_EQ(v.Value, 0x21u);

  // Band 2..4 whose second entry repeats the first.
  f = Feature({1, 10, 0, 2, 3, 255, 7, 20, 0, 8, 9, 0x22, 0}, c, AttrBits({dsp, after}), 2, 4);
  ASSERT_EQ(NavCoreGetSlotAttribute(slot_, f, v, kDsp), kNavOk);
  EXPECT_EQ(v.Value, 3u);
  EXPECT_EQ(NavAttributeLevel(v, 1).Value, 10u);
  EXPECT_EQ(NavAttributeLevel(v, 1).E, 1);
  EXPECT_EQ(NavAttributeLevel(v, 2).E, 7);
  EXPECT_EQ(NavAttributeLevel(v, 2).Value, 20u);
  EXPECT_EQ(NavAttributeLevel(v, 2).Second, 9);
  ASSERT_EQ(NavCoreGetSlotAttribute(slot_, f, v, next), kNavOk);
  EXPECT_EQ(v.Value, 0x22u);

  // A band whose high end is below its low reads nothing.
  f = Feature({0x23, 0}, c, AttrBits({dsp, after}), 5, 4);
  ASSERT_EQ(NavCoreGetSlotAttribute(slot_, f, v, kDsp), kNavOk);
  EXPECT_EQ(v.Kind, kNavValueLevels);
  EXPECT_EQ(v.Value, 0u);
  ASSERT_EQ(NavCoreGetSlotAttribute(slot_, f, v, next), kNavOk);
  EXPECT_EQ(v.Value, 0x23u);

  // More levels than the payload holds: refused, the payload untouched.
  tAttrBytes wide;
  for (int i = 0; i < 40; ++i) wide.insert(wide.end(), {1, 2, 3, 4, 5});
  f = Feature(wide, c, AttrBits({dsp}), 0, 39);
  v.Payload.fill(0xAA);
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, kDsp), kNavAttributeUnsupported);
  EXPECT_EQ(v.Kind, kNavValueNone);
  for (uint8_t b : v.Payload) ASSERT_EQ(b, 0xAA);
  // The widest band that fits reads whole.
  f = Feature(tAttrBytes(wide.begin(), wide.begin() + kNavMaxLevelEntries * 5), c, AttrBits({dsp}), 0,
              kNavMaxLevelEntries - 1);
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, kDsp), kNavOk);
  EXPECT_EQ(NavAttributeLevel(v, kNavMaxLevelEntries - 1).Second, 5);
}

// Values cut off by the block's end are errors; the bytes after the block
// (0x03 each) are never taken for them.
TEST_F(OrvaneAttributesTest, NoReadPastTheBlock) {
  NavAttributeValue v;
  struct tRow {
    uint16_t Code;
    tAttrBytes Bytes;
    int32_t Low, High;
  } rows[] = {
      {80, {5, 'a', 'b'}, 15, 15},      // text longer than the rest of the block
      {72, {}, 15, 15},                 // no length byte
      {127, {0x34}, 15, 15},            // half a word
      {191, {1, 2, 3}, 15, 15},         // three of four bytes
      {164, {1, 2, 0, 3, 4, 1}, 0, 1},  // second level cut after its e
      {164, {1, 2, 0, 3}, 0, 0},        // first level short
  };
  for (const tRow& r : rows) {
    NavFeatureRecord f = One(r.Code, r.Bytes, r.Low, r.High);
    if (r.Bytes.empty()) f.AttributeLength = 0;
    const uint32_t expected = r.Bytes.empty() ? kNavNoAttributeBlock : kNavAttributeUnsupported;
    EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, r.Code), expected) << r.Code;
  }
  // Skipping is bounded too: a text before the wanted value claims more
  // bytes than the block has.
  const uint8_t c = kAttrLights;
  NavFeatureRecord f = Feature({9, 'x', 0x05, 0}, c, AttrBits({3, 12}));  // DATEND of 9 bytes, OBJNAM
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 109), kNavAttributeUnsupported);
}

// The walk over a class whose present attributes span every readable
// letter, written by the component writer's encoder.
TEST_F(OrvaneAttributesTest, WalkInClassOrder) {
  using namespace orvane;
  struct tRow {
    tAttribute In;
    uint8_t Kind;
    uint32_t Value;
    float Float;
  };
  const std::vector<tRow> rows = {
      {Number(191, 424242), kNavValueUnsigned, 424242, 0},               // P
      {Number(199, 4), kNavValueEnum, 4, 0},                             // E
      {Number(109, 300), kNavValueTextId, 300, 0},                       // T
      {orvane::List(72, {1, 4}), kNavValueList, 2, 0},                   // L
      {Number(127, 7), kNavValueTextId, 7, 0},                           // B
      {Text(80, "20250601"), kNavValueText, 8, 0},                       // A
      {Text(212, "156.8"), kNavValueText, 5, 0},                         // S
      {Number(85, 123), kNavValueFloat, 0, 12.3f},                       // K ÷ 10
      {Number(90, 45), kNavValueFloat, 0, 4.5f},                         // J ÷ 10
      {Number(143, -1234), kNavValueFloat, 0, -12.34f},                  // M ÷ 100
      {Number(140, 250), kNavValueFloat, 0, 2.5f},                       // H ÷ 100
      {Number(215, -3), kNavValueSigned, static_cast<uint32_t>(-3), 0},  // I
      {Unknown(216), kNavValueSigned, 0, 0},                             // I, unknown
      {Number(170, 9), kNavValueSigned, 9, 0},                           // N
      {Number(155, 60), kNavValueUnsigned, 60, 0},                       // O
      {Levels(164, {{2, 500, 1, 1}, {0, 0, 0, 0, true}, {3, 600, 2, 2}}), kNavValueLevels, 3, 0},  // D
      {Number(98, 11), kNavValueTextId, 11, 0},                                                    // T
      {Number(193, 5), kNavValueWord, 5, 0},                                                       // G
  };
  std::vector<tAttribute> in;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) in.push_back(it->In);  // any order
  const tAttributeBlock block = EncodeAttributes(kAttrGenNav, in);
  NavFeatureRecord f = Feature(block.Bytes, kAttrGenNav, {block.First, block.Second}, 4, 6);
  std::string letters;
  for (const tRow& r : rows) letters += static_cast<char>(NavCoreAttributeType(r.In.Code));
  EXPECT_EQ(letters, "PETLBASKJMHIINODTG");

  NavAttributeValue v;
  size_t i = 0;
  for (uint32_t result = NavCoreNextAttribute(slot_, f, v, true); result != kNavNoMoreAttributes;
       result = NavCoreNextAttribute(slot_, f, v, false), ++i) {
    ASSERT_LT(i, rows.size());
    const tRow& r = rows[i];
    SCOPED_TRACE(r.In.Code);
    EXPECT_EQ(result, r.In.Special != 0 ? kNavAttributeUnknown : kNavOk);
    EXPECT_EQ(v.Code, r.In.Code);
    EXPECT_EQ(v.Kind, r.Kind);
    if (r.Kind == kNavValueFloat) {
      EXPECT_FLOAT_EQ(NavAttributeFloat(v), r.Float);
    } else {
      EXPECT_EQ(v.Value, r.Value);
    }
  }
  EXPECT_EQ(i, rows.size());
  EXPECT_EQ(f.AttributeReadPosition, f.AttributePosition + f.AttributeLength);

  // The last one found by skipping every other; the levels' repeat kept.
  ASSERT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 193), kNavOk);
  EXPECT_EQ(v.Value, 5u);
  ASSERT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 164), kNavOk);
  EXPECT_EQ(NavAttributeLevel(v, 1).Value, 500u);
  EXPECT_EQ(NavAttributeLevel(v, 2).Value, 600u);
  ASSERT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 80), kNavOk);
  EXPECT_EQ(AttrPayloadText(v), "20250601");
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 82), kNavAttributeAbsent);   // not in the class
  EXPECT_EQ(NavCoreGetSlotAttribute(slot_, f, v, 188), kNavAttributeAbsent);  // in it, not present

  // A restart walks again from the first.
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, true), kNavOk);
  EXPECT_EQ(v.Code, 191);
}

TEST_F(OrvaneAttributesTest, WalkEnds) {
  NavAttributeValue v;
  // A presence bit past the class's list is reported, and the walk goes on.
  const int past = 30;
  ASSERT_EQ(NavCoreClassAttribute(kAttrLights, past), 0);
  NavFeatureRecord f = Feature({1, 0, 0, 0, 0x39, 0x30}, kAttrLights, AttrBits({0, 12, past}));
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, true), kNavOk);
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, false), kNavOk);
  EXPECT_EQ(v.Value, 12345u);
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, false), kNavAttributeNoCode);
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, false), kNavNoMoreAttributes);

  // An empty second word ends the walk after position 31, whatever follows.
  f = Feature({1, 0, 0, 0}, kAttrGenNav, {0x80000000u, 0});
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, true), kNavOk);
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, false), kNavNoMoreAttributes);

  // A value that cannot be read ends the walk rather than misread the rest.
  f = Feature({1, 0, 0, 0, 9, 'x'}, kAttrGenNav, AttrBits({0, 5, 16}));  // uniqid, DATEND cut short, INFORM
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, true), kNavOk);
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, false), kNavAttributeUnsupported);
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, false), kNavNoMoreAttributes);

  // No set at all.
  f = Feature({}, kAttrLights, {0, 0});
  EXPECT_EQ(NavCoreNextAttribute(slot_, f, v, true), kNavNoMoreAttributes);
}

// A feature read from a written cell carries the block and the pair that
// the reader needs.
TEST_F(OrvaneAttributesTest, FeatureOfAWrittenCell) {
  using namespace orvane;
  const tAttributeBlock block =
      EncodeAttributes(kAttrLights, {Text(80, "x"), Number(109, 77), Number(191, 5)});
  tObject object;
  object.Class = 20;
  object.Triples = {{kAttrLights, block.First, block.Second}};
  tFeature feature;
  feature.Class = kAttrLights;
  feature.Attributes = block.Bytes;
  object.Features = {feature};
  tBytes out;
  out.U8(0);
  const uint32_t first = WriteObjectArea(out, {object}, nullptr);
  NavChartContext context;
  NavCoreInitChartContext(context, 800, 480);
  context.Stream.Slot = Open(out.Data);
  context.Cell.FirstObject = first;
  context.ViewRect = NavRect{-kNavHalfTurn, -15000000, kNavHalfTurn, 15000000};
  NavObjectRecord o;
  NavFeatureRecord f;
  ASSERT_EQ(NavCoreNextObject(context, o, 1), kNavOk);
  ASSERT_EQ(NavCoreNextFeature(context, o, f, 0), kNavOk);
  NavAttributeValue v;
  ASSERT_EQ(NavCoreGetAttribute(context, f, v, 109), kNavOk);
  EXPECT_EQ(v.Value, 77u);
  ASSERT_EQ(NavCoreGetAttribute(context, f, v, 80), kNavOk);
  EXPECT_EQ(AttrPayloadText(v), "x");
}

TEST(OrvaneAttributeEncoder, RefusesWhatTheFormatCannotCarry) {
  using namespace orvane;
  EXPECT_THROW(EncodeAttributes(kAttrLights, {Number(82, 1)}), std::invalid_argument);  // not in the class
  EXPECT_THROW(EncodeAttributes(kAttrLights, {Number(109, 1), Number(109, 2)}), std::invalid_argument);
  EXPECT_THROW(EncodeAttributes(kAttrGenNav, {Unknown(170)}), std::invalid_argument);  // N: no markers
  EXPECT_THROW(EncodeAttributes(kAttrLights, {Text(80, std::string(254, 'a'))}), std::invalid_argument);
  const tAttributeBlock block = EncodeAttributes(kAttrLights, {Number(194, 1), Number(191, 2)});
  EXPECT_EQ(block.First, 0x80000010u);  // positions 0 and 27
  EXPECT_EQ(block.Second, 0u);
  EXPECT_EQ(block.Bytes, (tAttrBytes{2, 0, 0, 0, 1, 0}));
}

}  // namespace
