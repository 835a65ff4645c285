#pragma once
// tListView: the multi-column list of the table pages (waypoints, routes,
// trails, NMEA 2000 devices, diagnostics): an optional caption line, a
// header of column titles, rows of text or image cells, a selection bar
// moved by UP and DOWN with acceleration, LEFT and RIGHT scrolling, and
// scroll bars that show only when the content does not fit.
//
// Thread ownership: driven by its window's code under the window lock.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "windows/Control.h"
#include "windows/ScrollBar.h"

struct tListTextCell {
  tString Text;
  // 0 draws the text greyed.
  uint8_t Plain = 1;
  // 0: the column's font.
  int32_t FontId = 0;
  // A cell of column 0 whose text runs on across the row's other columns,
  // which hold nothing in that row (AddRowCell).
  uint8_t WholeRow = 0;
};

struct tListImageCell {
  int32_t ImageIndex = 0;
  int32_t ImageSet = 0;
};

struct tListColumn {
  tString Title;
  int16_t Left = 0;
  int16_t Right = 0;
  // 0 text, anything else image.
  int32_t Type = 0;
  // Row r of the column is its r-th cell; arrays keep a row's lookup O(1).
  std::vector<tListTextCell> TextCells;
  std::vector<tListImageCell> ImageCells;
  int32_t FontId = 0;
  int32_t SecondFontValue = 0;
};

class tListView : public tEnterableControl {
public:
  tListView(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool captionOnTop,
            int32_t listBoxStyle);

  int32_t GetKind() const override { return kControlListView; }
  void Draw(bool focused) override;
  void DrawHelpText() override;
  bool OnDownKey(bool pressed) override { return StepRows(true, pressed); }
  bool OnUpKey(bool pressed) override { return StepRows(false, pressed); }
  bool OnLeftKey(bool pressed) override;
  bool OnRightKey(bool pressed) override;
  void BeginEdit(bool start) override;
  void EndEdit() override;

  // The width a column needs to show title whole in the header line.
  static int16_t TitleWidth(const tString& title);
  // The pixels the header gives the column's title, unscrolled: to the
  // column's right end, clipped at the list's inner right edge, up to which
  // the last column's (and an untitled column's) title runs.
  int16_t TitleRoom(int32_t column) const;
  void AddColumn(int32_t type, int16_t left, int16_t right, int32_t font);
  void SetColumnTitle(int32_t column, const tString& text);
  void SetColumnFont(int32_t column, int32_t font);
  // Cells go to existing columns only; a cell of column 0 starts a row.
  void AddCell(int32_t column, const tString& text, bool plain, int32_t font);
  // A row of one text drawn across all its columns (a note among the rows,
  // wider than the first column): the other text columns get empty cells.
  void AddRowCell(const tString& text, bool plain, int32_t font);
  void AddValueCell(int32_t column, int32_t imageSet, int32_t imageIndex);
  // Replaces the text of the cell shown in that visible row.
  void SetCellText(int32_t column, int32_t visibleRow, const tString& text);
  void ClearRows();
  void Clear();
  void ClearColumns();

  int32_t GetRowCount() const { return RowCount; }
  int32_t GetVisibleRowCount() const;
  int32_t GetShownRowCount() const { return std::min(GetRowCount(), GetVisibleRowCount()); }
  int32_t GetSelectedIndex() const { return SelectedRow; }
  bool GetCellText(int32_t column, int32_t visibleRow, tString& text) const;
  void ScrollToRow(int32_t row, bool centre);
  void SetFirstVisibleRow(int32_t row);
  void SetHorizontalScroll(bool on);
  void LayoutBars();

  tScrollBar VerticalBar;
  tScrollBar HorizontalBar;
  std::vector<tListColumn> Columns;
  int32_t FirstVisibleRow = 0;
  int32_t SelectedRow = 0;
  int32_t EditStartRow = 0;
  int16_t DownRepeats = 0;
  int16_t UpRepeats = 0;
  int32_t Step = 1;
  int16_t ScrollOffset = 0;
  int32_t RowCount = 0;
  int16_t TotalWidth = 0;
  int16_t RowHeight = 0;
  int16_t HeaderHeight = 0;
  int16_t LargestTextHeight = 0;
  uint8_t CaptionOnTop = 0;
  uint8_t HeaderShown = 0;
  uint8_t SelectionBar = 1;
  uint8_t KeyAcceleration = 1;
  uint8_t FocusBox = 0;
  uint8_t VerticalScrolling = 1;
  uint8_t HorizontalScrolling = 1;
  int32_t ListBoxStyle = 0;

private:
  bool StepRows(bool down, bool pressed);
  void GrowHeights(int32_t font);
  bool ValidColumn(int32_t column) const { return column >= 0 && column < int32_t(Columns.size()); }
  int16_t ListTop() const { return int16_t(Y1 + (CaptionOnTop ? CaptionLineHeight() : 0)); }
  int16_t RowsTop() const;
};

// Draws the caption line of a list-like control (list view, tree view, view
// box) and answers where the list area starts.
int16_t DrawListCaptionLine(tEnterableControl& control, bool focused);
