#pragma once
// tWndLogSonar {1, 1003}: starts and stops the ".sl2" sonar log on the card.
// Shows the log's name for editing and the recording time the first usable
// card has left; saving the logging record starts or stops the event
// generator's recorder.
//
// Thread ownership: runs on the group manager's task under the window lock.

#include <cstdint>

#include "events/SonarLogSettings.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kSonarLogWindow{kGroupDialogs, 1003};
inline constexpr int32_t kMaxUsableCards = 8;

class tWndLogSonar : public tWindow {
public:
  enum eControl : int16_t {
    kCloseButton = 0,
    kNameEdit = 2,
    kToggleButton = 3,
    kTimeLeft = 4,
    kBrowseButton = 5,
    kFileLabel = 6,
    kControlCount = 7
  };

  explicit tWndLogSonar(const tWindowCreationRecord& record);
  ~tWndLogSonar() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void Close() override;
  void OnDialogResult(int32_t result) override;
  void OnOptionsChanged() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;

  void ReadChartLoggingOptions();
  void UpdateTimeLeft();
  void ToggleRecording();

  tString EditText() const;
  void SetEditText(const tString& text);
  tString TimeLeftText() const;

  tSonarLogSettings Settings;
  // The ping interval (ms) the time left was last counted with.
  int32_t RateValue = 0;
  int16_t UsableCount = 0;
  int16_t UsableDevices[kMaxUsableCards] = {};
  int64_t FreeBytes[kMaxUsableCards] = {};
  tString Folder;
  // Set when a typed name was refused (it then keeps the last good name).
  bool NameRefused = false;
  int32_t QuestionsAsked = 0;

private:
  void Rescan();
  void StartOrAsk();
  // The name is taken on the first usable card (by its list or on disk).
  bool ExistsOnCard(const tString& name, const tString& wanted) const;

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
