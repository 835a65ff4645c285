#pragma once
// LEAST VERSION of the menu line's slider: the window framework has no
// slider control yet. It holds a value in a range, steps it with LEFT and
// RIGHT and shows the value as its text; kind-4 lines occur only in pop-up
// menus, whose owners fill it.
//
// Thread ownership: driven by its menu line under the window lock.

#include <cstdint>

#include "windows/Control.h"

class tMenuSlider : public tEnterableControl {
public:
  using tEnterableControl::tEnterableControl;

  int32_t GetKind() const override { return kControlSlider; }
  void Draw(bool focused) override;
  // True when the step was refused at an end of the range.
  bool OnLeftKey(bool pressed) override { return Step(pressed, -1); }
  bool OnRightKey(bool pressed) override { return Step(pressed, +1); }

  void SetRange(int16_t minimum, int16_t maximum);
  void SetValue(int16_t value);
  // The value as text.
  tString Text() const;

  int16_t Minimum = 0;
  int16_t Maximum = 10;
  int16_t Value = 0;

private:
  bool Step(bool pressed, int16_t direction);
};
