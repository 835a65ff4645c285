/*
 * Builds seven controls in CreateControls, places them from the window's top left corner and
 * bottom edge, and hands the base window the member arrays that hold them and their navigation
 * table. A control's slot in controls_ is its identity: the table's rows and entries, the starting
 * focus and OnControlChanged use that index. OnControlChanged then keeps the two radio buttons
 * exclusive by clearing the partner of the one just selected.
 */
#pragma once
// A settings-like dialog of the framework's own controls, for the key
// screenshot: two check boxes, two radio buttons, a progress bar that never
// takes the focus and a row of two buttons, with its navigation table.

#include "graphics/PackageGraphics.h"
#include "windows/Button.h"
#include "windows/Label.h"
#include "windows/Progress.h"
#include "windows/Window.h"

class tKeysDialog : public tWindow {
public:
  explicit tKeysDialog(const tWindowCreationRecord& record) : tWindow(record) {
    Title = tString("Keys and focus");
    Focusable = 1;
  }
  void CreateControls() override {
    const int32_t left = X + 20, top = Y + 40;
    tRef<tCheckBox> alarm = tRef<tCheckBox>::New(PackPoint(left, top), PackPoint(260, 30), Graphics);
    alarm->SetCaption(tString("Alarm sound"), false);
    alarm->Ticked = 1;
    tRef<tCheckBox> beeps = tRef<tCheckBox>::New(PackPoint(left, top + 40), PackPoint(260, 30), Graphics);
    beeps->SetCaption(tString("Key beeps"), false);
    tRef<tRadioButton> day = tRef<tRadioButton>::New(PackPoint(left, top + 80), PackPoint(120, 30), Graphics);
    day->SetCaption(tString("Day"), false);
    day->Selected = 1;
    tRef<tRadioButton> night =
        tRef<tRadioButton>::New(PackPoint(left + 140, top + 80), PackPoint(120, 30), Graphics);
    night->SetCaption(tString("Night"), false);
    tRef<tProgress> level = tRef<tProgress>::New(PackPoint(left + 290, top), PackPoint(140, 110), Graphics);
    level->Orientation = kBottomToTop;
    level->SetValue(70);
    tRef<tButton> ok = tRef<tButton>::New(PackPoint(left + 60, Bottom - 50), PackPoint(120, 34), Graphics);
    ok->SetCaption(tString("OK"), false);
    tRef<tButton> cancel =
        tRef<tButton>::New(PackPoint(left + 240, Bottom - 50), PackPoint(120, 34), Graphics);
    cancel->SetCaption(tString("Cancel"), false);
    // The slot order is fixed by kTable and by the 2 and 3 in OnControlChanged; moving a control
    // means changing those too.
    controls_[0] = tRef<tControl>(alarm);
    controls_[1] = tRef<tControl>(beeps);
    controls_[2] = tRef<tControl>(day);
    controls_[3] = tRef<tControl>(night);
    controls_[4] = tRef<tControl>(level);
    controls_[5] = tRef<tControl>(ok);
    controls_[6] = tRef<tControl>(cancel);
    // One row per control, giving the index reached by up, down, left and right, with -1 for no
    // neighbour. Night, row 3, goes up to 1, down to 6, left to 2 and right to 4.
    static constexpr int16_t kTable[kCount][4] = {
        {-1, 1, -1, 4},  {0, 2, -1, 4},  {1, 5, -1, 3},  {1, 6, 2, 4},
        {-1, -1, 0, -1}, {2, -1, -1, 6}, {3, -1, 5, -1},
    };
    for (int32_t i = 0; i < kCount; ++i)
      for (int32_t d = 0; d < 4; ++d) table_[i][d] = kTable[i][d];
    Controls = controls_;
    ControlCount = kCount;
    Navigation = table_;
    Focus = 0;
  }
  // Radio buttons of one group: choosing one clears the other.
  void OnControlChanged(int32_t index) override {
    // Slots 2 and 3 hold the radio buttons, so this test is also what makes the casts below valid.
    if (index != 2 && index != 3) return;
    auto* chosen = static_cast<tRadioButton*>(controls_[index].Get());
    auto* other = static_cast<tRadioButton*>(controls_[index == 2 ? 3 : 2].Get());
    // A change that leaves the button unselected must not clear its partner, or neither would stay
    // chosen.
    if (chosen->Selected) other->Selected = 0;
  }

  static constexpr int32_t kCount = 7;
  tRef<tControl> controls_[kCount];
  int16_t table_[kCount][4] = {};
};
