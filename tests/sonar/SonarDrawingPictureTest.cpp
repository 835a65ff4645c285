// Pictures of 400 x 240 display views as a page shows them: the view's
// canvas copied onto a page canvas by the layer drawing. A chart of 0..96 ft,
// data views 1920 rows high, display views at 0.4 ft a row (the whole range
// on 240 rows).

#include <cmath>
#include <cstring>

#include "gps/GPSFix.h"
#include "graphics/GoldenImage.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/UnitOptions.h"
#include "sonar/SonarChartFixture.h"

namespace {

constexpr int16_t kPageWidth = 400;
constexpr int16_t kPageHeight = 240;
constexpr float kChartLower = 96.0f;                               // feet
// Cells and data-view rows have the same size here, 96 ft / 1920 = 0.05 ft, so one display row of
// 0.4 ft spans 8 of them.
constexpr float kChartCellFeet = kChartLower / kSonarColumnCells;  // 0.05

// Rounds to the nearest cell instead of truncating, so that 20 ft gives cell 400 even if the float
// quotient falls just under it.
int32_t Cell(float feet) { return int32_t(std::lround(feet / kChartCellFeet)); }

// The bottom's depth under column x: a slow swell between 55 and 75 ft.
float BottomFeet(int32_t x) { return 65.0f + 10.0f * float(std::sin(x / 45.0)); }

// A column: surface clutter, fish arcs deepest at their middle column, the
// bottom's echo fading into the ground.
std::vector<uint8_t> ScriptedPageColumn(int32_t x, bool fish) {
  std::vector<uint8_t> cells(kSonarColumnCells, 0);
  // The clutter fades from 200 at cell 0 to 23 at cell 59, which stays within a byte.
  for (int32_t i = 0; i < 60; ++i) cells[size_t(i)] = uint8_t(200 - 3 * i);
  const int32_t bottom = Cell(BottomFeet(x));
  for (int32_t i = bottom; i < kSonarColumnCells; ++i) {
    const int32_t below = i - bottom;
    // The first 40 cells (2 ft) of the bottom stay at 250. Below that the level loses 1 every 3
    // cells until it rests at 60, which it reaches 610 cells under the bottom: 250 - 570 / 3 = 60.
    cells[size_t(i)] = uint8_t(below < 40 ? 250 : std::max(60, 250 - (below - 40) / 3));
  }
  if (fish)
    for (const auto& [middle, feet] : {std::pair{120, 20.0f}, std::pair{230, 35.0f}, std::pair{330, 28.0f}}) {
      const int32_t d = x - middle;
      // An arc is 15 columns wide, from 7 before its middle to 7 after it.
      if (d < -7 || d > 7) continue;
      // The offset grows with the square of the distance, so the arc is shallowest in its middle
      // column and its ends hang 2 * 49 = 98 cells, or 4.9 ft, lower. The echo is 24 cells thick
      // and weakens from 235 to 193 at the ends.
      const int32_t top = Cell(feet) + d * d * 2;
      for (int32_t i = top; i < top + 24; ++i) cells[size_t(i)] = uint8_t(235 - std::abs(d) * 6);
    }
  return cells;
}

class SonarDrawingPictureTest : public SonarChartTest {
protected:
  // Fish symbols and depths start switched off, so a test that wants either has to call Channels
  // itself. The chart limits must match kChartLower, since Feed and the cell arithmetic use that
  // range.
  void SetUp() override {
    SonarChartTest::SetUp();
    WriteChart(0.0f, kChartLower);
    tPackageSonar().WriteSetting12(0, DefaultSonarPaletteChoice(0), false);
    Channels(false, false);
  }
  static void Channels(bool symbols, bool depths) {
    tSonarChannelSelection channels;
    channels.Conventional.FishSymbols = symbols;
    channels.Conventional.FishDepth = depths;
    tPackageSonar().WriteSetting5(0, channels, false);
  }
  static tResourceID Display(int32_t slot) {
    tResourceID id;
    EXPECT_EQ(Sonar().CreateChart({kPageWidth, kPageHeight}, -2, false, slot, 0, 0, 0, 0, 0, id), 0);
    return id;
  }
  // Columns of the slot with the bottom tracked (its row and a valid depth
  // with every column).
  static void FeedTracked(int32_t slot, int32_t columns, bool fish) {
    // Starting at -1 feeds one column more than asked, and the newest one is x = columns - 1. With
    // 420 columns the 400 pixel wide view is more than filled.
    for (int32_t x = -1; x < columns; ++x) {
      const float bottom = BottomFeet(x);
      uint8_t parameters[kSonarPingParameterBytes] = {};
      const int32_t row = Cell(bottom);
      // The bottom's row goes into the block at byte 100 as a 32-bit integer; the remaining bytes
      // stay zero. The block and the depth are handed over before Feed, so that they are in place
      // when their column goes in.
      std::memcpy(parameters + 100, &row, 4);
      Sonar().StorePingParameters(parameters, slot);
      Sonar().OnDepthUpdate(bottom, true, 0);
      Feed(slot, ScriptedPageColumn(x, fish), kChartLower);
    }
  }
  // The display view as a page shows it.
  static std::vector<uint8_t> Shown(const tResourceID& display) {
    tResourceID page;
    int32_t mode = 2;
    EXPECT_EQ(tInterfaceGraphics().CreateCanvas({kPageWidth, kPageHeight}, 0, mode, 0, page), 0);
    // The view has to be drawn before the layer, which copies from the view's canvas onto the
    // page. Both use the full 400 x 240 size, so page pixels and view pixels correspond one to
    // one.
    tPackageSonar().DrawChart(display, 0);
    tPackageSonar().DrawChartLayer(page, {0, 0}, {kPageWidth, kPageHeight}, 0, display, 0, 0.0f, kChartLower);
    tRef<tResourceObject> object;
    tResourceServer::GetObject(object, page);
    // The canvas is a plain reference into what the object holds, so that reference must stay in
    // scope until the last pixel is read. The id must name a canvas, because the cast's result is
    // not tested.
    const tCanvas& canvas = *dynamic_cast<tCanvas*>(object.Get());
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(kPageWidth) * kPageHeight * 3);
    for (int32_t y = 0; y < kPageHeight; ++y)
      for (int32_t x = 0; x < kPageWidth; ++x) {
        const uint16_t c = canvas.ReadPixel(x, y);
        for (int32_t shift : {10, 5, 0}) {
          // Each pixel holds three 5-bit parts, the highest first. Repeating the top bits in the
          // low ones stretches a part to the full byte range: 31 becomes 248 | 7 = 255, 16 becomes
          // 128 | 4 = 132, and 0 stays 0.
          const uint8_t five = uint8_t(c >> shift & 31);
          rgb.push_back(uint8_t(five << 3 | five >> 2));
        }
      }
    return rgb;
  }
};

TEST_F(SonarDrawingPictureTest, Background) {
  const tResourceID data = DataView(0, 600, 1920);
  golden::ExpectRgbMatchesGolden(Shown(Display(0)), kPageWidth, kPageHeight, "sonar_display_background");
}

TEST_F(SonarDrawingPictureTest, ABottomWithWaterFillAndEdges) {
  // A palette with wide edges: dark blue to yellow, edges white.
  tSonarColourTable table;
  // Half of this width is drawn as the edge, so the bottom's line is 4 rows thick and easy to see
  // in the picture.
  table.EdgeWidth = 8;
  table.EdgeColour = 0;
  table.Background = 26;
  // The ramp runs from (0, 0, 255) at index 0 to (255, 191, 0) at index 255.
  for (int32_t i = 0; i < 256; ++i) {
    table.Colours[i * 3 + 0] = uint8_t(i);
    table.Colours[i * 3 + 1] = uint8_t(i * 3 / 4);
    table.Colours[i * 3 + 2] = uint8_t(255 - i);
  }
  tPackageSonar().WriteSetting73(table);
  tPackageSonar().WriteSetting12(0, {kSonarCustomPalette, 12, 4, 16}, false);
  Channels(true, false);  // fish symbols: the water column is open water
  const tResourceID data = DataView(0, 600, 1920);
  const tResourceID display = Display(0);
  FeedTracked(0, 420, false);
  golden::ExpectRgbMatchesGolden(Shown(display), kPageWidth, kPageHeight, "sonar_display_bottom_edges");
}

TEST_F(SonarDrawingPictureTest, SlotTwoInBankTwo) {
  const tResourceID data = DataView(2, 600, 1920);
  const tResourceID display = Display(2);
  // This slot gets neither ping parameters nor depth updates, unlike the columns from FeedTracked,
  // and its fish stay plain echoes because SetUp switched the symbols off.
  for (int32_t x = -1; x < 420; ++x) Feed(2, ScriptedPageColumn(x, true), kChartLower);
  golden::ExpectRgbMatchesGolden(Shown(display), kPageWidth, kPageHeight, "sonar_display_slot2_bank2");
}

TEST_F(SonarDrawingPictureTest, FishLabelledInFeetAndInMetres) {
  Channels(true, true);
  const tResourceID data = DataView(0, 600, 1920);
  const tResourceID display = Display(0);
  FeedTracked(0, 420, true);
  ASSERT_GE(Sonar().FindFishSymbol(0, 0), 0) << "the scroll step found the fish";
  // The columns are fed once and pictured twice. Only the depth unit differs between the pictures,
  // so the labels have to be made from the unit in force at the time of drawing.
  for (const auto& [unit, name] :
       {std::pair{0, "sonar_display_fish_feet"}, std::pair{2, "sonar_display_fish_metres"}}) {
    SCOPED_TRACE(name);
    tUnitOptions units = GetUnitOptions();
    units.S[kDepthSelector] = unit;
    SetUnitOptions(units);
    golden::ExpectRgbMatchesGolden(Shown(display), kPageWidth, kPageHeight, name);
  }
}

TEST_F(SonarDrawingPictureTest, WaypointMarks) {
  static uint16_t diamond[81];
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 9; ++x)
      diamond[y * 9 + x] = std::abs(x - 4) + std::abs(y - 4) <= 4 ? 0x7C1F : 0xFFFF;
  tInterfaceGraphics images;
  images.ReserveImageSet(0, 3, 0);
  // The image number 2 is the one both waypoints below ask for, and (4, 4) is the middle pixel of
  // the 9 x 9 square.
  ASSERT_EQ(images.SetImage16(0, 2, tBitmap16(PackSize(9, 9), diamond), PackSize(4, 4)), 0);
  tGPSFix fix;
  fix.PositionValid = 1;
  // The valid fix is stored before the first column is fed, so the columns arrive while a position
  // is known.
  Sonar().StoreFix(fix);
  const tResourceID data = DataView(0, 600, 1920);
  const tResourceID display = Display(0);
  for (int32_t x = -1; x < 420; ++x) Feed(0, ScriptedPageColumn(x, false), kChartLower);
  int16_t slot = 0;
  // The newest column is x = 419, so 60 columns back is x = 359 = 420 - 61, and the depth puts
  // this mark right on the bottom there. The second waypoint has an empty name and hangs in open
  // water at 30 ft.
  ASSERT_EQ(Sonar().AddChartWaypoint(display, 60, tString("Reef"), 2, BottomFeet(420 - 61), slot), 0);
  ASSERT_EQ(Sonar().AddChartWaypoint(display, 250, tString(), 2, 30.0f, slot), 0);
  golden::ExpectRgbMatchesGolden(Shown(display), kPageWidth, kPageHeight, "sonar_display_waypoint_marks");
}

TEST_F(SonarDrawingPictureTest, TheSplitViewOverlay) {
  // This writes a whole settings record, so the limits from SetUp are repeated along with the
  // flag.
  tSonarChartSettings chart;
  chart.UpperLimit = 0.0f;
  chart.LowerLimit = kChartLower;
  chart.LastFlag = true;
  tPackageSonar().WriteSetting7(0, chart, false);
  const tResourceID views[4] = {DataView(0, 600, 1920), DataView(1, 600, 1920), DataView(2, 600, 1920),
                                DataView(3, 600, 1920)};
  const tResourceID display = Display(0);
  // Slot 0's columns, then the imaging slot's, which the scroll step also
  // copies into the fourth view.
  for (int32_t x = -1; x < 420; ++x) {
    Feed(0, ScriptedPageColumn(x, false), kChartLower);
    std::vector<uint8_t> imaging(kSonarColumnCells, 0);
    // The imaging columns carry bands 30 cells thick, one every 97 cells (4.85 ft), starting
    // between 25 and 35 ft and swaying with x. The inner loop's second condition cuts a band that
    // would run past the last cell.
    for (int32_t i = Cell(30.0f + 5.0f * float(std::sin(x / 15.0))); i < kSonarColumnCells; i += 97)
      for (int32_t k = 0; k < 30 && i + k < kSonarColumnCells; ++k) imaging[size_t(i + k)] = 230;
    Feed(2, imaging, kChartLower);
  }
  golden::ExpectRgbMatchesGolden(Shown(display), kPageWidth, kPageHeight, "sonar_display_split_overlay");
}

}  // namespace
