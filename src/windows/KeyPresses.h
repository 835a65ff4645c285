#pragma once
// tKeyPresses: which of ENTER, EXIT and PAGES a window saw pressed. Windows
// act on these keys as they come up, but the alarm window above a page
// takes exactly these keys and acts on the press: once it has gone, the
// release falls through to the page. A page that keeps its presses here
// acts only on a release whose press it had, so acknowledging an alarm
// never also stores a waypoint or leaves a mode on the page below it.
//
// Thread ownership: the owning window's, under its window lock.

#include <cstdint>

class tKeyPresses {
public:
  enum eKey : uint8_t { kEnter = 1, kExit = 2, kPages = 4 };

  void Pressed(eKey key) { held_ = uint8_t(held_ | key); }
  // True when the key's press came here; the press is used up either way.
  bool Released(eKey key) {
    const bool had = (held_ & key) != 0;
    held_ = uint8_t(held_ & ~key);
    return had;
  }

private:
  uint8_t held_ = 0;
};
