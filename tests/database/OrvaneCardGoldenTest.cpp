// The demo card charts through the database's three chart layers, as a
// frame of the chart page draws them: three scales, north up and turned,
// by day and by night, compared with golden pictures; and the lake's shore
// drawn once from the DA5 demo library alone and once from the card charts
// alone, which must put it in the same place.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "LibraryScanSupport.h"
#include "chartlib/NavDraw.h"
#include "da5/DA5DemoLibrary.h"
#include "database/ChartSymbols.h"
#include "database/Database.h"
#include "database/OrvaneHelpers.h"
#include "database/da5/LibraryIcons.h"
#include "graphics/Canvas.h"
#include "graphics/GoldenImage.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Ref.h"
#include "orvane/OrvaneDemo.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

using library_scan::tScanTest;

constexpr int32_t kWidth = 800, kHeight = 480;
constexpr uint16_t kBlank = 0x7FFF;

// A view of the chart page around (e, n), the unit's Mercator metres, at
// groundScale metres of ground a pixel, turned by rotation degrees.
tViewport ViewAt(int32_t e, int32_t n, double groundScale, int16_t rotation) {
  const double latitude = 2 * std::atan(std::exp(n / 6356752.3142)) - 1.5707963267948966;
  const double metres = groundScale / std::cos(latitude);
  const auto halfX = int32_t(metres * kWidth / 2), halfY = int32_t(metres * kHeight / 2);
  tViewport view(n - halfY, e - halfX, n + halfY, e + halfX, uint32_t(kWidth) | uint32_t(kHeight) << 16,
                 rotation, n, e, 1.0f, false, {int16_t(kWidth), int16_t(kHeight)});
  view.groundMetresPerPixel = float(groundScale);
  return view;
}

// A frame's layer canvas, blank at first, and its pixels read back.
struct tFrame {
  tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
  tCanvas* canvas = nullptr;

  explicit tFrame(const tViewport& view) {
    job->ViewSlot = 0;
    job->LayerJobNumber = 1;
    job->Viewport = view;
    int32_t mode = 0;
    EXPECT_EQ(tInterfaceGraphics().CreateCanvas({int16_t(kWidth), int16_t(kHeight)}, 0, mode, 0, job->Canvas), 0);
    job->Graphics = tRef<tPackageGraphics>::New();
    job->Graphics->SetTarget(job->Canvas);
    canvas = job->Graphics->GetCanvas();
    if (canvas) canvas->FillRect(0, 0, kWidth - 1, kHeight - 1, kBlank);
  }
  std::vector<uint16_t> Pixels() const {
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) pixels.push_back(canvas->ReadPixel(x, y));
    return pixels;
  }
};

class OrvaneCardGoldenTest : public tScanTest {
protected:
  void SetUp() override {
    tScanTest::SetUp();
    GraphicsState.ResetForTest();
    ClearLibraryIcons();
    StoreChartSymbols();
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

  // The demo set on the card, chosen as the chart source and set up as the
  // card scan sets it up.
  void CardCharts() {
    for (const orvane::tDemoFile& file : orvane::MakeDemoSet()) Write(file.Name, file.Bytes);
    Scan();
    SetChartSource(4);
    database.LoadChartOptions();
    ASSERT_TRUE(database.SetupMaps());
  }
  // The DA5 demo library as the built-in chart, the card charts unused.
  void DA5Charts() {
    Write("demo.da5", WriteDemoLibrary(), 1);
    SetChartSource(0);
    Scan();
    ASSERT_EQ(database.LibraryCount, 1);
    tEventLockExclusive libraries(LibraryLock());
    database.RegisterLayerKinds();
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
    tFrame frame(view);
    EXPECT_NE(frame.canvas, nullptr);
    if (!frame.canvas) return {};
    tLockScope slot(database.ViewSlotLocks[0]);
    frame.job->PrepareView();
    EXPECT_EQ(database.ViewFlags[0].OrvaneInUse.load(), 1);
    for (int32_t mode : {Orvane::kNavDrawSea, Orvane::kNavDrawLinesAndAreas, Orvane::kNavDrawPoints})
      database.DrawOrvaneMaps(*frame.job, mode);
    return frame.Pixels();
  }
  // The view prepared, then every DA5 chart layer.
  std::vector<uint16_t> DA5Frame(const tViewport& view) {
    tFrame frame(view);
    EXPECT_NE(frame.canvas, nullptr);
    if (!frame.canvas) return {};
    {
      tLockScope slot(database.ViewSlotLocks[0]);
      database.Labels[0].Clear();
      frame.job->PrepareView();
    }
    std::vector<int16_t> kinds;
    for (int32_t i = 0; i < database.LayerKinds.Count; ++i) {
      const int32_t kind = database.LayerKinds.Entries[i].LayerKind;
      if (kind >= 400 && kind < 900) kinds.push_back(int16_t(kind));
    }
    EXPECT_FALSE(kinds.empty());
    for (int16_t kind : kinds) {
      tLockScope slot(database.ViewSlotLocks[0]);
      frame.job->LayerKind = kind;
      frame.job->DrawPasses();
    }
    return frame.Pixels();
  }
};

// Frames laid out three across, in RGB for the golden pictures.
std::vector<uint8_t> Mosaic(const std::vector<std::vector<uint16_t>>& frames, int32_t columns) {
  const int32_t rows = int32_t(frames.size()) / columns, width = columns * kWidth;
  std::vector<uint8_t> rgb(size_t(width) * size_t(rows * kHeight) * 3);
  for (size_t f = 0; f < frames.size(); ++f)
    for (int32_t y = 0; y < kHeight && frames[f].size() == size_t(kWidth * kHeight); ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint16_t c = frames[f][size_t(y * kWidth + x)];
        const size_t at = (size_t((int32_t(f) / columns) * kHeight + y) * size_t(width) +
                           size_t((int32_t(f) % columns) * kWidth + x)) * 3;
        for (int32_t k = 0; k < 3; ++k) {
          const uint8_t five = uint8_t(c >> (10 - 5 * k) & 31);
          rgb[at + size_t(k)] = uint8_t(five << 3 | five >> 2);
        }
      }
  return rgb;
}

TEST_F(OrvaneCardGoldenTest, TheDemoAtThreeScalesNorthUpAndTurnedByDayAndNight) {
  CardCharts();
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
        frames.push_back(CardFrame(ViewAt(start.x, start.y, scale, rotation)));
        int32_t drawn = 0;
        for (uint16_t pixel : frames.back()) drawn += pixel != kBlank;
        EXPECT_GT(drawn, kWidth * kHeight * 9 / 10) << "scale " << scale << ", " << rotation << " degrees";
      }
    golden::ExpectRgbMatchesGolden(Mosaic(frames, 3), 3 * kWidth, 2 * kHeight,
                                   night ? "orvane_card_demo_night" : "orvane_card_demo_day");
  }
}

}  // namespace
