#pragma once
// The unit's key codes: what the shell publishes for a key going down or up,
// what the group manager's key table and its per-window repeat entries are
// keyed by, and what a window's hidden key sequences are made of. Every
// floor that names a key uses these, from the window framework up.
//
// Plain constants.

#include <cstdint>

// The unit's key codes (tKeyCode); code 13 has a key-table row but no button.
enum eKeyCode : int32_t {
  kKeyUpArrow = 0,
  kKeyDownArrow = 1,
  kKeyLeftArrow = 2,
  kKeyRightArrow = 3,
  kKeyMenu = 4,
  kKeyExit = 5,
  kKeyEnter = 6,
  kKeyWaypoint = 7,
  kKeyPages = 8,
  kKeyZoomOut = 9,
  kKeyZoomIn = 10,
  kKeyPower = 11,
  kKeyAux = 13,
};
