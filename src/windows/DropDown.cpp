/*
 * Draws a closed box with caption, value and arrow button, and opens either a list of texts or a
 * grid of images from it. The shared Draw paints the box, calls the subclass's DrawValue, and
 * calls DrawList last, while Editing is set, so that the open part lies on top. Where it opens is
 * worked out beforehand by LayoutList or LayoutGrid, which run again when items, fonts, images or
 * sizes change. BeginEdit remembers the current choice, the keys move a live selection, and
 * EndEdit returns to the remembered one.
 */
#include "windows/DropDown.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/Layout.h"
#include "graphics/TextFlags.h"
#include "kernel/Phrase.h"

namespace {

constexpr uint32_t kListStandardFont = 3;
constexpr int32_t kListFrameStyle = 26;
constexpr int32_t kListRows = 5;
constexpr int16_t kBar = 15;
constexpr int16_t kArrowButton = 18;
// Where the closed box's value text starts, right of the value column's edge,
// and how far its end keeps clear of the arrow button's edge.
constexpr int16_t kValueInset = 5;
constexpr int16_t kValueGap = 2;
// Where a caption in the caption column starts, right of the control's left
// edge: where the edit controls start theirs, so that the captions of a
// dialog's rows line up, clear of the window's border.
constexpr int16_t kCaptionInset = 3;
constexpr int32_t kSymbolsHelpPhrase = 693;

constexpr int32_t kBoxValue = 29;
constexpr int32_t kBoxValueEditing = 31;
constexpr int32_t kDropDownBoxFocusFrame = 15;
constexpr int32_t kDropDownBoxFocusStipple = 38;
constexpr int32_t kBoxArrowButton = 30;
constexpr int32_t kBoxGrid = 26;
constexpr int32_t kBoxSelectedCell = 2;
constexpr int32_t kDropDownFocusColour = 212;
constexpr int32_t kImageArrow = 484;
constexpr int32_t kImageArrowFocused = 485;

int16_t DropDownHorizontalMargin() {
  int16_t x = 0, y = 0;
  GetStandardMargins(0, x, y);
  return x;
}

}  // namespace

tDrop::tDrop(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, uint8_t option)
    : tEnterableControl(topLeft, size, graphics), Option(option) {
  StackedCaption = 1;
}

tShortPair tDrop::CanvasSize() const {
  if (Graphics && Graphics->GetCanvas() != nullptr)
    return {Graphics->GetCanvas()->GetWidth(), Graphics->GetCanvas()->GetHeight()};
  return {800, 480};
}

// With X1 = 100, Width = 200, 40 percent and a margin of 5, the value column starts at 180 and the
// caption gets 180 - 5 - 100 - 3 = 72. Without a caption column the result is negative.
int16_t tDrop::CaptionRoom() const {
  const int32_t valueX = CaptionColumn ? X1 + Width * CaptionWidthPercent / 100 : X1;
  return int16_t(valueX - DropDownHorizontalMargin() - X1 - kCaptionInset);
}

// Each clip change here replaces the one before, so the order of the steps matters. The outer
// SaveState and RestoreState give the caller its font, clip and colours back.
void tDrop::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  const int16_t valueX = CaptionColumn ? int16_t(X1 + Width * CaptionWidthPercent / 100) : X1;
  const int16_t centreY = int16_t((Y1 + Y2) / 2);
  g.SaveState();
  g.SelectFont(FontId);
  g.SetClipRect(GetRect());
  g.SetColour(kSlotFill, 5);
  g.DrawBox(valueX, Y1, X2, Y2, Editing ? kBoxValueEditing : kBoxValue);
  if (!Editing && Focused) {
    g.SetColour(kSlotDraw, kDropDownFocusColour);
    // The focus frame lies two pixels outside the control, so the clip has to grow with it or the
    // frame would be cut off.
    g.SetClipRect({int16_t(X1 - 2), int16_t(Y1 - 2), int16_t(X2 + 2), int16_t(Y2 + 2)});
    g.DrawBox(X1 - 2, Y1 - 2, X2 + 2, Y2 + 2, kDropDownBoxFocusFrame);
    g.DrawBox(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, kDropDownBoxFocusStipple);
  }
  if (Caption.Length() > 0) {
    // A caption wider than its column ends in an ellipsis rather than being
    // cut at the value column or running into the window's border.
    const int16_t margin = DropDownHorizontalMargin();
    tString caption;
    tInterfaceGraphics().ShortenText(FontId, Caption, CaptionRoom(), caption);
    g.SaveState();
    g.SetClipRect({X1, Y1, int16_t(valueX - margin), Y2});
    g.SetColour(kSlotText, focused && Focused ? 206 : 207);
    if (CaptionRightAligned)
      g.DrawText(valueX - margin - 1, centreY, caption, kTextRightAlign | kTextCentreVertically, 0);
    else
      g.DrawText(X1 + kCaptionInset, centreY, caption, kTextCentreVertically, 0);
    g.RestoreState();
  }
  g.SetColour(kSlotFill, 6);
  // DrawValue sets its own clip, font and colours; the saved state keeps them from leaking into
  // the arrow button drawn next.
  g.SaveState();
  DrawValue(Y1, centreY, PackPoint(valueX, Y1), focused);
  g.RestoreState();
  g.SetClipRect(GetRect());
  const int16_t buttonX = int16_t(X2 - kArrowButton);
  // While open, the frame and the button's dividing line are drawn pixel by pixel in shaded
  // colours; the closed box uses a ready-made button style instead.
  if (Editing) {
    g.SetColour(kSlotDraw, 193);
    g.DrawVerticalLineClipped(valueX, Y1, Y1 + 9);
    g.DrawVerticalLineClipped(X2, Y1, Y1 + 9);
    g.DrawHorizontalLineClipped(valueX, X2, Y1);
    g.SetColour(kSlotDraw, 194);
    g.DrawVerticalLineClipped(valueX, Y1 + 10, Y2);
    g.DrawVerticalLineClipped(X2, Y1 + 10, Y2);
    const int32_t corners[8][3] = {{177, valueX, Y1},     {178, valueX + 1, Y1}, {179, valueX + 1, Y1 + 1},
                                   {180, valueX, Y1 + 1}, {181, X2 - 1, Y1},     {182, X2, Y1},
                                   {183, X2, Y1 + 1},     {184, X2 - 1, Y1 + 1}};
    for (const auto& c : corners) {
      g.SetColour(kSlotDraw, c[0]);
      g.PutPixel(c[1], c[2]);
    }
    g.SetColour(kSlotDraw, 195);
    g.DrawVerticalLineClipped(buttonX, Y1 + 1, Y1 + 12);
    g.SetColour(kSlotDraw, 196);
    g.DrawVerticalLineClipped(buttonX, Y1 + 10, Y2 - 1);
  } else {
    g.DrawBox(buttonX, Y1, X2, Y2, kBoxArrowButton);
    if (Focused) {
      g.SetColour(kSlotDraw, kDropDownFocusColour);
      g.DrawBox(X2 - 17, Y1 + 1, X2, Y2, kDropDownBoxFocusStipple);
    }
    g.SetColour(kSlotDraw, 197);
    g.DrawVerticalLineClipped(buttonX, Y1 + 1, Y1 + 12);
    g.SetColour(kSlotDraw, 198);
    g.DrawVerticalLineClipped(buttonX, Y1 + 11, Y2 - 1);
  }
  g.DrawImage(X2 - 13, centreY - 2, Focused ? kImageArrowFocused : kImageArrow);
  if (Editing) {
    // The open list or grid lies outside the control's rectangle, so the clip is opened to the
    // whole canvas first.
    g.SetClipRect({0, 0, int16_t(CanvasSize().first - 1), int16_t(CanvasSize().second - 1)});
    DrawList(focused);
  }
  g.RestoreState();
}

// The list's height of 10 is only a starting value; LayoutList replaces the whole rectangle. The
// list is marked focused and editing from the start, as it is drawn only while the box is open.
tDropDownBox::tDropDownBox(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                           uint8_t option)
    : tDrop(topLeft, size, graphics, option),
      List(PackPoint(X1, Y2), PackPoint(Width, 10), graphics, false, kListFrameStyle) {
  List.SetAutoSize(true);
  List.Focused = 1;
  List.Editing = 1;
  GetStandardFont(kListStandardFont, ListFont);
  List.SetRowFont(ListFont);
  SavedIndex = 0;
}

void tDropDownBox::SetAutoSize(bool on) {
  tDrop::SetAutoSize(on);
  List.SetAutoSize(on);
}

void tDropDownBox::SetHelpText(const tString& text) {
  tDrop::SetHelpText(text);
  List.SetHelpText(text);
}

// While the box is open, the help comes from the list rather than from the control.
void tDropDownBox::DrawHelpText() {
  if (Editing)
    List.DrawHelpText();
  else
    tDrop::DrawHelpText();
}

int16_t tDropDownBox::AddItem(const tString& text, const tString& helpText) {
  const int16_t index = List.InsertItem(text, tString(), helpText, true, false);
  // A new item can change both the height and the content width of the list, so its place is
  // worked out again.
  LayoutList();
  return index;
}

int16_t tDropDownBox::AddItemEx(const tString& text, const tString& secondText, const tString& helpText) {
  const int16_t index = List.InsertItem(text, secondText, helpText, true, false);
  LayoutList();
  return index;
}

void tDropDownBox::Clear() {
  List.Clear();
  // Sets the same two flags as the constructor, so an emptied list is ready to be filled and
  // opened again.
  List.Focused = 1;
  List.Editing = 1;
  LayoutList();
}

// The font is kept twice: the list draws its rows with it, and ListFont measures and draws the
// value in the closed box. Both must change together.
void tDropDownBox::SetListFont(int32_t font) {
  ListFont = font;
  List.SetRowFont(font);
  LayoutList();
}

void tDropDownBox::SetHorizontalScroll(bool on) {
  List.SetHorizontalScroll(on);
  LayoutList();
}

// The choice is recorded for either value of start. BeginEdit(false) therefore closes the box and
// keeps the new choice: opened on item 2 and moved to 4, it stays at 4, whereas EndEdit would go
// back to 2.
void tDropDownBox::BeginEdit(bool start) {
  Editing = start ? 1 : 0;
  SavedIndex = List.GetSelectedIndex();
}

void tDropDownBox::EndEdit() {
  Editing = 0;
  List.SetSelectedIndex(SavedIndex, true);
}

void tDropDownBox::SetCaptionWidthPercent(int32_t percent) {
  if (percent > 0) {
    List.X1 = int16_t(X1 + Width * percent / 100);
    List.Width = int16_t(List.X2 - List.X1 + 1);
  }
  tDrop::SetCaptionWidthPercent(percent);
  // Must follow the base call, since LayoutList takes the value column's edge from
  // CaptionWidthPercent.
  LayoutList();
}

// Shows at most five rows plus 4 pixels of frame. With rows of 20, 8 items, Y1 = 370, Y2 = 400 and
// a canvas 480 high, the height is 104; only 79 remain below, so the list opens above, from 266 to
// 369.
void tDropDownBox::LayoutList() {
  const tShortPair canvas = CanvasSize();
  const int32_t below = canvas.second - Y2 - 1;
  const int32_t above = Y1 - 1;
  const int32_t valueX = CaptionColumn ? X1 + Width * CaptionWidthPercent / 100 : X1;
  const int32_t width = std::max<int32_t>(X2 - valueX + 1, List.ContentWidth);
  const int32_t needed = int32_t(List.RowHeight) * List.GetItemCount() + 4;
  const int32_t height = std::min(needed, kListRows * List.RowHeight + 4);
  int32_t top = 0, bottom = 0;
  if (height <= below) {
    top = Y2;
    bottom = Y2 + height - 1;
  } else if (height <= above) {
    bottom = Y1 - 1;
    top = bottom - height + 1;
  } else if (below >= above) {
    top = Y2;
    bottom = Y2 + below - 1;
  } else {
    top = 0;
    bottom = above - 1;
  }
  int32_t x = 0;
  // Lines the list's right edge up with the box. When that would run off the left of the screen,
  // the list starts at the value column, or at 0 if it would then reach the right edge.
  if (X2 >= width)
    x = X2 - width + 1;
  else if (X1 + width >= canvas.first - 1)
    x = 0;
  else
    x = valueX;
  // The bottom is kept at or below the top, so a side with no room still gives a rectangle one
  // pixel high.
  List.SetRect(PackPoint(x, top), PackPoint(x + width - 1, std::max(bottom, top)));
  List.Layout();
  // Whether a scroll bar is needed is known only after Layout. The list then grows to the left by
  // the bar's width, stopping at 0, and is laid out a second time so that the rows keep their
  // width.
  if (List.VerticalBar.Visible) {
    List.SetRect(PackPoint(std::max(0, x - kBar), top), PackPoint(x + width - 1, std::max(bottom, top)));
    List.Layout();
  }
}

void tDropDownBox::DrawList(bool focused) {
  if (List.GetItemCount() == 0) return;
  List.Draw(true);
}

int16_t tDropDownBox::WidestItemWidth() const {
  int16_t widest = 0;
  for (int16_t i = 0; i < List.GetItemCount(); ++i) {
    tShortPair size;
    tInterfaceGraphics().GetTextWidth(ListFont, List.GetItemText(i), false, size);
    widest = std::max(widest, size.first);
  }
  return widest;
}

// With X1 = 100, X2 = 299, Width = 200 and 40 percent, the value column starts at 180 and the room
// is 299 - 18 - 2 - 185 = 94. A narrow box can give a negative result, which ShownValue raises to
// 0.
int16_t tDropDownBox::ValueRoom() const {
  const int32_t valueX = CaptionColumn ? X1 + Width * CaptionWidthPercent / 100 : X1;
  return int16_t(X2 - kArrowButton - kValueGap - (valueX + kValueInset));
}

tString tDropDownBox::ShownValue() const {
  // While the list is open, the box goes on showing the choice that EndEdit would restore, not the
  // moving highlight.
  const tString text = Editing ? List.GetItemText(SavedIndex) : List.GetSelectedText();
  tString shown;
  tInterfaceGraphics().ShortenText(ListFont, text, std::max<int16_t>(ValueRoom(), 0), shown);
  return shown;
}

void tDropDownBox::DrawValue(int16_t top, int16_t centreY, uint32_t valueTopLeft, bool focused) {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  // The low half of the packed point is x, as packed by Draw.
  const int16_t valueX = int16_t(valueTopLeft & 0xFFFF);
  // The arrow button's edge at x2 - 18 is the button's, not the text's.
  g.SetClipRect({int16_t(valueX + 2), int16_t(top + 2), int16_t(X2 - kArrowButton - 1), int16_t(Y2 - 2)});
  g.SelectFont(ListFont);
  g.SetColour(kSlotText, Editing ? 215 : focused && Focused ? 226 : 227);
  g.DrawText(valueX + kValueInset, centreY, ShownValue(), kTextCentreVertically, 0);
}

// Negative counts become 0 before Symbols is sized from them; cast to size_t they would ask for a
// huge vector. The members are initialised in declaration order, so Columns and Rows must stay
// declared before Symbols.
tDropDownSymbols::tDropDownSymbols(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                                   int16_t columns, int16_t rows, int32_t languageFlag, int16_t cellWidth,
                                   int16_t cellHeight)
    : tDrop(topLeft, size, graphics, 0),
      Columns(std::max<int16_t>(columns, 0)),
      Rows(std::max<int16_t>(rows, 0)),
      Symbols(size_t(Columns) * size_t(Rows), kNoSymbol),
      LanguageFlag(languageFlag),
      CellWidth(cellWidth),
      CellHeight(cellHeight) {
  HelpText = tString(GetPhrase(kSymbolsHelpPhrase, languageFlag));
  // With a cell side left at -1, the layout waits for SetSymbol, which learns the image sizes.
  if (CellWidth != -1 && CellHeight != -1) LayoutGrid();
}

int32_t tDropDownSymbols::GetSymbolAt(int16_t column, int16_t row) const {
  if (column < 0 || row < 0 || column >= Columns || row >= Rows) return kNoSymbol;
  // Cells are stored row by row: column 2 of row 1 in a grid of 5 columns is entry 7.
  return Symbols[size_t(row) * size_t(Columns) + size_t(column)];
}

void tDropDownSymbols::SetSymbol(int16_t column, int16_t row, int32_t image) {
  if (column < 0 || row < 0 || column >= Columns || row >= Rows) return;
  Symbols[size_t(row) * size_t(Columns) + size_t(column)] = image;
  tShortPair size{0, 0};
  tInterfaceGraphics().GetImageSize(0, image, size);
  if (CellWidth != -1 && CellHeight != -1) return;
  // Cells without a fixed size take the longest side of the images set so far. This only grows, so
  // replacing a large image by a small one does not shrink the grid.
  LargestImage = std::max({LargestImage, size.first, size.second});
  LayoutGrid();
}

void tDropDownSymbols::SelectCell(int16_t column, int16_t row) {
  if (column < 0 || row < 0 || column >= Columns || row >= Rows) return;
  SelectedColumn = column;
  SelectedRow = row;
  SelectedSymbol = GetSymbolAt(column, row);
}

// Takes the first match, row by row. When nothing matches, the highlight goes to the top left cell
// while SelectedSymbol holds kSymbolNotFound, not that cell's image.
void tDropDownSymbols::SelectSymbol(int32_t key) {
  SelectedRow = SelectedColumn = 0;
  SelectedSymbol = kSymbolNotFound;
  for (int16_t row = 0; row < Rows; ++row)
    for (int16_t column = 0; column < Columns; ++column)
      if (GetSymbolAt(column, row) == key) {
        SelectedRow = row;
        SelectedColumn = column;
        SelectedSymbol = key;
        return;
      }
}

// Cells of 24 by 24 in 5 columns and 3 rows give (24 + 4) * 5 + 8 = 148 by (24 + 4) * 3 + 8 = 92.
// A grid narrower than the space right of X1 tries below first; a wider one tries above first.
void tDropDownSymbols::LayoutGrid() {
  const int32_t cellWidth = CellWidth != -1 ? CellWidth : LargestImage;
  const int32_t cellHeight = CellHeight != -1 ? CellHeight : LargestImage;
  const int32_t width = (cellWidth + 4) * Columns + 8;
  const int32_t height = (cellHeight + 4) * Rows + 8;
  const tShortPair canvas = CanvasSize();
  const bool fitsBelow = height < canvas.second - Y2 - 1;
  const bool fitsAbove = height < Y1;
  int32_t y = -1;
  if (width < canvas.first - X1 - 1) {
    if (fitsBelow)
      y = Y2 + 1;
    else if (fitsAbove)
      y = Y1 - height;
  } else if (width < X2) {
    if (fitsAbove)
      y = Y1 - height;
    else if (fitsBelow)
      y = Y2 + 1;
  }
  // A fitting place is never negative, so -1 marks that none was found. The zero width then makes
  // DrawList draw nothing.
  if (y < 0) {
    GridX = GridY = GridWidth = GridHeight = 0;
    return;
  }
  GridX = int16_t(X2 - width + 1);
  GridY = int16_t(y);
  GridWidth = int16_t(width);
  GridHeight = int16_t(height);
}

bool tDropDownSymbols::Holds(int32_t image) const {
  return std::find(Symbols.begin(), Symbols.end(), image) != Symbols.end();
}

bool tDropDownSymbols::Move(bool pressed, int16_t dColumn, int16_t dRow) {
  if (!pressed || Empty()) return false;
  // Adding Columns before the second remainder wraps steps to the left: from column 0 of 5, -1 % 5
  // is -1, and -1 + 5 gives 4. The row does not change on such a wrap. The Empty check above
  // prevents a division by zero.
  SelectedColumn = int16_t(((SelectedColumn + dColumn) % Columns + Columns) % Columns);
  SelectedRow = int16_t(((SelectedRow + dRow) % Rows + Rows) % Rows);
  SelectedSymbol = GetSymbolAt(SelectedColumn, SelectedRow);
  return false;
}

bool tDropDownSymbols::OnDownKey(bool pressed) { return Move(pressed, 0, 1); }
bool tDropDownSymbols::OnUpKey(bool pressed) { return Move(pressed, 0, -1); }
bool tDropDownSymbols::OnLeftKey(bool pressed) { return Move(pressed, -1, 0); }
bool tDropDownSymbols::OnRightKey(bool pressed) { return Move(pressed, 1, 0); }

void tDropDownSymbols::BeginEdit(bool start) {
  Editing = start ? 1 : 0;
  // Keeps the symbol rather than the cell, so EndEdit searches for it and lands on the first cell
  // that holds it.
  SavedSymbol = SelectedSymbol;
}

void tDropDownSymbols::EndEdit() {
  Editing = 0;
  SelectSymbol(SavedSymbol);
}

void tDropDownSymbols::DrawHelpText() {
  if (!Editing) tDrop::DrawHelpText();
}

void tDropDownSymbols::DrawList(bool focused) {
  if (!Graphics || GridWidth == 0 || Empty()) return;
  tPackageGraphics& g = *Graphics;
  const int32_t cellWidth = CellWidth != -1 ? CellWidth : LargestImage;
  const int32_t cellHeight = CellHeight != -1 ? CellHeight : LargestImage;
  g.SetClipRect({GridX, GridY, int16_t(GridX + GridWidth - 1), int16_t(GridY + GridHeight - 1)});
  g.DrawBox(GridX, GridY, GridX + GridWidth - 1, GridY + GridHeight - 1, kBoxGrid);
  for (int16_t row = 0; row < Rows; ++row)
    for (int16_t column = 0; column < Columns; ++column) {
      // Cells are 4 pixels apart, and the highlight fills the gap on both sides without touching
      // the neighbouring images. With cells of 24, column 1 starts at GridX + 34 and its highlight
      // runs from GridX + 30 to GridX + 61.
      const int32_t x = GridX + 6 + column * (cellWidth + 4);
      const int32_t y = GridY + 6 + row * (cellHeight + 4);
      const bool selected = row == SelectedRow && column == SelectedColumn;
      if (selected) g.DrawBox(x - 4, y - 4, x + cellWidth + 3, y + cellHeight + 3, kBoxSelectedCell);
      const int32_t image = GetSymbolAt(column, row);
      if (image != kNoSymbol) g.DrawImage(x, y, image);
      if (selected) {
        g.SetColour(kSlotDraw, kDropDownFocusColour);
        // Drawn after the image, so the focus pattern lies over the symbol; the cell's background
        // box had to come before it.
        g.DrawBox(x - 4, y - 4, x + cellWidth + 3, y + cellHeight + 3, kDropDownBoxFocusStipple);
      }
    }
}

void tDropDownSymbols::DrawValue(int16_t top, int16_t centreY, uint32_t valueTopLeft, bool focused) {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SetClipRect({X1, int16_t(top + 2), int16_t(X2 - kArrowButton), int16_t(Y2 - 2)});
  const int32_t image = Editing ? SavedSymbol : SelectedSymbol;
  // The failed search's answer is also the first waypoint symbol's number:
  // a grid that holds that symbol shows it.
  if (image == kNoSymbol || (image == kSymbolNotFound && !Holds(image))) return;
  // Centred over the whole box left of the arrow button; unlike the text box, it leaves no room
  // for a caption column.
  g.DrawImage((X1 + X2 - kArrowButton) / 2, centreY, image, true);
}
