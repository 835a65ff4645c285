// The sound dialog: levels and the volumes stored for them, mute and its
// way back to the last level, and the sound options committed only when
// the dialog closes.

#include <gtest/gtest.h>

#include "SettingsDialogFixture.h"
#include "alarms/PackageAudio.h"
#include "settings/WndAudio.h"
#include "windows/Button.h"
#include "windows/Slider.h"

namespace {

class SoundDialogTest : public SettingsDialogTest {
public:
  tRef<tWndAudio> Open() { return OpenDialog<tWndAudio>(kAudioWindow); }
  static tSoundOptions Stored() {
    tSoundOptions options;
    tPackageAudio().LoadSoundOptions(options);
    return options;
  }
};

TEST_F(SoundDialogTest, OpensAtFullLevelUnmutedOnTheSliderInEditMode) {
  tRef<tWndAudio> window = Open();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->Slider()->GetValue(), 10);
  EXPECT_EQ(Text(window->Slider()->Caption), "10");
  EXPECT_EQ(window->MuteBox()->Ticked, 0);
  EXPECT_EQ(window->Focus, tWndAudio::kVolumeSlider);
  EXPECT_EQ(window->Slider()->Editing, 1);
  const tRect close = window->Controls[tWndAudio::kCloseButton]->GetRect();
  EXPECT_EQ((std::vector<int>{close.x1, close.y1, close.x2, close.y2}),
            (std::vector<int>{402, 267, 524, 310}));
}

TEST_F(SoundDialogTest, EachLevelStoresItsVolumeInBothFields) {
  constexpr int kVolumes[] = {0, 102, 204, 307, 409, 512, 614, 716, 819, 921, 1024};
  tRef<tWndAudio> window = Open();
  for (int level = 10; level >= 1; --level) {
    SCOPED_TRACE(level);
    window->Slider()->SetValue(int16_t(level));
    window->OnControlChanged(tWndAudio::kVolumeSlider);
    EXPECT_EQ(Stored().VolumeLevel, kVolumes[level]);
    EXPECT_EQ(Stored().SecondLevel, kVolumes[level]);
    EXPECT_EQ(Text(window->Slider()->Caption), std::to_string(level));
    // A stored volume shows as the level it came from.
    EXPECT_EQ(tWndAudio::LevelOfVolume(kVolumes[level]), level);
  }
}

TEST_F(SoundDialogTest, MuteAndUnmuteGiveBackTheLastLevelAndTheSliderUnmutes) {
  tRef<tWndAudio> window = Open();
  Key(*window, kCommandLeftPress, 7);  // 10 -> 3
  EXPECT_EQ(Stored().VolumeLevel, 307);
  Key(*window, kCommandDownPress);  // to the mute box
  ASSERT_EQ(window->Focus, tWndAudio::kMuteBox);
  Key(*window, kCommandEnterPress);
  EXPECT_EQ(window->MuteBox()->Ticked, 1);
  EXPECT_EQ(Stored().VolumeLevel, 0);
  EXPECT_EQ(Stored().SecondLevel, 307);
  Key(*window, kCommandEnterPress);
  EXPECT_EQ(Stored().VolumeLevel, 307);

  // Muted again, a move of the slider sets both fields and clears the box.
  Key(*window, kCommandEnterPress);
  Key(*window, kCommandUpPress);
  ASSERT_EQ(window->Focus, tWndAudio::kVolumeSlider);
  Key(*window, kCommandRightPress);
  EXPECT_EQ(Stored().VolumeLevel, 409);
  EXPECT_EQ(Stored().SecondLevel, 409);
  EXPECT_EQ(window->MuteBox()->Ticked, 0);
  // Level 1 is the slider's lowest: only mute reaches 0.
  Key(*window, kCommandLeftPress, 12);
  EXPECT_EQ(Stored().VolumeLevel, 102);
}

TEST_F(SoundDialogTest, OutOfEditModeTheSliderMovesButNothingIsStored) {
  tRef<tWndAudio> window = Open();
  window->Slider()->EndEdit();
  Key(*window, kCommandLeftPress);
  EXPECT_EQ(window->Slider()->GetValue(), 9);
  EXPECT_EQ(Stored().VolumeLevel, 1024);
}

TEST_F(SoundDialogTest, OnlyClosingCommitsTheSoundOptions) {
  tRef<tWndAudio> window = Open();
  Key(*window, kCommandLeftPress, 2);
  EXPECT_EQ(Stored().VolumeLevel, 819);
  EXPECT_FALSE(Committed(kSoundOptionsObject));
  Key(*window, kCommandExitPress);  // EXIT closes the dialog
  EXPECT_TRUE(Committed(kSoundOptionsObject));
  EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
  Restart();
  EXPECT_EQ(Stored().VolumeLevel, 819);
}

TEST_F(SoundDialogTest, TheCloseButtonClosesAndCommits) {
  tRef<tWndAudio> window = Open();
  Key(*window, kCommandLeftPress);
  window->FocusControl(tWndAudio::kCloseButton);
  Key(*window, kCommandEnterPress);
  EXPECT_TRUE(Committed(kSoundOptionsObject));
  EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
}

}  // namespace
