// Pictures of the sonar chart pages over the real sonar engine, its data
// views filled from the seeded synthetic demo scene: the full page 1000,
// the two-pane zoom page 1003, the two-channel page 1004 and the
// down-looking page 1008, each as it scrolls and in cursor mode, with the
// zoom bar, depth band, amplitude strip and temperature graph on.
// The sonar package lives for the whole process and keeps its palettes
// from the tests before; the pictures are those of a fresh process, as
// ctest runs every test.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SonarPageFixture.h"
#include "gps/GPSFix.h"
#include "gps/Positions.h"
#include "graphics/Canvas.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "groups/MenuServer.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"
#include "sonar/log/SyntheticDemo.h"

namespace {

constexpr int16_t kDataColumns = 1547;
constexpr int32_t kDataCells = 1920;
constexpr float kDataLower = 101.9f;  // feet, the default range's column

// The demo's 0..64 ft column laid over the data view's 0..101.9 ft.
std::vector<uint8_t> DemoColumn(tSyntheticDemo& demo) {
  uint8_t cells[kSyntheticCells] = {};
  demo.Next(cells, false);
  std::vector<uint8_t> column(kDataCells, 0);
  for (int32_t i = 0; i < kDataCells; ++i) {
    const float feet = float(i) * kDataLower / float(kDataCells);
    const int32_t cell = int32_t(feet / kSyntheticLower * float(kSyntheticCells));
    if (cell < kSyntheticCells) column[size_t(i)] = cells[cell];
  }
  return column;
}

class SonarPageGoldenTest : public SonarPageTest {
public:
  void SetUp() override {
    SonarPageTest::SetUp();
    // The real engine draws the chart layer, into a canvas it can find by
    // its resource id.
    SetSonarPageEngineMaker(nullptr);
    int32_t mode = 2;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, canvas_);
    Graphics->SetTarget(canvas_);
    tSonarPageOptions options;
    ReadSonarPageOptions(0, options);
    for (int32_t n : {tSonarPageOptions::kZoomBar, tSonarPageOptions::kDepthBand}) options.Set(n, true);
    options.AmplitudeStrip = true;
    options.TemperatureGraph = true;
    WriteSonarPageOptions(0, options);
    WriteSonarPageOptions(1, options);
    // The sonar outlives each test: its chart state, gains and palette
    // scales go back to the defaults so the colours do not depend on the
    // tests before.
    tPackageSonar sonar;
    sonar.RefreshChartState();
    sonar.WriteSetting12(0, DefaultSonarPaletteChoice(0), true);
    for (int16_t kind = 0; kind < 4; ++kind) {
      sonar.WriteSetting6(kind, 0, DefaultSonarGain(0), false);
      sonar.WriteSetting94(kind, 0, DefaultSonarPaletteScale(0));
    }
    bool clamped = false;
    for (int32_t slot = 0; slot < 4; ++slot) sonar.AdjustSensitivity(0, slot, 0, true, clamped);
    for (int32_t slot = 0; slot < 3; ++slot)
      Sonar().CreateChart({kDataColumns, int16_t(kDataCells)}, 2, true, slot, 0, 0, 0, 0, 0, data_[slot]);
    Sonar().OnDepthUpdate(float(tSyntheticDemo::DepthAt(400)), true, 0);
    // Each slot scrolls its own columns in while it is the current one.
    for (int32_t slot = 2; slot >= 0; --slot) {
      Sonar().SetCurrentSlotForTest(slot);
      tSyntheticDemo demo;
      demo.Reset();
      for (int32_t x = -1; x < 900; ++x) {
        const std::vector<uint8_t> cells = DemoColumn(demo);
        Sonar().AddColumn(slot, kDataLower, tRangeCellArray::CopyOf(cells.data(), kDataCells), x);
        Sonar().OnScrollChart();
      }
    }
  }
  void TearDown() override {
    SonarPageTest::TearDown();
    for (tResourceID& view : data_) view = tResourceID();
    canvas_ = tResourceID();
  }
  std::vector<uint16_t> Screen() {
    tCanvas* canvas = Graphics->GetCanvas();
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x) pixels.push_back(canvas->ReadPixel(x, y));
    return pixels;
  }
  void Expect(const std::string& name) {
    tCanvas* canvas = Graphics->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x) {
        const uint16_t c = canvas->ReadPixel(x, y);
        for (int32_t shift : {10, 5, 0}) {
          const uint8_t five = (c >> shift) & 31;
          rgb.push_back(uint8_t(five << 3 | five >> 2));
        }
      }
    golden::ExpectRgbMatchesGolden(rgb, 800, 480, name, fonttest::DemoFontFingerprint());
  }

private:
  tResourceID data_[3];
  tResourceID canvas_;
};

TEST_F(SonarPageGoldenTest, EachPageScrollingAndInCursorMode) {
  for (int32_t id : {1000, 1003, 1004, 1008}) {
    SCOPED_TRACE(id);
    tWndSonarSonar& page = Open(id);
    ASSERT_TRUE(page.ChartReady);
    Paint(page);
    Expect("sonar-page-" + std::to_string(id));
    // Forty columns back in cursor mode, two rows down.
    for (int32_t i = 0; i < 40; ++i) Tap(page, kCommandLeftPress);
    ASSERT_TRUE(page.View.CursorMode);
    Paint(page);
    Expect("sonar-page-" + std::to_string(id) + "-cursor");
    Tap(page, kCommandExitPress);
    page.Deactivate();
  }
}

// A page opened over a stored history shows it in its first frame, the
// same picture as its next one (no column came between): it once drew an
// empty pane without its scale first and the chart only at its next draw.
TEST_F(SonarPageGoldenTest, APagesFirstFrameHoldsItsHistory) {
  // The zoom windows stand still: the automatic range moves them a little
  // at every draw.
  tSonarChartSettings range;
  tPackageSonar().ReadSetting7(0, range);
  range.AutoRange = false;
  tPackageSonar().WriteSetting7(0, range, false);
  for (int32_t id : {1000, 1004, 1010}) {
    SCOPED_TRACE(id);
    tWndSonarSonar& page = Open(id, 800, 480, 0);
    Paint(page);
    EXPECT_TRUE(page.ChartReady);
    const std::vector<uint16_t> first = Screen();
    Paint(page);
    EXPECT_TRUE(first == Screen());
    // Not a pane of one colour: the chart's water, echoes and scale.
    std::vector<uint16_t> pane;
    for (int32_t y = 100; y < 400; ++y)
      for (int32_t x = 420; x < 700; ++x) pane.push_back(first[size_t(y * 800 + x)]);
    std::sort(pane.begin(), pane.end());
    EXPECT_GT(std::unique(pane.begin(), pane.end()) - pane.begin(), 10);
    page.Deactivate();
  }
}

// Over the real engine, the down-looking page's cursor gives the position
// its column was scrolled in at, as the conventional page's does: its menu
// offers Go to and Go to navigates there.
TEST_F(SonarPageGoldenTest, TheCursorOfEitherPageKindGoesToItsColumnsPosition) {
  tGPSFix fix;
  fix.Valid = fix.PositionValid = 1;
  fix.Latitude = 0.48;
  fix.Longitude = -1.43;
  Sonar().StoreFix(fix);
  const tMercatorPoint recorded = LatLonToMercator({fix.Latitude, fix.Longitude});
  // The newest columns of the conventional and the imaging slots carry it.
  for (int32_t slot : {0, 2}) {
    Sonar().SetCurrentSlotForTest(slot);
    std::vector<uint8_t> cells(kDataCells, 60);
    for (int32_t x = 0; x < 20; ++x) {
      Sonar().AddColumn(slot, kDataLower, tRangeCellArray::CopyOf(cells.data(), kDataCells), 1000 + x);
      Sonar().OnScrollChart();
    }
  }
  tGPSKV& navigation = EventGenerator().Navigation;
  for (int32_t id : {1000, 1008}) {
    SCOPED_TRACE(id);
    navigation.CancelNavigation();
    tWndSonarSonar& page = Open(id);
    ASSERT_TRUE(page.ChartReady);
    Tap(page, kCommandLeftPress);
    ASSERT_TRUE(page.View.CursorMode);
    page.View.CursorColumn = 5;
    page.HandleCommand(kCommandContextMenu, 0, 0);
    tMenuLine lines[40];
    const int32_t n = tMenuServer::CopyLines(kContextLines, lines, 40);
    bool offered = false;
    for (int32_t i = 0; i < n; ++i) offered = offered || lines[i].ItemId == 10335;
    EXPECT_TRUE(offered) << "Go to";
    tWindow::NotifyEvent(&page, 11);
    ASSERT_TRUE(navigation.RouteNavigator.IsNavigating());
    const tMercatorPoint destination = LatLonToMercator(navigation.RouteNavigator.GetDestination());
    EXPECT_NEAR(destination.y, recorded.y, 1);
    EXPECT_NEAR(destination.x, recorded.x, 1);
    navigation.CancelNavigation();
    Tap(page, kCommandExitPress);
    page.Deactivate();
  }
  Sonar().StoreFix(tGPSFix());
}

}  // namespace
