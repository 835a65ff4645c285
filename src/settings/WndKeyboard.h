#pragma once
// tWndKeyboard {1, 2114}: the full-screen on-screen keyboard a text edit
// opens on ENTER (and the waypoint pages open directly). The user moves the
// focus over a grid of character keys and function buttons and presses
// ENTER on them; the opener's text and the link's result text follow every
// key, listeners hear event 78 for each change, and the opener's edit ends
// once: on Accept with the typed text (event 80), on Cancel with the text it
// had (event 79). A page may narrow the usable keys to a list of allowed
// characters. tWndNonKeyboard is the variant without the grid: UP and DOWN
// step the character under the cursor through the allowed characters.
//
// Thread ownership: built by the opener on its window's task as a child of
// the opener's window; runs under the window lock like every window. The
// layout choice lives in settings object 155.

#include <array>
#include <cstdint>

#include "windows/MaskEdit.h"
#include "windows/TextEdit.h"
#include "windows/Window.h"

class tHelpText;
class tPackedOptions;

inline constexpr tInt32Pair kKeyboardWindow{kGroupDialogs, 2114};
inline constexpr int32_t kKeyboardChangedEvent = 78;
inline constexpr int32_t kKeyboardCancelledEvent = 79;
inline constexpr int32_t kKeyboardAcceptedEvent = 80;
inline constexpr int32_t kKeyboardLayoutObject = 155;

// One record of the key table: the key's characters in the four modes and
// the grid search's directions; the button and neighbour indices are filled
// in when a window builds its grid (-1 until then).
struct tKeyRecord {
  // QWERTY upper case, QWERTY lower case, alphabetical upper case,
  // alphabetical lower case; a blank means no key.
  char Characters[4] = {' ', ' ', ' ', ' '};
  int16_t Button = -1;
  int16_t Reserved1 = 0;
  int16_t Directions = 0;
  int16_t Reserved2 = 0;
  int16_t Neighbours[4] = {-1, -1, -1, -1};  // left, right, up, down
};
static_assert(sizeof(tKeyRecord) == 20);

enum eKeyDirection : int16_t { kKeyLeft = 1, kKeyRight = 2, kKeyUp = 4, kKeyDown = 8 };
inline constexpr int32_t kKeyRows = 5, kKeyColumns = 10, kKeyRecordCount = kKeyRows * kKeyColumns;
inline constexpr int32_t kCharacterKeyCount = 41;

namespace keyboard_detail {
struct tRowSpec {
  int32_t FirstColumn;
  const char* Qwerty;
  const char* Alphabetical;
  int16_t Directions[10];
};
inline constexpr tRowSpec kRows[kKeyRows] = {
    {3, ",.*-+", ",.*-+", {10, 11, 11, 11, 9}},
    {0, "1234567890", "1234567890", {11, 11, 15, 15, 15, 15, 15, 15, 11, 11}},
    {0, "QWERTYUIOP", "ABCDEFGHIJ", {15, 15, 15, 15, 15, 15, 15, 15, 15, 7}},
    {0, "ASDFGHJKL", "KLMNOPQRS", {15, 15, 15, 15, 15, 15, 15, 15, 7}},
    {0, "ZXCVBNM", "TUVWXYZ", {6, 7, 15, 7, 7, 7, 5}},
};
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr std::array<tKeyRecord, kKeyRecordCount> MakeKeyTable() {
  std::array<tKeyRecord, kKeyRecordCount> table{};
  for (int32_t r = 0; r < kKeyRows; ++r) {
    const tRowSpec& row = kRows[r];
    for (int32_t i = 0; row.Qwerty[i] != 0; ++i) {
      tKeyRecord& key = table[size_t(r * kKeyColumns + row.FirstColumn + i)];
      key.Characters[0] = row.Qwerty[i];
      key.Characters[1] = Lower(row.Qwerty[i]);
      key.Characters[2] = row.Alphabetical[i];
      key.Characters[3] = Lower(row.Alphabetical[i]);
      key.Directions = row.Directions[i];
    }
  }
  return table;
}
}  // namespace keyboard_detail

// The key table, 5 rows of 10 columns.
inline constexpr std::array<tKeyRecord, kKeyRecordCount> kKeyTable = keyboard_detail::MakeKeyTable();

// The keyboard layout stored in settings object 155: 1 alphabetical, 0
// QWERTY; a record that cannot be read (missing, short, or another value
// than 0 or 1) reads as alphabetical.
uint8_t ReadKeyboardLayout(tPackedOptions& record);
uint8_t LoadKeyboardLayout();
void StoreKeyboardLayout(uint8_t alphabetical);

class tWndKeyboard : public tWindow {
public:
  static constexpr int32_t kControlSlots = 56;
  static constexpr int32_t kAllowedCapacity = 55;
  static constexpr int16_t kBackspace = 41, kCursorLeft = 42, kCursorRight = 43, kClear = 44, kCase = 45,
                           kSpace = 46, kLayout = 47, kAccept = 48, kCancel = 49;

  // The opener a text edit calls (installed with SetKeyboardOpener). Without
  // a window to open on, the text comes back unchanged.
  static void Open(const tKeyboardRequest& request);

  tWndKeyboard(tWindow* parent, const tString& text, const tRef<tKeyboardLink>& target, const tString& title,
               int16_t maxLength, int16_t width = 800, int16_t height = 480, bool buildGrid = true);
  ~tWndKeyboard() override;

  // Narrows the usable keys to the characters (compared without regard to
  // case). A list longer than 55 characters is ignored whole.
  void SetAllowedCharacters(const tString& characters, int32_t count);
  // Puts the cursor n characters from the start; each step past the end
  // gives the key-not-used tone.
  void SetCursor(int32_t n);
  void Accept();
  void Cancel();

  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnControlSelected(int32_t index) override;
  void OnOpen() override {}
  void Draw() override;
  void Close() override;
  // The edit's cursor follows the blink phase (event 1).
  void OnEvent(int32_t) override {
    InvalidateEdit();
    Redraw();
  }

  // The text of the edit as the keyboard hands it on.
  virtual tString GetEnteredText() const;

  // The character a key shows in the current layout and case.
  char KeyCharacter(const tKeyRecord& key) const;
  bool KeyAllowed(const tKeyRecord& key) const;
  tTextEditKeyboard* Edit() const { return TextEdit.Get(); }
  tHelpText* Help() const { return HelpText.Get(); }
  tControl* ControlAt(int32_t index) const {
    return index >= 0 && index < kControlSlots ? controls_[index].Get() : nullptr;
  }
  const int16_t* NavigationOf(int32_t index) const { return navigation_[index]; }
  const std::array<tKeyRecord, kKeyRecordCount>& Keys() const { return keys_; }

  uint16_t BackspaceButton = 0, CaseButton = 0, SpaceButton = 0, CursorLeftButton = 0, CursorRightButton = 0,
           AcceptButton = 0, LayoutButton = 0, CancelButton = 0, ClearButton = 0;
  int16_t MaxLength = 0;
  tRef<tTextEditKeyboard> TextEdit;
  tRef<tHelpText> HelpText;
  tRef<tKeyboardLink> Target;
  uint8_t AlphabeticLayout = 1;
  uint8_t UpperCase = 1;
  tString AllowedCharacters;
  tUnit CurrentCharacter = 0;
  uint8_t RestrictKeys = 0;
  uint8_t InsertMode = 1;
  tString OriginalText;

protected:
  tString Phrase(int32_t id) const;
  // Rewrites the help for the focused key; a changed text is repainted.
  void UpdateHelpText();
  void InvalidateEdit();
  void UpdateKeyCaptions();
  void UpdateKeyEnabling();
  // The opener's text and the link's result text follow the edit.
  void FollowText();
  // The text trimmed and cut to the maximum, as the opener takes it.
  tString ResultText(const tString& text) const;
  void Insert(int32_t p, tUnit c);
  void TypeUnit(tUnit c);
  void Backspace();

  tRef<tControl> controls_[kControlSlots];
  int16_t navigation_[kControlSlots][4] = {};

private:
  void BuildGrid();
  void FinishWithTarget();
  std::array<tKeyRecord, kKeyRecordCount> keys_ = kKeyTable;
};

class tWndNonKeyboard : public tWndKeyboard {
public:
  static constexpr int16_t kExtraHeight = 60;

  tWndNonKeyboard(tWindow* parent, const tString& text, const tRef<tKeyboardLink>& target,
                  const tString& title, int16_t maxLength, int16_t width = 800, int16_t height = 480,
                  bool buildGrid = false);

  void OnUpKey(bool pressed) override { Step(pressed, true); }
  void OnDownKey(bool pressed) override { Step(pressed, false); }
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  tString GetEnteredText() const override;

  // Sets the text and keeps the cursor on the text; the current character
  // becomes the one under the cursor.
  void SetTextKeepCursor(const tString& text);
  void ChangeCase(bool upper);

private:
  void Step(bool pressed, bool backwards);
};
