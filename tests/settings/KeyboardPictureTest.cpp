// Pictures of the on-screen keyboard and the character map as the screen
// shows them, in English with the demo fonts: the keyboard in both layouts
// and both cases over a half-typed name, narrowed to a few characters (the
// other keys greyed), and the character map's sets 0 and 4.

#include <gtest/gtest.h>

#include "EntryDialogFixture.h"
#include "graphics/PackageGraphics.h"
#include "settings/WndCharacterMap.h"
#include "settings/WndKeyboard.h"

namespace {

class KeyboardPictureTest : public EntryDialogTest {
public:
  void Draw(tWindow& window) {
    Canvas.Clear();
    window.PaintFlags[0] = 1;
    window.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
  }
  void Expect(const char* name) {
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
  // A keyboard over "Buoy 7" with the cursor after "Buoy", in the stored
  // layout and the case asked for, the focus back on Clear (where it
  // opens) with the help line for it.
  tRef<tWndKeyboard> Keyboard(uint8_t alphabetical, bool upper) {
    StoreKeyboardLayout(alphabetical);
    tRef<tWndKeyboard> k =
        OpenChild<tWndKeyboard>(tString("Buoy 7"), tRef<tKeyboardLink>(), tString("Name"), int16_t(20));
    if (!k) return k;
    k->SetCursor(4);
    if (!upper) {
      k->FocusControl(tWndKeyboard::kCase);
      Key(*k, kCommandEnterPress);
      Key(*k, kCommandLeftPress);
    }
    return k;
  }
};

TEST_F(KeyboardPictureTest, LayoutsAndCases) {
  struct tCase {
    uint8_t alphabetical;
    bool upper;
    const char* golden;
  };
  const tCase cases[] = {
      {1, true, "keyboard_alphabetical_upper"},
      {1, false, "keyboard_alphabetical_lower"},
      {0, true, "keyboard_qwerty_upper"},
      {0, false, "keyboard_qwerty_lower"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.golden);
    const tRef<tWndKeyboard> k = Keyboard(c.alphabetical, c.upper);
    ASSERT_TRUE(k);
    Draw(*k);
    Expect(c.golden);
    k->Close();
  }
}

TEST_F(KeyboardPictureTest, RestrictedToAFewCharacters) {
  const tRef<tWndKeyboard> k = Keyboard(0, true);
  ASSERT_TRUE(k);
  k->SetAllowedCharacters(tString("BUOY7"), 5);
  Draw(*k);
  Expect("keyboard_restricted");
}

TEST_F(KeyboardPictureTest, CharacterMapSets) {
  const tRef<tWndCharacterMap> map = OpenDialog<tWndCharacterMap>(kCharacterMapWindow);
  ASSERT_TRUE(map);
  Draw(*map);
  Expect("charmap_set0");
  Key(*map, kCommandUpPress, 4);
  ASSERT_EQ(map->CharacterSet, 4);
  Draw(*map);
  Expect("charmap_set4");
}

}  // namespace
