#pragma once
// The entry dialogs under test: the settings dialogs' harness with a menu
// line to build them on, the unit options they read and digits typed through
// the window's own keys.

#include <gtest/gtest.h>

#include <string>

#include "SettingsDialogFixture.h"
#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"
#include "format/Units.h"
#include "settings/EntryDialogs.h"
#include "settings/SmallAndLargeDistanceInput.h"
#include "windows/Label.h"
#include "windows/MaskEdit.h"

class EntryDialogTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    ResetSmallUnitModes();
    Line = tRef<tWindow>::New(Record({kGroupDialogs, 1}));
  }
  void TearDown() override {
    Line = tRef<tWindow>();
    ResetSmallUnitModes();
    SettingsDialogTest::TearDown();
  }
  // The distance dialogs keep the unit they were last left in for the
  // process, as on the unit: a case starts with the small units, as a new
  // process does, and leaves them so.
  static void ResetSmallUnitModes() {
    tWndArrivalRadiusInput::SmallUnitMode = tWndOffCourseInput::SmallUnitMode =
        tWndAnchorRadiusInput::SmallUnitMode = 1;
  }
  // A dialog of class T built on the line, as its menu line builds it, and
  // opened.
  template <class T, class... tArgs>
  tRef<T> OpenChild(tArgs&&... args) {
    tRef<T> dialog = tRef<T>::New(Line.Get(), std::forward<tArgs>(args)...);
    if (dialog) dialog->HandleCommand(kCommandOpen, 0, 0);
    return dialog;
  }
  static void SetUnits(int32_t distance, int32_t shortDistance, int32_t depth = 0) {
    tUnitOptions units;
    LoadUnitOptions(units);
    units.S[kDistanceSelector] = distance;
    units.S[kShortDistanceSelector] = shortDistance;
    units.S[kDepthSelector] = depth;
    SaveUnitOptions(units);
  }
  // Types target into the edit from its cursor on, one character per
  // position, with UP and RIGHT through the window; the literals of the
  // mask stand in target at their places and are stepped over.
  static void TypeDigits(tWindow& window, tMaskEditControl& edit, const std::string& target) {
    const int32_t start = edit.GetCursorPosition();
    for (size_t i = 0; i < target.size(); ++i) {
      const int32_t position = start + int32_t(i);
      if (edit.GetCursorPosition() != position) continue;
      for (int32_t n = 0; n < 11 && Text(edit.GetText())[size_t(position)] != target[i]; ++n)
        Key(window, kCommandUpPress);
      ASSERT_EQ(Text(edit.GetText())[size_t(position)], target[i]) << "at " << position;
      if (i + 1 < target.size()) Key(window, kCommandRightPress);
    }
  }
  // The first line of the help text.
  static std::string HelpLine(const tEntryDialog& dialog) {
    const std::string caption = dialog.Help() ? Text(dialog.Help()->Caption) : std::string();
    return caption.substr(0, caption.find('\n'));
  }

  tRef<tWindow> Line;
};
