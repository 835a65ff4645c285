// The demo card charts through the database's three chart layers, as a
// frame of the chart page draws them: three scales, north up and turned,
// by day and by night, compared with golden pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LibraryScanSupport.h"
#include "chartlib/NavDraw.h"
#include "database/Database.h"
#include "database/OrvaneHelpers.h"
#include "graphics/Canvas.h"
#include "graphics/GoldenImage.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Ref.h"
#include "orvane/OrvaneDemo.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

using library_scan::tScanTest;

constexpr int32_t kFrameWidth = 800, kFrameHeight = 480;
constexpr uint16_t kUnpainted = 0x1234;

// A view of the chart page around (e, n), the unit's Mercator metres, at
// groundScale metres of ground a pixel, turned by rotation degrees.
tViewport CardViewAt(int32_t e, int32_t n, double groundScale, int16_t rotation) {
  const double latitude = 2 * std::atan(std::exp(n / 6356752.3142)) - 1.5707963267948966;
  const double metres = groundScale / std::cos(latitude);
  const auto halfX = int32_t(metres * kFrameWidth / 2), halfY = int32_t(metres * kFrameHeight / 2);
  tViewport view(n - halfY, e - halfX, n + halfY, e + halfX,
                 uint32_t(kFrameWidth) | uint32_t(kFrameHeight) << 16, rotation, n, e, 1.0f, false,
                 {int16_t(kFrameWidth), int16_t(kFrameHeight)});
  view.groundMetresPerPixel = float(groundScale);
  return view;
}

// A frame's layer canvas, blank at first, and its pixels read back.
struct tGoldenFrame {
  tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
  tCanvas* canvas = nullptr;

  explicit tGoldenFrame(const tViewport& view) {
    job->ViewSlot = 0;
    job->LayerJobNumber = 1;
    job->Viewport = view;
    int32_t mode = 0;
    EXPECT_EQ(tInterfaceGraphics().CreateCanvas({int16_t(kFrameWidth), int16_t(kFrameHeight)}, 0, mode, 0,
                                                job->Canvas),
              0);
    job->Graphics = tRef<tPackageGraphics>::New();
    job->Graphics->SetTarget(job->Canvas);
    canvas = job->Graphics->GetCanvas();
    if (canvas) canvas->FillRect(0, 0, kFrameWidth - 1, kFrameHeight - 1, kUnpainted);
  }
  std::vector<uint16_t> Pixels() const {
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < kFrameHeight; ++y)
      for (int32_t x = 0; x < kFrameWidth; ++x) pixels.push_back(canvas->ReadPixel(x, y));
    return pixels;
  }
};

class OrvaneCardGoldenTest : public tScanTest {
protected:
  void SetUp() override {
    tScanTest::SetUp();
    GraphicsState.ResetForTest();
    OrvaneDemoChartFlag.store(0);
  }
  void TearDown() override {
    for (int16_t slot = 0; slot < kViewSlotCount; ++slot) database.ViewFlags[slot].OrvaneInUse.store(0);
    {
      tLockScope lock(database.DrawingLock);
      database.OrvaneClaim = kOrvaneFree;
      database.DeferredClose = 0;
    }
    database.CloseOrvaneObjects();
    {
      tEventLockExclusive libraries(LibraryLock());
      for (int32_t slot = 0; slot < kViewSlotCount; ++slot) {
        database.VisibleRegions[slot].Clear();
        database.VisibleRegionCount[slot] = 0;
        database.Labels[slot].Clear();
      }
      database.Libraries = {};
      database.LibraryCount = 0;
    }
    GraphicsState.ResetForTest();
    tScanTest::TearDown();
  }

  // The demo set on the card, listed.
  void WriteCharts() {
    for (const orvane::tDemoFile& file : orvane::MakeDemoSet()) Write(file.Name, file.Bytes);
    Scan();
  }
  // The demo set chosen as the chart source and set up as the card scan
  // sets it up.
  void UseCardCharts() {
    SetChartSource(4);
    database.LoadChartOptions();
    ASSERT_TRUE(database.SetupMaps());
  }

  static void SetNight(bool night) {
    tDisplaySettings display;
    tInterfaceGraphics().LoadDisplaySettings(display);
    display.ColourScheme = night ? 2 : 0;
    tInterfaceGraphics().SaveDisplaySettings(display, 0);
    GraphicsState.ColourTheme = night ? 2 : 0;
  }

  // The view prepared, then the card charts' three layers.
  std::vector<uint16_t> CardFrame(const tViewport& view) {
    tGoldenFrame frame(view);
    EXPECT_NE(frame.canvas, nullptr);
    if (!frame.canvas) return {};
    tLockScope slot(database.ViewSlotLocks[0]);
    frame.job->PrepareView();
    EXPECT_EQ(database.ViewFlags[0].OrvaneInUse.load(), 1);
    for (int32_t mode : {Orvane::kNavDrawSea, Orvane::kNavDrawLinesAndAreas, Orvane::kNavDrawPoints})
      database.DrawOrvaneMaps(*frame.job, mode);
    return frame.Pixels();
  }
};

// Frames laid out three across, in RGB for the golden pictures.
std::vector<uint8_t> FrameMosaic(const std::vector<std::vector<uint16_t>>& frames, int32_t columns) {
  const int32_t rows = int32_t(frames.size()) / columns, width = columns * kFrameWidth;
  std::vector<uint8_t> rgb(size_t(width) * size_t(rows * kFrameHeight) * 3);
  for (size_t f = 0; f < frames.size(); ++f)
    for (int32_t y = 0; y < kFrameHeight && frames[f].size() == size_t(kFrameWidth * kFrameHeight); ++y)
      for (int32_t x = 0; x < kFrameWidth; ++x) {
        const uint16_t c = frames[f][size_t(y * kFrameWidth + x)];
        const size_t at = (size_t((int32_t(f) / columns) * kFrameHeight + y) * size_t(width) +
                           size_t((int32_t(f) % columns) * kFrameWidth + x)) *
                          3;
        for (int32_t k = 0; k < 3; ++k) {
          const uint8_t five = uint8_t(c >> (10 - 5 * k) & 31);
          rgb[at + size_t(k)] = uint8_t(five << 3 | five >> 2);
        }
      }
  return rgb;
}

TEST_F(OrvaneCardGoldenTest, TheDemoAtThreeScalesNorthUpAndTurnedByDayAndNight) {
  WriteCharts();
  UseCardCharts();
  const orvane::tDemoPlace place = orvane::DemoPlace();
  const tMercatorPoint start = OrvaneToMercator2({place.StartX, place.StartY});
  // The harbour with its marks and port, the approach with the tide and
  // current stations, the whole lake.
  const double scales[] = {2.5, 8, 30};
  for (const bool night : {false, true}) {
    SCOPED_TRACE(night ? "night" : "day");
    SetNight(night);
    std::vector<std::vector<uint16_t>> frames;
    for (const int16_t rotation : {0, 37})
      for (const double scale : scales) {
        frames.push_back(CardFrame(CardViewAt(start.x, start.y, scale, rotation)));
        int32_t drawn = 0;
        for (uint16_t pixel : frames.back()) drawn += pixel != kUnpainted;
        EXPECT_GT(drawn, kFrameWidth * kFrameHeight * 9 / 10)
            << "scale " << scale << ", " << rotation << " degrees";
      }
    golden::ExpectRgbMatchesGolden(FrameMosaic(frames, 3), 3 * kFrameWidth, 2 * kFrameHeight,
                                   night ? "orvane_card_demo_night" : "orvane_card_demo_day");
  }
}

}  // namespace
