// The masked edits: stepping through character sets, moving over literals,
// the number, position and time formats, keeping and dropping an edit, and
// their picture.

#include "windows/MaskEdit.h"

#include <gtest/gtest.h>

#include <string>

#include "TreePaths.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "windows/Label.h"
#include "windows/WindowFactory.h"

namespace {

std::string MaskEditText(const tString& s) { return std::string(s.ToUtf8().Get()); }

// Apart from the picture test at the end, each test builds its edit on an empty graphics reference
// and calls the key handlers directly, so text and cursor are checked without drawing. The
// handlers' argument is true for a press and false for a release. Their result is false when the
// edit used the press and true when the cursor had nowhere to go.
class MaskEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    fonttest::UseDemoFonts();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    // Path slot 7 has to name the demo translations before SetLanguage is called, as the caption
    // checks below expect the English words.
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
  }
};

TEST_F(MaskEditTest, DigitsTurnAndWrapThroughTheirSet) {
  tTimeEdit edit(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false, 1);
  edit.SetText(tString("00:00:00"), true);
  edit.BeginEdit(true);
  // Down on the first '0' wraps to '9'. The two Up presses that follow go from '9' to '0' and then
  // to '1', hence "10:00:00". The hour is turned digit by digit, so "90" is accepted while
  // editing.
  EXPECT_FALSE(edit.OnDownKey(true));
  EXPECT_EQ(MaskEditText(edit.GetEditText()), "90:00:00");
  EXPECT_FALSE(edit.OnUpKey(true));
  EXPECT_FALSE(edit.OnUpKey(true));
  EXPECT_EQ(MaskEditText(edit.GetEditText()), "10:00:00");
  // A character outside its set first becomes the set's first one.
  edit.SetText(tString("x0:00:00"), true);
  edit.BeginEdit(true);
  edit.OnUpKey(true);
  // One press is enough to reach '1': the 'x' counts as '0', and Up then steps on from there.
  EXPECT_EQ(MaskEditText(edit.GetEditText()), "10:00:00");
  // Releases change nothing.
  EXPECT_FALSE(edit.OnUpKey(false));
  EXPECT_EQ(MaskEditText(edit.GetEditText()), "10:00:00");
}

TEST_F(MaskEditTest, CursorSkipsLiteralsAndStopsAtTheEnds) {
  tTimeEdit edit(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false, 1);
  edit.UseFormatSet(1);  // "hh:mm:ss AM"
  edit.SetText(tString("11:22:33 AM"), true);
  edit.BeginEdit(true);
  EXPECT_TRUE(edit.OnLeftKey(true));
  // In "hh:mm:ss AM" the literals at 2, 5 and 8 are jumped over, which leaves 1, 3, 4, 6, 7 and 9
  // as stops after the start at 0.
  const int16_t expected[] = {1, 3, 4, 6, 7, 9};
  for (int16_t e : expected) {
    EXPECT_FALSE(edit.OnRightKey(true));
    EXPECT_EQ(edit.GetCursorPosition(), e);
  }
  // The last field is followed only by a literal: no move.
  EXPECT_TRUE(edit.OnRightKey(true));
  EXPECT_EQ(edit.GetCursorPosition(), 9);
  // The A at position 9 is a field of its own and the M behind it is a literal, so one Up turns
  // "AM" into "PM".
  edit.OnUpKey(true);
  EXPECT_EQ(MaskEditText(edit.GetEditText()), "11:22:33 PM");
  const int16_t back[] = {7, 6, 4, 3, 1, 0};
  for (int16_t e : back) {
    EXPECT_FALSE(edit.OnLeftKey(true));
    EXPECT_EQ(edit.GetCursorPosition(), e);
  }
  EXPECT_TRUE(edit.OnLeftKey(true));
}

TEST_F(MaskEditTest, LeadingLiteralIsSkippedAndBlocksLeft) {
  tPositionEdit edit(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false, 1);
  edit.SetFormatGroup(3);
  edit.SetFormat(1);  // " eeeeee  "
  // The blank at 0 and the two at 7 and 8 are literals, so the digits fill positions 1 to 6. The
  // edit therefore starts at 1, and five steps right reach the last digit.
  edit.SetText(tString(" 123456  "), true);
  edit.BeginEdit(true);
  EXPECT_EQ(edit.GetCursorPosition(), 1);
  EXPECT_TRUE(edit.OnLeftKey(true));
  EXPECT_EQ(edit.GetCursorPosition(), 1);
  for (int i = 0; i < 5; ++i) edit.OnRightKey(true);
  EXPECT_EQ(edit.GetCursorPosition(), 6);
  EXPECT_TRUE(edit.OnRightKey(true));
  EXPECT_EQ(edit.GetCursorPosition(), 6);
}

TEST_F(MaskEditTest, OneLiteralRecordIgnoresBeginEdit) {
  tCustomEdit edit(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false, 1);
  // A single literal record leaves no position the cursor could stand on, so BeginEdit must leave
  // Editing at 0.
  const tFormatRecord literal = Literal('-', 3);
  edit.SetFormats(&literal, 1);
  edit.SetText(tString("---"), true);
  edit.BeginEdit(true);
  EXPECT_EQ(edit.Editing, 0);
}

TEST_F(MaskEditTest, SetFormatsTakesAtMostTenRecords) {
  tCustomEdit edit(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false, 1);
  tFormatRecord many[12];
  for (tFormatRecord& r : many) r = Digits(1, 9, '0');
  // The count is limited at both ends: 12 is cut to kMaxFormatRecords and the -3 below becomes 0.
  // The array really holds 12 records, so the larger count stays within it.
  edit.SetFormats(many, 12);
  EXPECT_EQ(edit.RecordCount, kMaxFormatRecords);
  edit.SetFormats(many, -3);
  EXPECT_EQ(edit.RecordCount, 0);
}

TEST_F(MaskEditTest, FillOnEntryPutsTheSetsFirstCharacter) {
  tCustomEdit edit(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false, 1);
  // The fields cover positions 0, 1, 3 and 4, with the slash at 2. Only the character the cursor
  // lands on is filled: BeginEdit fills 0, and the two steps right fill 1 and 3, giving "00/0?".
  const tFormatRecord records[] = {Digits(2, 99, '0'), Literal('/'), Digits(2, 99, '0')};
  edit.SetFormats(records, 3);
  edit.SetText(tString("x?/??"), true);
  edit.BeginEdit(true);
  EXPECT_EQ(MaskEditText(edit.GetEditText()), "0?/??");
  edit.OnRightKey(true);
  edit.OnRightKey(true);
  EXPECT_EQ(MaskEditText(edit.GetEditText()), "00/0?");
  // With FillOnEntry off the cursor still moves on to position 4, but the '?' there stays.
  edit.FillOnEntry = 0;
  edit.OnRightKey(true);
  EXPECT_EQ(MaskEditText(edit.GetEditText()), "00/0?");
}

TEST_F(MaskEditTest, LatitudeShowsBlankPaddedDegreesAndEditsDigits) {
  tPositionEdit edit(PackPoint(0, 0), PackPoint(160, 24), tRef<tPackageGraphics>(), true, 1);
  ASSERT_EQ(edit.RecordCount, 8);
  tString text("N  05");
  text.AppendUnit(MakeUnit(kDegreeMark));
  text.Append(tString("07.123'"));
  edit.SetText(text, true);
  // Outside an edit the leading zero of the degrees is shown as a blank, while the minutes keep
  // theirs as "07". BeginEdit puts the zero back, so every digit position has a digit to turn.
  tString shown("N   5");
  shown.AppendUnit(MakeUnit(kDegreeMark));
  shown.Append(tString("07.123'"));
  EXPECT_EQ(MaskEditText(edit.GetSavedText()), MaskEditText(shown));
  edit.BeginEdit(true);
  EXPECT_EQ(MaskEditText(edit.GetEditText()), MaskEditText(text));
  // The hemisphere turns through N and S.
  edit.OnUpKey(true);
  EXPECT_EQ(edit.GetEditText().CodeAt(0), 'S');
  EXPECT_EQ(MaskEditText(edit.Caption), "Latitude");
}

TEST_F(MaskEditTest, VariantTwoHidesThePositionEdit) {
  tPositionEdit edit(PackPoint(0, 0), PackPoint(160, 24), tRef<tPackageGraphics>(), true, 1);
  for (int32_t group = 0; group < 3; ++group) {
    edit.SetFormatGroup(group);
    // Format 2 hides the edit in groups 0 to 2, and format 0 must bring the same object back.
    // Group 3 is the exception: there format 2 is a visible edit with its own caption.
    edit.SetFormat(2);
    EXPECT_FALSE(edit.IsVisible()) << group;
    edit.SetFormat(0);
    EXPECT_TRUE(edit.IsVisible()) << group;
  }
  edit.SetFormatGroup(3);
  edit.SetFormat(2);
  EXPECT_TRUE(edit.IsVisible());
  EXPECT_EQ(MaskEditText(edit.Caption), "Northing");
}

TEST_F(MaskEditTest, NumberEditKeepsItsRange) {
  tNumberEdit edit(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false, 1, nullptr,
                   tRef<tControl>());
  struct tCase {
    int32_t Minimum, Maximum, Decimals;
    bool Signed;
    int32_t Value;
    const char* Shown;
  };
  // The maximum sets the number of digits, so 42 within 9999 reads "0042". Values outside the
  // range are moved to the nearest limit. For signed edits the limits apply to the magnitude and
  // the sign is kept: -3 with a minimum of 4 becomes "-04".
  const tCase cases[] = {
      {0, 9999, 0, false, 12345, "9999"}, {0, 9999, 0, false, 42, "0042"}, {5, 99, 0, false, 1, "05"},
      {0, 20, 0, true, 3, "+03"},         {0, 20, 0, true, -3, "-03"},     {4, 20, 0, true, -3, "-04"},
      {0, 20, 0, true, 25, "+20"},
  };
  for (const tCase& c : cases) {
    // One edit serves all the cases, so SetRange has to replace the previous case's format
    // completely. It comes before SetValue because the value is limited and padded by the range in
    // force.
    edit.SetRange(c.Minimum, c.Maximum, c.Decimals, c.Signed);
    edit.SetValue(c.Value);
    EXPECT_EQ(MaskEditText(edit.GetSavedText()), c.Shown) << c.Value;
  }
  edit.SetRange(0, 20, 0, true);
  edit.SetValue(-7);
  EXPECT_EQ(edit.GetIntValue(), -7);
}

TEST_F(MaskEditTest, NumberEditWithDecimals) {
  tNumberEdit edit(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false, 1, nullptr,
                   tRef<tControl>());
  // Two decimals give three records: the whole digits, the point and the decimals.
  edit.SetRange(0, 99, 2, false);
  ASSERT_EQ(edit.RecordCount, 3);
  edit.SetFloatValue(3.25f);
  EXPECT_EQ(MaskEditText(edit.GetSavedText()), "03.25");
  EXPECT_FLOAT_EQ(edit.GetFloatValue(), 3.25f);
  edit.SetFloatValue(250.0f);
  // The upper limit takes in the full fraction: a maximum of 99 with two decimals stops 250 at
  // "99.99", not at "99.00".
  EXPECT_EQ(MaskEditText(edit.GetSavedText()), "99.99");
}

TEST_F(MaskEditTest, BlankPaddedFieldsReadBackWithTrailingBlanks) {
  tCustomEdit edit(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false, 1);
  const tFormatRecord record = {1, 3, 0, 999, 0};
  edit.SetFormats(&record, 1);
  edit.SetText(tString(" 5 "), true);
  // The number is read back from the left with its blanks moved behind it, and the field keeps its
  // three characters. An all-blank field counts as zero, which is also what ResetText leaves.
  EXPECT_EQ(MaskEditText(edit.GetText()), "5  ");
  edit.SetText(tString("   "), true);
  EXPECT_EQ(MaskEditText(edit.GetText()), "0  ");
  edit.ResetText();
  EXPECT_EQ(MaskEditText(edit.GetText()), "0  ");
}

TEST_F(MaskEditTest, EndEditRestoresAndBeginEditFalseKeeps) {
  tTimeEdit edit(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false, 1);
  edit.SetText(tString("12:34:56"), true);
  edit.BeginEdit(true);
  edit.OnUpKey(true);
  // Up has already made the edited text "22:34:56". EndEdit drops that and GetText still gives the
  // old time, whereas BeginEdit(false) further down ends the same change by keeping it and returns
  // the cursor to 0.
  edit.EndEdit();
  EXPECT_EQ(MaskEditText(edit.GetText()), "12:34:56");
  EXPECT_EQ(edit.Editing, 0);
  edit.BeginEdit(true);
  edit.OnUpKey(true);
  edit.BeginEdit(false);
  EXPECT_EQ(MaskEditText(edit.GetText()), "22:34:56");
  EXPECT_EQ(edit.GetCursorPosition(), 0);
}

TEST_F(MaskEditTest, FreeTextPadsCapitalisesAndTrims) {
  tTextEditKeyboard edit(PackPoint(0, 0), PackPoint(160, 24), tRef<tPackageGraphics>(), false, 1);
  // The one field is six characters wide, so "ab" is saved with four trailing blanks, which
  // GetText cuts off again.
  edit.SetSingleFormat(1, 6);
  edit.SetText(tString("ab"), true);
  EXPECT_EQ(MaskEditText(edit.GetSavedText()), "ab    ");
  EXPECT_EQ(MaskEditText(edit.GetText()), "ab");
  edit.BeginEdit(true);
  edit.OnUpKey(true);  // "a" steps on, and the words are capitalised
  EXPECT_EQ(MaskEditText(edit.GetEditText()), "Bb    ");
  edit.UpperCase = 1;
  edit.OnRightKey(true);
  // With UpperCase set, Down takes the 'b' at position 1 to 'a' and stores it as 'A'.
  edit.OnDownKey(true);
  EXPECT_EQ(MaskEditText(edit.GetEditText()), "BA    ");
  // A text longer than the maximum is kept whole.
  edit.SetText(tString("abcdefgh"), true);
  EXPECT_EQ(MaskEditText(edit.GetText()), "abcdefgh");
}

TEST_F(MaskEditTest, EditsMatchTheirPicture) {
  // The window images are registered before the graphics object selects its image set. The four
  // edits then cover different states in one picture: a plain position, a focused time, a number
  // in the middle of an edit and free text.
  tWindowFactory::Global().RegisterWindowImages();
  tTestCanvas canvas(300, 200);
  canvas->FillRect(0, 0, 299, 199, 0x6318);
  const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
  g->SelectImageSet(0);
  tPositionEdit latitude(PackPoint(10, 10), PackPoint(180, 40), g, true, 1);
  tString text("N  05");
  text.AppendUnit(MakeUnit(kDegreeMark));
  text.Append(tString("07.123'"));
  latitude.SetText(text, true);
  latitude.Draw(false);
  tTimeEdit time(PackPoint(10, 60), PackPoint(180, 26), g, false, 1);
  time.SetText(tString("12:34:56"), true);
  time.SetFocus(true);
  time.Draw(true);
  tNumberEdit number(PackPoint(10, 100), PackPoint(180, 26), g, true, 1, nullptr, tRef<tControl>());
  number.SetCaption(tString("Depth"), false);
  number.SetCaptionWidthPercent(50);
  number.SetValue(42);
  number.SetFocus(true);
  number.BeginEdit(true);
  // The edit is left open with the cursor on the second digit, so the picture includes the cursor
  // and a changed, unsaved value.
  number.OnRightKey(true);
  number.OnDownKey(true);
  number.Draw(true);
  tTextEditKeyboard name(PackPoint(10, 140), PackPoint(180, 26), g, false, 1);
  name.SetText(tString("Harbour"), true);
  name.Draw(false);
  EXPECT_TRUE(canvas.GuardsIntact());
  golden::ExpectMatchesGolden(canvas, "window_mask_edits", fonttest::DemoFontFingerprint());
}

}  // namespace
