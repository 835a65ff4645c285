#pragma once
// tWndInternalSystemInformation {1, 5}: the service page that shows how busy
// the system is: messages, resources and arena memory in use and at their
// peak, a graph of the tests package's once-a-second sample ring, and the
// last 200 lines of the trace, newest first. Its check box puts the trace
// over the screen. A hidden order of zoom-key releases unlocks the
// processor-clock field, whose value nothing on this system takes.
//
// Thread ownership: runs on the group manager's task under the window lock.
// The trace lines are copied under the kernel lock, the ring under the
// tests data's lock; neither is held while the page draws text.

#include <cstdint>

#include "kernel/String.h"
#include "windows/Window.h"

class tCheckBox;
class tListBox;
class tNumberEdit;

inline constexpr tInt32Pair kSystemInformationPage{kGroupDialogs, 5};

class tWndInternalSystemInformation : public tWindow {
public:
  enum eControl : int16_t {
    kCpuClock = 0,
    kThreadTimes = 1,
    kNmea2000Debug = 2,
    kResourcesUsed = 4,
    kResourcesPeak = 5,
    kResourcesFrame = 6,
    kMessagesUsed = 7,
    kMessagesPeak = 8,
    kMessagesFrame = 9,
    kHistoryFrame = 10,
    kArenaUsed = 11,
    kArenaPeak = 12,
    kArenaFrame = 13,
    kTraceList = 14,
    kControlCount = 15,
  };
  static constexpr int16_t kSize = 480;
  // Zoom-key releases that unlock the clock field.
  static constexpr int16_t kUnlockLength = 4;

  explicit tWndInternalSystemInformation(const tWindowCreationRecord& record);
  ~tWndInternalSystemInformation() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnControlChanged(int32_t index) override;
  bool OnEnterKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void OnControlSelected(int32_t index) override {}
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;

  tNumberEdit* ClockEdit() const;
  tCheckBox* Box(int16_t index) const;
  tListBox* TraceList() const;
  tString LabelText(int16_t index) const;

  uint8_t Unlocked = 0;
  int16_t SequenceCount = 0;

private:
  // A zoom-key release: the next one of the order advances the count, any
  // other starts it again.
  void CountRelease(bool zoomIn);
  void Unlock();
  void DrawHistory();

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};

// The trace ring's lines, newest first (empty ones included), copied under
// the kernel lock, which every writer of the ring holds.
void CopyTraceLinesNewestFirst(tString (&lines)[200]);
