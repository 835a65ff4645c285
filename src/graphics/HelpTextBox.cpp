/*
 * Draws wrapped text in a framed box, either beside a rectangle as a help line or at a point as a
 * tool tip. Both paths get the canvas size, wrap the text, let a placing function find the box and
 * hand it to one shared drawing step. Only help lines go through the remembered text and its start
 * time, so a tool tip neither expires nor restarts a help line's time.
 */
#include "graphics/HelpTextBox.h"

#include "graphics/PackageGraphics.h"
#include "kernel/Rect.h"
#include "kernel/String.h"
#include "kernel/Time.h"

namespace {

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kBoxStyle = 22;

struct tHelpTextState {
  tString LastText;
  uint32_t ChangedAt = 0;
};

// Built on the first call and shared by both help-line drawers, so showing a new text through
// either one restarts the time for both.
tHelpTextState& HelpTextState() {
  static tHelpTextState state;
  return state;
}

// Corners are inclusive: a right edge of 799 passes and 800 fails. The limits are the fixed
// screen, not the size of the target canvas.
bool OnScreen(const tShortPair& topLeft, const tShortPair& bottomRight) {
  return topLeft.first >= 0 && topLeft.first <= bottomRight.first && bottomRight.first < kScreenWidth &&
         topLeft.second >= 0 && topLeft.second <= bottomRight.second && bottomRight.second < kScreenHeight;
}

// Frame and text in the help colours, then the colours the controls expect.
void DrawFramedText(tPackageGraphics& graphics, const tRect& box, const tString& wrapped,
                    int32_t fontForText) {
  graphics.SetClipRect(box);
  graphics.SetColour(0, 12);
  graphics.SetColour(5, 11);
  graphics.SetColour(1, 12);
  graphics.DrawBox(box.x1, box.y1, box.x2, box.y2, kBoxStyle);
  // A negative font means the caller has already selected one.
  if (fontForText >= 0) graphics.SelectFont(fontForText);
  graphics.DrawText(box.x1 + 3, box.y1 + 3, wrapped, 0, 0);
  graphics.SetColour(1, 7);
  graphics.SetColour(5, 6);
}

// Steps shared by both help-line drawers; writes the box it drew.
bool DrawHelpLine(tPackageGraphics& graphics, const tString& text, const tShortPair& topLeft,
                  const tShortPair& bottomRight, int32_t font, bool keep, tRect& box) {
  if (!OnScreen(topLeft, bottomRight)) return false;
  // An empty text leaves the remembered text and its time alone, so the earlier text still counts
  // from its first showing if it comes back.
  if (text.Length() == 0) return true;
  tShortPair canvasSize;
  if (graphics.GetTargetSize(canvasSize) != 0) return false;
  graphics.SelectFont(font);
  tString wrapped;
  tShortPair textSize;
  if (graphics.WrapText(font, text, kHelpTextWrapWidth, wrapped, textSize) != 0) return false;

  tHelpTextState& state = HelpTextState();
  const uint32_t now = GetMilliseconds();
  // The time starts here, before it is known whether the box fits. A kept text skips the limit
  // without restarting the time. Unsigned subtraction stays right when the counter wraps: from
  // 4294967000 to 704 is 1000 ms.
  if (!(wrapped == state.LastText)) {
    state.LastText = wrapped;
    state.ChangedAt = now;
  } else if (!keep && now - state.ChangedAt >= kHelpTextDisplayMilliseconds) {
    return false;
  }
  const tRect around{topLeft.first, topLeft.second, bottomRight.first, bottomRight.second};
  if (!PlaceHelpTextBox(around, textSize, canvasSize, box)) return false;
  DrawFramedText(graphics, box, wrapped, -1);
  return true;
}

}  // namespace

// The box is 6 pixels larger than the text each way, which leaves room for the text's 3-pixel
// offset on both sides. It goes right of and above the rectangle if it can.
bool PlaceHelpTextBox(const tRect& around, const tShortPair& textSize, const tShortPair& canvasSize,
                      tRect& box) {
  const int32_t w = textSize.first, h = textSize.second;
  int32_t left = around.x2 + 1;
  int32_t right = left + w + 5;
  // Too far right, the box is pushed back to the canvas edge: with a width of 800 and text 100
  // wide, right is 799 and left 694.
  if (right >= canvasSize.first) {
    right = canvasSize.first - 1;
    left = right - (w + 6) + 1;
    if (left < 0) return false;
  }
  int32_t top = around.y1 - (h + 6);
  if (top < 0) top = around.y2 + 1;
  const int32_t bottom = top + h + 5;
  if (bottom >= canvasSize.second) return false;
  box = tRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
  return true;
}

bool PlaceToolTipBox(int32_t x, int32_t y, const tShortPair& textSize, const tShortPair& canvasSize,
                     tRect& box) {
  const int32_t w = textSize.first, h = textSize.second;
  // Left of the canvas the box slides to column 0: x = 20 with text 100 wide gives left -33, so it
  // becomes 0..105.
  int32_t left = x - (w + 6) / 2;
  int32_t right = x + w - (w + 6) / 2 + 5;
  if (left < 0) {
    left = 0;
    right = w + 5;
  }
  int32_t top = y;
  int32_t bottom = y + h + 5;
  if (bottom >= canvasSize.second) {
    bottom = canvasSize.second - 1;
    top = canvasSize.second - h - 6;
    if (top < 0) return false;
  }
  box = tRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
  return true;
}

bool DrawHelpTextBox(tPackageGraphics& graphics, const tString& text, const tShortPair& topLeft,
                     const tShortPair& bottomRight, int32_t font, bool keep) {
  tRect box;
  return DrawHelpLine(graphics, text, topLeft, bottomRight, font, keep, box);
}

bool DrawHelpTextBoxAt(tPackageGraphics& graphics, const tString& text, const tShortPair& topLeft,
                       const tShortPair& bottomRight, tShortPair& position) {
  tRect box;
  if (!DrawHelpLine(graphics, text, topLeft, bottomRight, kHelpTextFont, false, box)) return false;
  position = {box.x1, box.y1};
  return true;
}

bool DrawToolTipBox(tPackageGraphics& graphics, const tString& text, int32_t x, int32_t y) {
  if (text.Length() == 0) return true;
  tShortPair canvasSize;
  if (graphics.GetTargetSize(canvasSize) != 0) return false;
  tString wrapped;
  tShortPair textSize;
  if (graphics.WrapText(kHelpTextFont, text, kHelpTextWrapWidth, wrapped, textSize) != 0) return false;
  tRect box;
  if (!PlaceToolTipBox(x, y, textSize, canvasSize, box)) return false;
  DrawFramedText(graphics, box, wrapped, kHelpTextFont);
  return true;
}

void ResetHelpTextStateForTest() { HelpTextState() = tHelpTextState(); }
