// The trip calculator page: the five value texts as one table (elapsed
// time, units, the four-digit clamp), the minimum speed entry, what each
// button clears, and without a fix only the current speed blinking; its
// picture.

#include <gtest/gtest.h>

#include "GPSPageFixture.h"
#include "chartpages/WndGPSTripCalculator.h"
#include "events/EventGenerator.h"
#include "events/EventListeners.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "windows/Button.h"
#include "windows/Label.h"
#include "windows/MaskEdit.h"

namespace {

// Drives the trip calculator page against the process's shared event generator and reads back what
// the page shows or stores. A test usually stores a distance unit, puts trip values and a fix into
// the generator, opens the page, then checks captions, the generator's values or the saved
// settings records. Value works on the window held in Page, so Open has to come first. Trip and
// Stored reach the generator's data under its lock.
class TripCalculatorTest : public GPSPageTest {
public:
  // The page is released first, so it goes while the base fixture's set-up still stands.
  void TearDown() override {
    Page = nullptr;
    GPSPageTest::TearDown();
  }
  // Loads the stored options before changing one, so the other unit choices keep their values when
  // the record is saved.
  static void UseDistanceUnit(int32_t s) {
    tUnitOptions units;
    LoadUnitOptions(units);
    units.S[kDistanceSelector] = s;
    SaveUnitOptions(units);
  }
  // The returned reference lasts only while Page holds the window: a second Open or clearing Page
  // ends it.
  tWndGPSTripCalculator& Open() {
    Page = tRef<tWndGPSTripCalculator>::New(Record(kTripCalculatorWindow));
    Page->HandleCommand(kCommandOpen, 0, 0);
    Page->CreateControls();
    return *Page;
  }
  // Values, settings and fix change under one lock, so a reader holding it never sees half of
  // them. They are written directly rather than through OnNavigationRecord, so this call counts no
  // sample. The speed is set even when the fix is invalid.
  static void Trip(const tTripValues& values, double speed, bool fix) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.TripData = values;
    generator.Navigation.Trip = tTripSettings();  // counting, at the default minimum speed
    tGPSFix& f = generator.Navigation.Current.Fix;
    f.Valid = f.PositionValid = fix ? 1 : 0;
    f.SpeedOverGround = speed;
  }
  // The copy is made before the lock is released.
  static tTripValues Stored() {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    return generator.Navigation.TripData;
  }
  // Rows count from the speed label: 0 current speed, 1 average, 2 maximum, 3 trip time, 4 second
  // distance. The captions are refreshed first, so they follow the values set last.
  std::string Value(int16_t row) {
    Page->UpdateValues();
    return Text(Page->Label(int16_t(tWndGPSTripCalculator::kSpeedLabel + row))->Caption);
  }
  tRef<tWndGPSTripCalculator> Page;
};

// Hours run on past a day: 90000 s is 25 hours. 359999 s is the last time that fits; from 100
// hours (360000 s) the text stays at 99:99:99, and a negative time reads as zero.
TEST(TripTimeTest, HoursMinutesSecondsAndTheEnd) {
  const struct {
    int32_t seconds;
    const char* text;
  } cases[] = {{0, "0:00:00"},       {3725, "1:02:05"},    {90000, "25:00:00"},
               {359999, "99:59:59"}, {360000, "99:99:99"}, {-5, "0:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(Text(FormatTripTime(c.seconds)), c.text) << c.seconds;
}

// Values are held in nautical miles and knots. In unit 0, 10 nm x 1.15078 gives 11.51 mi; in unit
// 2, 1 nm is 1.852 km, shown as 1.85. Larger numbers give up decimals to stay at four digits:
// 123.456 becomes 123.5 and 1234.5 becomes 1235.
TEST_F(TripCalculatorTest, ValuesInTheUnitsClampedToFourDigits) {
  const struct {
    int32_t unit;
    double distance, speed;
    const char* distanceText;
    const char* speedText;
  } cases[] = {
      {0, 10.0, 6.0, "11.51 mi", "6.90 mph"},
      {1, 123.456, 1234.5, "123.5 nm", "1235 kn"},
      {2, 1.0, 10.0, "1.85 km", "18.52 km/h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    UseDistanceUnit(c.unit);
    tTripValues values;
    values.SecondDistance = c.distance;
    values.AverageSpeed = c.speed;
    values.SecondsMoving = 3725;
    // The same speed goes in as average and as current speed, so rows 1 and 0 must show the same
    // text.
    Trip(values, c.speed, true);
    Open();
    EXPECT_EQ(Value(4), c.distanceText);
    EXPECT_EQ(Value(1), c.speedText);
    EXPECT_EQ(Value(0), c.speedText);
    EXPECT_EQ(Value(3), "1:02:05");
    Page = nullptr;
  }
}

TEST_F(TripCalculatorTest, MinimumSpeedInTheUnitAndBack) {
  // Default 4.3449 kn: 5 mph, 4 kn.
  UseDistanceUnit(0);
  // 4.3449 kn x 1.15078 is 5.0 mph, hence the whole number 5 here and the rounded 4 in knots
  // below.
  EXPECT_EQ(Open().MinimumSpeedEdit()->GetIntValue(), 5);
  Page = nullptr;
  UseDistanceUnit(1);
  tWndGPSTripCalculator& page = Open();
  tNumberEdit* edit = page.MinimumSpeedEdit();
  EXPECT_EQ(edit->GetIntValue(), 4);
  EXPECT_NE(Text(edit->GetText()).find("kn"), std::string::npos);
  // The value is taken once the edit has ended.
  edit->SetValue(4);
  // While Editing is set, a change notice must leave the stored threshold alone. The default
  // 4.3449 and the entered 4 both show as 4, so only the stored number tells them apart.
  page.Editing = 1;
  page.OnControlChanged(tWndGPSTripCalculator::kMinimumSpeed);
  tTripSettings stored;
  tPackageEventGenerator().LoadSettings41(stored);
  EXPECT_NEAR(stored.SpeedThreshold, 4.34488120952, 1e-9);
  page.Editing = 0;
  page.OnControlChanged(tWndGPSTripCalculator::kMinimumSpeed);
  tPackageEventGenerator().LoadSettings41(stored);
  EXPECT_DOUBLE_EQ(stored.SpeedThreshold, 4.0);
  // The counting box.
  page.CountingBox()->Ticked = 0;
  page.OnControlChanged(tWndGPSTripCalculator::kCountingBox);
  tPackageEventGenerator().LoadSettings41(stored);
  EXPECT_FALSE(stored.Counting);
}

TEST_F(TripCalculatorTest, EachButtonClearsItsRow) {
  // Every field is non-zero and different from the others, so a field cleared by mistake shows up.
  tTripValues full;
  full.SecondsMoving = 100;
  full.FirstDistance = 50.0;
  full.SecondDistance = 20.0;
  full.MaximumSpeed = 9.0;
  full.SampleCount = 7;
  full.AverageSpeed = 5.0;
  // Expected values stand in the order time, first distance, second distance, maximum, sample
  // count, average. Button 0 clears all but the first distance; button 1 clears the average
  // together with its sample count.
  const struct {
    int16_t button;
    tTripValues expected;
  } cases[] = {
      {0, {0, 50.0, 0.0, 0.0, 0, 0.0}},    {1, {100, 50.0, 20.0, 9.0, 0, 0.0}},
      {2, {100, 50.0, 20.0, 0.0, 7, 5.0}}, {3, {0, 50.0, 20.0, 9.0, 7, 5.0}},
      {4, {100, 50.0, 0.0, 9.0, 7, 5.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Trip(full, 6.0, true);
    Open().OnControlSelected(c.button);
    const tTripValues now = Stored();
    EXPECT_EQ(now.SecondsMoving, c.expected.SecondsMoving);
    EXPECT_EQ(now.FirstDistance, c.expected.FirstDistance);  // never cleared here
    EXPECT_EQ(now.SecondDistance, c.expected.SecondDistance);
    EXPECT_EQ(now.MaximumSpeed, c.expected.MaximumSpeed);
    EXPECT_EQ(now.SampleCount, c.expected.SampleCount);
    EXPECT_EQ(now.AverageSpeed, c.expected.AverageSpeed);
    // Saved as record 42.
    tTripValues saved;
    // Read back from storage, which shows that the button saved the change and did not only alter
    // the generator's copy.
    tPackageEventGenerator().LoadSettings42(saved);
    EXPECT_EQ(saved.SampleCount, c.expected.SampleCount);
    EXPECT_EQ(saved.SecondDistance, c.expected.SecondDistance);
    Page = nullptr;
  }
}

TEST_F(TripCalculatorTest, ClearingTheAverageRestartsItsCount) {
  // Had the count of 10 survived, a running mean would give (10 x 2.0 + 7.5) / 11 = 2.5 instead of
  // 7.5.
  tTripValues values;
  values.SampleCount = 10;
  values.AverageSpeed = 2.0;
  Trip(values, 6.0, true);
  Open().OnControlSelected(tWndGPSTripCalculator::kResetAverage);
  // The next counted update sets the average to its speed.
  tNavRecord record;
  record.Fix.Valid = record.Fix.PositionValid = 1;
  // Above the default minimum speed of 4.3449 kn, so the update is counted.
  record.Fix.SpeedOverGround = 7.5;
  EventGenerator().Navigation.OnNavigationRecord(record);
  EXPECT_DOUBLE_EQ(Stored().AverageSpeed, 7.5);
  EXPECT_EQ(Stored().SampleCount, 1);
}

// Without a fix the current speed blinks: the last fix's; before any fix
// there is none to show (not the 0 the vessel's record starts with).
TEST_F(TripCalculatorTest, WithoutAFixOnlyTheCurrentSpeedBlinks) {
  UseDistanceUnit(1);
  tTripValues values;
  values.AverageSpeed = values.MaximumSpeed = 5.0;
  values.SecondDistance = 1.0;
  values.SecondsMoving = 60;
  // The round without a fix must run first, as the second round feeds the generator a valid one.
  for (const bool fixBefore : {false, true}) {
    SCOPED_TRACE(fixBefore ? "after a fix" : "never a fix");
    if (fixBefore) {
      tNavRecord record;
      record.Fix.Valid = record.Fix.PositionValid = 1;
      record.Fix.Latitude = 0.7;
      record.Fix.SpeedOverGround = 3.0;
      EventGenerator().Navigation.OnNavigationRecord(record);
    }
    // Set after the record, which may itself have counted into the trip values; this also takes
    // the fix away again.
    Trip(values, fixBefore ? 3.0 : 0.0, false);
    Open();
    const bool blink = EventGenerator().BlinkPhase();
    // Starts from whatever phase the generator is in and then takes the other, so both are checked
    // without assuming the first.
    for (bool phase : {blink, !blink}) {
      SCOPED_TRACE(phase);
      if (EventGenerator().BlinkPhase() != phase) tEventListeners::NotifyEvent(14);
      ASSERT_EQ(EventGenerator().BlinkPhase(), phase);
      EXPECT_EQ(Value(0), phase && fixBefore ? "3.00 kn" : "");
      EXPECT_EQ(Value(1), "5.00 kn");
      EXPECT_EQ(Value(2), "5.00 kn");
      EXPECT_EQ(Value(3), "0:01:00");
      EXPECT_EQ(Value(4), "1.00 nm");
    }
  }
}

TEST_F(TripCalculatorTest, ThePicture) {
  UseDistanceUnit(1);
  tTripValues values;
  values.AverageSpeed = 5.25;
  values.MaximumSpeed = 8.5;
  values.SecondDistance = 12.34;
  values.SecondsMoving = 3725;
  Trip(values, 6.1, true);
  tWndGPSTripCalculator& page = Open();
  Canvas.Clear();
  page.Draw();
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "trip_calculator", fonttest::DemoFontFingerprint());
}

}  // namespace
