#pragma once
// The menu server (package 13): the stack of open menus and the pop-up
// menu's item list with its owner window. Reached only by direct calls.
//
// LEAST VERSION: what the window framework calls until the menu server is
// built here: the pop-up list, its value and owner are kept; opening a menu
// only records its number (no menu window is built yet), and closing them
// all forgets those. Any task; the state has a lock of its own.

#include <cstdint>

#include "kernel/Ref.h"

class tWindow;

// One pop-up item: {group, item id} of its menu-line window and a value.
struct tPopupItem {
  int32_t Group = 0;
  int32_t ItemId = 0;
  int32_t Value = 0;
};

class tMenuServer {
public:
  // Closes every open menu.
  static void CloseAllMenus();
  // Empties the context-menu line list (none is kept yet).
  static void ClearEntries();
  // Pushes a menu (20 the pop-up menu, 0 the page menu).
  static void OpenMenu(int32_t menu);

  // Empties the pop-up list and drops its owner.
  static void ClearPopup();
  static void AddPopupItem(int32_t group, int32_t itemId, int32_t value);
  // The further int the owner's menu keeps.
  static void SetPopupValue(int32_t value);
  // The item records (the owner's, alive while it is) and the owner, whose
  // OnMenuCommand gets the chosen item.
  static void SetPopupOwner(const void* items, const tRef<tWindow>& owner);
  static tRef<tWindow> PopupOwner();

  // Reads for the tests and the diagnostics: the pop-up list, the value,
  // the menus opened since the last close (oldest first, at most 20).
  static int32_t PopupItemCount();
  static tPopupItem PopupItemAt(int32_t index);
  static int32_t PopupValue();
  static int32_t OpenMenuCount();
  static int32_t OpenMenuAt(int32_t index);
};
