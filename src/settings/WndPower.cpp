/*
 * Offers brightness, night colours, standby and power off in one dialog that works on its own copy
 * of the display settings, Display. The constructor loads that copy, CreateControls builds the
 * controls from it, and each handler changes it and then saves it through SaveAndApply. Draw loads
 * the copy again on each visible frame, so a change that was not saved first would be lost at the
 * next draw. Closing by ZOOM IN is spread over several draws, with ClosePending and CloseDrawCount
 * carrying the state between them.
 */
#include "settings/WndPower.h"

#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "sonar/PackageSonar.h"
#include "windows/Button.h"
#include "windows/Slider.h"

namespace {

constexpr int16_t kPowerX = 280, kPowerWidth = 240;
constexpr int16_t kPowerScreenBottom = 480;
constexpr int16_t kPowerMargin = 5, kPowerGap = 5;
constexpr int16_t kPowerButtonHeight = 32, kPowerRowHeight = 24;
constexpr int16_t kPowerDarkest = 0, kPowerBrightest = 10;
constexpr int32_t kPowerDisplaySettingsObject = 1;
constexpr uint8_t kPowerApplyNow = 1;

constexpr int32_t kPowerTitlePhrase = 981;
constexpr int32_t kPowerClosePhrase = 927, kPowerCloseHelpPhrase = 1021;
constexpr int32_t kPowerOffPhrase = 1015, kPowerOffHelpPhrase = 1030;
constexpr int32_t kPowerStandbyPhrase = 1085, kPowerStandbyHelpPhrase = 1029;
constexpr int32_t kPowerNightPhrase = 1001;
constexpr int32_t kPowerBacklightPhrase = 903;
constexpr int32_t kPowerBacklightOffHelp = 1255, kPowerBacklightFullHelp = 40, kPowerBacklightHelp = 1041;
constexpr int32_t kPowerNightShownHelp = 1025, kPowerDayShownHelp = 1028;

// Starts at a value that is neither the day (0) nor the night (2) theme, so the first use of the
// night box in a run counts as a change.
int32_t LastTheme = -1;

}  // namespace

tWndPower::tWndPower(const tWindowCreationRecord& record) : tSettingsDialog(record) {
  const int16_t height = ComputeWindowHeight(true, 3, 1, 0);
  // The top is worked out from the height so that the dialog's bottom edge rests on the bottom of
  // the screen at 480.
  PlaceDialog(*this, kPowerX, int16_t(kPowerScreenBottom - height), kPowerWidth, height);
  Title = SettingsPhrase(kPowerTitlePhrase, Language);
  Focus = kStandbyButton;
  ControlCount = kControlCount;
  Controls = controls_;
  Navigation = navigation_;
  // Must come before CreateControls, which takes the tick, the slider position and the help texts
  // from Display.
  tInterfaceGraphics().LoadDisplaySettings(Display);
}

// Drops the controls and detaches the base from the array, since the members of this class are
// gone by the time the base destructor runs.
tWndPower::~tWndPower() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndPower::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndPower>::New(record));
}

// Steps to the next lower of the fixed levels, also from a level the slider set in between: 8
// gives 6, 5 gives 3, 2 gives 0. Zero and anything outside 1 to 10 go to full brightness, which
// closes the cycle.
int16_t tWndPower::NextBacklightStep(int16_t level) {
  if (level >= 7 && level <= 10) return 6;
  if (level >= 4 && level <= 6) return 3;
  if (level >= 1 && level <= 3) return 0;
  return kPowerBrightest;
}

int32_t tWndPower::LastAppliedTheme() { return LastTheme; }
void tWndPower::ResetLastAppliedThemeForTest() { LastTheme = -1; }

tSlider* tWndPower::Slider() const { return dynamic_cast<tSlider*>(controls_[kBacklightSlider].Get()); }
tCheckBox* tWndPower::NightBox() const { return dynamic_cast<tCheckBox*>(controls_[kNightBox].Get()); }

// Lays the dialog out from the bottom up: the Close button takes its place from the standard
// button row, and each control above is placed from the top of the one below. With gaps of 5 and
// heights of 32 and 24, power off starts 37 above Close, standby 74, the night box 103 and the
// slider 140. Changing one height moves everything above it.
void tWndPower::CreateControls() {
  const int16_t left = int16_t(X + kPowerMargin), width = int16_t(Width - 2 * kPowerMargin);
  auto button = [&](int16_t index, int16_t top, int16_t buttonWidth, int16_t x, int32_t caption,
                    int32_t help) {
    tRef<tButton> made =
        tRef<tButton>::New(PackPoint(x, top), PackPoint(buttonWidth, kPowerButtonHeight), Graphics);
    if (made) {
      SetControlText(*made, SettingsPhrase(caption, Language));
      made->SetHelpText(SettingsPhrase(help, Language));
    }
    controls_[index] = tRef<tControl>(made);
  };
  tRect rect;
  GetBottomButtonRect(1, rect, uint16_t(Width), uint16_t(Height));
  const int16_t closeTop = int16_t(Y + rect.y1);
  const int16_t closeWidth = int16_t(rect.x2 - rect.x1 + 1);
  tRef<tButton> close = tRef<tButton>::New(PackPoint(X + rect.x1, closeTop),
                                           PackPoint(closeWidth, rect.y2 - rect.y1 + 1), Graphics);
  if (close) {
    SetControlText(*close, SettingsPhrase(kPowerClosePhrase, Language));
    close->SetHelpText(SettingsPhrase(kPowerCloseHelpPhrase, Language));
  }
  controls_[kCloseButton] = tRef<tControl>(close);
  const int16_t powerOffTop = int16_t(closeTop - kPowerGap - kPowerButtonHeight);
  const int16_t standbyTop = int16_t(powerOffTop - kPowerGap - kPowerButtonHeight);
  button(kPowerOffButton, powerOffTop, width, left, kPowerOffPhrase, kPowerOffHelpPhrase);
  button(kStandbyButton, standbyTop, width, left, kPowerStandbyPhrase, kPowerStandbyHelpPhrase);

  const int16_t nightTop = int16_t(standbyTop - kPowerGap - kPowerRowHeight);
  tRef<tCheckBox> night =
      tRef<tCheckBox>::New(PackPoint(left, nightTop), PackPoint(width, kPowerRowHeight), Graphics);
  if (night) {
    SetControlText(*night, SettingsPhrase(kPowerNightPhrase, Language));
    night->Ticked = Display.ColourScheme == kNightTheme ? 1 : 0;
  }
  controls_[kNightBox] = tRef<tControl>(night);

  tRef<tSlider> slider = tRef<tSlider>::New(PackPoint(left, nightTop - kPowerGap - kPowerButtonHeight),
                                            PackPoint(width, kPowerButtonHeight), Graphics,
                                            SettingsPhrase(kPowerBacklightPhrase, Language), closeWidth);
  if (slider) {
    slider->SetFont(StandardControlFont());
    slider->SetRange(kPowerDarkest, kPowerBrightest);
    slider->SetDivisions(1);
  }
  controls_[kBacklightSlider] = tRef<tControl>(slider);
  // Both calls look the controls up through Slider and NightBox, so they have to follow the
  // filling of the slots.
  ShowBacklight();
  RefreshHelpTexts();

  // The neighbours are given as up, down, left, right. Up and down form a ring through the five
  // controls, while left and right name the control itself, so the focus does not move sideways.
  SetControlNeighbours(kBacklightSlider, kCloseButton, kNightBox, kBacklightSlider, kBacklightSlider);
  SetControlNeighbours(kNightBox, kBacklightSlider, kStandbyButton, kNightBox, kNightBox);
  SetControlNeighbours(kStandbyButton, kNightBox, kPowerOffButton, kStandbyButton, kStandbyButton);
  SetControlNeighbours(kPowerOffButton, kStandbyButton, kCloseButton, kPowerOffButton, kPowerOffButton);
  SetControlNeighbours(kCloseButton, kPowerOffButton, kBacklightSlider, kCloseButton, kCloseButton);
}

void tWndPower::ShowBacklight() {
  if (tSlider* slider = Slider()) {
    slider->SetValue(Display.Brightness);
    slider->SetCaption(tString(Display.Brightness, false), false);
  }
}

// Picks the slider's help by level, with separate texts for 0 and 10 and one for everything
// between, and the night box's help by the current theme. It has to be called after each change to
// Display that these texts depend on.
void tWndPower::RefreshHelpTexts() {
  if (tSlider* slider = Slider()) {
    const int32_t help = Display.Brightness == kPowerDarkest     ? kPowerBacklightOffHelp
                         : Display.Brightness == kPowerBrightest ? kPowerBacklightFullHelp
                                                                 : kPowerBacklightHelp;
    slider->SetHelpText(SettingsPhrase(help, Language));
  }
  if (tCheckBox* night = NightBox())
    night->SetHelpText(SettingsPhrase(
        Display.ColourScheme == kNightTheme ? kPowerNightShownHelp : kPowerDayShownHelp, Language));
}

void tWndPower::SaveAndApply() { tInterfaceGraphics().SaveDisplaySettings(Display, kPowerApplyNow); }

// The sonar's palette record is written back so that the sonar pictures
// take the colours of the new theme.
void tWndPower::ApplyThemeChange() {
  // Recorded so that OnControlChanged can skip this work when the same theme is chosen again. The
  // display settings are saved next, ahead of the palette, so the new theme is already stored when
  // the sonar record is written.
  LastTheme = Display.ColourScheme;
  SaveAndApply();
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarPaletteChoice palette;
  sonar.ReadSetting12(setup, palette);
  sonar.WriteSetting12(setup, palette, false);
  sonar.WriteSetting12(setup, palette, true);
  tInterfaceGroupManager().OptionsChanged();
}

// Takes the new value from the control into Display and saves it. The palette rewrite runs only if
// the theme differs from the last one applied, but the final save runs in either case, so the
// choice is stored even when the rewrite is skipped.
void tWndPower::OnControlChanged(int32_t index) {
  if (index == kBacklightSlider) {
    if (tSlider* slider = Slider()) Display.Brightness = slider->GetValue();
    RefreshHelpTexts();
  } else if (index == kNightBox) {
    const tCheckBox* night = NightBox();
    Display.ColourScheme = night && night->Ticked ? kNightTheme : kDayTheme;
    if (Display.ColourScheme != LastTheme) ApplyThemeChange();
    RefreshHelpTexts();
  }
  SaveAndApply();
}

void tWndPower::OnPowerKey(bool pressed) {
  // The press is only noted and the step is taken on release, so holding the key down does not run
  // through the levels.
  if (pressed) {
    PowerKeyDown = 1;
    return;
  }
  // The release of the press that opened the dialog was not ours.
  if (!PowerKeyDown) return;
  PowerKeyDown = 0;
  Display.Brightness = NextBacklightStep(Display.Brightness);
  ShowBacklight();
  RefreshHelpTexts();
  SaveAndApply();
  Redraw();
}

// The slider enters its edit as soon as the focus reaches it and applies
// each step at once, so its edit is nothing the user began or could lose:
// EXIT ends it and closes the dialog as from any other control, instead of
// leaving the dialog open for a second EXIT.
void tWndPower::OnExitKey(bool pressed) {
  // Has to be read before the base handler runs, because that handler ends the edit and the flag
  // would no longer tell.
  const bool editing = !pressed && Editing;
  tSettingsDialog::OnExitKey(pressed);
  if (editing) Close();
}

// Acts on the release: hides the dialog and leaves the closing to Draw, which needs a requested
// redraw to be called at all.
void tWndPower::OnZoomInKey(bool pressed) {
  if (pressed) return;
  SetHidden(true);
  ClosePending = 1;
  CloseDrawCount = 0;
  RequestRedraw();
}

void tWndPower::OnControlSelected(int32_t index) {
  switch (index) {
    // The argument is what separates the two buttons: 0 for standby, 1 for power off.
    case kStandbyButton: tInterfaceGroupManager().EnterStandby(0); break;
    case kPowerOffButton: tInterfaceGroupManager().EnterStandby(1); break;
    case kCloseButton: Close(); break;
    default: break;
  }
}

// The Close button, EXIT during a slider edit and the delayed ZOOM IN close all come through this
// override, so the commit happens once at the end and not on each slider step.
void tWndPower::Close() {
  tWindow::Close();
  CommitSettingsObject(kPowerDisplaySettingsObject);
}

void tWndPower::Draw() {
  // This test must stay ahead of the Hidden test, because the dialog is hidden while it waits and
  // would otherwise return early and never close. The first and second draws ask for another one;
  // the third reaches kHiddenFrames and closes.
  if (ClosePending) {
    if (++CloseDrawCount < kHiddenFrames) {
      RequestRedraw();
      return;
    }
    tInterfaceGroupManager().ForceFullRedraw();
    Close();
    ClosePending = 0;
    return;
  }
  if (Hidden) return;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  // A backlight changed elsewhere shows here too.
  tInterfaceGraphics().LoadDisplaySettings(Display);
  // Puts a reloaded brightness into the slider before it is drawn.
  ShowBacklight();
  DrawControls(true, 0);
}
