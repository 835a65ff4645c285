/*
 * Builds a page around a single tree and keeps the tree's item ids equal to positions in the
 * caller's entry list. The zoom keys open or close groups, and the resulting state is stored by
 * item id.
 */
#include "windows/TreePickerWindow.h"

#include "windows/TreeView.h"

namespace {

constexpr int16_t kTreePickerMargin = 5;
// "Close": the menu's only line.
constexpr tPopupMenuItem kTreePickerMenu[1] = {{717, 931, 1, 0, 0, 0}};

}  // namespace

tTreePickerWindow::~tTreePickerWindow() {
  // Controls points into this object's own array, which is gone by the time the base destructor
  // runs, so it is cleared here.
  controls_[0] = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tTreeView* tTreePickerWindow::Tree() const { return dynamic_cast<tTreeView*>(controls_[0].Get()); }

tTreeView* tTreePickerWindow::CreateTree(int16_t titleHeight, int32_t frameStyle) {
  tRef<tTreeView> tree = tRef<tTreeView>::New(
      PackPoint(int16_t(X + kTreePickerMargin), int16_t(Y + kTreePickerMargin + titleHeight)),
      PackPoint(int16_t(Width - 2 * kTreePickerMargin),
                int16_t(Height - 2 * kTreePickerMargin - titleHeight)),
      Graphics, false, frameStyle);
  if (!tree) return nullptr;
  controls_[0] = tRef<tControl>(tree);
  Controls = controls_;
  ControlCount = 1;
  Navigation = navigation_;
  Focus = 0;
  return tree.Get();
}

int32_t tTreePickerWindow::AddNumberedItem(int32_t next, const tString& text, int32_t parent, bool root,
                                           uint8_t value, uint8_t state, bool expanded) {
  tTreeView* tree = Tree();
  if (!tree) return -1;
  const int32_t id = tree->AddItem(text, parent, root, value, state, expanded, false);
  if (id < 0) return id;
  // Removed ids are not given out again, so once the tree's numbering runs ahead of next, later
  // items are turned away too until the tree is cleared.
  if (id != next) {
    tree->RemoveItem(id);
    return -1;
  }
  return id;
}

void tTreePickerWindow::StoreExpandedFlag() {
  // An empty tree reports id 0, which is also the first item's id, so it must not reach the flags.
  if (tTreeView* tree = Tree(); tree && !tree->Rows().empty())
    ExpandedFlags.Set(tree->GetSelectedItemId(), tree->IsSelectedItemExpanded() ? 1 : 0);
}

void tTreePickerWindow::ZoomKey(bool pressed, bool expand) {
  tTreeView* tree = Tree();
  if (!tree) return;
  if (!pressed) {
    FlutterGiven = 0;
    return;
  }
  if (expand)
    tree->Expand();
  else
    tree->Collapse();
  OnControlChanged(Focus);
  Redraw();
  // Stored last: Collapse can move the selection to the parent it closes, and that group's state
  // is the one to keep.
  StoreExpandedFlag();
}

void tTreePickerWindow::OnZoomInKey(bool pressed) { ZoomKey(pressed, true); }

void tTreePickerWindow::OnZoomOutKey(bool pressed) { ZoomKey(pressed, false); }

void tTreePickerWindow::ShowContextMenu() { ShowMenu(kTreePickerMenu, 1, 0); }

void tTreePickerWindow::OnMenuCommand(int32_t, int32_t) { Close(); }
