#pragma once
// tWndSimulatorOptions {1, 59}: starts the built-in simulator. On a unit with
// sonar it first offers the sonar file and the simulation kind (replaying
// the file's sonar alone, or sailing a course at a speed); the GPS
// simulation takes a speed, a course and a start position. Accept writes
// the GPS simulator settings (option 23) and, with sonar, the chart source
// (record 8), which switch the packages over at once. The window stands on
// the screen's bottom edge and grows or shrinks with the kind.
//
// Thread ownership: runs on the group manager's task under the window lock.

#include <cstdint>

#include "gps/GPSState.h"
#include "kernel/UnitOptions.h"
#include "settings/SettingsDialogs.h"
#include "storage/flash/FlashInfo.h"

class tDropDownBox;
class tNumberEdit;

inline constexpr tInt32Pair kSimulatorOptionsWindow{kGroupDialogs, 59};

// Speed as the edit shows it (the speed selector's unit, rounded half away
// from zero, at most 999) and back in knots.
int32_t ShownSimulatorSpeed(double knots, int32_t speedSelector);
double SimulatorSpeedKnots(int32_t shown, int32_t speedSelector);

class tWndSimulatorOptions : public tSettingsDialog {
public:
  enum eControl : int16_t {
    kFileList = 0,
    kKindList = 1,
    kSpeedLabel = 2,
    kSpeedEdit = 3,
    kCourseLabel = 4,
    kCourseEdit = 5,
    kStartButton = 6,
    kAcceptButton = 7,
    kCancelButton = 8,
    kControlCount = 9
  };
  static constexpr int16_t kFullHeight = 237, kDropDownsHeight = 150, kPlainHeight = 179;

  explicit tWndSimulatorOptions(const tWindowCreationRecord& record);
  ~tWndSimulatorOptions() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnControlChanged(int32_t index) override;
  void OnDialogResult(int32_t answer) override;
  bool OnEnterKey(bool pressed) override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnDeactivate() override { LastChild = nullptr; }

  tDropDownBox* FileList() const;
  tDropDownBox* KindList() const;
  tNumberEdit* SpeedEdit() const;
  tNumberEdit* CourseEdit() const;
  tControl* ControlAt(int16_t index) const { return controls_[index].Get(); }

  tUnitOptions Units;
  tSimulatorSettings Settings;
  tFlashFileInfo ChosenFile;
  bool FileChosen = false;
  int16_t ShownKind = 1;
  bool HasSonar = false;
  // The start-position question is open: the only box whose answer moves
  // the start. The notices (a course out of range, a log that could not
  // be opened) ask nothing, though their OK answers 1.
  bool StartAsked = false;
  tRef<tWindow> LastChild;

private:
  void Relayout();
  void Accept();
  void AskStartPosition();

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
