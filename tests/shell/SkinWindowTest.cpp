#include "shell/SkinWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "device/ScreenPresent.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MessagingFixture.h"
#include "kernel/StartupFlags.h"
#include "platform/IniFile.h"
#include "platform/PngImage.h"
#include "shell/SkinResources.h"
#include "shell/WindowMail.h"

namespace {

std::string TempFile(const char* name) {
  std::string path = ::testing::TempDir() + "/skinwindow-" + std::to_string(getpid()) + "-" + name;
  std::remove(path.c_str());
  return path;
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SkinWindowRulesTest, StretchModeAndTitle) {
  EXPECT_FALSE(ChooseStretchMode("Unit7", 1920));
  EXPECT_TRUE(ChooseStretchMode("Unit7 Stretch", 1920));
  EXPECT_FALSE(ChooseStretchMode("Unit7 stretch", 1920));  // the test is case-sensitive
  EXPECT_TRUE(ChooseStretchMode("Unit7", 800));
  EXPECT_FALSE(ChooseStretchMode("Unit7", 801));
  EXPECT_EQ(WindowTitle("Unit7", false), "Unit7 Emulator (Hold down power key to exit)");
  EXPECT_EQ(WindowTitle("Unit7 Stretch", true), "Unit7 Stretch Emulator");
}

TEST(SkinWindowRulesTest, PositionFileRules) {
  const platform::tHostRect work{0, 0, 1920, 1040};
  const int centreX = (1920 - 1296) / 2, centreY = (1080 - 777) / 2;
  struct tCase {
    const char* Text;  // null: no file
    int X, Y;
  };
  const tCase cases[] = {
      {nullptr, centreX, centreY},
      {"[WINDOW POSITION]\nX=100\nY=100\n", 100, 100},
      {"[window position]\nx = -1200\ny=50\n", -1200, 50},  // partly on screen stays
      {"[WINDOW POSITION]\nX=-5000\nY=100\n", centreX, centreY},
      {"[WINDOW POSITION]\nX=100\nY=1041\n", centreX, centreY},
      {"[WINDOW POSITION]\nX=100\n", centreX, centreY},
      {"[WINDOW POSITION]\nX=abc\nY=5\n", centreX, centreY},
      {"[WINDOW POSITION]\nX=99999999999\nY=5\n", centreX, centreY},
      {"[OTHER]\nX=100\nY=100\n", centreX, centreY},
  };
  std::string path = TempFile("rules.ini");
  for (const tCase& c : cases) {
    std::remove(path.c_str());
    if (c.Text) WriteText(path, c.Text);
    int x = 0, y = 0;
    ReadWindowPosition(path, work, 1920, 1080, 0, 0, x, y);
    EXPECT_EQ(x, c.X) << (c.Text ? c.Text : "(no file)");
    EXPECT_EQ(y, c.Y) << (c.Text ? c.Text : "(no file)");
  }
  // Writing keeps the file's other content.
  WriteText(path, "[OTHER]\nKeep=1\n");
  ASSERT_TRUE(WriteWindowPosition(path, -20, 35));
  platform::tIniFile ini;
  ASSERT_TRUE(ini.Load(path));
  EXPECT_EQ(ini.Get("OTHER", "Keep", ""), "1");
  EXPECT_EQ(ini.Get("WINDOW POSITION", "X", ""), "-20");
  EXPECT_EQ(ini.Get("WINDOW POSITION", "Y", ""), "35");
  EXPECT_FALSE(WriteWindowPosition("/nonexistent-folder/x.ini", 1, 1));
}

TEST(SkinWindowRulesTest, StretchKeepsTheAspect) {
  struct tCase {
    int Cx, Cy, CurrentW, CurrentH, TitleBar;
    int ExpectCx, ExpectCy;
  };
  const tCase cases[] = {
      {1000, 777, 1296, 777, 0, 1000, 599},   // wider or narrower: height follows, truncated
      {1296, 500, 1296, 777, 0, 833, 500},    // only the height: width follows
      {1296, 777, 1296, 777, 0, 1296, 777},   // unchanged
      {1600, 900, 1296, 777, 23, 1600, 987},  // ratio against title bar + skin height
      {1296, 400, 1296, 777, 900, 309, 400},  // a ratio below 1 follows the height first
  };
  for (const tCase& c : cases) {
    int cx = c.Cx, cy = c.Cy;
    KeepStretchAspect(cx, cy, c.CurrentW, c.CurrentH, c.TitleBar);
    EXPECT_EQ(cx, c.ExpectCx) << c.Cx << "x" << c.Cy;
    EXPECT_EQ(cy, c.ExpectCy) << c.Cx << "x" << c.Cy;
  }
}

TEST(SkinWindowRulesTest, MagentaKeyCutsOnlyOutsideTheScreen) {
  EXPECT_TRUE(IsSkinKeyPixel(0, 0, 255, 0, 255, 0xFF00FF, 0x101010));
  EXPECT_TRUE(IsSkinKeyPixel(0, 0, 255, 16, 255, 0xFF00FF, 0x101010));
  EXPECT_FALSE(IsSkinKeyPixel(0, 0, 255, 17, 255, 0xFF00FF, 0x101010));
  EXPECT_FALSE(IsSkinKeyPixel(0, 0, 254, 0, 255, 0xFF00FF, 0x101010));
  EXPECT_FALSE(IsSkinKeyPixel(131, 152, 255, 0, 255, 0xFF00FF, 0x101010));
  EXPECT_FALSE(IsSkinKeyPixel(931, 632, 255, 0, 255, 0xFF00FF, 0x101010));
  EXPECT_TRUE(IsSkinKeyPixel(932, 632, 255, 0, 255, 0xFF00FF, 0x101010));

  // A 4 x 2 image: magenta, grey, magenta, grey / all magenta.
  const uint8_t m[4] = {255, 0, 255, 255}, g[4] = {80, 80, 80, 255};
  std::vector<uint8_t> rgba;
  for (const uint8_t* p : {m, g, g, m, m, m, m, m}) rgba.insert(rgba.end(), p, p + 4);
  std::vector<platform::tHostRect> runs = CreateRegionFromBitmap(rgba.data(), 4, 2, 0xFF00FF, 0x101010, 3, 5);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].X, 4);
  EXPECT_EQ(runs[0].Y, 5);
  EXPECT_EQ(runs[0].Width, 2);
  EXPECT_EQ(runs[0].Height, 1);
  EXPECT_TRUE(CreateRegionFromBitmap(nullptr, 4, 2, 0xFF00FF, 0x101010, 0, 0).empty());
}

TEST(SkinWindowRulesTest, OurSkinIsCutAlongItsOutline) {
  const shell::tEmbeddedImage* skin = shell::FindEmbeddedImage(shell::kSkinImageId);
  ASSERT_NE(skin, nullptr);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::DecodePngRgba(skin->Png, skin->Size, rgba, w, h));
  ASSERT_EQ(w, kSkinWidth);
  ASSERT_EQ(h, kSkinHeight);
  std::vector<platform::tHostRect> runs = CreateRegionFromBitmap(rgba.data(), w, h, 0xFF00FF, 0x101010, 0, 0);
  auto inside = [&](int x, int y) {
    for (const platform::tHostRect& r : runs)
      if (y == r.Y && x >= r.X && x < r.X + r.Width) return true;
    return false;
  };
  EXPECT_FALSE(inside(0, 0));
  EXPECT_FALSE(inside(1295, 776));
  EXPECT_TRUE(inside(131, 152));
  EXPECT_TRUE(inside(930, 631));
  EXPECT_TRUE(inside(648, 400));
  // Every key button lies wholly inside the shape, else it could not be clicked.
  for (const tKeyButtonRow* row = KeyButtonRows; row->Name; ++row) {
    if (row->UpImage == 0) continue;
    EXPECT_TRUE(inside(row->X, row->Y) && inside(row->X + row->Width - 1, row->Y + row->Height - 1))
        << row->Name;
  }
  // And every key look exists at its button's size.
  for (const tKeyButtonRow* row = KeyButtonRows; row->Name; ++row)
    for (int id : {row->UpImage, row->DownImage}) {
      if (id == 0) continue;
      const shell::tEmbeddedImage* image = shell::FindEmbeddedImage(id);
      ASSERT_NE(image, nullptr) << id;
      ASSERT_TRUE(platform::DecodePngRgba(image->Png, image->Size, rgba, w, h));
      EXPECT_EQ(w, row->Width) << id;
      EXPECT_EQ(h, row->Height) << id;
    }
}

// The window itself on SDL's dummy driver (the test script sets it).
class HeadlessSkinWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Forget();
    position_ = TempFile("window.ini");
  }
  void TearDown() override {
    windowHolder_.reset();
    platform::tHostWindow::StopVideo();
    Forget();
  }
  // What a case's window, its shutdown and its group manager leave behind.
  static void Forget() {
    ShuttingDown = 0;
    ResetShellForTest();
    ResetScreenPresentForTest();
    ComponentServer.ResetForTest();
  }
  bool Make(const std::string& product, const std::string& ini = "") {
    if (!ini.empty()) WriteText(position_, ini);
    return window_.Create(tSkinWindowOptions{product, position_});
  }
  uint32_t PixelAt(int x, int y) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!window_.Host.ReadPixels(rgba, w, h) || x >= w || y >= h) return 0xFFFFFFFF;
    const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  std::string position_;
  std::unique_ptr<tSkinWindow> windowHolder_ = std::make_unique<tSkinWindow>();
  tSkinWindow& window_ = *windowHolder_;
};

TEST_F(HeadlessSkinWindowTest, SkinModeWindowPaintsTheScreenAndKeepsItsPosition) {
  ASSERT_TRUE(Make("Unit7", "[WINDOW POSITION]\nX=100\nY=100\n"));
  if (window_.DesktopWidth <= 800) GTEST_SKIP() << "the dummy display is too narrow for skin mode";
  EXPECT_EQ(window_.StretchMode, 0);
  EXPECT_EQ(window_.Title, "Unit7 Emulator (Hold down power key to exit)");
  EXPECT_EQ(window_.WindowX, 100);
  EXPECT_TRUE(window_.Buttons.Created());
  EXPECT_FALSE(window_.Shaped);  // the dummy display has no shapes

  // Dark until the group manager presents its first page, then the frame.
  window_.Paint();
  for (const auto& [x, y] : {std::pair{131, 152}, {530, 390}, {930, 631}, {200, 600}, {900, 170}})
    EXPECT_EQ(PixelAt(x, y), 0x000000u) << x << ", " << y;
  std::vector<uint16_t> frame(kFramePixelCount, 0x7C00);
  const uint16_t* pixels = frame.data();
  EXPECT_NE(PresentFrame(&pixels), 0);
  window_.Paint();
  EXPECT_EQ(PixelAt(131, 152), 0xFF0000u);
  EXPECT_EQ(PixelAt(930, 631), 0xFF0000u);
  EXPECT_NE(PixelAt(129, 150), 0xFF0000u);

  // A pressed key shows its down look.
  const tKeyButtonRow& enter = KeyButtonRows[6];
  uint32_t up = PixelAt(enter.X + 20, enter.Y + 20);
  platform::tHostEvent key;
  key.Kind = platform::eHostEvent::KeyDown;
  key.VirtualKey = 13;
  window_.HandleEvent(key);
  EXPECT_NE(PixelAt(enter.X + 20, enter.Y + 20), up);

  // Status lines: black text on white over the screen's top left.
  ShowStatusLine("WWWW");
  window_.Paint();
  EXPECT_EQ(PixelAt(131, 152), 0xFFFFFFu);

  platform::tHostEvent moved;
  moved.Kind = platform::eHostEvent::Moved;
  moved.X = 321;
  moved.Y = 45;
  window_.HandleEvent(moved);
  window_.Finish();
  std::string text = ReadText(position_);
  EXPECT_NE(text.find("X=321"), std::string::npos) << text;
  EXPECT_NE(text.find("Y=45"), std::string::npos) << text;
  EXPECT_EQ(GetFrameBufferPixels(nullptr), nullptr);
}

TEST_F(HeadlessSkinWindowTest, DoubleClickTogglesStretchModeAndBack) {
  ASSERT_TRUE(Make("Unit7", "[WINDOW POSITION]\nX=200\nY=150\n"));
  if (window_.DesktopWidth <= 800) GTEST_SKIP() << "the dummy display is too narrow for skin mode";
  platform::tHostEvent click;
  click.Kind = platform::eHostEvent::DragAreaClick;
  click.Milliseconds = 1000;
  window_.HandleEvent(click);
  EXPECT_EQ(window_.StretchMode, 0);
  click.Milliseconds = 1200;
  window_.HandleEvent(click);
  EXPECT_EQ(window_.StretchMode, 1);
  EXPECT_TRUE(window_.Buttons.Created());  // buttons stay through a toggle

  // In stretch mode the whole skin is scaled: the screen follows it.
  window_.Host.Resize(648, 388);
  window_.Paint();
  std::vector<uint16_t> frame(kFramePixelCount, 0x03E0);
  const uint16_t* pixels = frame.data();
  PresentFrame(&pixels);
  window_.Paint();
  EXPECT_EQ(PixelAt(66 + 20, 76 + 20), 0x00FF00u);

  // A slow second click is no double click; a mouse double click on a
  // place without a button (when the window system leaves drags to us) is.
  click.Milliseconds = 5000;
  window_.HandleEvent(click);
  click.Milliseconds = 5600;
  window_.HandleEvent(click);
  EXPECT_EQ(window_.StretchMode, 1);
  platform::tHostEvent press;
  press.Kind = platform::eHostEvent::MouseDown;
  press.X = 20;
  press.Y = 20;
  press.Clicks = 2;
  window_.HandleEvent(press);
  EXPECT_EQ(window_.StretchMode, 0);
  int x = 0, y = 0, w = 0, h = 0;
  window_.Host.GetPosition(x, y);
  window_.Host.GetClientSize(w, h);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 150);
  EXPECT_EQ(w, 1296);
  EXPECT_EQ(h, 777);
}

TEST_F(HeadlessSkinWindowTest, StretchProductHasNoButtonsButKeysStillWork) {
  ASSERT_TRUE(Make("Unit7 Stretch"));
  EXPECT_EQ(window_.StretchMode, 1);
  EXPECT_EQ(window_.Title, "Unit7 Stretch Emulator");
  EXPECT_FALSE(window_.Buttons.Created());
  EXPECT_EQ(window_.Buttons.ButtonAt(1140, 400), -1);
}

TEST_F(HeadlessSkinWindowTest, StretchResizeIsCorrectedToTheAspectOnce) {
  ASSERT_TRUE(Make("Unit7 Stretch"));
  window_.Paint();
  platform::tHostEvent resized;
  resized.Kind = platform::eHostEvent::Resized;
  resized.Width = 1000;
  resized.Height = 777;
  window_.Host.Resize(1000, 777);
  window_.HandleEvent(resized);
  int w = 0, h = 0;
  window_.Host.GetClientSize(w, h);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 599);
  // Our own correction comes back as an event and is left alone.
  resized.Height = 599;
  window_.HandleEvent(resized);
  window_.Host.GetClientSize(w, h);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 599);
  EXPECT_EQ(window_.LcdRect.Width, 1000);
}

// A key's change draws and shows that key only; a frame is converted into
// the screen texture once, however often the window is painted after it.
TEST_F(HeadlessSkinWindowTest, AKeyRepaintsItsRectangleAndAFrameIsUploadedOnce) {
  ASSERT_TRUE(Make("Unit7"));
  if (window_.DesktopWidth <= 800) GTEST_SKIP() << "the dummy display is too narrow for skin mode";
  window_.Paint();
  const tKeyButtonRow& menu = KeyButtonRows[4];
  const uint32_t up = PixelAt(menu.X + 20, menu.Y + 20);
  const uint64_t uploads = window_.Host.ScreenUploads();
  platform::tHostEvent key;
  key.Kind = platform::eHostEvent::KeyDown;
  key.VirtualKey = 'M';
  const uint64_t shownBefore = window_.Host.PresentedPixels();
  window_.HandleEvent(key);
  EXPECT_NE(PixelAt(menu.X + 20, menu.Y + 20), up);
  EXPECT_EQ(window_.Host.PresentedPixels() - shownBefore, uint64_t(menu.Width) * uint64_t(menu.Height));
  EXPECT_EQ(window_.Host.ScreenUploads(), uploads);

  std::vector<uint16_t> frame(kFramePixelCount, 0x03E0);
  const uint16_t* pixels = frame.data();
  PresentFrame(&pixels);
  platform::tHostEvent event;
  while (window_.Host.WaitEvent(event, 50)) window_.HandleEvent(event);
  EXPECT_EQ(window_.Host.ScreenUploads(), uploads + 1);
  platform::tHostEvent exposed;
  exposed.Kind = platform::eHostEvent::Exposed;
  window_.HandleEvent(exposed);
  key.Kind = platform::eHostEvent::KeyUp;
  window_.HandleEvent(key);
  EXPECT_EQ(PixelAt(menu.X + 20, menu.Y + 20), up);
  EXPECT_EQ(PixelAt(300, 300), 0x00FF00u);
  EXPECT_EQ(window_.Host.ScreenUploads(), uploads + 1);
}

// A frame that differs from the one shown in a small area is converted,
// drawn and shown there alone; the rest of the screen keeps its pixels, and
// a frame equal to the one shown shows nothing.
TEST_F(HeadlessSkinWindowTest, AFrameChangedInAnAreaIsShownThereAlone) {
  ASSERT_TRUE(Make("Unit7"));
  if (window_.DesktopWidth <= 800) GTEST_SKIP() << "the dummy display is too narrow for skin mode";
  std::vector<uint16_t> frame(kFramePixelCount, 0x03E0);
  auto present = [&] {
    const uint16_t* pixels = frame.data();
    PresentFrame(&pixels);
    platform::tHostEvent event;
    while (window_.Host.WaitEvent(event, 50)) window_.HandleEvent(event);
  };
  window_.Paint();
  present();
  // A menu-like box: columns 500..739, rows 100..399.
  for (int y = 100; y < 400; ++y)
    for (int x = 500; x < 740; ++x) frame[size_t(y * FrameWidth + x)] = 0x7C00;
  const uint64_t converted = window_.Host.UploadedPixels();
  const uint64_t shown = window_.Host.PresentedPixels();
  present();
  EXPECT_EQ(window_.Host.UploadedPixels() - converted, 240u * 300u);
  EXPECT_EQ(window_.Host.PresentedPixels() - shown, 240u * 300u);
  EXPECT_EQ(PixelAt(kScreenLeft + 500, kScreenTop + 100), 0xFF0000u);
  EXPECT_EQ(PixelAt(kScreenLeft + 739, kScreenTop + 399), 0xFF0000u);
  EXPECT_EQ(PixelAt(kScreenLeft + 499, kScreenTop + 100), 0x00FF00u);
  EXPECT_EQ(PixelAt(kScreenLeft + 740, kScreenTop + 399), 0x00FF00u);
  EXPECT_EQ(PixelAt(kScreenLeft + 600, kScreenTop + 400), 0x00FF00u);

  // One pixel back: that pixel alone.
  frame[size_t(250 * FrameWidth + 620)] = 0x03E0;
  present();
  EXPECT_EQ(window_.Host.UploadedPixels() - converted, 240u * 300u + 1u);
  EXPECT_EQ(PixelAt(kScreenLeft + 620, kScreenTop + 250), 0x00FF00u);
  EXPECT_EQ(PixelAt(kScreenLeft + 621, kScreenTop + 250), 0xFF0000u);

  const uint64_t before = window_.Host.PresentedPixels();
  present();
  EXPECT_EQ(window_.Host.PresentedPixels(), before) << "the same pixels again";
}

// The graphics package presents from its own thread while the window paints.
TEST_F(HeadlessSkinWindowTest, FramesPresentedFromAnotherThreadArePainted) {
  ThreadsStarted = 1;
  ASSERT_TRUE(Make("Unit7"));
  std::atomic<bool> done{false};
  std::thread painter([&] {
    std::vector<uint16_t> frame(kFramePixelCount);
    for (int i = 0; i < 200; ++i) {
      std::fill(frame.begin(), frame.end(), uint16_t(i == 199 ? 0x7C00 : i));
      const uint16_t* pixels = frame.data();
      PresentFrame(&pixels);
    }
    done = true;
  });
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < until) {
    platform::tHostEvent event;
    if (window_.Host.WaitEvent(event, 10)) window_.HandleEvent(event);
  }
  painter.join();
  // Whatever was queued, the last wake paints the last frame.
  platform::tHostEvent event;
  while (window_.Host.WaitEvent(event, 50)) window_.HandleEvent(event);
  window_.Paint();
  EXPECT_EQ(PixelAt(300, 300), 0xFF0000u);
}

// A presented frame repaints only the screen area (where the window keeps
// its picture): the new frame and the status lines show, and what lies
// around the screen stays as the last whole paint left it, in both modes.
TEST_F(HeadlessSkinWindowTest, PresentedFramesRepaintTheScreenAndKeepTheSkin) {
  ASSERT_TRUE(Make("Unit7"));
  if (window_.DesktopWidth <= 800) GTEST_SKIP() << "the dummy display is too narrow for skin mode";
  EXPECT_TRUE(window_.Host.KeepsFrame()) << "the software renderer keeps the window's picture";
  const tKeyButtonRow& enter = KeyButtonRows[6];
  struct tMode {
    bool Stretch;
    int ScreenX, ScreenY;    // inside the screen area
    int OutsideX, OutsideY;  // on the skin, away from the screen
    int LineX, LineY;        // the screen's top left corner, where status lines start
  };
  for (const tMode mode :
       {tMode{false, 300, 300, enter.X + 20, enter.Y + 20, 131, 152}, tMode{true, 86, 96, 20, 20, 65, 75}}) {
    if (mode.Stretch) {
      window_.ToggleDisplayMode();
      window_.Host.Resize(648, 388);
    }
    window_.Paint();
    const uint32_t outside = PixelAt(mode.OutsideX, mode.OutsideY);
    for (uint16_t colour : {uint16_t(0x7C00), uint16_t(0x001F)}) {
      std::vector<uint16_t> frame(kFramePixelCount, colour);
      const uint16_t* pixels = frame.data();
      PresentFrame(&pixels);
      platform::tHostEvent event;
      while (window_.Host.WaitEvent(event, 50)) window_.HandleEvent(event);
      EXPECT_EQ(PixelAt(mode.ScreenX, mode.ScreenY), colour == 0x7C00 ? 0xFF0000u : 0x0000FFu)
          << (mode.Stretch ? "stretch" : "skin");
      EXPECT_EQ(PixelAt(mode.OutsideX, mode.OutsideY), outside) << (mode.Stretch ? "stretch" : "skin");
    }
    ShowStatusLine(mode.Stretch ? "WWWW stretch" : "WWWW skin");
    platform::tHostEvent event;
    while (window_.Host.WaitEvent(event, 50)) window_.HandleEvent(event);
    EXPECT_EQ(PixelAt(mode.LineX, mode.LineY), 0xFFFFFFu) << "the status line is drawn over the new frame";
  }
}

TEST_F(HeadlessSkinWindowTest, ScreenCopyCommandIsServedByTheRedraw) {
  ASSERT_TRUE(Make("Unit7"));
  platform::tHostEvent key;
  key.Kind = platform::eHostEvent::KeyDown;
  key.VirtualKey = 'C';
  key.Ctrl = true;
  window_.HandleEvent(key);
  // The next presented frame, composed by the group manager, is the copy.
  EXPECT_TRUE(ScreenCopyPending());
  std::vector<uint16_t> frame(kFramePixelCount, 0x7C00);
  const uint16_t* pixels = frame.data();
  PresentFrame(&pixels);
  EXPECT_FALSE(ScreenCopyPending());
}

// With no group manager to take the request the shell saves and stops by
// itself: a close always ends the program.
TEST_F(HeadlessSkinWindowTest, ClosingTheWindowWithoutAGroupManagerShutsDownAtOnce) {
  ASSERT_TRUE(Make("Unit7"));
  platform::tHostEvent close;
  close.Kind = platform::eHostEvent::Close;
  window_.HandleEvent(close);
  EXPECT_TRUE(IsShuttingDown());
  window_.RunLoop();  // returns at once once shutdown has begun
}

TEST_F(HeadlessSkinWindowTest, ClosingTheWindowAsksTheGroupManagerToShutDown) {
  tMailbox manager;
  ComponentServer.RegisterComponent(kGroupManagerPackageId, kPackagePriority, manager.Address());
  ASSERT_TRUE(Make("Unit7"));
  platform::tHostEvent close;
  close.Kind = platform::eHostEvent::Close;
  window_.HandleEvent(close);
  EXPECT_FALSE(IsShuttingDown());
  tMessageRef message;
  ASSERT_EQ(manager.Receive(&message), kMailOk);
  EXPECT_EQ(message->packageId, kGroupManagerPackageId);
  EXPECT_EQ(message->number, kMsgGMShutDown);
}

namespace {
std::atomic<tWindowHandle> ServedWindow{nullptr};
std::atomic<int> ServedCount{0};
std::atomic<bool> ServedOnLoopThread{false};
std::thread::id LoopThread;

void ServeAndEnd(tWindowHandle window) {
  if (window == nullptr) return;  // the loop's first call, for mail that came before it
  ServedWindow = window;
  ServedOnLoopThread = std::this_thread::get_id() == LoopThread;
  ++ServedCount;
  SetShuttingDown();
}
}  // namespace

// The loop has no timer: without the wakes below it would sleep for ever
// (the watchdog then fails the test).
TEST_F(HeadlessSkinWindowTest, MailToAWindowWakesTheLoopAndReachesItsHandler) {
  tWatchdog watchdog(20);
  ASSERT_TRUE(Make("Unit7"));
  int window = 0;
  tMailbox box(&window);
  LoopThread = std::this_thread::get_id();
  SetWindowMailHandler(ServeAndEnd);
  std::thread poster([&] { MailboxTable.Send(box.Address(), MakeMessage()); });
  window_.RunLoop();
  poster.join();
  SetWindowMailHandler(nullptr);
  EXPECT_EQ(ServedWindow.load(), &window);
  EXPECT_EQ(ServedCount, 1);
  EXPECT_TRUE(ServedOnLoopThread);
}

TEST_F(HeadlessSkinWindowTest, AShutdownBegunAnywhereEndsTheLoop) {
  tWatchdog watchdog(20);
  ASSERT_TRUE(Make("Unit7"));
  // As the tests package's shutdown step or a second signal begins it.
  std::thread elsewhere([] { SetShuttingDown(); });
  window_.RunLoop();
  elsewhere.join();
  EXPECT_TRUE(IsShuttingDown());
}

// Once the unit shuts down the loop ends, the position is written and the
// process ends.
TEST(RunEmulatorWindowDeathTest, ShutdownWritesThePositionAndExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string position = TempFile("exit.ini");
  WriteText(position, "[WINDOW POSITION]\nX=64\nY=32\n");
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          RequestShutdown();  // as the Exit command does
        }).detach();
        RunEmulatorWindow(tSkinWindowOptions{"Unit7", position});
      },
      ::testing::ExitedWithCode(0), "");
  std::string text = ReadText(position);
  EXPECT_NE(text.find("[WINDOW POSITION]"), std::string::npos) << text;
  EXPECT_NE(text.find("Y=32"), std::string::npos) << text;
}

}  // namespace
