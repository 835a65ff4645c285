/*
 * Shows and changes the loudness of the unit's sounds. The constructor loads the stored options
 * before CreateControls sets the slider and mute box from them. Two volumes carry the state:
 * VolumeLevel is the one in force, with 0 for muted, and SecondLevel is the one that unmuting
 * brings back. OnControlChanged turns a slider move or a mute tick into new options and saves them
 * at once; Close then commits them.
 */
#include "settings/WndAudio.h"

#include "alarms/PackageAudio.h"
#include "graphics/Layout.h"
#include "windows/Button.h"
#include "windows/Slider.h"

namespace {

constexpr int16_t kAudioX = 270, kAudioY = 166, kAudioWidth = 260, kAudioHeight = 149;
constexpr int16_t kAudioMargin = 5;
// A row's height and the gap above it, from the button up.
constexpr int16_t kAudioRowStep = 37;
constexpr int16_t kAudioMuteRowHeight = 24;
constexpr int16_t kAudioSliderHeight = 32;
constexpr int16_t kAudioLowestLevel = 1, kAudioHighestLevel = 10;

constexpr int32_t kAudioTitlePhrase = 1662;
constexpr int32_t kAudioClosePhrase = 927;
constexpr int32_t kAudioCloseHelpPhrase = 1021;
constexpr int32_t kAudioMutePhrase = 1664;
constexpr int32_t kAudioVolumePhrase = 1164;

}  // namespace

tWndAudio::tWndAudio(const tWindowCreationRecord& record) : tSettingsDialog(record) {
  PlaceDialog(*this, kAudioX, kAudioY, kAudioWidth, kAudioHeight);
  Title = SettingsPhrase(kAudioTitlePhrase, Language);
  Focus = kVolumeSlider;
  ControlCount = kControlCount;
  Controls = controls_;
  Navigation = navigation_;
  tPackageAudio().LoadSoundOptions(Options);
}

tWndAudio::~tWndAudio() {
  // controls_ is destroyed before the base class destructor runs, so Controls and ControlCount are
  // cleared here and the base is not left pointing at a dead array.
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndAudio::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndAudio>::New(record));
}

// Ten steps of 102.4, cut to whole numbers: level 1 is 102, level 3 is 307, level 10 is 1024.
uint16_t tWndAudio::VolumeOfLevel(int32_t level) { return uint16_t(int32_t(level * 102.4)); }

// Adding 0.5 rounds to the nearest level and so undoes the cut above: 307 / 102.4 is 2.998, which
// would otherwise show as level 2.
int16_t tWndAudio::LevelOfVolume(int32_t volume) { return int16_t(volume / 102.4 + 0.5); }

tSlider* tWndAudio::Slider() const { return dynamic_cast<tSlider*>(controls_[kVolumeSlider].Get()); }

tCheckBox* tWndAudio::MuteBox() const { return dynamic_cast<tCheckBox*>(controls_[kMuteBox].Get()); }

void tWndAudio::CreateControls() {
  tRect rect;
  GetBottomButtonRect(1, rect, uint16_t(Width), uint16_t(Height));
  // The rectangle is relative to the window and includes both its corners, hence X and Y and the +
  // 1.
  tRef<tButton> button = tRef<tButton>::New(
      PackPoint(X + rect.x1, Y + rect.y1), PackPoint(rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1), Graphics);
  // The rows stack upwards from here: the mute box 37 above the button's top, the slider 74 above
  // it.
  const int16_t buttonTop = int16_t(Y + rect.y1);
  const int16_t trackWidth = int16_t(rect.x2 - rect.x1 + 1);
  if (button) {
    SetControlText(*button, SettingsPhrase(kAudioClosePhrase, Language));
    button->SetHelpText(SettingsPhrase(kAudioCloseHelpPhrase, Language));
  }
  controls_[kCloseButton] = tRef<tControl>(button);

  const int16_t left = int16_t(X + kAudioMargin), width = int16_t(Width - 2 * kAudioMargin);
  const int16_t muteTop = int16_t(buttonTop - kAudioRowStep);
  tRef<tCheckBox> mute =
      tRef<tCheckBox>::New(PackPoint(left, muteTop), PackPoint(width, kAudioMuteRowHeight), Graphics);
  if (mute) {
    SetControlText(*mute, SettingsPhrase(kAudioMutePhrase, Language));
    mute->Ticked = Options.VolumeLevel == 0 ? 1 : 0;
  }
  controls_[kMuteBox] = tRef<tControl>(mute);

  tRef<tSlider> slider =
      tRef<tSlider>::New(PackPoint(left, muteTop - kAudioRowStep), PackPoint(width, kAudioSliderHeight),
                         Graphics, SettingsPhrase(kAudioVolumePhrase, Language), trackWidth);
  if (slider) {
    slider->SetFont(StandardControlFont());
    slider->SetRange(kAudioLowestLevel, kAudioHighestLevel);
    slider->SetDivisions(1);
    // LEFT and RIGHT change the level without a first ENTER.
    slider->BeginEdit(true);
    // Taken from SecondLevel, so that a muted unit still shows the level it will return to.
    const int16_t level = LevelOfVolume(Options.SecondLevel);
    slider->SetValue(level);
    slider->SetCaption(tString(level, false), false);
  }
  controls_[kVolumeSlider] = tRef<tControl>(slider);

  // UP and DOWN run in a ring through the three controls; LEFT and RIGHT stay on the control.
  SetControlNeighbours(kVolumeSlider, kCloseButton, kMuteBox, kVolumeSlider, kVolumeSlider);
  SetControlNeighbours(kMuteBox, kVolumeSlider, kCloseButton, kMuteBox, kMuteBox);
  SetControlNeighbours(kCloseButton, kMuteBox, kVolumeSlider, kCloseButton, kCloseButton);
}

void tWndAudio::OnControlChanged(int32_t index) {
  tPackageAudio audio;
  if (index == kVolumeSlider) {
    tSlider* slider = Slider();
    // Out of edit mode the slider moves on screen only.
    if (!slider || !slider->Editing) return;
    // Setting both volumes ends a mute: even level 1 stores 102, so the box below loses its tick.
    Options.VolumeLevel = Options.SecondLevel = VolumeOfLevel(slider->GetValue());
    slider->SetCaption(tString(LevelOfVolume(Options.VolumeLevel), false), false);
    audio.SaveSoundOptions(Options);
    if (tCheckBox* mute = MuteBox()) mute->Ticked = Options.VolumeLevel == 0 ? 1 : 0;
  } else if (index == kMuteBox) {
    // SecondLevel is left alone: at level 5, muting stores 0 and the next toggle restores 512.
    Options.VolumeLevel = Options.VolumeLevel == 0 ? Options.SecondLevel : 0;
    audio.SaveSoundOptions(Options);
  }
}

void tWndAudio::Close() {
  CommitSettingsObject(kSoundOptionsObject);
  tWindow::Close();
}
