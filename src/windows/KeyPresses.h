#pragma once
// tKeyPresses: which of ENTER, EXIT and PAGES a window saw pressed. Windows
// act on these keys as they come up, but the alarm window above a page
// takes exactly these keys and acts on the press. The group manager keeps
// the release of such a press from the windows below once the alarm has
// gone; a page that keeps its presses here also acts only on a release
// whose press it had (the release of the key that opened it, say), so
// acknowledging an alarm never stores a waypoint or leaves a mode on the
// page below it.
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
