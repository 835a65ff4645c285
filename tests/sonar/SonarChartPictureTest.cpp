// A data view after a scripted feed of columns (surface clutter, two fish
// arcs, a rolling bottom with its echo fading below), shown through the
// grey palette: the levels of each canvas column coloured as the chart
// colours a column, then looked up in the colour table.

#include <cmath>

#include "graphics/GoldenImage.h"
#include "graphics/GraphicsState.h"
#include "sonar/SonarChartFixture.h"

namespace {

constexpr int16_t kWidth = 160;
constexpr int16_t kHeight = 120;  // 1920 cells in steps of 16

std::vector<uint8_t> ScriptedColumn(int32_t x) {
  std::vector<uint8_t> cells(kSonarColumnCells, 0);
  for (int32_t i = 0; i < 64; ++i) cells[size_t(i)] = uint8_t(200 - 3 * i);  // surface clutter
  const int32_t bottom = 1100 + int32_t(std::lround(250.0 * std::sin(x / 20.0)));
  for (int32_t i = bottom; i < kSonarColumnCells; ++i) {
    const int32_t below = i - bottom;
    cells[size_t(i)] = uint8_t(below < 48 ? 250 : std::max(45, 250 - (below - 48) / 2));
  }
  // Fish arcs: deepest at their middle column.
  for (const auto& fish : {std::pair{67, 600}, std::pair{115, 880}}) {
    const int32_t d = x - fish.first;
    if (d < -8 || d > 8) continue;
    const int32_t top = fish.second - (64 - d * d);
    for (int32_t i = top; i < top + 64; ++i) cells[size_t(i)] = uint8_t(230 - std::abs(d) * 8);
  }
  return cells;
}

using SonarPictureTest = SonarChartTest;

TEST_F(SonarPictureTest, ADataViewAfterAScriptedFeedInTheGreyPalette) {
  const tResourceID view = DataView(0, kWidth, kHeight);
  Feed(0, 0);  // the first column after start is not used
  for (int32_t x = 0; x < kWidth; ++x) Feed(0, ScriptedColumn(x));
  ASSERT_EQ(View(view).WriteX, 0) << "the ring is full: its oldest column is at the left";
  const tRef<tCanvas> canvas = CanvasOf(view);
  tSonarPalette grey;
  grey.SetKind(0);
  grey.SetScale(177);  // record 94's default 31 %
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(kWidth) * kHeight * 3);
  std::vector<uint8_t> indices(size_t(kWidth) * kHeight);
  for (int32_t x = 0; x < kWidth; ++x) {
    uint8_t column[kHeight];
    for (int32_t y = 0; y < kHeight; ++y) column[y] = uint8_t(canvas->ReadPixel(x, y));
    int32_t count = 0;
    DrawChartColumns(grey, column, 40, 40, -1, 0, false, 0, kHeight, false, count, nullptr);
    for (int32_t y = 0; y < kHeight; ++y) indices[size_t(y * kWidth + x)] = column[y];
  }
  for (uint8_t index : indices) {
    const uint16_t c = GraphicsState.ColourTableEntry(index);
    for (int32_t shift : {10, 5, 0}) {
      const uint8_t five = uint8_t(c >> shift & 31);
      rgb.push_back(uint8_t(five << 3 | five >> 2));
    }
  }
  golden::ExpectRgbMatchesGolden(rgb, kWidth, kHeight, "sonar_data_view_grey");
}

}  // namespace
