#include "windows/Window.h"

#include "events/EventListeners.h"
#include "kernel/CriticalSection.h"

tWindow::~tWindow() { tEventListeners::RemoveListener(this); }

void tWindow::Activate() {
  if (InterestCount > 0) tEventListeners::AddListener(this);
  Active = 1;
}

void tWindow::Deactivate() {
  tEventListeners::RemoveListener(this);
  Active = 0;
}

void tWindow::NotifyEvent(tWindow* window, int32_t event) {
  if (!window) return;
  if (window->WindowLock) window->WindowLock->Enter();
  if (window->Active) window->OnEvent(event);
  if (window->WindowLock) window->WindowLock->Leave();
}
