// The arithmetic of the tide, current and find pages: scales, bar
// colours, tables, the cursor and the distance order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Translations.h"
#include "tides/pages/TidePages.h"
#include "tides/pages/WndFind.h"

namespace {

// These tests check the calculations behind the tide, current and station search pages without
// opening a page. Small made-up days go into the functions that work out scales, bar colours and
// table rows, and the results are compared with figures that can be followed by hand. Heights and
// speeds are scaled to whole numbers in 256ths of a unit, which explains many of the expected
// values. Tests that depend on words first make a shipped phrase table current, and those that
// leave English set language 0 again afterwards.
std::string PageText(const tString& s) {
  const tCharRef utf8 = s.ToUtf8();
  return utf8.Get() ? std::string(utf8.Get()) : std::string();
}

// A low of 0.2 at 06:00 and a high of 1.8 at 12:00, with a straight curve from 0.5 to 0.9. The
// events lie outside the curve on purpose, so a range taken from the points alone would come out
// wrong.
tTideInformation TideDay() {
  tTideInformation info;
  info.EventCount = 2;
  info.Events[0] = {2, 0.2f, 6 * 3600};
  info.Events[1] = {1, 1.8f, 12 * 3600};
  info.PointCount = 651;
  for (int32_t i = 0; i < 651; ++i)
    info.Points[i] = {3, 0.5f + 0.4f * float(i) / 650.0f, i * 1440 * 60 / 650};
  return info;
}

TEST(TidePageScale, WorkedDayInMetresAndFeet) {
  const tTideInformation info = TideDay();
  int32_t max = 0, min = 0;
  TideHeightRange(info, max, min);
  // 1.8 * 256 is 460.8 and 0.2 * 256 is 51.2, both cut down to whole numbers.
  EXPECT_EQ(max, 460);
  EXPECT_EQ(min, 51);
  const tTideScale metres = MakeTideScale(info, 256);
  EXPECT_EQ(metres.Range, 409);
  // The graph is 264 pixels high, and 264 * 256 / 409 is 165.2, so 165 is itself a figure in
  // 256ths of a pixel.
  EXPECT_EQ(metres.PixelsPerUnit, 165);
  EXPECT_EQ(metres.DatumY, 294);  // 326 clamped to the graph's bottom
  const tTideScale feet = MakeTideScale(info, 839);
  // The feet scale is derived from the whole metre figures: 460 * 839 / 256 is 1507.6 and 51 * 839
  // / 256 is 167.1.
  EXPECT_EQ(feet.Max, 1507);
  EXPECT_EQ(feet.Min, 167);

  const tTideTable m = MakeTideTable(info, DepthUnit(2), 0, 0);
  ASSERT_TRUE(m.ScaleShown);
  // Comparing four characters includes the space before the unit, which proves a single decimal
  // without depending on the unit's wording.
  EXPECT_EQ(PageText(m.Top).substr(0, 4), "1.8 ");
  EXPECT_EQ(PageText(m.Bottom).substr(0, 4), "0.2 ");
  const tTideTable f = MakeTideTable(info, DepthUnit(0), 0, 0);
  EXPECT_EQ(PageText(f.Top).substr(0, 4), "5.9 ");
  EXPECT_EQ(PageText(f.Bottom).substr(0, 4), "0.7 ");
  // Bars fill the graph from the lowest to the highest value.
  EXPECT_EQ(TideBarLength(1.8f, 256, metres), 264);
  // 0.1 lies below the day's lowest value of 0.2; the bar stops at length 0 instead of turning
  // negative.
  EXPECT_EQ(TideBarLength(0.1f, 256, metres), 0);
}

TEST(TidePageTable, FiveEventsFourRowsAndKindZeroLeavesNoGap) {
  tTideInformation info = TideDay();
  info.EventCount = 5;
  info.Events[0] = {2, 0.2f, 3600};
  // Kind 0 takes no row, so the 03:00 high moves up into the second one. Its height of 9.0 would
  // be plain to see if it were listed.
  info.Events[1] = {0, 9.0f, 7200};
  info.Events[2] = {1, 1.8f, 3 * 3600};
  info.Events[3] = {2, 0.3f, 9 * 3600};
  info.Events[4] = {1, 1.7f, 15 * 3600};
  const tTideTable t = MakeTideTable(info, DepthUnit(2), 0, 0);
  ASSERT_EQ(t.Rows.size(), 4u);
  EXPECT_EQ(PageText(t.Rows[1].Time), " 3:00");
  EXPECT_EQ(PageText(t.Rows[1].Height).substr(0, 3), "1.8");
  EXPECT_EQ(PageText(t.Rows[3].Time), "15:00");
  // The points are still there, so it is the missing events alone that take the scale away.
  info.EventCount = 0;
  EXPECT_FALSE(MakeTideTable(info, DepthUnit(2), 0, 0).ScaleShown);
}

TEST(TidePageColours, RisingBeforeTheHighFallingAfter) {
  const tTideInformation info = TideDay();  // low at 06:00, high at 12:00
  const std::vector<int32_t> c = TideBarColours(info);
  ASSERT_EQ(c.size(), 651u);
  // Finds the first point later than the high. Point 325 falls exactly on 12:00 and is not later,
  // so the result is 326: the bar at the high itself still counts as rising and the next one as
  // falling.
  const int32_t at = [&](int32_t seconds) {
    for (int32_t i = 0; i < 651; ++i)
      if (info.Points[i].Time > seconds) return i;
    return 650;
  }(12 * 3600);
  EXPECT_EQ(c[size_t(at - 1)], kRisingColour);
  EXPECT_EQ(c[size_t(at)], kFallingColour);
  // No event follows the high, so the falling colour has to last to the end of the day.
  EXPECT_EQ(c[650], kFallingColour);
  // A day whose first event is a high water starts rising.
  tTideInformation high = info;
  high.Events[0] = {1, 1.8f, 6 * 3600};
  high.Events[1] = {2, 0.2f, 12 * 3600};
  EXPECT_EQ(TideBarColours(high)[1], kRisingColour);
}

TEST(TidePageCursor, HeldKeyAcceleratesAndWraps) {
  tGraphCursor cursor;
  cursor.Start(100);
  std::vector<int32_t> moves;
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t before = cursor.Column;
    // The flag is true while the key is held. The step grows with the number of repeats, from 1 to
    // 2, 3 and then 6 at the ninth.
    cursor.Right(651, true);
    moves.push_back(cursor.Column - before);
  }
  EXPECT_EQ(moves, (std::vector<int32_t>{1, 1, 2, 2, 3, 3, 3, 3, 6}));
  // A release moves nothing that matters here but sets the step back to 1, so the next press
  // starts slowly again.
  cursor.Right(651, false);
  EXPECT_EQ(cursor.Step, 1);
  cursor.Column = 649;
  // A step of 1 to the right from 649 lands on 0, while a step to the left from 0 lands on 650.
  cursor.Right(651, true);
  EXPECT_EQ(cursor.Column, 0);
  cursor.Left(651, true);
  EXPECT_EQ(cursor.Column, 650);
  EXPECT_EQ(NowColumn(14, 30), 392);
}

TEST(TidePageReadout, OverlapIsInclusive) {
  // Rectangles are given as left, top, right, bottom. Sharing the single row 61 already counts as
  // an overlap; starting at row 62 does not.
  EXPECT_TRUE(RectsOverlap({685, 30, 784, 61}, {685, 61, 794, 85}));
  EXPECT_FALSE(RectsOverlap({685, 30, 784, 61}, {685, 62, 794, 86}));
}

// Makes the shipped phrase table of the named language current: the
// current page's words come from it. Its index; -1 when it is not shipped.
int32_t UseShipped(const std::string& name) {
  for (const tShippedLanguage& language : ShippedLanguages())
    if (language.Name == name) {
      UseShippedLanguage(language);
      return language.Index;
    }
  return -1;
}

// The curve is flat but for its two ends, and the stronger speeds are in the events, so the scale
// has to take the events into account.
tCurrentInformation CurrentDay() {
  tCurrentInformation info;
  info.EventCount = 2;
  info.Events[0] = {4, 2.4f, 10.0f, 6 * 3600};
  info.Events[1] = {5, -3.1f, 190.0f, 12 * 3600};
  info.PointCount = 651;
  for (int32_t i = 0; i < 651; ++i) info.Points[i] = {1, 0.0f, 0.0f, 0};
  info.Points[0].Speed = 0.7f;
  info.Points[650].Speed = -1.2f;
  return info;
}

TEST(CurrentPage, WorkedScaleBarAndTable) {
  ASSERT_EQ(UseShipped("English"), 0);
  const tCurrentInformation info = CurrentDay();
  // The ebb sets the range by its size, not its sign: 3.1 * 256 is 793.6, cut down to 793.
  EXPECT_EQ(CurrentSpeedRange(info), 793);
  EXPECT_EQ(CurrentBarEnd(2.4f, 256, 793), 52);
  tAngleOffset none;
  const tCurrentTable t = MakeCurrentTable(info, SpeedUnit(1), false, none, 0, 0);
  EXPECT_EQ(PageText(t.Scale).substr(0, 4), "3.1 ");
  ASSERT_EQ(t.Rows.size(), 2u);
  EXPECT_EQ(PageText(t.Rows[0].Name), "Fld");
  EXPECT_EQ(PageText(t.Rows[1].Speed).substr(0, 4), "3.1 ");  // no sign on the ebb
  // 10 degrees true with 15 degrees east variation reads 355 magnetic.
  tAngleOffset east;
  east.BaseAngle = 15.0 * kRadiansPerDegree;
  const tCurrentTable m = MakeCurrentTable(info, SpeedUnit(1), true, east, 0, 0);
  // 10 minus 15 gives -5, which has to be brought back into the circle as 355.
  EXPECT_EQ(PageText(m.Rows[0].Direction).substr(0, 3), "355");
  // Ten knots and more show no decimals.
  tCurrentInformation fast = info;
  fast.Events[0].Speed = 12.0f;
  EXPECT_EQ(PageText(MakeCurrentTable(fast, SpeedUnit(1), false, none, 0, 0).Scale).substr(0, 3), "12 ");
}

TEST(CurrentPage, NineSlacksKeepFourAndMaximaStopAtFour) {
  ASSERT_EQ(UseShipped("English"), 0);
  tCurrentInformation info = CurrentDay();
  info.EventCount = 11;
  // Even places become kind 6 (flood follows) and odd ones kind 7 (ebb follows), one an hour from
  // 01:00 to 09:00. The list stops at four, starting with the earliest.
  for (int32_t i = 0; i < 9; ++i) info.Events[i] = {i % 2 ? 7 : 6, 0.0f, 0.0f, (i + 1) * 3600};
  info.Events[9] = {4, 1.0f, 0.0f, 0};
  info.Events[10] = {3, 0.0f, 0.0f, 23 * 3600};
  tAngleOffset none;
  const tCurrentTable t = MakeCurrentTable(info, SpeedUnit(1), false, none, 0, 0);
  ASSERT_EQ(t.Slacks.size(), 4u);
  EXPECT_EQ(PageText(t.Slacks[0]), " 1:00 Fld");
  EXPECT_EQ(PageText(t.Slacks[1]), " 2:00 Ebb");
  // Six slacks become maxima, which with the one in place 9 makes seven, so the limit of four rows
  // is put to the test.
  for (int32_t i = 0; i < 6; ++i) info.Events[i] = {4, 1.0f, 0.0f, 0};
  EXPECT_EQ(MakeCurrentTable(info, SpeedUnit(1), false, none, 0, 0).Rows.size(), 4u);
}

// The tide table names its rows in the page's language, and names high
// and low water as a tide table does: not with the level lists' words for
// "High" and "Low", which another language words differently.
TEST(TidePageTable, RowNamesSpeakThePagesLanguage) {
  struct tCase {
    const char* language;
    int32_t kind;
    const char* name;
  } cases[] = {
      {"English", 1, "High:"}, {"English", 2, "Low:"},  {"English", 3, "Up:"},      {"English", 4, "Down:"},
      {"English", 5, "Rise:"}, {"English", 6, "Fall:"}, {"German", 1, "HW:"},       {"German", 2, "NW:"},
      {"German", 3, "Auf:"},   {"German", 4, "Ab:"},    {"German", 5, "Steigend:"}, {"German", 6, "Fallend:"},
      {"Greek", 1, "Πλήμη:"},  {"Greek", 2, "Ρηχία:"},  {"French", 1, "PM\u00a0:"},
  };
  for (const tCase& c : cases) {
    const int32_t language = UseShipped(c.language);
    ASSERT_GE(language, 0) << "no " << c.language << " translation file";
    tTideInformation info = TideDay();
    info.EventCount = 1;
    info.Events[0] = {c.kind, 1.0f, 6 * 3600};
    // The language index from UseShipped is handed to the table as well, since making the phrases
    // current and naming the page's language are separate steps.
    const tTideTable t = MakeTideTable(info, DepthUnit(2), 0, language);
    ASSERT_EQ(t.Rows.size(), 1u);
    EXPECT_EQ(ShownText(t.Rows[0].Name), c.name) << c.language << ", kind " << c.kind;
  }
  // The current language is shared by the tests, so it goes back to index 0, which is English.
  SetLanguage(0);
}

// A page in another language names the maxima and marks the slacks with
// that language's words for flood and ebb, as the rest of its page does.
TEST(CurrentPage, TheTableSpeaksThePagesLanguage) {
  const int32_t german = UseShipped("German");
  ASSERT_GE(german, 0) << "no German translation file";
  tCurrentInformation info = CurrentDay();
  info.EventCount = 4;
  // The slacks stand after the maxima although they are earlier in the day: rows and slacks are
  // sorted out by kind, not by place.
  info.Events[2] = {6, 0.0f, 0.0f, 3600};
  info.Events[3] = {7, 0.0f, 0.0f, 2 * 3600};
  tAngleOffset none;
  const tCurrentTable t = MakeCurrentTable(info, SpeedUnit(1), false, none, 0, german);
  // The language is set back before the assertions, because a failing ASSERT leaves the test at
  // once and would otherwise leave German current.
  SetLanguage(0);
  ASSERT_EQ(t.Rows.size(), 2u);
  ASSERT_EQ(t.Slacks.size(), 2u);
  EXPECT_EQ(PageText(t.Rows[0].Name), "Flut");
  EXPECT_EQ(PageText(t.Rows[1].Name), "Ebbe");
  EXPECT_EQ(PageText(t.Slacks[0]), " 1:00 Flut");
  EXPECT_EQ(PageText(t.Slacks[1]), " 2:00 Ebbe");
}

// One minute of latitude is about one nautical mile, so a station placed on the zero meridian lies
// roughly its given number of miles from the origin.
tNearestListItem FoundStation(const char* name, double latitudeMinutes) {
  tNearestListItem item;
  item.Name = tString(name);
  item.Category = 25;
  item.Position = {latitudeMinutes / 60.0 * kRadiansPerDegree, 0.0};
  return item;
}

TEST(FindPage, NearestFirstEqualDistancesByName) {
  // Zeta and Alpha are equally far away and given in reverse order of name, so only a comparison
  // by name can put Alpha first.
  std::vector<tNearestListItem> items = {FoundStation("Zeta", 2.0), FoundStation("Beta", 1.0),
                                         FoundStation("Alpha", 2.0)};
  SortStationsByDistance(items, {0.0, 0.0}, 1.0);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(PageText(items[0].Name), "Beta");
  EXPECT_EQ(PageText(items[1].Name), "Alpha");
  EXPECT_EQ(PageText(items[2].Name), "Zeta");
  // The sort also fills in each item's distance. The tolerance allows for a minute of latitude not
  // being exactly one mile.
  EXPECT_NEAR(items[0].Distance, 1.0, 0.01);
  std::vector<tNearestListItem> none;
  SortStationsByDistance(none, {0.0, 0.0}, 1.0);
  EXPECT_TRUE(none.empty());
}

}  // namespace
