// The chart data options window in move mode over a page that draws data
// boxes, both made by the window factory on the screen canvas and presented
// in the skin window on a real X display (the test script runs the tests
// under Xvfb; without a display the test skips). The screenshot is kept in
// the build folder for a look by eye.

#include <gtest/gtest.h>

#include <tuple>

#include "chartpages/WndChartDataOptions.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "graphics/SkinScreenshot.h"
#include "graphics/TestCard.h"
#include "groups/MenuServer.h"
#include "plotter/overlays/OverlayFixture.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

// The video library's bus buffer lives as long as the program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

constexpr uint16_t kSea = 0x471F;   // RGB555 light blue
constexpr uint16_t kLand = 0x7330;  // sand

// A page drawing the stored boxes over a plain sea with a stretch of
// coast, as the chart page shows them.
class tBoxesPage : public tWindow {
public:
  explicit tBoxesPage(const tWindowCreationRecord& record) : tWindow(record) {
    Boxes = tRef<tDataBoxOptionsArray>::New();
    LoadDataOverlays(*Boxes, GetDataOverlaySetIndex());
    PublishEditedDataOverlays(Boxes);
    SetDataOverlayContext(Context, Language, Graphics);
  }
  ~tBoxesPage() override { WithdrawEditedDataOverlays(Boxes.Get()); }
  void Draw() override {
    tCanvas* canvas = Graphics->GetCanvas();
    canvas->FillRect(X, Y, Right, Bottom, kSea);
    for (auto [x1, y1, y2] : {std::tuple{600, 0, 479}, {560, 120, 330}, {640, 330, 479}, {520, 0, 60}})
      canvas->FillRect(x1, y1, Right, y2, kLand);
    DrawDataOverlays(*Boxes, 1, Context);
  }
  tRef<tDataBoxOptionsArray> Boxes;
  tDataOverlay Context;
};

class ChartDataOptionsScreenshotTest : public OverlayTest {
protected:
  tWindowKey Make(const tInt32Pair& id, tShortPair position, tShortPair size) {
    tWindowKey key;
    uint8_t focusable = 0, second = 0, covers = 0;
    EXPECT_EQ(tWindowFactory::Global().CreateWindow(screen_, &id, position, size, 0,
                                                    tDeviceDataIdent(kNoDataType, 0, true), key, focusable,
                                                    second, covers, nullptr),
              kCreateOk);
    return key;
  }
  static void Command(const tWindowKey& key, int32_t command) {
    tWindowFactory::Global().CallWindowMethod(key.Window, command, 0, 0);
  }
  tResourceID screen_;
};

TEST_F(ChartDataOptionsScreenshotTest, MovingABoxOverThePage) {
  tSkinScreenshot shot;
  if (const std::string why = shot.Open("chartdataoptions"); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(PresentGraphicsTestCard());
  tPackageGraphics* const graphics = TestCardGraphics();
  ASSERT_NE(graphics, nullptr);
  graphics->GetTarget(screen_);
  tWindowFactory& factory = tWindowFactory::Global();
  factory.RegisterWindowImages();
  ASSERT_TRUE(RegisterWindowClass("tWndTestPage", [](const tWindowCreationRecord& record, const tDeviceDataIdent&) {
    return tRef<tWindow>(tRef<tBoxesPage>::New(record));
  }));
  RegisterChartDataOptionsWindow();

  AddNetworkSource(NetworkDevice(1), {Reading(30, 6.5), Reading(31, 17.0)});
  WithNavigation([](tGPSKV& nav) {
    nav.Navigating = nav.RouteData = true;
    nav.DistanceToWaypoint = 1.25;
    nav.Current.BearingToDestination = 0.8;
    nav.Current.Fix.CourseOverGround = 0.3;
  });
  tDataBoxOptions speed = Box(30, 2);
  speed.Flags |= kBoxBackground;
  StoreBoxes({speed, Box(31, 1), Box(11, 1), Box(12, 1)});

  const tWindowKey page = Make({0, 1}, {0, 0}, {800, 480});
  Command(page, kCommandOpen);
  Command(page, kCommandPaintFocused);  // the first pass lays the boxes out
  const tWindowKey options = Make(kChartDataOptionsWindow, {0, 0}, {800, 479});
  Command(options, kCommandOpen);
  auto* window = dynamic_cast<tWndChartDataOptions*>(options.Window.Object());
  ASSERT_NE(window, nullptr);
  // The first row's box, the speed, moves right and down over the page.
  window->ShowContextMenu();
  ASSERT_EQ(window->MenuEntries[0].Value, kDataOptionsMove);
  window->OnMenuCommand(0, 0);
  for (int32_t command : {kCommandRightPress, kCommandRightPress, kCommandRightPress, kCommandRightPress,
                          kCommandRightPress})
    Command(options, command);
  Command(options, kCommandRightPress + 1);
  for (int32_t i = 0; i < 3; ++i) {
    Command(options, kCommandDownPress);
    Command(options, kCommandDownPress + 1);
  }
  auto* drawn = dynamic_cast<tBoxesPage*>(page.Window.Object());
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->Boxes->operator[](0).X, 5 + 25 + 50 * 4);
  EXPECT_EQ(drawn->Boxes->operator[](0).Y, 5 + 3 * 25);

  Command(page, kCommandPaintFocused);
  Command(options, kCommandPaintFocused);
  tInterfaceGraphics().Present(screen_);
  ASSERT_TRUE(shot.Capture());
  shot.Save("chart_data_options_move_screenshot.png");
  EXPECT_EQ(shot.CountDiffering(*graphics->GetCanvas(), 3, 3), 0);
  // The frame around the moved box: its corner pixels are drawn.
  const tDataBoxOptions& box = drawn->Boxes->operator[](0);
  EXPECT_NE(shot.ScreenPixel(box.Left() - 5, box.Top() - 3), shot.ScreenPixel(box.Left() - 8, box.Top() - 6));

  tMenuServer::ClearPopup();
  PublishEditedDataOverlays(nullptr);
}

}  // namespace
