// Draws the demonstration's pictures: the tour's twelve slides sA.png to
// sL.png (800 x 480: a picture of what each caption speaks of, the unit's
// chart, sonar, down-looking, flasher screens or a boat, over its caption
// panel) for the simulator folder, and Harbour.jpg (1600 x 960, larger than the screen so
// that the picture viewer has something to pan) for the card folder. The
// outputs are committed; run it again only to change them.
//
//   DemoPictures <simulator folder> <card folder> <font file>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// jpeglib.h takes size_t and FILE from the headers before it.
#include <jpeglib.h>
#include <png.h>

#include "DemoPictureDrawing.h"

namespace {

using namespace demopictures;

// Sky over sea with a low coast and a few buoys; scale stretches the
// scene for the larger card picture.
void DrawScene(tPicture& p, double hue) {
  const int horizon = p.Height * 5 / 9;
  const tRgb skyTop{int(40 + 30 * hue), 90, 170}, skyLow{200, 220, 240};
  const tRgb seaTop{30, int(110 + 40 * hue), 150}, seaLow{10, 40, 80};
  for (int y = 0; y < p.Height; ++y) {
    const tRgb c = y < horizon ? Mix(skyTop, skyLow, double(y) / horizon)
                               : Mix(seaTop, seaLow, double(y - horizon) / (p.Height - horizon));
    for (int x = 0; x < p.Width; ++x) p.Blend(x, y, c, 1.0);
  }
  // The coast: a gentle sine of hills on the horizon.
  for (int x = 0; x < p.Width; ++x) {
    const double h = (0.5 + 0.5 * std::sin(x * 6.283 / p.Width * 3 + hue * 4)) * p.Height / 14;
    for (int y = int(horizon - h); y < horizon; ++y) p.Blend(x, y, {60, 100, 60}, 1.0);
  }
  // Waves: lighter streaks that thin toward the horizon.
  for (int y = horizon + 4; y < p.Height; y += 9) {
    const int length = 8 + (y - horizon) / 6;
    for (int x = (y * 37) % 53; x < p.Width; x += 3 * length)
      p.Fill(x, y, x + length, y + 1, {170, 200, 220}, 0.5);
  }
  // Buoys: red and green marks, one pair for every 400 pixels of width.
  for (int i = 0; i < p.Width / 400; ++i) {
    const int bx = 150 + i * 400, by = horizon + p.Height / 6 + (i % 2) * p.Height / 10;
    const tRgb c = i % 2 ? tRgb{30, 160, 60} : tRgb{210, 40, 40};
    for (int y = -18; y <= 18; ++y)
      for (int x = -9; x <= 9; ++x)
        if (x * x * 4 + y * y <= 18 * 18) p.Blend(bx + x, by + y, c, 1.0);
  }
}

bool WritePng(const std::string& path, const tPicture& p) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(p.Width), png_uint_32(p.Height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < p.Height; ++y)
    png_write_row(png, const_cast<png_bytep>(&p.Rgb[size_t(y) * size_t(p.Width) * 3]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool WriteJpeg(const std::string& path, const tPicture& p) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(p.Width);
  cinfo.image_height = JDIMENSION(p.Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 80, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&p.Rgb[size_t(cinfo.next_scanline) * size_t(p.Width) * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

// A slide: its file, its caption and the picture above it, one or two
// screens side by side (the second from Split on, as a fraction of the
// width).
enum class eScreen {
  kNone,
  kChartCourse,
  kChartHarbour,
  kChartTrail,
  kChart,
  kSonar,
  kSonarZoom,
  kSonarFish,
  kSonarWaypoint,
  kImaging,
  kImagingWreck,
  kFlasher,
  kHelm
};
struct tSlide {
  const char* File;
  const char* Title;
  const char* Line;
  eScreen First, Second;
  double Split;
};

constexpr tSlide kSlides[] = {
    {"sA.png", "Chart and sonar", "The chart and the sonar side by side", eScreen::kChart, eScreen::kSonar,
     0.5},
    {"sB.png", "Sonar", "Fish, bottom and depth as they pass below", eScreen::kSonar, eScreen::kNone, 1},
    {"sC.png", "Sonar", "Zoom in on the bottom to see what lies on it", eScreen::kSonarZoom, eScreen::kNone,
     1},
    {"sD.png", "Sonar", "Fish symbols mark the targets the sonar finds", eScreen::kSonarFish, eScreen::kNone,
     1},
    {"sE.png", "Chart", "Your position, course and the way ahead", eScreen::kChartCourse, eScreen::kNone, 1},
    {"sF.png", "Chart and sonar", "Mark a waypoint where the fish are", eScreen::kChart,
     eScreen::kSonarWaypoint, 0.4},
    {"sG.png", "Sonar", "The flasher shows the echo of this moment", eScreen::kSonar, eScreen::kFlasher,
     0.55},
    {"sH.png", "Chart detail", "Buoys, lights and depths of the harbour", eScreen::kChartHarbour,
     eScreen::kNone, 1},
    {"sI.png", "Chart and down-looking sonar", "A picture of the bottom below the boat", eScreen::kChart,
     eScreen::kImaging, 0.4},
    {"sJ.png", "Chart and sonar", "Follow a contour with the trail on the chart", eScreen::kChartTrail,
     eScreen::kSonar, 0.6},
    {"sK.png", "Chart and down-looking sonar", "Structure and wrecks stand out clearly", eScreen::kChart,
     eScreen::kImagingWreck, 0.4},
    {"sL.png", "Sonar", "Press any key to take the helm", eScreen::kHelm, eScreen::kNone, 1},
};

void DrawScreen(tPicture& p, tFont& font, const tArea& a, eScreen screen) {
  switch (screen) {
    case eScreen::kNone: break;
    case eScreen::kChartCourse: DrawChartPicture(p, font, a, eChartDetail::kCourse); break;
    case eScreen::kChartHarbour: DrawChartPicture(p, font, a, eChartDetail::kHarbour); break;
    case eScreen::kChartTrail: DrawChartPicture(p, font, a, eChartDetail::kContourTrail); break;
    case eScreen::kChart: DrawChartPicture(p, font, a, eChartDetail::kPlain); break;
    case eScreen::kSonar: DrawSonarPicture(p, font, a, eSonarDetail::kArches); break;
    case eScreen::kSonarZoom: DrawSonarPicture(p, font, a, eSonarDetail::kZoom); break;
    case eScreen::kSonarFish: DrawSonarPicture(p, font, a, eSonarDetail::kFishSymbols); break;
    case eScreen::kSonarWaypoint: DrawSonarPicture(p, font, a, eSonarDetail::kWaypoint); break;
    case eScreen::kImaging: DrawImagingPicture(p, font, a, false); break;
    case eScreen::kImagingWreck: DrawImagingPicture(p, font, a, true); break;
    case eScreen::kFlasher: DrawFlasherPicture(p, font, a); break;
    case eScreen::kHelm: DrawHelmPicture(p, font, a); break;
  }
}

// A title card: the screens its caption speaks of in a bezel over a dark
// ground, the caption panel below them.
void DrawSlide(tPicture& p, tFont& font, const tSlide& slide, int index) {
  for (int y = 0; y < p.Height; ++y)
    p.Fill(0, y, p.Width, y + 1, Mix({12, 28, 56}, {4, 12, 28}, double(y) / p.Height));
  constexpr tArea kScreens{44, 18, 712, 266};
  p.Fill(kScreens.X - 6, kScreens.Y - 6, kScreens.X + kScreens.W + 6, kScreens.Y + kScreens.H + 6,
         {48, 52, 60});
  p.Fill(kScreens.X - 2, kScreens.Y - 2, kScreens.X + kScreens.W + 2, kScreens.Y + kScreens.H + 2,
         {20, 22, 26});
  const int first = slide.Second == eScreen::kNone ? kScreens.W : int(kScreens.W * slide.Split);
  DrawScreen(p, font, {kScreens.X, kScreens.Y, first, kScreens.H}, slide.First);
  if (slide.Second != eScreen::kNone)
    DrawScreen(p, font, {kScreens.X + first, kScreens.Y, kScreens.W - first, kScreens.H}, slide.Second);
  // The caption panel.
  p.Fill(40, 300, 760, 440, {10, 20, 40}, 0.85);
  p.Fill(40, 300, 760, 304, {250, 200, 40}, 1.0);
  font.Draw(p, 64, 352, slide.Title, 36, {255, 255, 255});
  font.Draw(p, 64, 400, slide.Line, 22, {220, 230, 240});
  const std::string page = std::to_string(index + 1) + " / 12";
  font.Draw(p, 736 - font.Width(page, 18), 428, page, 18, {250, 200, 40});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: DemoPictures <simulator folder> <card folder> <font file>\n");
    return 2;
  }
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return 1;
  int failures = 0;
  {
    tFont font;
    if (!font.Open(lib, argv[3])) {
      std::fprintf(stderr, "cannot open the font %s\n", argv[3]);
      return 1;
    }
    int index = 0;
    for (const tSlide& slide : kSlides) {
      tPicture p(800, 480);
      DrawSlide(p, font, slide, index);
      if (!WritePng(std::string(argv[1]) + "/" + slide.File, p)) ++failures;
      ++index;
    }
    tPicture harbour(1600, 960);
    DrawScene(harbour, 0.3);
    font.Draw(harbour, 40, 80, "Harbour entrance", 48, {255, 255, 255});
    if (!WriteJpeg(std::string(argv[2]) + "/Harbour.jpg", harbour)) ++failures;
  }
  FT_Done_FreeType(lib);
  return failures == 0 ? 0 : 1;
}
