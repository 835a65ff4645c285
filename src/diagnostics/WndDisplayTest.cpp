/*
 * Draws one of thirteen test patterns over the full 800 by 480 screen and lets keys change the
 * pattern and the contrast pot. OnOpen prepares the serial ports, the pot, a hidden slider and the
 * sonar; ReloadOptions arms the tick, and each tick arms the following one until OnExitKey disarms
 * it. Key handlers change Pattern or the pot and ask for a redraw, and Draw picks the picture from
 * Pattern. The contrast step and key latches in Shared outlive a page, while Pattern and
 * PatternPhase belong to one page.
 */
#include "diagnostics/WndDisplayTest.h"

#include "device/DisplayEmulation.h"
#include "device/ModelTable.h"
#include "device/ProductStubs.h"
#include "diagnostics/WndTestPage.h"
#include "events/EventGenerator.h"
#include "gps/PackageSerialServer.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/KeyCode.h"
#include "sonar/PackageSonar.h"
#include "windows/Slider.h"

namespace {

// The contrast step and its direction (LEFT 1, RIGHT -1, 0 at start) and
// the DOWN and MENU press latches, shared by every display test page.
struct tDisplayTestShared {
  // Starts at 10, so a first press moves the pot by 10; a release sets it to 0 and later presses
  // build it up again from 3.
  int16_t Step = 10;
  int16_t Direction = 0;
  // Set by a press and used up by the release, so a release whose press went to another kind of
  // page does nothing.
  uint8_t DownLatch = 0;
  uint8_t MenuLatch = 0;
};
tDisplayTestShared Shared;

constexpr int16_t kStepAfterTurn = 3;
constexpr int16_t kLargestSmallStep = 10;
constexpr int16_t kLcdContrast = 10;
constexpr int16_t kDisplayLevel = 10;

// Key repeat of ZOUT and ZIN while the page is open.
constexpr int32_t kKeyRepeatMs = 200;

// The sonar's test set-up: 455 kHz on imaging models, else 200 kHz.
constexpr int32_t kImagingChannel = 3;
constexpr int16_t kPlainTestLevel = 12;
constexpr int16_t kTestSlotValue3 = 20;
constexpr int16_t kTestPingValueC = 100;

constexpr int16_t kWidth = 800, kHeight = 480;
constexpr int16_t kRight = kWidth - 1, kBottom = kHeight - 1;
constexpr int32_t kCentreX = 400, kCentreY = 240;
constexpr int32_t kPotFont = 16;

constexpr int32_t kFillBox = 0;
constexpr int32_t kFramedFillBox = 22;
constexpr int32_t kPatternBox = 13;
constexpr int32_t kFrameBox = 14;
constexpr int32_t kPlainLine = 0;
constexpr int32_t kPageFill = 6;

// Pattern 1: nine bars of the main colours.
constexpr int32_t kBarColours[9] = {12, 9, 2, 10, 14, 13, 8, 7, 0};
// Patterns 10..13: one colour each.
constexpr int32_t kSolidColours[4] = {16, 21, 7, 15};
// Patterns 7..9: the colour of the centre cross.
constexpr int32_t kCrossColours[3] = {12, 10, 9};
// Pattern 3's images, one under the other.
constexpr int32_t kSampleImages[6] = {10000, 10006, 10007, 10017, 10018, 10009};

// Has to stay 32: DiagonalRow gives one row as the bits of a 32-bit word.
constexpr int32_t kPatternSide = 32;
constexpr uint32_t kDiagonalBand = 0xFF;

// Pattern 3's four boxed texts: top of the box, its style and the text's flags.
struct tTestingBox {
  int32_t Top;
  int32_t Style;
  uint32_t Flags;
};
constexpr tTestingBox kTestingBoxes[4] = {
    {0, 2, kTextSelectionColour},
    {60, 2, kTextSelectionColour | kTextShadow},
    {160, 3, kTextSelectionColour | kTextSelection10},
    {220, 3, 0},
};
constexpr const char* kTestingText = "Testing 1..2..3..";

void SetFillDirect(tPackageGraphics& g, int32_t entry) { g.SetColourDirect(kSlotFill, entry); }

void FillWindowDirect(tPackageGraphics& g, int32_t entry) {
  SetFillDirect(g, entry);
  g.DrawBox(0, 0, kRight, kBottom, kFillBox);
}

}  // namespace

tWndDisplayTest::tWndDisplayTest(const tWindowCreationRecord& record) : tWindow(record) { Build(); }

tWndDisplayTest::tWndDisplayTest(tWndTestPage& page)
    : tWindow(&page, kDisplayTestId, 0, 0, kWidth, kHeight, false, true), page_(&page) {
  // Together with page_ this makes OnExitKey run the next test; the window factory's constructor
  // leaves both unset.
  InSequence = 1;
  Build();
}

void tWndDisplayTest::Build() {
  static constexpr int32_t kEvents[] = {kEventDisplayTestTick};
  InterestList = kEvents;
  InterestCount = 1;
  Focusable = 1;
}

tWndDisplayTest::~tWndDisplayTest() {
  PatternBitmap = tBitmap8();
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndDisplayTest::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndDisplayTest>::New(record));
}

void tWndDisplayTest::ResetSharedState() { Shared = tDisplayTestShared{}; }

int16_t tWndDisplayTest::ContrastStep() { return Shared.Step; }

// The phase may be negative once PatternPhase has wrapped; the unsigned conversion keeps the
// remainder in step, as 2^32 is a multiple of 32. Turn 0 is a case of its own because a shift by
// 32 is undefined. For turn 4 the result is 0x0F | 0xF0000000 = 0xF000000F.
uint32_t tWndDisplayTest::DiagonalRow(int32_t row, int32_t phase) {
  const uint32_t turn = uint32_t(row + phase) % 32u;
  return turn == 0 ? kDiagonalBand : (kDiagonalBand >> turn) | (kDiagonalBand << (32u - turn));
}

void tWndDisplayTest::OnOpen() {
  tInterfaceGroupManager manager;
  manager.SetKeyRepeat(ResourceId, kKeyZoomOut, 1, kKeyRepeatMs);
  manager.SetKeyRepeat(ResourceId, kKeyZoomIn, 1, kKeyRepeatMs);

  tPackageSerialServer serial;
  tSerialPortSettings ports;
  // Read first and written back whole, so that the port settings not named here keep their values.
  serial.ReadPortSettings(ports);
  ports.NmeaOutputOn = 1;
  ports.ExternalGpsA = 1;
  ports.NmeaInputOn = 1;
  serial.WritePortSettings(ports);

  PatternBitmap.SetSize(PackSize(kPatternSide, kPatternSide));
  Controls = controls_;
  ControlCount = 1;
  Focus = 0;

  SetLcdContrast(kLcdContrast);
  int16_t pot = GetContrastPot();
  // Brings a pot value from outside the slider's range to its nearest end before the pot and the
  // slider get it; 350 becomes 300.
  if (pot < -kPotLimit) pot = -kPotLimit;
  if (pot > kPotLimit) pot = kPotLimit;
  SetContrastPot(pot);

  // The slider stays hidden and just follows the pot; the readout on patterns 2 and 3 comes from
  // DrawContrastPotText.
  tRef<tSlider> slider =
      tRef<tSlider>::New(PackPoint(X + 10, Y + 135), PackPoint(100, 75), Graphics, tString("Contrast"), 0);
  if (slider) {
    slider->SetRange(-kPotLimit, kPotLimit);
    slider->SetDivisions(1);
    slider->SetValue(pot);
    slider->SetVisible(false);
  }
  controls_[0] = tRef<tControl>(slider);

  tSonarChartChannelRequest request;
  request.SonarRunning = 0;
  request.ChartSlot = 0;
  request.Channel = ProductHasImaging() ? kImagingChannel : 0;
  int32_t level = kPlainTestLevel;
  if (GetProductSonarTestFlag()) GetSonarTestLevels(&level, nullptr, nullptr);
  request.ItemCount = int16_t(level);
  request.SlotValue3 = kTestSlotValue3;
  request.PingValueC = kTestPingValueC;
  request.Quiet = 0;
  tPackageSonar().SetChartChannel(request);
}

void tWndDisplayTest::ReloadOptions() { EventGenerator().ArmDisplayTestTick(kTickMs); }

void tWndDisplayTest::OnEvent(int32_t event) {
  if (event != kEventDisplayTestTick) return;
  // The phase runs on under the other patterns too, so pattern 5 starts from wherever it has got
  // to.
  ++PatternPhase;
  EventGenerator().ArmDisplayTestTick(kTickMs);
  // Only the moving pattern needs the new phase on the screen.
  if (Pattern == 5) RequestRedraw();
}

void tWndDisplayTest::OnUpKey(bool pressed) {
  if (pressed) return;
  Pattern = Pattern == 1 ? kPatternCount : Pattern - 1;
  RequestRedraw();
}

void tWndDisplayTest::OnDownKey(bool pressed) {
  if (pressed) {
    Shared.DownLatch = 1;
    return;
  }
  if (!Shared.DownLatch) return;
  Shared.DownLatch = 0;
  Pattern = Pattern == kPatternCount ? 1 : Pattern + 1;
  RequestRedraw();
}

void tWndDisplayTest::OnMenuKey(bool pressed) {
  if (pressed) {
    Shared.MenuLatch = 1;
    return;
  }
  if (!Shared.MenuLatch) return;
  Shared.MenuLatch = 0;
  Pattern = 1;
  RequestRedraw();
}

bool tWndDisplayTest::OnEnterKey(bool pressed) {
  if (!pressed) tInterfaceGraphics().ToggleDisplayEnabled();
  return true;
}

void tWndDisplayTest::OnExitKey(bool pressed) {
  // Acts on the release: the next test is asked for first, then the tick is disarmed so that none
  // stays armed for a closed page.
  if (pressed) return;
  if (InSequence && page_) page_->RunNextTest();
  EventGenerator().DisarmDisplayTestTick();
  Close();
}

// After a release, presses in one direction without another release between them take steps of 3,
// 6, 9 and then 12, where growth stops because 12 is no longer below kLargestSmallStep. A change
// of direction falls back to 3. LEFT lowers the pot and RIGHT raises it.
void tWndDisplayTest::TurnContrast(bool pressed, bool left) {
  if (!pressed) {
    Shared.Step = 0;
    return;
  }
  const int16_t direction = left ? 1 : -1;
  if (Shared.Direction == -direction)
    Shared.Step = kStepAfterTurn;
  else if (Shared.Step < kLargestSmallStep)
    Shared.Step = int16_t(Shared.Step + kStepAfterTurn);
  const int16_t pot = GetContrastPot();
  if (left) {
    const int32_t value = pot - Shared.Step;
    // A step that would pass the limit is dropped, not cut short, so the keys reach -299 to 299.
    // From -295 a step of 12 to -307 leaves the pot alone, while a step of 3 gives -298.
    if (value >= -(kPotLimit - 1)) SetContrastPot(int16_t(value));
  } else {
    const int32_t value = pot + Shared.Step;
    if (value < kPotLimit) SetContrastPot(int16_t(value));
  }
  Shared.Direction = direction;

  tInterfaceGraphics graphics;
  tDisplaySettings display;
  graphics.LoadDisplaySettings(display);
  display.Level = kDisplayLevel;
  graphics.SaveDisplaySettings(display, 0);

  // Read back from the pot, so the slider keeps the old value when the step was dropped.
  if (auto* slider = dynamic_cast<tSlider*>(controls_[0].Get())) slider->SetValue(GetContrastPot());
  RequestRedraw();
}

// --- Drawing ---------------------------------------------------------------------

void tWndDisplayTest::DrawDiagonal(int32_t phase) {
  if (PatternBitmap.IsEmpty()) PatternBitmap.SetSize(PackSize(kPatternSide, kPatternSide));
  uint8_t* pixels = PatternBitmap.GetPixels().Get();
  if (!pixels) return;
  for (int32_t row = 0; row < kPatternSide; ++row) {
    const uint32_t bits = DiagonalRow(row, phase);
    // Bit 0 is the first pixel of the row; set bits give colour 0 and clear bits colour 15.
    for (int32_t column = 0; column < kPatternSide; ++column)
      pixels[row * kPatternSide + column] = (bits >> column) & 1u ? 0 : 15;
  }
  // The image store needs the new bitmap before the pattern is selected and the box drawn, or the
  // box would be filled from the image stored earlier.
  tInterfaceGraphics().SetImage8(0, kPatternImage, PatternBitmap, 0);
  Graphics->SetFillPattern(kPatternImage);
  Graphics->DrawBox(0, 0, kRight, kBottom, kPatternBox);
}

void tWndDisplayTest::DrawContrastPotText(int32_t x, int32_t y, uint32_t flags) {
  tString text("Contrast Pot ");
  text.Append(tString(GetContrastPot(), false));
  Graphics->DrawText(x, y, text, flags, 0, 0);
}

void tWndDisplayTest::DrawCrossPattern(int32_t colour) {
  tPackageGraphics& g = *Graphics;
  FillWindowDirect(g, 15);
  g.SetColour(kSlotFill, 1);
  g.DrawBox(0, 0, kRight, kBottom, kFramedFillBox);
  g.SetColourDirect(kSlotDraw, colour);
  g.DrawLine(0, kCentreY, kRight, kCentreY, kPlainLine, true);
  g.DrawLine(kCentreX, 0, kCentreX, kBottom, kPlainLine, true);
}

// Later parts cover earlier ones, so the order matters: the still diagonal pattern first, the
// texts and images on it, then the frames and lines, and the pot readout in its own box last.
void tWndDisplayTest::DrawTestingPattern() {
  tPackageGraphics& g = *Graphics;
  DrawDiagonal(0);
  g.SelectFont(WindowMetrics.ControlFont);
  const tString text(kTestingText);
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(WindowMetrics.ControlFont, text, false, size);
  for (const tTestingBox& box : kTestingBoxes) {
    g.DrawBox(0, box.Top, size.first + 20, box.Top + size.second + 20, box.Style);
    g.DrawText(10, box.Top + 10, text, box.Flags, 0, 0);
  }
  for (int32_t i = 0; i < 6; ++i) g.DrawImage(580, 5 + 40 * i, kSampleImages[i]);

  g.SetColourDirect(kSlotDraw, 12);
  // This frame and the two below lie one pixel inside each other, so colours 12, 9 and 10 mark the
  // three outermost pixel rings.
  g.DrawBox(0, 0, kRight, kBottom, kFrameBox);
  g.DrawLine(kCentreX, 0, kCentreX, kBottom, kPlainLine, true);
  g.DrawLine(0, kCentreY, kRight, kCentreY, kPlainLine, true);
  g.SetColourDirect(kSlotDraw, 9);
  g.DrawBox(1, 1, kRight - 1, kBottom - 1, kFrameBox);
  g.SetColourDirect(kSlotDraw, 10);
  g.DrawBox(2, 2, kRight - 2, kBottom - 2, kFrameBox);
  for (int32_t x = 0; x < kWidth; x += 2) {
    g.SetColourDirect(kSlotDraw, 0);
    g.DrawLine(x, 244, x, 284, kPlainLine, true);
    g.SetColourDirect(kSlotDraw, 15);
    g.DrawLine(x + 1, 244, x + 1, 284, kPlainLine, true);
  }
  g.SelectFont(kPotFont);
  g.SetColourDirect(kSlotText, 15);
  g.DrawBox(400, 0, kRight, 115, 2);
  DrawContrastPotText(430, 10, kTextSelectionColour);
}

void tWndDisplayTest::Draw() {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  // Saved here and restored after the switch, so that the clip and colours a pattern sets do not
  // reach the controls drawn at the end.
  g.SaveState();
  g.SetClipRect(tRect{0, 0, kRight, kBottom});
  switch (Pattern) {
    case 1:
      FillWindowDirect(g, 15);
      for (int32_t i = 0; i < 9; ++i) {
        // Multiplied before dividing, so that the rounding of 800 / 9 does not add up from bar to
        // bar: bar 8 starts at 711 + 22 = 733 and ends at 777.
        const int32_t x = kWidth * i / 9 + 22;
        SetFillDirect(g, kBarColours[i]);
        g.DrawBox(x, 12, x + 44, 468, kFillBox);
      }
      break;
    case 2:
      FillWindowDirect(g, 7);
      SetFillDirect(g, 0);
      g.DrawBox(160, 96, 320, 192, kFillBox);
      SetFillDirect(g, 15);
      g.DrawBox(480, 288, 640, 384, kFillBox);
      g.SelectFont(kPotFont);
      g.SetColourDirect(kSlotText, 0);
      DrawContrastPotText(430, 10, 0);
      break;
    case 3: DrawTestingPattern(); break;
    case 4:
      g.SetColour(kSlotFill, 2);
      g.DrawBox(0, 0, kRight, kBottom, kFillBox);
      break;
    case 5: DrawDiagonal(PatternPhase); break;
    case 6:
      FillWindowDirect(g, 7);
      SetFillDirect(g, 15);
      for (int32_t y = 50; y <= 230; y += 20) g.DrawBox(10, y, 789, y + 9, kFillBox);
      SetFillDirect(g, 8);
      for (int32_t y = 240; y <= 460; y += 20) g.DrawBox(10, y, 789, y + 9, kFillBox);
      break;
    case 7:
    case 8:
    // Patterns 7 to 9 index their table from 0, as 10 to 13 do below; a new pattern has to extend
    // both the case labels and the table.
    case 9: DrawCrossPattern(kCrossColours[Pattern - 7]); break;
    case 10:
    case 11:
    case 12:
    case 13: FillWindowDirect(g, kSolidColours[Pattern - 10]); break;
    default: break;
  }
  g.RestoreState();
  g.SetColour(kSlotFill, kPageFill);
  DrawControls(true, 0);
}

namespace {
tRef<tWindow> BuildDisplayTest(tWndTestPage& page) {
  return tRef<tWindow>(NewChildWindow<tWndDisplayTest>(page));
}
}  // namespace

void RegisterDisplayTestStep() { SetFactoryTestBuilder(kStepDisplayTest, &BuildDisplayTest); }
