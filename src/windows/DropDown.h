#pragma once
// The drop-downs: tDrop draws the closed box with its caption and arrow
// button; tDropDownBox opens a list of texts (an embedded tListBox) and
// tDropDownSymbols a grid of images. ENTER opens one for editing, the arrow
// keys move the highlight, and EndEdit (EXIT) puts the value back.
//
// Thread ownership: driven by their window's code under the window lock.

#include <cstdint>
#include <vector>

#include "windows/ListBox.h"

class tDrop : public tEnterableControl {
public:
  tDrop(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, uint8_t option);

  void Draw(bool focused) override;
  // Slot 23: the open list or grid; slot 24: the value inside the closed box.
  virtual void DrawList(bool focused) = 0;
  virtual void DrawValue(int16_t top, int16_t centreY, uint32_t valueTopLeft, bool focused) = 0;

  // The width the closed box leaves its caption: from the caption's inset to
  // a margin short of the value column. A wider caption ends in an ellipsis.
  int16_t CaptionRoom() const;

  uint8_t Option = 0;
  uint8_t CaptionRightAligned = 0;
  int16_t SavedIndex = 0;

protected:
  // The target canvas's size, or the screen's when there is none.
  tShortPair CanvasSize() const;
};

class tDropDownBox : public tDrop {
public:
  tDropDownBox(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, uint8_t option);

  int32_t GetKind() const override { return kControlDropDownBox; }
  void OnResize() override { LayoutList(); }
  void SetAutoSize(bool on) override;
  void DrawHelpText() override;
  void SetHelpText(const tString& text) override;
  bool OnDownKey(bool pressed) override { return List.OnDownKey(pressed); }
  bool OnUpKey(bool pressed) override { return List.OnUpKey(pressed); }
  bool OnLeftKey(bool pressed) override { return false; }
  bool OnRightKey(bool pressed) override { return false; }
  void BeginEdit(bool start) override;
  void EndEdit() override;
  void SetCaptionWidthPercent(int32_t percent) override;
  void DrawList(bool focused) override;
  void DrawValue(int16_t top, int16_t centreY, uint32_t valueTopLeft, bool focused) override;

  // Both answer the item's index, or -1 when the list is full.
  int16_t AddItem(const tString& text, const tString& helpText);
  int16_t AddItemEx(const tString& text, const tString& secondText, const tString& helpText);
  void Clear();
  void SelectItem(int16_t index) { List.SetSelectedIndex(index, true); }
  int16_t GetSelectedIndex() const { return List.GetSelectedIndex(); }
  int16_t GetItemCount() const { return List.GetItemCount(); }
  tString GetSelectedText() const { return List.GetSelectedText(); }
  tString GetSelectedSecondText() const { return List.GetSelectedSecondText(); }
  void SetListFont(int32_t font);
  void SetHorizontalScroll(bool on);
  const tString& GetHelpLine() const { return Editing ? List.GetHelpLine() : HelpText; }
  // Places the open list below, above or in the larger space.
  void LayoutList();
  // The width of the widest item text in the list font, and the room the
  // closed box leaves its value between the caption column and the arrow.
  int16_t WidestItemWidth() const;
  int16_t ValueRoom() const;
  // The value as the closed box shows it: shortened with an ellipsis when
  // it is wider than the room.
  tString ShownValue() const;

  tListBox List;
  int32_t ListFont = 0;
};

class tDropDownSymbols : public tDrop {
public:
  // Image numbers: no symbol yet, and the answer of a failed SelectSymbol.
  static constexpr int32_t kNoSymbol = 20000;
  static constexpr int32_t kSymbolNotFound = 10000;

  tDropDownSymbols(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, int16_t columns,
                   int16_t rows, int32_t languageFlag, int16_t cellWidth, int16_t cellHeight);

  int32_t GetKind() const override { return kControlDropDownSymbols; }
  void OnResize() override { LayoutGrid(); }
  // Slot 25.
  virtual void Relayout() { LayoutGrid(); }
  void DrawHelpText() override;
  bool OnDownKey(bool pressed) override;
  bool OnUpKey(bool pressed) override;
  bool OnLeftKey(bool pressed) override;
  bool OnRightKey(bool pressed) override;
  void BeginEdit(bool start) override;
  void EndEdit() override;
  void DrawList(bool focused) override;
  void DrawValue(int16_t top, int16_t centreY, uint32_t valueTopLeft, bool focused) override;

  void SelectSymbol(int32_t key);
  int32_t GetSelectedSymbol() const { return SelectedSymbol; }
  void SetSymbol(int16_t column, int16_t row, int32_t image);
  void SelectCell(int16_t column, int16_t row);
  int32_t GetSymbolAt(int16_t column, int16_t row) const;
  void LayoutGrid();

  int16_t Columns = 0;
  int16_t Rows = 0;
  int16_t SelectedRow = 0;
  int16_t SelectedColumn = 0;
  std::vector<int32_t> Symbols;
  int32_t SelectedSymbol = kNoSymbol;
  // The open grid; all zero when it fits nowhere.
  int16_t GridX = 0, GridY = 0, GridWidth = 0, GridHeight = 0;
  int32_t SavedSymbol = kNoSymbol;
  int32_t LanguageFlag = 0;
  int16_t CellWidth = -1;
  int16_t CellHeight = -1;
  int16_t LargestImage = -1;

private:
  bool Empty() const { return Columns <= 0 || Rows <= 0; }
  bool Holds(int32_t image) const;
  // Moves the selection by whole cells, wrapping, and takes the cell's symbol.
  bool Move(bool pressed, int16_t dColumn, int16_t dRow);
};
