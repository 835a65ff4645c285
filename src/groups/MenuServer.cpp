/*
 * Keeps one process-wide state of open menus, line lists and pop-up data, which the static methods
 * read and change under a recursive lock held by tHold. Opening a menu pushes its number and posts
 * a window request; closing pops it and brings back the position saved for the menu below. Lines
 * enter the two lists already sorted, so readers just copy them from the head. Window handles
 * taken out of the state are moved to locals that outlive the lock, so a last release runs outside
 * it unless the caller holds the lock too.
 */
#include "groups/MenuServer.h"

#include "groups/InterfaceGroupManager.h"
#include "kernel/CriticalSection.h"
#include "windows/Window.h"

namespace {

// The pop-up lines a test reader looks through.
constexpr int32_t kMaxCopied = 64;

// A node of a line list. The list owns its nodes through the next links
// and the head; the previous link is a plain pointer so that no cycle of
// counted handles keeps a cleared list alive.
struct tMenuLineNode {
  tMenuLine Line;
  tMenuLineNode* Previous = nullptr;
  tRef<tMenuLineNode> Next;
};

// Lines stay in ascending Order, and head_ and tail_ are both null exactly when the list is empty.
// The class does no locking itself; callers hold the server lock.
class tMenuLineList {
public:
  ~tMenuLineList() { Clear(); }

  // A new line goes in front of the first line of greater or equal order,
  // unless that line or an earlier one is the same line; separators may
  // repeat.
  void Insert(const tMenuLine& line) {
    tMenuLineNode* at = head_.Get();
    for (; at; at = at->Next.Get()) {
      const bool same = at->Line.Group == line.Group && at->Line.ItemId == line.ItemId;
      // The first line of equal order stops the search too, so among equals the newest comes
      // first: with orders 10, 20, 20, a new 20 lands at index 1.
      if (at->Line.Order >= line.Order) {
        if (same) return;
        break;
      }
      if (same && line.ItemId != kSeparator) return;
    }
    tRef<tMenuLineNode> node = tRef<tMenuLineNode>::New();
    if (!node) return;
    node->Line = line;
    if (!at) {
      node->Previous = tail_;
      if (tail_)
        tail_->Next = node;
      else
        head_ = node;
      tail_ = node.Get();
    } else if (at->Previous) {
      tMenuLineNode* before = at->Previous;
      node->Previous = before;
      // The new node must take over the handle to its successor before the predecessor's link is
      // overwritten; otherwise the rest of the list would lose its owner and be freed.
      node->Next = before->Next;
      at->Previous = node.Get();
      before->Next = node;
    } else {
      node->Next = head_;
      at->Previous = node.Get();
      head_ = node;
    }
    ++count_;
  }

  // From the tail, so that each node goes with its last handle in turn and
  // no long chain of releases runs at once.
  void Clear() {
    while (tail_) {
      // Read the previous link first: dropping the handle below destroys the tail node.
      tMenuLineNode* before = tail_->Previous;
      if (before)
        before->Next = nullptr;
      else
        head_ = nullptr;
      tail_ = before;
    }
    count_ = 0;
  }

  int16_t Count() const { return count_; }

  int32_t Copy(tMenuLine* lines, int32_t max) const {
    int32_t n = 0;
    for (tMenuLineNode* at = head_.Get(); at && n < max; at = at->Next.Get()) lines[n++] = at->Line;
    return n;
  }

private:
  static constexpr int32_t kSeparator = 35;
  int16_t count_ = 0;
  tRef<tMenuLineNode> head_;
  tMenuLineNode* tail_ = nullptr;
};

struct tMenuServerState {
  tCriticalSection Lock{4900, "ComponentServer"};
  tMenuLineList ContextLines;
  tMenuLineList PopupLines;
  const void* PopupItems = nullptr;
  tRef<tWindow> PopupOwner;
  int16_t WidestLine[kMeasuredMenus] = {};
  tString PopupTitle;
  int16_t Depth = 0;
  int32_t Menus[kMenuStackDepth] = {};
  int16_t CurrentY = 0;
  int16_t SavedY[kMenuStackDepth] = {};
  int16_t CurrentX = 0;
  int16_t SavedX[kMenuStackDepth] = {};
  uint8_t NoteFlag = 1;
  tString NoteText;
  uint8_t Editing = 0;
  int32_t PopupValue = 0;

  // The member initialisers leave Menus at 0, which is a valid menu number, so Reset runs here as
  // well to fill the stack with kNoMenu.
  tMenuServerState() { Reset(); }
  void Reset() {
    ContextLines.Clear();
    PopupLines.Clear();
    PopupItems = nullptr;
    PopupOwner = nullptr;
    for (int16_t& w : WidestLine) w = 0;
    PopupTitle = tString();
    Depth = 0;
    for (int32_t& m : Menus) m = kNoMenu;
    CurrentX = CurrentY = 0;
    for (int32_t i = 0; i < kMenuStackDepth; ++i) SavedX[i] = SavedY[i] = 0;
    NoteFlag = 1;
    NoteText = tString();
    Editing = 0;
    PopupValue = 0;
  }
};

tMenuServerState& State() {
  static tMenuServerState* state = new tMenuServerState;  // lives to the end of the process
  return *state;
}

// Takes the lock for the scope.
class tHold {
public:
  // The lock is recursive, so a method may run while its caller on the same thread already holds
  // it.
  tHold() : scope_(State().Lock) {}
  tMenuServerState* operator->() const { return &State(); }

private:
  tLockScope scope_;
};

void PostMenuWindow(bool open) {
  tInterfaceGroupManager groupManager;
  if (open)
    groupManager.OpenWindow(kMenuWindow);
  else
    groupManager.CloseWindow(kMenuWindow);
}

}  // namespace

tCriticalSection& tMenuServer::Lock() { return State().Lock; }

// A full stack ignores the call and posts no request, so each open request matches one pushed
// entry. The saved position is zeroed because the slot may hold values of a menu closed earlier.
void tMenuServer::OpenMenu(int32_t menu) {
  tHold s;
  if (s->Depth >= kMenuStackDepth) return;
  s->SavedX[s->Depth] = 0;
  s->SavedY[s->Depth] = 0;
  s->Menus[s->Depth] = menu;
  ++s->Depth;
  PostMenuWindow(true);
}

void tMenuServer::CloseMenu() {
  tRef<tWindow> owner;
  {
    tHold s;
    if (s->Depth > 0) {
      --s->Depth;
      s->Menus[s->Depth] = kNoMenu;
      const bool any = s->Depth > 0;
      // Depth is already lowered here: going from 2 menus to 1 reads slot 0, the position of the
      // menu that is now on top. With no menu left both coordinates become 0.
      s->CurrentX = any ? s->SavedX[s->Depth - 1] : int16_t(0);
      s->CurrentY = any ? s->SavedY[s->Depth - 1] : int16_t(0);
      PostMenuWindow(false);
    }
    // These lists and the owner are dropped even when the stack was already empty.
    s->PopupLines.Clear();
    owner = std::move(s->PopupOwner);
    s->ContextLines.Clear();
  }
  // The owner's last handle may go here: outside the lock.
}

// Posts one close request per open menu. Unlike CloseMenu it leaves the line lists, the pop-up
// owner and the current position as they are. The result is always 0.
int32_t tMenuServer::CloseAllMenus() {
  tHold s;
  while (s->Depth > 0) {
    --s->Depth;
    s->Menus[s->Depth] = kNoMenu;
    PostMenuWindow(false);
  }
  return 0;
}

int32_t tMenuServer::GetTopMenu() {
  tHold s;
  return s->Depth > 0 ? s->Menus[s->Depth - 1] : kNoMenu;
}

void tMenuServer::SetTopMenu(int32_t menu) {
  tHold s;
  if (s->Depth > 0) s->Menus[s->Depth - 1] = menu;
}

int16_t tMenuServer::GetDepth() {
  tHold s;
  return s->Depth;
}

// The value is also stored in the top menu's slot, so that CloseMenu can restore it once a
// sub-menu above has closed.
void tMenuServer::SetMenuX(int16_t x) {
  tHold s;
  s->CurrentX = x;
  if (s->Depth > 0) s->SavedX[s->Depth - 1] = x;
}

void tMenuServer::SetMenuY(int16_t y) {
  tHold s;
  s->CurrentY = y;
  if (s->Depth > 0) s->SavedY[s->Depth - 1] = y;
}

int16_t tMenuServer::GetMenuX() {
  tHold s;
  return s->CurrentX;
}

int16_t tMenuServer::GetMenuY() {
  tHold s;
  return s->CurrentY;
}

int16_t tMenuServer::GetWidestLine(int32_t menu) {
  tHold s;
  return menu >= 0 && menu < kMeasuredMenus ? s->WidestLine[menu] : int16_t(0);
}

void tMenuServer::SetWidestLine(int32_t menu, int16_t width) {
  tHold s;
  if (menu >= 0 && menu < kMeasuredMenus) s->WidestLine[menu] = width;
}

void tMenuServer::AddEntry(const tInt32Pair& line, int16_t order) {
  tHold s;
  s->ContextLines.Insert({line.First, line.Second, order});
}

void tMenuServer::ClearEntries() {
  tHold s;
  s->ContextLines.Clear();
}

void tMenuServer::AddPopupItem(const tInt32Pair& line, int16_t order) {
  tHold s;
  s->PopupLines.Insert({line.First, line.Second, order});
}

void tMenuServer::ClearPopup() {
  tRef<tWindow> owner;
  {
    tHold s;
    s->PopupLines.Clear();
    s->PopupItems = nullptr;
    owner = std::move(s->PopupOwner);
  }
}

void tMenuServer::SetPopupOwner(const void* items, const tRef<tWindow>& owner) {
  // Declared before the hold, so it is destroyed after the lock is released; swapping the two
  // lines would release the old owner under the lock.
  tRef<tWindow> previous;
  tHold s;
  s->PopupItems = items;
  previous = std::move(s->PopupOwner);
  s->PopupOwner = owner;
}

tRef<tWindow> tMenuServer::PopupOwner() {
  tHold s;
  return s->PopupOwner;
}

const void* tMenuServer::PopupItems() {
  tHold s;
  return s->PopupItems;
}

tString tMenuServer::GetPopupTitle() {
  tHold s;
  return s->PopupTitle;
}

void tMenuServer::SetPopupTitle(const tString& title) {
  tHold s;
  s->PopupTitle = title;
}

void tMenuServer::SetPopupValue(int32_t value) {
  tHold s;
  s->PopupValue = value;
}

int32_t tMenuServer::PopupValue() {
  tHold s;
  return s->PopupValue;
}

int32_t tMenuServer::LineCount(eMenuLineList list) {
  tHold s;
  return list == kContextLines ? s->ContextLines.Count() : s->PopupLines.Count();
}

int32_t tMenuServer::CopyLines(eMenuLineList list, tMenuLine* lines, int32_t max) {
  tHold s;
  return (list == kContextLines ? s->ContextLines : s->PopupLines).Copy(lines, max);
}

void tMenuServer::SetContextText(uint8_t flag, const tString& text) {
  tHold s;
  s->NoteFlag = flag;
  s->NoteText = text;
}

void tMenuServer::GetContextText(uint8_t& flag, tString& text) {
  tHold s;
  flag = s->NoteFlag;
  text = s->NoteText;
}

void tMenuServer::SetEditing(uint8_t editing) {
  tHold s;
  s->Editing = editing;
}

uint8_t tMenuServer::IsEditing() {
  tHold s;
  return s->Editing;
}

// Works on a copy of the first 64 lines; an index outside the copied ones gives an item with all
// fields 0.
tPopupItem tMenuServer::PopupItemAt(int32_t index) {
  tHold s;
  tMenuLine lines[kMaxCopied];
  const int32_t n = s->PopupLines.Copy(lines, kMaxCopied);
  return index >= 0 && index < n ? lines[index] : tPopupItem{};
}

// Index 0 is the oldest menu. An index outside the stack gives -1, not the kNoMenu that GetTopMenu
// returns for an empty stack.
int32_t tMenuServer::OpenMenuAt(int32_t index) {
  tHold s;
  return index >= 0 && index < s->Depth ? s->Menus[index] : -1;
}

void tMenuServer::ResetForTest() {
  tRef<tWindow> owner;
  tHold s;
  owner = std::move(s->PopupOwner);
  s->Reset();
}
