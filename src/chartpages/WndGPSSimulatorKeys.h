#pragma once
// tWndGPSSimulatorKeys {3, 0}: the small window in the top-right corner that
// shows the GPS simulator's course and speed while it runs; LEFT and RIGHT
// turn the course, UP and DOWN change the speed, in steps that grow while a
// key is held (each pair counts its presses until one of its keys is
// released). The window keeps no simulator state: every key reads and
// writes the simulator settings (GPS option 23). The group manager passes
// it only the arrows and EXIT.
//
// Thread ownership: runs on the group manager's task under the window lock;
// the magnetic variation is read under the event generator's lock.

#include <cstdint>

#include "kernel/UnitOptions.h"
#include "windows/Window.h"

class tNumberEdit;

inline constexpr tInt32Pair kSimulatorKeysWindow{kGroupSimulatorKeys, 0};

class tWndGPSSimulatorKeys : public tWindow {
public:
  enum eControl : int16_t { kCourse = 0, kSpeed = 1, kTitleRow = 2, kControlCount = 3 };
  static constexpr int16_t kWidth = 199;
  static constexpr int16_t kHeight = 74;
  // The counters stop here: the largest step is taken from 10 presses on.
  static constexpr uint16_t kMaxPresses = 10;

  explicit tWndGPSSimulatorKeys(const tWindowCreationRecord& record);
  ~tWndGPSSimulatorKeys() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void OnOptionsChanged() override;
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;

  // The speed in display units and the course in whole degrees as the
  // window shows them.
  int32_t ShownSpeed() const;
  int32_t ShownCourse() const;

  tNumberEdit* Edit(int16_t index) const;

  tUnitOptions Units;
  uint16_t SpeedPresses = 0;
  uint16_t CoursePresses = 0;

private:
  void ChangeSpeed(bool up);
  void Turn(bool right);

  tRef<tControl> controls_[kControlCount];
};
