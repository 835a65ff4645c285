// The demo chart through the plotter's own frame: the frame requested as a
// page would, each chart layer queued to the chart database's drawing task
// and composed by the plotter, compared with golden pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../PlotterGolden.h"
#include "ChartRig.h"
#include "da5/DA5DemoLibrary.h"
#include "database/DatabaseRig.h"
#include "database/PackageDatabase.h"
#include "gps/GPSState.h"
#include "graphics/FontTestSupport.h"
#include "kernel/DateTime.h"

namespace {

using namespace chart_rig;

class ChartFrameTest : public tChartTest {
protected:
  // The demo library is made once a process and takes a while under the
  // sanitizers: made before the first case's watchdog starts.
  static void SetUpTestSuite() { WriteDemoLibrary(); }
  void SetUp() override {
    tChartTest::SetUp();
    // The pictures are drawn in the stroke font, whichever faces an earlier
    // case of the program loaded.
    fonttest::UseFontFolder("");
    // The stations show the clock's time: a fixed one keeps the pictures.
    tDateTime noon;
    noon.Year = 2026, noon.Month = 3, noon.Day = 15, noon.Hour = 12;
    GetGPSState().SetClock(noon);
    database_rig::StartDatabaseTasks();
    inbox = database_rig::NewInbox();
  }
  void TearDown() override {
    database_rig::Settle();
    database_rig::StopDatabaseTasks();
    tChartTest::TearDown();
  }

  // The frame of the view ViewAt gives, drawn into the page's canvas and
  // copied into a test canvas.
  void DrawFrame(int32_t e, int32_t n, double groundScale, int16_t rotation, int16_t key, tTestCanvas& into) {
    const int16_t width = int16_t(into.Width()), height = int16_t(into.Height());
    const double latitude = 2 * std::atan(std::exp(n / 6356752.3142)) - 1.5707963267948966;
    const double metres = groundScale / std::cos(latitude);
    const auto halfX = int32_t(metres * width / 2), halfY = int32_t(metres * height / 2);
    tFrameRequest request;
    request.frameKey = key;
    request.viewSlot = 1;
    request.firstCanvas = plotter_rig::NewCanvas(width, height);
    request.viewRect = {n - halfY, e - halfX, n + halfY, e + halfX};
    request.rotation = rotation;
    request.rotationCentre = {n, e};
    request.backgroundColour = 38;
    request.replyAddress = requester->Address();
    tPackagePlotter().RequestFrame(request);
    const tMessageRef done = plotter_rig::Take(*requester);
    ASSERT_EQ(done->number, kMsgPLFrameDone);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint16_t pixel = plotter_rig::PixelOf(request.firstCanvas, x, y);
        into->FillRect(x, y, x, y, pixel);
      }
  }

  tWatchdog watchdog{120};
  tMailboxRef inbox;
  tMailboxRef requester = tMailboxRef::New();
};

TEST_F(ChartFrameTest, TheDemoChartComesThroughThePlottersFrame) {
  Write("demo.da5", WriteDemoLibrary());
  {
    tEventLockExclusive libraries(LibraryLock());
    tDA5LibraryList& list = GetDatabase().Libraries;
    ASSERT_TRUE(AllocateDA5LibraryList(list, 1));
    ASSERT_TRUE(AllocateDA5Library(list.Libraries[0], 1));
    list.Libraries[0]->LibraryNumber = 0;
    Load(*list.Libraries[0], "demo.da5");
    ASSERT_TRUE(list.Libraries[0]->IsUsable());
  }
  ASSERT_EQ(tPackageDatabase().ScanFiles(), kMailOk);
  ASSERT_EQ(database_rig::Next(*inbox), "rescanned");
  struct {
    const char* golden;
    double scale;
    int16_t rotation;
  } const cases[] = {
      {"frame_demo_harbour", 3, 0}, {"frame_demo_approach_turned", 20, 30}, {"frame_demo_lake", 100, 0}};
  int16_t key = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    tTestCanvas canvas(800, 480);
    DrawFrame(kHarbourE, kHarbourN, c.scale, c.rotation, key++, canvas);
    const std::vector<std::string> drawn = database_rig::Drawn();
    for (const char* kind : {"400 1", "402 1", "404 1"})
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), kind), drawn.end()) << kind;
    plotter_golden::ExpectMatchesGolden(canvas, c.golden);
  }
}

}  // namespace
