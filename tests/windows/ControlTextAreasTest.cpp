// Where the controls put their texts, measured on the canvas with the demo
// faces and with no usable face (the stroke font then draws every text): a
// drop-down's value and caption show whole, or shortened with an ellipsis,
// clear of the arrow and of the control's left edge; a list box and a list
// view show whole rows only, as high as their font's lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "graphics/CanvasFixture.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextMeasure.h"
#include "windows/DropDown.h"
#include "windows/ListBox.h"
#include "windows/ListView.h"
#include "windows/WindowFactory.h"

namespace {

constexpr int32_t kTextAreaCanvasWidth = 400, kTextAreaCanvasHeight = 300;
constexpr int16_t kTextAreaArrowButton = 18;
constexpr int16_t kTextAreaMargin = 5;
constexpr int16_t kTextAreaCaptionInset = 3;

tRef<tPackageGraphics> TextAreaGraphics(tTestCanvas& canvas) {
  return tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
}

// The box around the pixels two drawings differ in: what a text added.
struct tTextAreaInk {
  int32_t X1 = INT_MAX, Y1 = INT_MAX, X2 = -1, Y2 = -1;
  bool Empty() const { return X2 < 0; }
};

tTextAreaInk TextAreaDifference(const tTestCanvas& a, const tTestCanvas& b) {
  tTextAreaInk ink;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.At(x, y) != b.At(x, y)) {
        ink.X1 = std::min(ink.X1, x), ink.Y1 = std::min(ink.Y1, y);
        ink.X2 = std::max(ink.X2, x), ink.Y2 = std::max(ink.Y2, y);
      }
  return ink;
}

std::string TextAreaUtf8(const tString& s) { return std::string(s.ToUtf8().Get()); }

// The ink width of a text drawn alone, uncut.
int32_t TextAreaInkWidth(int32_t font, const tString& text) {
  tTestCanvas canvas(kTextAreaCanvasWidth, 60), blank(kTextAreaCanvasWidth, 60);
  canvas->SelectFont(font);
  canvas->SetColour(1, 0x7FFF);
  canvas->DrawTextEx(10, 10, 0, 0, text, false);
  const tTextAreaInk ink = TextAreaDifference(canvas, blank);
  return ink.Empty() ? 0 : ink.X2 - ink.X1 + 1;
}

int32_t TextAreaWidth(int32_t font, const tString& text) {
  tShortPair size;
  MeasureTextWidth(font, text, size, false, false);
  return size.first;
}

enum class eFaces { kDemo, kNone };

struct tTextAreaDropCase {
  int16_t Width;
  int32_t Percent;  // the caption column, 0 none
  const char* Caption;
  const char* Value;
};

class ControlTextAreasTest : public ::testing::TestWithParam<eFaces> {
protected:
  void SetUp() override {
    if (GetParam() == eFaces::kDemo) {
      fonttest::UseDemoFonts();
    } else {
      fonttest::UseFontFolder(empty_.Folder());
      ASSERT_FALSE(FontsUsable());
    }
    tWindowFactory::Global().RegisterWindowImages();
  }
  void TearDown() override { fonttest::UseDemoFonts(); }

  struct tDropDrawing {
    tTextAreaInk Ink;
    std::string Shown;
    int32_t ShownInkWidth = 0;
    int32_t Font = 0;
  };
  // A closed drop-down at (20, 20), 24 high, drawn with its value (or its
  // caption) and without.
  static tDropDrawing DrawDropDown(const tTextAreaDropCase& c, bool value) {
    tTestCanvas with(kTextAreaCanvasWidth, kTextAreaCanvasHeight),
        without(kTextAreaCanvasWidth, kTextAreaCanvasHeight);
    tDropDrawing drawing;
    for (tTestCanvas* canvas : {&with, &without}) {
      const bool text = canvas == &with;
      tDropDownBox box(PackPoint(20, 20), PackPoint(c.Width, 24), TextAreaGraphics(*canvas), 0);
      if (c.Percent) box.SetCaptionWidthPercent(c.Percent);
      box.SetCaption(tString(!value && text ? c.Caption : ""), true);
      box.AddItem(tString(value && text ? c.Value : ""), tString());
      box.SelectItem(0);
      box.Draw(false);
      if (!text) continue;
      const tString shown = value ? box.ShownValue() : box.Caption;
      drawing.Font = value ? box.ListFont : box.FontId;
      drawing.Shown = TextAreaUtf8(shown);
      drawing.ShownInkWidth = TextAreaInkWidth(drawing.Font, shown);
    }
    drawing.Ink = TextAreaDifference(with, without);
    return drawing;
  }

private:
  fonttest::tFontFolder empty_{std::vector<std::string>{}};
};

const tTextAreaDropCase kTextAreaDropCases[] = {
    {320, 50, "Date format", "MM/DD/YYYY"},  // the time settings' date orders
    {320, 50, "Time format", "DD/MM/YYYY"},       {125, 0, "", "Sort by distance"},  // a menu line's list
    {200, 50, "Distance unit", "Nautical miles"}, {200, 30, "Distance unit of the track", "Kilometres"},
};

// The value ends clear of the arrow button and is whole: either the item's
// text or its beginning with an ellipsis, drawn to its full width and not
// cut off by the arrow.
TEST_P(ControlTextAreasTest, ADropDownsValueShowsWholeAndClearOfItsArrow) {
  for (const tTextAreaDropCase& c : kTextAreaDropCases) {
    SCOPED_TRACE(c.Value);
    const int32_t valueX = 20 + c.Width * c.Percent / 100;
    const int32_t arrow = 20 + c.Width - 1 - kTextAreaArrowButton;
    const tDropDrawing drawing = DrawDropDown(c, true);
    ASSERT_FALSE(drawing.Ink.Empty());
    EXPECT_GE(drawing.Ink.X1, valueX + 2);
    EXPECT_LT(drawing.Ink.X2, arrow - 1);
    // As wide as the same text drawn alone (the faintest edge pixel may
    // blend into the box's ground): not cut.
    EXPECT_GE(drawing.Ink.X2 - drawing.Ink.X1 + 2, drawing.ShownInkWidth) << drawing.Shown << " was cut";
    if (TextAreaWidth(drawing.Font, tString(c.Value)) <= arrow - 2 - (valueX + 5)) {
      EXPECT_EQ(drawing.Shown, c.Value);
    } else {
      // A beginning of the value, then the ellipsis (three bytes in UTF-8),
      // or three full stops where the font has none.
      const std::string& shown = drawing.Shown;
      ASSERT_GE(shown.size(), 3u);
      const std::string kept = shown.substr(0, shown.size() - 3), tail = shown.substr(shown.size() - 3);
      EXPECT_TRUE(tail == "\xE2\x80\xA6" || tail == "...") << shown;
      EXPECT_TRUE(std::string(c.Value).starts_with(kept)) << shown;
    }
  }
}

// The caption starts clear of the control's left edge (the window's border
// is just outside it), where the edit controls start theirs, and ends the
// margin before the value column.
TEST_P(ControlTextAreasTest, ADropDownsCaptionKeepsItsMargins) {
  for (const tTextAreaDropCase& c : kTextAreaDropCases) {
    if (!c.Percent) continue;
    SCOPED_TRACE(c.Caption);
    const int32_t valueX = 20 + c.Width * c.Percent / 100;
    const tDropDrawing drawing = DrawDropDown(c, false);
    ASSERT_FALSE(drawing.Ink.Empty());
    EXPECT_GE(drawing.Ink.X1, 20 + kTextAreaCaptionInset - 1);  // a glyph may reach a pixel left of its place
    EXPECT_LT(drawing.Ink.X2, valueX - kTextAreaMargin);
  }
}

// The language list's size: 263 x 246, 33 languages. Only the rows the
// scrolling counts visible are drawn, so no row is cut by the bottom edge,
// and each is at least as high as a line of its font.
TEST_P(ControlTextAreasTest, AListShowsWholeRowsOnly) {
  tTestCanvas with(kTextAreaCanvasWidth, kTextAreaCanvasHeight),
      without(kTextAreaCanvasWidth, kTextAreaCanvasHeight);
  int32_t lastRowBottom = 0;
  for (tTestCanvas* canvas : {&with, &without}) {
    tListBox list(PackPoint(10, 10), PackPoint(263, 246), TextAreaGraphics(*canvas), false, 8);
    for (int32_t i = 0; i < 33; ++i)
      list.AddItem(tString(canvas == &with ? ("Language " + std::to_string(i)).c_str() : ""), true, false);
    list.SetSelectedIndex(6, false);  // as the language list opens: rows below it
    list.Draw(true);
    EXPECT_GE(list.RowHeight, WrappedLineAdvance(list.RowFont));
    lastRowBottom = 10 + 2 + list.VisibleRows() * list.RowHeight - 1;
    EXPECT_LE(lastRowBottom, 10 + 246 - 1 - 2);
  }
  const tTextAreaInk ink = TextAreaDifference(with, without);
  ASSERT_FALSE(ink.Empty());
  EXPECT_LE(ink.Y2, lastRowBottom);
}

// A list view (the device list's kind, no header) draws the same rows.
TEST_P(ControlTextAreasTest, AListViewShowsWholeRowsOnly) {
  tTestCanvas with(kTextAreaCanvasWidth, kTextAreaCanvasHeight),
      without(kTextAreaCanvasWidth, kTextAreaCanvasHeight);
  int32_t lastRowBottom = 0;
  for (tTestCanvas* canvas : {&with, &without}) {
    tListView view(PackPoint(10, 10), PackPoint(300, 150), TextAreaGraphics(*canvas), false, 8);
    view.AddColumn(0, 0, 280, 0);
    for (int32_t i = 0; i < 20; ++i)
      view.AddCell(0, tString(canvas == &with ? ("Device " + std::to_string(i)).c_str() : ""), true, 0);
    view.Draw(true);
    // Rows start 2 below the top, as in a list box.
    lastRowBottom = 10 + 2 + view.GetVisibleRowCount() * view.RowHeight - 1;
  }
  const tTextAreaInk ink = TextAreaDifference(with, without);
  ASSERT_FALSE(ink.Empty());
  EXPECT_LE(ink.Y2, lastRowBottom);
}

INSTANTIATE_TEST_SUITE_P(Faces, ControlTextAreasTest, ::testing::Values(eFaces::kDemo, eFaces::kNone));

}  // namespace
