/*
 * Holds a value inside a range, steps it by key and draws it as a box on a track. The setters and
 * Step keep Value between Minimum and Maximum, and Draw relies on that to place the box.
 */
#include "groups/MenuSlider.h"

#include <algorithm>
#include <cstdio>

#include "graphics/Canvas.h"

namespace {
constexpr int32_t kTrackColour = 100;
constexpr int32_t kFillColour = 9;
constexpr int32_t kBoxFilled = 0;
}  // namespace

void tMenuSlider::SetRange(int16_t minimum, int16_t maximum) {
  Minimum = minimum;
  // A maximum below the minimum collapses the range, so (5, 3) becomes 5 to 5; std::clamp needs
  // ordered bounds.
  Maximum = std::max(minimum, maximum);
  Value = std::clamp(Value, Minimum, Maximum);
}

void tMenuSlider::SetValue(int16_t value) { Value = std::clamp(value, Minimum, Maximum); }

tString tMenuSlider::Text() const {
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(Value));
  return tString(text);
}

bool tMenuSlider::Step(bool pressed, int16_t direction) {
  if (!pressed) return false;
  const int32_t next = Value + direction;
  if (next < Minimum || next > Maximum) return true;
  Value = int16_t(next);
  return false;
}

void tMenuSlider::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  const int16_t middle = int16_t((Y1 + Y2) / 2);
  g.SetColour(kSlotDraw, kTrackColour);
  g.DrawHorizontalSpan(X1, X2, middle);
  const int32_t range = std::max(1, Maximum - Minimum);
  // With X1 100, X2 200, range 0 to 10 and value 3, x is 130.
  const int16_t x = int16_t(X1 + (X2 - X1) * (Value - Minimum) / range);
  g.SetColour(kSlotFill, focused ? kFillColour : kTrackColour);
  g.DrawBox(x - 2, Y1 + 4, x + 2, Y2 - 4, kBoxFilled);
}
