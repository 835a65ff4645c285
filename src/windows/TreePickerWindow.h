#pragma once
// tTreePickerWindow: what the full-screen tree pickers share (the data
// source picker and the data item picker): one tree view under the title,
// the zoom keys that open and close the selected group and remember what
// the user gave it, and the one-line menu whose line closes the page.
//
// Thread ownership: a window like every other, on the group manager's task
// under the window lock.

#include <cstdint>
#include <vector>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "windows/FlagArray.h"
#include "windows/Window.h"

class tTreeView;

class tTreePickerWindow : public tWindow {
public:
  tTreeView* Tree() const;

  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnMenuCommand(int32_t item, int32_t action) override;

  // The expanded state the user last gave each item, by item id, so that a
  // rebuilt tree opens the same groups.
  tFlagArray ExpandedFlags;

protected:
  using tWindow::tWindow;
  ~tTreePickerWindow() override;

  // Makes the page's one control: the tree below a title of titleHeight,
  // within the page's margins, in the frame style given.
  tTreeView* CreateTree(int16_t titleHeight, int32_t frameStyle);
  // Adds an item to the tree and its entry to entries, so that entry n
  // stays the entry of item n: an item the tree refuses (its parent
  // unknown, the tree full) or numbers otherwise is left out of both. The
  // item's id, or -1.
  template <class Entry>
  int32_t AddTreeItem(std::vector<Entry>& entries, const tString& text, int32_t parent, bool root,
                      uint8_t value, uint8_t state, bool expanded, const Entry& entry) {
    const int32_t id = AddNumberedItem(int32_t(entries.size()), text, parent, root, value, state, expanded);
    if (id >= 0) entries.push_back(entry);
    return id;
  }
  // Remembers the selected item's expanded state; an empty tree has no
  // selected item and changes nothing.
  void StoreExpandedFlag();

  tRef<tControl> controls_[1];
  int16_t navigation_[1][4] = {{-1, -1, -1, -1}};

private:
  // Adds the item when the tree gives it the id next; else -1.
  int32_t AddNumberedItem(int32_t next, const tString& text, int32_t parent, bool root, uint8_t value,
                          uint8_t state, bool expanded);
  void ZoomKey(bool pressed, bool expand);
};
