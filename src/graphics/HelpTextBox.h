#pragma once
// Help texts and tool tips in a framed box: the controls' help line and the
// chart pages draw them through the graphics package. A help text that has
// stayed the same for 5 s stops being drawn unless the caller keeps it.
//
// Thread ownership: window drawing only (the help-text state has no lock).

#include <cstdint>

class tPackageGraphics;
class tString;
struct tRect;
struct tShortPair;

inline constexpr int32_t kHelpTextWrapWidth = 394;
inline constexpr uint32_t kHelpTextDisplayMilliseconds = 5000;
inline constexpr int32_t kHelpTextFont = 7;

// True when drawn or when the text is empty; false when the rectangle lies
// off the screen, there is no target, the font is invalid, the box does not
// fit, or the same help text has been shown for its time.
bool DrawHelpTextBox(tPackageGraphics& graphics, const tString& text, const tShortPair& topLeft,
                     const tShortPair& bottomRight, int32_t font, bool keep);
// The same in font 7 without keep; writes the box's top-left corner.
bool DrawHelpTextBoxAt(tPackageGraphics& graphics, const tString& text, const tShortPair& topLeft,
                       const tShortPair& bottomRight, tShortPair& position);
// A box under the point (x, y), centred on x.
bool DrawToolTipBox(tPackageGraphics& graphics, const tString& text, int32_t x, int32_t y);

// Where the boxes go for a wrapped text of the given size on a canvas of the
// given size; false when they do not fit.
bool PlaceHelpTextBox(const tRect& around, const tShortPair& textSize, const tShortPair& canvasSize,
                      tRect& box);
bool PlaceToolTipBox(int32_t x, int32_t y, const tShortPair& textSize, const tShortPair& canvasSize,
                     tRect& box);

// Test hook: forgets the last help text.
void ResetHelpTextStateForTest();
