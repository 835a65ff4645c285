#pragma once
// The glyph sets behind the font-switch marks of translated texts. A text
// may hold "|d|" (a bar, one decimal digit, a bar): the characters after
// it are drawn from glyph set d until the next mark, and "|0|" returns to
// the characters as they are. A mark takes no room and draws nothing; the
// drawing and the measuring of text both read a text through
// WithFontSwitchesResolved, so a switched run is measured as it is drawn.
//
// Set 1 is Greek: the upper half of ISO 8859-7, read from the characters
// U+00A0..U+00FF. A Greek translation file stays UTF-8 all through: each
// Greek letter is written as the Latin-1 character at its ISO 8859-7
// position (alpha, 0xE1, as U+00E1; capital omega with tonos, 0xBF, as
// U+00BF). In a run of set 1, characters below U+00A0 (digits, blanks,
// punctuation) and above U+00FF, and the positions ISO 8859-7 leaves
// empty or shares with Latin-1 (the degree sign, the guillemets), are
// drawn as themselves. Sets 0 and 2..9 draw every character as itself.
// The phrase generator (tools/phrases) writes Greek sources in this form.
//
// Plain data and functions of the caller's thread; the table is constant.

#include <cstdint>

class tString;

inline constexpr uint16_t kGreekGlyphSetFirst = 0x00A0;
// ISO 8859-7's characters for the codes 0xA0..0xFF; a code that stands
// for itself (or that ISO 8859-7 leaves empty) holds its own value.
inline constexpr uint16_t kGreekGlyphSet[96] = {
    // 0xA0
    0x00A0, 0x2018, 0x2019, 0x00A3, 0x20AC, 0x20AF, 0x00A6, 0x00A7,  //
    0x00A8, 0x00A9, 0x037A, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015,  //
    // 0xB0
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x0385, 0x0386, 0x00B7,  //
    0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F,  //
    // 0xC0
    0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397,  //
    0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F,  //
    // 0xD0
    0x03A0, 0x03A1, 0x00D2, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7,  //
    0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF,  //
    // 0xE0
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7,  //
    0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF,  //
    // 0xF0
    0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7,  //
    0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0x00FF,  //
};

inline constexpr int32_t kGreekGlyphSetNumber = 1;

// The character glyph set `set` draws for `code`.
constexpr uint16_t GlyphOfSet(int32_t set, uint16_t code) {
  if (set != kGreekGlyphSetNumber || code < kGreekGlyphSetFirst || code > 0x00FF) return code;
  return kGreekGlyphSet[code - kGreekGlyphSetFirst];
}

// The code that stands for `character` in glyph set `set` when only that
// set draws it (0 when the set has no code for it, or when the character
// is drawn as itself anyway and needs no switch).
constexpr uint16_t CodeInGlyphSet(int32_t set, uint32_t character) {
  if (set != kGreekGlyphSetNumber) return 0;
  for (uint16_t i = 0; i < 96; ++i) {
    const uint16_t code = uint16_t(kGreekGlyphSetFirst + i);
    if (kGreekGlyphSet[i] == character && kGreekGlyphSet[i] != code) return code;
  }
  return 0;
}

// The languages whose translation files carry their texts in a glyph set
// of their own (language index, set).
struct tLanguageGlyphSet {
  int32_t Language;
  int32_t Set;
};
inline constexpr tLanguageGlyphSet kLanguageGlyphSets[] = {{21, kGreekGlyphSetNumber}};

// True when a mark "|d|" starts at unit index of text.
bool IsFontSwitchAt(const tString& text, int32_t index);
bool HasFontSwitch(const tString& text);
// The text as it is drawn: marks removed, each run's characters those of
// its glyph set. A text without a mark is returned itself, uncopied;
// otherwise the resolved text is built in storage and that is returned.
const tString& WithFontSwitchesResolved(const tString& text, tString& storage);
// Where the unit at index of text stands once its marks are removed.
int32_t ResolvedUnitIndex(const tString& text, int32_t index);
// Puts value in place of the first token of a phrase ("[name]") so that
// each part keeps its own letters: a token may sit inside the phrase's run
// of a glyph set, while a value is read from set 0 and may carry runs of
// its own, so the phrase's run is closed before the value and opened again
// after it. False, with the text unchanged, when the text holds no token.
bool ReplacePhraseToken(tString& text, const tString& token, const tString& value);
