// Numbered events to the windows that listen, and the time-out event 0.

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "events/EventGenerator.h"
#include "events/Messages.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Trace.h"
#include "platform/Thread.h"
#include "windows/Window.h"
#include "windows/WindowFactory.h"

namespace {

constexpr int32_t kEventTimeout = 0;
constexpr int32_t kEventBlink = 1;
constexpr int32_t kEventSonarColumns = 3;
constexpr int32_t kEventGpsSecond = 14;
constexpr int32_t kEventChartFrameDone = 17;
// The events whose ticks are due only while a window listens (bits of the
// listener table's tick events).
constexpr int32_t kTickEventRefresh = 46;
constexpr int32_t kTickEventProcessorFree = 54;

// The keys of the two one-shots differ in their top bit, so a late callback
// of one never ends the other; neither key is 0.
constexpr uint16_t kTickKeyBit = 0x8000;
uint16_t NextOneShotKey(uint16_t key, uint16_t bit) {
  const uint16_t next = uint16_t(((key & 0x7FFF) + 1) & 0x7FFF);
  return uint16_t((next == 0 ? 1 : next) | bit);
}

// The redraw an event asks the group manager for: 2 the full screen, 1
// partial, 0 the dirty windows.
int32_t RedrawLevel(int32_t event) {
  if (event == kEventSonarColumns) return 1;
  if (event == kEventChartFrameDone) return 2;
  return 0;
}

bool Lists(const tWindow& window, int32_t event) {
  for (int32_t i = 0; i < window.InterestCount; ++i)
    if (window.InterestList[i] == event) return true;
  return false;
}

// Which of the events 46 and 54 the window lists; its interest list is
// fixed once it is built.
uint8_t TickEventsOf(const tWindow& window) {
  if (window.InterestList == nullptr) return 0;
  return uint8_t((Lists(window, kTickEventRefresh) ? 1 : 0) |
                 (Lists(window, kTickEventProcessorFree) ? 2 : 0));
}

// Hands the event to a window that lists it; true when it did. The window
// takes its locks itself, in the order of every other way into a window:
// taking the window lock here first would invert it against a task that
// holds the window-list lock and calls the window.
bool Deliver(tWindow& window, int32_t event) { return tWindow::NotifyEvent(&window, event); }

// The window class's name as the source spells it, for the trace.
std::string ClassNameOf(const tWindow& window) {
  const char* mangled = typeid(window).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain != nullptr ? plain : mangled;
  std::free(plain);
  return name;
}

}  // namespace

int32_t tEventGenerator::ListenerSlot(const tWindow* window) const {
  for (int32_t i = 0; i < listenerCount_; ++i)
    if (listeners_[i] == window) return i;
  return -1;
}

void tEventListeners::AddListener(tWindow* window) {
  if (!window) return;
  tEventGenerator& generator = EventGenerator();
  // Worked out now, while the window is whole: a notification later reads
  // the handle count there without touching the window itself.
  const void* block = CountedBlockOf(window);
  const uint8_t tickEvents = TickEventsOf(*window);
  tLockScope lock(generator.Lock);
  // A window opened again is listed once: one slot, one removal.
  if (generator.ListenerSlot(window) >= 0) return;
  if (generator.listenerCount_ >= kListenerCapacity) {
    DebugPrint("EventGenerator: listener table full, window {%d, %d} (%s) hears no events\n",
               window->ResourceId.First, window->ResourceId.Second, ClassNameOf(*window).c_str());
    return;
  }
  generator.listeners_[generator.listenerCount_] = window;
  generator.listenerBlocks_[generator.listenerCount_] = block;
  generator.listenerTickEvents_[generator.listenerCount_] = tickEvents;
  ++generator.listenerCount_;
  // Its events' ticks may now be due sooner.
  if (tickEvents != 0) generator.PublishDueTick();
}

void tEventListeners::RemoveListener(tWindow* window) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  const int32_t slot = generator.ListenerSlot(window);
  if (slot < 0) return;
  const int32_t last = --generator.listenerCount_;
  generator.listeners_[slot] = generator.listeners_[last];
  generator.listenerBlocks_[slot] = generator.listenerBlocks_[last];
  generator.listenerTickEvents_[slot] = generator.listenerTickEvents_[last];
  generator.listeners_[last] = nullptr;
  generator.listenerBlocks_[last] = nullptr;
  generator.listenerTickEvents_[last] = 0;
}

void tEventListeners::NotifyEvent(int32_t event) {
  tEventGenerator& generator = EventGenerator();
  // Windows are never called under the event generator's lock (a window's
  // handler may call back into it from another task): a caller that holds
  // it has the event delivered by the event generator's task instead.
  const tMailAddress own = generator.MailAddress();
  if (generator.Lock.Owner() == CurrentThreadId() && !own.IsNone()) {
    generator.Post(own, tMessageRef(tRef<tMsgEGRedrawEvent>::New(event)));
    return;
  }
  if (event == kEventGpsSecond) {
    {
      tLockScope lock(generator.Lock);
      generator.blinkPhase_ = !generator.blinkPhase_;
    }
    NotifyEvent(kEventBlink);
  }

  // Each copy holds its window with a handle of its own, taken only while
  // other handles still hold it: a window whose last handle went is past
  // saving (its destructor is due and waits for this lock to leave the
  // table), so it is skipped rather than brought back.
  tRef<tWindow> windows[kListenerCapacity];
  int32_t count = 0;
  {
    tLockScope lock(generator.Lock);
    for (int32_t i = 0; i < generator.listenerCount_; ++i)
      if (windows[count].TryHold(generator.listeners_[i], generator.listenerBlocks_[i])) ++count;
  }

  bool redrawAsked = false;
  for (int32_t i = 0; i < count; ++i) {
    if (!Deliver(*windows[i], event) || redrawAsked) continue;
    redrawAsked = true;
    tInterfaceGroupManager().RequestRedraw(RedrawLevel(event));
  }
  // The handles go here, outside the lock: a window may end with them.
}

// A new arm replaces the last one: its callback, still waiting in the
// pulse list, would only be ignored when it came, and every box that is
// drawn again arms anew, so the old ones would fill the list and refuse
// every callback after them.
void tEventGenerator::ArmTimeoutEvent(int32_t ms) {
  tLockScope lock(Lock);
  RemoveDelayedCallback(timeoutSequence_, address_);
  timeoutSequence_ = NextOneShotKey(timeoutSequence_, 0);
  AddDelayedCallback(uint32_t(ms), timeoutSequence_, address_);
  timeoutArmed_ = true;
}

void tEventGenerator::ArmDisplayTestTick(int32_t ms) {
  tLockScope lock(Lock);
  RemoveDelayedCallback(tickSequence_, address_);
  tickSequence_ = NextOneShotKey(tickSequence_, kTickKeyBit);
  AddDelayedCallback(uint32_t(ms), tickSequence_, address_);
  tickArmed_ = true;
}

void tEventGenerator::DisarmDisplayTestTick() {
  tLockScope lock(Lock);
  tickArmed_ = false;
}

void tEventGenerator::DisarmTimeoutEvent() {
  tLockScope lock(Lock);
  // The callback still comes and is ignored.
  timeoutArmed_ = false;
}

void tEventGenerator::OnOwnDelayedCallback(uint16_t key) {
  bool expired = false, ticked = false;
  {
    tLockScope lock(Lock);
    if (timeoutArmed_ && key == timeoutSequence_) {
      timeoutArmed_ = false;
      expired = true;
    }
    if (tickArmed_ && key == tickSequence_) {
      tickArmed_ = false;
      ticked = true;
    }
  }
  if (expired) NotifyEvent(kEventTimeout);
  if (ticked) NotifyEvent(kEventDisplayTestTick);
}
