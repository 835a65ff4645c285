// The alarm distances typed in a short and a long unit at once: what the
// two edits show for each pair of units, how a digit of one rewrites the
// other, the 1000-foot limit in both units, the switch between the edits
// and the edit each alarm's dialog reopens in.

#include <gtest/gtest.h>

#include <string>

#include "EntryDialogFixture.h"
#include "kernel/UnitFactors.h"
#include "settings/SmallAndLargeDistanceInput.h"

namespace {

// Drives the distance dialogs through stored settings and key presses. A test sets the units and a
// stored radius first, because the tests expect a dialog to show them from the moment it opens. It
// then types into one edit, reads the other edit's text, and checks the saved record, the posted
// messages and the closed dialogs.
class DistanceEntryTest : public EntryDialogTest {
public:
  // Loads the whole record before changing one field, so the other alarms' settings are written
  // back as they were. The radius is in nautical miles whatever units the dialogs show.
  static void StoreAnchorRadius(double nauticalMiles) {
    tNavigationAlarmSettings record;
    tPackageEventGenerator().LoadNavigationAlarms(record);
    record.AnchorRadius = nauticalMiles;
    tPackageEventGenerator().SaveNavigationAlarms(record);
  }
  static tNavigationAlarmSettings Alarms() {
    tNavigationAlarmSettings record;
    tPackageEventGenerator().LoadNavigationAlarms(record);
    return record;
  }
  // Uses EXPECT because a gtest ASSERT returns without a value and cannot stand in a function that
  // returns the dialog.
  template <class T = tWndAnchorRadiusInput>
  tRef<T> Open() {
    tRef<T> dialog = OpenChild<T>();
    EXPECT_TRUE(dialog && dialog->SmallEdit() && dialog->LargeEdit());
    return dialog;
  }
  static std::string Small(const tSmallAndLargeDistanceInput& d) { return Text(d.SmallEdit()->GetText()); }
  static std::string Large(const tSmallAndLargeDistanceInput& d) { return Text(d.LargeEdit()->GetText()); }
};

// One pair of unit selectors with a stored radius in nautical miles. SmallMax is 1000 ft as a
// whole number of the short unit, Threshold the same limit in the long unit, and DigitLimit the
// maximum held by the large edit's third record.
struct tUnitCase {
  int32_t Distance, Short;
  double Stored;
  const char* SmallText;
  const char* LargeText;
  int16_t SmallMax;
  float Threshold;
  int32_t DigitLimit;
  const char* Largest;       // typed into the small edit: the largest accepted
  const char* LargestShown;  // what the large edit then shows
};

TEST_F(DistanceEntryTest, EachPairOfUnitsOpensLinksAndLimitsAsTheTablesSay) {
  // The limit in whole short units is cut, not rounded: 1000 ft is 333.3 yd and 304.8 m, giving
  // 333 and 304. In kilometres 1000 ft is 0.3048, the same number as the metres in one foot.
  const tUnitCase cases[] = {
      {1, 0, 0.05, "0304 ft", "0.0500 nm", 1000, 0.1646f, 9999, "1000", "0.1646 nm"},
      {0, 0, 0.05, "0304 ft", "0.0575 mi", 1000, 0.1894f, 1894, "1000", "0.1894 mi"},
      {2, 1, 0.05, "101 yd", "0.0926 km", 333, float(kMetresPerFoot), 9999, "333", "0.3045 km"},
      {2, 2, 0.05, "093 m", "0.0926 km", 304, float(kMetresPerFoot), 9999, "304", "0.3040 km"},
      // Selectors the tables do not hold read as feet and nautical miles.
      {7, 9, 0.05, "0304 ft", "0.0500 nm", 1000, 0.1646f, 9999, "1000", "0.1646 nm"},
  };
  for (const tUnitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Distance) + "/" + std::to_string(c.Short));
    SetUnits(c.Distance, c.Short);
    StoreAnchorRadius(c.Stored);
    tRef<tWndAnchorRadiusInput> d = Open();
    EXPECT_EQ(Small(*d), c.SmallText);
    EXPECT_EQ(Large(*d), c.LargeText);
    EXPECT_EQ(d->SmallMax, c.SmallMax);
    EXPECT_EQ(d->Threshold, c.Threshold);
    EXPECT_EQ(d->LargeEdit()->Records[2].Maximum, c.DigitLimit);
    TypeDigits(*d, *d->SmallEdit(), c.Largest);
    EXPECT_EQ(Large(*d), c.LargestShown);
    Key(*d, kCommandEnterPress);
    EXPECT_TRUE(d->LastMessage.IsEmpty()) << Small(*d);
    // The expected value comes from the large edit's four decimals, not from the exact feet: 1000
    // ft is about 0.16458 nm, but 0.1646 is stored. Selectors above 2 use entry 1, nautical miles.
    EXPECT_NEAR(Alarms().AnchorRadius,
                std::stod(c.LargestShown) / d->kLargeUnits[c.Distance <= 2 ? c.Distance : 1].Factor, 1e-6);
  }
}

TEST_F(DistanceEntryTest, AFootAboveTheLimitDashesTheMilesAndIsRefusedWithMessageA) {
  SetUnits(1, 0);
  StoreAnchorRadius(0.0);
  tRef<tWndAnchorRadiusInput> d = Open();
  // One foot over the limit. The cursor stays on the last digit afterwards, which the later DOWN
  // relies on to turn 1001 into 1000.
  TypeDigits(*d, *d->SmallEdit(), "1001");
  EXPECT_EQ(Large(*d), "-.---- nm");
  Key(*d, kCommandEnterPress);
  ASSERT_FALSE(d->LastMessage.IsEmpty());
  EXPECT_EQ(Text(d->LastMessage),
            "The small limit must not exceed\n1000 ft (0.1646 nm) is the largest value allowed.");
  EXPECT_EQ(Alarms().AnchorRadius, 0.0);
  EXPECT_TRUE(Closed().empty());
  // Back down a foot, the miles come back and the entry is taken.
  Key(*d, kCommandDownPress);
  EXPECT_EQ(Large(*d), "0.1646 nm");
}

TEST_F(DistanceEntryTest, MilesAboveTheLimitDashTheFeetAndAreRefusedWithMessageB) {
  SetUnits(1, 0);
  StoreAnchorRadius(0.0);
  // The mode is static and read on opening, so setting it to 0 beforehand makes the dialog start
  // in the large edit, with its cursor on the first digit after "0.".
  tWndAnchorRadiusInput::SmallUnitMode = 0;
  tRef<tWndAnchorRadiusInput> d = Open();
  ASSERT_EQ(d->LargeEdit()->GetCursorPosition(), 2);
  // Types the tenths and hundredths only. With nautical miles the digit limit is 9999, so 0.1700
  // can be entered although it is above 0.1646, and the refusal comes on ENTER.
  TypeDigits(*d, *d->LargeEdit(), "17");
  EXPECT_EQ(Large(*d), "0.1700 nm");
  EXPECT_EQ(Small(*d), "---- ft");
  Key(*d, kCommandEnterPress);
  ASSERT_FALSE(d->LastMessage.IsEmpty());
  EXPECT_EQ(Text(d->LastMessage),
            "The distance must not exceed\n0.1646 nm (1000 ft) is the largest value allowed.");
  EXPECT_EQ(Alarms().AnchorRadius, 0.0);
}

TEST_F(DistanceEntryTest, RightOnTheLastFootDigitAndLeftOnTheFirstMileDigitSwitchEdits) {
  SetUnits(1, 0);
  StoreAnchorRadius(0.05);
  tRef<tWndAnchorRadiusInput> d = Open();
  tNumberEdit &small = *d->SmallEdit(), &large = *d->LargeEdit();
  // Three presses go from the first of the four foot digits to the last; only the fourth press
  // leaves the edit.
  Key(*d, kCommandRightPress, 3);
  EXPECT_EQ(small.GetCursorPosition(), 3);
  EXPECT_EQ(small.Editing, 1);
  Key(*d, kCommandRightPress);
  EXPECT_EQ(tWndAnchorRadiusInput::SmallUnitMode, 0);
  EXPECT_EQ(small.Editing, 0);
  EXPECT_EQ(small.Focused, 0);
  EXPECT_EQ(large.Editing, 1);
  EXPECT_EQ(large.Focused, 1);
  EXPECT_EQ(large.GetCursorPosition(), 2);
  // The miles step now, and the feet follow.
  Key(*d, kCommandUpPress);
  // UP steps the tenths, where the cursor landed: 0.0500 becomes 0.1500 nm, which is 911.4 ft and
  // shows as 0911.
  EXPECT_EQ(Large(*d), "0.1500 nm");
  EXPECT_EQ(Small(*d), "0911 ft");
  Key(*d, kCommandLeftPress);
  EXPECT_EQ(tWndAnchorRadiusInput::SmallUnitMode, 1);
  EXPECT_EQ(large.Editing, 0);
  EXPECT_EQ(small.Editing, 1);
  EXPECT_EQ(small.GetCursorPosition(), 3);  // behind the last digit it may reach
  // Releases move nothing.
  d->HandleCommand(kCommandLeftPress + 1, 0, 0);
  // A release code is its press code plus one. Were it handled as a press, the cursor would move
  // from 3 to 2.
  EXPECT_EQ(small.GetCursorPosition(), 3);
}

TEST_F(DistanceEntryTest, AZeroOnOneSideIsDashedWhenTheOtherSideHoldsADistance) {
  SetUnits(1, 0);
  // Less than half a foot, but a ten-thousandth of a mile.
  StoreAnchorRadius(0.00006);
  tRef<tWndAnchorRadiusInput> d = Open();
  // 0.00006 nm is about 0.36 ft, which rounds to 0, while its four decimals round up to 0.0001.
  // The zero is shown on opening and becomes dashes once the miles are the edit in use.
  EXPECT_EQ(Small(*d), "0000 ft");
  EXPECT_EQ(Large(*d), "0.0001 nm");
  Key(*d, kCommandRightPress, 4);
  ASSERT_EQ(tWndAnchorRadiusInput::SmallUnitMode, 0);
  EXPECT_EQ(Small(*d), "---- ft");
  // Dashed feet with miles within the limit: message A, nothing stored.
  Key(*d, kCommandEnterPress);
  ASSERT_FALSE(d->LastMessage.IsEmpty());
  // Finding the text at position 0 checks only how the message begins.
  EXPECT_EQ(Text(d->LastMessage).rfind("The small limit", 0), 0u);
  EXPECT_EQ(Alarms().AnchorRadius, 0.00006);
  // Stepping the miles writes the feet again.
  Key(*d, kCommandUpPress);
  // The tenths step from 0.0001 to 0.1001 nm, about 608.2 ft.
  EXPECT_EQ(Small(*d), "0608 ft");
}

TEST_F(DistanceEntryTest, EachAlarmReopensInTheEditItsDialogUsedLast) {
  SetUnits(1, 0);
  {
    tRef<tWndAnchorRadiusInput> d = Open();
    // Three presses reach the last foot digit and the fourth switches to the miles. Leaving by
    // EXIT keeps that choice, as the mode belongs to the dialog's class and outlives the dialog.
    Key(*d, kCommandRightPress, 4);
    ASSERT_EQ(tWndAnchorRadiusInput::SmallUnitMode, 0);
    Key(*d, kCommandExitPress);
  }
  tRef<tWndAnchorRadiusInput> anchor = Open();
  EXPECT_EQ(anchor->LargeEdit()->Editing, 1);
  EXPECT_EQ(anchor->SmallEdit()->Editing, 0);
  EXPECT_EQ(anchor->Focus, tSmallAndLargeDistanceInput::kLargeEdit);
  // Each dialog class has its own mode, so the other two still open in the small edit that the
  // fixture's SetUp chose.
  tRef<tWndArrivalRadiusInput> arrival = Open<tWndArrivalRadiusInput>();
  EXPECT_EQ(arrival->SmallEdit()->Editing, 1);
  tRef<tWndOffCourseInput> offCourse = Open<tWndOffCourseInput>();
  EXPECT_EQ(offCourse->SmallEdit()->Editing, 1);
}

TEST_F(DistanceEntryTest, EachAlarmStoresItsOwnDistanceAndTheOthersPassThrough) {
  SetUnits(1, 0);
  const tNavigationAlarmSettings before = Alarms();
  tRef<tWndOffCourseInput> d = Open<tWndOffCourseInput>();
  EXPECT_EQ(Text(d->Title), "Off-course limit");
  EXPECT_EQ(d->GetMenuContext(), 6);
  TypeDigits(*d, *d->SmallEdit(), "0500");
  // Command 1 takes the entry without going through the ENTER key. 500 ft is about 0.08229 nm, and
  // the stored value is the rounded 0.0823.
  d->OnMenuCommand(1, 0);
  const tNavigationAlarmSettings after = Alarms();
  EXPECT_NEAR(after.OffCourseLimit, 0.0823, 1e-6);
  EXPECT_EQ(after.AnchorRadius, before.AnchorRadius);
  EXPECT_EQ(after.ArrivalRadius, before.ArrivalRadius);
  EXPECT_EQ(after.OffCourseOn, before.OffCourseOn);
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
  EXPECT_EQ(Closed().size(), 1u);
}

TEST_F(DistanceEntryTest, LeavingStoresNothingAndEnterActsOnlyOnItsRelease) {
  SetUnits(1, 0);
  StoreAnchorRadius(0.05);
  tRef<tWndArrivalRadiusInput> d = Open<tWndArrivalRadiusInput>();
  TypeDigits(*d, *d->SmallEdit(), "0100");
  // Sends the press alone, without its release, so the dialog must still be open afterwards.
  d->HandleCommand(kCommandEnterPress, 0, 0);
  EXPECT_TRUE(Closed().empty());
  const double arrival = Alarms().ArrivalRadius;
  // Command 0 leaves the dialog: it closes once, but the typed 100 ft is not saved and no
  // options-changed message is posted.
  d->OnMenuCommand(0, 0);
  EXPECT_EQ(Alarms().ArrivalRadius, arrival);
  EXPECT_EQ(Closed().size(), 1u);
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 0);
}

}  // namespace
