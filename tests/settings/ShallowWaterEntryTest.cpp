// The shallow-water depth typed in the depth unit and kept in feet: what
// opens for each unit, the largest depth each unit takes, and the keys.

#include <gtest/gtest.h>

#include <string>

#include "EntryDialogFixture.h"
#include "kernel/UnitFactors.h"
#include "settings/WndShallowWaterInput.h"

namespace {

// Drives the dialog from outside: each test picks the units and stores a depth in feet, opens the
// dialog, sends it keys, then loads the alarm record again to see what was written. Units and
// depth must be set before the dialog opens, since its first text is checked against them. Posted
// notices are counted in the inbox, which the table test empties for each case.
class ShallowWaterEntryTest : public EntryDialogTest {
public:
  // The record is loaded first so that saving it back changes the shallow depth alone.
  static void StoreShallowDepth(float feet) {
    tSonarAlarmSettings record;
    tPackageEventGenerator().LoadSonarAlarms(record);
    record.ShallowDepth = feet;
    tPackageEventGenerator().SaveSonarAlarms(record);
  }
  static tSonarAlarmSettings Alarms() {
    tSonarAlarmSettings record;
    tPackageEventGenerator().LoadSonarAlarms(record);
    return record;
  }
};

struct tDepthCase {
  int32_t Selector;
  float StoredFeet;
  const char* Shown;
  const char* Typed;  // from the first digit on
  bool Accepted;
  float StoredAfter;    // when accepted
  const char* Message;  // when refused
};

TEST_F(ShallowWaterEntryTest, EachDepthUnitShowsTheStoredDepthAndTakesDepthsUpToItsLimit) {
  // The refused values come to more than 999 ft and the accepted ones to no more: 166.9 ftm is
  // 1001.4 ft against 996 ft for 166.0, and 304.8 m is 1000 ft against about 997.4 ft for 304.0.
  const tDepthCase cases[] = {
      {0, 10.0f, "010 ft", "999", true, 999.0f, ""},
      {1, 10.0f, "001.7 ftm", "166.9", false, 0,
       "The depth must not exceed\n166 ftm is the largest value allowed."},
      {1, 10.0f, "001.7 ftm", "166.0", true, 996.0f, ""},
      {2, 10.0f, "003.0 m", "304.8", false, 0,
       "The depth must not exceed\n304 m is the largest value allowed."},
      {2, 10.0f, "003.0 m", "304.0", true, float(304.0 / kMetresPerFoot), ""},
      // A selector outside the table shows and stores feet.
      {5, 12.0f, "012 ft", "020", true, 20.0f, ""},
  };
  for (const tDepthCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Selector) + " " + c.Typed);
    SetUnits(1, 0, c.Selector);
    StoreShallowDepth(c.StoredFeet);
    // Without this, the counts of one below would include the notices of earlier cases.
    Inbox.Clear();
    tRef<tWndShallowWaterInput> d = OpenChild<tWndShallowWaterInput>();
    ASSERT_TRUE(d && d->DepthEdit());
    EXPECT_EQ(Text(d->DepthEdit()->GetText()), c.Shown);
    EXPECT_EQ(HelpLine(*d), "Editing");
    TypeDigits(*d, *d->DepthEdit(), c.Typed);
    Key(*d, kCommandEnterPress);
    if (c.Accepted) {
      EXPECT_TRUE(d->LastMessage.IsEmpty());
      EXPECT_EQ(Alarms().ShallowDepth, c.StoredAfter);
      EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
      EXPECT_EQ(Closed().size(), 1u);
    } else {
      ASSERT_FALSE(d->LastMessage.IsEmpty());
      EXPECT_EQ(Text(d->LastMessage), c.Message);
      EXPECT_EQ(Alarms().ShallowDepth, c.StoredFeet);
      EXPECT_TRUE(Closed().empty());
    }
  }
}

TEST_F(ShallowWaterEntryTest, UpStepsOnThePressOnlyAndLeavingStoresNothing) {
  SetUnits(1, 0, 0);
  StoreShallowDepth(10.0f);
  tRef<tWndShallowWaterInput> d = OpenChild<tWndShallowWaterInput>();
  ASSERT_TRUE(d && d->DepthEdit());
  // The cursor stands on the first digit, so one step up turns 010 into 110. Press and release are
  // sent apart to show that the release adds nothing.
  d->HandleCommand(kCommandUpPress, 0, 0);
  EXPECT_EQ(Text(d->DepthEdit()->GetText()), "110 ft");
  d->HandleCommand(kCommandUpPress + 1, 0, 0);
  EXPECT_EQ(Text(d->DepthEdit()->GetText()), "110 ft");
  d->HandleCommand(kCommandRightPress + 1, 0, 0);
  EXPECT_EQ(d->DepthEdit()->GetCursorPosition(), 0);
  Key(*d, kCommandExitPress);
  EXPECT_EQ(Alarms().ShallowDepth, 10.0f);
  EXPECT_EQ(Closed().size(), 1u);
}

}  // namespace
