// The default window drawing: frames, titles and their golden pictures, the
// controls' order, the divider arrows, the layout metrics and the angle
// texts.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "WindowTestSupport.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/AngleFormat.h"

namespace {

class WindowDrawingTest : public ::testing::Test {
protected:
  void SetUp() override { fonttest::UseDemoFonts(); }
  tRef<tWindow> Make(tTestCanvas& canvas, int32_t group, int16_t x, int16_t y, int16_t width, int16_t height,
                     const char* title = "") {
    // The window holds the only handle of its drawing interface, so that it
    // goes before the canvas of the test does.
    id_ = tInt32Pair{group, 1};
    tWindowCreationRecord record = tProbeWindow::Record(id_, nullptr, width, height);
    record.X = x;
    record.Y = y;
    record.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
    tRef<tWindow> window = tRef<tWindow>::New(record);
    window->Title = tString(title);
    return window;
  }
  tInt32Pair id_;
};

TEST_F(WindowDrawingTest, FramesAndTitlesMatchTheirPicture) {
  tTestCanvas canvas(420, 330);
  canvas->FillRect(0, 0, 419, 329, 0x0200);
  // A plain background, unfocused and focused.
  tRef<tWindow> plain = Make(canvas, 0, 5, 5, 120, 80);
  plain->Draw();
  tRef<tWindow> focused = Make(canvas, 1, 135, 5, 140, 80, "Focused");
  focused->PaintFlags[0] = 1;
  focused->Draw();
  // The four-line frame with its title box; a focusable window's title.
  tRef<tWindow> framed = Make(canvas, 1, 285, 5, 130, 80, "Frame");
  framed->Focusable = 1;
  framed->DrawFrame(false, 1, -1, 0, false, 0, 0, false);
  // A vertical title.
  // (The window class chooses the vertical title's colour.)
  tRef<tWindow> vertical = Make(canvas, 1, 5, 95, 120, 140, "Sideways");
  vertical->VerticalTitle = 1;
  vertical->Graphics->SetColourDirect(1, 15);
  vertical->Draw();
  // Tab headers, selected and not, and a frame in the selected tab colour.
  tRef<tWindow> tabs = Make(canvas, 1, 135, 95, 280, 140, "Tab one");
  tabs->DrawFrame(true, 1, -1, 0, true, 0, 90, true);
  tabs->Title = tString("Tab two");
  tabs->DrawFrame(true, 1, -1, 0, true, 92, 90, false);
  tRef<tWindow> selected = Make(canvas, 1, 5, 245, 200, 80);
  selected->DrawFrame(false, 1, -1, 0, false, 0, 0, true);
  // The alternate title styles of focus selection.
  tRef<tWindow> blinking = Make(canvas, 1, 215, 245, 200, 80, "Selection");
  blinking->VerticalTitle = 1;
  blinking->Graphics->SetColourDirect(1, 14);
  blinking->PaintFlags[3] = 1;
  blinking->PaintVariant = 1;
  blinking->Draw();
  golden::ExpectMatchesGolden(canvas, "window_frames_and_titles");
}

TEST_F(WindowDrawingTest, TheBottomArgumentEndsTheFrameOrMeansTheWindowsBottom) {
  tTestCanvas canvas(200, 200);
  tRef<tWindow> window = Make(canvas, 0, 10, 40, 100, 100);
  // {bottom argument, last row}
  const int16_t cases[][2] = {{-1, 139}, {20, 139}, {40, 139}, {41, 41}, {90, 90}};
  for (const auto& c : cases) {
    window->DrawFrame(false, 1, c[0], 0, false, 0, 0, false);
    EXPECT_EQ(canvas->GetClipRect(), (tRect{10, 40, 109, c[1]})) << c[0];
  }
  // The frame's lowest line is drawn on the last row, nothing below it.
  canvas.Clear();
  window->DrawFrame(false, 1, 90, 0, false, 0, 0, false);
  EXPECT_NE(canvas.At(50, 90), 0);
  EXPECT_EQ(canvas.At(50, 91), 0);
}

TEST_F(WindowDrawingTest, AnEmptyTitleDrawsNoBarAndKeepsTheFont) {
  tTestCanvas untitled(200, 100), titled(200, 100);
  tRef<tWindow> window = Make(untitled, 1, 0, 0, 200, 100);
  window->Graphics->SelectFont(5);
  window->Draw();
  EXPECT_EQ(window->Graphics->GetFont(), 5);
  tRef<tWindow> other = Make(titled, 1, 0, 0, 200, 100, "Title");
  other->Draw();
  EXPECT_FALSE(titled.SameAs(untitled));
  EXPECT_EQ(other->Graphics->GetFont(), WindowMetrics.ControlFont);
}

// Pixels of r that differ from the colour fill.
int32_t Differing(const tTestCanvas& canvas, const tRect& r, uint16_t fill) {
  int32_t n = 0;
  for (int32_t y = r.y1; y <= r.y2; ++y)
    for (int32_t x = r.x1; x <= r.x2; ++x) n += canvas.At(x, y) != fill;
  return n;
}

// Accented capitals (French, German, Greek) rise above the capitals a title
// bar is laid out for: the whole title, its accents and its descenders, is
// drawn inside the bar, as much ink as the same title shows with room all
// round.
TEST_F(WindowDrawingTest, ATitleShowsTheAccentsOfItsCapitalsWhole) {
  const struct {
    const char* Title;
    bool Vertical;
  } cases[] = {{"\u00C9tat du feu", false},
               {"\u00C9quipage", false},
               {"\u00DCbersicht", false},
               {"\u00C4nderung", false},
               {"\u038F\u03C1\u03B1 \u03AC\u03C6\u03B9\u03BE\u03B7\u03C2", false},
               {"\u03A0\u03A1\u039F\u03AA\u039F\u039D", false},
               {"\u00C9tat", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    tTestCanvas canvas(240, 160);
    tRef<tWindow> window = Make(canvas, 1, 10, 10, 220, 140, c.Title);
    window->VerticalTitle = c.Vertical;
    // (The window class chooses the vertical title's colour.)
    if (c.Vertical) window->Graphics->SetColourDirect(kSlotText, 15);
    window->Draw();
    const tRect bar = c.Vertical ? tRect{14, 14, 32, 145} : tRect{13, 13, 226, 31};
    const uint16_t fill = c.Vertical ? canvas.At(23, 20) : canvas.At(220, 22);

    tTestCanvas open(400, 400);
    open->FillRect(0, 0, 399, 399, fill);
    const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*open));
    g->SelectFont(window->TitleFont);
    if (c.Vertical)
      g->SetColourDirect(kSlotText, 15);
    else
      g->SetColour(kSlotText, 7);
    g->DrawText(200, 200, tString(c.Title), 0, c.Vertical ? 90 : 0);
    const int32_t whole = Differing(open, {0, 0, 399, 399}, fill);
    ASSERT_GT(whole, 0);
    EXPECT_EQ(Differing(canvas, bar, fill), whole);
  }
}

TEST_F(WindowDrawingTest, HiddenOrSuppressedWindowsDrawNothing) {
  tTestCanvas canvas(50, 50);
  tRef<tWindow> window = Make(canvas, 0, 0, 0, 50, 50);
  window->Hidden = 1;
  window->Draw();
  window->DrawRegion(true, 1, -1, 0, false, 0, 0, false);
  window->Hidden = 0;
  window->DrawingSuppressed = 1;
  window->Draw();
  EXPECT_EQ(canvas.Count(0), 50 * 50);
  window->DrawRegion(true, 1, -1, 0, false, 0, 0, false);
  EXPECT_LT(canvas.Count(0), 50 * 50);
}

TEST_F(WindowDrawingTest, TheFocusedControlIsDrawnLastWithItsHelpText) {
  tTestCanvas canvas(100, 100);
  tRef<tWindow> window = Make(canvas, 1, 0, 0, 100, 100);
  // Two controls overlap; the focused one must end on top.
  tRef<tControl> controls[3] = {tRef<tControl>(tRef<tProbeControl>::New(0, 0, 40, 40, window->Graphics)),
                                tRef<tControl>(tRef<tProbeControl>::New(20, 20, 40, 40, window->Graphics)),
                                tRef<tControl>()};
  static_cast<tProbeControl*>(controls[0].Get())->Colour = 10;
  window->Controls = controls;
  window->ControlCount = 3;
  window->Focus = 0;
  window->PaintFlags[0] = 1;
  window->PaintFlags[2] = 1;
  window->DrawControls(true, 0);
  auto* first = static_cast<tProbeControl*>(controls[0].Get());
  auto* second = static_cast<tProbeControl*>(controls[1].Get());
  const uint16_t green = canvas.At(5, 5);
  EXPECT_EQ(canvas.At(30, 30), green);
  EXPECT_EQ(first->Draws, std::vector<bool>{true});
  EXPECT_EQ(second->Draws, std::vector<bool>{true});
  EXPECT_EQ(first->HelpTexts, 1);
  EXPECT_EQ(canvas->GetClipRect(), first->GetRect());
  // Without a focus every control is drawn in list order and no help text.
  window->Focus = -1;
  window->DrawControls(false, 0);
  EXPECT_NE(canvas.At(30, 30), green);
  EXPECT_EQ(first->Draws.back(), false);
  EXPECT_EQ(first->HelpTexts, 1);
  window->Controls = nullptr;
}

TEST_F(WindowDrawingTest, CentringRoundsDownAndMovesTheControls) {
  tResourceID screen;
  int32_t mode = kCanvasOwnPixels;
  ASSERT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, screen), 0);
  tRef<tPackageGraphics> graphics = tRef<tPackageGraphics>::New();
  graphics->SetTarget(screen);
  id_ = tInt32Pair{1, 2};
  tWindowCreationRecord record = tProbeWindow::Record(id_, nullptr, 301, 101);
  record.Graphics = graphics;
  record.Centred = 1;
  tRef<tWindow> window = tRef<tWindow>::New(record);
  EXPECT_EQ(window->X, 249);
  EXPECT_EQ(window->Y, 189);
  EXPECT_EQ(window->Right, 549);
  tRef<tControl> controls[1] = {tRef<tControl>(tRef<tProbeControl>::New(0, 0, 10, 10, graphics))};
  window->Controls = controls;
  window->ControlCount = 1;
  window->X = 0;
  window->Right = 300;
  window->CenterHorizontally();
  EXPECT_EQ(window->X, 249);
  EXPECT_EQ(window->Right, 549);
  EXPECT_EQ(controls[0]->X1, 249);
  EXPECT_EQ(controls[0]->X2, 258);
  window->Controls = nullptr;
}

TEST_F(WindowDrawingTest, TheFirstPaintMarksTheFirstFrame) {
  tTestCanvas canvas(20, 20);
  tRef<tWindow> window = Make(canvas, 0, 0, 0, 20, 20);
  FirstFramePainted = 0;
  FirstFrameMarker[0] = 1;
  window->HandleCommand(41, 0, 0);
  EXPECT_EQ(FirstFramePainted, 1);
  EXPECT_EQ(FirstFrameMarker[0], 0);
  FirstFramePainted = 0;
  window->HandleCommand(41, 0, 0);
  EXPECT_EQ(FirstFramePainted, 0);
}

TEST_F(WindowDrawingTest, DividerArrowsShowOnTheFocusedPaneWhileTheBlinkAllows) {
  tTestCanvas canvas(800, 480);
  tRef<tWindow> window = Make(canvas, 0, 0, 0, 480, 480);
  int32_t mode = 5;
  tInterfaceDataStorage().SetCurrentMode(mode);
  LayoutEdit.FirstDivider = 1;
  LayoutEdit.HorizontalDivider = tShortPair{480, 240};
  window->HandleCommand(42, 0, 0);
  golden::ExpectMatchesGolden(canvas, "window_divider_arrows");
  // The left arrow's centre; without arrows the background shows there.
  const uint16_t arrow = canvas.At(466, 240), background = canvas.At(300, 300);
  EXPECT_NE(arrow, background);
  SetBlinkPhaseHook([] { return false; });
  window->HandleCommand(42, 0, 0);
  EXPECT_EQ(canvas.At(466, 240), background);
  SetBlinkPhaseHook(nullptr);
  window->HandleCommand(44, 0, 0);  // not drawn as the focused pane
  EXPECT_EQ(canvas.At(466, 240), canvas.At(300, 300));
}

TEST(WindowMetricsTest, ComputeWindowHeightFollowsTheLayoutMetrics) {
  LoadWindowMetrics();
  // {button row, rows, lines, groups, height}
  const struct {
    bool ButtonRow;
    int16_t Rows, Lines, Groups, Height;
  } cases[] = {{false, 0, 0, 2, 45}, {true, 2, 3, 1, 250}, {false, 1, 0, 0, 67}, {true, 0, 2, 3, 162}};
  for (const auto& c : cases)
    EXPECT_EQ(tWindow::ComputeWindowHeight(c.ButtonRow, c.Rows, c.Lines, c.Groups), c.Height)
        << c.ButtonRow << " " << c.Rows << " " << c.Lines << " " << c.Groups;
}

TEST(AngleFormatTest, FormatDegreesRoundsThenWrapsIntoOneTurn) {
  constexpr double kRadian = kRadiansPerDegree;
  // {degrees, mode, text}
  const struct {
    double Degrees;
    int32_t Mode;
    const char* Text;
  } cases[] = {
      {359.6, 2, "360T"},
      {359.6, 0, "0T"},
      {-0.4, 2, "360T"},
      {-0.4, 1, "0T"},
      {5.0, 2, "005T"},
      {5.0, 0, "5T"},
      {90.5, 2, "091T"},
      {-90.0, 0, "270T"},
      {720.4, 0, "0T"},
      {359.4, 2, "359T"},
      {std::numeric_limits<double>::infinity() / kRadian, 2, "360T"},
      {std::numeric_limits<double>::quiet_NaN(), 0, "0T"},
  };
  for (const auto& c : cases) {
    const tString text = FormatDegrees(c.Degrees * kRadian, c.Mode, tString("T"));
    EXPECT_STREQ(text.ToUtf8().Get(), c.Text) << c.Degrees << " mode " << c.Mode;
  }
}

}  // namespace
