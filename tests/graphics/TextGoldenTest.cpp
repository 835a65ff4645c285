// Text effects drawn with the Debian faces and compared with checked-in
// pictures (see GoldenImage.h for regenerating them after a font update).

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "GoldenImage.h"
#include "graphics/TextFlags.h"
#include "kernel/String.h"

namespace {

constexpr uint16_t kBackground = 0x0C63, kTextGoldenWhite = 0x7FFF, kBlack = 0x0000, kYellow = 0x7FE0,
                   kGrey = 0x4210, kTextGoldenBlue = 0x115F, kPanel = 0x1CE7;

// Each value becomes one 16-bit unit, so the source stays plain ASCII and shows the exact units.
// Despite the name it takes any script: the second call passes Chinese and Korean units.
tString Arabic(std::initializer_list<uint16_t> codes) {
  tString s;
  for (uint16_t c : codes) s.AppendUnit(MakeUnit(c));
  return s;
}

}  // namespace

// Font, colours and clip stay set on the canvas from call to call, so the order matters: each text
// takes the font selected last before it.
TEST(TextGoldenTest, PlainShadowedOutlinedAndTurnedText) {
  fonttest::UseDemoFonts();
  tTestCanvas canvas(400, 240);
  tCanvas& c = *canvas;
  c.FillRect(0, 0, 399, 239, kBackground);
  c.SetColour(1, kTextGoldenWhite);
  c.SetColour(2, kTextGoldenBlue);
  c.SetColour(3, kYellow);
  c.SetColour(4, kBlack);
  c.SetColour(5, kPanel);
  c.SetColour(0, kGrey);

  c.SelectFont(7);
  c.DrawTextEx(8, 6, 0, 0, tString("Depth 12.5 m  SOG 6.2 kn"), false);
  c.DrawTextEx(8, 30, kTextMonospace, 0, tString("1111.5 / 8888.5"), false);
  c.SelectFont(15);
  // The two escapes are the UTF-8 bytes of the degree sign.
  c.DrawTextEx(8, 54, kTextShadow, 0, tString("Shadowed bold 045\xC2\xB0"), false);
  c.SelectFont(16);
  c.DrawTextEx(8, 80, kTextOutline, 0, tString("OUTLINED Waypoint"), false);
  c.SelectFont(5);
  c.DrawTextEx(70, 112, kTextCentre | kTextBox, 0, tString("Boxed, centred"), false);
  c.DrawTextEx(290, 112, kTextRightAlign | kTextCondensed, 0, tString("Condensed W.1"), false);
  c.SelectFont(9);
  // Right-to-left letters and Latin share one line, so the picture also pins where each run is
  // placed.
  c.DrawTextEx(8, 140, 0, 0, Arabic({0x0633, 0x0644, 0x0627, 0x0645, ' ', 'a', 'b', 'c'}), false);
  c.DrawTextEx(150, 140, 0, 0, Arabic({0x822A, 0x8DEF, ' ', 0xD56D, 0xB85C}), false);
  c.SelectFont(7);
  c.DrawTextEx(300, 228, 0, 90, tString("Turned 90"), false);
  c.DrawTextEx(330, 228, kTextOutline, 90, tString("Outlined 90"), false);
  c.DrawTextEx(150, 228, kTextShadow, 30, tString("Heading 30"), false);
  c.SelectFont(14);
  // This comes last because the clip would cut all later drawing too. Both edges count, so the
  // wrap has columns 8 to 120, 113 pixels.
  c.SetClipRect({8, 170, 120, 236});
  c.DrawTextEx(8, 170, kTextWrap, 0, tString("Wrapped to the clip width of this panel"), false);

  golden::ExpectMatchesGolden(canvas, "TextEffects", fonttest::DemoFontFingerprint());
}

TEST(TextGoldenTest, StrokeFontWhenNoFaceOpens) {
  // The folder is created with no fonts in it, so no face can open and the text falls back to
  // strokes.
  fonttest::tFontFolder empty({});
  fonttest::UseFontFolder(empty.Folder());
  tTestCanvas canvas(400, 120);
  tCanvas& c = *canvas;
  c.FillRect(0, 0, 399, 119, kBackground);
  c.SetColour(1, kTextGoldenWhite);
  c.SelectFont(7);
  c.DrawTextEx(6, 4, 0, 0, tString("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), false);
  c.DrawTextEx(6, 32, 0, 0, tString("0123456789 .,:;!?'\"()[]{}"), false);
  // The space after \xB0 is needed: "abc" are hex digits and would otherwise be read as part of
  // the escape.
  c.DrawTextEx(6, 60, 0, 0, tString("+-*/=<>#$%&@^_|~` 12\xC2\xB0 abc"), false);
  c.SelectFont(5);
  c.DrawTextEx(394, 112, kTextRightAlign | kTextBottomAlign, 0, tString("Depth 12.5 m\nSOG 6.2 kn"), false);
  golden::ExpectMatchesGolden(canvas, "StrokeFont");
}
