/*
 * Edits three installation offsets and the transducer choice as live settings with an undo copy.
 * CreateControls fills controls_ by fixed index, then OnOpen loads the stored record into
 * AtOpening and Working and sets the sliders from it. OnControlChanged turns a slider position
 * back into the stored form, shows it and saves Working. The transducer picker runs as a child
 * window whose answer arrives in OnDialogResult. Closing must be set before Close is called,
 * because Close treats an unset one as a cancel and writes AtOpening back.
 */
#include "sonarpages/WndSonarInstallation.h"

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/DataLookup.h"
#include "format/Units.h"
#include "graphics/Layout.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/UnitFactors.h"
#include "sonar/PackageSonar.h"
#include "sonar/Transducers.h"
#include "sonarpages/SonarSetupDialogs.h"
#include "sonarpages/SonarSetupMath.h"
#include "sonarpages/WndPickTransducerGraphically.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataValue.h"
#include "windows/Button.h"
#include "windows/Label.h"
#include "windows/Slider.h"

namespace {

constexpr int16_t kInstallX = 160, kInstallY = 170, kInstallWidth = 480, kInstallHeight = 310;
constexpr int32_t kInstallTitle = 738;
constexpr int32_t kDepthLabel = 671, kSpeedLabelText = 777, kTemperatureLabelText = 758;
constexpr int32_t kDepthHelp = 1042, kSpeedHelp = 1044, kTemperatureHelp = 1043;
constexpr int32_t kResetText = 1051, kResetHelp = 1031, kOkText = 721, kOkHelp = 1032;
constexpr int32_t kInstallCancelText = 1416, kInstallCancelHelp = 692, kTransducerText = 230;
constexpr int32_t kWaterSpeedText = 1016, kWaterTemperatureText = 1473;
constexpr int32_t kFeetShort = 1324, kInchesShort = 51, kMetresShort = 148, kDegree = 1142;
constexpr int32_t kTemperatureNames[3] = {153, 154, 155};
constexpr int32_t kSpeedNames[3] = {151, 152, 1325};
constexpr int32_t kWaterTemperatureItem = 31, kWaterSpeedItem = 30;
constexpr int32_t kInstallationObject = 10, kChosenRecord = 70, kTransducerRecord = 72;
// Modes whose current entry goes back to 0 when OK confirms a different transducer.
constexpr int32_t kResetModes[7] = {11, 12, 3, 6, 10, 5, 9};
constexpr int32_t kConventionalGroup = 3, kImagingGroup = 4;
constexpr int32_t kInstallLiveEvent = 1;
constexpr int32_t kInstallEvents[1] = {kInstallLiveEvent};

struct tControlPlace {
  int16_t X1, Y1, X2, Y2;
};
// In eControl order, with both corners inclusive and in the same coordinates as kInstallX and
// kInstallY. The reset button spans 165 to 634 in a dialog that spans 160 to 639, which leaves 5
// on each side.
constexpr tControlPlace kPlaces[tWndSonarInstallation::kControlCount] = {
    {170, 196, 624, 219}, {170, 229, 624, 252}, {539, 258, 629, 281}, {170, 296, 624, 319},
    {539, 325, 629, 348}, {165, 360, 634, 391}, {165, 432, 397, 475}, {402, 432, 634, 475},
    {165, 225, 634, 287}, {165, 292, 634, 354}, {170, 258, 523, 281}, {170, 325, 523, 348},
    {165, 396, 634, 427}};

// One row per control in eControl order: the neighbours for up, down, left and right. Rows that
// name only themselves belong to readings, frames and labels, and no other row points to them.
// Going down runs 0, 1, 3, 5, 12, 6 and back to 0; left and right swap OK and Cancel.
constexpr int16_t kInstallNavigation[tWndSonarInstallation::kControlCount][4] = {
    {7, 1, 0, 0},     {0, 3, 1, 1},     {2, 2, 2, 2},  {1, 5, 3, 3}, {4, 4, 4, 4},
    {3, 12, 5, 5},    {12, 0, 7, 7},    {12, 0, 6, 6}, {8, 8, 8, 8}, {9, 9, 9, 9},
    {10, 10, 10, 10}, {11, 11, 11, 11}, {5, 6, 12, 12}};

// Adds 1 because both corners belong to the control: the depth slider, 170 to 624 by 196 to 219,
// is 455 by 24.
uint32_t Size(const tControlPlace& p) { return PackPoint(p.X2 - p.X1 + 1, p.Y2 - p.Y1 + 1); }

}  // namespace

// The base class gets plain pointers to arrays held in this object. Reading the transducer here
// makes TransducerNow ready for the button caption that CreateControls builds.
tWndSonarInstallation::tWndSonarInstallation(const tWindowCreationRecord& record) : tWindow(record) {
  PlaceSonarDialog(*this, kInstallX, kInstallY, kInstallWidth, kInstallHeight);
  ControlCount = kControlCount;
  Controls = controls_;
  Navigation = navigation_;
  InterestList = kInstallEvents;
  InterestCount = 1;
  tPackageSonar().ReadSetting72(TransducerAtOpening);
  TransducerNow = TransducerAtOpening;
}

// Members are destroyed before the base class destructor runs, so the base pointer and count are
// cleared here; otherwise they would still describe an array that is gone.
tWndSonarInstallation::~tWndSonarInstallation() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndSonarInstallation::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndSonarInstallation>::New(record));
}

// Gives null for an empty slot as well as for a control of another type, so callers test the
// result.
tSlider* tWndSonarInstallation::Slider(int16_t index) const {
  return dynamic_cast<tSlider*>(controls_[index].Get());
}

tString tWndSonarInstallation::TextOf(int16_t index) const {
  return controls_[index] ? controls_[index]->Caption : tString();
}

// Built from TransducerNow at the time of the call, so the button text has to be set again
// whenever that value changes.
tString tWndSonarInstallation::TransducerCaption() const {
  return SonarPhrase(kTransducerText, Language) + tString(" ") +
         tString(TransducerTable[FindTransducerIndex(TransducerNow)].Name);
}

// Each slot is assigned even when creation gives nothing, which is why other methods test an entry
// before using it.
void tWndSonarInstallation::CreateControls() {
  const int32_t sliderLabels[3] = {kDepthLabel, kSpeedLabelText, kTemperatureLabelText};
  const int32_t sliderHelps[3] = {kDepthHelp, kSpeedHelp, kTemperatureHelp};
  const int16_t sliders[3] = {kDepthSlider, kSpeedSlider, kTemperatureSlider};
  for (int32_t i = 0; i < 3; ++i) {
    const tControlPlace& p = kPlaces[sliders[i]];
    const int16_t width = int16_t(p.X2 - p.X1 + 1);
    // The last argument is the width less two fifths, with the division truncated: 455 - 182 =
    // 273.
    tRef<tSlider> slider =
        tRef<tSlider>::New(PackPoint(p.X1, p.Y1), Size(p), Graphics, SonarPhrase(sliderLabels[i], Language),
                           int16_t(width - width * 2 / 5));
    if (slider) {
      slider->SetFont(SonarDialogFont());
      slider->SetHelpText(SonarPhrase(sliderHelps[i], Language));
      slider->BeginEdit(true);
    }
    controls_[sliders[i]] = tRef<tControl>(slider);
  }
  for (int16_t index : {kSpeedFrame, kTemperatureFrame}) {
    const tControlPlace& p = kPlaces[index];
    tRef<tFrame> frame = tRef<tFrame>::New(PackPoint(p.X1, p.Y1), Size(p), Graphics);
    if (frame) frame->Heavy = 1;
    controls_[index] = tRef<tControl>(frame);
  }
  const std::pair<int16_t, int32_t> labels[4] = {{kSpeedReading, 0},
                                                 {kTemperatureReading, 0},
                                                 {kSpeedLabel, kWaterSpeedText},
                                                 {kTemperatureLabel, kWaterTemperatureText}};
  // Phrase 0 marks a live reading, which starts empty and gets its text from RefreshReadings.
  for (const auto& [index, phrase] : labels) {
    const tControlPlace& p = kPlaces[index];
    tRef<tLabel> label = tRef<tLabel>::New(PackPoint(p.X1, p.Y1), Size(p), Graphics);
    if (label) {
      label->Alignment = phrase == 0 ? 3 : 6;
      SetSonarControlText(*label, phrase == 0 ? tString() : SonarPhrase(phrase, Language));
    }
    controls_[index] = tRef<tControl>(label);
  }
  const std::pair<int16_t, int32_t> buttons[4] = {{kResetLogButton, kResetHelp},
                                                  {kOkButton, kOkHelp},
                                                  {kCancelButton, kInstallCancelHelp},
                                                  {kTransducerButton, 0}};
  // Help 0 means no help text is set, as for the transducer button.
  for (const auto& [index, help] : buttons) {
    const tControlPlace& p = kPlaces[index];
    tRef<tButton> button = tRef<tButton>::New(PackPoint(p.X1, p.Y1), Size(p), Graphics);
    if (button) {
      const tString caption = index == kResetLogButton ? SonarPhrase(kResetText, Language)
                              : index == kOkButton     ? SonarPhrase(kOkText, Language)
                              : index == kCancelButton ? SonarPhrase(kInstallCancelText, Language)
                                                       : TransducerCaption();
      SetSonarControlText(*button, caption);
      if (help != 0) button->SetHelpText(SonarPhrase(help, Language));
    }
    controls_[index] = tRef<tControl>(button);
  }
  for (int16_t i = 0; i < kControlCount; ++i)
    SetControlNeighbours(i, kInstallNavigation[i][0], kInstallNavigation[i][1], kInstallNavigation[i][2],
                         kInstallNavigation[i][3]);
  CenterHorizontally();
}

// Units come first because slider ranges and positions depend on them, and each slider gets its
// range before its value.
void tWndSonarInstallation::OnOpen() {
  Title = SonarPhrase(kInstallTitle, Language);
  FocusControl(kDepthSlider);
  LoadUnitOptions(Units);
  tPackageEventGenerator().LoadSonarInstallation(AtOpening);
  // AtOpening is left alone from here on, as the record RestoreSettings writes back; edits go to
  // Working.
  Working = AtOpening;
  if (tSlider* depth = Slider(kDepthSlider)) {
    const int16_t limit = DepthOffsetSliderLimit(Metres());
    depth->SetRange(int16_t(-limit), limit);
    depth->SetDivisions(1);
    depth->SetValue(DepthOffsetSliderValue(Working.KeelOffset, Metres()));
  }
  if (tSlider* speed = Slider(kSpeedSlider)) {
    // The calibration is a whole percentage and needs no unit conversion, unlike the other two
    // sliders.
    speed->SetRange(-99, 99);
    speed->SetDivisions(1);
    speed->SetValue(Working.SpeedCalibration);
  }
  if (tSlider* temperature = Slider(kTemperatureSlider)) {
    const int16_t limit = TemperatureSliderLimit(TemperatureUnit());
    temperature->SetRange(int16_t(-limit), limit);
    temperature->SetDivisions(1);
    temperature->SetValue(TemperatureSliderValue(Working.TemperatureOffset, TemperatureUnit()));
  }
  // Builds each slider's caption and fills the live readings. Each pass also stores Working, so
  // opening the dialog already saves the record, with the offsets as they come back from whole
  // slider positions.
  for (int16_t index : {kDepthSlider, kSpeedSlider, kTemperatureSlider}) OnControlChanged(index);
}

// Other controls and a missing slider return before anything is stored. For depth and temperature
// the caption is made from the converted value in Working, not from the raw position, so it shows
// what is saved.
void tWndSonarInstallation::OnControlChanged(int32_t index) {
  tSlider* slider = Slider(int16_t(index));
  if (!slider || (index != kDepthSlider && index != kSpeedSlider && index != kTemperatureSlider)) return;
  const int16_t value = slider->GetValue();
  tString text;
  if (index == kDepthSlider) {
    // KeelOffset stays in feet whichever unit is shown; metres are converted for the text only.
    Working.KeelOffset = DepthOffsetFromSlider(value, Metres());
    if (Metres()) {
      text = tString(FeetToMetres(double(Working.KeelOffset)), 2) + tString(" ") +
             SonarPhrase(kMetresShort, Language);
    } else {
      tString feet;
      int32_t inches = 0;
      DepthOffsetFeetInches(Working.KeelOffset, feet, inches);
      text = feet + SonarPhrase(kFeetShort, Language) + tString(" ") + tString(inches, false) +
             SonarPhrase(kInchesShort, Language);
    }
  } else if (index == kSpeedSlider) {
    Working.SpeedCalibration = value;
    text = tString(int32_t(value), false) + tString("%");
  } else {
    Working.TemperatureOffset = TemperatureOffsetFromSlider(value, TemperatureUnit());
    text = tString(TemperatureOffsetInUnit(Working.TemperatureOffset, TemperatureUnit()), 1) +
           SonarPhrase(kDegree, Language) + SonarPhrase(kTemperatureNames[TemperatureUnit()], Language);
  }
  slider->SetCaption(text, false);
  tPackageEventGenerator().SaveSonarInstallation(Working);
  // The depth offset has no live reading beside it, so a redraw is enough.
  if (index == kDepthSlider)
    RequestRedraw();
  else
    RefreshReadings();
}

// Builds both texts under the event generator's lock and puts them into the controls after
// releasing it. An invalid value shows -.- but keeps its unit name.
void tWndSonarInstallation::RefreshReadings() {
  tString temperatureText, speedText;
  {
    tLockScope lock(EventGenerator().Lock);
    const tDataValue temperature = GetDataValue(tDeviceDataIdent(kWaterTemperatureItem, 0, true), false);
    temperatureText = temperature.IsValid() ? tString(CelsiusToUnit(temperature.Value, TemperatureUnit()), 1)
                                            : tString("-.-");
    temperatureText +=
        SonarPhrase(kDegree, Language) + SonarPhrase(kTemperatureNames[TemperatureUnit()], Language);
    // The number and its unit name both follow the speed selector.
    const int32_t speedUnit =
        Units.S[kSpeedSelector] >= 0 && Units.S[kSpeedSelector] < 3 ? Units.S[kSpeedSelector] : 1;
    // The selector was limited above: a value outside 0 to 2 became 1, so it can index
    // kSpeedNames.
    const tDataValue speed = GetDataValue(tDeviceDataIdent(kWaterSpeedItem, 1, true), false);
    speedText = speed.IsValid() ? tString(KnotsToSpeedUnit(speed.Value, speedUnit), 1) : tString("-.-");
    speedText += tString(" ") + SonarPhrase(kSpeedNames[speedUnit], Language);
  }
  if (controls_[kTemperatureReading]) SetSonarControlText(*controls_[kTemperatureReading], temperatureText);
  if (controls_[kSpeedReading]) SetSonarControlText(*controls_[kSpeedReading], speedText);
  RequestRedraw();
}

void tWndSonarInstallation::OnEvent(int32_t event) {
  if (event == kInstallLiveEvent) RefreshReadings();
}

void tWndSonarInstallation::OnControlSelected(int32_t index) {
  switch (index) {
    case kOkButton: {
      // Set before Close so that Close skips RestoreSettings and the stored slider values stay.
      Closing = kClosedByOk;
      Close();
      if (TransducerNow != TransducerAtOpening) {
        tInterfaceDataStorage storage;
        for (int32_t mode : kResetModes) {
          int32_t m = mode, entry = 0;
          storage.SetModeCurrentEntry(m, entry);
        }
        // The capability update and the write come before the capability query below that picks
        // the group to open.
        UpdateTransducerCapabilities(TransducerNow, false);
        tPackageSonar().WriteSetting70(TransducerNow);
        CommitSonarObject(kChosenRecord, 0);
        CommitSonarObject(kTransducerRecord, 0);
        int32_t current = 0;
        storage.GetCurrentMode(current);
        // Modes 13 and 2 keep the group they have.
        if (current != 13 && current != 2)
          tInterfaceGroupManager().OpenGroup(
              tPackageSonar().HasConventionalCapability() ? kConventionalGroup : kImagingGroup, 0);
        tInterfaceGroupManager().OptionsChanged();
      }
      CommitSonarObject(kInstallationObject, 0);
      break;
    }
    case kCancelButton:
      // Set first so that Close does not restore a second time.
      Closing = kClosedByCancel;
      RestoreSettings();
      Close();
      break;
    case kResetLogButton: tPackageEventGenerator().ResetData35(); break;
    default:
      NewChildWindow<tWndPickTransducerGraphically>(this, SonarPhrase(683, Language),
                                                    SonarPhrase(kInstallCancelText, Language));
      break;
  }
}

// Only result 1 counts as a choice. The chosen transducer is not in the result, so it is read back
// from setting 72.
void tWndSonarInstallation::OnDialogResult(int32_t result) {
  if (result != 1) return;
  tPackageSonar().ReadSetting72(TransducerNow);
  if (controls_[kTransducerButton]) SetSonarControlText(*controls_[kTransducerButton], TransducerCaption());
  RequestRedraw();
}

// Puts back the offsets and the transducer even if neither changed. The values are written before
// their records are committed.
void tWndSonarInstallation::RestoreSettings() {
  tPackageEventGenerator().SaveSonarInstallation(AtOpening);
  UpdateTransducerCapabilities(TransducerAtOpening, false);
  tPackageSonar().WriteSetting70(TransducerAtOpening);
  CommitSonarObject(kChosenRecord, 0);
  CommitSonarObject(kTransducerRecord, 0);
  CommitSonarObject(kInstallationObject, 0);
}

// Handles a close that came through neither button. Closing changes before the restore, so a
// repeated call does not write the old settings again.
void tWndSonarInstallation::Close() {
  if (Closing == kStillOpen) {
    Closing = kClosedByCancel;
    RestoreSettings();
  }
  tWindow::Close();
}
