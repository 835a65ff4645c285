// A key in the on-screen keyboard and the entry dialogs repaints only what
// it changed, over the picture the last paint left, when the group manager
// draws the window alone: after every key of a sequence the screen must be
// the one a whole paint draws, and a pixel no key touches must be left
// alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EntryDialogFixture.h"
#include "graphics/PackageGraphics.h"
#include "settings/SmallAndLargeDistanceInput.h"
#include "settings/WndKeyboard.h"
#include "settings/WndLLInput.h"
#include "settings/WndMagVarInput.h"
#include "settings/WndShallowWaterInput.h"
#include "windows/LLEdit.h"

namespace {

// One named action on a window. The name appears in the trace of a failure, and the action may be
// a key, an event or a direct call.
struct tStep {
  const char* Name;
  std::function<void(tWindow&)> Act;
};

// The lambda takes its values by copy, as it runs long after this function has returned. All the
// presses of one step come before a single partial paint.
tStep Press(const char* name, int32_t press, int32_t times = 1) {
  return {name, [press, times](tWindow& w) { SettingsDialogTest::Key(w, press, times); }};
}

// The blink phase turning, which every one of these windows hears.
tStep Blink() {
  return {"blink", [](tWindow& w) { w.OnEvent(1); }};
}

class PartialRepaintTest : public EntryDialogTest {
public:
  // A colour that the windows do not leave in their corner; ExpectMarkKept checks this before it
  // relies on it.
  static constexpr uint16_t kMark = 0x1234;

  // Copies the screen row by row, so index i is the pixel at x = i % width and y = i / width. The
  // failure message below turns an index back this way.
  std::vector<uint16_t> Pixels() const {
    std::vector<uint16_t> pixels;
    pixels.reserve(size_t(Canvas.Width()) * Canvas.Height());
    for (int32_t y = 0; y < Canvas.Height(); ++y)
      for (int32_t x = 0; x < Canvas.Width(); ++x) pixels.push_back(Canvas.At(x, y));
    return pixels;
  }
  void PaintWhole(tWindow& window) {
    // Without clearing, a pixel that the whole paint misses would keep the partial paint's colour
    // and the two pictures would agree by accident.
    Canvas.Clear();
    window.HandleCommand(kCommandPaintFocused, 0, 0);
  }
  // Each step, then the paint the group manager gives a window drawn alone,
  // compared with the window painted whole on a cleared screen (which the
  // next step then starts from, as it is the same picture).
  void ExpectPartialLikeWhole(tWindow& window, const std::vector<tStep>& steps) {
    // The first partial paint needs a finished picture under it, since it draws only what has
    // changed.
    PaintWhole(window);
    for (const tStep& step : steps) {
      SCOPED_TRACE(step.Name);
      step.Act(window);
      // This command paints over the screen as it is, while PaintWhole clears it first. The
      // partial picture must be copied before PaintWhole replaces it.
      window.HandleCommand(kCommandPaintFocusedPainting, 0, 0);
      const std::vector<uint16_t> partial = Pixels();
      PaintWhole(window);
      const std::vector<uint16_t> whole = Pixels();
      ASSERT_EQ(partial.size(), whole.size());
      // The condition below counts every difference but notes only the first index, as differing++
      // is still 0 just once. On a canvas 800 wide, index 1605 would be reported as (5, 2).
      size_t differing = 0, first = 0;
      for (size_t i = 0; i < whole.size(); ++i)
        if (partial[i] != whole[i] && differing++ == 0) first = i;
      EXPECT_EQ(differing, 0u) << "first at (" << first % size_t(Canvas.Width()) << ", "
                               << first / size_t(Canvas.Width()) << ")";
    }
  }
  // A mark in the window's bottom-left corner, which a whole paint covers,
  // survives a key that changes nothing there.
  void Mark(int32_t x, int32_t y) {
    (*Canvas).SetClipRect({0, 0, 799, 479});
    (*Canvas).SetColour(kSlotDraw, kMark);
    (*Canvas).PutPixel(x, y);
    // Reading the pixel back makes sure the mark was really drawn; otherwise the later checks
    // would mean nothing.
    ASSERT_EQ(Canvas.At(x, y), kMark);
  }
  void ExpectMarkKept(tWindow& window, const tStep& step) {
    // One pixel inside the left and bottom edges, a place that the keys given to this check do not
    // change.
    const int32_t x = window.X + 1, y = window.Bottom - 1;
    Mark(x, y);
    // The whole paint must wipe the mark out, which proves that the window does draw this corner.
    // Without this, a mark outside the painted area would survive any paint. It is then set again
    // for the partial paint.
    window.HandleCommand(kCommandPaintFocused, 0, 0);
    ASSERT_NE(Canvas.At(x, y), kMark) << "a whole paint covers the corner";
    Mark(x, y);
    step.Act(window);
    window.HandleCommand(kCommandPaintFocusedPainting, 0, 0);
    // A partial paint that covers more than the key changed would wipe out the mark, though
    // ExpectPartialLikeWhole would still find the pictures equal.
    EXPECT_EQ(Canvas.At(x, y), kMark) << step.Name;
  }
};

// Moves the focus and presses in one step, so a single partial paint has to cover the control that
// lost the focus, the one that got it and whatever the press changed.
tStep FocusAndEnter(const char* name, int16_t control) {
  return {name, [control](tWindow& w) {
            w.FocusControl(control);
            SettingsDialogTest::Key(w, kCommandEnterPress);
          }};
}

TEST_F(PartialRepaintTest, KeyboardKeys) {
  const tRef<tWndKeyboard> k =
      OpenChild<tWndKeyboard>(tString("Buoy 7"), tRef<tKeyboardLink>(), tString("Name"), int16_t(12));
  ASSERT_TRUE(k);
  // Position 4 is the blank in "Buoy 7", so Backspace and both cursor keys have room to work and
  // do not just meet an end.
  k->SetCursor(4);
  // The steps build on each other, each starting from the state the last one left. "narrowed"
  // changes which keys can be chosen without any key being pressed, and its repaint must show that
  // too.
  ExpectPartialLikeWhole(
      *k, {
              Press("right", kCommandRightPress),
              Press("up to the letters", kCommandUpPress, 2),
              Press("type", kCommandEnterPress),
              Press("type again", kCommandEnterPress),
              Press("left", kCommandLeftPress),
              Press("down", kCommandDownPress),
              Press("type", kCommandEnterPress),
              Blink(),
              FocusAndEnter("backspace", tWndKeyboard::kBackspace),
              FocusAndEnter("cursor left", tWndKeyboard::kCursorLeft),
              FocusAndEnter("cursor right", tWndKeyboard::kCursorRight),
              FocusAndEnter("space", tWndKeyboard::kSpace),
              FocusAndEnter("case", tWndKeyboard::kCase),
              Press("down from case", kCommandDownPress),
              FocusAndEnter("layout", tWndKeyboard::kLayout),
              {"narrowed",
               [](tWindow& w) { static_cast<tWndKeyboard&>(w).SetAllowedCharacters(tString("AB"), 2); }},
              FocusAndEnter("clear", tWndKeyboard::kClear),
              Press("up", kCommandUpPress),
          });
  // Run after the sequence, on the finished picture: first a move of the focus, then a press,
  // neither of which may repaint as far as the corner.
  ExpectMarkKept(*k, Press("right", kCommandRightPress));
  ExpectMarkKept(*k, Press("type", kCommandEnterPress));
}

TEST_F(PartialRepaintTest, KeyboardWithoutGrid) {
  const tRef<tWndNonKeyboard> k = OpenChild<tWndNonKeyboard>(
      tString("ABC"), tRef<tKeyboardLink>(), tString("Name"), int16_t(3), int16_t(600), int16_t(300));
  ASSERT_TRUE(k);
  // There is no grid to move through here, so the keys work on the edit directly: no allowed list
  // is set, UP and DOWN turn a character, and zoom changes its case.
  ExpectPartialLikeWhole(
      *k, {Press("up", kCommandUpPress), Press("right", kCommandRightPress), Press("down", kCommandDownPress),
           Press("zoom in", kCommandZoomInPress), Press("zoom out", kCommandZoomOutPress),
           Press("left", kCommandLeftPress), Blink()});
}

TEST_F(PartialRepaintTest, DistanceInTwoUnits) {
  SetUnits(1, 0);
  // The mode belongs to the class and not to one dialog, so it is set before the dialog is made.
  tWndAnchorRadiusInput::SmallUnitMode = 1;
  const tRef<tWndAnchorRadiusInput> d = OpenChild<tWndAnchorRadiusInput>();
  ASSERT_TRUE(d);
  // The steps go from the short edit to the long one and back, so a partial paint has to redraw
  // both when the focus passes between them. Nine presses in one step are painted only once.
  ExpectPartialLikeWhole(*d, {
                                 Press("up", kCommandUpPress),
                                 Press("right", kCommandRightPress, 3),
                                 Press("up on the last digit", kCommandUpPress, 2),
                                 Press("to the long edit", kCommandRightPress),
                                 Press("up on the long edit", kCommandUpPress),
                                 Press("back to the short edit", kCommandLeftPress),
                                 Press("down", kCommandDownPress),
                                 Press("above the limit", kCommandUpPress, 9),
                                 Blink(),
                             });
  ExpectMarkKept(*d, Press("up", kCommandUpPress));
}

TEST_F(PartialRepaintTest, DepthVariationAndPosition) {
  SetUnits(1, 0, 0);
  const tRef<tWndShallowWaterInput> depth = OpenChild<tWndShallowWaterInput>();
  ASSERT_TRUE(depth);
  ExpectPartialLikeWhole(*depth, {Press("up", kCommandUpPress), Press("right", kCommandRightPress),
                                  Press("up", kCommandUpPress, 3), Press("left", kCommandLeftPress)});
  // Closed before the next dialog opens, so each sequence has its own window on the screen.
  depth->Close();

  // The help line changes on the letter.
  const tRef<tWndMagVarInput> variation = OpenChild<tWndMagVarInput>();
  ASSERT_TRUE(variation);
  ExpectPartialLikeWhole(*variation, {Press("up", kCommandUpPress), Press("right", kCommandRightPress, 4),
                                      Press("letter", kCommandUpPress), Press("left", kCommandLeftPress)});
  // The corner must also stay untouched by a move of the cursor alone.
  ExpectMarkKept(*variation, Press("left", kCommandLeftPress));
  variation->Close();

  // Stands in for the opener: the dialog gets its two texts and its link. Declared before the
  // dialog's reference, it is destroyed after it.
  tLLEdit pair(PackPoint(100, 100), PackPoint(340, 30), Graphics, 1, Line.Get(),
               tString("N  45\u00b030.000'"), tString("E  10\u00b015.000'"), 0, false);
  const tRef<tWndLLInput> position =
      OpenChild<tWndLLInput>(pair.GetLatitudeText(), pair.GetLongitudeText(), pair.Link);
  ASSERT_TRUE(position);
  // After two moves right, twelve presses of LEFT run well past the first place, so the paint is
  // also checked when further presses find the cursor at the start.
  ExpectPartialLikeWhole(*position, {Press("up", kCommandUpPress), Press("right", kCommandRightPress, 2),
                                     Press("left past the start", kCommandLeftPress, 12),
                                     Press("down", kCommandDownPress), Blink()});
}

}  // namespace
