#pragma once
// The navigation alarms' short distances (anchor radius, arrival radius,
// off-course limit) typed in two linked edits at once: the short-distance
// unit (feet, yards or metres) and the distance unit (statute miles,
// nautical miles or kilometres). Stepping a digit of one edit rewrites the
// other; a distance above 1000 feet, in either unit, is refused with a box
// that names the limit in both. Each alarm's dialog remembers, for the
// life of the process, which of the two edits the user typed in last.
//
// Built by the alarm's menu line as its child, on the group manager's task;
// runs under the window lock.

#include <cstdint>

#include "settings/EntryDialogs.h"

class tNumberEdit;
struct tNavigationAlarmSettings;

inline constexpr tInt32Pair kArrivalRadiusInput{kGroupDialogs, 2058};
inline constexpr tInt32Pair kOffCourseInput{kGroupDialogs, 2059};
inline constexpr tInt32Pair kAnchorRadiusInput{kGroupDialogs, 2060};

// One distance unit of the dialog, by the unit options' selector.
struct tDistanceEntryUnit {
  int32_t Phrase;
  double Factor;  // from nautical miles
};

class tSmallAndLargeDistanceInput : public tEntryDialog {
public:
  enum eControl : int16_t { kHelp = 0, kSmallEdit = 1, kLargeEdit = 2, kControlCount = 3 };
  static const tDistanceEntryUnit kLargeUnits[3];
  static const tDistanceEntryUnit kSmallUnits[3];

  tSmallAndLargeDistanceInput(tWindow* parent, const tInt32Pair& id);

  void OnUpKey(bool pressed) override { Step(pressed, true); }
  void OnDownKey(bool pressed) override { Step(pressed, false); }
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void OnOpen() override;
  void Draw() override;
  void Accept() override;
  int32_t MenuContext() const override { return GetMenuContext(); }

  // What each alarm's dialog supplies.
  virtual bool IsSmallUnitMode() const = 0;
  virtual void SetSmallUnitMode(bool small) = 0;
  virtual int32_t GetMenuContext() const = 0;
  virtual int32_t GetTitlePhrase() const = 0;
  virtual double& Distance(tNavigationAlarmSettings& record) const = 0;

  // The class's distance in the short-distance and in the distance unit.
  double GetSmallUnitValue() const;
  double GetLargeUnitValue() const;
  // Stores value (in the distance unit) as the class's distance.
  void StoreLargeUnitValue(float value) const;

  tNumberEdit* SmallEdit() const;
  tNumberEdit* LargeEdit() const;
  // Rewrite one edit from the other.
  void SyncSmallFromLarge();
  void SyncLargeFromSmall();

  tString SmallUnitName;
  tString LargeUnitName;
  uint16_t LargeWidth = 0;
  uint16_t SmallDigits = 0;
  int16_t SmallMax = 0;
  float Threshold = 0.0f;

private:
  void Step(bool pressed, bool up);
  void MoveToLarge();
  void MoveToSmall();
  // The selectors as the dialog reads them: the distance selector, and the
  // short-distance selector, which reads as feet when outside 0..2.
  static int32_t LargeSelector(int32_t selector);
  static int32_t SmallSelector(int32_t selector);
};

class tWndArrivalRadiusInput : public tSmallAndLargeDistanceInput {
public:
  explicit tWndArrivalRadiusInput(tWindow* parent)
      : tSmallAndLargeDistanceInput(parent, kArrivalRadiusInput) {}
  bool IsSmallUnitMode() const override { return SmallUnitMode != 0; }
  void SetSmallUnitMode(bool small) override { SmallUnitMode = small ? 1 : 0; }
  int32_t GetMenuContext() const override { return 11; }
  int32_t GetTitlePhrase() const override { return 902; }
  double& Distance(tNavigationAlarmSettings& record) const override;
  static inline uint8_t SmallUnitMode = 1;
};

class tWndOffCourseInput : public tSmallAndLargeDistanceInput {
public:
  explicit tWndOffCourseInput(tWindow* parent) : tSmallAndLargeDistanceInput(parent, kOffCourseInput) {}
  bool IsSmallUnitMode() const override { return SmallUnitMode != 0; }
  void SetSmallUnitMode(bool small) override { SmallUnitMode = small ? 1 : 0; }
  int32_t GetMenuContext() const override { return 6; }
  int32_t GetTitlePhrase() const override { return 1004; }
  double& Distance(tNavigationAlarmSettings& record) const override;
  static inline uint8_t SmallUnitMode = 1;
};

class tWndAnchorRadiusInput : public tSmallAndLargeDistanceInput {
public:
  explicit tWndAnchorRadiusInput(tWindow* parent) : tSmallAndLargeDistanceInput(parent, kAnchorRadiusInput) {}
  bool IsSmallUnitMode() const override { return SmallUnitMode != 0; }
  void SetSmallUnitMode(bool small) override { SmallUnitMode = small ? 1 : 0; }
  int32_t GetMenuContext() const override { return 12; }
  int32_t GetTitlePhrase() const override { return 1262; }
  double& Distance(tNavigationAlarmSettings& record) const override;
  static inline uint8_t SmallUnitMode = 1;
};
