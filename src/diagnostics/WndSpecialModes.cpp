/*
 * Turns one choice in a three-button window into the stored state for a mode, then ends in the
 * shutdown step. A button's index and the three shortcut keys both lead to ChooseMode, and the
 * captions and navigation rows use that same index, so the tables and eSpecialMode must keep one
 * order. The modes differ in what is erased or committed, and in whether that happens before or
 * after EnterShutdownMode. The builder at the end hooks the window into the test page's sequence.
 */
#include "diagnostics/WndSpecialModes.h"

#include "device/DisplayEmulation.h"
#include "device/ModelTable.h"
#include "device/ProductStubs.h"
#include "diagnostics/PackageTests.h"
#include "diagnostics/WndTestPage.h"
#include "events/PackageEventGenerator.h"
#include "graphics/PackageGraphics.h"
#include "sonar/PackageSonar.h"
#include "storage/store/Persistant.h"
#include "windows/Button.h"
#include "windows/DialogPlacement.h"

namespace {

constexpr const char* kCaptions[tWndSpecialModes::kButtons] = {"Enable Normal Mode", "Enable Demo Mode",
                                                               "Enable Burn-in Mode"};
// Up, down, left, right: UP and DOWN cycle through the three buttons.
constexpr int16_t kNavigation[tWndSpecialModes::kButtons][4] = {{2, 1, 0, 0}, {0, 2, 1, 1}, {1, 0, 2, 2}};

// The window framework's layout values: margin, control gap and the
// standard button's height.
constexpr int16_t kLayoutMargin = 5;
constexpr int16_t kLayoutGap = 5;
constexpr int16_t kStandardButtonHeight = 32;

constexpr int32_t kDemoModeId = 85;
constexpr int32_t kBlinks = 4;
constexpr uint32_t kBlinkMicroseconds = 500000;

// Four toggles make two pairs, so the display ends in the state it started from; an odd count
// would leave it inverted. The caller is held for 4 x 0.5 s = 2 s.
void Blink() {
  tInterfaceGraphics graphics;
  for (int32_t i = 0; i < kBlinks; ++i) {
    graphics.ToggleDisplayEnabled();
    DelayMicroseconds(kBlinkMicroseconds);
  }
}

// The store is erased after the shutdown step: that step flushes what the
// storage devices still hold, which would otherwise land in the erased file,
// and no task writes once it is over.
void EraseAndShutDown() {
  EnterShutdownMode(0);
  PersistantStore.EraseAll();
}

// Unlike in EraseAndShutDown, the erase comes before the shutdown step, because the demo flag
// still has to be written into the emptied store.
void EnterDemoMode() {
  SetContrastPot(GetContrastPot());
  tPackageEventGenerator events;
  events.SaveDemoMode(false);
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  if (chart.ScrollChart) {
    chart.ScrollChart = false;
    sonar.WriteSetting7(setup, chart, true);
  }
  PersistantStore.EraseAll();
  // Must follow the erase, which would otherwise take the flag with it, and must be committed
  // before the shutdown step.
  events.SaveDemoMode(true);
  CommitStoredObject(kDemoModeId, 0);
  Blink();
  EnterShutdownMode(0);
}

}  // namespace

tWndSpecialModes::tWndSpecialModes(tWndTestPage& page) : tFactoryStepWindow(page, kSpecialModesId) {}

// The base window's pointers lead into this class's arrays, which are destroyed before the base
// destructor runs, so they are cleared first.
tWndSpecialModes::~tWndSpecialModes() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  Navigation = nullptr;
  ControlCount = 0;
}

void tWndSpecialModes::CreateControls() {
  const int16_t margin = kLayoutMargin;
  const int16_t gap = kLayoutGap;
  const int16_t height = int16_t(kStandardButtonHeight * 2);
  const int16_t width = int16_t(799 - 2 * margin);
  // With a height of 64 this is ((166 - 64) * 3 - 20) / 2 = 143; the next buttons follow 69 apart,
  // at 212 and 281.
  int16_t y = int16_t(((166 - height) * 3 - (gap + margin) * 2) / 2);
  for (int32_t i = 0; i < kButtons; ++i) {
    tRef<tButton> button =
        tRef<tButton>::New(PackPoint(X + margin, Y + y), PackPoint(width, height), Graphics);
    if (button) SetStandardControlText(*button, tString(kCaptions[i]));
    controls_[i] = tRef<tControl>(button);
    for (int32_t k = 0; k < 4; ++k) navigation_[i][k] = kNavigation[i][k];
    y = int16_t(y + gap + height);
  }
  Controls = controls_;
  Navigation = navigation_;
  ControlCount = kButtons;
  Focus = 0;
}

void tWndSpecialModes::OnOpen() { Title = tString("Set Special Modes"); }

// The shortcut keys act on the press only, so releasing the key does not choose a second time.
void tWndSpecialModes::OnMenuKey(bool pressed) {
  if (pressed) ChooseMode(kModeNormal);
}

void tWndSpecialModes::OnZoomInKey(bool pressed) {
  if (pressed) ChooseMode(kModeBurnIn);
}

void tWndSpecialModes::OnZoomOutKey(bool pressed) {
  if (pressed) ChooseMode(kModeDemo);
}

void tWndSpecialModes::ChooseMode(int32_t mode) {
  switch (mode) {
    case kModeNormal:
      Blink();
      EraseAndShutDown();
      break;
    case kModeDemo:
      if (ProductHasGps() && !ProductHasSonar())
        EraseAndShutDown();
      else
        EnterDemoMode();
      break;
    case kModeBurnIn:
      // This mode does not erase the store: it writes two options and commits both before the
      // blink and the shutdown step.
      tPackageTests::WriteBurnInMode(true);
      tPackageTests::WriteSetting154(false);
      CommitStoredObject(kBurnInModeOptionId, 0);
      CommitStoredObject(kTestsStartOptionId, 0);
      Blink();
      EnterShutdownMode(0);
      break;
    default: break;
  }
}

namespace {
tRef<tWindow> BuildSpecialModes(tWndTestPage& page) {
  return tRef<tWindow>(NewChildWindow<tWndSpecialModes>(page));
}
}  // namespace

// Has to run before a test page reaches this step, as RunNextTest skips a step that has no
// builder.
void RegisterSpecialModesStep() { SetFactoryTestBuilder(kStepSpecialModes, &BuildSpecialModes); }
