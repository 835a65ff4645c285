#pragma once
// The menu server (package 13): the state every open menu shares. A stack of
// up to 20 open menus (menu numbers), where the next sub-menu opens, the
// widest line of each menu, the two line lists windows compose at run time
// (the context menu, menu 0, and the pop-up menu, menu 20), the pop-up's
// owner and item array, the note the chart page attaches to its menu and the
// flag that a menu line is being edited.
//
// It has no task and takes no messages: every operation is a direct call on
// the caller's thread under the server's own recursive lock (4900), so the
// menu window may hold it while its lines, on the same thread, call in
// again. Opening and closing menus posts window requests for {1, 0} to the
// group manager; posting does not wait.

#include <cstdint>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "storage/values/DataIdent.h"

class tCriticalSection;
class tWindow;

inline constexpr int32_t kMenuStackDepth = 20;
inline constexpr int32_t kNoMenu = 1000;
inline constexpr int32_t kContextMenuNumber = 0;
inline constexpr int32_t kMainMenuNumber = 1;
inline constexpr int32_t kPopupMenuNumber = 20;
// Menus 0..27 record their widest line.
inline constexpr int32_t kMeasuredMenus = 28;
// The window of every open menu.
inline constexpr tInt32Pair kMenuWindow{1, 0};

// One line of a line list: the line window's {group, item id} and its order.
struct tMenuLine {
  int32_t Group = 0;
  int32_t ItemId = 0;
  int16_t Order = 0;
};

// Earlier name of a pop-up list entry, kept for the window framework's
// readers.
using tPopupItem = tMenuLine;

// Which line list.
enum eMenuLineList : int32_t {
  kContextLines = 0,
  kPopupLines = 1,
};

class tMenuServer {
public:
  // The lock every operation takes; the menu window holds it while it
  // builds its lines.
  static tCriticalSection& Lock();

  // Menu stack.
  static void OpenMenu(int32_t menu);
  static void CloseMenu();
  static int32_t CloseAllMenus();
  static int32_t GetTopMenu();
  static void SetTopMenu(int32_t menu);
  static int16_t GetDepth();
  static void SetMenuX(int16_t x);
  static void SetMenuY(int16_t y);
  static int16_t GetMenuX();
  static int16_t GetMenuY();

  // Widest line per menu number 0..27; other numbers read 0 and keep
  // nothing.
  static int16_t GetWidestLine(int32_t menu);
  static void SetWidestLine(int32_t menu, int16_t width);

  // Line lists.
  static void AddEntry(const tInt32Pair& line, int16_t order);
  static void ClearEntries();
  static void AddPopupItem(const tInt32Pair& line, int16_t order);
  static void AddPopupItem(int32_t group, int32_t itemId, int32_t order) {
    AddPopupItem(tInt32Pair{group, itemId}, int16_t(order));
  }
  static void ClearPopup();
  static void SetPopupOwner(const void* items, const tRef<tWindow>& owner);
  static tRef<tWindow> PopupOwner();
  static const void* PopupItems();
  static tString GetPopupTitle();
  static void SetPopupTitle(const tString& title);
  // The further value the owner's ShowMenu passed.
  static void SetPopupValue(int32_t value);
  static int32_t PopupValue();
  // Number of lines of a list, and up to max lines in order; answers the
  // number copied.
  static int32_t LineCount(eMenuLineList list);
  static int32_t CopyLines(eMenuLineList list, tMenuLine* lines, int32_t max);

  // Note and editing.
  static void SetContextText(uint8_t flag, const tString& text);
  static void GetContextText(uint8_t& flag, tString& text);
  static void SetEditing(uint8_t editing);
  static uint8_t IsEditing();

  // Readers for the window framework's tests: the pop-up list, the menus
  // open (oldest first).
  static int32_t PopupItemCount() { return LineCount(kPopupLines); }
  static tPopupItem PopupItemAt(int32_t index);
  static int32_t OpenMenuCount() { return GetDepth(); }
  static int32_t OpenMenuAt(int32_t index);

  // Back to the state of a fresh program (tests).
  static void ResetForTest();
};
