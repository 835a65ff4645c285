/*
 * Builds a station component in memory whose port carries one service block with a value per
 * encoding, then reads those values back by service name through an opened station context. A
 * second test leaves the station table out and decodes short byte strings directly, running the
 * reader and the skipper over the same bytes. Both must stop at the same position, because a
 * service is only found by stepping over the values stored before it. Missing and not-applicable
 * markers are results of their own and do not stop the position from moving on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "StationFixture.h"
#include "chartlib/core/NavServiceValue.h"

namespace {

using namespace Orvane;
using namespace station_test;

// Success is this value and not zero, so results are compared with it exactly.
constexpr uint32_t kValueResultOk = 0x80000000u;

// Texts 1 Power, 2 Amperage, 3 Crane, 4 Lift, 5 Fuel, 6 Diesel, 7 Petrol,
// 8 Rail, 9 Notes; one block of kind 300 with eight services.
orvane::tStationComponent PortWithValues() {
  orvane::tStationComponent c = SmallComponent();
  c.Texts = {"Power", "Amperage", "Crane", "Lift", "Fuel", "Diesel", "Petrol", "Rail", "Notes"};
  orvane::tBytes header;
  header.U16(0);
  header.U8(0).U8(0).U16(5).U8(2).U16(6).U16(7);    // Fuel: one choice of Diesel, Petrol
  header.U8(2).U8(1).U16(1);                        // Power: u16
  header.U8(2).U8(0x40 | 2).U16(2);                 // Amperage: u32 in hundredths
  header.U8(4).U8(129).U16(8);                      // Rail: a list of u16
  header.U8(0).U8(128).U16(3).U8(2).U16(6).U16(7);  // Crane: several choices
  header.U8(1).U8(0).U16(9);                        // Notes: a raw text
  header.U8(2).U8(3).U16(4);                        // Lift: signed u16
  c.Kinds = {{300, header.Data}, {301, {0, 0}}};
  orvane::tBytes values;
  // Values follow the header's order with no padding: choice 2 (Petrol), the u16 missing marker,
  // 12345, an empty list, two choices 1 and 2, a text of length 5, and -5 as 0xFFFB. Moving a
  // header entry without its value shifts the values that follow.
  values.U8(2).U16(0xFFFF).U32(12345).U8(0).U8(2).U8(1).U8(2).U8(5).Text("hello").U16(0xFFFB);
  orvane::tBytes badChoice;
  // Choices count from 1 and Fuel offers two, so 3 is the first number outside the list.
  badChoice.U8(3);
  // The first service table of a matching kind holds no entry of the port.
  c.ServiceTables = {{301, 0x8011, {{0}}}, {300, 0x8010, {values.Data, badChoice.Data}}};
  c.Records[0].References.push_back({0x8010, orvane::ServiceEntryOffset(1)});
  orvane::tStationRecord other = c.Records[0];
  other.Name = "Quay";
  other.References = {{0x8010, orvane::ServiceEntryOffset(2)}};
  // The copy lands behind the three stations of SmallComponent and so becomes station 4.
  c.Records.push_back(other);
  return c;
}

TEST(NavServiceValueTest, EveryEncodingByName) {
  const std::vector<uint8_t> bytes = orvane::WriteStationComponent(PortWithValues());
  NavStationContext c;
  ASSERT_EQ(OpenStations(c, bytes), kValueResultOk);
  NavCoreSelectStationList(c, kNavListAll);
  auto value = std::make_unique<NavServiceValue>();
  struct Case {
    const char* Name;
    uint32_t Result;
    int32_t Type;
    int32_t Count;
    const char* First;
  };
  // Power shows that a missing value still fills in name, type and count; Rail shows that an empty
  // list is a success with count 0. Type -1 marks a row where only the result is checked.
  const Case cases[] = {
      {"Fuel", kValueResultOk, kNavServiceText, 1, "Petrol"},
      {"Power", kNavValueMissing, kNavServiceUnsigned, 1, nullptr},
      {"Amperage", kValueResultOk, kNavServiceFloat, 1, nullptr},
      {"Rail", kValueResultOk, kNavServiceInteger, 0, nullptr},
      {"Crane", kValueResultOk, kNavServiceText, 2, "Diesel"},
      {"Notes", kValueResultOk, kNavServiceText, 1, "hello"},
      {"Lift", kValueResultOk, kNavServiceSigned, 1, nullptr},
      {"POWER", kNavNoStationEntry, -1, 0, nullptr},  // names compare exactly
  };
  for (const Case& k : cases) {
    EXPECT_EQ(NavCoreGetPortValue(c, 1, k.Name, *value), k.Result) << k.Name;
    if (k.Type < 0) continue;
    EXPECT_STREQ(value->Name, k.Name);
    EXPECT_EQ(value->Type, k.Type) << k.Name;
    EXPECT_EQ(value->Count, k.Count) << k.Name;
    if (k.First != nullptr) {
      EXPECT_STREQ(value->Values[0].Text, k.First) << k.Name;
    }
  }
  ASSERT_EQ(NavCoreGetPortValue(c, 1, "Power", *value), kNavValueMissing);
  // The raw marker stays readable in the value although the result says missing.
  EXPECT_EQ(value->Values[0].Unsigned, 0xFFFFu);
  ASSERT_EQ(NavCoreGetPortValue(c, 1, "Amperage", *value), kValueResultOk);
  EXPECT_FLOAT_EQ(value->Values[0].Float, 123.45f);
  ASSERT_EQ(NavCoreGetPortValue(c, 1, "Crane", *value), kValueResultOk);
  EXPECT_STREQ(value->Values[1].Text, "Petrol");
  ASSERT_EQ(NavCoreGetPortValue(c, 1, "Lift", *value), kValueResultOk);
  // 0xFFFB is sign-extended from 16 bits: 65531 - 65536 = -5.
  EXPECT_EQ(value->Values[0].Integer, -5);
  // A choice above the list; a station without service blocks.
  EXPECT_EQ(NavCoreGetPortValue(c, 4, "Fuel", *value), kNavEntryOutside);
  EXPECT_EQ(NavCoreGetPortValue(c, 2, "Fuel", *value), kNavNoStationEntry);
}

TEST(NavServiceValueTest, MarkersScalesAndSkips) {
  // The divisor is the base raised to the number in bits 5 and 6: 0x40 >> 5 is 2, and 10 squared
  // is 100. A base of 0 gives a divisor of 0.
  const struct {
    uint32_t Base, Bits, Divisor;
  } scales[] = {{10, 0, 1}, {10, 0x20, 10}, {10, 0x40, 100}, {10, 0x60, 1000}, {0, 0x20, 0}};
  for (const auto& s : scales) EXPECT_EQ(NavScaleDivisor(s.Base, s.Bits), s.Divisor) << s.Bits;
  // Values decoded straight from a stream: markers and a scaled 0xFFFF.
  struct Case {
    uint32_t T, K;
    std::vector<uint8_t> Bytes;
    uint32_t Result;
    uint32_t Skip;
  };
  // Markers depend on the width and sign of the encoding: 0xFFFF for u16, 0x7FFF for signed 16
  // bits. The list row takes one count byte plus two u32, so 9 bytes, and a missing element makes
  // the whole result missing.
  const Case cases[] = {
      {2, 1, {0xFF, 0xFF}, kNavValueMissing, 2},
      {2, 1, {0xFE, 0xFF}, kNavValueNotApplicable, 2},
      {2, 0x21, {0xFF, 0xFF}, kNavValueRead, 2},  // scaled: a plain 6553.5
      {2, 3, {0xFF, 0x7F}, kNavValueMissing, 2},
      {2, 4, {0xFE, 0xFF, 0xFF, 0x7F}, kNavValueNotApplicable, 4},
      {4, 2, {1, 0, 0, 0}, kNavValueRead, 4},
      {2, 130, {2, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, kNavValueMissing, 9},
      {4, 129, {0}, kNavValueRead, 1},
      {1, 1, {0xFF, 0xFF}, kNavValueMissing, 2},
      {3, 0, {0}, kNavUnknownEncoding, 0},
      {2, 7, {0}, kNavUnknownEncoding, 0},
  };
  for (const Case& k : cases) {
    NavStationContext c;
    NavCoreInitStationContext(c);
    c.Bytes = k.Bytes.data();
    c.Size = uint32_t(k.Bytes.size());
    auto r = std::make_unique<NavServiceValue>();
    r->HeaderPosition = 0;
    EXPECT_EQ(NavReadServiceValue(c, *r, k.T, k.K), k.Result) << k.T << "/" << k.K;
    if (k.T == 2 && k.K == 0x21) {
      EXPECT_FLOAT_EQ(r->Values[0].Float, 6553.5f);
    }
    auto s = std::make_unique<NavServiceValue>();
    s->HeaderPosition = 0;
    const uint32_t skipped = NavSkipServiceValue(c, *s, k.T, k.K);
    // For an unknown encoding the skipper returns the code itself, and the Skip column of those
    // rows is not used.
    if (k.Result == kNavUnknownEncoding) {
      EXPECT_EQ(skipped, kNavUnknownEncoding);
    } else {
      EXPECT_EQ(s->ValuePosition, k.Skip) << k.T << "/" << k.K;
      EXPECT_EQ(r->ValuePosition, k.Skip) << k.T << "/" << k.K;
    }
  }
}

}  // namespace
