#include "graphics/TestCard.h"

#include <mutex>
#include <tuple>

#include "device/ScreenPresent.h"
#include "graphics/BuiltInImages.h"
#include "graphics/PackageGraphics.h"

namespace {

// Colour-table entries of the base colours.
constexpr int32_t kBlack = 0, kDarkBlue = 1, kGreen = 10, kRed = 12, kYellow = 14, kWhite = 15, kGrey = 8;

}  // namespace

tPackageGraphics* TestCardGraphics() {
  if (tPackageGraphics* screen = ScreenGraphics) return screen;
  static tPackageGraphics* own = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    tResourceID screen;
    int32_t mode = kCanvasOwnPixels;
    own = new tPackageGraphics;  // lives as long as the process
    if (own->CreateCanvas({FrameWidth, FrameHeight}, 0, mode, 0, screen) == 0) own->SetTarget(screen);
  });
  return own;
}

void DrawGraphicsTestCard(tPackageGraphics& g) {
  g.SaveState();
  g.SetClipRect({0, 0, FrameWidth - 1, FrameHeight - 1});
  // Background and title bar.
  g.SetColourDirect(5, kDarkBlue);
  g.DrawBox(0, 0, 799, 479, 0);
  g.DrawBox(0, 0, 799, 29, 32);
  for (int32_t slot = 6; slot <= 9; ++slot)
    g.SetColourDirect(slot, slot == 6 ? kBlack : slot == 7 ? 7 : slot == 8 ? kGrey : kWhite);
  g.SetColourDirect(5, 0);
  g.DrawBox(10, 40, 249, 469, 4);
  g.DrawBox(260, 40, 539, 469, 25);
  g.DrawBox(550, 40, 789, 469, 8);

  // Circles of every style along the left panel.
  g.SetColourDirect(0, kWhite);
  g.SetColourDirect(5, kGreen);
  g.SetLineStyle(0b0011111, 7);  // the dashes of style 1
  for (int32_t style = 0; style <= 8; ++style) {
    const int32_t x = 60 + (style % 3) * 70, y = 90 + (style / 3) * 70;
    g.SetClipRect({int16_t(x - 32), int16_t(y - 32), int16_t(x + 32), int16_t(y + 32)});
    g.DrawCircle(x, y, 24, style);
  }
  g.SetClipRect({0, 0, FrameWidth - 1, FrameHeight - 1});
  g.DrawEllipse(130, 340, 100, 40, 5);
  g.DrawLine(20, 420, 240, 450, 0, true);

  // The centre: a red disc framed by ring segments, a pie slice across 0.
  g.SetColourDirect(5, kRed);
  g.DrawCircle(400, 240, 60, 4);
  g.SetColourDirect(5, kYellow);
  g.DrawArcSegment(400, 240, 70, 90, 20, 160);
  g.SetColourDirect(5, kGreen);
  g.DrawArcSegment(400, 240, 70, 90, 200, 340);
  g.SetColourDirect(5, kWhite);
  g.DrawArcSegment(400, 240, 0, 50, 340, 20);
  g.SetColourDirect(0, kWhite);
  g.DrawEllipse(400, 240, 120, 120, 0);

  // The right panel: a triangle, a star polygon and built-in images.
  g.SetColourDirect(5, kYellow);
  g.SetColourDirect(7, kRed);
  g.DrawTriangle(PackSize(580, 200), PackSize(760, 200), PackSize(670, 60), 0, 4, 0);
  g.SetColourDirect(5, kGreen);
  g.BeginPolygon();
  g.SetFillMode(0);
  const int32_t star[6][2] = {{670, 220}, {710, 340}, {600, 265}, {740, 265}, {630, 340}, {670, 220}};
  for (const auto& p : star) g.PolygonLineTo(p[0], p[1]);
  g.ClosePolygon();
  g.FillPolygon();
  // Built-in faces, shared straight from the program's data.
  for (const auto& [number, x, y] : {std::tuple{35, 570, 355}, std::tuple{0, 690, 380}}) {
    const tBitmap16& face = BuiltInBitmap16(kFirstSixteenBitImage + number);
    g.DrawBitmap(x, y, tPixelBuffer(face.GetSize(), face.GetPixels(), 1), true, 0);
  }
  g.RestoreState();
}

bool PresentGraphicsTestCard() {
  tPackageGraphics* graphics = TestCardGraphics();
  if (!graphics || !graphics->GetCanvas()) return false;
  DrawGraphicsTestCard(*graphics);
  graphics->Present();
  return GetFrameBufferPixels(nullptr) != nullptr;
}
