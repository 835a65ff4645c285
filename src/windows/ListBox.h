#pragma once
// tListBox: the scrolling list of the window framework (rows of texts, or a
// grid of cells with images and wrapped texts) with an optional caption
// line, scroll bars that show only when the content does not fit, sorted
// insertion, a help line per item, wrap-around and held-key acceleration;
// and tListItemStore, the block store its items live in. The drop-down box
// embeds a list box as its open list.
//
// Thread ownership: driven by its window's code under the window lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "windows/Control.h"
#include "windows/ScrollBar.h"

// One item of a list: its texts, whether it is drawn normally or greyed,
// and the image a grid cell shows.
struct tListItem {
  tString Text;
  tString SecondText;
  uint8_t Enabled = 1;
  int32_t ImageSet = 0;
  int32_t ImageNumber = kNoImage;

  // Image numbers from this one up are drawn in grid mode; 20000 means none.
  static constexpr int32_t kFirstDrawnImage = 10000;
  static constexpr int32_t kNoImage = 20000;
};

// What AddImageItem appends.
struct tListImageItem {
  tString Text;
  int32_t ImageSet = 0;
  int32_t ImageNumber = tListItem::kNoImage;
  tString HelpLine;
  uint8_t Enabled = 1;
};

// Items in blocks of 128: item i is record i mod 128 of block i / 128. The
// block table grows by half again when full and a block is made on first
// use, so a long list never copies its records to grow.
class tListItemStore {
public:
  static constexpr int32_t kBlockSize = 128;

  int32_t Count() const { return count_; }
  tListItem& At(int32_t index) { return Block(index / kBlockSize)[index % kBlockSize]; }
  const tListItem& At(int32_t index) const { return blocks_[size_t(index / kBlockSize)][index % kBlockSize]; }
  // Later items move up by one.
  void Insert(int32_t position, tListItem item);
  void Clear();
  int32_t BlockTableSize() const { return int32_t(blocks_.size()); }

private:
  tListItem* Block(int32_t block);
  std::vector<std::unique_ptr<tListItem[]>> blocks_;
  int32_t count_ = 0;
};

class tListBox : public tEnterableControl {
public:
  // The item counters are 16-bit: InsertItem refuses items past this.
  static constexpr int32_t kMaxItems = 32767;

  tListBox(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool captionLine,
           int32_t frameStyle);

  int32_t GetKind() const override { return kControlListBox; }
  void Draw(bool focused) override;
  void DrawHelpText() override;
  bool OnDownKey(bool pressed) override;
  bool OnUpKey(bool pressed) override;
  bool OnLeftKey(bool pressed) override;
  bool OnRightKey(bool pressed) override;
  void BeginEdit(bool start) override;
  void EndEdit() override;

  // The position the item took, or -1 when the list is full.
  int16_t InsertItem(const tString& text, const tString& secondText, const tString& helpLine, bool enabled,
                     bool sorted);
  int16_t AddItem(const tString& text, bool enabled, bool sorted) {
    return InsertItem(text, tString(), tString(), enabled, sorted);
  }
  int16_t AddItemWithHelp(const tString& text, const tString& helpLine, bool enabled, bool sorted) {
    return InsertItem(text, tString(), helpLine, enabled, sorted);
  }
  int16_t AddImageItem(const tListImageItem& item);
  void SetItemTexts(int16_t index, const tString& text, const tString& helpLine);
  void Clear();

  int16_t GetItemCount() const { return ItemCount; }
  int16_t GetSelectedIndex() const { return Selected; }
  void SetSelectedIndex(int16_t index, bool centre);
  tString GetSelectedText() const;
  tString GetSelectedSecondText() const;
  tString GetItemText(int16_t index) const;
  const tString& GetHelpLine() const;
  void ScrollTo(int16_t first);
  void ScrollToPixel(int32_t y);

  void SetRowFont(int32_t font);
  void SetTallRows(bool on);
  void SetRowHeight(int16_t height) {
    RowHeight = height;
    LayoutDirty = 1;
  }
  void SetColumnWidth(int16_t width) {
    ColumnWidth = width;
    LayoutDirty = 1;
  }
  void SetVerticalScroll(bool on);
  void SetHorizontalScroll(bool on);

  // Items that fit the box: rows, or whole rows of cells in grid mode.
  int16_t VisibleRows() const;
  // Lays the scroll bars out and clears the dirty byte.
  void Layout();
  // Where the rows start: below the caption line when there is one.
  int16_t RowsTop() const;

  tScrollBar VerticalBar;
  tScrollBar HorizontalBar;
  uint8_t GridMode = 0;
  uint8_t LayoutDirty = 1;
  int16_t DownPresses = 0;
  int16_t UpPresses = 0;
  int16_t Acceleration = 1;
  tListItemStore Items;
  tListItemStore HelpLines;
  int16_t FirstVisible = 0;
  int16_t Selected = 0;
  int16_t Saved = 0;
  int16_t HorizontalOffset = 0;
  int32_t VerticalPixel = 0;
  int32_t VerticalPixelBase = 0;
  int16_t ItemCount = 0;
  uint8_t Wrap = 0;
  int16_t ContentWidth = 0;
  int16_t Columns = 1;
  uint8_t CaptionLine = 0;
  int32_t RowFont = 0;
  int16_t RowHeight = 0;
  int16_t ColumnWidth = 120;
  int32_t FrameStyle = 0;
  uint8_t TallRows = 0;
  uint8_t VerticalScrolling = 1;
  uint8_t HorizontalScrolling = 1;

private:
  // The height the rows may take, with or without a horizontal bar.
  int16_t AvailableHeight(bool horizontalBar) const;
  int16_t GridColumns() const;
  bool StepSelection(bool down, bool pressed);
  void DrawRows(const tRect& inner, int16_t rowsTop, uint32_t selectedFlags, int32_t selectionBox);
  void DrawGrid(const tRect& inner, int16_t rowsTop, uint32_t selectedFlags, int32_t selectionBox);
  void RecomputeRowHeight();
  // The store stays in natural order while every insert was sorted, which
  // lets a sorted insert find its place by halving.
  bool naturalOrder_ = true;
  bool verticalBarShown_ = false;
};
