/*
 * Covers the option records kept in data storage, then the second clock and the placing and timing
 * of help text boxes. The storage tests share one pattern: restart to an empty store, load or save
 * through the record functions, and read back. What a load does when its record is missing differs
 * by record: unit options and the daylight saving rule only hand out defaults, while date and time
 * options store theirs too. The later tests need no store; the timing one replaces the millisecond
 * source with a variable it sets by hand.
 */
#include "format/UnitRecords.h"

#include <gtest/gtest.h>

#include "database/RegionFlag.h"
#include "format/Units.h"
#include "graphics/HelpTextBox.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Rect.h"
#include "kernel/ResourceID.h"
#include "kernel/SecondClock.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "kernel/Time.h"
#include "kernel/UnitOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

using UnitRecordsTest = StoreTest;

// Tells a load that only returns defaults from one that also writes them.
int16_t ObjectCount() {
  int16_t count = 0;
  tInterfaceDataStorage().GetObjectCount(count);
  return count;
}

TEST_F(UnitRecordsTest, UnitOptionsRoundTripWithTheSwappedSelectors) {
  Restart();
  tUnitOptions options = GetDefaultUnitOptions(false);
  for (int i = 0; i < 10; ++i) options.S[i] = i % 3;
  // The two swapped selectors get different values, 1 for S[5] and 2 for S[6], so the raw read
  // below can tell their order.
  options.S[kSecondDepthSelector] = 1;
  options.S[kDepthSelector] = 2;
  options.Variation = -3.5f;
  options.VariationAutomatic = false;
  options.V[4] = 2;
  options.SecondFlag = true;
  SaveUnitOptions(options);

  tUnitOptions read;
  LoadUnitOptions(read);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(read.S[i], options.S[i]) << i;
  EXPECT_EQ(read.Variation, -3.5f);
  EXPECT_FALSE(read.VariationAutomatic);
  EXPECT_EQ(read.V[4], 2);
  EXPECT_TRUE(read.SecondFlag);

  // On the wire S6 comes before S5.
  tPackedOptions stored;
  // The unit options live under object id 4. Reading the object raw bypasses LoadUnitOptions,
  // which would undo the swap and hide it.
  int32_t id = 4;
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0);
  int16_t first[7] = {};
  for (int16_t& v : first) stored.ReadInt16(v);
  EXPECT_EQ(first[5], 2);
  EXPECT_EQ(first[6], 1);
}

TEST_F(UnitRecordsTest, MissingUnitOptionsGiveTheRegionDefaultAndStoreNothing) {
  Restart();
  for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
    RegionFlag = flag;
    tUnitOptions read;
    // A stale value that the load must overwrite, since a missing record still has to fill the
    // caller's options.
    read.S[kDistanceSelector] = 7;
    LoadUnitOptions(read);
    const tUnitOptions& expected = GetDefaultUnitOptions(flag != 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(read.S[i], expected.S[i]) << int(flag) << "/" << i;
    EXPECT_EQ(read.V[4], flag ? 2 : 0);
  }
  // RegionFlag is a global, so it is put back for the tests that follow.
  RegionFlag = 0;
  EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(UnitRecordsTest, DateTimeOptionsAreCreatedWithDefaultsAndRoundTrip) {
  Restart();
  int32_t style = -1, order = -1;
  LoadDateTimeOptions(style, order);
  EXPECT_EQ(style, 1);
  EXPECT_EQ(order, 0);
  EXPECT_EQ(ObjectCount(), 1);  // the defaults were stored

  SaveDateTimeOptions(0, 2);
  LoadDateTimeOptions(style, order);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(order, 2);
}

TEST_F(UnitRecordsTest, DaylightSavingRecordDefaultsWithoutWritingAndRoundTrips) {
  Restart();
  int32_t region = -1;
  tDstRule rule{};
  // False means no stored record was found, yet region and rule are filled with usable defaults
  // all the same.
  EXPECT_FALSE(LoadOptionRecord88(region, rule));
  EXPECT_EQ(region, 26);
  EXPECT_EQ(rule.StartMonth, 4);
  EXPECT_EQ(rule.EndKind, 5);
  EXPECT_EQ(rule.EndMonth, 10);
  EXPECT_EQ(rule.Hour, 2);
  EXPECT_EQ(ObjectCount(), 0);

  const tDstRule own{1, 0, 8, 3, 0, 0, 1, 11, 3};
  SaveOptionRecord88(27, own);
  Restart();  // not committed: gone after a restart without a save
  EXPECT_FALSE(LoadOptionRecord88(region, rule));
  SaveOptionRecord88(27, own);
  // SaveOptionRecord88 alone does not survive a restart; SaveAll commits the record, and only then
  // does the load return true.
  ASSERT_EQ(tInterfaceDataStorage().SaveAll(), 0);
  Restart();
  ASSERT_TRUE(LoadOptionRecord88(region, rule));
  EXPECT_EQ(region, 27);
  EXPECT_EQ(rule.StartKind, 1);
  EXPECT_EQ(rule.StartDay, 8);
  EXPECT_EQ(rule.StartMonth, 3);
  EXPECT_EQ(rule.EndMonth, 11);
  EXPECT_EQ(rule.Hour, 3);
}

// The clock carries a second only when the milliseconds exceed 1000. So 1000 stays as it is, 1001
// becomes 1 s and 1 ms, and adding 2500 to that gives 2501, which carries two seconds and leaves
// 501.
TEST(SecondClockTest, ExactlyOneSecondOfMillisecondsWaitsForTheNextCall) {
  tSecondClock clock;
  clock.Set(0);
  clock.AddMilliseconds(1000);
  EXPECT_EQ(clock.GetSeconds(), 0);
  EXPECT_EQ(clock.GetMilliseconds(), 1000);
  clock.AddMilliseconds(1);
  EXPECT_EQ(clock.GetSeconds(), 1);
  EXPECT_EQ(clock.GetMilliseconds(), 1);
  clock.AddMilliseconds(2500);
  EXPECT_EQ(clock.GetSeconds(), 3);
  EXPECT_EQ(clock.GetMilliseconds(), 501);
  clock.Set(40);
  EXPECT_EQ(clock.GetMilliseconds(), 0);
}

// Rectangles include both edges. A 60 by 12 text gets a box of 66 by 18, and with x2 = 150 and y1
// = 100 the box starts at column 151 and ends at row 99.
TEST(HelpTextBoxTest, BoxesAreKeptOnTheCanvas) {
  const tShortPair canvas{800, 480};
  struct tCase {
    tRect Around;
    tShortPair Text;
    bool Fits;
    tRect Box;
  } cases[] = {
      // Right of the rectangle and above it.
      {{100, 100, 150, 120}, {60, 12}, true, {151, 82, 216, 99}},
      // At the right edge: moved left so that its right edge is column 799.
      {{700, 100, 790, 120}, {60, 12}, true, {734, 82, 799, 99}},
      // No room above: below the rectangle.
      {{100, 5, 150, 20}, {60, 12}, true, {151, 21, 216, 38}},
      // No room below either.
      {{100, 5, 150, 470}, {60, 12}, false, {}},
      // Wider than the canvas.
      {{0, 100, 10, 120}, {800, 12}, false, {}},
  };
  for (const tCase& c : cases) {
    tRect box;
    ASSERT_EQ(PlaceHelpTextBox(c.Around, c.Text, canvas, box), c.Fits) << c.Around.x1 << "," << c.Around.y1;
    if (c.Fits) {
      EXPECT_EQ(box, c.Box) << c.Around.x1 << "," << c.Around.y1;
    }
  }
  tRect tip;
  ASSERT_TRUE(PlaceToolTipBox(10, 470, {60, 12}, canvas, tip));
  // The tip is centred on x and starts at y: 400 gives columns 367 to 432. Here 10 - 33 is
  // negative, so the box moves to column 0, and 470 + 17 passes row 479, so it moves up to 462.
  EXPECT_EQ(tip, (tRect{0, 462, 65, 479}));
  ASSERT_TRUE(PlaceToolTipBox(400, 100, {60, 12}, canvas, tip));
  EXPECT_EQ(tip, (tRect{367, 100, 432, 117}));
}

uint32_t TestNow = 0;
uint32_t TestClock() { return TestNow; }

TEST(HelpTextBoxTest, AnUnchangedHelpTextStopsAfterItsTime) {
  SetMillisecondSourceForTest(&TestClock);
  GetMilliseconds();
  ResetHelpTextStateForTest();
  tPackageGraphics graphics;
  tResourceID id;
  int32_t mode = 0;
  ASSERT_EQ(graphics.CreateCanvas({800, 480}, 0, mode, 0, id), 0);
  ASSERT_EQ(graphics.SetTarget(id), 0);
  const tString help("Press MENU for options");
  const tShortPair topLeft{100, 200}, bottomRight{300, 220};

  TestNow = 1000;
  EXPECT_TRUE(DrawHelpTextBox(graphics, help, topLeft, bottomRight, 7, false));
  TestNow = 5999;
  EXPECT_TRUE(DrawHelpTextBox(graphics, help, topLeft, bottomRight, 7, false));
  // The 5000 ms count from the first drawing at 1000; the redraw at 5999 did not extend them.
  TestNow = 6000;
  EXPECT_FALSE(DrawHelpTextBox(graphics, help, topLeft, bottomRight, 7, false));
  EXPECT_TRUE(DrawHelpTextBox(graphics, help, topLeft, bottomRight, 7, true));  // kept
  EXPECT_TRUE(DrawHelpTextBox(graphics, tString("Another text"), topLeft, bottomRight, 7, false));

  // Off the screen, or an empty text.
  EXPECT_FALSE(DrawHelpTextBox(graphics, help, {100, 200}, {800, 220}, 7, true));
  EXPECT_FALSE(DrawHelpTextBox(graphics, help, {300, 200}, {100, 220}, 7, true));
  EXPECT_TRUE(DrawHelpTextBox(graphics, tString(), topLeft, bottomRight, 7, false));
  // Takes TestClock out again, so later tests do not run on a frozen time.
  SetMillisecondSourceForTest(nullptr);
}

}  // namespace
