// Depth texts read into whole units and tenths, and the threshold table.

#include "plotter/da5/DepthText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Checks two independent functions with tables of cases. ParseDepthText takes a text and a wanted
// unit, returns a status and hands whole units, tenths and flags back through its reference
// arguments. FillThresholdTable writes one value over a run of entries and returns the index of
// the last one written, or -1. Neither group shares state with the other, so the tests can run in
// any order.
TEST(DepthTextTest, TextsInTheirUnitsAndTheWantedOne) {
  struct tCase {
    const char* Text;
    int32_t Wanted;
    // Whole and Tenths hold the magnitude. Flag 1 marks a result whose tenths come out as 0 or
    // whose depth is past about 30 m, flag 2 a minus sign; "-3M" has both, giving 3. Tenths are
    // cut, not rounded: 7.25 gives 7 and 2.
    int32_t Whole, Tenths, Flags;
  };
  const tCase cases[] = {
      {"12.5 FT", kDepthMetres, 3, 8, 0},  // 3.81 m
      {"12.5 ft", kDepthMetres, 3, 8, 0},
      {"12", kDepthMetres, 12, 0, 1},  // no tenths
      {"-3.5M", kDepthMetres, 3, 5, 2},
      {"-3M", kDepthMetres, 3, 0, 3},
      {"31.2 MT", kDepthMetres, 31, 2, 1},  // past 30 m
      {"30.0", kDepthMetres, 30, 0, 1},
      {"29.9", kDepthMetres, 29, 9, 0},
      {"4 FMS", kDepthMetres, 7, 3, 0},  // 4 × 1.8281, not 1.8288
      {"4 FM", kDepthFeet, 23, 9, 0},    // 23.991 ft
      {"10'", kDepthFeet, 10, 0, 1},
      {"10 F", kDepthFeet, 10, 0, 1},
      {"98.4 FT", kDepthFeet, 98, 4, 0},
      {"98.5 FT", kDepthFeet, 98, 5, 1},  // past 98.425 ft
      {"16.5 FM", kDepthFathoms, 16, 5, 1},
      {"3 M", kDepthFathoms, 1, 6, 0},  // 1.641 fathoms
      {"  7.25  ", kDepthMetres, 7, 2, 0},
      {"5.", kDepthMetres, 5, 0, 1},
      {".35", kDepthMetres, 0, 3, 0},
      {"0.05", kDepthMetres, 0, 0, 1},
      {"0.96", kDepthMetres, 0, 9, 0},  // rounded to thousandths, not to tenths
      {"0.9996", kDepthMetres, 1, 0, 1},
      {"5                   X", kDepthMetres, 5, 0, 1},  // only the first 19 characters count
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " in unit " + std::to_string(c.Wanted));
    // Starting from -1, which no case expects, shows up an output the parser left unwritten.
    int32_t whole = -1, tenths = -1, flags = -1;
    EXPECT_EQ(ParseDepthText(c.Text, c.Wanted, whole, tenths, flags), kDepthTextRead);
    EXPECT_EQ(whole, c.Whole);
    EXPECT_EQ(tenths, c.Tenths);
    EXPECT_EQ(flags, c.Flags);
  }
}

TEST(DepthTextTest, MalformedTexts) {
  struct tCase {
    const char* Text;
    int32_t Wanted;
  };
  const tCase cases[] = {
      {"1.2.3", kDepthMetres},
      {"12.5.", kDepthMetres},
      {"10 FT X", kDepthMetres},
      {"10 KM", kDepthMetres},
      {"10 FMX", kDepthMetres},
      {"FT", kDepthMetres},
      {".", kDepthMetres},
      {"-", kDepthMetres},
      {"", kDepthMetres},
      {nullptr, kDepthFeet},
      {"- 5", kDepthMetres},
      {"5 M M", kDepthMetres},
      {"+5", kDepthMetres},
      {"5", 3},
      {"5", -1},
      // Thousandths that no 32-bit integer holds.
      {"1234567890123456789", kDepthMetres},
      {"2147484 M", kDepthMetres},
      {"9999999 FM", kDepthFeet},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Text ? c.Text : "(null)");
    int32_t whole = -1, tenths = -1, flags = -1;
    // A malformed text must also overwrite all three outputs with 0, so no caller sees stale
    // values.
    EXPECT_EQ(ParseDepthText(c.Text, c.Wanted, whole, tenths, flags), kDepthTextMalformed);
    EXPECT_EQ(whole, 0);
    EXPECT_EQ(tenths, 0);
    EXPECT_EQ(flags, 0);
  }
  // The largest whole metres that fit: 2147483 × 1000 is 2147483000, below the 32-bit limit of
  // 2147483647, while 2147484 goes over it.
  int32_t whole = 0, tenths = 0, flags = 0;
  EXPECT_EQ(ParseDepthText("2147483 M", kDepthMetres, whole, tenths, flags), kDepthTextRead);
  EXPECT_EQ(whole, 2147483);
}

TEST(ThresholdTableTest, ValueSpreadsUpToTheFirstThresholdPastTheLimit) {
  struct tCase {
    int32_t First, Limit, K;
    // A 0 here is an entry left untouched. From First 0 with Limit 15, entries 0 and 1 are
    // written, since 20 is the first threshold past 15, so K is 1. Limit 0 means no limit and
    // fills to the end, as does a limit no threshold passes. A First outside the table writes
    // nothing.
    std::vector<int32_t> Values;  // afterwards
  };
  const tCase cases[] = {
      {0, 15, 1, {7, 7, 0, 0}}, {2, 15, 2, {0, 0, 7, 0}},  {0, 5, 0, {7, 0, 0, 0}},  {0, 0, 3, {7, 7, 7, 7}},
      {1, 0, 3, {0, 7, 7, 7}},  {0, 50, 3, {7, 7, 7, 7}},  {1, 40, 3, {0, 7, 7, 7}}, {3, 39, 3, {0, 0, 0, 7}},
      {4, 5, -1, {0, 0, 0, 0}}, {-1, 5, -1, {0, 0, 0, 0}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.First) + " " + std::to_string(c.Limit));
    std::vector<tThresholdEntry> table(4);
    for (int32_t i = 0; i < 4; ++i) table[i].Threshold = 10 * (i + 1);  // 10, 20, 30, 40
    EXPECT_EQ(FillThresholdTable(table, c.First, 7, c.Limit), c.K);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(table[i].Value, c.Values[i]) << i;
  }
  // In an empty table even index 0 is out of range.
  EXPECT_EQ(FillThresholdTable({}, 0, 7, 5), -1);
  static_assert(sizeof(tThresholdEntry) == 16);
}

}  // namespace
