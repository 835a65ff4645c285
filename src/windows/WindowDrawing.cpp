// The default drawing of every window: the background or the four-pixel
// frame, the title bar (horizontal, vertical or a tab header), the controls
// with the focused one last, the divider arrows of the page-layout edit mode
// and the layout metrics shared by the dialogs.

#include <algorithm>
#include <atomic>

#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/UpwardHooks.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Control.h"
#include "windows/Window.h"

tWindowMetrics WindowMetrics;

namespace {

std::atomic<tBlinkPhaseHook> BlinkPhase{nullptr};
const tUpwardHook BlinkPhaseHookEntry("SetBlinkPhaseHook", [] { return BlinkPhase.load() != nullptr; });

// Box styles, colour indices and text flags of the frame and the titles.
constexpr int32_t kBoxFilled = 0;
constexpr int32_t kBoxTabBody = 4;
constexpr int32_t kBoxFrameLine = 14;
constexpr int32_t kBoxBackground = 22;
constexpr int32_t kBoxTabUnselected = 28;
constexpr int32_t kBoxTabSelected = 32;
constexpr int32_t kFrameEntrySelected = 19;
constexpr int32_t kFrameEntry = 8;
constexpr int32_t kBackgroundLine = 200;
constexpr int32_t kBackgroundFocused = 6;
constexpr int32_t kBackground = 199;
constexpr int32_t kTitleFill = 223;
constexpr int32_t kTitleText = 7;
constexpr int32_t kTabTitleText = 210;
constexpr uint32_t kTitleFlags = 2;
constexpr uint32_t kVerticalTitleFlags = 10;
constexpr int32_t kTitleFitFont = 19;

// The pages whose dividers the arrows show: up and down arrows on the
// vertical divider, left and right ones on the horizontal divider.
bool VerticalDividerMode(int32_t mode) { return mode == 6 || mode == 8 || mode == 12; }
bool HorizontalDividerMode(int32_t mode) { return mode == 5 || mode == 7 || (mode >= 9 && mode <= 11); }

// How far a title centred on centre (its first line's top half a line
// above) moves away from the top of its bar so that its ink starts at or
// below roomTop: 0 for a title whose glyphs keep under the capitals' height
// (every English one), a row or two for accented capitals (É, Ä, capitals
// with tonos) that rise above it. It moves no further than its lowest ink
// stays at or above roomBottom.
int32_t TitleDrop(tPackageGraphics& g, int32_t font, const tString& title, int32_t centre, int32_t roomTop,
                  int32_t roomBottom) {
  int32_t top = 0, bottom = 0;
  if (!g.GetTextInkRows(font, title, top, bottom)) return 0;
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  g.GetFontMetrics(font, lineHeight, topOffset, pixelSize, outline);
  // The block's top as the centring places it (a block that would start
  // above row 0 starts at the given row instead).
  const int32_t lineTop = centre - lineHeight / 2 >= 0 ? centre - lineHeight / 2 : centre;
  const int32_t wanted = roomTop - (lineTop + top);
  if (wanted <= 0) return 0;
  return std::clamp(roomBottom - (lineTop + bottom), 0, wanted);
}

void DrawArrow(tPackageGraphics& g, int32_t x, int32_t y, int32_t angle) {
  const uint32_t centre = PackPoint(x, y);
  const uint32_t halves[2][3] = {{PackPoint(0, -8), PackPoint(7, 7), PackPoint(0, 4)},
                                 {PackPoint(0, 4), PackPoint(-7, 7), PackPoint(0, -8)}};
  for (const auto& half : halves)
    for (int32_t style : {5, 3}) g.DrawTriangle(half[0], half[1], half[2], angle, style, 1, centre);
}

}  // namespace

void SetBlinkPhaseHook(tBlinkPhaseHook hook) { BlinkPhase = hook; }

void LoadWindowMetrics() {
  tWindowMetrics& m = WindowMetrics;
  if (m.Loaded) return;
  int16_t x = 0, y = 0, width = 0, height = 0;
  GetStandardMargins(0, x, y);
  m.Margin = x;
  GetStandardSize(3, width, height);
  m.TitleHeight = height;
  GetStandardSize(2, width, height);
  m.RowHeight = height;
  GetStandardMargins(1, x, y);
  m.Gap = x;
  GetStandardSize(11, width, height);
  m.ButtonRowHeight = height;
  GetStandardSize(12, width, height);
  m.LineHeight = height;
  GetStandardFont(3, m.ControlFont);
  for (auto [number, pair] : {std::pair{2u, &m.Size2}, std::pair{4u, &m.Size4}, std::pair{5u, &m.Size5},
                              std::pair{11u, &m.Size11}, std::pair{16u, &m.Size16}})
    GetStandardSize(number, pair->first, pair->second);
  m.Loaded = true;
}

void tWindow::Draw() {
  if (Hidden || DrawingSuppressed) return;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  DrawControls(true, 0);
}

void tWindow::DrawRegion(bool filled, int32_t second, int16_t bottom, int32_t fourth, bool tabHeader,
                         int16_t tabX, int16_t tabWidth, bool tabSelected) {
  if (Hidden) return;
  DrawFrame(filled, second, bottom, fourth, tabHeader, tabX, tabWidth, tabSelected);
  DrawControls(true, 0);
}

void tWindow::DrawControls(bool useWindowLook, int32_t look) {
  if (useWindowLook) look = PaintFlags[0];
  if (!Controls || !Graphics) return;
  auto drawOne = [&](int32_t i) {
    tControl* control = Controls[i].Get();
    // Drawn clipped to its rectangle: one outside the part being repainted
    // would change nothing.
    if (!control || !NeedsPaint(*control)) return;
    Graphics->SetClipRect(control->GetRect());
    control->Draw(look != 0);
  };
  for (int32_t i = 0; i < ControlCount; ++i)
    if (i != Focus) drawOne(i);
  if (Focus < 0 || Focus >= ControlCount) return;
  drawOne(Focus);
  if (PaintFlags[2] && Controls[Focus] && Controls[Focus]->Selectable)
    if (auto* selectable = dynamic_cast<tSelectableControl*>(Controls[Focus].Get()))
      selectable->DrawHelpText();
}

void tWindow::DrawFrame(bool filled, int32_t second, int16_t bottom, int32_t fourth, bool tabHeader,
                        int16_t tabX, int16_t tabWidth, bool tabSelected) {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  // A bottom below the window's top row is the last row to draw; -1 and any
  // row at or above the top mean the window's own bottom.
  const int16_t last = bottom > Y ? bottom : Bottom;
  const int32_t tabLeft = X + tabX, tabRight = X + tabX + tabWidth - 2;
  // Boxes are cut to the clip rectangle, which the window before this one
  // left at its own rectangle: the frame starts from this window's.
  g.SetClipRect({X, Y, Right, last});

  if (!filled) {
    g.SetColourDirect(kSlotDraw, tabSelected ? kFrameEntrySelected : kFrameEntry);
    for (int32_t i = 0; i < 4; ++i) g.DrawBox(X + i, Y + i, Right - i, last - i, kBoxFrameLine);
  } else if (tabHeader) {
    if (tabSelected)
      g.DrawBox(tabLeft, Y, tabRight, Y + 29, kBoxTabSelected);
    else
      g.DrawBox(tabLeft, Y + 3, tabRight, Y + 29, kBoxTabUnselected);
    g.DrawBox(X, Y + 28, Right, last, kBoxTabBody);
    g.DrawBox(tabLeft, Y + 28, tabRight, Y + 30, kBoxFilled);
  } else {
    g.SaveState();
    g.SetColour(kSlotDraw, kBackgroundLine);
    g.SetColour(kSlotFill, PaintFlags[0] ? kBackgroundFocused : kBackground);
    g.DrawBox(X, Y, Right, last, kBoxBackground);
    g.RestoreState();
  }

  if (Title.Length() != 0) {
    int32_t style;
    if (PaintFlags[3])
      style = PaintVariant ? 2 : (!tabHeader || !tabSelected) ? 0 : 3;
    else
      style = PaintFlags[0] ? 2 : Focusable ? 3 : 2;
    if (VerticalTitle) {
      g.SelectFont(TitleFont);
      const tRect bar{int16_t(X + 4), int16_t(Y + 4), int16_t(X + 22), int16_t(last - 4)};
      g.SetClipRect(bar);
      g.DrawBoxRect(bar, style);
      // Turned a quarter, the glyphs' tops face the bar's left edge.
      const int32_t drop = TitleDrop(g, TitleFont, Title, X + 12, bar.x1, bar.x2 - 1);
      g.DrawText(X + 12 + drop, last - 7, Title, kVerticalTitleFlags, 90);
    } else {
      if (!filled) g.DrawBox(X + 3, Y + 3, Right - 3, Y + 23, kBoxFrameLine);
      if (tabHeader) {
        g.SelectFont(TitleFont);
        g.SetClipRect({int16_t(tabLeft + 4), int16_t(Y + 4), int16_t(tabRight), int16_t(Y + 30)});
        g.SaveState();
        g.SetColour(kSlotText, kTabTitleText);
        g.DrawText(tabLeft + 4, Y + 13 + (tabSelected ? 0 : 1), Title, kTitleFlags, 0);
      } else {
        int32_t font = TitleFont;
        tShortPair size;
        g.GetTextWidth(font, Title, false, size);
        if (size.first > Width - 13) {
          const int32_t fitted = g.FitTitleFont(font, kTitleFitFont, Width - 13, 0, 0);
          if (fitted > 0) font = fitted;
        }
        g.SelectFont(font);
        const int16_t inset = HasTitleFrame() ? 4 : 0;
        g.SetClipRect({int16_t(X + inset), int16_t(Y + inset), int16_t(Right - inset), int16_t(Y + 22)});
        g.SetColour(kSlotFill, kTitleFill);
        g.DrawBox(X + 3, Y + 3, Right - 3, Y + 21, kBoxFilled);
        // The bar is filled from its fourth row; the clip may start below.
        const int32_t drop = TitleDrop(g, font, Title, Y + 12, Y + std::max<int32_t>(inset, 3), Y + 21);
        g.SaveState();
        g.SetColour(kSlotText, kTitleText);
        g.DrawText(X + 6, Y + 12 + drop, Title, kTitleFlags, 0);
      }
      g.RestoreState();
    }
    if (WindowMetrics.ControlFont != g.GetFont()) g.SelectFont(WindowMetrics.ControlFont);
  }
  g.SetClipRect({X, Y, Right, last});
}

// --- The invalid region ---------------------------------------------------------------

void tWindow::Invalidate(const tRect& rect) {
  if (rect.IsEmpty() || invalidWhole_) return;
  // A part meeting one already noted joins it, so no pixel is drawn twice.
  tRect part = rect;
  for (int32_t i = 0; i < invalidCount_;) {
    const tRect& noted = invalid_[i];
    if (!noted.Overlaps(part)) {
      ++i;
      continue;
    }
    part = {std::min(part.x1, noted.x1), std::min(part.y1, noted.y1), std::max(part.x2, noted.x2),
            std::max(part.y2, noted.y2)};
    invalid_[i] = invalid_[--invalidCount_];
    i = 0;
  }
  if (invalidCount_ == kInvalidParts) {
    invalidWhole_ = 1;
    return;
  }
  invalid_[invalidCount_++] = part;
}

namespace {

tRect ControlExtent(const tControl& control) {
  const tRect r = control.GetRect();
  const int16_t reach = tWindow::kControlReach;
  return {int16_t(r.x1 - reach), int16_t(r.y1 - reach), int16_t(r.x2 + reach), int16_t(r.y2 + reach)};
}

}  // namespace

void tWindow::Invalidate(const tControl& control) { Invalidate(ControlExtent(control)); }

void tWindow::InvalidateControl(int16_t index) {
  if (Controls && index >= 0 && index < ControlCount && Controls[index]) Invalidate(*Controls[index]);
}

bool tWindow::NeedsPaint(const tControl& control) const { return NeedsPaint(ControlExtent(control)); }

bool tWindow::PaintsPartially() const {
  if (!TracksInvalidRegion || !Painting || invalidWhole_ || !Graphics || PaintFlags[2]) return false;
  for (int32_t i = 0; i < 4; ++i)
    if (PaintFlags[i] != paintedFlags_[i]) return false;
  return true;
}

int32_t tWindow::PendingPaintParts(tRect* parts, int32_t capacity) const {
  if (!PaintsPartially()) return -1;
  // Worked out on a copy of the region: asking changes nothing.
  tWindow& self = const_cast<tWindow&>(*this);
  const int16_t count = invalidCount_;
  tRect saved[kInvalidParts];
  std::copy(invalid_, invalid_ + count, saved);
  // The focused control may have taken the key, and the one the focus left
  // must lose its focused look.
  self.InvalidateControl(Focus);
  if (paintedFocus_ != Focus) self.InvalidateControl(paintedFocus_);
  int32_t n = -1;
  if (!invalidWhole_ && invalidCount_ <= capacity) {
    n = invalidCount_;
    std::copy(invalid_, invalid_ + n, parts);
  }
  std::copy(saved, saved + count, self.invalid_);
  self.invalidCount_ = count;
  self.invalidWhole_ = 0;
  return n;
}

void tWindow::PaintChanged() {
  tRect parts[kInvalidParts];
  const int32_t count = PendingPaintParts(parts, kInvalidParts);
  if (count < 0) {
    Paint();
  } else {
    tPackageGraphics& g = *Graphics;
    for (int32_t i = 0; i < count; ++i) {
      paintBound_ = parts[i];
      paintBounded_ = 1;
      g.SetClipBound(parts[i]);
      Paint();
      g.ClearClipBound();
      paintBounded_ = 0;
    }
  }
  invalidCount_ = 0;
  invalidWhole_ = 0;
  paintedFocus_ = Focus;
  std::copy(PaintFlags, PaintFlags + 4, paintedFlags_);
}

void tWindow::Paint() {
  Draw();
  if (LayoutEdit.On() && ResourceId.First == kGroupPages && PaintFlags[0]) {
    const tBlinkPhaseHook blink = BlinkPhase.load();
    if (!blink || blink()) DrawDividerArrows();
  }
  if (FirstFrameMarker[0] != 0) {
    FirstFramePainted = 1;
    for (int32_t& word : FirstFrameMarker) word = 0;
  }
}

void tWindow::DrawDividerArrows() {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  int32_t mode = 0;
  tInterfaceDataStorage().GetCurrentMode(mode);
  g.SetClipRect({0, 0, 799, 479});
  g.SetColourDirect(kSlotFill, 0);
  g.SetColourDirect(kSlotDraw, 0);
  g.SetColourDirect(7, 15);
  if (VerticalDividerMode(mode)) {
    const tShortPair p = LayoutEdit.VerticalDivider;
    DrawArrow(g, p.first, p.second - 14, 0);
    DrawArrow(g, p.first, p.second + 14, 180);
  } else if (HorizontalDividerMode(mode)) {
    const tShortPair p = LayoutEdit.HorizontalDivider;
    DrawArrow(g, p.first - 14, p.second, -90);
    DrawArrow(g, p.first + 14, p.second, 90);
  }
  g.SetColour(kSlotFill, 6);
  g.SetColour(7, 1);
}

void tWindow::CenterHorizontally() {
  const int16_t x = int16_t((CanvasWidth - Width) >> 1);
  const int16_t dx = int16_t(x - X);
  X = x;
  Right = int16_t(Right + dx);
  for (int32_t i = 0; Controls && i < ControlCount; ++i)
    if (Controls[i]) Controls[i]->MoveHorizontally(dx);
}

void tWindow::CenterVertically() {
  const int16_t y = int16_t((CanvasHeight - Height) >> 1);
  const int16_t dy = int16_t(y - Y);
  Y = y;
  Bottom = int16_t(Bottom + dy);
  for (int32_t i = 0; Controls && i < ControlCount; ++i)
    if (Controls[i]) Controls[i]->MoveVertically(dy);
}

int16_t tWindow::ComputeWindowHeight(bool buttonRow, int16_t rows, int16_t lines, int16_t groups) {
  const tWindowMetrics& m = WindowMetrics;
  int32_t height = int16_t(m.Margin + m.TitleHeight);
  if (buttonRow) height += m.Gap + m.ButtonRowHeight;
  height += m.Gap * (groups - 2);
  height += rows * (m.RowHeight + m.Gap);
  height += lines * (m.LineHeight + m.Gap);
  if (groups > 1) height += m.Gap * (groups - 1);
  if (rows != 0 && lines != 0) height += m.Gap;
  height += 2 * m.Margin;
  return int16_t(height);
}

int16_t tWindow::MeasureWidestText(const tString* texts, int32_t count, int32_t fontId, int32_t& index) {
  int32_t widest = -1;
  for (int32_t i = 0; i < count; ++i) {
    tShortPair size;
    tInterfaceGraphics().GetTextWidth(fontId, texts[i], false, size);
    if (size.first > widest) {
      widest = size.first;
      index = i;
    }
  }
  return int16_t(widest < 0 ? 0 : widest);
}
