// The on-screen keyboard, its variant without the key grid and the
// character map: the key grid and its links, editing by the keys, the
// allowed characters, what the opener sees, and the stored layout.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EntryDialogFixture.h"
#include "events/EventListeners.h"
#include "settings/WndCharacterMap.h"
#include "settings/WndKeyboard.h"
#include "windows/Button.h"

namespace {

// A page holding one text edit, which counts its change notices.
class tOpenerPage : public tWindow {
public:
  explicit tOpenerPage(const tWindowCreationRecord& record) : tWindow(record) {
    // The edit is made before the array is filled, and Edit keeps a typed reference so that tests
    // can reach tTextEdit members without casting from tControl.
    Edit = tRef<tTextEdit>::New(PackPoint(10, 10), PackPoint(200, 30), Graphics, 1, this, false);
    slots_[0] = tRef<tControl>(Edit);
    // Controls refers to the array inside this object, so the slot must stay a member: a local
    // array would be gone after the constructor. ControlCount has to match its length.
    Controls = slots_;
    ControlCount = 1;
    Focus = 0;
  }
  // Counts the notices whatever control they come from. The opener test expects this to stay 0
  // while keys are typed and to reach 1 when the edit ends.
  void OnControlChanged(int32_t) override { ++Changes; }
  tRef<tTextEdit> Edit;
  int32_t Changes = 0;

private:
  tRef<tControl> slots_[1];
};

// Hears the keyboard's events.
class tKeyboardListener : public tWindow {
public:
  explicit tKeyboardListener(const tWindowCreationRecord& record) : tWindow(record) {
    // The list is static, so it outlives each listener that points at it. InterestCount must
    // follow when an event is added to kEvents, or the new one would not be heard.
    InterestList = kEvents;
    InterestCount = 3;
    Activate();
  }
  void OnEvent(int32_t event) override { Heard.push_back(event); }
  // Counts over everything heard since SetUp, as Heard is not emptied between the rows of a test.
  // Tests therefore expect running totals or compare with a count taken earlier.
  int32_t Count(int32_t event) const {
    int32_t n = 0;
    for (int32_t e : Heard) n += e == event ? 1 : 0;
    return n;
  }
  static constexpr int32_t kEvents[3] = {kKeyboardChangedEvent, kKeyboardCancelledEvent,
                                         kKeyboardAcceptedEvent};
  std::vector<int32_t> Heard;
};

// Adds a listening window to the entry dialog fixture and helpers that work the keyboard through
// its own commands. Keys are named by their upper-case QWERTY character whatever layout is shown,
// so Type(k, 'Q') enters an A while the layout is alphabetical.
class KeyboardTest : public EntryDialogTest {
public:
  void SetUp() override {
    EntryDialogTest::SetUp();
    // The listener comes after the base SetUp, whose fixture it is built on, and TearDown undoes
    // the two in the opposite order.
    Listener = tRef<tKeyboardListener>::New(Record({kGroupDialogs, 3}));
  }
  void TearDown() override {
    // Matches the Activate in the listener's constructor and must come before the reference is
    // dropped. The test for null covers a SetUp that made no listener, since gtest runs TearDown
    // even then.
    if (Listener) Listener->Deactivate();
    Listener = tRef<tKeyboardListener>();
    EntryDialogTest::TearDown();
  }
  // Without a link argument the keyboard gets an empty reference, for tests that look only at the
  // keyboard's own edit.
  tRef<tWndKeyboard> Keyboard(const char* text, int16_t maximum, const tRef<tKeyboardLink>& link = {}) {
    return OpenChild<tWndKeyboard>(tString(text), link, tString("Name"), maximum);
  }
  // Moves the focus to the control and presses ENTER on it.
  static void Press(tWndKeyboard& keyboard, int32_t index) {
    // The focus stays on the pressed control afterwards, so a later direction key starts from
    // there.
    keyboard.FocusControl(int16_t(index));
    Key(keyboard, kCommandEnterPress);
  }
  // Looks the character up in the first of the four characters of each key, the QWERTY upper-case
  // one, and returns the index of its control. Digits and punctuation are found the same way. A
  // character without a key gives -1, which no test may pass on to Press.
  static int32_t ButtonOf(const tWndKeyboard& keyboard, char qwerty) {
    for (const tKeyRecord& key : keyboard.Keys())
      if (key.Characters[0] == qwerty) return key.Button;
    return -1;
  }
  static void Type(tWndKeyboard& keyboard, char qwerty) { Press(keyboard, ButtonOf(keyboard, qwerty)); }
  int32_t Tones() { return Posted(kMsgGMKeyFlutter); }
  tRef<tKeyboardListener> Listener;
};

TEST(KeyTable, HoldsTheKeysOfBothLayoutsInBothCases) {
  int32_t keys = 0;
  // The table also has entries that begin with a space, which fill the grid without being keys.
  // Only the others must add up to kCharacterKeyCount.
  for (const tKeyRecord& key : kKeyTable) keys += key.Characters[0] != ' ' ? 1 : 0;
  EXPECT_EQ(keys, kCharacterKeyCount);
  const tKeyRecord& q = kKeyTable[20];
  // The four characters are QWERTY upper and lower case, then alphabetical upper and lower case:
  // the key "QqAa" shows Q, q, A or a. The length is given because exactly four are compared.
  EXPECT_EQ(std::string(q.Characters, 4), "QqAa");
  EXPECT_EQ(std::string(kKeyTable[46].Characters, 4), "MmZz");
  // A key that is the same in both layouts and cases repeats its character four times.
  EXPECT_EQ(std::string(kKeyTable[3].Characters, 4), ",,,,");
  EXPECT_EQ(kKeyTable[46].Directions, 5);
  EXPECT_EQ(kKeyTable[29].Directions, 7);
  // An entry that fills the grid has no control, which -1 marks.
  EXPECT_EQ(kKeyTable[0].Button, -1);
}

// Each key's neighbours (up, down, left, right) after the grid search and
// the links to the buttons, against the table worked out by hand.
TEST_F(KeyboardTest, KeysAndButtonsAreLinkedAsDrawn) {
  const tRef<tWndKeyboard> k = Keyboard("", 20);
  ASSERT_TRUE(k);
  // The cast is needed because the braced rows below do not allow a narrowing from int32_t to the
  // int16_t fields.
  auto b = [&](char c) { return int16_t(ButtonOf(*k, c)); };
  struct tCase {
    int16_t control;
    int16_t up, down, left, right;
  };
  // The digit and top letter rows wrap: 0 leads right to 1 and P to Q. Lower rows pass through the
  // cursor keys instead, as M goes right to Cursor left. Links need not be mutual: 3 goes up to
  // Layout, but Layout goes down to 1.
  const tCase cases[] = {
      {b(','), tWndKeyboard::kAccept, b('4'), tWndKeyboard::kBackspace, b('.')},
      {b('+'), tWndKeyboard::kCancel, b('8'), b('-'), tWndKeyboard::kBackspace},
      {b('1'), tWndKeyboard::kLayout, b('Q'), b('0'), b('2')},
      {b('3'), tWndKeyboard::kLayout, b('E'), b('2'), b('4')},
      {b('4'), b(','), b('R'), b('3'), b('5')},
      {b('0'), tWndKeyboard::kBackspace, b('P'), b('9'), b('1')},
      {b('Q'), b('1'), b('A'), b('P'), b('W')},
      {b('P'), b('0'), tWndKeyboard::kClear, b('O'), b('Q')},
      {b('K'), b('I'), tWndKeyboard::kCursorLeft, b('J'), b('L')},
      {b('L'), b('O'), tWndKeyboard::kCursorRight, b('K'), b('A')},
      {b('Z'), b('A'), tWndKeyboard::kCase, tWndKeyboard::kCursorRight, b('X')},
      {b('C'), b('D'), tWndKeyboard::kLayout, b('X'), b('V')},
      {b('M'), b('J'), tWndKeyboard::kSpace, b('N'), tWndKeyboard::kCursorLeft},
      {tWndKeyboard::kCursorLeft, b('K'), tWndKeyboard::kCancel, b('M'), tWndKeyboard::kCursorRight},
      {tWndKeyboard::kCursorRight, b('L'), tWndKeyboard::kClear, tWndKeyboard::kCursorLeft, b('Z')},
      {tWndKeyboard::kBackspace, tWndKeyboard::kCancel, b('0'), b('+'), b(',')},
      {tWndKeyboard::kClear, tWndKeyboard::kCursorRight, tWndKeyboard::kCancel, tWndKeyboard::kSpace,
       tWndKeyboard::kCase},
      {tWndKeyboard::kLayout, tWndKeyboard::kCase, b('1'), tWndKeyboard::kCancel, tWndKeyboard::kAccept},
  };
  for (const tCase& c : cases) {
    // The four links lie in the order up, down, left, right, the order of the fields in tCase.
    const int16_t* n = k->NavigationOf(c.control);
    EXPECT_EQ(n[0], c.up) << "control " << c.control;
    EXPECT_EQ(n[1], c.down) << "control " << c.control;
    EXPECT_EQ(n[2], c.left) << "control " << c.control;
    EXPECT_EQ(n[3], c.right) << "control " << c.control;
  }
  // A keyboard just opened has its focus on Clear, not on a character key.
  EXPECT_EQ(k->Focus, tWndKeyboard::kClear);
  // The buttons at their places: Backspace beside "+", the cursor keys
  // beside "M", Space under "V".
  EXPECT_EQ(k->ControlAt(tWndKeyboard::kBackspace)->GetRect().x1, 638);
  EXPECT_EQ(k->ControlAt(tWndKeyboard::kCursorLeft)->GetRect().x1, 559);
  EXPECT_EQ(k->ControlAt(tWndKeyboard::kClear)->GetRect().y1, 365);
  EXPECT_EQ(k->ControlAt(tWndKeyboard::kSpace)->GetRect().x2, 555);
  EXPECT_EQ(k->ControlAt(tWndKeyboard::kAccept)->GetRect().x1, 269);
}

TEST_F(KeyboardTest, CaptionsFollowTheLayoutAndTheCase) {
  const tRef<tWndKeyboard> k = Keyboard("", 20);
  ASSERT_TRUE(k);
  struct tMode {
    bool alphabetical, upper;
    const char *first, *caseButton, *layoutButton;
  };
  // The rows are ordered so that each differs from the one before in one setting only: case, then
  // layout, then case. The third row shows that changing the layout keeps lower case.
  const tMode modes[] = {{true, true, "A", "ABC", "ABC order"},
                         {true, false, "a", "abc", "ABC order"},
                         {false, false, "q", "abc", "QWERTY"},
                         {false, true, "Q", "ABC", "QWERTY"}};
  // The index is looked up once, as the key keeps its control while its caption goes through A, a,
  // q and Q.
  const int32_t q = ButtonOf(*k, 'Q');
  for (const tMode& mode : modes) {
    // Both buttons toggle, so they are pressed only when the state differs from the wanted one; a
    // press too many would switch it back.
    if ((k->AlphabeticLayout != 0) != mode.alphabetical) Press(*k, tWndKeyboard::kLayout);
    if ((k->UpperCase != 0) != mode.upper) Press(*k, tWndKeyboard::kCase);
    EXPECT_EQ(Text(k->ControlAt(q)->Caption), mode.first);
    EXPECT_EQ(Text(k->ControlAt(tWndKeyboard::kCase)->Caption), mode.caseButton);
    EXPECT_EQ(Text(k->ControlAt(tWndKeyboard::kLayout)->Caption), mode.layoutButton);
  }
  // A digit key keeps its caption after all the changes of layout and case.
  EXPECT_EQ(Text(k->ControlAt(ButtonOf(*k, '5'))->Caption), "5");
}

// Editing as one table: each row opens a keyboard on a text, runs its
// keys (characters as QWERTY key names, or the buttons) and looks at the
// edit's text, the cursor and the tones.
TEST_F(KeyboardTest, EditingTable) {
  struct tCase {
    const char* name;
    const char* text;
    int16_t maximum;
    std::vector<int32_t> presses;  // >= 0: a control; < 0: -(QWERTY character)
    const char* entered;           // the edit's text, trimmed
    int16_t cursor;
    int32_t tones;
  };
  // Controls count from 0, so the sign alone tells a character from a button and one list can hold
  // both in the order they are pressed.
  auto key = [](char c) { return -int32_t(c); };
  // The cursor stops on the last unit, at maximum - 1. With maximum 2, the first RIGHT goes from 0
  // to 1 and the second only gives the tone; with maximum 3, two moves reach 2 without one. An
  // insert pushes the rest right, so X at 0 in a full "ABCD" gives "XABC" and the cursor goes to
  // 1.
  const tCase cases[] = {
      {"insert into a full text drops the last unit", "ABCD", 4, {key('X')}, "XABC", 1, 0},
      {"insert in the middle", "ABCD", 6, {tWndKeyboard::kCursorRight, key('X')}, "AXBCD", 2, 0},
      {"backspace at 0", "AB", 4, {tWndKeyboard::kBackspace}, "AB", 0, 1},
      {"left at 0", "AB", 4, {tWndKeyboard::kCursorLeft}, "AB", 0, 1},
      {"backspace after one move",
       "ABC",
       4,
       {tWndKeyboard::kCursorRight, tWndKeyboard::kBackspace},
       "BC",
       0,
       0},
      {"space at the end",
       "AB",
       3,
       {tWndKeyboard::kCursorRight, tWndKeyboard::kCursorRight, tWndKeyboard::kSpace},
       "AB",
       2,
       0},
      {"right at the end gives the tone",
       "AB",
       2,
       {tWndKeyboard::kCursorRight, tWndKeyboard::kCursorRight},
       "AB",
       1,
       1},
      {"clear", "Harbour", 8, {tWndKeyboard::kCursorRight, tWndKeyboard::kClear}, "", 0, 0},
      {"typing keeps the case", "", 8, {tWndKeyboard::kCase, key('Q'), key('1'), key('W')}, "q1w", 3, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Tones are counted from the inbox, so it is emptied for each row, or the tones of earlier
    // rows would be added.
    Inbox.Clear();
    const tRef<tWndKeyboard> k = Keyboard(c.text, c.maximum);
    ASSERT_TRUE(k);
    // The rows name QWERTY characters, which the alphabetical layout would turn into others: Q
    // would enter A.
    if (k->AlphabeticLayout != 0) Press(*k, tWndKeyboard::kLayout);
    for (int32_t p : c.presses) {
      if (p >= 0)
        Press(*k, p);
      else
        Type(*k, char(-p));
    }
    tString entered = k->GetEnteredText();
    // Blanks at the end are cut so that the rows can give the bare text. That also hides the space
    // typed in "space at the end", whose result stays "AB".
    entered.TrimRight();
    EXPECT_EQ(Text(entered), c.entered);
    EXPECT_EQ(k->Edit()->GetCursorPosition(), c.cursor);
    EXPECT_EQ(Tones(), c.tones);
  }
}

TEST_F(KeyboardTest, TheLinkGetsTheTrimmedTextCutOnlyForAMaximum) {
  struct tCase {
    const char* text;
    int16_t maximum;
    const char* result;
  };
  // The 16 characters of "Harbour entrance" with maximum 0 come through whole, as 0 sets no limit.
  // In the third row the six blanks are part of the opener's text and are still trimmed.
  const tCase cases[] = {{"ab", 8, "ab"}, {"Harbour entrance", 0, "Harbour entrance"}, {"ab      ", 8, "ab"}};
  for (const tCase& c : cases) {
    // Each row has a new link, so its text can only come from this keyboard.
    const tRef<tKeyboardLink> link = tRef<tKeyboardLink>::New();
    const tRef<tWndKeyboard> k = Keyboard(c.text, c.maximum, link);
    ASSERT_TRUE(k);
    if (c.maximum > 0) {
      // Inside the edit the text is as long as the maximum, so "ab" takes 8 units; the blanks go
      // only when the link gets the text.
      EXPECT_EQ(k->Edit()->GetSavedText().Length(), c.maximum);
    }
    Press(*k, tWndKeyboard::kAccept);
    EXPECT_EQ(Text(link->Text), c.result);
  }
  // One accepted event for each of the three rows, heard by the one listener of the test.
  EXPECT_EQ(Listener->Count(kKeyboardAcceptedEvent), 3);
}

TEST_F(KeyboardTest, AllowedCharactersNarrowTheKeysInEitherCase) {
  const tRef<tWndKeyboard> k = Keyboard("", 20);
  ASSERT_TRUE(k);
  k->SetAllowedCharacters(tString("ab"), 2);
  auto selectable = [&](char c) { return k->ControlAt(ButtonOf(*k, c))->Selectable != 0; };
  auto count = [&] {
    int32_t n = 0;
    // The character keys are the first kCharacterKeyCount controls, and Selectable is 1 or 0, so
    // the sum is the number of keys that can be chosen.
    for (int32_t i = 0; i < kCharacterKeyCount; ++i) n += k->ControlAt(i)->Selectable;
    return n;
  };
  // In the alphabetical layout the keys A and B are the first of row 2.
  if (k->AlphabeticLayout == 0) Press(*k, tWndKeyboard::kLayout);
  // The list is lower case while the keys show capitals, and A and B are still found. They are
  // asked for as Q and W, the QWERTY names of the first two letter keys.
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(selectable('Q'));
  EXPECT_TRUE(selectable('W'));
  EXPECT_FALSE(selectable('1'));
  Press(*k, tWndKeyboard::kCase);
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(selectable('Q'));
  Press(*k, tWndKeyboard::kLayout);  // QWERTY: A and B are elsewhere
  // The list follows the characters and not the controls: after the change of layout, other keys
  // carry A and B and the former ones drop out.
  EXPECT_TRUE(selectable('A'));
  EXPECT_TRUE(selectable('B'));
  EXPECT_FALSE(selectable('Q'));
  // 56 characters change nothing.
  k->SetAllowedCharacters(tString("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRST"), 56);
  EXPECT_EQ(count(), 2);
  // A list that is too long is refused as a whole. The earlier "ab" stays, with no part of the new
  // one taken over.
  EXPECT_EQ(Text(k->AllowedCharacters), "ab");
  // LEFT and RIGHT tell the listeners even without a change.
  const std::string before = Text(k->GetEnteredText());
  Key(*k, kCommandLeftPress);
  Key(*k, kCommandRightPress);
  // At least two, not exactly two, because the listener also holds what it heard during the
  // earlier presses.
  EXPECT_GE(Listener->Count(kKeyboardChangedEvent), 2);
  EXPECT_EQ(Text(k->GetEnteredText()), before);
}

TEST_F(KeyboardTest, SetCursorPastTheEndGivesTheTone) {
  const tRef<tWndKeyboard> k = Keyboard("abc", 3);
  ASSERT_TRUE(k);
  // Position 2 is the last one for a maximum of 3, so it is reached without a tone.
  k->SetCursor(2);
  EXPECT_EQ(k->Edit()->GetCursorPosition(), 2);
  EXPECT_EQ(Tones(), 0);
  // Position 4 lies two beyond the last one. The cursor stays at 2 and two tones are expected, so
  // a single call can give more than one.
  k->SetCursor(4);
  EXPECT_EQ(k->Edit()->GetCursorPosition(), 2);
  EXPECT_EQ(Tones(), 2);
}

// The opener follows every key without ending its edit; it ends once, on
// Accept with the typed text or on Cancel with the text it had.
TEST_F(KeyboardTest, TheOpenerSeesOneChangeOnAcceptAndItsOwnTextAfterCancel) {
  // Both passes share one listener, so its totals go on from the first pass to the second.
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accept" : "cancel");
    const tRef<tOpenerPage> page = tRef<tOpenerPage>::New(Record({kGroupPages, 40}));
    ASSERT_TRUE(page);
    page->Edit->SetLength(1, 8);
    page->Edit->SetText(tString("Dock"));
    // The edit must be under way before the keyboard opens, as the test watches Editing stay 1
    // during typing and fall to 0 at the end.
    page->Edit->BeginEdit(true);
    tRef<tWndKeyboard> k =
        OpenChild<tWndKeyboard>(tString("Dock    "), page->Edit->Link, tString("Name"), int16_t(8));
    ASSERT_TRUE(k);
    // The layout must be alphabetical for Q and W to enter A and B. Typed from cursor 0, they go
    // before "Dock" and give "ABDock".
    if (k->AlphabeticLayout == 0) Press(*k, tWndKeyboard::kLayout);
    Type(*k, 'Q');
    Type(*k, 'W');
    EXPECT_EQ(page->Changes, 0);
    EXPECT_EQ(page->Edit->Editing, 1);
    EXPECT_EQ(Text(page->Edit->GetText()), "ABDock");
    // The link follows every key, not only Accept, so on Cancel the earlier text has to be put
    // back.
    EXPECT_EQ(Text(page->Edit->Link->Text), "ABDock");
    // Two keys are typed in each pass, one event each: 2 after the first pass and 4 after the
    // second.
    EXPECT_EQ(Listener->Count(kKeyboardChangedEvent), accept ? 2 : 4);
    Press(*k, accept ? tWndKeyboard::kAccept : tWndKeyboard::kCancel);
    EXPECT_EQ(page->Changes, 1);
    EXPECT_EQ(page->Edit->Editing, 0);
    EXPECT_EQ(Text(page->Edit->GetText()), accept ? "ABDock" : "Dock");
    // A later close does not end the edit a second time.
    k->Close();
    EXPECT_EQ(page->Changes, 1);
  }
  // One each over both passes, so the later Close reports neither an accept nor a cancel.
  EXPECT_EQ(Listener->Count(kKeyboardAcceptedEvent), 1);
  EXPECT_EQ(Listener->Count(kKeyboardCancelledEvent), 1);
}

TEST_F(KeyboardTest, TheLayoutChoiceIsStoredAndAnUnreadableRecordIsAlphabetical) {
  // Nothing is stored yet, and 1, the alphabetical layout, is the default.
  EXPECT_EQ(LoadKeyboardLayout(), 1);
  {
    const tRef<tWndKeyboard> k = Keyboard("", 8);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->AlphabeticLayout, 1);
    Press(*k, tWndKeyboard::kLayout);
  }
  // After the restart the layout has to come from the stored record. The inner block lets go of
  // the first keyboard before that.
  Restart();
  EXPECT_EQ(LoadKeyboardLayout(), 0);
  const tRef<tWndKeyboard> k = Keyboard("", 8);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->AlphabeticLayout, 0);
  struct tCase {
    std::vector<uint8_t> bytes;
    uint8_t layout;
  };
  // Only the first byte counts: 0 is QWERTY and anything else, such as 7, is alphabetical. No
  // bytes at all give the default 1, and the extra 9 after a 0 is ignored.
  const tCase cases[] = {{{}, 1}, {{0}, 0}, {{1}, 1}, {{7}, 1}, {{0, 9}, 0}};
  for (const tCase& c : cases) {
    tPackedOptions record;
    record.SetContents(c.bytes.data(), int32_t(c.bytes.size()));
    EXPECT_EQ(ReadKeyboardLayout(record), c.layout);
  }
}

TEST_F(KeyboardTest, NonKeyboardStepsThroughTheAllowedCharacters) {
  const tRef<tWndNonKeyboard> k =
      OpenChild<tWndNonKeyboard>(tString("xBx"), tRef<tKeyboardLink>(), tString("Name"), int16_t(3));
  ASSERT_TRUE(k);
  k->SetAllowedCharacters(tString("ABC"), 3);
  k->SetCursor(1);
  auto at1 = [&] { return Text(k->GetEnteredText()).substr(1, 1); };
  // UP goes back through the list and DOWN forward, both wrapping. From B, UP gives A and then C;
  // DOWN gives A and then B.
  const std::vector<std::pair<int32_t, const char*>> steps = {
      {kCommandUpPress, "A"}, {kCommandUpPress, "C"}, {kCommandDownPress, "A"}, {kCommandDownPress, "B"}};
  for (const auto& [command, expected] : steps) {
    Key(*k, command);
    EXPECT_EQ(at1(), expected);
  }
  // A character outside the list steps onto its first (DOWN) or last (UP).
  k->SetCursor(0);
  Key(*k, kCommandDownPress);
  EXPECT_EQ(Text(k->GetEnteredText()), "ABx");
  k->SetCursor(2);
  Key(*k, kCommandUpPress);
  EXPECT_EQ(Text(k->GetEnteredText()), "ABC");
  // An empty list steps nothing.
  k->SetAllowedCharacters(tString(), 0);
  Key(*k, kCommandUpPress);
  EXPECT_EQ(Text(k->GetEnteredText()), "ABC");
}

TEST_F(KeyboardTest, NonKeyboardWithoutRestrictionTurnsTheEditAndChangesCase) {
  const tRef<tWndNonKeyboard> k =
      OpenChild<tWndNonKeyboard>(tString("a1"), tRef<tKeyboardLink>(), tString("Name"), int16_t(2));
  ASSERT_TRUE(k);
  EXPECT_EQ(k->Height, 540);
  // Opening the keyboard may already have told the listener something, so only the difference made
  // by one key is checked.
  const int32_t heard = Listener->Count(kKeyboardChangedEvent);
  Key(*k, kCommandUpPress);
  EXPECT_EQ(Listener->Count(kKeyboardChangedEvent), heard + 1);
  // Without a list the edit itself turns the character, and UP goes forward from a to b, the other
  // way round than through a list.
  EXPECT_EQ(Text(k->GetEnteredText()), "b1");
  Key(*k, kCommandZoomInPress);
  EXPECT_EQ(Text(k->GetEnteredText()), "B1");
  Key(*k, kCommandZoomOutPress);
  EXPECT_EQ(Text(k->GetEnteredText()), "b1");
  EXPECT_EQ(Tones(), 0);
  // The digit 1 has no case, so zoom in changes nothing there and gives the tone, the first one of
  // this test.
  k->SetCursor(1);
  Key(*k, kCommandZoomInPress);
  EXPECT_EQ(Tones(), 1);
  EXPECT_EQ(Text(k->GetEnteredText()), "b1");
}

TEST_F(KeyboardTest, CharacterMapStaysWithinItsSetsAndFonts) {
  const tRef<tWndCharacterMap> map = OpenDialog<tWndCharacterMap>(kCharacterMapWindow);
  ASSERT_TRUE(map);
  // The sets end at 255 and 0 without wrapping, so UP at the top and DOWN at the bottom change
  // nothing.
  map->CharacterSet = 255;
  Key(*map, kCommandUpPress);
  EXPECT_EQ(map->CharacterSet, 255);
  map->CharacterSet = 0;
  Key(*map, kCommandDownPress);
  EXPECT_EQ(map->CharacterSet, 0);
  // The press leaves the font alone; the release, the press code plus 1, moves it. Sending the two
  // apart shows which of them acts, which Key would not.
  map->HandleCommand(kCommandRightPress, 0, 0);
  EXPECT_EQ(map->FontId, 15);
  map->HandleCommand(kCommandRightPress + 1, 0, 0);
  EXPECT_EQ(map->FontId, 16);
  map->HandleCommand(kCommandLeftPress, 0, 0);
  EXPECT_EQ(map->FontId, 16);
  map->HandleCommand(kCommandLeftPress + 1, 0, 0);
  EXPECT_EQ(map->FontId, 15);
  map->FontId = 57;
  Key(*map, kCommandRightPress);
  EXPECT_EQ(map->FontId, 57);
  map->FontId = 0;
  Key(*map, kCommandLeftPress);
  EXPECT_EQ(map->FontId, 0);
  // Every font, named or not, draws; the sets with surrogates too.
  for (int32_t font = tWndCharacterMap::kLastFont; font >= 0; --font) {
    map->FontId = font;
    // Other fonts take every fourth set, up to 224 for font 56, which still fits the byte. Font 57
    // gets 0xD8, whose codes are surrogates and no characters of their own.
    map->CharacterSet = uint8_t(font == 57 ? 0xD8 : font * 4);
    map->Draw();
  }
  EXPECT_EQ(Text(tWndCharacterMap::FontName(27)), "LAST");
  // A font without a name is shown by its number.
  EXPECT_EQ(Text(tWndCharacterMap::FontName(28)), "28");
  EXPECT_EQ(Text(map->Controls[1]->Caption), "Font: PLAIN_START");
}

}  // namespace
