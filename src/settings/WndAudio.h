#pragma once
// tWndAudio {1, 79}: the loudness of the unit's sounds on a slider of ten
// levels and a mute box. Each change is saved to the audio package at once
// (the next tone and key beep already use it); closing commits the sound
// options (settings object 3).
//
// Thread ownership: runs on the group manager's task under the window lock.

#include <cstdint>

#include "alarms/SoundOptions.h"
#include "settings/SettingsDialogs.h"

class tCheckBox;
class tSlider;

inline constexpr tInt32Pair kAudioWindow{kGroupDialogs, 79};

class tWndAudio : public tSettingsDialog {
public:
  enum eControl : int16_t { kVolumeSlider = 0, kMuteBox = 1, kCloseButton = 2, kControlCount = 3 };

  explicit tWndAudio(const tWindowCreationRecord& record);
  ~tWndAudio() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  // The stored volume of a slider level (1..10) and the level a stored
  // volume shows.
  static uint16_t VolumeOfLevel(int32_t level);
  static int16_t LevelOfVolume(int32_t volume);

  void OnControlChanged(int32_t index) override;
  void Close() override;
  void OnControlSelected(int32_t) override { Close(); }
  void CreateControls() override;

  tSlider* Slider() const;
  tCheckBox* MuteBox() const;

  // The window's copy of the sound options.
  tSoundOptions Options;

private:
  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
