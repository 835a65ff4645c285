#pragma once
// The least of the group manager (package 10) that the start-up and the shell
// need until the group manager itself is built here: the start mode, the
// full-redraw request and the shutdown request.
//
// Thread ownership: SetStartMode runs before any task exists; RequestRedraw
// may be called from any task; ShutDown is called without the kernel lock,
// since saving and flushing take the data-storage and device locks, which
// come before the kernel lock.

#include <cstdint>

class tGroupManager {
public:
  // The one state object.
  static tGroupManager& Global();
  // LEAST VERSION until pages are opened here: set once the first page is
  // open, which never happens yet, so no alarm shows.
  uint8_t AlarmsAllowed() const { return 0; }

  // 0 normal, 1 "TEST", 2 "LCDTEST", 3 "TUNINGTEST".
  static void SetStartMode(int32_t mode);
  static int32_t StartMode();

  // Level 2 asks for a full redraw, whose frame is presented to the shell.
  // Until pages are composed here, the hook (the shell's present of the
  // frame it shows) stands for that frame.
  static void RequestRedraw(int32_t level);
  using tRedrawHook = void (*)(int32_t level);
  static void SetRedrawHook(tRedrawHook hook);

  // What the handler of tMsgGMShutDown does: save and enter shutdown mode,
  // which sets ShuttingDown. The shell's close and Exit come here.
  static void ShutDown();
};
