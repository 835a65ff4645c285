// The demo card charts through the database's three chart layers, as a
// frame of the chart page draws them: three scales, north up and turned,
// by day and by night, compared with golden pictures; and one coastline
// drawn once from a DA5 library alone and once from card charts alone,
// which must put it in the same place.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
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

constexpr int32_t kFrameWidth = 800, kFrameHeight = 480;
constexpr uint16_t kUnpainted = 0x1234;
constexpr uint16_t kBlack = 0x0000;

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
    }
    GraphicsState.ResetForTest();
    tScanTest::TearDown();
  }

  // The demo set on the card and, when asked, the DA5 demo library in the
  // built-in chart folder, listed; shoreGrid as the card set's writer
  // takes it.
  void WriteCharts(bool da5 = false, double shoreGrid = 0) {
    for (const orvane::tDemoFile& file : orvane::MakeDemoSet(shoreGrid)) Write(file.Name, file.Bytes);
    if (da5) Write("demo.da5", WriteDemoLibrary(), 1);
    SetChartSource(0);
    Scan();
    tEventLockExclusive libraries(LibraryLock());
    database.RegisterLayerKinds();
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
  // The view prepared, then every DA5 chart layer.
  std::vector<uint16_t> DA5Frame(const tViewport& view) {
    tGoldenFrame frame(view);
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

// Per row, the column where the land east of the shore begins: the first
// run of eight pixels of the land's colour (the colour most of a column
// near the right edge has) or black, or -1 where the row has none. A
// coastline drawn in black over the land's edge (the DA5 pen lies on the
// land side of the shore) then counts as land: the edge of the area is
// measured, in both formats alike.
std::vector<int32_t> ShoreColumns(const std::vector<uint16_t>& frame) {
  std::map<uint16_t, int32_t> edge;
  for (int32_t y = 0; y < kFrameHeight; ++y) ++edge[frame[size_t(y * kFrameWidth + kFrameWidth - 20)]];
  uint16_t land = 0;
  int32_t most = 0;
  for (const auto& [colour, count] : edge)
    if (count > most) land = colour, most = count;
  std::vector<int32_t> columns(kFrameHeight, -1);
  for (int32_t y = 0; y < kFrameHeight; ++y)
    for (int32_t x = 0, run = 0; x < kFrameWidth; ++x) {
      const uint16_t pixel = frame[size_t(y * kFrameWidth + x)];
      run = pixel == land || pixel == kBlack ? run + 1 : 0;
      if (run == 8) {
        columns[size_t(y)] = x - 7;
        break;
      }
    }
  return columns;
}

// The two demo writers share the lake's east shore about the harbour: the
// DA5 library traces it from the lake's depths on a fine grid, the card set
// samples the curve; at its own steps the card set's chords would stray
// from it by several pixels at 8 m a pixel, so it is given a fine shore
// grid. Drawn alone, each format then puts it where the other does, within
// the card library's own latitude factor (a y-scale 0.44 % short: 1 px at
// the frame's edges) and a pixel of rounding.
TEST_F(OrvaneCardGoldenTest, OneCoastlineInBothFormatsMeetsWithinTwoPixels) {
  constexpr double kShoreGrid = 100;
  const orvane::tDemoPlace place = orvane::DemoPlace();
  const tMercatorPoint start = OrvaneToMercator2({place.StartX, place.StartY});
  // South of the harbour, away from its marks and the DA5 raster tiles.
  const tViewport view = CardViewAt(start.x + 1500, start.y - 6000, 8, 0);
  WriteCharts(true, kShoreGrid);
  ASSERT_EQ(database.Libraries.Count, 1);
  const std::vector<uint16_t> da5 = DA5Frame(view);
  UseCardCharts();
  const std::vector<uint16_t> card = CardFrame(view);
  ASSERT_EQ(da5.size(), card.size());
  const std::vector<int32_t> da5Shore = ShoreColumns(da5), cardShore = ShoreColumns(card);
  int32_t rows = 0, worst = 0, worstRow = -1;
  for (int32_t y = 0; y < kFrameHeight; ++y) {
    if (da5Shore[size_t(y)] < 0 || cardShore[size_t(y)] < 0) continue;
    ++rows;
    const int32_t apart = std::abs(da5Shore[size_t(y)] - cardShore[size_t(y)]);
    if (apart > worst) worst = apart, worstRow = y;
  }
  // The view's lower half lies south of the DA5 approach level: the coarser
  // lake level fills it there (in its relief colours, with a shore of its
  // own), so the rows of the approach level are the ones compared.
  EXPECT_GT(rows, kFrameHeight * 4 / 10) << "the shore is not found in the approach level's rows";
  EXPECT_LE(worst, 2) << "row " << worstRow << ": DA5 " << (worstRow >= 0 ? da5Shore[size_t(worstRow)] : 0)
                      << ", card " << (worstRow >= 0 ? cardShore[size_t(worstRow)] : 0);
}

}  // namespace
