// A window built by the factory on the screen canvas, opened and painted by
// the group manager's commands and presented through the graphics package,
// in the skin window on a real X display (the test script runs the tests
// under Xvfb; without a display the test skips). The screenshot is kept in
// the build folder for a look by eye.

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "device/ScreenPresent.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "graphics/SkinScreenshot.h"
#include "graphics/TestCard.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

// The video library opens the session bus at start; the bus library keeps a
// read buffer of its own to the end of the process, which is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// A labelled image: the control kind of a label, drawing an image of set 0
// and its caption beside it.
class tImageLabel : public tSelectableControl {
public:
  tImageLabel(int32_t x, int32_t y, int32_t image, const char* caption,
              const tRef<tPackageGraphics>& graphics)
      : tSelectableControl(PackPoint(x, y), PackPoint(180, 48), graphics), image_(image) {
    SetCaption(tString(caption), false);
  }
  int32_t GetKind() const override { return kControlLabel; }
  void Draw(bool focused) override {
    if (!Visible || !Graphics) return;
    tPackageGraphics& g = *Graphics;
    g.SetColour(5, Focused && focused ? 6 : 199);
    g.DrawBox(X1, Y1, X2, Y2, Focused ? 15 : 0);
    g.SelectImageSet(0);
    const tRect drawn = g.DrawImage(X1 + 4, Y1 + 2, image_);
    g.SelectFont(FontId);
    g.SetColour(1, 7);
    g.DrawText(drawn.x2 + 6, (Y1 + Y2) / 2, Caption, 2, 0);
  }

private:
  int32_t image_;
};

class tShowcaseWindow : public tWindow {
public:
  explicit tShowcaseWindow(const tWindowCreationRecord& record) : tWindow(record) {
    Title = tString("Window framework");
    Focusable = 1;
  }
  void CreateControls() override {
    const struct {
      int32_t Image;
      const char* Caption;
    } items[] = {{71, "Warning"}, {72, "Information"}, {73, "Error"},     {74, "Question"},
                 {29, "Ticked"},  {28, "Not ticked"},  {35, "Selected"},  {34, "Not selected"},
                 {75, "Card"},    {49, "Expanded"},    {48, "Collapsed"}, {573, "Page"}};
    for (int32_t i = 0; i < kCount; ++i)
      controls_[i] = tRef<tControl>(tRef<tImageLabel>::New(20 + (i % 3) * 260, 50 + (i / 3) * 100,
                                                           items[i].Image, items[i].Caption, Graphics));
    Controls = controls_;
    ControlCount = kCount;
    Focus = 4;
  }

private:
  static constexpr int32_t kCount = 12;
  tRef<tControl> controls_[kCount];
};

tRef<tWindow> MakeShowcase(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tShowcaseWindow>::New(record));
}

}  // namespace

TEST(WindowScreenshotTest, AFactoryWindowPaintedOnTheScreenShowsInTheSkin) {
  fonttest::UseDemoFonts();
  tSkinScreenshot shot;
  if (const std::string why = shot.Open("windows"); !why.empty()) GTEST_SKIP() << why;
  // The screen canvas (the test card shows until the window is presented).
  ASSERT_TRUE(PresentGraphicsTestCard());
  tPackageGraphics* const screenGraphics = TestCardGraphics();
  ASSERT_NE(screenGraphics, nullptr);
  tResourceID screen;
  screenGraphics->GetTarget(screen);

  tWindowFactory& factory = tWindowFactory::Global();
  factory.RegisterWindowImages();
  ASSERT_TRUE(RegisterWindowClass("tWndTestPage", &MakeShowcase));
  const tInt32Pair id{0, 1};
  tWindowKey key;
  uint8_t focusable = 0, second = 0, covers = 0;
  ASSERT_EQ(factory.CreateWindow(screen, &id, {0, 0}, {800, 480}, 0, tDeviceDataIdent(kNoDataType, 0, true),
                                 key, focusable, second, covers, nullptr),
            kCreateOk);
  EXPECT_EQ(covers, 1);
  factory.CallWindowMethod(key.Window, 0, 0, 0);
  factory.CallWindowMethod(key.Window, 42, 0, 0);
  tInterfaceGraphics().Present(screen);

  const tCanvas* canvas = screenGraphics->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  ASSERT_TRUE(shot.Capture());
  shot.Save("window_screenshot.png");
  // Every sampled pixel of the skin's screen shows what the canvas holds,
  // and the canvas holds the window, not the test card.
  EXPECT_EQ(shot.CountDiffering(*canvas, 5, 7), 0);
  EXPECT_NE(canvas->ReadPixel(400, 240), 0x7C00);  // the test card's red disc is gone
}
