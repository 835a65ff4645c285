/*
 * Finds the "|d|" marks in a text and works out which glyph set each character is drawn from.
 * Every function recognises a mark through IsFontSwitchAt and steps over its three units, so
 * indices and resolved text agree. Bars that do not form a mark are ordinary characters.
 */
#include "graphics/GlyphSets.h"

#include <utility>

#include "kernel/String.h"

namespace {

constexpr uint16_t kBar = '|';
constexpr int32_t kMarkLength = 3;

// The glyph set in force after the first `end` units of text.
int32_t GlyphSetAt(const tString& text, int32_t end) {
  int32_t set = 0;
  for (int32_t i = 0; i < end;) {
    // A mark counts only once it lies wholly before end: in "a|1|b" set 1 is in force from end =
    // 4, not at 3.
    if (IsFontSwitchAt(text, i) && i + kMarkLength <= end) {
      set = text.CodeAt(i + 1) - '0';
      i += kMarkLength;
    } else {
      ++i;
    }
  }
  return set;
}

tString Mark(int32_t set) {
  tString mark{char(kBar)};
  mark.AppendChar(char('0' + set));
  mark.AppendChar(char(kBar));
  return mark;
}

}  // namespace

bool IsFontSwitchAt(const tString& text, int32_t index) {
  if (index < 0 || index + 2 >= text.Length()) return false;
  const uint16_t digit = text.CodeAt(index + 1);
  return text.CodeAt(index) == kBar && text.CodeAt(index + 2) == kBar && digit >= '0' && digit <= '9';
}

bool HasFontSwitch(const tString& text) {
  // Most texts hold no bar at all: look for one before testing a mark.
  for (int32_t i = 0; i + 2 < text.Length(); ++i)
    if (text.CodeAt(i) == kBar && IsFontSwitchAt(text, i)) return true;
  return false;
}

const tString& WithFontSwitchesResolved(const tString& text, tString& storage) {
  if (!HasFontSwitch(text)) return text;
  tString resolved;
  resolved.Reserve(text.Length());
  int32_t set = 0;
  for (int32_t i = 0; i < text.Length();) {
    if (IsFontSwitchAt(text, i)) {
      set = text.CodeAt(i + 1) - '0';
      i += kMarkLength;
      continue;
    }
    resolved.AppendUnit(MakeUnit(GlyphOfSet(set, text.CodeAt(i))));
    ++i;
  }
  resolved.SetShapedFlag(text.GetShapedFlag());
  // Moved in last, after text has been read to its end, so storage may even be the same string as
  // text.
  storage = std::move(resolved);
  return storage;
}

int32_t ResolvedUnitIndex(const tString& text, int32_t index) {
  if (index <= 0) return index;
  int32_t resolved = 0;
  // In "|1|ab" index 4, the b, resolves to 1; an index inside the mark resolves to 0, the place of
  // the unit after it.
  for (int32_t i = 0; i < text.Length() && i < index;) {
    if (IsFontSwitchAt(text, i)) {
      i += kMarkLength;
      continue;
    }
    ++resolved;
    ++i;
  }
  if (index > text.Length()) resolved += index - text.Length();  // past the end stays past it
  return resolved;
}

bool ReplacePhraseToken(tString& text, const tString& token, const tString& value) {
  const int32_t at = text.FindString(token, 0);
  if (at < 0 || token.IsEmpty()) return false;
  const int32_t phraseSet = GlyphSetAt(text, at);
  tString inserted = phraseSet != 0 ? Mark(0) : tString();
  inserted += value;
  // In a set 1 phrase the value "5" goes in as "|0|5|1|". A value that itself ends in the phrase's
  // set needs no closing mark.
  if (GlyphSetAt(value, value.Length()) != phraseSet) inserted += Mark(phraseSet);
  return text.ReplaceFirst(token, inserted);
}
