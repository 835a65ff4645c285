#pragma once
// The event generator's listener side, for windows: the operations a window
// calls when it opens, deactivates or goes, and the notification itself.
// Small on purpose: the window floor includes it without the event
// generator's state object (tEventGenerator derives from tEventListeners, so
// tEventGenerator::NotifyEvent names the same operation).
//
// The table holds at most 45 raw window pointers under the event
// generator's lock. A notification copies the windows that handles still
// hold, each with a handle of its own, and calls them after leaving that
// lock; a window whose last handle went is skipped, never revived. A window
// leaves the table when it is deactivated, which its last registration
// going does (the unit closed it), and in its destructor at the latest.

#include <cstdint>

class tWindow;

class tEventListeners {
public:
  static constexpr int32_t kListenerCapacity = 45;

  // Appends the window while fewer than 45 listen (a listed window stays
  // listed once); a refused window is traced by its id and class and
  // hears nothing.
  static void AddListener(tWindow* window);
  // Removes the window's first slot; the last listener moves into it.
  // Nothing happens for a window that does not listen.
  static void RemoveListener(tWindow* window);
  // Any thread, without the event generator's lock: every listener whose
  // interest list holds the event gets tWindow::NotifyEvent, then the group
  // manager one redraw request (level 1 for event 3, 2 for 17, else 0).
  // Event 14 first inverts the blink phase and notifies event 1.
  static void NotifyEvent(int32_t event);
};
