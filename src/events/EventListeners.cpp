// LEAST VERSION of the listener table (see EventListeners.h).

#include "events/EventListeners.h"

#include "kernel/CriticalSection.h"

namespace {

constexpr int32_t kListenerCapacity = 45;

tCriticalSection ListenerLock{5500, "ComponentServer"};
tWindow* Listeners[kListenerCapacity] = {};
int32_t ListenerCount = 0;

}  // namespace

void AddListener(tWindow* window) {
  if (!window) return;
  tLockScope lock(ListenerLock);
  for (int32_t i = 0; i < ListenerCount; ++i)
    if (Listeners[i] == window) return;
  // With 45 windows listed, a further one is not added and the caller is not told.
  if (ListenerCount < kListenerCapacity) Listeners[ListenerCount++] = window;
}

void RemoveListener(tWindow* window) {
  tLockScope lock(ListenerLock);
  for (int32_t i = 0; i < ListenerCount; ++i)
    if (Listeners[i] == window) {
      // The last window fills the gap, which keeps the used slots packed but changes their order:
      // removing A from A, B, C leaves C, B. If the window is itself the last, it is copied onto
      // itself and then cleared.
      Listeners[i] = Listeners[--ListenerCount];
      Listeners[ListenerCount] = nullptr;
      return;
    }
}

void NotifyEvent(int32_t) {}
