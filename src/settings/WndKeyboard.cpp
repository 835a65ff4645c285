/*
 * Puts up an on-screen keyboard for an opener's text and hands back what was entered. A chosen key
 * arrives in OnControlSelected, which edits TextEdit, refreshes the help and copies the text to
 * the opener through Target, so the opener follows along while the window is open. Accept, Cancel
 * and Close take Target out of the window before using it, so the opener is dealt with once. The
 * key table drives placing, captions and navigation, and BuildGrid must number the buttons before
 * anything looks them up. tWndNonKeyboard keeps the text handling but steps the character at the
 * cursor instead.
 */
#include "settings/WndKeyboard.h"

#include "events/EventListeners.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Serialize.h"
#include "settings/SettingsDialogs.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Button.h"
#include "windows/Label.h"

namespace {

constexpr int32_t kKeyboardInterest[] = {1, kKeyboardChangedEvent, kKeyboardCancelledEvent,
                                         kKeyboardAcceptedEvent};
// Leave without storing; accept.
constexpr tPopupMenuItem kKeyboardMenu[2] = {{912, 568, 0, 0, 5000, 0}, {890, 1315, 0, 0, 5001, 0}};
constexpr int32_t kKeyboardMenuContext = 10;
constexpr int32_t kKeyboardFillColour = 6;

// The pitch is the key's size plus the gap: 76 + 3 = 79 across and 30 + 3 = 33 down. Change one
// and the others have to follow.
constexpr int16_t kKeyLeft0 = 6, kKeyTop0 = 200, kKeyPitchX = 79, kKeyPitchY = 33;
constexpr int16_t kKeyWidth = 76, kKeyHeight = 30, kKeyGap = 3;
constexpr int16_t kEditTop = 160, kEditHeight = 30, kHelpTop = 30, kHelpHeight = 125, kSideMargin = 5;

enum eKeyboardPhrase : int32_t {
  kPhraseHeading = 425,
  kPhraseBackspaceHelp = 426,
  kPhraseToLowerHelp = 427,
  kPhraseToUpperHelp = 428,
  kPhraseSpaceHelp = 429,
  kPhraseLeftHelp = 430,
  kPhraseRightHelp = 431,
  kPhraseAcceptHelp = 432,
  kPhraseToQwertyHelp = 433,
  kPhraseToAlphabeticalHelp = 434,
  kPhraseCancelHelp = 435,
  kPhraseClearHelp = 436,
  kPhraseKeyHelp = 437,
  kPhraseHowToType = 438,
  kPhraseBackspace = 439,
  kPhraseClear = 440,
  kPhraseLowerCase = 441,
  kPhraseUpperCase = 442,
  kPhraseAlphabetical = 443,
  kPhraseQwerty = 444,
  kPhraseSpace = 445,
  kPhraseOk = 683,
  kPhraseCancel = 1416,
};

// The table index of the key showing c in the QWERTY upper-case column.
constexpr int32_t KeyIndexOf(char c) {
  // BuildGrid uses the result as an index into keys_ without a check, so it may only ask for
  // characters the table holds, and keys_ must keep the table's order.
  for (int32_t i = 0; i < kKeyRecordCount; ++i)
    if (kKeyTable[size_t(i)].Characters[0] == c) return i;
  return -1;
}

bool SameLetter(tUnit a, tUnit b) { return ToUpperUnit(a) == ToUpperUnit(b); }

}  // namespace

// Value 1 is the alphabetical layout and 0 is QWERTY. An empty or cut-off record and a value above
// 1 all give 1.
uint8_t ReadKeyboardLayout(tPackedOptions& record) {
  uint8_t value = 1;
  record.ReadUInt8(value);
  if (record.ReadPastEnd || value > 1) return 1;
  return value;
}

uint8_t LoadKeyboardLayout() {
  tPackedOptions record;
  int32_t id = kKeyboardLayoutObject;
  if (tInterfaceDataStorage().ReadObject(id, 0, record) != 0) return 1;
  return ReadKeyboardLayout(record);
}

void StoreKeyboardLayout(uint8_t alphabetical) {
  tPackedOptions record;
  record.WriteUInt8(alphabetical ? 1 : 0);
  int32_t id = kKeyboardLayoutObject;
  tInterfaceDataStorage storage;
  storage.WriteObject(id, 0, record);
  // The write was handed id as a variable, so it is set again: the commit then names the layout
  // object whatever the write left there.
  id = kKeyboardLayoutObject;
  storage.CommitObject(id, 0);
}

void tWndKeyboard::Open(const tKeyboardRequest& request) {
  if (request.Owner &&
      NewChildWindow<tWndKeyboard>(request.Owner, request.Text, request.Link, request.Title,
                                   request.MaximumLength, request.Width, request.Height, request.Flag != 0))
    return;
  // Without an owner, or when the window cannot be made, the opener's text goes straight back
  // through the link as if the user had accepted it at once.
  AcceptKeyboardText(request.Link, request.Text, request.MaximumLength);
}

// The window is centred on the point 400, 240: a size of 800 by 480 puts its corner at 0, 0.
// TextEdit and HelpText are kept outside controls_, so this class invalidates and draws them
// itself. When buildGrid is false no buttons are made, ControlCount stays 0 and Focus stays -1.
tWndKeyboard::tWndKeyboard(tWindow* parent, const tString& text, const tRef<tKeyboardLink>& target,
                           const tString& title, int16_t maxLength, int16_t width, int16_t height,
                           bool buildGrid)
    : tWindow(parent, kKeyboardWindow, int16_t(400 - width / 2), int16_t(240 - height / 2), width, height,
              false, true) {
  Controls = controls_;
  Navigation = navigation_;
  ControlCount = 0;
  Focus = -1;
  Focusable = 1;
  InterestList = kKeyboardInterest;
  InterestCount = 4;
  for (auto& row : navigation_)
    for (int16_t& entry : row) entry = -1;
  InsertMode = 1;
  UpperCase = 1;
  MaxLength = maxLength;
  AlphabeticLayout = LoadKeyboardLayout();
  Title = title;
  // A key repaints the edit, the keys whose look it changed and the help.
  TracksInvalidRegion = 1;

  TextEdit =
      tRef<tTextEditKeyboard>::New(PackPoint(X + kSideMargin, Y + kEditTop),
                                   PackPoint(Width - 2 * kSideMargin, kEditHeight), Graphics, false, 1);
  if (TextEdit) {
    TextEdit->SetSingleFormat(0, maxLength);
    TextEdit->SetCaption(text, false);
    TextEdit->SetText(text, true);
    TextEdit->BeginEdit(true);
    TextEdit->SetFocus(true);
    // The text keeps the case it is typed in.
    TextEdit->UpperCase = 0;
    TextEdit->CapitaliseWords = 0;
  }
  OriginalText = text;
  HelpText = tRef<tHelpText>::New(PackPoint(X + kSideMargin, Y + kHelpTop),
                                  PackPoint(Width - 2 * kSideMargin, kHelpHeight), Graphics);
  Target = target;
  if (buildGrid) BuildGrid();
  UpdateHelpText();
}

tWndKeyboard::~tWndKeyboard() = default;

tString tWndKeyboard::Phrase(int32_t id) const { return SettingsPhrase(id, Language); }

// The columns are QWERTY upper and lower, then alphabetical upper and lower: alphabetical in lower
// case is 2 + 1 = column 3.
char tWndKeyboard::KeyCharacter(const tKeyRecord& key) const {
  return key.Characters[(AlphabeticLayout ? 2 : 0) + (UpperCase ? 0 : 1)];
}

// Tests the character the key shows now, ignoring case. A change of case therefore leaves a letter
// key's answer alone, while a change of layout may not, which is why the layout key calls
// UpdateKeyEnabling and the case key does not.
bool tWndKeyboard::KeyAllowed(const tKeyRecord& key) const {
  const tUnit c = MakeUnit(uint8_t(KeyCharacter(key)));
  for (int32_t i = 0; i < AllowedCharacters.Length(); ++i)
    if (SameLetter(*AllowedCharacters.UnitAt(i), c)) return true;
  return false;
}

void tWndKeyboard::BuildGrid() {
  // 1. One button per key, row by row.
  int16_t next = 0;
  for (int32_t r = 0; r < kKeyRows; ++r)
    for (int32_t c = 0; c < kKeyColumns; ++c) {
      tKeyRecord& key = keys_[size_t(r * kKeyColumns + c)];
      // A space in the first column marks a place without a key. Buttons are numbered without
      // counting such places, so a key's button index can be smaller than its place in the table;
      // go through key.Button to get from one to the other.
      if (key.Characters[0] == ' ') continue;
      key.Button = next;
      tRef<tButton> button =
          tRef<tButton>::New(PackPoint(X + kKeyLeft0 + kKeyPitchX * c, Y + kKeyTop0 + kKeyPitchY * r),
                             PackPoint(kKeyWidth, kKeyHeight), Graphics);
      if (button) SetControlText(*button, tString::FromUnit(MakeUnit(uint8_t(key.Characters[0]))));
      controls_[next++] = tRef<tControl>(button);
    }
  ControlCount = kCancel + 1;

  // 2. The grid search: along the row or column, wrapping round once.
  auto at = [&](int32_t r, int32_t c) -> const tKeyRecord* {
    const tKeyRecord& key = keys_[size_t(r * kKeyColumns + c)];
    return key.Button >= 0 ? &key : nullptr;
  };
  for (int32_t r = 0; r < kKeyRows; ++r)
    for (int32_t c = 0; c < kKeyColumns; ++c) {
      tKeyRecord& key = keys_[size_t(r * kKeyColumns + c)];
      if (key.Button < 0) continue;
      // Each direction starts out as the key itself, so one that the table does not allow, or that
      // finds nothing, keeps the focus where it is.
      for (int16_t& n : key.Neighbours) n = key.Button;
      auto first = [&](int32_t from, int32_t to, int32_t step, bool vertical) -> int16_t {
        for (int32_t i = from; step > 0 ? i <= to : i >= to; i += step) {
          const tKeyRecord* found = vertical ? at(i, c) : at(r, i);
          if (found) return found->Button;
        }
        return -1;
      };
      int16_t found = -1;
      if (key.Directions & kKeyLeft) {
        // Leftwards only the first column wraps, and its search stops at column 1, short of the
        // key itself. The other three directions try the rest of the line first, then start again
        // at the opposite end and go as far as the key's own place.
        found = c > 0 ? first(c - 1, 0, -1, false) : first(kKeyColumns - 1, 1, -1, false);
        if (found >= 0) key.Neighbours[0] = found;
      }
      if (key.Directions & kKeyRight) {
        found = first(c + 1, kKeyColumns - 1, 1, false);
        if (found < 0) found = first(0, c, 1, false);
        if (found >= 0) key.Neighbours[1] = found;
      }
      if (key.Directions & kKeyUp) {
        found = first(r - 1, 0, -1, true);
        if (found < 0) found = first(kKeyRows - 1, r, -1, true);
        if (found >= 0) key.Neighbours[2] = found;
      }
      if (key.Directions & kKeyDown) {
        found = first(r + 1, kKeyRows - 1, 1, true);
        if (found < 0) found = first(0, r, 1, true);
        if (found >= 0) key.Neighbours[3] = found;
      }
      // Neighbours holds left, right, up, down, but the call takes up, down, left, right.
      SetControlNeighbours(key.Button, key.Neighbours[2], key.Neighbours[3], key.Neighbours[0],
                           key.Neighbours[1]);
    }

  // 3. The function buttons, placed against the keys.
  auto keyButton = [&](char c) { return keys_[size_t(KeyIndexOf(c))].Button; };
  auto rectOf = [&](char c) { return controls_[keyButton(c)]->GetRect(); };
  auto add = [&](int16_t index, int32_t x, int32_t y, int32_t w, int32_t h, const tString& caption) {
    tRef<tButton> button = tRef<tButton>::New(PackPoint(x, y), PackPoint(w, h), Graphics);
    if (button) SetControlText(*button, caption);
    controls_[index] = tRef<tControl>(button);
  };
  // The function buttons are placed against these four keys. If one of them was not made, the
  // build ends here, before its rectangle is read.
  if (!controls_[keyButton('+')] || !controls_[keyButton('M')] || !controls_[keyButton('Z')] ||
      !controls_[keyButton('V')])
    return;
  const tRect plus = rectOf('+'), m = rectOf('M'), z = rectOf('Z'), v = rectOf('V');
  // Rectangles include their last pixel, hence x2 + 1 before the gap. The wide buttons line up
  // with the keys: 155 is two keys and a gap (2 * 76 + 3), 313 is four keys and three gaps (4 * 76
  // + 3 * 3).
  add(kBackspace, plus.x2 + 1 + kKeyGap, plus.y1, 155, kKeyHeight, Phrase(kPhraseBackspace));
  add(kCursorLeft, m.x2 + 1 + kKeyGap, m.y1, kKeyWidth, kKeyHeight, tString("<-"));
  add(kCursorRight, m.x2 + 1 + kKeyGap + kKeyPitchX, m.y1, kKeyWidth, kKeyHeight, tString("->"));
  const int32_t belowRow4 = m.y1 + kKeyHeight + kKeyGap;
  add(kClear, m.x2 + 1 + kKeyGap + kKeyPitchX, belowRow4, 155, kKeyHeight, Phrase(kPhraseClear));
  add(kCase, z.x1, belowRow4, 155, kKeyHeight, tString());
  add(kSpace, v.x1, belowRow4, 313, kKeyHeight, Phrase(kPhraseSpace));
  const int16_t bottom[3] = {kLayout, kAccept, kCancel};
  for (int32_t i = 0; i < 3; ++i) {
    tRect rect;
    GetBottomButtonRect(uint32_t(i + 2), rect, uint16_t(Width), uint16_t(Height));
    add(bottom[i], X + rect.x1, Y + rect.y1, rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1,
        bottom[i] == kAccept   ? Phrase(kPhraseOk)
        : bottom[i] == kCancel ? Phrase(kPhraseCancel)
                               : tString());
  }
  BackspaceButton = kBackspace;
  CursorLeftButton = kCursorLeft;
  CursorRightButton = kCursorRight;
  ClearButton = kClear;
  CaseButton = kCase;
  SpaceButton = kSpace;
  LayoutButton = kLayout;
  AcceptButton = kAccept;
  CancelButton = kCancel;

  // 4. Links between the keys and the buttons, which replace the grid's.
  auto link = [&](char c, int32_t direction, int16_t to) {
    const int16_t b = keyButton(c);
    if (b >= 0) navigation_[b][direction] = to;
  };
  constexpr int32_t kUp = 0, kDown = 1, kLeft = 2, kRight = 3;
  // The links name keys by their QWERTY upper-case character. That fixes a place in the grid, so
  // they also hold in the alphabetical layout, where the same button may show another letter.
  link('+', kUp, kCancel);
  link('+', kRight, kBackspace);
  for (char c : {'1', '2', '3'}) link(c, kUp, kLayout);
  for (char c : {'0', '9'}) link(c, kUp, kBackspace);
  link(',', kUp, kAccept);
  link(',', kLeft, kBackspace);
  for (char c : {'.', '*', '-'}) link(c, kUp, kAccept);
  link('K', kDown, kCursorLeft);
  link('L', kDown, kCursorRight);
  link('M', kRight, kCursorLeft);
  for (char c : {'M', 'V', 'B', 'N'}) link(c, kDown, kSpace);
  link('C', kDown, kLayout);
  link('P', kDown, kClear);
  link('Z', kLeft, kCursorRight);
  for (char c : {'Z', 'X'}) link(c, kDown, kCase);
  // The function buttons took no part in the grid search, so all four of their directions are set
  // here.
  SetControlNeighbours(kCursorLeft, keyButton('K'), kCancel, keyButton('M'), kCursorRight);
  SetControlNeighbours(kCursorRight, keyButton('L'), kClear, kCursorLeft, keyButton('Z'));
  SetControlNeighbours(kCase, keyButton('Z'), kLayout, kClear, kSpace);
  SetControlNeighbours(kBackspace, kCancel, keyButton('0'), keyButton('+'), keyButton(','));
  SetControlNeighbours(kSpace, keyButton('V'), kAccept, kCase, kClear);
  SetControlNeighbours(kAccept, kSpace, keyButton(','), kLayout, kCancel);
  SetControlNeighbours(kLayout, kCase, keyButton('1'), kCancel, kAccept);
  SetControlNeighbours(kCancel, kClear, keyButton('+'), kAccept, kLayout);
  SetControlNeighbours(kClear, kCursorRight, kCancel, kSpace, kCase);

  // 5. Captions, help, and the focus on Clear.
  UpdateKeyCaptions();
  Focus = kClear;
  if (auto* clear = dynamic_cast<tSelectableControl*>(controls_[kClear].Get())) clear->SetFocus(true);
}

void tWndKeyboard::UpdateKeyCaptions() {
  for (const tKeyRecord& key : keys_)
    if (key.Button >= 0 && controls_[key.Button] && controls_[key.Button]->Caption.Length() == 1)
      SetControlText(*controls_[key.Button], tString::FromUnit(MakeUnit(uint8_t(KeyCharacter(key)))));
  // The button names the case in force, while its help in UpdateHelpText tells what a press will
  // change it to.
  if (controls_[kCase])
    SetControlText(*controls_[kCase], Phrase(UpperCase ? kPhraseUpperCase : kPhraseLowerCase));
  if (controls_[kLayout])
    SetControlText(*controls_[kLayout], Phrase(AlphabeticLayout ? kPhraseAlphabetical : kPhraseQwerty));
}

// Does nothing until SetAllowedCharacters has set RestrictKeys. Only the keys of the grid are
// touched, so space, backspace and the other function buttons stay usable under a restricting
// list.
void tWndKeyboard::UpdateKeyEnabling() {
  if (!RestrictKeys) return;
  for (const tKeyRecord& key : keys_) {
    if (key.Button < 0 || !controls_[key.Button]) continue;
    const uint8_t allowed = KeyAllowed(key) ? 1 : 0;
    controls_[key.Button]->Selectable = allowed;
    controls_[key.Button]->Enabled = allowed;
  }
}

// The help line depends on Focus, the cursor, the case and the layout, so call this after changing
// one of them, not before.
void tWndKeyboard::UpdateHelpText() {
  if (!HelpText) return;
  const int32_t p = TextEdit ? TextEdit->GetCursorPosition() : 0;
  const int32_t length = TextEdit ? TextEdit->GetSavedText().Length() : 0;
  tString text = Phrase(kPhraseHeading);
  text.Append(tString("\n\n"));
  int32_t line = 0;
  if (Focus >= 0 && Focus < kCharacterKeyCount) {
    line = kPhraseKeyHelp;
  } else {
    switch (Focus) {
      // A line of 0 leaves the help line out. At position 0 backspace and the left arrow only
      // flutter the key, so they show none there.
      case kBackspace: line = p != 0 ? kPhraseBackspaceHelp : 0; break;
      case kCase: line = UpperCase ? kPhraseToLowerHelp : kPhraseToUpperHelp; break;
      case kSpace: line = kPhraseSpaceHelp; break;
      case kCursorLeft: line = p != 0 ? kPhraseLeftHelp : 0; break;
      case kCursorRight: line = p < length - 2 ? kPhraseRightHelp : 0; break;
      case kAccept: line = kPhraseAcceptHelp; break;
      case kLayout: line = AlphabeticLayout ? kPhraseToQwertyHelp : kPhraseToAlphabeticalHelp; break;
      case kCancel: line = kPhraseCancelHelp; break;
      case kClear: line = kPhraseClearHelp; break;
      default: break;
    }
  }
  if (line != 0) text.Append(Phrase(line));
  text.AppendChar('\n');
  text.Append(Phrase(kPhraseHowToType));
  const tString shown = HelpText->Caption;
  HelpText->SetCaption(text, false);
  if (!(HelpText->Caption == shown)) Invalidate(*HelpText);
}

void tWndKeyboard::InvalidateEdit() {
  if (TextEdit) Invalidate(*TextEdit);
}

void tWndKeyboard::SetAllowedCharacters(const tString& characters, int32_t count) {
  // A list too long for the window's 55 places changes nothing at all: the
  // keys keep the state the previous list gave them.
  if (count < 0 || count > kAllowedCapacity || count > characters.Length()) return;
  // Set before UpdateKeyEnabling, which returns at once without it. SubString takes a last index,
  // not a length: a count of 3 takes 0 to 2 of "0123" and gives "012". A count of 0 gives an empty
  // list, which disables each character key.
  RestrictKeys = 1;
  AllowedCharacters = count > 0 ? characters.SubString(0, count - 1) : tString();
  UpdateKeyEnabling();
  InvalidateWindow();
}

// Takes n steps from the place where BeginEditing leaves the cursor. A true answer from OnRightKey
// is taken as a step refused.
void tWndKeyboard::SetCursor(int32_t n) {
  if (!TextEdit) return;
  TextEdit->BeginEditing();
  for (int32_t i = 0; i < n; ++i)
    if (TextEdit->OnRightKey(true)) FlutterKey();
  InvalidateEdit();
  UpdateHelpText();
}

tString tWndKeyboard::GetEnteredText() const { return TextEdit ? TextEdit->GetSavedText() : tString(); }

// Trailing blanks go first, then the rest is cut to MaxLength, where 0 or less means no limit.
// Delete takes a first and a last index: with a limit of 8, ten characters lose 8 to 9.
tString tWndKeyboard::ResultText(const tString& text) const {
  tString result = text;
  result.TrimRight();
  if (MaxLength > 0 && result.Length() > MaxLength) result.Delete(MaxLength, result.Length() - 1);
  return result;
}

// The opener's edit is not ended here: ending it runs the opener's change
// handler, which must see the text once, when the user accepts it.
void tWndKeyboard::FollowText() {
  if (!Target) return;
  Target->Text = ResultText(GetEnteredText());
  if (Target->Control) Target->Control->SetTrimmedText(Target->Text);
}

// Puts c at p and drops the last character, so that inside the text the length stays the same: X
// at position 1 of "ABC  " gives "A", X and characters 1 to 3, which is "AXBC ". Callers check
// TextEdit first.
void tWndKeyboard::Insert(int32_t p, tUnit c) {
  const tString text = TextEdit->GetSavedText();
  const int32_t length = text.Length();
  tString result;
  if (p < 1) {
    result.AppendUnit(c);
    if (length > 1) result.Append(text.SubString(0, length - 2));
  } else {
    result = text.SubString(0, p - 1);
    result.AppendUnit(c);
    if (p <= length - 2) result.Append(text.SubString(p, length - 2));
  }
  TextEdit->SetText(result, true);
}

void tWndKeyboard::TypeUnit(tUnit c) {
  if (!TextEdit) return;
  const int32_t p = TextEdit->GetCursorPosition();
  Insert(p, c);
  if (p < TextEdit->GetSavedText().Length()) TextEdit->OnRightKey(true);
}

// Needs a position of at least 1; at 0 OnControlSelected flutters the key instead. The character
// before the cursor goes and a blank is added at the end, which keeps the length: position 2 of
// "ABCD" gives "A", "CD" and a blank. The cursor then steps left to where the removed character
// stood.
void tWndKeyboard::Backspace() {
  const int32_t p = TextEdit->GetCursorPosition();
  const tString text = TextEdit->GetSavedText();
  tString result = p >= 2 ? text.SubString(0, p - 2) : tString();
  if (p < text.Length()) result.Append(text.SubString(p, text.Length() - 1));
  result.AppendChar(' ');
  TextEdit->SetText(result, true);
  TextEdit->OnLeftKey(true);
  TextEdit->OnLeftKey(false);
}

void tWndKeyboard::OnControlSelected(int32_t index) {
  if (!TextEdit) return;
  const int32_t p = TextEdit->GetCursorPosition();
  const int32_t length = TextEdit->GetSavedText().Length();
  bool changed = false;
  // Accept and Cancel close the window, so both return before the common steps at the end.
  if (index == kAccept) {
    Accept();
    return;
  }
  if (index == kCancel) {
    Cancel();
    return;
  }
  switch (index) {
    case kCursorLeft:
      if (p > 0) {
        TextEdit->OnLeftKey(true);
        TextEdit->OnLeftKey(false);
      } else {
        FlutterKey();
      }
      break;
    case kCursorRight:
      if (p >= length || TextEdit->OnRightKey(true)) FlutterKey();
      break;
    case kCase:
      UpperCase = UpperCase ? 0 : 1;
      UpdateKeyCaptions();
      InvalidateWindow();
      break;
    case kLayout:
      AlphabeticLayout = AlphabeticLayout ? 0 : 1;
      // Stored at once, so the choice outlasts a later Cancel. The keys now stand for other
      // characters, so their state and captions both have to follow.
      StoreKeyboardLayout(AlphabeticLayout);
      UpdateKeyEnabling();
      UpdateKeyCaptions();
      InvalidateWindow();
      break;
    case kSpace:
      Insert(p, MakeUnit(' '));
      if (p < length - 1) TextEdit->OnRightKey(true);
      changed = true;
      break;
    case kClear:
      TextEdit->ResetText();
      TextEdit->BeginEditing();
      changed = true;
      break;
    case kBackspace:
      if (p == 0) {
        FlutterKey();
      } else {
        Backspace();
        changed = true;
      }
      break;
    default:
      if (index >= 0 && index < kCharacterKeyCount && controls_[index] &&
          !controls_[index]->Caption.IsEmpty()) {
        // The character is taken from the button's caption, so what is typed is what the key
        // shows. UpdateKeyCaptions must therefore run after each change of case or layout.
        TypeUnit(*controls_[index]->Caption.UnitAt(0));
        changed = true;
      }
      break;
  }
  // Every key but the two that leave moves the cursor or changes the text.
  InvalidateEdit();
  UpdateHelpText();
  FollowText();
  if (changed) tEventListeners::NotifyEvent(kKeyboardChangedEvent);
  Redraw();
}

void tWndKeyboard::FinishWithTarget() { Target = tRef<tKeyboardLink>(); }

void tWndKeyboard::Accept() {
  // The local reference keeps the link alive while the window lets go of it. Close, called below,
  // then finds no target and leaves the opener alone.
  const tRef<tKeyboardLink> target = Target;
  FinishWithTarget();
  AcceptKeyboardText(target, GetEnteredText(), MaxLength);
  tEventListeners::NotifyEvent(kKeyboardAcceptedEvent);
  Close();
}

void tWndKeyboard::Cancel() {
  if (TextEdit) {
    TextEdit->SetCaption(OriginalText, false);
    TextEdit->SetText(OriginalText, false);
  }
  const tRef<tKeyboardLink> target = Target;
  FinishWithTarget();
  // The opener had followed the keys: it gets the text it had back before
  // its edit ends.
  if (target && target->Control) {
    target->Control->SetTrimmedText(OriginalText);
    target->Control->BeginEdit(false);
  }
  tEventListeners::NotifyEvent(kKeyboardCancelledEvent);
  Close();
}

// However the window goes, the opener's edit ends (with the text it has).
void tWndKeyboard::Close() {
  const tRef<tKeyboardLink> target = Target;
  FinishWithTarget();
  if (target && target->Control) target->Control->BeginEdit(false);
  tWindow::Close();
}

void tWndKeyboard::OnMenuCommand(int32_t item, int32_t) {
  if (item == 0)
    Cancel();
  else
    Accept();
}

void tWndKeyboard::ShowContextMenu() { ShowMenu(kKeyboardMenu, 2, kKeyboardMenuContext); }

void tWndKeyboard::OnUpKey(bool pressed) {
  tWindow::OnUpKey(pressed);
  UpdateHelpText();
}

void tWndKeyboard::OnDownKey(bool pressed) {
  tWindow::OnDownKey(pressed);
  UpdateHelpText();
}

void tWndKeyboard::OnLeftKey(bool pressed) {
  tWindow::OnLeftKey(pressed);
  UpdateHelpText();
  tEventListeners::NotifyEvent(kKeyboardChangedEvent);
}

void tWndKeyboard::OnRightKey(bool pressed) {
  tWindow::OnRightKey(pressed);
  UpdateHelpText();
  tEventListeners::NotifyEvent(kKeyboardChangedEvent);
}

// EXIT leaves as Cancel does, so the opener gets its own text back.
void tWndKeyboard::OnExitKey(bool pressed) {
  if (!pressed) Cancel();
}

void tWndKeyboard::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  Graphics->SetColour(kSlotFill, kKeyboardFillColour);
  DrawFrame(true, 0, -1, 0, false, 0, 0, false);
  DrawControls(true, 0);
  // HelpText and TextEdit are not among the window's controls, so they are painted here, each
  // clipped to its own rectangle and only when it needs it.
  if (HelpText && NeedsPaint(*HelpText)) {
    Graphics->SetClipRect(HelpText->GetRect());
    HelpText->Draw(false);
  }
  if (TextEdit && NeedsPaint(*TextEdit)) {
    Graphics->SetClipRect(TextEdit->GetRect());
    TextEdit->Draw(true);
  }
}

tWndNonKeyboard::tWndNonKeyboard(tWindow* parent, const tString& text, const tRef<tKeyboardLink>& target,
                                 const tString& title, int16_t maxLength, int16_t width, int16_t height,
                                 bool buildGrid)
    : tWndKeyboard(parent, text, target, title, maxLength, width, height, buildGrid) {
  // The window grows downwards: Height and Bottom change together while the top stays, and the
  // help and the edit move down by the same amount.
  Height = int16_t(Height + kExtraHeight);
  Bottom = int16_t(Bottom + kExtraHeight);
  UpdateCoversScreen();
  if (HelpText) HelpText->MoveVertically(kExtraHeight);
  if (TextEdit) TextEdit->MoveVertically(kExtraHeight);
  for (int32_t i = 0; i < 2; ++i)
    for (int16_t& entry : navigation_[i]) entry = 0;
  UpdateHelpText();
  Focus = 0;
  if (TextEdit) {
    TextEdit->SetFocus(true);
    CurrentCharacter = TextEdit->GetSavedText().IsEmpty() ? 0 : *TextEdit->GetSavedText().UnitAt(0);
  }
}

tString tWndNonKeyboard::GetEnteredText() const { return TextEdit ? TextEdit->GetText() : tString(); }

// Sets the text, brings a cursor beyond the last character back onto it and reads CurrentCharacter
// again. With five characters and the cursor at 5, it calls SetCursor(4). An empty text leaves the
// cursor alone and makes CurrentCharacter 0.
void tWndNonKeyboard::SetTextKeepCursor(const tString& text) {
  if (!TextEdit) return;
  TextEdit->SetText(text, true);
  InvalidateEdit();
  const int32_t length = TextEdit->GetSavedText().Length();
  if (length > 0 && TextEdit->GetCursorPosition() > length - 1) SetCursor(length - 1);
  const int32_t p = TextEdit->GetCursorPosition();
  CurrentCharacter = p < length ? *TextEdit->GetSavedText().UnitAt(p) : 0;
}

// The edit first steps the character through its own set. Where a list of allowed characters is in
// force, that result is replaced by a step through the list, worked out from the text and
// character as they were before the key. A release goes to the edit and no further.
void tWndNonKeyboard::Step(bool pressed, bool backwards) {
  if (!TextEdit) return;
  const int32_t p = TextEdit->GetCursorPosition();
  const tString before = TextEdit->GetSavedText();
  const tUnit current = p < before.Length() ? *before.UnitAt(p) : CurrentCharacter;
  if (backwards)
    TextEdit->OnUpKey(pressed);
  else
    TextEdit->OnDownKey(pressed);
  if (!pressed) return;
  // The edit turned the character through its own set; take that text as
  // it now stands.
  SetTextKeepCursor(TextEdit->GetEditText());
  UpdateHelpText();
  const int32_t count = AllowedCharacters.Length();
  if (RestrictKeys && count > 0) {
    // The step wraps at both ends: in the list "ABC", back from A is (0 + 3 - 1) % 3 = 2, which is
    // C, and on from C is (2 + 1) % 3 = 0, which is A. Adding count first keeps the remainder from
    // going negative. The new character is taken as the list spells it.
    int32_t index = -1;
    for (int32_t i = 0; i < count && index < 0; ++i)
      if (SameLetter(*AllowedCharacters.UnitAt(i), current)) index = i;
    // A character outside the list steps onto the list's end it enters.
    if (index < 0)
      index = backwards ? count - 1 : 0;
    else
      index = backwards ? (index + count - 1) % count : (index + 1) % count;
    CurrentCharacter = *AllowedCharacters.UnitAt(index);
    tString text = before;
    if (p < text.Length()) *text.UnitAt(p) = CurrentCharacter;
    SetTextKeepCursor(text);
    tEventListeners::NotifyEvent(kKeyboardChangedEvent);
  } else if (RestrictKeys) {
    // An empty list has nothing to step to: the text stays as it was.
    SetTextKeepCursor(before);
  }
  tEventListeners::NotifyEvent(kKeyboardChangedEvent);
  Redraw();
}

void tWndNonKeyboard::OnLeftKey(bool pressed) {
  if (TextEdit && pressed && TextEdit->OnLeftKey(true)) FlutterKey();
  if (TextEdit && !pressed) TextEdit->OnLeftKey(false);
  // The text itself is unchanged; setting it again reads CurrentCharacter at the new position and
  // invalidates the edit.
  SetTextKeepCursor(TextEdit ? TextEdit->GetSavedText() : tString());
  UpdateHelpText();
  tEventListeners::NotifyEvent(kKeyboardChangedEvent);
}

void tWndNonKeyboard::OnRightKey(bool pressed) {
  if (TextEdit && pressed && TextEdit->OnRightKey(true)) FlutterKey();
  SetTextKeepCursor(TextEdit ? TextEdit->GetSavedText() : tString());
  UpdateHelpText();
  tEventListeners::NotifyEvent(kKeyboardChangedEvent);
}

// Press and release are both reported as handled, but only the release accepts.
bool tWndNonKeyboard::OnEnterKey(bool pressed) {
  if (!pressed) Accept();
  return true;
}

void tWndNonKeyboard::OnZoomInKey(bool pressed) {
  if (pressed) ChangeCase(true);
}

void tWndNonKeyboard::OnZoomOutKey(bool pressed) {
  if (pressed) ChangeCase(false);
}

// Changes only the character at the cursor. Past the end of the text, or on a character whose two
// cases are the same, such as 7, the key flutters and the text stays as it is.
void tWndNonKeyboard::ChangeCase(bool upper) {
  if (!TextEdit) return;
  const int32_t p = TextEdit->GetCursorPosition();
  tString text = TextEdit->GetSavedText();
  if (p >= text.Length()) {
    FlutterKey();
    return;
  }
  const tUnit unit = *text.UnitAt(p);
  if (ToUpperUnit(unit) == ToLowerUnit(unit)) {
    FlutterKey();
    return;
  }
  *text.UnitAt(p) = upper ? ToUpperUnit(unit) : ToLowerUnit(unit);
  SetTextKeepCursor(text);
  Redraw();
}
