/*
 * Runs the factory step in which a tester switches the display off and on and changes the sound
 * volume by key. OnOpen takes the stored volume as the starting point and forces the sounds on;
 * after that each accepted LEFT or RIGHT press goes through SetVolume, which stores the level,
 * moves the slider and redraws. The slider only shows the level, as its own change callback does
 * nothing.
 */
#include "diagnostics/WndBacklightTest.h"

#include <algorithm>

#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "device/DisplayEmulation.h"
#include "diagnostics/WndTestPage.h"
#include "graphics/PackageGraphics.h"
#include "windows/DialogPlacement.h"

namespace {

constexpr int16_t kTestBrightness = 10;

// The test hears every step: key sounds and alarm sounds on, the plain
// tone style, whatever the user had chosen.
void SaveTestSoundOptions(int32_t volume) {
  tPackageAudio audio;
  tSoundOptions options;
  audio.LoadSoundOptions(options);
  options.KeySounds = true;
  options.AlarmSounds = true;
  options.ToneStyle = 0;
  // A negative volume keeps the stored level; OnOpen passes -1 to change just the other options.
  if (volume >= 0) options.VolumeLevel = uint16_t(volume);
  audio.SaveSoundOptions(options);
}

}  // namespace

tWndBacklightTest::tWndBacklightTest(tWndTestPage& page) : tFactoryStepWindow(page, kBacklightTestId) {
  SetLcdBrightness(kTestBrightness);
}

tWndBacklightTest::~tWndBacklightTest() {
  // The base class's pointers refer to arrays inside this object, which no longer exist when the
  // base destructor runs, so they are cleared here.
  controls_[0] = nullptr;
  Controls = nullptr;
  Navigation = nullptr;
  ControlCount = 0;
}

void tWndBacklightTest::CreateControls() {
  const int16_t y = (480 - kStepButtonHeight) / 2;
  tRef<tSlider> slider =
      tRef<tSlider>::New(PackPoint(X + kStepMargin, Y + y),
                         PackPoint(800 - 2 * kStepMargin, kStepButtonHeight), Graphics, true, 0);
  if (slider) SetStandardControlText(*slider, tString("Audio"));
  controls_[0] = tRef<tControl>(slider);
  Controls = controls_;
  Navigation = navigation_;
  ControlCount = 1;
}

void tWndBacklightTest::OnOpen() {
  Focus = 0;
  tPackageAudio audio;
  tSoundOptions options;
  audio.LoadSoundOptions(options);
  Volume = int16_t(std::min<int32_t>(options.VolumeLevel, kVolumeMax));
  SaveTestSoundOptions(-1);
  if (tSlider* slider = Slider()) {
    slider->SetRange(0, kVolumeMax);
    slider->SetDivisions(kVolumeStep);
    slider->SetValue(Volume);
  }
}

// Callers clamp the level to 0..1024. As 1024 is not a multiple of 102, the way up ends 918, 1020,
// 1024 and the way down 106, 4, 0.
void tWndBacklightTest::SetVolume(int32_t volume) {
  Volume = int16_t(volume);
  SaveTestSoundOptions(Volume);
  if (tSlider* slider = Slider()) slider->SetValue(Volume);
  RequestRedraw();
}

void tWndBacklightTest::OnRightKey(bool pressed) {
  if (!pressed) return;
  if (Volume > kVolumeMax - 1) {
    FlutterKeyOnce();
    return;
  }
  SetVolume(std::min(Volume + kVolumeStep, int32_t(kVolumeMax)));
}

void tWndBacklightTest::OnLeftKey(bool pressed) {
  if (!pressed) return;
  if (Volume < 1) {
    FlutterKeyOnce();
    return;
  }
  SetVolume(std::max(Volume - kVolumeStep, 0));
}

bool tWndBacklightTest::OnEnterKey(bool pressed) {
  // Acts on release only, so one stroke of the key toggles the display once.
  if (!pressed) tInterfaceGraphics().ToggleDisplayEnabled();
  return true;
}

void tWndBacklightTest::OnUpKey(bool pressed) {
  if (pressed) RequestRedraw();
}

void tWndBacklightTest::OnMenuKey(bool pressed) {
  if (!pressed) RequestRedraw();
}

void tWndBacklightTest::OnExitKey(bool pressed) {
  if (pressed) return;
  tInterfaceGraphics graphics;
  // ENTER may have left the display off, so it is switched on before the page goes. The settings
  // are loaded before the brightness is changed so that the others are saved unaltered.
  graphics.SetDisplayEnabled(1, 1);
  tDisplaySettings display;
  graphics.LoadDisplaySettings(display);
  display.Brightness = kTestBrightness;
  graphics.SaveDisplaySettings(display, 0);
  Leave();
}

void tWndBacklightTest::Draw() {
  if (Hidden || DrawingSuppressed) return;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  DrawControls(true, 0);
}

namespace {
tRef<tWindow> BuildBacklightTest(tWndTestPage& page) {
  return tRef<tWindow>(NewChildWindow<tWndBacklightTest>(page));
}
}  // namespace

void RegisterBacklightTestStep() { SetFactoryTestBuilder(kStepBacklightTest, &BuildBacklightTest); }
