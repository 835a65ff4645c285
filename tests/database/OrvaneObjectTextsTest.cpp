// The cursor texts of card chart objects: the station texts in every unit,
// the text without data, the attribute lines and their label flags, and the
// label put in front of an object's name.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "database/OrvaneObjectTexts.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"

namespace {

// Checks the texts shown for chart objects by calling the free text functions with fixed input and
// comparing whole strings, so spacing, rounding, unit suffix and trailing dots all count. The
// fixture sets the translations path and the language before each case and builds the unit options
// the station texts take. Station cases vary unit and data flag, attribute cases feed name and
// value strings with a parallel list of codes, and the last case checks three category predicates.
// Results pass through this helper so that they compare as UTF-8 bytes.
std::string Utf8(const tString& text) { return text.ToUtf8().Get(); }

class OrvaneObjectTextsTest : public ::testing::Test {
protected:
  // The folder is stored before SetLanguage runs; keep that order, so that the language is chosen
  // with the path already in place.
  void SetUp() override {
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    SetLanguage(0);
  }
  // Sets only the two selectors these texts are tested with; the other options keep their
  // defaults.
  static tUnitOptions Units(int32_t depth, int32_t speed) {
    tUnitOptions units;
    units.S[kDepthSelector] = depth;
    units.S[kSpeedSelector] = speed;
    return units;
  }
};

TEST_F(OrvaneObjectTextsTest, TideHeightInEachDepthUnitWithItsArrow) {
  struct tCase {
    int32_t depth;
    double metres;
    bool rising;
    const char* text;
  };
  // Heights go in as metres whatever the unit: 3.6576 m / 1.8288 gives 2.0 fathoms, and 1.0 m
  // gives 3.28, shown as 3.3 feet. The 1.25 row pins the rounding of a tie: it must give 1.3, not
  // 1.2.
  const tCase cases[] = {
      {0, 1.0, true, "Pier 3.3ft (\u2191)..."},       // feet
      {1, 3.6576, false, "Pier 2.0ftm (\u2193)..."},  // fathoms
      {2, 1.25, true, "Pier 1.3m (\u2191)..."},       // metres
      {2, 0.0, true, "Pier 0.0m (\u2191)..."},        // slack water, rising
      {2, -0.44, false, "Pier -0.4m (\u2193)..."},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Utf8(OrvaneTideText(tString("Pier"), true, c.metres, c.rising, Units(c.depth, 1))), c.text)
        << "depth unit " << c.depth << ", " << c.metres << " m";
}

TEST_F(OrvaneObjectTextsTest, CurrentSpeedInEachSpeedUnit) {
  struct tCase {
    int32_t speed;
    const char* text;
  };
  // The speed goes in as knots, so 2.0 becomes 2.3 mph or 3.7 km/h, while the bearing of 45.2
  // loses its decimals in every unit.
  const tCase cases[] = {
      {0, "Narrows 2.3mph 45\u00b0T ..."},
      {1, "Narrows 2.0knots 45\u00b0T ..."},
      {2, "Narrows 3.7km/h 45\u00b0T ..."},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Utf8(OrvaneCurrentText(tString("Narrows"), true, 2.0, 45.2, Units(2, c.speed))), c.text)
        << "speed unit " << c.speed;
}

// Plausible values are passed along with the false flag, to show that the flag alone decides and
// that no number, unit, arrow or dots remain.
TEST_F(OrvaneObjectTextsTest, AStationWithoutDataSaysSo) {
  EXPECT_EQ(Utf8(OrvaneTideText(tString("Pier"), false, 1.0, true, Units(2, 1))), "Pier No data");
  EXPECT_EQ(Utf8(OrvaneCurrentText(tString("Narrows"), false, 2.0, 45, Units(2, 1))), "Narrows No data");
}

TEST_F(OrvaneObjectTextsTest, LabelFlagsChooseBetweenValueAloneAndNamedValue) {
  struct tCase {
    int32_t code;
    bool valueOnly;
  };
  // Neighbouring codes pin the edges where the answer flips, such as 4 and 5, 71 and 72, or 260
  // and 261; the negative code is named as well.
  const tCase cases[] = {{0, true},    {4, true},    {5, false},   {71, true},    {72, false},
                         {117, true},  {118, false}, {152, true},  {155, false},  {256, true},
                         {257, false}, {260, true},  {261, false}, {1000, false}, {-1, false}};
  for (const tCase& c : cases) EXPECT_EQ(OrvaneLabelShowsValueOnly(c.code), c.valueOnly) << c.code;

  const std::vector<std::string> pairs = {"Colour", "Red", "Light", "Fl R 4s", "Extra", "7 m"};
  // Code i belongs to strings 2i and 2i + 1: code 3 goes with "Light" and "Fl R 4s", and shows the
  // value alone.
  const std::vector<uint16_t> codes = {75, 3, 300};
  std::vector<tString> lines;
  OrvaneAttributeLines(pairs, codes, lines);
  // Asserted rather than expected, because the lines below index the vector.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Utf8(lines[0]), "Colour: Red");
  EXPECT_EQ(Utf8(lines[1]), "Fl R 4s");
  EXPECT_EQ(Utf8(lines[2]), "Extra: 7 m");  // a code of 261 or above is always named
}

TEST_F(OrvaneObjectTextsTest, AMismatchedPairListGivesOnlyWholePairs) {
  std::vector<tString> lines;
  // Three strings make one whole pair, so the odd string and the two spare codes yield no line.
  OrvaneAttributeLines({"Colour", "Red", "Dangling"}, {75, 76, 77}, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Utf8(lines[0]), "Colour: Red");
}

TEST_F(OrvaneObjectTextsTest, ALabelThatDiffersFromTheNameGoesInFront) {
  const std::vector<uint16_t> codes = {152, 75};
  EXPECT_EQ(Utf8(OrvanePointText(tString("Red Buoy"), {"Label", "No 4", "Colour", "Red"}, codes)),
            "No 4 Red Buoy...");
  // Compared in upper case: the same label in other case adds nothing.
  EXPECT_EQ(Utf8(OrvanePointText(tString("Red Buoy"), {"Label", "RED BUOY", "Colour", "Red"}, codes)),
            "Red Buoy...");
  // Without any attributes the name stands alone, still followed by the dots.
  EXPECT_EQ(Utf8(OrvanePointText(tString("Red Buoy"), {}, {})), "Red Buoy...");
}

TEST_F(OrvaneObjectTextsTest, CategoriesPassedOverCountedOrPorts) {
  struct tCase {
    int32_t category;
    bool passedOver, port, point;
  };
  // The groups may overlap: 1 and 214 are passed over and are points too, while 258 and 259 belong
  // to none of the three.
  const tCase cases[] = {{0, true, false, false},    {1, true, false, true},     {214, true, false, true},
                         {215, true, false, false},  {75, false, false, true},   {257, false, true, false},
                         {258, false, false, false}, {259, false, false, false}, {260, false, true, false},
                         {265, false, true, false},  {266, false, false, true}};
  for (const tCase& c : cases) {
    EXPECT_EQ(IsPassedOverOrvaneCategory(c.category), c.passedOver) << c.category;
    EXPECT_EQ(IsOrvanePortCategory(c.category), c.port) << c.category;
    EXPECT_EQ(IsOrvanePointCategory(c.category), c.point) << c.category;
  }
}

}  // namespace
