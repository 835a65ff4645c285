// Every line style drawn into one picture and compared with a checked-in PNG
// (see GoldenImage.h for regenerating it).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GoldenImage.h"

namespace {

constexpr int32_t kGoldenLineStylesCellWidth = 80, kGoldenLineStylesCellHeight = 64,
                  kGoldenLineStylesColumns = 5, kGoldenLineStylesRows = 5;

// Each style as a polyline of three joined segments inside its own cell,
// which is also the clip rectangle; the last cells hold a weighted thick
// line, dashes with a long pattern and lines running off the canvas.
void DrawScene(tCanvas& canvas) {
  canvas.FillRect(0, 0, canvas.GetWidth() - 1, canvas.GetHeight() - 1, 0x0842);
  tCanvas::RopePhase = 0;
  for (int32_t style = 0; style < kLineStyleCount + 3; ++style) {
    const int32_t x = (style % kGoldenLineStylesColumns) * kGoldenLineStylesCellWidth,
                  y = (style / kGoldenLineStylesColumns) * kGoldenLineStylesCellHeight;
    canvas.SetClipRect({int16_t(x + 1), int16_t(y + 1), int16_t(x + kGoldenLineStylesCellWidth - 2),
                        int16_t(y + kGoldenLineStylesCellHeight - 2)});
    canvas.FillRect(x + 1, y + 1, x + kGoldenLineStylesCellWidth - 2, y + kGoldenLineStylesCellHeight - 2,
                    0x0000);
    canvas.SetColour(0, 0x7FFF);
    canvas.SetColour(17, 0x6180);
    canvas.SetLineStyle(0b0011101, 7);
    canvas.SetLineWidth(7);
    canvas.SetLineOffset(1);
    int32_t drawStyle = style, weight = 0;
    if (style == 19)
      drawStyle = 8, weight = 64,
      canvas.FillRect(x + 30, y + 1, x + 50, y + kGoldenLineStylesCellHeight - 2, 0x03E0);
    if (style == 20) drawStyle = 5, canvas.SetLineStyle(0b11111, 12 + 32);
    if (style == 21) {
      canvas.SetLineWidth(3);
      canvas.SetClipRect({0, 0, int16_t(canvas.GetWidth() - 1), int16_t(canvas.GetHeight() - 1)});
      canvas.DrawStyledLine(-100000, y + 70, 100000, y - 30, 8, true);
      canvas.DrawStyledLine(x + 40, -5000000, x + 10, 5000000, 6, true);
      continue;
    }
    const int32_t px[4] = {x + 8, x + 36, x + 48, x + 72};
    const int32_t py[4] = {y + 10, y + 22, y + 54, y + 30};
    for (int32_t i = 0; i < 3; ++i)
      canvas.DrawStyledLine(px[i], py[i], px[i + 1], py[i + 1], drawStyle, true, weight);
  }
}

}  // namespace

TEST(GoldenLineStylesTest, EveryStyleMatchesTheCheckedInPicture) {
  tTestCanvas canvas(kGoldenLineStylesCellWidth * kGoldenLineStylesColumns,
                     kGoldenLineStylesCellHeight * kGoldenLineStylesRows);
  DrawScene(*canvas);
  golden::ExpectMatchesGolden(canvas, "LineStyles");
}
