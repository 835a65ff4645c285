/*
 * Checks the way from a colour number to a 16-bit pixel value. An index goes through the map of
 * the current theme to a table entry, and the entry through the current bank to an RGB555 colour.
 * The cases share the global GraphicsState, whose ColourTheme selects the map, decides whether
 * PackRGB555 dims and is read by BuildPalettes when it fills the base entries, so it has to be set
 * before a lookup, a pack or a rebuild.
 */
#include "graphics/Colours.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "graphics/GraphicsState.h"

TEST(ColoursTest, PackDimsOnlyBrightColoursAtNight) {
  EXPECT_EQ(PackRGB555(255, 255, 255, true), 0x7FFF);  // day theme: no dimming
  GraphicsState.ColourTheme = kNightTheme;
  // White comes out with 15 instead of 31 in each channel: 15 << 10 | 15 << 5 | 15 = 0x3DEF.
  EXPECT_EQ(PackRGB555(255, 255, 255, true), 0x3DEF);
  EXPECT_EQ(PackRGB555(30, 10, 0, true), 0x0C20);  // average 13: too dark to dim
  EXPECT_EQ(PackRGB555(255, 255, 255, false), 0x7FFF);
}

TEST(ColoursTest, UnpackGivesTheTopBitsOfEachChannel) {
  uint8_t r = 0, g = 0, b = 0;
  EXPECT_TRUE(UnpackRGB555(PackRGB555(0xAB, 0xCD, 0xEF), r, g, b));
  // Packing drops the low three bits and unpacking leaves them zero: 0xAB >> 3 = 21, and 21 << 3 =
  // 0xA8.
  EXPECT_EQ(r, 0xA8);
  EXPECT_EQ(g, 0xC8);
  EXPECT_EQ(b, 0xE8);
}

namespace {
// Packs 0xRRGGBB without looking at the theme, so expected values do not depend on PackRGB555:
// 0xFF8000 gives 0x7C00 | 0x0200 = 0x7E00.
uint16_t Pack(uint32_t rgb) {
  return uint16_t((rgb >> 16 & 0xF8) << 7 | (rgb >> 8 & 0xF8) << 2 | (rgb & 0xFF) >> 3);
}
uint8_t Entry(int32_t index) {
  // The start value is none of the expected entries, so a lookup that writes nothing fails the
  // comparison.
  uint8_t entry = 0xAA;
  EXPECT_EQ(GraphicsState.GetColourIndex(index, entry), 0);
  return entry;
}
}  // namespace

TEST(ColoursTest, ThemeMapsResolveIndicesToEntries) {
  struct tCase {
    int32_t Index, Theme;
    uint8_t Entry;
  };
  const tCase cases[] = {
      {0, 0, 255},  {0, 2, 255},   {1, 1, 7},    {16, 1, 255}, {16, 3, 15}, {214, 2, 4}, {233, 2, 19},
      {233, 0, 15}, {100, 3, 122}, {229, 1, 71}, {234, 0, 0},  {300, 2, 0}, {-1, 0, 0},
  };
  for (const tCase& c : cases) {
    GraphicsState.ColourTheme = c.Theme;
    EXPECT_EQ(Entry(c.Index), c.Entry) << "index " << c.Index << " theme " << c.Theme;
  }
  GraphicsState.ColourTheme = 0;
  // Index 0 is the no-colour value in every theme; above 233 is entry 0.
  EXPECT_EQ(GraphicsState.ResolveColourIndex(0), 255);
  EXPECT_EQ(GraphicsState.ResolveColourIndex(234), GraphicsState.Banks[0][0]);
  EXPECT_EQ(GraphicsState.ResolveColourIndex(1), 0x7FFF);  // white at the default contrast
  EXPECT_EQ(GraphicsState.SetColourIndexMap(5, 12), 0);
  EXPECT_EQ(Entry(5), 12);
  EXPECT_EQ(GraphicsState.SetColourIndexMap(234, 12), 1);  // would write past the map
}

TEST(ColoursTest, BanksHoldTheBaseTableAndTheMarkers) {
  for (int32_t bank = 0; bank < 4; ++bank) {
    EXPECT_EQ(GraphicsState.Banks[bank][15], 0x7FFF);
    EXPECT_EQ(GraphicsState.Banks[bank][12], 0x7C00);
    // The last three entries hold their own number as a marker, not a colour, in each bank.
    EXPECT_EQ(GraphicsState.Banks[bank][253], 253);
    EXPECT_EQ(GraphicsState.Banks[bank][254], 254);
    EXPECT_EQ(GraphicsState.Banks[bank][255], 255);
  }
  // A refused mode returns 1 and leaves the current bank as it was.
  EXPECT_EQ(GraphicsState.SetPaletteMode(4), 1);
  int32_t mode = -1;
  GraphicsState.GetPaletteMode(mode);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(GraphicsState.SetPaletteMode(2), 0);
  EXPECT_EQ(GraphicsState.SetColourTableEntry(200, 0xFF, 0x80, 0x00), Pack(0xFF8000));
  EXPECT_EQ(GraphicsState.ColourTableEntry(200), Pack(0xFF8000));
  GraphicsState.SetPaletteMode(0);
  EXPECT_EQ(GraphicsState.ColourTableEntry(200), 0);  // only bank 2 was loaded
}

TEST(ColoursTest, NightThemeRebuildsBaseEntriesOnly) {
  GraphicsState.SetColourTableEntry(170, 0x10, 0x20, 0x30);
  const uint16_t loaded = GraphicsState.Banks[0][170];
  tDisplaySettings night;
  night.ColourScheme = kNightTheme;
  GraphicsState.ApplyDisplaySettings(night, 0);
  EXPECT_EQ(GraphicsState.ColourTheme, kNightTheme);
  EXPECT_EQ(GraphicsState.Banks[0][14], Pack(0xD2D01E));
  EXPECT_EQ(GraphicsState.Banks[3][159], Pack(0xDF4D4D));
  EXPECT_EQ(GraphicsState.Banks[0][13], Pack(0xFF00FF));
  // Entry 170 was loaded by the caller and lies outside the base table, so the rebuild must not
  // touch it.
  EXPECT_EQ(GraphicsState.Banks[0][170], loaded);
  night.ColourScheme = 0;
  GraphicsState.ApplyDisplaySettings(night, 0);
  EXPECT_EQ(GraphicsState.Banks[0][14], Pack(0xFFFF00));
}

TEST(ColoursTest, NearestIndexPaletteEntry) {
  EXPECT_EQ(ColourIndexFromRgb(0x040300), 100);  // R 0, G 3, B 4
  // Entries 100 = 3 x 32 + 4 and 223 = 6 x 32 + 31 show the layout for red 0: green x 32 + blue.
  EXPECT_EQ(ColourIndexFromRgb(0xFFFFFF), 223);
  EXPECT_EQ(ColourIndexFromRgb(0x000000), 0);
  EXPECT_EQ(ColourIndexFromRgb(0x1F0700), 223);  // (0, 7, 31) lies past entry 251: (0, 6, 31) is nearest
  uint8_t r = 9, g = 9, b = 9;
  EXPECT_EQ(GetPaletteColour(100, r, g, b), 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 3);
  EXPECT_EQ(b, 4);
}

// A contrast or theme change rebuilds the palettes on the group manager's
// task while other tasks draw: a reader sees each entry as it was before or
// after, never a value between.
TEST(ColoursTest, ColoursReadWhileThePalettesAreRebuiltAreWholeValues) {
  uint16_t day[256], night[256];
  GraphicsState.ColourTheme = 0;
  GraphicsState.BuildPalettes();
  GraphicsState.CopyBank(0, day);
  GraphicsState.ColourTheme = kNightTheme;
  GraphicsState.BuildPalettes();
  GraphicsState.CopyBank(0, night);
  // If both themes gave the same bank, the reader below could not fail.
  ASSERT_NE(std::memcmp(day, night, sizeof day), 0);

  std::atomic<bool> done{false};
  std::thread rebuilds([&] {
    for (int32_t i = 0; i < 400; ++i) {
      GraphicsState.ColourTheme = i % 2 ? kNightTheme : 0;
      GraphicsState.BuildPalettes();
    }
    done = true;
  });
  // Each entry is judged alone, so a copy that mixes day and night entries still passes.
  const auto either = [&](int32_t e, uint16_t value) { return value == day[e] || value == night[e]; };
  int32_t wrong = 0;
  while (!done) {
    uint16_t copy[256];
    GraphicsState.CopyBank(0, copy);
    for (int32_t e = 0; e < kBaseColourCount; ++e) {
      wrong += !either(e, GraphicsState.ColourTableEntry(uint8_t(e)));
      wrong += !either(e, copy[e]);
    }
  }
  // The join comes before the reset below, so that only one thread writes the palettes; the last
  // round, i = 399, leaves the night theme set.
  rebuilds.join();
  EXPECT_EQ(wrong, 0);
  GraphicsState.ColourTheme = 0;
  GraphicsState.BuildPalettes();
}
