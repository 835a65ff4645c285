#pragma once
// The unit's keys on the skin: one table drives the clickable button
// rectangles and the PC keyboard map. Both end in the key server's
// PublishKeyDown / PublishKeyUp with a unit key code.
//
// Thread ownership: the shell's main (window) thread only.

#include <cstdint>

#include "kernel/KeyCode.h"

// Unit key codes are eKeyCode's; -1 is none.
struct tKeyButtonRow {
  const char* Name;     // null ends the table
  int32_t Id;           // 0 = answers to no PC key
  int32_t UpImage;      // image resource while up, 0 = none
  int32_t DownImage;    // image resource while pressed, 0 = none
  int32_t VirtualKey1;  // the two PC virtual-key codes of this key
  int32_t VirtualKey2;
  int32_t KeyCode;
  int32_t SecondKeyCode;        // -1 = none
  int32_t X, Y, Width, Height;  // in skin (client) coordinates
};

inline constexpr tKeyButtonRow KeyButtonRows[] = {
    // Name          Id    Up    Down  VK1  VK2  Key 2nd  X     Y    W    H
    {"ZOUT", 1032, 1100, 1101, 109, 65, kKeyZoomOut, -1, 1097, 78, 81, 111},
    {"ZIN", 1031, 1102, 1103, 107, 90, kKeyZoomIn, -1, 1179, 78, 65, 111},
    {"PAGES", 1033, 1104, 1105, 80, 112, kKeyPages, -1, 1035, 78, 61, 111},
    {"WAYPOINT", 1038, 0, 0, 88, 114, kKeyWaypoint, -1, 1, 1, 1, 1},
    {"MENU", 1034, 1108, 1109, 77, 113, kKeyMenu, -1, 1035, 384, 104, 78},
    {"EXIT", 1036, 0, 0, 27, 27, kKeyExit, -1, 1, 1, 1, 1},
    {"ENTER", 1035, 1112, 1113, 13, 13, kKeyEnter, -1, 1140, 384, 104, 78},
    {"POWER", 1037, 1114, 1115, 81, 35, kKeyPower, -1, 1175, 622, 61, 59},
    {"UPARROW", 1029, 1116, 1117, 38, 38, kKeyUpArrow, -1, 1105, 190, 69, 62},
    {"DOWNARROW", 1030, 1118, 1119, 40, 40, kKeyDownArrow, -1, 1105, 319, 69, 64},
    {"LEFTARROW", 1027, 1120, 1121, 37, 37, kKeyLeftArrow, -1, 1034, 253, 69, 65},
    {"RIGHTARROW", 1028, 1122, 1123, 39, 39, kKeyRightArrow, -1, 1174, 253, 69, 65},
    {nullptr, 0, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0},
};
inline constexpr int kKeyButtonRowCount = 12;

// Created after the rows: the area over the product label, which takes
// clicks, publishes nothing and shows nothing.
inline constexpr tKeyButtonRow ProductButtonRow = {"PRODUCT", 1047, 0, 0, 32, 32, -1, -1, 710, 460, 210, 165};

// The buttons with their run-time state: a button exists only when the
// window was created in skin mode.
class tKeyButtons {
public:
  static constexpr int kButtonCount = kKeyButtonRowCount + 1;  // rows + PRODUCT

  // Creates the button rectangles (skin mode only, at window creation).
  void CreateKeyButtons();
  bool Created() const { return buttonsCreated_; }

  // The topmost button whose rectangle holds the client point, or -1.
  int ButtonAt(int x, int y) const;
  const tKeyButtonRow& Row(int index) const;
  bool Pressed(int index) const;
  int Captured() const { return captureIndex_; }

  // Mouse on the buttons, client coordinates.
  void MouseDown(int index);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);

  // PC keys, as Win32 virtual-key codes; repeat marks an auto-repeat.
  void KeyDown(int virtualKey, bool repeat);
  void KeyUp(int virtualKey);

  // Set when a button's look changed since the last call.
  bool TakeRedrawNeeded();
  // The buttons whose look changed since the last call, one bit per index.
  uint32_t TakeChangedButtons();

private:
  void Release(int index);
  void SetState(int index, bool pressed);

  bool buttonsCreated_ = false;
  bool buttonPressed_[kButtonCount] = {};
  int captureIndex_ = -1;
  uint32_t changed_ = 0;
};
