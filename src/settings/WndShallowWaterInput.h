#pragma once
// tWndShallowWaterInput {1, 1010}: the depth of the shallow-water alarm,
// typed in the unit's depth unit (feet, fathoms or metres) and kept in feet
// in the sonar alarm record; a depth above the unit's largest is refused
// with a box naming the limit.
//
// Built by the alarm's menu line as its child, on the group manager's task;
// runs under the window lock.

#include <cstdint>

#include "settings/EntryDialogs.h"

class tNumberEdit;

inline constexpr tInt32Pair kShallowWaterInput{kGroupDialogs, 1010};

class tWndShallowWaterInput : public tEntryDialog {
public:
  enum eControl : int16_t { kHelp = 0, kDepthEdit = 1, kControlCount = 2 };
  // By the depth selector: phrase, factor from feet, largest depth.
  struct tDepthEntryUnit {
    int32_t Phrase;
    double Factor;
    int16_t Max;
  };
  static const tDepthEntryUnit kUnits[3];

  explicit tWndShallowWaterInput(tWindow* parent);

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void CreateControls() override;
  void Draw() override;
  void Accept() override;
  int32_t MenuContext() const override { return 5; }

  tNumberEdit* DepthEdit() const;
  // A selector outside the table reads as feet.
  static int32_t Selector(int32_t selector) { return selector == 1 || selector == 2 ? selector : 0; }

  tString DepthUnitName;
  int16_t DepthMax = 0;
};
