#pragma once
// tTreeView: the expandable tree of the pages that choose among grouped
// items (NMEA 2000 devices and data sources, files, settings). Rows are the
// items in pre-order through expanded parents, indented by level with
// dotted connectors and plus and minus boxes; RIGHT and LEFT expand and
// collapse; ENTER marks leaves as radio choices or as check marks up to a
// limit.
//
// Thread ownership: driven by its window's code under the window lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "windows/Control.h"
#include "windows/ScrollBar.h"

struct tTreeItem {
  tString Text;
  uint8_t Expanded = 0;
  uint8_t State = 0;
  uint8_t UserValue = 0;
  int32_t Id = 0;
  tTreeItem* Parent = nullptr;
  std::vector<tTreeItem*> Children;
};

class tTreeView : public tEnterableControl {
public:
  // Check modes.
  static constexpr int32_t kRadio = 0;
  static constexpr int32_t kCheckMarks = 1;
  static constexpr int32_t kNoMarks = 2;
  // Ids and counters are 16-bit: AddItem refuses items past this.
  static constexpr int32_t kMaxItems = 32767;

  tTreeView(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool captionOnTop,
            int32_t listBoxStyle);

  int32_t GetKind() const override { return kControlTreeView; }
  void Draw(bool focused) override;
  bool Select(bool pressed) override;
  void DrawHelpText() override;
  bool OnDownKey(bool pressed) override { return StepRows(true, pressed); }
  bool OnUpKey(bool pressed) override { return StepRows(false, pressed); }
  bool OnLeftKey(bool pressed) override { return pressed ? Collapse() : ReleaseSideways(); }
  bool OnRightKey(bool pressed) override { return pressed ? Expand() : ReleaseSideways(); }
  void BeginEdit(bool start) override;
  void EndEdit() override;
  bool EnterSelects() override;
  // Slots 23 and 24: the RIGHT and LEFT actions.
  virtual bool Expand();
  virtual bool Collapse();

  // The new item's id, or -1 when the parent is unknown or the tree full.
  int32_t AddItem(const tString& text, int32_t parentId, bool root, uint8_t userValue, uint8_t state,
                  bool expanded, bool sorted);
  // The item's children take its place among its siblings.
  void RemoveItem(int32_t id);
  void Clear();
  void SetItemFont(int32_t font);
  void SetFirstVisibleRow(int32_t row);
  void SelectItem(int32_t id, bool centre);
  void ScrollToRow(int32_t row, bool centre);
  int32_t GetSelectedItemId() const;
  uint8_t GetSelectedItemState() const;
  bool IsSelectedItemExpanded() const;
  uint8_t GetItemValue(int32_t id) const;
  bool GetParentId(int32_t id, int32_t& parentId) const;
  int32_t GetChildCount(int32_t id, bool all) const;
  void SetItemState(int32_t id, uint8_t state);
  void SetCheckMode(int32_t mode) { CheckMode = mode; }
  void SetCheckLimit(int16_t limit) { CheckLimit = limit; }
  int32_t GetVisibleRowCount() const;
  void LayoutBars();
  // The items of the rows, top to bottom.
  const std::vector<tTreeItem*>& Rows() const { return rows_; }

  tScrollBar VerticalBar;
  tScrollBar HorizontalBar;
  int16_t DownHold = 0;
  int16_t UpHold = 0;
  int16_t Step = 1;
  std::vector<tTreeItem*> RootItems;
  tTreeItem* Current = nullptr;
  int16_t FirstRow = 0;
  int16_t EditStartRow = 0;
  int16_t SelectedRow = 0;
  int16_t ScrollOffset = 0;
  int16_t CheckLimit = 0;
  int16_t MarkedCount = 0;
  int16_t NextId = 0;
  int16_t ItemCount = 0;
  int16_t ShownCount = 0;
  int16_t TotalWidth = 0;
  uint8_t CaptionOnTop = 0;
  int32_t ItemFont = 0;
  int16_t RowHeight = 0;
  int32_t ListBoxStyle = 0;
  uint8_t VerticalScrolling = 1;
  uint8_t HorizontalScrolling = 1;
  tString MarkedText;
  int32_t CheckMode = kRadio;

private:
  tTreeItem* Find(int32_t id) const;
  tTreeItem* SelectedItem() const;
  void Recount();
  bool StepRows(bool down, bool pressed);
  bool ReleaseSideways();
  int16_t ListTop() const { return int16_t(Y1 + (CaptionOnTop ? CaptionLineHeight() : 0)); }
  void DrawConnectors(const tTreeItem& item, int32_t depth, int32_t innerLeft, int32_t top, int32_t bottom);
  std::vector<std::unique_ptr<tTreeItem>> items_;
  std::vector<tTreeItem*> rows_;
};
