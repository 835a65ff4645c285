#include "windows/Window.h"

#include "events/EventListeners.h"
#include "kernel/CriticalSection.h"

tWindow::~tWindow() { tEventListeners::RemoveListener(this); }

namespace {
// The window lock, when the window has one; windows share it.
class tWindowLockScope {
public:
  explicit tWindowLockScope(tCriticalSection* lock) : lock_(lock) {
    if (lock_) lock_->Enter();
  }
  ~tWindowLockScope() {
    if (lock_) lock_->Leave();
  }
  tWindowLockScope(const tWindowLockScope&) = delete;
  tWindowLockScope& operator=(const tWindowLockScope&) = delete;

private:
  tCriticalSection* lock_;
};
}  // namespace

void tWindow::Activate() {
  tWindowLockScope lock(WindowLock);
  if (InterestCount > 0) tEventListeners::AddListener(this);
  Active = 1;
}

void tWindow::Deactivate() {
  tWindowLockScope lock(WindowLock);
  tEventListeners::RemoveListener(this);
  Active = 0;
}

void tWindow::NotifyEvent(tWindow* window, int32_t event) {
  if (!window) return;
  tWindowLockScope lock(window->WindowLock);
  if (window->Active) window->OnEvent(event);
}
