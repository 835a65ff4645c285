#pragma once
// tWndMenu: the window of one open menu, {1, 0}, a column of menu lines
// (tWndMenuItem windows, {4, item id}) on the 800 x 480 screen. When opened
// it reads which menu is on top of the menu server's stack, builds one line
// per entry of the stored menu definition or of the menu server's context or
// pop-up list, measures, places and sizes itself, then forwards every key to
// its selected line, moves the selection with UP and DOWN and draws its frame
// and lines. It talks to its lines only through the window factory's
// commands.
//
// Thread ownership: the group manager's task under the window lock; the
// build holds the menu server's lock while the lines open.

#include <cstdint>

#include "kernel/String.h"
#include "windows/Window.h"
#include "windows/WindowKey.h"

inline constexpr int32_t kMaxMenuLines = 30;

class tWndMenu : public tWindow {
public:
  // One line of the menu.
  struct tLineRecord {
    uint8_t Failed = 0;
    tWindowKey Key;
    tInt32Pair Pair;
  };

  explicit tWndMenu(const tWindowCreationRecord& record);
  ~tWndMenu() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void OnPagesKey(bool pressed) override;
  void OnMenuKey(bool pressed) override;
  void OnPowerKey(bool pressed) override {}
  void OnOptionsChanged() override;
  void EnableKeyRepeat() override;
  void OnOpen() override;
  void Draw() override;
  void DrawFrame(bool filled, int32_t second, int16_t bottom, int32_t fourth, bool tabHeader, int16_t tabX,
                 int16_t tabWidth, bool tabSelected) override;

  // Moves the selection by step (-1 or +1), wrapping and skipping
  // separators.
  void MoveSelection(int32_t step);

  // Fields, in the unit's order.
  int16_t Selection = 0;
  int16_t LineCount = 0;
  tLineRecord Lines[kMaxMenuLines];
  uint8_t KeyPressed = 0;
  uint8_t FullRedraw = 0;
  int16_t PreviousSelection = -1;
  int16_t TopMargin = 2;
  uint8_t NoteFlag = 0;
  tString Note;

private:
  // Sends a command to the selected line.
  void ToSelected(int32_t command);
  void ToLine(int32_t index, int32_t command, int32_t a = 0, int32_t b = 0);
  bool IsSeparator(int32_t index) const;
  // The line's pair from the stored definition or the list.
  void Build(int32_t menu);
  // Which line menu 1 selects first.
  int32_t PreferredLine() const;
};
