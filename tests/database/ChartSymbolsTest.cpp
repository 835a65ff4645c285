// The database's chart symbols in image set 2: sizes, anchors, the open
// pixels outside their outlines, and a sheet of all 27 as a golden picture
// (tests/database/golden/chart_symbols.png, each symbol drawn on its anchor
// with the anchor's row and column marked beside it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "database/ChartSymbols.h"
#include "graphics/GoldenImage.h"
#include "graphics/ImageStore.h"

namespace {

// Checks the stored symbol images against the shape table, then draws them all on one sheet and
// compares it with a golden picture. Both tests call StoreChartSymbols first, because they use the
// image set it fills. The constants here lay out the sheet in nine columns of fixed cells. With
// FW_UPDATE_GOLDEN set to 1 the sheet test rewrites the golden picture instead of comparing.
constexpr int32_t kColumns = 9;
constexpr int32_t kCellWidth = 44, kCellHeight = 46;
constexpr uint16_t kBackground = 0x5AD6;  // light grey
constexpr uint16_t kMark = 0x7C00;        // red

TEST(ChartSymbolsTest, TheSymbolsHaveTheirSizesAnchorsAndOpenOutsides) {
  StoreChartSymbols();
  tImageSet* set = GetImageSet(kChartSymbolImageSet);
  ASSERT_NE(set, nullptr);
  // Fatal on a mismatch, so the loop does not ask for entries the set lacks.
  ASSERT_EQ(set->EntryCount(), kChartSymbolCount);
  for (int32_t i = 0; i < kChartSymbolCount; ++i) {
    const tChartSymbolShape& shape = kChartSymbolShapes[i];
    const tImageEntry entry = set->EntryAt(i);
    EXPECT_EQ(entry.Pixels.GetWidth(), shape.Width) << i;
    EXPECT_EQ(entry.Pixels.GetHeight(), shape.Height) << i;
    EXPECT_EQ(entry.HotSpotX, ChartSymbolAnchorX(shape)) << i;
    EXPECT_EQ(entry.HotSpotY, ChartSymbolAnchorY(shape)) << i;
    const tBuiltInImageInfo& info = kChartSymbolTable[i];
    // Open pixels are counted in the built-in source bytes, not in the stored image.
    const uint8_t* pixels = kBuiltInImageData + info.Offset;
    int32_t open = 0;
    for (int32_t p = 0; p < info.Width * info.Height; ++p) open += pixels[p] == kChartSymbolOutside;
    // Only the framed square fills its whole picture.
    EXPECT_EQ(open == 0, i == 0) << i;
  }
  // The centred ones.
  EXPECT_EQ(set->EntryAt(1).HotSpotX, 17);
  EXPECT_EQ(set->EntryAt(26).HotSpotY, 10);
}

TEST(ChartSymbolsTest, TheSheetOfSymbols) {
  StoreChartSymbols();
  // Rounds up so a part-filled last row gets its space: 27 symbols give 35 / 9 = 3 rows, a 28th
  // would give 4.
  const int32_t rows = (kChartSymbolCount + kColumns - 1) / kColumns;
  tTestCanvas canvas(kColumns * kCellWidth, rows * kCellHeight);
  canvas->FillRect(0, 0, canvas.Width() - 1, canvas.Height() - 1, kBackground);
  canvas->SelectImageSet(kChartSymbolImageSet);
  for (int32_t i = 0; i < kChartSymbolCount; ++i) {
    const tChartSymbolShape& shape = kChartSymbolShapes[i];
    const int32_t left = (i % kColumns) * kCellWidth, top = (i / kColumns) * kCellHeight;
    // Adding the anchor to a 4 pixel inset puts the picture's top left corner at the same place in
    // each cell, whatever its anchor.
    const int32_t x = left + 4 + ChartSymbolAnchorX(shape), y = top + 4 + ChartSymbolAnchorY(shape);
    canvas->DrawImage(x, y, i, true, false);
    // The marks lie at the cell's left and bottom edges, level with the anchor's row and column.
    canvas->FillRect(left, y, left + 1, y, kMark);
    canvas->FillRect(x, top + kCellHeight - 2, x, top + kCellHeight - 1, kMark);
  }
  const std::vector<uint8_t> drawn = golden::ToRgb(canvas, canvas.Width(), canvas.Height());
  const std::string path = FwSourceDir() + "/tests/database/golden/chart_symbols.png";
  const char* update = std::getenv("FW_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(golden::WritePng(path, drawn, canvas.Width(), canvas.Height())) << path;
    // Skipping ends the test here, so a run that writes the picture is not reported as a passed
    // comparison.
    GTEST_SKIP() << "wrote " << path;
  }
  std::vector<uint8_t> expected;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(golden::ReadPng(path, expected, width, height)) << "missing " << path;
  ASSERT_EQ(width, canvas.Width());
  ASSERT_EQ(height, canvas.Height());
  // The match is exact, with no tolerance. On a difference the drawn sheet goes to the build
  // folder and the golden picture stays as it is.
  if (drawn != expected) {
    const std::string actual = FwBinaryDir() + "/chart_symbols.actual.png";
    golden::WritePng(actual, drawn, canvas.Width(), canvas.Height());
    ADD_FAILURE() << "the sheet differs from " << path << "; drawn: " << actual;
  }
}

}  // namespace
