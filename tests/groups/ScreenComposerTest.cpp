// The group manager's composition on the test's clock: coalescing of redraw
// requests, the paint commands windows receive, the standby fade, the
// system status box, and pictures of the standby, shutdown and banner
// screens drawn into the real screen canvas.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KeyTimeline.h"
#include "TreePaths.h"
#include "device/ScreenPresent.h"
#include "diagnostics/TestsData.h"
#include "gps/PackageGPS.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/Trace.h"
#include "windows/Window.h"
#include "windows/WindowTestSupport.h"

namespace {

constexpr tInt32Pair kChart{0, 3002};
constexpr tInt32Pair kSonar{0, 1000};
constexpr tInt32Pair kDialog{1, 5};
constexpr tInt32Pair kFullScreenDialog{1, 6};

class ScreenComposerTest : public KeyTimelineTest {
protected:
  // Paint commands (41..49) given to windows since the last call, as
  // {window id, command}.
  std::vector<std::pair<int32_t, int32_t>> Paints() {
    std::vector<std::pair<int32_t, int32_t>> paints;
    for (; seen_ < Factory.Commands.size(); ++seen_) {
      const auto& c = Factory.Commands[seen_];
      if (c.Command >= 41 && c.Command <= 49) paints.push_back({c.Pair.Second, c.Command});
    }
    return paints;
  }
  void OpenChartPage() {
    StoreLayout(2, 0, {{kChart}});
    OpenPage(2, 0);
    seen_ = 0;
  }
  // The chart page with the simulator on, as the manager sees it once the
  // options change.
  void OpenChartPageSimulating() {
    tSimulatorSettings simulator;
    tPackageGPS().ReadSimulatorSettings(simulator);
    simulator.Simulate = 1;
    tPackageGPS().WriteSimulatorSettings(simulator);
    OpenChartPage();
    Manager().OnOptionsChanged();
  }
  void RequestRedraw(int32_t level) {
    tRef<tMsgGMRequestRedraw> message = tRef<tMsgGMRequestRedraw>::New();
    message->Level = level;
    Deliver(tMessageRef(std::move(message)));
    Settle();
  }

  size_t seen_ = 0;
};

TEST_F(ScreenComposerTest, TenLevelZeroRequestsGiveOneFrameAfterTheTimer) {
  OpenChartPage();
  for (int i = 0; i < 10; ++i) {
    RequestRedraw(0);
    Advance(15);
  }
  EXPECT_TRUE(Paints().empty());
  Advance(60);  // 200 ms after the first request
  EXPECT_EQ(Paints(),
            (std::vector<std::pair<int32_t, int32_t>>{{kChart.Second, kCommandPaintFocusedPainting}}));
  Advance(1000);
  EXPECT_TRUE(Paints().empty());
}

TEST_F(ScreenComposerTest, APageOpensOnAScreenThatCarriesTheSelectionColours) {
  OpenChartPage();
  tPackageGraphics& graphics = *Manager().DrawingInterface();
  tCanvas* canvas = graphics.GetCanvas();
  ASSERT_NE(canvas, nullptr);
  // The slots a list's selection and an edit's range are drawn in, with the
  // colour indices the group manager gives them before a page opens.
  const struct { int32_t Slot, Index; } slots[] = {{10, 9}, {11, 10}, {12, 13}, {13, 14}};
  for (const auto& s : slots) {
    const uint16_t set = canvas->GetColour(s.Slot);
    graphics.SetColour(s.Slot, s.Index);
    EXPECT_EQ(set, canvas->GetColour(s.Slot)) << "slot " << s.Slot;
    graphics.SetColour(s.Slot, 0);
    EXPECT_NE(set, canvas->GetColour(s.Slot)) << "slot " << s.Slot << " is not just colour 0";
  }
}

TEST_F(ScreenComposerTest, APartialRedrawOverFourOverlaysWaitsForTheTimer) {
  for (int overlays : {3, 4}) {
    SCOPED_TRACE(overlays);
    TearDown();
    SetUp();
    OpenChartPage();
    for (int i = 0; i < overlays; ++i) Manager().OpenOverlayDefault({1, 100 + i}, nullptr);
    Settle();
    Paints();
    RequestRedraw(1);
    const bool composedAtOnce = !Paints().empty();
    EXPECT_EQ(composedAtOnce, overlays == 3);
    Advance(200);
    EXPECT_EQ(Paints().empty(), composedAtOnce);
  }
}

TEST_F(ScreenComposerTest, PaintCommandsByWhatCoversThePage) {
  StoreLayout(2, 0, {{kChart, 0, 0, 400}, {kSonar, 400, 0, 400}});
  OpenPage(2, 0);
  Factory.SetBytes(kFullScreenDialog, {1, 0, 1});
  seen_ = Factory.Commands.size();
  using tPaints = std::vector<std::pair<int32_t, int32_t>>;

  RequestRedraw(2);
  EXPECT_EQ(Paints(), (tPaints{{kSonar.Second, 41}, {kChart.Second, 42}}));

  Manager().OpenOverlayDefault(kDialog, nullptr);
  Settle();
  EXPECT_EQ(Paints(), (tPaints{{kSonar.Second, 41}, {kChart.Second, 44}, {kDialog.Second, 42}}));

  Manager().OpenOverlayDefault(kFullScreenDialog, nullptr);
  Settle();
  EXPECT_EQ(Paints(), (tPaints{{kChart.Second, 49}, {kSonar.Second, 49}, {kFullScreenDialog.Second, 42}}));

  // With a tool tip showing, closing the full-screen dialog redraws
  // everything with the tool tip.
  Manager().OnCloseWindow(kFullScreenDialog);
  Manager().OnCloseWindow(kDialog);
  KeyTimelineTest::Down(kKeyUpArrow);
  KeyTimelineTest::Up(kKeyUpArrow);
  Paints();
  Manager().OpenOverlayDefault(kFullScreenDialog, nullptr);
  Settle();
  Paints();
  Advance(3000);
  EXPECT_EQ(Paints(), (tPaints{{kChart.Second, 49}, {kSonar.Second, 49}, {kFullScreenDialog.Second, 45}}));
  Manager().OnCloseWindow(kFullScreenDialog);
  Settle();
  EXPECT_EQ(Manager().ToolTipShown(), 1);
  EXPECT_EQ(Paints(), (tPaints{{kSonar.Second, 41}, {kChart.Second, 45}}));
}

// A box built at the screen's size that lays itself out smaller as it opens
// (a message box, the alarm window) leaves the page drawn under it: were it
// taken as full-screen, the page would get 49 and whatever was drawn round
// the box (a tool tip, the page before it) would stay on the screen.
TEST_F(ScreenComposerTest, AnOverlayThatShrinksAsItOpensIsNotFullScreen) {
  OpenChartPage();
  RequestRedraw(2);
  Paints();
  Factory.SetBytes(kFullScreenDialog, {1, 0, 1});
  Factory.CoversOnceOpen(kFullScreenDialog, 0);
  Manager().OpenOverlayDefault(kFullScreenDialog, nullptr);
  Settle();
  EXPECT_EQ(Paints(),
            (std::vector<std::pair<int32_t, int32_t>>{{kChart.Second, 44}, {kFullScreenDialog.Second, 42}}));
}

TEST_F(ScreenComposerTest, AnOverlayWhoseWindowWentLeavesTheStackAtTheNextFrame) {
  OpenChartPage();
  Manager().OpenOverlayDefault(kDialog, nullptr);
  Settle();
  ASSERT_EQ(Manager().OverlayCount(), 1);
  tWindowSlot& slot = const_cast<tWindowSlot&>(Manager().OverlaySlot(0));
  slot.Holder->Key.Window = tResourceID();
  RequestRedraw(2);
  EXPECT_EQ(Manager().OverlayCount(), 0);
}

// The top window asking to be drawn after a key is drawn alone over the
// last frame, with the command that lets it paint only what changed; a frame
// that draws the page too gives it the plain top command.
TEST_F(ScreenComposerTest, TheTopOverlayRedrawnAloneOverTheLastFramePaintsOnlyWhatChanged) {
  using tPaints = std::vector<std::pair<int32_t, int32_t>>;
  OpenChartPage();
  Manager().OpenOverlayDefault(kDialog, nullptr);
  Settle();
  Paints();
  const tWindowKey key = Manager().OverlaySlot(0).Holder->Key;
  Manager().OnRedrawWindow(key, 2);
  EXPECT_EQ(Paints(), (tPaints{{kDialog.Second, kCommandPaintFocusedPainting}}));
  RequestRedraw(2);
  EXPECT_EQ(Paints(), (tPaints{{kChart.Second, 44}, {kDialog.Second, kCommandPaintFocused}}));
  // Under the battery warning of the last frame it is drawn whole.
  TestsData().BatteryWarning.store(1);
  RequestRedraw(2);
  Paints();
  Manager().OnRedrawWindow(key, 2);
  EXPECT_EQ(Paints(), (tPaints{{kDialog.Second, kCommandPaintFocused}}));
  TestsData().BatteryWarning.store(0);
}

TEST_F(ScreenComposerTest, StandbyFadesWhileMessagesArriveAndAReleaseEndsIt) {
  OpenChartPage();
  tInterfaceGraphics graphics;
  tDisplaySettings display;
  graphics.LoadDisplaySettings(display);
  display.Brightness = 10;
  graphics.SaveDisplaySettings(display, 0);
  Manager().OnEnterStandby(0);
  EXPECT_EQ(Manager().RunState(), kStandbyDark);
  Advance(9999);
  EXPECT_EQ(Manager().RunState(), kStandbyDark);
  Advance(1);
  EXPECT_EQ(Manager().RunState(), kStandbyBrightening);
  std::vector<int16_t> levels;
  for (int i = 0; i < 20; ++i) {
    Advance(40);  // a message too soon after the last step moves nothing
    Advance(40);
    levels.push_back(Manager().FadeLevel());
  }
  EXPECT_EQ(levels, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(Manager().RunState(), kStandbyDark);
  KeyTimelineTest::Up(kKeyEnter);
  EXPECT_EQ(Manager().RunState(), kRunning);
}

TEST_F(ScreenComposerTest, ANegativeBrightnessStandsByWithoutFade) {
  OpenChartPage();
  tInterfaceGraphics graphics;
  tDisplaySettings display;
  graphics.LoadDisplaySettings(display);
  display.Brightness = -1;
  graphics.SaveDisplaySettings(display, 0);
  Manager().OnEnterStandby(0);
  EXPECT_EQ(Manager().RunState(), kStandbyNoBacklight);
  Advance(20000);
  EXPECT_EQ(Manager().RunState(), kStandbyNoBacklight);
  EXPECT_EQ(Manager().FadeLevel(), -1);
}

TEST_F(ScreenComposerTest, StatusBoxSitsInTheCornerAndTakesOneTextAtATime) {
  OpenChartPage();
  const tString text("Loading charts");
  Manager().OnUpdateSystemStatus(text, 40);
  tShortPair size{0, 0};
  tInterfaceGraphics().GetTextWidth(14, text, false, size);
  const int16_t(&box)[4] = Manager().StatusBox();
  // A text w wide and h high: (793 - w, 476 - 2 (h + 1))-(799, 479), which
  // for 100 by 12 is (693, 450)-(799, 479).
  EXPECT_EQ(box[0], 793 - size.first);
  EXPECT_EQ(box[1], 476 - 2 * (size.second + 1));
  EXPECT_EQ(box[2], 799);
  EXPECT_EQ(box[3], 479);
  Manager().OnUpdateSystemStatus(tString("Another"), 10);
  EXPECT_TRUE(Manager().StatusText() == text);
  Manager().OnRemoveSystemStatusMessage(tString("Another"));
  EXPECT_TRUE(Manager().StatusText() == text);
  Manager().OnRemoveSystemStatusMessage(text);
  EXPECT_TRUE(Manager().StatusText().IsEmpty());
  Manager().OnUpdateSystemStatus(tString("Another"), 10);
  EXPECT_TRUE(Manager().StatusText() == tString("Another"));
}

TEST_F(ScreenComposerTest, SimulatorBannerShowsThreeSecondsInTwenty) {
  OpenChartPageSimulating();
  ASSERT_EQ(Manager().Simulating(), 1);
  std::string timeline;
  for (int second = 0; second < 45; ++second) {
    Advance(1000);
    RequestRedraw(2);
    timeline += Manager().BannerShown() ? '#' : '.';
  }
  EXPECT_EQ(timeline, ".................####..................####..");
}

// The frames the window is asked to paint, and compositions, as time goes
// by; with pulses the group manager's second tick runs as on the unit.
int PaintsAsked = 0;

class ScreenFramesTest : public ScreenComposerTest {
protected:
  // The trace ring and the debug switches outlive a case.
  void SetUp() override {
    ScreenComposerTest::SetUp();
    ClearTraceLines();
    DebugOptions[0] = 0;
  }
  void TearDown() override {
    DebugOptions[0] = 0;
    ReleaseScreenBuffer();
    SetScreenInvalidateHook(nullptr);
    ScreenComposerTest::TearDown();
  }
  void Seconds(int seconds, bool pulses) {
    for (int s = 0; s < seconds; ++s) {
      Advance(1000);
      if (pulses) Deliver(tMessageRef(tRef<tMsgEGPulseEvent>::New(1000)));
      Settle();
    }
  }
  static void CountPaint() { ++PaintsAsked; }
};

TEST_F(ScreenFramesTest, AnUnchangedFrameIsNotHandedToTheWindowAgain) {
  CreateScreenBuffer();
  SetScreenInvalidateHook(&CountPaint);
  OpenChartPage();
  const int before = PaintsAsked;
  const uint32_t compositions = Manager().CompositionCount();
  // Each second's tick recomposes the page (its windows paint again; the
  // first second was drawn by the opening), and the frame, the same as the
  // one shown, goes no further.
  Seconds(10, true);
  EXPECT_GE(Manager().CompositionCount() - compositions, 8u);
  EXPECT_EQ(PaintsAsked, before);
  // A frame that differs is painted once.
  Manager().DrawingInterface()->GetCanvas()->FillRect(0, 0, 9, 9, 0x7C00);
  Seconds(3, true);
  EXPECT_EQ(PaintsAsked, before + 1);
  ReleaseScreenBuffer();
}

// A window that asks for its drawing once a second (a clock) and the 1 s
// pulse give one drawing a second, not two out of step; without the
// window's request the pulse still draws the screen every second.
TEST_F(ScreenFramesTest, ThePulseAndTheWindowsSecondGiveOneDrawingASecond) {
  CreateScreenBuffer();
  OpenChartPage();
  Seconds(1, true);
  struct tRow {
    bool windowAsks;
    uint32_t compositions;  // in 10 s
  };
  for (const tRow row : {tRow{true, 10}, tRow{false, 10}}) {
    const uint32_t before = Manager().CompositionCount();
    for (int s = 0; s < 10; ++s) {
      Advance(300);
      if (row.windowAsks) RequestRedraw(0);
      Advance(700);
      Deliver(tMessageRef(tRef<tMsgEGPulseEvent>::New(1000)));
      Settle();
    }
    Advance(300);  // the last pulse's drawing, if it asked for one
    EXPECT_EQ(Manager().CompositionCount() - before, row.compositions) << "window asks " << row.windowAsks;
  }
  ReleaseScreenBuffer();
}

TEST_F(ScreenFramesTest, WithoutARequestAnUnchangedScreenIsNotComposedAgain) {
  CreateScreenBuffer();
  OpenChartPage();
  const uint32_t compositions = Manager().CompositionCount();
  Seconds(10, false);
  EXPECT_EQ(Manager().CompositionCount(), compositions);
  // The debug ring's trace lines move on: composed as before, every 2 s.
  DebugOptions[0] = 1;
  Seconds(10, false);
  EXPECT_EQ(Manager().CompositionCount() - compositions, 5u);
  DebugOptions[0] = 0;
  ReleaseScreenBuffer();
}

TEST_F(ScreenFramesTest, AFirstPageComposedBeforeTheShellsScreenIsShownWhenTheScreenComes) {
  SetScreenInvalidateHook(&CountPaint);
  const uint32_t before = ShownFrameCount();
  OpenChartPage();  // composed and presented into no screen: the shell is late
  EXPECT_EQ(ShownFrameCount(), before);
  EXPECT_FALSE(TraceHolds("first page presented"));
  CreateScreenBuffer();
  Settle();
  EXPECT_EQ(ShownFrameCount(), before + 1);
  EXPECT_TRUE(TraceHolds("first page presented"));
  tCanvas* canvas = Manager().DrawingInterface()->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  const uint16_t* screen = GetFrameBufferPixels(nullptr);
  ASSERT_NE(screen, nullptr);
  for (int32_t y = 0; y < 480; y += 7)
    for (int32_t x = 0; x < 800; x += 5)
      ASSERT_EQ(screen[y * 800 + x], canvas->ReadPixel(x, y)) << x << "," << y;
  ReleaseScreenBuffer();
}

// Pictures of the screens the group manager draws itself.
class ScreenPictureTest : public ScreenComposerTest {
protected:
  void SetUp() override {
    ScreenComposerTest::SetUp();
    fonttest::UseDemoFonts();
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    SetLanguage(0);
  }
  void ExpectScreen(const std::string& name) {
    tCanvas* canvas = Manager().DrawingInterface()->GetCanvas();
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
};

// Lit pixels of the screen canvas inside a rectangle.
int32_t LitPixels(tCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int32_t lit = 0;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) lit += canvas.ReadPixel(x, y) != 0;
  return lit;
}

TEST_F(ScreenPictureTest, BatteryWarningAndDebugRingAreDrawnOverThePage) {
  OpenChartPage();
  tCanvas& canvas = *Manager().DrawingInterface()->GetCanvas();
  RequestRedraw(2);
  EXPECT_EQ(LitPixels(canvas, 700, 0, 799, 20), 0);
  EXPECT_EQ(LitPixels(canvas, 50, 0, 300, 10), 0);
  TestsData().BatteryWarning.store(1);
  DebugOptions[0].store(1);
  DebugPrint("a line of the trace");
  RequestRedraw(2);
  EXPECT_GT(LitPixels(canvas, 700, 0, 799, 20), 50);     // "LOW BATT", right-aligned at the top
  EXPECT_GT(LitPixels(canvas, 50, 0, 300, 10), 50);      // the newest trace line at the top left
  EXPECT_GT(LitPixels(canvas, 700, 440, 795, 475), 50);  // the arena's figures
  TestsData().BatteryWarning.store(0);
  DebugOptions[0].store(0);
}

TEST_F(ScreenPictureTest, StandbyScreen) {
  OpenChartPage();
  Manager().OnEnterStandby(0);
  ExpectScreen("screen_standby");
}

TEST_F(ScreenPictureTest, ShutdownScreen) {
  OpenChartPage();
  Manager().OnEnterStandby(1);
  EXPECT_EQ(Manager().RunState(), kShuttingDown);
  ExpectScreen("screen_shutdown");
}

TEST_F(ScreenPictureTest, SimulatorBanner) {
  OpenChartPageSimulating();
  // A page that last filled something white: the banner still has its own
  // fill (a white one hid its white text, an empty white box).
  tPackageGraphics& graphics = *Manager().DrawingInterface();
  graphics.SetColour(kSlotFill, 1);
  Advance(17001);
  RequestRedraw(2);
  ASSERT_EQ(Manager().BannerShown(), 1);
  tCanvas& canvas = *graphics.GetCanvas();
  const uint16_t fill = GraphicsState.ResolveColourIndex(2), text = GraphicsState.ResolveColourIndex(1);
  ASSERT_NE(fill, text);
  int32_t filled = 0, written = 0;
  for (int32_t y = 460; y < 480; ++y)
    for (int32_t x = 360; x < 440; ++x) {
      filled += canvas.ReadPixel(x, y) == fill;
      written += canvas.ReadPixel(x, y) == text;
    }
  EXPECT_GT(filled, 400);
  EXPECT_GT(written, 40);
  ExpectScreen("screen_banner");
}

// The banner stands at the foot of the screen, where a dialog has its
// buttons: while a window shown over the page reaches down to it, the
// banner goes to the top of the screen.
TEST_F(ScreenPictureTest, TheSimulatorBannerLeavesADialogsButtonsUncovered) {
  OpenChartPageSimulating();
  tCanvas& canvas = *Manager().DrawingInterface()->GetCanvas();
  const uint16_t fill = GraphicsState.ResolveColourIndex(2);
  const auto banner = [&](int32_t y1, int32_t y2) {
    int32_t filled = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = 340; x < 460; ++x) filled += canvas.ReadPixel(x, y) == fill;
    return filled;
  };
  const struct {
    const char* What;
    tRect Window;  // empty: none
    bool Hidden;
    bool AtTop;
  } cases[] = {
      {"no window", {0, 0, -1, -1}, false, false},
      {"a dialog with its buttons at the foot", {238, 316, 562, 479}, false, true},
      {"a hidden dialog there", {238, 316, 562, 479}, true, false},
      {"a menu at the top left", {0, 0, 175, 226}, false, false},
      {"a dialog in the middle", {190, 150, 610, 330}, false, false},
      {"a window over the whole screen", {0, 0, 799, 479}, false, true},
  };
  // Outlives the windows, which the group manager releases after the test.
  static tCriticalSection windowLock;
  const tInt32Pair pair = kDialog;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Manager().OnCloseAllWindows();
    if (!c.Window.IsEmpty()) {
      tWindowCreationRecord record = tProbeWindow::Record(
          pair, &windowLock, int16_t(c.Window.x2 - c.Window.x1 + 1), int16_t(c.Window.y2 - c.Window.y1 + 1));
      record.X = c.Window.x1;
      record.Y = c.Window.y1;
      tRef<tWindow> window(tRef<tProbeWindow>::New(record));
      window->InterestCount = 1;
      ASSERT_EQ(Manager().AddBuiltWindow(window, c.Hidden), kWindowTaken);
    }
    // Shown once it has been hidden for 17 s.
    Advance(20001);
    canvas.FillRect(0, 0, 799, 479, uint16_t(~fill));
    RequestRedraw(2);
    ASSERT_EQ(Manager().BannerShown(), 1);
    EXPECT_EQ(banner(446, 479) > 400, !c.AtTop);
    EXPECT_EQ(banner(0, 33) > 400, c.AtTop);
    Advance(3001);
    RequestRedraw(2);
    ASSERT_EQ(Manager().BannerShown(), 0);
  }
}

}  // namespace
