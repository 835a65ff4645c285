// A window built by the factory on the screen canvas, opened and painted by
// the group manager's commands and presented through the graphics package,
// in the skin window on a real X display (the test script runs the tests
// under Xvfb; without a display the test skips). The screenshot is kept in
// the build folder for a look by eye.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "device/ScreenPresent.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TestCard.h"
#include "platform/PngImage.h"
#include "shell/SkinWindow.h"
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

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TEST(WindowScreenshotTest, AFactoryWindowPaintedOnTheScreenShowsInTheSkin) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!HaveTool("import")) GTEST_SKIP() << "import is not installed";
  fonttest::UseDemoFonts();
  const std::string lock = "/tmp/fw-shell-screenshot" + std::string(std::getenv("DISPLAY")) + ".lock";
  const int lockFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd >= 0) flock(lockFd, LOCK_EX);
  unsetenv("SDL_VIDEODRIVER");
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  constexpr int kLeft = 100, kTop = 100, kScreenX = 131, kScreenY = 152;
  const std::string position = ::testing::TempDir() + "/windows-" + std::to_string(getpid()) + ".ini";
  std::ofstream(position) << "[WINDOW POSITION]\nX=" << kLeft << "\nY=" << kTop << "\n";
  auto skin = std::make_unique<tSkinWindow>();
  if (!skin->Create(tSkinWindowOptions{"Unit7", position}) || skin->StretchMode) {
    if (lockFd >= 0) close(lockFd);
    GTEST_SKIP() << "no skin-mode window on this display";
  }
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
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < end) {
    platform::tHostEvent event;
    if (skin->Host.WaitEvent(event, 20)) skin->HandleEvent(event);
  }
  FILE* pipe = popen("import -window root png:- 2>/dev/null", "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<uint8_t> png;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) png.insert(png.end(), buffer, buffer + n);
  pclose(pipe);
  if (FILE* out = std::fopen((std::string(FW_BINARY_DIR) + "/window_screenshot.png").c_str(), "wb")) {
    std::fwrite(png.data(), 1, png.size(), out);
    std::fclose(out);
  }
  std::vector<uint8_t> shot;
  int width = 0, height = 0;
  ASSERT_TRUE(platform::DecodePngRgba(png.data(), png.size(), shot, width, height));
  auto at = [&](int x, int y) {
    const uint8_t* p = &shot[(size_t(y) * width + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  };
  auto expand = [](uint16_t c) {
    auto five = [](uint32_t v) { return v << 3 | v >> 2; };
    return five(c >> 10 & 31) << 16 | five(c >> 5 & 31) << 8 | five(c & 31);
  };
  // Every sampled pixel of the skin's screen shows what the canvas holds,
  // and the canvas holds the window, not the test card.
  int32_t differing = 0;
  for (int y = 0; y < FrameHeight; y += 7)
    for (int x = 0; x < FrameWidth; x += 5)
      differing += at(kLeft + kScreenX + x, kTop + kScreenY + y) != expand(canvas->ReadPixel(x, y));
  EXPECT_EQ(differing, 0);
  EXPECT_NE(canvas->ReadPixel(400, 240), 0x7C00);  // the test card's red disc is gone
  skin.reset();
  platform::tHostWindow::StopVideo();
  std::remove(position.c_str());
  if (lockFd >= 0) close(lockFd);
}
