// The chart core's primitives in one picture, compared with a golden PNG
// (RGB565 widened to 8 bits a channel).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RasterTestSupport.h"
#include "chartlib/core/NavRasterContext.h"
#include "graphics/GoldenImage.h"

namespace {

using namespace Orvane;
using raster_test::Raster;

class NavRasterGoldenTest : public raster_test::tRasterRegistryTest {};

// RGB565 holds five bits of red, six of green and five of blue, so kOrange, 0xFC00, is red 31,
// green 32 and blue 0.
constexpr uint16_t kNavy = 0x0010, kSand = 0xEF5B, kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;
constexpr uint16_t kBlack = 0x0000, kMagenta = 0xF81F, kOrange = 0xFC00, kGrey = 0x8410, kWhite = 0xFFFF;

std::vector<uint8_t> Widened(const Raster& r) {
  std::vector<uint8_t> rgb;
  for (int32_t row = 0; row < r.c.height; ++row)
    for (int32_t x = 0; x < r.c.width; ++x) {
      const uint16_t p = r.At(x, row);
      const uint8_t red = p >> 11, green = (p >> 5) & 63, blue = p & 31;
      // The top bits are repeated in the freed low bits so that full scale stays full: red 31
      // becomes 248 | 7 = 255, while a plain shift would stop at 248.
      rgb.insert(rgb.end(), {uint8_t(red << 3 | red >> 2), uint8_t(green << 2 | green >> 4),
                             uint8_t(blue << 3 | blue >> 2)});
    }
  return rgb;
}

void Style(NavRasterContext& c, uint8_t mode, int32_t width, uint16_t colour, uint8_t set, uint8_t pattern) {
  NavRasterSetFillStyle(c, mode, width, colour, set, pattern);
}

void Polyline(NavRasterContext& c, std::vector<int32_t> points) {
  // The leading element counts coordinates, not points: four points give 8. The size is read
  // before the insert makes the list longer.
  points.insert(points.begin(), int32_t(points.size()));
  NavRasterPolyline(c, points.data());
}

TEST_F(NavRasterGoldenTest, Primitives) {
  // The patterns must be registered before the styles below select them.
  raster_test::RegisterTestPatterns();
  Raster r(321, 201, kSand);  // odd width: the last pixel of a row is the low half of its word
  NavRasterContext& c = r.c;

  // Four draw modes over a navy band.
  Style(c, kNavModeReplace, 1, kNavy, 0, 0);
  NavRasterFillRect(c, 4, 150, 150, 46);
  const uint8_t modes[] = {kNavModeReplace, kNavModeAnd, kNavModeOr, kNavModeXor};
  for (int32_t i = 0; i < 4; ++i) {
    Style(c, modes[i], 1, kOrange, 0, 0);
    // The band covers y 150 to 195 and these blocks y 140 to 179, so each mode is seen over sand
    // in its lowest 10 rows and over navy in the other 30.
    NavRasterFillRect(c, 9 + 36 * i, 140, 29, 40);
  }

  // Dashed polylines keep their phase at the corners; thick lines.
  Style(c, kNavModeReplace, 1, kBlack, 0, 2);
  Polyline(c, {170, 190, 230, 190, 230, 150, 300, 170});
  Style(c, kNavModeReplace, 1, kBlue, 0, 1);
  Polyline(c, {170, 180, 220, 160, 250, 145});
  Style(c, kNavModeReplace, 3, kRed, 0, 99);
  Polyline(c, {250, 190, 316, 150});
  Style(c, kNavModeReplace, 2, kGreen, 0, 99);
  Polyline(c, {260, 196, 318, 196});

  // Line styles 253, 254 and 255.
  for (int32_t i = 0; i < 3; ++i) {
    Style(c, kNavModeReplace, 1, kBlack, 0, uint8_t(kNavStyleTicksGapped + i));
    Polyline(c, {8, 122 - 14 * i, 150, 130 - 14 * i});
  }

  // Light-sector arcs and arrows.
  Style(c, kNavModeReplace, 1, kRed, 0, 0);
  NavRasterMoveTo(c, 200, 90);
  NavRasterArc(c, 0, 0, 0.2, 1.9, 30);
  NavRasterSetForeground(c, kGreen);
  // An arc's centre is taken from the current position, and drawing leaves that position at the
  // arc's last point. Without this move the second arc would be centred on the end of the first.
  NavRasterMoveTo(c, 200, 90);
  NavRasterArc(c, 0, 0, 2.1, 4.4, 24);
  NavRasterSetForeground(c, kWhite);
  NavRasterMoveTo(c, 200, 90);
  NavRasterArc(c, 0, 0, 4.6, 0.1, 18);
  for (int8_t kind = 0; kind < 3; ++kind) {
    NavRasterSetForeground(c, kMagenta);
    NavRasterMoveTo(c, 250, 40 + 25 * kind);
    NavRasterDrawArrow(c, NavArrowShape{310, 55 + 25 * kind, 10, 8, kind});
  }
  const int32_t course[] = {8, 230, 130, 260, 120, 290, 135, 315, 115};
  // The arrows go down first and the course is drawn over them; both calls read the same list of
  // four points.
  NavRasterArrowsAlong(c, course, kBlue);
  Style(c, kNavModeReplace, 1, kBlue, 0, 0);
  NavRasterPolyline(c, course);

  // A ring with a hole, and a hatch anchored to its area, drawn through two cells.
  auto fill = std::make_unique<NavAreaFill>();
  NavAreaSetUp(*fill, c.width, c.height);
  const NavBox ring{10, 10, 80, 80};
  NavAreaBegin(*fill, &ring);
  // Outlines are closed by repeating their first point, and NavAreaAddChunk is given the number of
  // points, here 5, not of coordinates.
  const int32_t outer[] = {10, 10, 80, 14, 74, 80, 16, 70, 10, 10};
  const int32_t inner[] = {30, 30, 55, 35, 45, 58, 30, 30};
  NavAreaAddChunk(*fill, outer, 5);
  NavAreaAddChunk(*fill, inner, 4);
  NavCellOutline cells[2];
  // The cells leave a gap between x 60 and x 64. The ring spans x 10 to 80 and so crosses both
  // cells and the gap, while the hatch, from x 95 on, lies in the second cell.
  cells[0].maxX = 60, cells[0].maxY = 200;
  cells[1].minX = 64, cells[1].maxX = 320, cells[1].maxY = 200;
  Style(c, kNavModeReplace, 1, kGrey, 0, 0);
  NavAreaFillObject(*fill, c, kGreen, cells, 2);
  const NavBox hatch{95, 10, 160, 70};
  // The same fill object is begun again with a new box for the second area.
  NavAreaBegin(*fill, &hatch);
  const int32_t hatched[] = {95, 10, 160, 20, 140, 70, 100, 60, 95, 10};
  NavAreaAddChunk(*fill, hatched, 5);
  Style(c, kNavModeReplace, 1, kGrey, 0, 1);
  NavAreaFillObject(*fill, c, kNavy, cells, 2);

  // The picture can't show writes outside the raster, so the guard words are checked as well.
  EXPECT_TRUE(r.GuardsIntact());
  golden::ExpectRgbMatchesGolden(Widened(r), r.c.width, r.c.height, "orvane_primitives");
}

}  // namespace
