/*
 * Draws text that only gets shown: a frame with an optional caption set into its top line, a label
 * placed by an anchor table, and a boxed help paragraph. DrawLabelText does the work for plain,
 * menu and help labels, and an attached frame passes it the top of the text area through
 * TitleLineY. The help text shrinks its own rectangle while the label code draws and then puts it
 * back.
 */
#include "windows/Label.h"

#include <algorithm>
#include <atomic>

#include "graphics/Layout.h"
#include "graphics/TextFlags.h"

namespace {

constexpr int32_t kBoxFilled = 0;
constexpr int32_t kBoxLightFrame = 12;
constexpr int32_t kBoxHeavyFrame = 37;
constexpr int32_t kFrameTitleFill = 6;
constexpr int32_t kFrameTitleText = 7;
constexpr uint32_t kFrameTitleFlags = kTextBaselineTop;
constexpr uint32_t kGreyed = kTextShadow;
constexpr uint32_t kTitleStandardFont = 5;

std::atomic<bool> DisplaySettingsLoaded{false};

// Where a label's text goes in its area and which text flags it adds.
enum eAnchorX : uint8_t { kAtLeft, kAtCentre, kAtRight };
enum eAnchorY : uint8_t { kAtTop, kAtMiddle, kAtHalfLess1, kAtBottom };
struct tLabelAnchor {
  eAnchorX X;
  eAnchorY Y;
  uint32_t Flags;
  bool Replaces;  // the flags replace the greyed flag instead of joining it
};
// Indexed by Alignment, so the order of the entries is part of the interface: 9, for instance,
// centres the text both ways.
constexpr tLabelAnchor kLabelAnchors[11] = {
    {kAtLeft, kAtTop, 0x0, false},         {kAtCentre, kAtTop, 0x1, false},
    {kAtRight, kAtTop, 0x40, false},       {kAtLeft, kAtMiddle, 0x2, false},
    {kAtLeft, kAtTop, 0x4000, true},       {kAtCentre, kAtTop, 0x4001, true},
    {kAtRight, kAtHalfLess1, 0x42, false}, {kAtCentre, kAtBottom, 0x81, false},
    {kAtRight, kAtBottom, 0xC0, false},    {kAtCentre, kAtMiddle, 0x3, false},
    {kAtLeft, kAtBottom, 0x80, false},
};

}  // namespace

tFrame::tFrame(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics)
    : tControl(topLeft, size, graphics) {
  TitleLineY = Y1;
  // exchange returns the old value, so when frames are built on several threads at once just one
  // of them sees false and loads.
  if (!DisplaySettingsLoaded.exchange(true)) {
    tDisplaySettings settings;
    tInterfaceGraphics().LoadDisplaySettings(settings);
  }
}

void tFrame::Draw(bool) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  if (CaptionWidth < 1) {
    g.DrawBox(X1, Y1, X2, Y2, Heavy ? kBoxHeavyFrame : kBoxLightFrame);
    TitleLineY = Y1;
    return;
  }
  // The text starts at X1 + 8, so a frame 100 wide cuts its caption to 91, which ends at X1 + 98,
  // one column inside X2. The cut width is stored and stays for later draws.
  if (CaptionWidth + 8 >= Width) CaptionWidth = int16_t(Width - 9);
  TitleLineY = int16_t(Y1 + CaptionHeight / 2);
  g.DrawBox(X1, TitleLineY, X2, Y2, kBoxHeavyFrame);
  g.SetColour(kSlotFill, kFrameTitleFill);
  // Paints out the piece of the top line behind the caption; it has to come after the frame box
  // and before the text.
  g.DrawBox(X1 + 5, TitleLineY, X1 + CaptionWidth + 11, TitleLineY + 2, kBoxFilled);
  g.SelectFont(FontId);
  g.SetColour(kSlotText, kFrameTitleText);
  // A frame is drawn clipped to its own rows, and its caption's capitals
  // start one row below its top: a caption whose accented capitals (É, Ä,
  // capitals with tonos) rise above the frame's first row goes down as far
  // as they do; others keep their place.
  int32_t drop = 0, inkTop = 0, inkBottom = 0;
  if (g.GetTextInkRows(FontId, Caption, inkTop, inkBottom)) {
    int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
    g.GetFontMetrics(FontId, lineHeight, topOffset, pixelSize, outline);
    // The caption's line starts topOffset rows above its capitals.
    drop = std::max(0, topOffset - 1 - inkTop);
  }
  // With topOffset 6, ink starting at row 2 lowers the caption by 3 rows, and ink starting at row
  // 5 or below leaves it in place.
  g.DrawText(X1 + 8, Y1 + 1 + drop, Caption, kFrameTitleFlags | (Enabled ? 0 : kGreyed), 0);
}

tLabel::tLabel(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics)
    : tControl(topLeft, size, graphics) {}

void tLabel::AttachFrame(const tString& title) {
  AttachedFrame = tRef<tFrame>::New(PackPoint(X1, Y1), PackPoint(X2 - X1, Y2 - Y1), Graphics);
  if (!AttachedFrame) return;
  AttachedFrame->SetCaption(title, true);
  int32_t font = 0;
  GetStandardFont(kTitleStandardFont, font);
  AttachedFrame->SetFont(font);
}

void tLabel::Draw(bool) { DrawLabelText(false, false); }

void tLabel::DrawLabelText(bool focusedColour, bool fixedDigits) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  g.SetColour(kSlotText, focusedColour ? GetFocusedTextColour() : GetTextColour());
  g.SelectFont(FontId);

  int32_t left = X1, top = Y1, width = Width;
  if (AttachedFrame) {
    // The attached frame is drawn after the text, so this is the line its previous Draw left, or
    // Y1 before its first.
    top = AttachedFrame->TitleLineY;
    left += 2;
    width -= 2;
  }
  const int32_t right = X2, bottom = Y2, height = bottom - top + 1;
  const int32_t cx = left + (width - 1) / 2, cy = top + (height - 1) / 2;
  // An Alignment outside 0..10 falls back to entry 0, top left, rather than reading past the
  // table.
  const tLabelAnchor& anchor = kLabelAnchors[Alignment >= 0 && Alignment <= 10 ? Alignment : 0];
  uint32_t flags = Enabled ? 0 : kGreyed;
  // Entries 4 and 5 drop the greyed flag, so a disabled label with either alignment looks like an
  // enabled one.
  flags = anchor.Replaces ? anchor.Flags : flags | anchor.Flags;
  const int32_t x = anchor.X == kAtLeft ? left : anchor.X == kAtCentre ? cx : right;
  int32_t y = top;
  switch (anchor.Y) {
    case kAtTop: y = top; break;
    case kAtMiddle: y = cy; break;
    case kAtHalfLess1: y = top + height / 2 - 1; break;
    case kAtBottom: y = bottom; break;
  }
  g.DrawText(x, y, Caption, flags, 0, fixedDigits ? 1 : 0);
  if (AttachedFrame) AttachedFrame->Draw(false);
  g.RestoreState();
}

tHelpText::tHelpText(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics)
    : tLabel(topLeft, size, graphics) {
  int32_t font = 0;
  GetStandardFont(5, font);
  SetFont(font);
  Alignment = 4;
}

void tHelpText::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  int16_t marginX = 0, marginY = 0;
  GetStandardMargins(0, marginX, marginY);
  // The label code reads the control's own fields, so they are narrowed for the call. No return
  // may come between here and the lines that restore them.
  const tRect whole = GetRect();
  // The text keeps clear of the box: narrowed for the drawing only.
  X1 = int16_t(whole.x1 + marginX);
  X2 = int16_t(whole.x2 - marginX);
  Y1 = int16_t(whole.y1 + 2);
  Y2 = int16_t(whole.y2 - 2);
  Width = int16_t(Width - 2 * marginX);
  Height = int16_t(Height - 4);
  g.SetClipRect(GetRect());
  tLabel::Draw(focused);
  X1 = whole.x1;
  X2 = whole.x2;
  Y1 = whole.y1;
  Y2 = whole.y2;
  // The size is rebuilt from the edges, not from a saved copy, which relies on Width being X2 - X1
  // + 1 at all other times.
  Width = int16_t(X2 - X1 + 1);
  Height = int16_t(Y2 - Y1 + 1);
  // The clip is widened again first, or the box on the outer edge would be cut away.
  g.SetClipRect(whole);
  g.DrawBox(X1, Y1, X2, Y2, kBoxHeavyFrame);
  g.RestoreState();
}
