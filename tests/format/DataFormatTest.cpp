/*
 * Exercises the step that turns a reading into what a screen shows: value text, unit text,
 * caption, layout kind and the flags for invalid or absent data. A test puts state in place first,
 * through the unit options, the navigation record or a network source, then formats an item and
 * compares the result with literal text or with a phrase looked up by number. Format options
 * persist between calls within a test, so a mode or time style set early still holds further down.
 * Positions take a second path, FormatPositionLines, which fills two lines from one request and
 * works with a context that is reset first.
 */
#include "format/DataFormat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gps/PositionFormat.h"
#include "kernel/Maths.h"
#include "storage/values/DataValueFixture.h"

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so what one test leaves in options_ does
// not reach the next.
class DataFormatTest : public DataValueTest {
protected:
  // Rereads the unit options on each call, so a change made through Units takes effect at the next
  // Format. Ident and Units are overwritten here; other fields of options_, such as Mode,
  // TimeStyle and ShowPlaceholders, keep what the test last gave them.
  tFormattedValue Format(const tDeviceDataIdent& ident, uint8_t* shortDistance = nullptr) {
    options_.Ident = ident;
    options_.Units = GetUnitOptions();
    tFormattedValue result;
    FormatDataValue(result, options_, shortDistance);
    return result;
  }
  // Asks the device of class 6, under which the calculated items are requested, so these tests
  // need no network source.
  tFormattedValue Calculated(int32_t type, uint8_t modifier = 0) {
    return Format(tDeviceDataIdent(tDeviceIdent(6), Ident(type, modifier)));
  }
  // Copies the options, changes the copy and writes it back whole, so selectors the callback
  // leaves alone keep their values. The parameter is a plain function pointer, so a lambda passed
  // here cannot capture.
  void Units(void (*change)(tUnitOptions&)) {
    tUnitOptions units = GetUnitOptions();
    change(units);
    SetUnitOptions(units);
  }
  tFormatOptions options_;
};

TEST_F(DataFormatTest, ShortDistancesInTheShortUnit) {
  Units([](tUnitOptions& u) {
    u.S[kDistanceSelector] = 1;
    u.S[kShortDistanceSelector] = 0;
  });
  WithNavigation([](tGPSKV& nav) {
    // A calculated distance is valid when the unit is navigating, has route data and has a fix;
    // leave one out and the placeholder would show in place of the number.
    nav.Navigating = nav.RouteData = true;
    nav.Current.Fix.PositionValid = 1;
    // 0.05 nautical miles is 0.05 × 6076.12 = 303.8 feet, shown without decimals as 304.
    nav.DistanceToWaypoint = 0.05;
  });
  uint8_t shortDistance = 0;
  tFormattedValue result = Format(tDeviceDataIdent(tDeviceIdent(6), Ident(11)), &shortDistance);
  EXPECT_EQ(Text(result.ValueText), "304");
  EXPECT_EQ(Text(result.UnitText), Phrase(1324));
  EXPECT_EQ(shortDistance, 1);
  EXPECT_EQ(result.Invalid, 0);
  EXPECT_EQ(Text(result.Caption), Phrase(653));  // short captions are not asked: the long name

  // Changes the distance alone; the three flags set above stay in force. At this length the value
  // goes back to the long unit with one decimal, 12.345 giving 12.3.
  WithNavigation([](tGPSKV& nav) { nav.DistanceToWaypoint = 12.345; });
  result = Format(tDeviceDataIdent(tDeviceIdent(6), Ident(11)), &shortDistance);
  EXPECT_EQ(Text(result.ValueText), "12.3");
  EXPECT_EQ(Text(result.UnitText), Phrase(1323));
  // The variable still held 1 from the first call, so this also shows that the formatter writes 0
  // and does not merely leave the flag alone.
  EXPECT_EQ(shortDistance, 0);
}

TEST_F(DataFormatTest, CrossTrackErrorShowsItsSideInsteadOfASign) {
  Units([](tUnitOptions& u) { u.S[kDistanceSelector] = 1; });
  WithNavigation([](tGPSKV& nav) {
    nav.Navigating = nav.RouteData = true;
    nav.Current.Fix.PositionValid = 1;
    nav.CrossTrackError = -0.2;
  });
  // Mode 1 drops the minus sign and adds the side after the unit, phrase 1410 for a negative
  // error. Mode 0, checked next, keeps the sign.
  options_.Mode = 1;
  tFormattedValue result = Calculated(9);
  EXPECT_EQ(Text(result.ValueText), "0.2");
  EXPECT_EQ(Text(result.UnitText), Phrase(1323) + " " + Phrase(1410));
  options_.Mode = 0;
  EXPECT_EQ(Text(Calculated(9).ValueText), "-0.2");
  WithNavigation([](tGPSKV& nav) { nav.CrossTrackError = 0.25; });
  // Mode 3 adds the side as well; the error is positive now, so the phrase changes to 1411.
  options_.Mode = 3;
  EXPECT_EQ(Text(Calculated(9).UnitText), Phrase(1323) + " " + Phrase(1411));
}

// A reading too small to show at its decimals has no sign: an error of a
// few inches left of the track reads 0, not -0.
TEST_F(DataFormatTest, AReadingThatRoundsToZeroHasNoSign) {
  Units([](tUnitOptions& u) {
    u.S[kDistanceSelector] = 1;
    u.S[kShortDistanceSelector] = 0;
  });
  options_.Mode = 0;
  const struct {
    double nm;
    // In feet, -0.00001 nm is -0.06 and rounds to 0, so its sign must go, while -0.001 nm is -6.08
    // and shows as -6. An error of -0.2 nm is too long for the short unit and keeps its sign in
    // the long one.
    const char* text;
  } cases[] = {{-0.00001, "0"}, {0.00001, "0"}, {-0.2, "-0.2"}, {-0.001, "-6"}};
  for (const auto& c : cases) {
    WithNavigation([&](tGPSKV& nav) {
      nav.Navigating = nav.RouteData = true;
      nav.Current.Fix.PositionValid = 1;
      nav.CrossTrackError = c.nm;
    });
    EXPECT_EQ(Text(Calculated(9).ValueText), c.text) << c.nm;
  }
}

TEST_F(DataFormatTest, TimesDurationsAndDates) {
  WithNavigation([](tGPSKV& nav) {
    nav.Navigating = nav.RouteData = nav.ClockKnown = true;
    nav.Current.Fix.PositionValid = 1;
    nav.CurrentDate.Year = 2024;
    nav.CurrentDate.Month = 3;
    nav.CurrentDate.Day = 9;
    nav.CurrentDate.Hour = 13;
    nav.CurrentDate.Minute = 5;
    nav.CurrentDate.Second = 9;
    // 754 seconds is 12 × 60 + 34, which item 14 shows below as 12:34.
    nav.WaypointTimeToGo.FromSeconds(754);
  });
  // In the 12-hour style hour 13 becomes 1 and the half of the day moves to the unit text, so a
  // caller that draws the value alone would lose the PM.
  options_.TimeStyle = 1;
  tFormattedValue time = Calculated(24);
  EXPECT_EQ(Text(time.ValueText), "1:05:09");
  EXPECT_EQ(Text(time.UnitText), "PM");
  EXPECT_EQ(time.LayoutKind, 2);
  options_.TimeStyle = 0;
  EXPECT_EQ(Text(Calculated(24).ValueText), "13:05:09");
  EXPECT_EQ(Text(Calculated(97).ValueText), "13:05");  // class 29: no seconds

  tFormattedValue duration = Calculated(14);
  EXPECT_EQ(Text(duration.ValueText), "12:34");
  EXPECT_EQ(duration.LayoutKind, 2);

  options_.DateOrder = 1;
  // Takes the date from the navigation record's CurrentDate, which is why expected repeats the
  // same year, month and day.
  options_.UseNavigationDate = true;
  tDateTime expected;
  expected.FromSeconds(0);
  expected.Year = 2024;
  expected.Month = 3;
  expected.Day = 9;
  // The expected text comes from FormatDate itself, so this checks which form each item picks, not
  // the spelling of a date: item 23 passes true as the second argument and item 96 passes false.
  EXPECT_EQ(Text(Calculated(23).ValueText), Text(expected.FormatDate(1, true)));
  EXPECT_EQ(Text(Calculated(96).ValueText), Text(expected.FormatDate(1, false)));

  // An unknown time shows its own final placeholder.
  WithNavigation([](tGPSKV& nav) { nav.ClockKnown = false; });
  // Times have a placeholder of their own, phrase 210, where other readings use phrase 177. The
  // date, item 23, goes invalid with the clock too.
  tFormattedValue unknown = Calculated(24);
  EXPECT_EQ(Text(unknown.ValueText), Phrase(210));
  EXPECT_EQ(unknown.Invalid, 1);
  EXPECT_EQ(Calculated(23).Invalid, 1);
}

// A value the unit does not have reads as no data in both blink phases:
// never as the number it was left with (0 before any), never as a blank
// that comes and goes.
TEST_F(DataFormatTest, PlaceholdersForInvalidReadings) {
  // The 5.5 is there to be caught: if the formatter ignored validity, it would show up in the
  // value text.
  WithNavigation([](tGPSKV& nav) { nav.VelocityMadeGood = 5.5; });  // not navigating: invalid
  Units([](tUnitOptions& u) { u.S[kSpeedSelector] = 1; });
  for (bool blink : {true, false}) {
    options_.ShowPlaceholders = blink;
    tFormattedValue vmg = Calculated(30, 3);
    EXPECT_EQ(Text(vmg.ValueText), Phrase(177)) << blink;
    EXPECT_EQ(Text(vmg.UnitText), Phrase(152)) << blink;
    // HasValue and Invalid are both 1 here, so HasValue alone does not tell a caller that the
    // number can be used.
    EXPECT_EQ(vmg.HasValue, 1) << blink;
    EXPECT_EQ(vmg.Invalid, 1) << blink;
  }

  // Bearing while not navigating: the final placeholder.
  tFormattedValue bearing = Calculated(6);
  EXPECT_EQ(Text(bearing.ValueText), Phrase(177));
  EXPECT_EQ(Text(bearing.UnitText), Phrase(41));  // the default heading reference is magnetic

  // No type at all: invalid, with an empty placeholder the unit goes too.
  options_.ShowPlaceholders = true;
  // With no item to name, the caption takes the phrase that otherwise stands in for the value, and
  // the value text stays empty.
  tFormattedValue none = Format(tDeviceDataIdent());
  EXPECT_EQ(none.Invalid, 1);
  EXPECT_EQ(Text(none.ValueText), "");
  EXPECT_EQ(Text(none.Caption), Phrase(177));
}

// The steer panel's rows with no destination and no fix, as the panel asks
// for them (any source), in both blink phases.
TEST_F(DataFormatTest, NavigationValuesWithoutADestination) {
  // The clock is known, so the placeholder expected for item 13 comes from the lack of a
  // destination and not from an unknown time.
  WithNavigation([](tGPSKV& nav) { nav.ClockKnown = true; });
  options_.TimeStyle = 1;  // 12-hour: the day half would be the unit
  const struct {
    int32_t type;
    uint8_t modifier;
    std::string value;
  } rows[] = {{11, 0, Phrase(177)}, {9, 0, Phrase(177)}, {8, 0, Phrase(177)}, {13, 0, Phrase(210)},
              {30, 0, Phrase(177)}, {6, 0, Phrase(177)}, {14, 0, Phrase(210)}};  // and the time to go
  for (bool blink : {true, false})
    for (const auto& row : rows) {
      options_.ShowPlaceholders = blink;
      // The third argument asks for any source, a different route through the lookup from the
      // class-6 device that Calculated names; both must end in the same placeholders.
      const tFormattedValue shown = Format(tDeviceDataIdent(row.type, row.modifier, true));
      EXPECT_EQ(Text(shown.ValueText), row.value) << row.type << " blink " << blink;
      EXPECT_EQ(shown.Invalid, 1) << row.type;
      if (row.type == 13) {
        EXPECT_EQ(Text(shown.UnitText), "") << "no day half without a time";
      }
    }
  // A cross-track error the unit does not have has no side either.
  options_.Mode = 1;
  // In Mode 1 a valid error would add its side to the unit. Item 11 is a distance without a side,
  // so equal unit texts mean that nothing was added.
  EXPECT_EQ(Text(Calculated(9).UnitText), Text(Calculated(11).UnitText));
}

TEST_F(DataFormatTest, DestinationName) {
  tFormattedValue idle = Calculated(10);
  EXPECT_EQ(Text(idle.ValueText), "---");
  EXPECT_EQ(idle.Destination, 1);
  EXPECT_EQ(idle.Invalid, 1);
  EXPECT_EQ(idle.LayoutKind, 1);
  EXPECT_EQ(Text(idle.Caption), Phrase(1387) + ":");

  // No route data or fix is set here, unlike for the distances, and the name is still valid. Being
  // under way also switches the caption from phrase 1387 to 1386.
  WithNavigation([](tGPSKV& nav) {
    nav.Navigating = true;
    nav.DestinationName = tString("Harbour");
    nav.SteerSide = 1.0;
  });
  tFormattedValue going = Calculated(10);
  EXPECT_EQ(Text(going.ValueText), "Harbour");
  EXPECT_EQ(going.Invalid, 0);
  EXPECT_EQ(Text(going.Caption), Phrase(1386) + ":");
  // The short caption is a phrase of its own and comes without the colon that the long ones carry.
  options_.ShortCaptions = true;
  EXPECT_EQ(Text(Calculated(10).Caption), Phrase(1345));
}

TEST_F(DataFormatTest, NetworkReadingsByUnitClass) {
  const tDeviceIdent device = NetworkDevice(11);
  // Values go in as internal units: temperature in degrees Celsius, angles in radians. The
  // formatter does the conversion to what is shown.
  AddNetworkSource(device, {Value(31, 20.0), Value(114, 1.0), Value(119, 0.0), Value(44, 10.0),
                            Value(60, 2.0), Value(161, 45.0), Value(5, M_PI / 2), Value(59, M_PI)});
  auto format = [&](int32_t type) { return Format(tDeviceDataIdent(device, Ident(type))); };

  // 20 × 1.8 + 32 = 68, with one decimal kept even when it is zero.
  tFormattedValue temperature = format(31);
  EXPECT_EQ(Text(temperature.ValueText), "68.0");
  EXPECT_EQ(Text(temperature.UnitText), "°F");  // the degree sign once
  // Items 114 and 119 hold codes, not quantities: the number picks a phrase and is not itself
  // shown.
  EXPECT_EQ(Text(format(114).ValueText), Phrase(966));
  EXPECT_EQ(Text(format(119).ValueText), Phrase(255));
  EXPECT_EQ(Text(format(44).UnitText), Phrase(1779));
  EXPECT_EQ(Text(format(60).UnitText), Phrase(1797));
  EXPECT_EQ(Text(format(161).UnitText), "%");
  EXPECT_EQ(Text(format(161).ValueText), "45");

  // π / 2 radians is 90 degrees. AngleMode then changes the presentation alone: mode 1 empties the
  // unit text and mode 2 pads the value to three digits, 090.
  tFormattedValue course = format(5);
  EXPECT_EQ(Text(course.ValueText), "90");
  EXPECT_EQ(Text(course.UnitText), Phrase(41));
  AngleMode = 1;
  EXPECT_EQ(Text(format(5).UnitText), "");
  AngleMode = 2;
  EXPECT_EQ(Text(format(5).ValueText), "090");
  // AngleMode is not part of options_ and Format does not touch it, so it has to be put back by
  // hand before the checks that follow.
  AngleMode = 0;

  // The rudder angle is written from radians whatever unit the angle class shows.
  EXPECT_EQ(Text(format(59).ValueText), "180");
  EXPECT_EQ(Text(format(59).UnitText), Phrase(1141));

  // With the default options item 60 showed the single phrase 1797. With these two set, its unit
  // is put together from the distance unit's phrase and a second one, joined by a slash.
  Units([](tUnitOptions& u) {
    u.S[kDistanceSelector] = 1;
    u.V[1] = 0;
  });
  EXPECT_EQ(Text(format(60).UnitText), Phrase(1323) + "/" + Phrase(1792));
}

TEST_F(DataFormatTest, PositionsAsTextAndLines) {
  const tDeviceIdent device = NetworkDevice(12);
  // Positions are stored in radians, so 52° 30.5' is first written as decimal degrees and then
  // scaled. The sign picks the leading phrase: 213 for this positive latitude, 216 for the
  // negative longitude. Degrees are right-aligned in four columns, so 52 has two spaces before it
  // and 4 has three.
  const double latitude = (52.0 + 30.5 / 60.0) * kRadiansPerDegree;
  const double longitude = -(4.0 + 15.25 / 60.0) * kRadiansPerDegree;
  AddNetworkSource(device, {Value(2, latitude), Value(3, longitude)});

  tFormattedValue lat = Format(tDeviceDataIdent(device, Ident(2)));
  EXPECT_EQ(Text(lat.ValueText), Phrase(213) + "  52" + Phrase(1141) + "30.500'");
  EXPECT_EQ(lat.LayoutKind, 1);
  tFormattedValue lon = Format(tDeviceDataIdent(device, Ident(3)));
  EXPECT_EQ(Text(lon.ValueText), Phrase(216) + "   4" + Phrase(1141) + "15.250'");

  // One context serves all the calls below, so it is reset once before its first use.
  tPositionFormat context;
  ResetPositionFormatContext(context);
  tString line1, line2;
  tFormattedValue result;
  // A request for item 2 alone fills both lines, and each must match the text of the corresponding
  // item formatted on its own.
  FormatPositionLines(tDeviceDataIdent(device, Ident(2)), result, context, line1, line2, false, 1);
  EXPECT_EQ(Text(line1), Text(lat.ValueText));
  EXPECT_EQ(Text(line2), Text(lon.ValueText));
  EXPECT_EQ(result.HasValue, 1);
  EXPECT_EQ(result.Invalid, 0);

  // Device 13 was not added to the network. The result object is reused and still says HasValue 1,
  // so the 0 expected below shows that the call clears it.
  FormatPositionLines(tDeviceDataIdent(NetworkDevice(13), Ident(2)), result, context, line1, line2, false, 1);
  EXPECT_EQ(Text(line1), "");
  EXPECT_EQ(result.Invalid, 1);
  EXPECT_EQ(result.HasValue, 0);
  // Forced (the blink's on phase): a device without a position gives none,
  // never the 0, 0 that stands for none ...
  FormatPositionLines(tDeviceDataIdent(NetworkDevice(13), Ident(2)), result, context, line1, line2, true, 1);
  EXPECT_EQ(Text(line1), "");
  EXPECT_EQ(Text(line2), "");
  EXPECT_EQ(result.Invalid, 1);
  EXPECT_EQ(result.HasValue, 0);
  // ... and one whose position went invalid gives its last one, marked.
  AddNetworkSource(NetworkDevice(14), {Value(2, latitude), Value(3, longitude)});
  {
    // The host's table is edited under this scope, and the braces end it before the formatter is
    // called again.
    tNmea2000HostScope lock;
    // Device 12 was added first and sits at index 0, so device 14 is at index 1; device 13 has no
    // entry. The assertion stops the test if that order changes, before the wrong readings are
    // marked.
    tDataSourceEntry& entry = GetVekt2kHost().GetDataSourceTable().At(1);
    ASSERT_EQ(entry.Device.Name.Low, 14u);
    // SetValid(false) drops the valid mark but leaves the number, which is what lets a forced call
    // still show the last position.
    for (int32_t i = 0; i < entry.Readings.Count(); ++i) entry.Readings.At(i).SetValid(false);
  }
  FormatPositionLines(tDeviceDataIdent(NetworkDevice(14), Ident(2)), result, context, line1, line2, true, 1);
  EXPECT_EQ(Text(line1), Text(lat.ValueText));
  EXPECT_EQ(Text(line2), Text(lon.ValueText));
  EXPECT_EQ(result.Invalid, 1);
  EXPECT_EQ(result.HasValue, 1);
  // Same device and same stale position, but not forced: the line is blank, so the text alternates
  // with the blink.
  FormatPositionLines(tDeviceDataIdent(NetworkDevice(14), Ident(2)), result, context, line1, line2, false, 1);
  EXPECT_EQ(Text(line1), "");
}

// The reset is not a full clear, so a caller that reuses a context for another grid has to set
// GridIndex itself.
TEST_F(DataFormatTest, ResetContextLeavesTheGridIndex) {
  tPositionFormat context;
  // Both fields start away from their reset values; otherwise a kept field and a cleared one would
  // look the same.
  context.GridIndex = 5;
  context.Scale = 9;
  ResetPositionFormatContext(context);
  EXPECT_EQ(context.Kind, -1);
  EXPECT_EQ(context.DatumRow, -1);
  EXPECT_EQ(context.GridIndex, 5);
  EXPECT_EQ(context.Reference.y, 1073741824);
  EXPECT_EQ(context.Reference.x, 39940651);
  EXPECT_EQ(context.Scale, 0);
}

}  // namespace
