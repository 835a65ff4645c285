/*
 * Lays out and draws a scrolling box of text and image items, and a slider that turns a value into
 * a thumb position. Adding an item extends the running width and height; LayoutBars compares these
 * with the room inside the frame, shows or hides the two bars and so decides whether the box is
 * editable. The key handlers move the offsets and call LayoutBars again, and Draw subtracts the
 * offsets from each item's place. Heights are summed as items arrive, so spacing must be set after
 * Clear and before the first item.
 */
#include "windows/ViewBox.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/Maths.h"
#include "windows/HeldKeyStepper.h"
#include "windows/ListView.h"

namespace {

constexpr uint32_t kBoxStandardFont = 3;
// The thickness of a shown bar: X2 - 16 to X2 - 2 is 15 pixels, both ends counted.
constexpr int16_t kViewBoxBar = 15;
// Twelve presses of a held key a line each, then a line more on the next
// press and on every fifth press after it, up to seven.
constexpr tHeldKeyStepper kViewHeldKeys{.CountedPresses = 12, .MostStep = 7, .CountAfterGrowing = 8};

constexpr int32_t kBoxView = 8;
constexpr int32_t kBoxFocusFrame = 15;
constexpr int32_t kFocusColour = 212;
constexpr int32_t kBoxTrack = 24;
constexpr int32_t kBoxThumb = 4;
constexpr int32_t kBoxThumbEditing = 6;

// Saturates instead of wrapping, so very long content stays at 32767 rather than turning negative
// and seeming to fit.
int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

int16_t StandardLineHeight(int32_t font) {
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  tInterfaceGraphics().GetFontMetrics(font, lineHeight, topOffset, pixelSize, outline);
  return std::max<int16_t>(lineHeight, 0);
}

}  // namespace

// The bars start with no thickness; LayoutBars gives them their real rectangles when it shows
// them.
tViewBox::tViewBox(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool captionOnTop)
    : tEnterableControl(topLeft, size, graphics),
      VerticalBar(PackPoint(X2 - 2 - kViewBoxBar, Y1 + 2), PackPoint(0, Height - 4), graphics, true),
      HorizontalBar(PackPoint(X1 + 2, Y2 - 2 - kViewBoxBar), PackPoint(Width - 4, 0), graphics, false),
      CaptionOnTop(captionOnTop ? 1 : 0) {
  Clear();
}

void tViewBox::Clear() {
  Items.clear();
  VerticalOffset = HorizontalOffset = TotalWidth = TotalHeight = 0;
  GetStandardFont(kBoxStandardFont, BoxFont);
  // Lines stand one font height apart unless the owner sets its own
  // spacing after clearing; a zero would stack every line on the first row.
  LineHeight = StandardLineHeight(BoxFont);
  // Both directions are allowed again here, so an owner that wants wrapped text must turn
  // horizontal scrolling off after each Clear.
  VerticalScrolling = HorizontalScrolling = 1;
  DownHold = UpHold = 0;
  Step = 1;
  VerticalBar.SetVisible(false);
  HorizontalBar.SetVisible(false);
  Editable = 0;
}

void tViewBox::Append(tViewItem item) {
  // Height grows only when an item opens a line. With a line height of 20, items ending their
  // lines no, yes, yes give 20, 20 and 40.
  if (Items.empty() || Items.back().LineEnd) TotalHeight = Clamp16(TotalHeight + LineHeight);
  Items.push_back(std::move(item));
}

void tViewBox::AddText(const tString& text, bool lineEnd, int16_t xOffset) {
  tViewItem item;
  item.FontId = BoxFont;
  item.XOffset = xOffset;
  // With horizontal scrolling the text stays as one item and widens the content; without it the
  // text is wrapped to the box and TotalWidth is left alone.
  if (HorizontalScrolling) {
    tShortPair size;
    tInterfaceGraphics().GetTextWidth(BoxFont, text, false, size);
    TotalWidth = std::max(TotalWidth, Clamp16(size.first + xOffset + 10));
    item.Text = text;
    item.LineEnd = lineEnd ? 1 : 0;
    Append(std::move(item));
  } else {
    tString wrapped;
    tShortPair size;
    // Room for the vertical bar is set aside before it is known to be needed, so a bar that
    // appears later does not cover wrapped text. A box 300 wide with an offset of 20 wraps at 300
    // - 20 - 11 - 15 = 254.
    const int32_t width = Width - xOffset - 11 - (VerticalScrolling ? kViewBoxBar : 0);
    tInterfaceGraphics().WrapText(BoxFont, text, Clamp16(std::max(width, 1)), wrapped, size);
    int32_t start = 0;
    for (int32_t i = 0; i < wrapped.Length(); ++i) {
      if (wrapped.CodeAt(i) != '\n') continue;
      tViewItem line = item;
      // SubString takes an inclusive end. For "ab", a newline and "cd", i is 2 and the piece is 0
      // to 1; two newlines in a row give an empty item, which keeps the blank line.
      line.Text = i > start ? wrapped.SubString(start, i - 1) : tString();
      line.LineEnd = 1;
      Append(std::move(line));
      start = i + 1;
    }
    item.Text = start < wrapped.Length() ? wrapped.SubString(start, wrapped.Length() - 1) : tString();
    // The last piece alone takes the caller's lineEnd, so a following item can continue on its
    // line.
    item.LineEnd = lineEnd ? 1 : 0;
    Append(std::move(item));
  }
  LayoutBars();
}

void tViewBox::AddImage(int32_t imageSet, int32_t imageIndex, bool lineEnd, int16_t xOffset) {
  tViewItem item;
  item.FontId = BoxFont;
  item.XOffset = xOffset;
  item.IsText = 0;
  item.ImageSet = imageSet;
  item.ImageIndex = imageIndex;
  item.LineEnd = lineEnd ? 1 : 0;
  // Only the width is measured: an image's line is counted as LineHeight, whatever the image's own
  // height.
  if (HorizontalScrolling) {
    tShortPair size{0, 0};
    tInterfaceGraphics().GetImageSize(imageSet, imageIndex, size);
    TotalWidth = std::max(TotalWidth, Clamp16(size.first + xOffset + 10));
  }
  Append(std::move(item));
  LayoutBars();
}

void tViewBox::LayoutBars() {
  int32_t usableWidth = Width - 4;
  int32_t usableHeight = Height - 4 - (CaptionOnTop ? CaptionLineHeight() : 0);
  bool needsHorizontal = TotalWidth > usableWidth;
  if (needsHorizontal) usableHeight -= kViewBoxBar;
  const bool needsVertical = TotalHeight > usableHeight;
  // A vertical bar takes width and may call for a horizontal one in turn. In a box 200 wide,
  // content of 190 fits in 196, but not in the 181 left beside the bar.
  if (needsVertical && !needsHorizontal) {
    usableWidth -= kViewBoxBar;
    if (TotalWidth > usableWidth) {
      needsHorizontal = true;
      usableHeight -= kViewBoxBar;
    }
  }
  const int16_t top = int16_t(Top() + 2);
  if (needsVertical && VerticalScrolling) {
    VerticalBar.Show(PackPoint(X2 - 16, top), PackPoint(X2 - 2, top + usableHeight - 1), TotalHeight,
                     VerticalOffset, usableHeight);
  } else {
    VerticalBar.SetVisible(false);
  }
  if (needsHorizontal && HorizontalScrolling) {
    // This reads the visibility settled just above, so the vertical bar must be handled first.
    const int32_t width = Width - 4 - (VerticalBar.Visible ? kViewBoxBar : 0);
    HorizontalBar.Show(PackPoint(X1 + 2, Y2 - 16), PackPoint(X1 + 2 + width - 1, Y2 - 2), TotalWidth,
                       HorizontalOffset, width);
  } else {
    HorizontalBar.SetVisible(false);
  }
  // With no bar showing there is nothing to scroll, so the box offers no editing.
  Editable = VerticalBar.Visible || HorizontalBar.Visible ? 1 : 0;
}

int16_t tViewBox::VisibleHeight() const {
  return int16_t(Height - 4 - (CaptionOnTop ? CaptionLineHeight() : 0) -
                 (HorizontalBar.Visible ? kViewBoxBar : 0));
}

// The position is stored as given, without a range check; the caller keeps it within the content.
void tViewBox::SetScrollPosition(int16_t pixels) {
  VerticalOffset = pixels;
  if (VerticalBar.Visible) LayoutBars();
}

void tViewBox::SetHorizontalScroll(bool on) {
  HorizontalScrolling = on ? 1 : 0;
  if (!on) HorizontalBar.SetVisible(false);
  LayoutBars();
}

// Returns true when a press could move nothing, false when it scrolled or the key was released.
bool tViewBox::ScrollLines(bool down, bool pressed) {
  int16_t& hold = down ? DownHold : UpHold;
  if (!pressed) {
    kViewHeldKeys.Release(hold, Step);
    return false;
  }
  if (!VerticalBar.Visible) return true;
  kViewHeldKeys.Press(hold, Step);
  const int32_t move = int32_t(Step) * LineHeight;
  const int32_t visible = VisibleHeight();
  const bool showsEnd = VerticalOffset + visible >= TotalHeight;
  // The last step down is cut short to end flush with the content. With height 200, 95 visible and
  // lines of 20, offset 100 goes to 105, not 120; the next press finds the end shown and returns
  // true.
  if (down) {
    if (VerticalOffset + move + visible <= TotalHeight)
      VerticalOffset = Clamp16(VerticalOffset + move);
    else if (showsEnd)
      return true;
    else
      VerticalOffset = Clamp16(TotalHeight - visible);
  } else {
    if (VerticalOffset <= 0) return true;
    // Leaving such a flush end first returns to a whole line: 105 % 20 is 5, so the offset becomes
    // 100 whatever the current step.
    if (showsEnd && LineHeight > 0 && VerticalOffset % LineHeight != 0)
      VerticalOffset = Clamp16(VerticalOffset - VerticalOffset % LineHeight);
    else if (VerticalOffset <= move)
      VerticalOffset = 0;
    else
      VerticalOffset = Clamp16(VerticalOffset - move);
  }
  LayoutBars();
  return false;
}

bool tViewBox::ScrollSideways(int16_t dx, bool pressed) {
  if (!pressed) return false;
  if (!HorizontalBar.Visible) return true;
  // Stops where the content's right edge meets the bar's: 310 wide in 300 gives offsets 3, 6, 9,
  // 10, and then true.
  const int32_t end = std::max(0, TotalWidth - HorizontalBar.Width);
  const int32_t next = std::clamp<int32_t>(HorizontalOffset + dx, 0, end);
  if (next == HorizontalOffset) return true;
  HorizontalOffset = int16_t(next);
  LayoutBars();
  return false;
}

void tViewBox::BeginEdit(bool start) {
  Editing = start ? 1 : 0;
  VerticalBar.Highlighted = HorizontalBar.Highlighted = 1;
}

// The offsets stay where the user scrolled them; nothing is restored here.
void tViewBox::EndEdit() {
  Editing = 0;
  VerticalBar.Highlighted = HorizontalBar.Highlighted = 0;
}

void tViewBox::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  g.SetClipRect(GetRect());
  const int16_t top = CaptionOnTop ? DrawListCaptionLine(*this, focused) : Y1;
  g.SetColour(kSlotFill, 5);
  g.DrawBox(X1, top, X2, Y2, kBoxView);
  g.SetColour(kSlotFill, 6);
  const int16_t right = VerticalBar.Visible ? int16_t(VerticalBar.X1 - 1)
                        : VerticalScrolling ? int16_t(X2 - 2)
                                            : int16_t(X2 - 2);
  const int16_t bottom = HorizontalBar.Visible ? int16_t(HorizontalBar.Y1 - 1) : int16_t(Y2 - 2);
  g.SaveState();
  // The inner clip keeps partly scrolled items off the frame and the bars.
  g.SetClipRect({int16_t(X1 + 2), int16_t(top + 2), right, bottom});
  int32_t y = top + 2;
  for (const tViewItem& item : Items) {
    const int32_t x = X1 + item.XOffset - HorizontalOffset + 5;
    const int32_t itemY = y - VerticalOffset + 3;
    // Items wholly above or below the view are skipped, but y must still advance past them below.
    if (itemY <= bottom && itemY + LineHeight >= top) {
      if (item.IsText) {
        g.SelectFont(item.FontId);
        g.SetColour(kSlotText, 7);
        g.DrawText(x, itemY, item.Text, kTextBaselineTop, 0);
      } else {
        g.SelectImageSet(item.ImageSet);
        g.DrawImage(x, itemY, item.ImageIndex);
      }
    }
    if (item.LineEnd) y += LineHeight;
  }
  g.SelectImageSet(0);
  g.RestoreState();
  // The bars lie outside the inner clip, so they are drawn after it has been undone.
  DrawScrollBars(g, VerticalBar, HorizontalBar);
  if (Focused && (!FocusFrame || !CaptionOnTop)) {
    g.SetColour(kSlotDraw, kFocusColour);
    g.DrawBox(X1, Y1, X2, Y2, kBoxFocusFrame);
  }
  g.RestoreState();
}

tVSlider::tVSlider(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics)
    : tEnterableControl(topLeft, size, graphics) {
  UpdateGeometry();
}

// Must run after any change of rectangle, range or value, as Draw uses the stored results. For Y1
// 0, Y2 103 and height 104 the track runs from 2 to 102 and the zones split at 33 and 66.
void tVSlider::UpdateGeometry() {
  TrackX = int16_t(X1 + (Width - 6) / 2);
  ThumbX = int16_t(X1 + (Width - 24) / 2);
  TrackLength = int16_t(Height - 4);
  TrackBottom = int16_t(Y2 + (Height - 4) / 2 - (Height - 5) / 2 - 2);
  TrackTop = int16_t(TrackBottom - TrackLength);
  LowerZoneY = int16_t(Y1 + (Height - 4) / 3);
  UpperZoneY = int16_t(Y1 + 2 * (Height - 4) / 3);
  // An empty or reversed range has nowhere to move the thumb: it rests at
  // the bottom rather than dividing by zero.
  int32_t rise = 0;
  // Five pixels of travel are held back for the thumb. With a track of 100 ending at 102, value 5
  // of 0 to 10 rises 5 * 95 / 10 = 47 and puts the thumb's top at 50; the maximum puts it at 2,
  // the track's top.
  if (Maximum > Minimum) rise = (int32_t(Value) - Minimum) * (TrackLength - 5) / (int32_t(Maximum) - Minimum);
  ThumbTop = Clamp16(TrackBottom - rise - 5);
}

bool tVSlider::StepValue(bool up, bool pressed) {
  // Four presses of a held key, then one more a press up to five steps;
  // each direction grows its own step.
  const tHeldKeyStepper heldKeys{.CountedPresses = 4, .MostStep = 5 * StepSize, .ReleasedStep = StepSize};
  int16_t& hold = up ? UpHold : DownHold;
  int16_t& step = up ? UpStep : DownStep;
  if (!pressed) {
    heldKeys.Release(hold, step);
    return false;
  }
  // Tested before the press is counted, so a key held at the limit does not grow its step.
  if (up ? Value >= Maximum : Value <= Minimum) return true;
  heldKeys.Press(hold, step);
  // A large step lands on the limit: 9 with a step of 5 and a maximum of 10 becomes 10.
  const int32_t next =
      up ? std::min<int32_t>(Value + step, Maximum) : std::max<int32_t>(Value - step, Minimum);
  Value = int16_t(next);
  UpdateGeometry();
  return false;
}

void tVSlider::BeginEdit(bool start) {
  Editing = start ? 1 : 0;
  EditStartValue = Value;
}

// Puts back the value saved by BeginEdit, so a new value survives only if EditStartValue was
// updated first. It is clamped in case the range changed meanwhile; a reversed range takes
// Minimum, since std::clamp requires ordered bounds.
void tVSlider::EndEdit() {
  Editing = 0;
  Value = Maximum >= Minimum ? std::clamp(EditStartValue, Minimum, Maximum) : Minimum;
  UpdateGeometry();
}

namespace {

struct tWedgeContext {
  tPackageGraphics* g;
  const tVSlider* slider;
};

// Called for the points of the slanted line that Draw traces; each point is the outer end of a
// bar.
int32_t DrawWedgeRow(void* context, int32_t x, int32_t y) {
  const tWedgeContext& c = *static_cast<tWedgeContext*>(context);
  const int32_t row = y - c.slider->Y1;
  // Two rows are drawn and two left blank, which makes the separate bars.
  if (row % 4 > 1) return 0;
  int32_t colour = y < c.slider->LowerZoneY ? 90 : y < c.slider->UpperZoneY ? 92 : 94;
  if (row % 4 == 1) ++colour;
  c.g->SetColour(kSlotDraw, colour);
  const int32_t trackX = c.slider->TrackX;
  if (x <= trackX - 1) c.g->DrawHorizontalLineClipped(x, trackX - 1, y);
  // The right half mirrors the left across the six-pixel track: with the track at 50 and x at 10,
  // the halves are 10 to 49 and 56 to 95.
  if (trackX + 6 <= 2 * trackX - x + 5) c.g->DrawHorizontalLineClipped(trackX + 6, 2 * trackX - x + 5, y);
  return 0;
}

}  // namespace

void tVSlider::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  g.SetClipRect(GetRect());
  tWedgeContext context{&g, this};
  // The line runs from the left edge at the top to the track at the bottom, so the bars narrow
  // downwards. Track and thumb are painted afterwards to lie on top.
  BresenhamLine(X1, Y1 + 2, TrackX - 1, Y2 - 2, &context, DrawWedgeRow);
  g.DrawBox(TrackX, Y1, TrackX + 5, Y2, kBoxTrack);
  g.DrawBox(ThumbX, ThumbTop, ThumbX + 23, ThumbTop + 10, Editing ? kBoxThumbEditing : kBoxThumb);
  g.RestoreState();
}
