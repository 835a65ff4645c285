#pragma once
// The least of the window base that the event generator's notification
// needs until the window framework is built here: the event side of a
// window (its interest list, its active flag, the shared window lock) and
// its membership of the event generator's listener table.
//
// Windows are counted arena objects held through tRef<tWindow>. Every field
// here is guarded by *WindowLock (when set); the listener table by the
// event generator's lock.

#include <cstdint>

#include "kernel/ResourceID.h"

class tCriticalSection;

class tWindow : public tResourceObject {
public:
  tWindow() = default;
  // Leaves the event generator's listener table before anything of the
  // window is destroyed, so that no notification can reach a dying window.
  ~tWindow() override;

  // Under the window lock: joins the event generator's listeners when the
  // window is interested in any event, then marks it active.
  void Activate();
  void Open() { Activate(); }
  // Under the window lock: leaves the listeners and clears the active flag.
  void Deactivate();

  // Called with the window lock held for each event of the interest list.
  virtual void OnEvent(int32_t event) {}

  // Under the window's lock, hands the event to an active window.
  static void NotifyEvent(tWindow* window, int32_t event);

  int16_t InterestCount = 0;
  const int32_t* InterestList = nullptr;  // InterestCount event numbers (a static array)
  uint8_t Active = 0;
  tCriticalSection* WindowLock = nullptr;  // the window factory's lock, shared by all windows
};
