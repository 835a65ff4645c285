#pragma once
// Helpers shared by the window base's own files (not for window classes):
// the lock pair every way into a window takes, and the control casts.

#include "kernel/CriticalSection.h"
#include "windows/Control.h"
#include "windows/Window.h"
#include "windows/WindowFactory.h"

// Holds the factory's window-list lock and then the window lock. Every way
// into a window takes both in this order, so a window may create windows
// through the factory whoever called it. A window with a lock of its own
// but no factory still takes the one factory's list lock first: the
// children it builds register there, and taking the list lock under a
// window lock would invert the order. A window with neither (built outside
// the factory) takes nothing.
class tWindowLocks {
public:
  explicit tWindowLocks(const tWindow& window) : list_(ListLockOf(window)), window_(window.WindowLock) {
    if (list_) list_->Enter();
    if (window_) window_->Enter();
  }
  ~tWindowLocks() {
    if (window_) window_->Leave();
    if (list_) list_->Leave();
  }
  tWindowLocks(const tWindowLocks&) = delete;
  tWindowLocks& operator=(const tWindowLocks&) = delete;

private:
  static tCriticalSection* ListLockOf(const tWindow& window) {
    // A window made without a factory's lock (a page's own window) is still
    // drawn by the group manager under the global list lock, so an event
    // delivered from another task takes that lock too.
    if (window.Factory) return &window.Factory->WindowListLock;
    return &tWindowFactory::Global().WindowListLock;
  }
  tCriticalSection* list_;
  tCriticalSection* window_;
};

inline tSelectableControl* AsSelectable(const tRef<tControl>& control) {
  return control && control->Selectable ? dynamic_cast<tSelectableControl*>(control.Get()) : nullptr;
}

inline tEnterableControl* AsEnterable(const tRef<tControl>& control) {
  return control && control->Enterable ? dynamic_cast<tEnterableControl*>(control.Get()) : nullptr;
}
