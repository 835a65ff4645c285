#pragma once
// tWndCharacterMap {1, 63}: a full-screen page that shows the 256 code
// units of one character set (the high byte) in one font as a 16 x 16
// table, to inspect the fonts and their glyph coverage. UP and DOWN change
// the character set (repeating while held), LEFT and RIGHT the font on
// their release. Nothing in the menus opens it.
//
// Thread ownership: built by the window factory; runs under the window lock
// like every window.

#include <cstdint>

#include "kernel/String.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kCharacterMapWindow{kGroupDialogs, 63};

class tWndCharacterMap : public tWindow {
public:
  static constexpr int32_t kLastFont = 57;
  static constexpr int32_t kNamedFonts = 28;

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);
  explicit tWndCharacterMap(const tWindowCreationRecord& record);

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;

  // The font's name, or its number for a font without one.
  static tString FontName(int32_t fontId);

  uint8_t CharacterSet = 0;
  int32_t FontId = 15;

private:
  tRef<tControl> controls_[2];
  int16_t navigation_[2][4] = {};
};
