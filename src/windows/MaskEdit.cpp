/*
 * Edits fixed-layout text such as positions, times and numbers one character at a time, guided by
 * a row of format records that each give a field's kind, length and limits. A record's kind
 * selects a character set; turning a character steps through that set, while left and right move
 * the cursor and jump over literal fields. The text is held twice, as edited and as shown with
 * leading zeros replaced, and a parallel array keeps each character's index in its set. SetFormats
 * has to come before SetText, because the padding and those indexes are worked out from the
 * records. BeginEdit(true) remembers the text, BeginEdit(false) keeps the edited one and EndEdit
 * puts the remembered one back. The derived position, time, keyboard and number controls mainly
 * choose the records.
 */
#include "windows/MaskEdit.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "gps/PositionFormat.h"
#include "graphics/TextFlags.h"
#include "kernel/Phrase.h"
#include "windows/Button.h"
#include "windows/Window.h"

namespace {

// Each control copies this once in its constructor, so a change reaches controls created later and
// leaves existing ones alone. Atomic, so it can be read and set from different threads.
std::atomic<int32_t> EditFont{15};

constexpr int32_t kMaskEditFocusColour = 212;
constexpr int32_t kMaskBoxValue = 8;
constexpr int32_t kMaskEditBoxFilled = 0;
constexpr int32_t kValueFrameFill = 5;
constexpr int32_t kValueFill = 6;
constexpr int32_t kCaptionColour = 7;
constexpr int32_t kShownFocusedColour = 206;
constexpr int32_t kShownColour = 207;
constexpr uint32_t kFlagsFocused = kTextSelectionColour;
constexpr uint32_t kFlagsPlain = kTextSelectionColour | kTextSelection10;
constexpr int32_t kScrollMargin = 13;
constexpr int32_t kPhraseEditing = 1045;
constexpr int32_t kPhraseConfirmHelp = 34;

// A unit counts as a letter when its upper and lower forms differ, so digits, punctuation and
// scripts without case do not.
bool IsLetter(tUnit unit) { return ToUpperUnit(unit) != ToLowerUnit(unit); }

// Digits without the sign: 0 gives 1 and -250 gives 3. The 64-bit parameter lets the lowest 32-bit
// value be negated without overflow.
int32_t DigitCount(int64_t value) {
  int32_t n = 1;
  for (value = value < 0 ? -value : value; value >= 10; value /= 10) ++n;
  return n;
}

}  // namespace

void SetEditFont(int32_t fontId) { EditFont = fontId; }
int32_t GetEditFont() { return EditFont; }

tMaskEditControl::tMaskEditControl(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                                   bool showCaption, int32_t languageFlag)
    : tEnterableControl(topLeft, size, graphics),
      LanguageFlag(languageFlag),
      ShowCaption(showCaption ? 1 : 0) {
  Enterable = 1;
  Selectable = 1;
  FontId = GetEditFont();
  const int32_t selector = languageFlag != 0 ? CurrentLanguageIndex() : 0;
  for (int32_t kind = 0; kind < kCharacterClassCount; ++kind) {
    if (kCharacterClassPhrases[kind] != kLiteralClass)
      sets_[kind] = tString(GetPhrase(kCharacterClassPhrases[kind], selector));
  }
  // Has to follow the loop, so that the two hemisphere sets built here are the ones that remain.
  SetHemisphere(languageFlag);
}

// Builds the two hemisphere sets from the language's compass letters, falling back to N, S, W and
// E where a letter is 0. The order matters: index 0, north or west, is what FillAtCursor and
// ResetText put in. Text already in the control keeps its old set positions until the next
// SetText.
void tMaskEditControl::SetHemisphere(int32_t languageFlag) {
  LanguageFlag = languageFlag;
  const int32_t language = languageFlag != 0 ? CurrentLanguageIndex() : 0;
  const uint16_t letters[4] = {
      GetCompassLetter(kLetterNorth, language), GetCompassLetter(kLetterSouth, language),
      GetCompassLetter(kLetterEast, language), GetCompassLetter(kLetterWest, language)};
  tString latitude, longitude;
  latitude.AppendUnit(MakeUnit(letters[0] != 0 ? letters[0] : 'N'));
  latitude.AppendUnit(MakeUnit(letters[1] != 0 ? letters[1] : 'S'));
  longitude.AppendUnit(MakeUnit(letters[3] != 0 ? letters[3] : 'W'));
  longitude.AppendUnit(MakeUnit(letters[2] != 0 ? letters[2] : 'E'));
  sets_[kLatitudeHemisphereClass] = latitude;
  sets_[kLongitudeHemisphereClass] = longitude;
}

// An unknown kind yields an empty set rather than a bad index, so callers must test for an empty
// set before taking its first character.
const tString& tMaskEditControl::SetOf(int32_t kind) const {
  static const tString none;
  return kind >= 0 && kind < kCharacterClassCount ? sets_[kind] : none;
}

// Copies the records, so the caller's array need not outlive the call. The text and its set
// positions are not recomputed here; the next SetText does that.
void tMaskEditControl::SetFormats(const tFormatRecord* records, int32_t n) {
  n = std::clamp<int32_t>(n, 0, kMaxFormatRecords);
  for (int32_t i = 0; i < n; ++i) Records[i] = records[i];
  RecordCount = int16_t(n);
}

// Finds the record that covers a character by adding up the lengths. With lengths 2, 1 and 3,
// index 3 lies in record 2, whose start is 3. Answers -1 outside the records and then leaves start
// untouched.
int32_t tMaskEditControl::RecordAt(int32_t index, int32_t* start) const {
  int32_t first = 0;
  for (int32_t r = 0; r < RecordCount; ++r) {
    if (index >= first && index < first + Records[r].Length) {
      if (start) *start = first;
      return r;
    }
    first += Records[r].Length;
  }
  return -1;
}

// -1 stands both for an index outside the text and for a character that is not in its set.
int16_t tMaskEditControl::SetPosition(int32_t index) const {
  return index >= 0 && index < int32_t(setPositions_.size()) ? setPositions_[index] : int16_t(-1);
}

// Literal characters and those missing from their set get -1. Free text tries the lower-case form
// as well, so a letter capitalised by ApplyCaseRules is still found in a set that holds just the
// small one.
void tMaskEditControl::ComputeSetPosition(int32_t index) {
  if (index < 0 || index >= int32_t(setPositions_.size())) return;
  setPositions_[index] = -1;
  const int32_t r = RecordAt(index);
  if (r < 0 || Records[r].Kind == kLiteralKind) return;
  const tString& set = SetOf(Records[r].Kind);
  const tUnit unit = *editText_.UnitAt(index);
  int32_t found = set.Find(unit);
  if (found < 0 && Records[r].Kind == kFreeTextKind) found = set.Find(ToLowerUnit(unit));
  setPositions_[index] = int16_t(found);
}

// Replaces both copies of the text and rebuilds the set positions. With allFields false just the
// first record's characters get positions and zero replacement; the rest stay at -1.
void tMaskEditControl::SetText(const tString& text, bool allFields) {
  editText_ = text;
  if (RecordCount > 0 && Records[0].Kind == kFreeTextKind) {
    const tString& set = SetOf(kFreeTextKind);
    // Free text is filled up with the first character of its set, the same one GetText strips from
    // the end, so the padding does not reach the caller.
    const tUnit pad = set.IsEmpty() ? MakeUnit(' ') : *set.UnitAt(0);
    while (editText_.Length() < Records[0].Maximum) editText_.AppendUnit(pad);
    // A longer text is kept whole, so the field covers all of it.
    Records[0].Length = int16_t(std::max<int32_t>(Records[0].Maximum, editText_.Length()));
  }
  shownText_ = editText_;
  setPositions_.assign(size_t(editText_.Length()), -1);
  int32_t first = 0;
  const int32_t records = allFields ? RecordCount : std::min<int32_t>(RecordCount, 1);
  for (int32_t r = 0; r < records; ++r) {
    const tFormatRecord& record = Records[r];
    const int32_t end = std::min<int32_t>(first + record.Length, editText_.Length());
    for (int32_t i = first; i < end; ++i) ComputeSetPosition(i);
    // Leading zeros are replaced in the shown copy alone; editText_ keeps its digits. The loop
    // stops before the field's last character, so with a blank as Character "007" shows as two
    // blanks and 7, and "000" still shows one 0.
    if ((record.Kind == 0 || record.Kind == 1) && record.Character != 0) {
      for (int32_t i = first; i < end - 1; ++i) {
        const uint16_t code = editText_.CodeAt(i);
        if (code != '0') break;
        *shownText_.UnitAt(i) = MakeUnit(record.Character);
      }
    }
    first += record.Length;
  }
  MeasureCursor();
}

// Returns the text in normal form without changing the control. Free text loses its trailing
// padding, and therefore also trailing characters the user set to the set's first one.
tString tMaskEditControl::GetText() const {
  tString result;
  if (RecordCount > 0 && Records[0].Kind == kFreeTextKind) {
    int32_t end = editText_.Length();
    while (end > 0 && SetPosition(end - 1) == 0) --end;
    return end > 0 ? editText_.SubString(0, end - 1) : tString();
  }
  int32_t first = 0;
  for (int32_t r = 0; r < RecordCount && first < editText_.Length(); ++r) {
    const tFormatRecord& record = Records[r];
    const int32_t end = std::min<int32_t>(first + record.Length, editText_.Length());
    // Kind 1 fields are packed to the left and filled with blanks to their length: blank, 1, 2
    // becomes "12" and a blank. A field left entirely blank becomes 0 followed by blanks.
    if (record.Kind == 1) {
      tString field;
      for (int32_t i = first; i < end; ++i)
        if (editText_.CodeAt(i) != ' ') field.AppendUnit(*editText_.UnitAt(i));
      if (field.IsEmpty()) field.AppendChar('0');
      while (field.Length() < end - first) field.AppendChar(' ');
      result.Append(field);
    } else {
      result.Append(editText_.SubString(first, end - 1));
    }
    first += record.Length;
  }
  // Characters beyond the records are kept as they stand.
  if (first < editText_.Length()) result.Append(editText_.SubString(first, editText_.Length() - 1));
  return result;
}

// Applies to a leading free-text record. UpperCase wins over CapitaliseWords. An apostrophe counts
// as part of the word, so "o'brien boat" becomes "O'brien Boat". The positions are recomputed
// because a changed letter may sit elsewhere in the set.
void tMaskEditControl::ApplyCaseRules() {
  if (RecordCount < 1 || Records[0].Kind != kFreeTextKind) return;
  const int32_t end = std::min<int32_t>(Records[0].Length, editText_.Length());
  bool afterLetter = false;
  for (int32_t i = 0; i < end; ++i) {
    tUnit& unit = *editText_.UnitAt(i);
    if (UpperCase) {
      unit = ToUpperUnit(unit);
    } else if (CapitaliseWords) {
      const bool letter = IsLetter(unit);
      unit = afterLetter ? ToLowerUnit(unit) : ToUpperUnit(unit);
      afterLetter = letter || UnitCode(unit) == '\'';
    }
    ComputeSetPosition(i);
  }
}

// Measures the text and the cursor character, then moves Scroll just far enough to keep that
// character in view. With a Width of 100 the room is 87; a character at 120 that is 10 wide ends
// at 129, so Scroll goes from 0 to 42. Call it after a change to the text or the cursor.
void tMaskEditControl::MeasureCursor() {
  cursorX_ = 0;
  cursorWidth_ = 0;
  textExtent_ = 0;
  textHeight_ = 0;
  if (Graphics && !editText_.IsEmpty()) {
    tShortPair size{};
    Graphics->GetTextWidth(FontId, editText_, false, size);
    textExtent_ = size.first;
    textHeight_ = size.second;
    if (cursor_ < editText_.Length()) {
      int16_t start = 0, width = 0;
      Graphics->GetTextRangeExtent(FontId, editText_, cursor_, cursor_, size, start, width);
      cursorX_ = start;
      cursorWidth_ = width;
    }
  }
  // Without graphics or text the cursor measures 0, which brings Scroll back to 0 here.
  if (cursorX_ < Scroll) Scroll = cursorX_;
  const int32_t room = Width - kScrollMargin;
  if (cursorX_ + cursorWidth_ - 1 > Scroll + room) Scroll = int16_t(cursorX_ + cursorWidth_ - 1 - room);
  if (Scroll < 0) Scroll = 0;
}

// Gives a character that is not in its set the set's first one when the cursor arrives, provided
// FillOnEntry is set. shownText_ is left alone; it catches up in the SetText that ends the edit.
void tMaskEditControl::FillAtCursor() {
  if (!FillOnEntry || cursor_ >= editText_.Length() || SetPosition(cursor_) != -1) return;
  const int32_t r = RecordAt(cursor_);
  if (r < 0 || Records[r].Kind == kLiteralKind) return;
  const tString& set = SetOf(Records[r].Kind);
  if (set.IsEmpty()) return;
  *editText_.UnitAt(cursor_) = *set.UnitAt(0);
  setPositions_[cursor_] = 0;
}

// Steps the cursor's character through its set and wraps at both ends: in a set of ten, position 9
// plus 1 becomes 0. The wrap is corrected once, so step must not exceed the set's length in either
// direction.
bool tMaskEditControl::Turn(bool pressed, int32_t step) {
  if (!pressed) return false;
  const int32_t r = RecordAt(cursor_);
  if (r < 0 || Records[r].Kind == kLiteralKind || cursor_ >= editText_.Length()) return false;
  const tString& set = SetOf(Records[r].Kind);
  const int32_t count = set.Length();
  if (count == 0) return false;
  int32_t position = SetPosition(cursor_);
  // A character outside the set is first taken as the set's first one and then stepped, so a step
  // of 1 lands on the second.
  if (position < 0) {
    *editText_.UnitAt(cursor_) = *set.UnitAt(0);
    *shownText_.UnitAt(cursor_) = *set.UnitAt(0);
    position = 0;
  }
  position += step;
  if (position < 0) position += count;
  if (position >= count) position -= count;
  *editText_.UnitAt(cursor_) = *set.UnitAt(position);
  setPositions_[cursor_] = int16_t(position);
  // Must come after the new character is stored, since the case of a letter depends on the one
  // before it and its position may change with it.
  if (Records[r].Kind == kFreeTextKind) ApplyCaseRules();
  MeasureCursor();
  return false;
}

// Answers true when the cursor cannot go further left. cursor_ counts in the whole text, position_
// within record_, and the three must move together. With fields of 2, 1 literal and 2 characters,
// left from cursor 3 skips the literal and lands on 1, the last character of the first field.
bool tMaskEditControl::OnLeftKey(bool pressed) {
  leftPressed_ = pressed ? 1 : 0;
  if (!pressed) return false;
  if (cursor_ == 0) return true;
  if (position_ > 0) {
    --cursor_;
    --position_;
  } else {
    int32_t r = record_ - 1, skipped = 0;
    while (r >= 0 && Records[r].Kind == kLiteralKind) skipped += Records[r--].Length;
    if (r < 0) return true;
    cursor_ = int16_t(cursor_ - skipped - 1);
    record_ = int16_t(r);
    position_ = int16_t(Records[r].Length - 1);
  }
  MeasureCursor();
  return false;
}

// The mirror of OnLeftKey, answering true at the end of the text, at CursorLimit or when just
// literals follow. In the same 2, 1, 2 layout, right from cursor 1 lands on 3, position 0 of the
// third record.
bool tMaskEditControl::OnRightKey(bool pressed) {
  if (!pressed) return false;
  if (cursor_ >= editText_.Length() - 1 || cursor_ + 1 >= CursorLimit) return true;
  if (record_ < RecordCount && position_ < Records[record_].Length - 1) {
    ++cursor_;
    ++position_;
  } else {
    int32_t r = record_ + 1, skipped = 0;
    while (r < RecordCount && Records[r].Kind == kLiteralKind) skipped += Records[r++].Length;
    if (r >= RecordCount || cursor_ + skipped + 1 >= editText_.Length()) return true;
    cursor_ = int16_t(cursor_ + skipped + 1);
    record_ = int16_t(r);
    position_ = 0;
  }
  FillAtCursor();
  MeasureCursor();
  return false;
}

// Ending with false keeps the edit: GetText's normal form goes back through SetText, which also
// refreshes the shown copy. A control made of a single literal has nothing to edit and does not
// enter editing.
void tMaskEditControl::BeginEdit(bool start) {
  if (!start) {
    Editing = 0;
    cursor_ = Scroll = 0;
    SetText(GetText(), true);
    return;
  }
  if (RecordCount == 1 && Records[0].Kind == kLiteralKind) return;
  Editing = 1;
  cursor_ = record_ = position_ = Scroll = 0;
  // Taken before FillAtCursor can alter the first character, so EndEdit restores the text as it
  // stood.
  entryText_ = GetText();
  // The cursor starts on the first character that is not literal.
  int32_t r = 0, skipped = 0;
  while (r < RecordCount && Records[r].Kind == kLiteralKind) skipped += Records[r++].Length;
  if (r < RecordCount && skipped < editText_.Length()) {
    cursor_ = int16_t(skipped);
    record_ = int16_t(r);
  }
  FillAtCursor();
  MeasureCursor();
}

// Abandons the edit by restoring the text BeginEdit remembered.
void tMaskEditControl::EndEdit() {
  Editing = 0;
  cursor_ = Scroll = 0;
  record_ = position_ = 0;
  SetText(entryText_, true);
}

// Moves right once per character of the text, so free text "ABC" puts the cursor on the fourth
// place, ready to append. Where there is no further place the extra moves change nothing.
void tMaskEditControl::BeginEditAtEnd() {
  BeginEdit(true);
  const int32_t n = GetText().Length();
  for (int32_t i = 0; i < n; ++i) OnRightKey(true);
}

// Builds a starting text from the records. A kind 0 field shows its minimum padded with zeros, so
// a minimum of 1 in three places gives 001; kind 1 gives 0 and blanks; other kinds repeat the
// first character of their set.
void tMaskEditControl::ResetText() {
  tString text;
  for (int32_t r = 0; r < RecordCount; ++r) {
    const tFormatRecord& record = Records[r];
    if (record.Kind == kLiteralKind) {
      for (int32_t i = 0; i < record.Length; ++i) text.AppendUnit(MakeUnit(record.Character));
    } else if (record.Kind == 0) {
      text.AppendIntegerPadded(record.Minimum, record.Length, MakeUnit('0'));
    } else if (record.Kind == 1) {
      text.AppendChar('0');
      for (int32_t i = 1; i < record.Length; ++i) text.AppendChar(' ');
    } else {
      const tString& set = SetOf(record.Kind);
      const tUnit unit = set.IsEmpty() ? MakeUnit(' ') : *set.UnitAt(0);
      for (int32_t i = 0; i < record.Length; ++i) text.AppendUnit(unit);
    }
  }
  SetText(text, true);
}

void tMaskEditControl::ApplyFormat() {
  const int32_t row = Variant + 3 * FormatGroup;
  // Variant is checked on its own because a value such as 3 could still give a valid row, but one
  // of the next group.
  if (row < 0 || row >= kPositionFormatRows || Variant < 0 || Variant > 2) return;
  const tFormatRow& format = kPositionFormats[row];
  SetFormats(format.Records, format.Count);
  SetCaption(tString(GetPhrase(format.Caption, LanguageFlag != 0 ? CurrentLanguageIndex() : 0)), false);
  // A row without records hides the control.
  SetVisible(format.Count > 0);
}

void tMaskEditControl::UseFormatSet(int32_t set) {
  if (set < 0 || set >= kTimeFormatSets) return;
  FormatSet = set;
  SetFormats(kTimeFormats[set].Records, kTimeFormats[set].Count);
}

// OwnRecord is copied into Records by SetFormats, so it has to be filled in first; later changes
// to it have no effect until SetFormats runs again.
void tMaskEditControl::SetSingleFormat(int16_t length, int32_t maximum) {
  OwnRecord.Length = length;
  OwnRecord.Minimum = length;
  OwnRecord.Maximum = maximum;
  SetFormats(&OwnRecord, 1);
}

// Lays out value box and caption in one of three ways: the caption left of the value at a
// percentage of the width, the caption above it, or no caption. With X1 10, Width 200 and 40
// percent the value box starts at 90. The state saved at the start is restored at the end, so the
// clip and colours do not leak into other drawing.
void tMaskEditControl::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  g.SelectFont(FontId);
  tShortPair size{};
  g.GetTextWidth(FontId, tString("0"), false, size);
  const int32_t textHeight = size.second;
  const bool hasFocus = Focused != 0;
  const bool percent = CaptionWidthPercent != 0;
  tRect value = GetRect();
  int32_t textY = (Y1 + Y2) / 2;
  uint32_t verticalFlags = kTextCentreVertically;
  if (ShowCaption && percent) {
    value.x1 = int16_t(X1 + Width * CaptionWidthPercent / 100);
  } else if (ShowCaption) {
    // The box is sized from the font's height: with Y2 100 and a text height of 16 it starts at 81
    // and the text is centred on 89.
    value.y1 = int16_t(Y2 - textHeight - 3);
    textY = Y2 - textHeight - 4 + (textHeight + 3) / 2;
  } else if (percent) {
    textY = Y1;
    verticalFlags = kTextBaselineTop;
  }

  // The focus marks lie outside the control, so they go before the clip.
  if (focused && hasFocus && FocusFrame) DrawControlFocusFrame(g, GetRect());
  g.SetClipRect(GetRect());
  if (hasFocus && !Editing) {
    g.SetColour(kSlotDraw, kMaskEditFocusColour);
    g.DrawBoxRect(ShowCaption && !percent ? value : GetRect(), kBoxFocusShade);
  }
  if (!ShowCaption && hasFocus) {
    g.SetColour(kSlotFill, kValueFill);
    g.DrawBox(value.x1 + 1, value.y1 + 1, value.x2 - 1, value.y2 - 1, kMaskEditBoxFilled);
  } else {
    g.SetColour(kSlotFill, kValueFrameFill);
    g.DrawBoxRect(value, kMaskBoxValue);
    g.SetColour(kSlotFill, kValueFill);
  }

  // focused comes from the caller and hasFocus from the control; the highlighted caption needs
  // both, and no edit in progress.
  const uint32_t stateFlags = (focused && hasFocus && !Editing) ? kFlagsFocused : kFlagsPlain;
  const uint32_t greyed = Enabled ? 0 : kTextShadow;
  if (ShowCaption) {
    g.SetColour(kSlotText, kCaptionColour);
    const int32_t captionY = percent ? (Y1 + Y2) / 2 : Y1 + (value.y1 - Y1) / 2;
    if (RightAligned)
      g.DrawText(value.x1 - 3, captionY, Caption,
                 stateFlags | greyed | kTextCentreVertically | kTextRightAlign, 0);
    else
      g.DrawText(X1 + 3, captionY, Caption, stateFlags | greyed | kTextCentreVertically, 0);
  }

  // Narrowed to the value box so that scrolled text cannot run over the caption.
  g.SetClipRect(value);
  const int32_t x = value.x1 - Scroll + (percent ? 6 : 5);
  // While editing, the real text is drawn so that the cursor matches cursorX_, which was measured
  // on it; otherwise the copy with replaced zeros is shown.
  if (Editing) {
    g.SetColour(kSlotText, kCaptionColour);
    const uint32_t flags = verticalFlags;
    g.DrawText(x, textY, editText_, flags, 0);
    if (cursor_ < editText_.Length()) {
      // The cursor character, reversed between the value box's margins.
      g.SetColour(kSlotFill, kMaskEditFocusColour);
      // At least 2 pixels wide, so that a character without width still shows a cursor. The
      // character is drawn again afterwards because the box covers it.
      g.DrawBox(x + cursorX_, value.y1 + 3, x + cursorX_ + std::max<int32_t>(cursorWidth_, 2) - 1,
                value.y2 - 3, kMaskEditBoxFilled);
      g.SetColour(kSlotText, kValueFill);
      g.DrawText(x + cursorX_, textY, editText_.SubString(cursor_, cursor_), flags, 0);
    }
  } else {
    g.SetColour(kSlotText,
                percent ? kCaptionColour : (focused && hasFocus ? kShownFocusedColour : kShownColour));
    g.DrawText(x, textY, shownText_, verticalFlags, 0);
  }
  g.RestoreState();
}

tPositionEdit::tPositionEdit(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                             bool showCaption, int32_t languageFlag)
    : tMaskEditControl(topLeft, size, graphics, showCaption, languageFlag) {
  // Group and variant must be set before ApplyFormat, which turns them into row 3 of the position
  // formats.
  FormatGroup = 1;
  Variant = 0;
  ApplyFormat();
}

tTimeEdit::tTimeEdit(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                     bool showCaption, int32_t languageFlag)
    : tMaskEditControl(topLeft, size, graphics, showCaption, languageFlag) {
  UseFormatSet(0);
}

tTextEditKeyboard::tTextEditKeyboard(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                                     bool showCaption, int32_t languageFlag)
    : tMaskEditControl(topLeft, size, graphics, showCaption, languageFlag) {
  // Replaces the shared edit font that the base constructor took. With FillOnEntry off, moving the
  // cursor does not put characters into the text.
  SetFont(7);
  FillOnEntry = 0;
  LineBreaking = 1;
  SetFormats(&OwnRecord, 1);
}

tNumberEdit::tNumberEdit(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                         bool showCaption, int32_t languageFlag, tWindow* owner,
                         const tRef<tControl>& helpText)
    : tMaskEditControl(topLeft, size, graphics, showCaption, languageFlag), HelpText(helpText), Owner(owner) {
  // A default of four unsigned digits, so the record that SetValue and IntegerLength read exists
  // from the start.
  SetRange(0, 9999, 0, false);
}

// Builds the records for a number: an optional sign, the integer digits and, with decimals, a
// separator and a fraction. The existing text is not refitted, so a value should be set
// afterwards.
void tNumberEdit::SetRange(int32_t minimum, int32_t maximum, int32_t decimals, bool isSigned) {
  Signed = isSigned ? 1 : 0;
  decimals = std::clamp<int32_t>(decimals, 0, 9);
  int32_t n = 0;
  if (isSigned) NumberRecords[n++] = {13, 1, 0, 0, 0};
  // Blank padding of the integer part is used for whole numbers alone; with decimals it stays
  // zero-padded.
  const int32_t padKind = decimals == 0 && BlankPadded ? 1 : 0;
  // Wide enough for the longer limit: -50 to 100 gives three places, as DigitCount leaves out the
  // sign.
  NumberRecords[n++] = {padKind, int16_t(std::max(DigitCount(minimum), DigitCount(maximum))), minimum,
                        maximum, 0};
  if (decimals >= 1) {
    // Becomes a power of ten, 100 for two decimals, giving a fraction limit of 99. The clamp to 9
    // decimals keeps it within 32 bits.
    int32_t top = 1;
    for (int32_t i = 0; i < decimals; ++i) top *= 10;
    // The separator is the one the string services read back.
    if (n < 3) NumberRecords[n++] = Literal('.');
    if (n < 3) NumberRecords[n++] = {BlankPadded ? 1 : 0, int16_t(decimals), 0, top - 1, '0'};
  }
  SetFormats(NumberRecords, n);
}

int16_t tNumberEdit::IntegerLength() const { return Records[Signed ? 1 : 0].Length; }

int32_t tNumberEdit::Decimals() const {
  const int32_t last = Signed ? 3 : 2;
  return RecordCount > last ? Records[last].Length : 0;
}

// Fits the value to the integer field's limits and writes it at full width. With limits 0 to 9999,
// 12000 becomes 9999 and 42 becomes 0042, or 42 and two blanks when BlankPadded.
void tNumberEdit::SetValue(int32_t value) {
  const tFormatRecord& field = Records[Signed ? 1 : 0];
  // Held in 64 bits so that negating the lowest 32-bit value does not overflow.
  int64_t v = std::min<int64_t>(value, field.Maximum);
  tString text;
  if (Signed) {
    const bool negative = v < 0;
    int64_t magnitude = negative ? -v : v;
    if (magnitude < field.Minimum) magnitude = field.Minimum;
    text.AppendChar(negative ? '-' : '+');
    v = magnitude;
  } else {
    v = std::max<int64_t>(v, field.Minimum);
  }
  tString digits;
  const int32_t magnitude = int32_t(std::min<int64_t>(v < 0 ? -v : v, 2147483647));
  if (BlankPadded) {
    digits.AppendNumber(magnitude);
    while (digits.Length() < field.Length) digits.AppendChar(' ');
  } else {
    digits.AppendIntegerPadded(magnitude, field.Length, MakeUnit('0'));
  }
  text.Append(digits);
  SetText(text, true);
}

void tNumberEdit::SetFloatValue(float value) {
  const tFormatRecord& field = Records[Signed ? 1 : 0];
  const int32_t decimals = Decimals();
  tString text;
  if (Signed) {
    text.AppendChar(value < 0 ? '-' : '+');
    if (value < 0) value = -value;
  }
  // The limit is one above the maximum because a fraction may follow it: with a maximum of 99 and
  // two decimals, 99.5 stays, while 150 becomes 99 plus 0.9 plus 0.09, the largest number the
  // digits can show.
  if (value >= float(field.Maximum) + 1.0f) {
    float nines = 0.0f, unit = 1.0f;
    for (int32_t i = 0; i < decimals; ++i) {
      unit /= 10.0f;
      nines += 9.0f * unit;
    }
    value = float(field.Maximum) + nines;
  }
  value = std::max(value, float(field.Minimum));
  text.Append(FormatFloat(value, int16_t(IntegerLength() + decimals), int16_t(decimals), '0'));
  SetText(text, true);
}

// Shows the editing help and passes the editing state to the owning window. When the edit ends,
// OnControlChanged runs before the base class finishes, so the handler sees the owner's Editing
// already 0 while the control's text has not yet been normalised; GetText gives the normal form
// there.
void tNumberEdit::BeginEdit(bool start) {
  if (start && HelpText) {
    const int32_t selector = LanguageFlag != 0 ? CurrentLanguageIndex() : 0;
    tString help(GetPhrase(kPhraseEditing, selector));
    help.AppendChar('\n');
    help.Append(tString(GetPhrase(kPhraseConfirmHelp, selector)));
    HelpText->SetCaption(help, false);
  }
  if (Owner) {
    Owner->Editing = start ? 1 : 0;
    if (!start) Owner->OnControlChanged(Owner->Focus);
  }
  tMaskEditControl::BeginEdit(start);
}
