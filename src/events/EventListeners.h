#pragma once
// LEAST VERSION, until the event generator's listener table is built here:
// the three listener operations that windows call. A window joins the list
// when it opens with an interest in events and leaves it when it
// deactivates or goes away.
//
// Thread ownership: any task; the list has its own lock, which is never held
// while a window is called.

#include <cstdint>

class tWindow;

// Adds the window unless it is listed already (no reference is taken).
void AddListener(tWindow* window);
// Removes the window when it is listed; harmless otherwise.
void RemoveListener(tWindow* window);
// Tells the listeners that an event happened. The least version delivers
// nothing: events reach windows once the event generator is built.
void NotifyEvent(int32_t event);
