// Formatting and drawing the boxes: which boxes show, their sizes from the
// measured texts, the destination's exchanged texts, a wide value sliding
// on the clock, the steering arrow, panels, and a picture of boxes in the
// four corners.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "OverlayFixture.h"
#include "format/Gauges.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextMeasure.h"

namespace {

constexpr uint16_t kBackground = 0x6318;

class OverlayDrawingTest : public OverlayTest {
protected:
  void SetUp() override {
    OverlayTest::SetUp();
    canvas_->FillRect(0, 0, canvas_.Width() - 1, canvas_.Height() - 1, kBackground);
    SetDataOverlayContext(context_, 0, tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas_)));
    // The ground speed is the unit's fix's, the water temperature comes
    // from the network; nothing supplies item 36.
    UnitFix(6.5);
    AddNetworkSource(NetworkDevice(1), {Reading(31, 17.0), Reading(36, 1.0, false)});
  }
  // The columns of the canvas that hold anything but the background.
  std::pair<int32_t, int32_t> InkColumns(const tTestCanvas& canvas) const {
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < canvas.Width(); ++x)
      for (int32_t y = 0; y < canvas.Height(); ++y)
        if (canvas.At(x, y) != kBackground) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return {first, last};
  }
  int32_t InkIn(const tRect& r) const {
    int32_t n = 0;
    for (int32_t y = r.y1; y <= r.y2; ++y)
      for (int32_t x = r.x1; x <= r.x2; ++x) n += canvas_.At(x, y) != kBackground;
    return n;
  }
  static tRect Edges(const tDataBoxOptions& box) {
    return {int16_t(box.Left()), int16_t(box.Top()), int16_t(box.Right()), int16_t(box.Bottom())};
  }
  void Clear() { canvas_->FillRect(0, 0, canvas_.Width() - 1, canvas_.Height() - 1, kBackground); }

  tTestCanvas canvas_{800, 480};
  tDataOverlay context_;
};

TEST_F(OverlayDrawingTest, ABoxShowsWhenItHasASizeAndAValidValueIfItAsksForOne) {
  struct tCase {
    int32_t Type;
    int32_t Size;
    uint16_t Flags;
    bool Shown;
  };
  const tCase cases[] = {
      {30, 2, 0, true},                   // a valid speed
      {30, 0, 0, false},                  // size 0 hides it ...
      {30, 0, kBoxSelected, true},        // ... unless it is being moved
      {36, 2, 0, true},                   // an invalid value still shows its caption
      {36, 2, kBoxOnlyWhenValid, false},  // unless it asks for a valid value
      {30, 2, kBoxOnlyWhenValid, true},   //
      {36, 0, kBoxOnlyWhenValid | kBoxSelected, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(int(&c - cases));
    Clear();
    tDataBoxOptions box = Box(c.Type, c.Size);
    box.Flags |= c.Flags;
    box.Width = 80;  // a size 0 box is never measured
    box.Height = 40;
    tDataBoxOptionsArray array;
    array.Append(box);
    DrawDataOverlays(array, 1, context_);
    EXPECT_EQ((array[0].Flags & kBoxVisible) != 0, c.Shown);
    EXPECT_EQ(InkIn({0, 0, 200, 200}) > 0, c.Shown);
    EXPECT_EQ(array.DrawCount, 1);
  }
  // Hidden boxes draw nothing at all.
  SetDataOverlaysShown(false);
  Clear();
  tDataBoxOptionsArray array;
  array.Append(Box(30, 2));
  DrawDataOverlays(array, 1, context_);
  EXPECT_EQ(InkIn({0, 0, 799, 479}), 0);
  EXPECT_EQ(array.DrawCount, 0);
}

TEST_F(OverlayDrawingTest, ABoxTakesItsSizeFromItsMeasuredTexts) {
  tDataBoxOptions box = Box(30, 3);
  FormatDataBox(box, context_);
  const tDataText& t = box.Texts;
  ASSERT_FALSE(t.Value.IsEmpty());
  ASSERT_FALSE(t.Unit.IsEmpty());
  tShortPair value, unit, caption;
  GetTextWidthFixedDigits(kDataBoxFonts[3].Value[0], t.Value + tString("0"), true, value);
  GetTextWidth(kDataBoxFonts[3].Caption, t.Unit, true, unit);
  GetTextWidth(kDataBoxFonts[3].Caption, t.Caption, true, caption);
  EXPECT_EQ(t.ValueFont, 21);
  EXPECT_EQ(t.CaptionFont, 15);
  EXPECT_EQ(box.Width, std::max<int32_t>(value.first, unit.first + caption.first + 5));
  EXPECT_EQ(box.Height, value.second + std::max(caption.second, unit.second) + 3);
  EXPECT_EQ(t.ValueValid, 1);
  // A font of its own replaces the size's value font.
  box.FontOverride = 16;
  FormatDataBox(box, context_);
  EXPECT_EQ(box.Texts.ValueFont, 16);
  // A box of fixed size keeps it; so does one that shows nothing in the
  // blink's off phase (it has no data type).
  box = Box(30, 3);
  box.Flags |= kBoxFixedSize;
  box.Width = 11;
  box.Height = 12;
  FormatDataBox(box, context_);
  EXPECT_EQ(box.Width, 11);
  EXPECT_EQ(box.Height, 12);
  box = Box(kNoDataType, 3);
  box.Width = 13;
  box.Height = 14;
  SetDataOverlaysReformat(false);
  FormatDataBox(box, context_);
  EXPECT_EQ(box.Texts.HasText, 0);
  EXPECT_EQ(box.Width, 13);
  EXPECT_EQ(box.Height, 14);
  // An invalid value shows its no-data text in that phase too, and the box
  // is sized for it.
  box = Box(36, 3);
  box.Width = 13;
  FormatDataBox(box, context_);
  EXPECT_EQ(box.Texts.HasText, 1);
  EXPECT_EQ(Text(box.Texts.Value), Phrase(177));
  EXPECT_GT(box.Width, 13);
}

// No GPS: the ground speed the boxes ask for is there but not valid. As
// the GPS seconds turn the blink over, the box shows the same no-data text
// every second; it never comes and goes, and never reads 0.
TEST_F(OverlayDrawingTest, AGroundSpeedTheUnitDoesNotHaveReadsTheSameEverySecond) {
  UnitFix(6.5, false);
  // The navigation state outlives the case: the next one finds its fix
  // again.
  struct tRestore {
    ~tRestore() { UnitFix(6.5); }
  } restore;
  tDataBoxOptionsArray array;
  array.Append(Box(30, 2));
  DrawDataOverlays(array, 1, context_);
  DrawDataOverlays(array, 1, context_);  // past the first passes, which always lay out
  std::vector<bool> phases;
  for (int32_t second = 0; second < 4; ++second) {
    OverlayClockNow += 1000;
    tEventListeners::NotifyEvent(14);  // the GPS second
    phases.push_back(EventGenerator().BlinkPhase());
    Clear();
    DrawDataOverlays(array, 1, context_);
    const tDataBoxOptions& box = array[0];
    EXPECT_EQ(Text(box.Texts.Value), Phrase(177)) << "second " << second;
    EXPECT_EQ(box.Texts.HasText, 1) << "second " << second;
    EXPECT_GT(InkIn({box.X, box.Y, int16_t(box.X + box.Width), int16_t(box.Y + box.Height)}), 0)
        << "second " << second;
  }
  EXPECT_NE(phases[0], phases[1]) << "the blink turned over each second";
}

// In a view too narrow for it (the chart pane of a page of three, 268
// pixels), the layout's box takes a smaller size's fonts and stays whole,
// its unit too: it was cut at the view's edge, its unit lost. Its own size,
// which record 84 keeps, does not change; across the screen it keeps its
// size's fonts.
TEST_F(OverlayDrawingTest, ABoxTooWideForItsViewTakesASmallerSizesFonts) {
  const tDataBoxOptions largest = Box(30, kLargestBoxSize);
  tDataBoxOptions wide = largest;
  FormatDataBox(wide, context_);
  ASSERT_GT(wide.Width + kDataBoxUnitOverhang, 268 - 2 * kDataBoxCornerMargin);
  struct tCase {
    const char* what;
    tRect area;
    bool smaller;
  };
  for (const tCase& c :
       {tCase{"a narrow pane", {0, 0, 267, 479}, true}, tCase{"the whole screen", kWholeScreenArea, false}}) {
    SCOPED_TRACE(c.what);
    Clear();
    tDataBoxOptionsArray array;
    array.Area = c.area;
    array.Append(largest);
    DrawDataOverlays(array, 1, context_);
    const tDataBoxOptions& shown = array[0];
    EXPECT_EQ(shown.Size, kLargestBoxSize);
    EXPECT_EQ(shown.Texts.ValueFont != wide.Texts.ValueFont, c.smaller);
    EXPECT_LE(shown.Right() + kDataBoxUnitOverhang, c.area.x2 - kDataBoxCornerMargin + 1);
    // Every ink of the box inside the view's area, none at its edge.
    const auto [first, last] = InkColumns(canvas_);
    EXPECT_GE(first, c.area.x1);
    EXPECT_LT(last, c.area.x2);
  }
  // A box the user placed keeps its size's fonts wherever it is.
  tDataBoxOptionsArray placed;
  placed.Area = {0, 0, 267, 479};
  tDataBoxOptions box = largest;
  box.Flags |= kBoxPlacedByUser;
  placed.Append(box);
  DrawDataOverlays(placed, 1, context_);
  EXPECT_EQ(placed[0].Texts.ValueFont, wide.Texts.ValueFont);
}

TEST_F(OverlayDrawingTest, TheDestinationsValueAndCaptionAreExchanged) {
  WithNavigation([](tGPSKV& nav) {
    nav.Navigating = true;
    nav.DestinationName = tString("HARBOUR");
  });
  tDataBoxOptions box = Box(10, 2);
  FormatDataBox(box, context_);
  EXPECT_EQ(Text(box.Texts.Caption), "HARBOUR");
  EXPECT_NE(Text(box.Texts.Value), "HARBOUR");
  EXPECT_EQ(box.Texts.Scrolling, 1);
  box.Flags &= uint16_t(~kBoxSwapTexts);
  FormatDataBox(box, context_);
  EXPECT_EQ(Text(box.Texts.Value), "HARBOUR");
}

TEST_F(OverlayDrawingTest, AValueWiderThanItsBoxSlidesOnePixelEveryHundredMilliseconds) {
  WithNavigation([](tGPSKV& nav) {
    nav.Navigating = true;
    nav.DestinationName = tString("A DESTINATION WITH A VERY LONG NAME");
  });
  tDataBoxOptions box = Box(10, 2);
  box.Flags = uint16_t((box.Flags & ~kBoxSwapTexts) | kBoxFixedSize);
  box.X = 300;
  box.Y = 200;
  box.Width = 60;
  box.Height = 40;
  FormatDataBox(box, context_);
  const int32_t valueWidth = box.Texts.ValueWidth;
  ASSERT_GT(valueWidth, box.Width);
  auto leftInkAt = [&](uint32_t ms) {
    OverlayClockNow = ms;
    Clear();
    DrawDataBox(box, context_);
    return InkColumns(canvas_).first;
  };
  const int32_t span = valueWidth - box.Width + 10;
  // Ten steps in: the texts start five to the left of where they started.
  const int32_t at1000 = leftInkAt(1000);
  EXPECT_EQ(leftInkAt(1050), at1000);      // within the same 100 ms
  EXPECT_EQ(leftInkAt(1100), at1000 - 1);  // one step: one pixel
  EXPECT_EQ(leftInkAt(1500), at1000 - 5);
  // Outward as far as the value's right edge meets the box's, then back.
  const int32_t farthest = leftInkAt(uint32_t(100 * span));
  EXPECT_EQ(leftInkAt(uint32_t(100 * (span + 1))), farthest);
  EXPECT_EQ(leftInkAt(uint32_t(100 * (2 * span - 15))), at1000 - 5);
  EXPECT_EQ(leftInkAt(uint32_t(100 * 2 * span + 1000)), at1000);  // a whole period later
}

TEST_F(OverlayDrawingTest, TheSteeringArrowPointsFromTheCourseToTheDestination) {
  // A box of fixed size at (100, 100): the arrow fills its left 40 pixels.
  auto arrowBox = [&] {
    tDataBoxOptions box = Box(12, 2);
    box.Flags |= kBoxFixedSize;
    box.X = 100;
    box.Y = 100;
    box.Width = 90;
    box.Height = 40;
    FormatDataBox(box, context_);
    return box;
  };
  struct tCase {
    double Bearing, Course;
    int32_t Angle;
  };
  for (const tCase& c : {tCase{1.0, 0.5, 29}, tCase{0.2, 1.0, -46}, tCase{3.0, 3.0, 0}}) {
    SCOPED_TRACE(c.Angle);
    WithNavigation([&](tGPSKV& nav) {
      // A distance to show beside the arrow, short enough to leave it be.
      nav.Navigating = nav.RouteData = true;
      nav.Current.Fix.PositionValid = 1;
      nav.DistanceToWaypoint = 1.25;
      nav.Current.BearingToDestination = c.Bearing;
      nav.Current.Fix.CourseOverGround = c.Course;
    });
    tDataBoxOptions box = arrowBox();
    Clear();
    DrawDataBox(box, context_);
    // The same arrow drawn alone fills the square left of the texts.
    tTestCanvas alone(800, 480);
    alone->FillRect(0, 0, 799, 479, kBackground);
    tPackageGraphics g{tRef<tCanvas>(&*alone)};
    DrawSteerArrow(g, c.Angle, {120, 120}, 40);
    int32_t differing = 0, ink = 0;
    for (int32_t y = 100; y <= 140; ++y)
      for (int32_t x = 100; x <= 140; ++x) {
        differing += canvas_.At(x, y) != alone.At(x, y);
        ink += alone.At(x, y) != kBackground;
      }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(differing, 0);
  }
  // Without a fix the leg is the last position's: no arrow steers along it.
  WithNavigation([](tGPSKV& nav) { nav.Current.Fix.PositionValid = 0; });
  tDataBoxOptions lost = arrowBox();
  Clear();
  DrawDataBox(lost, context_);
  // The arrow's square, left of where the wide "No data" may reach.
  EXPECT_EQ(InkIn({100, 100, 130, 140}), 0);
  // With angle mode 1 the arrow box keeps its width.
  AngleMode = 1;
  tDataBoxOptions box = Box(12, 2);
  box.Width = 33;
  FormatDataBox(box, context_);
  EXPECT_EQ(box.Width, 33);
  EXPECT_EQ(box.Height, box.Texts.ValueHeight + box.Texts.ValueHeight / 2 + 3);
}

TEST_F(OverlayDrawingTest, APanelClipsOnlyItsOwnBox) {
  tDataBoxOptionsArray array;
  tDataBoxOptions panel = Box(30, 2);
  panel.Flags |= kBoxBackground;
  array.Append(panel);
  array.Append(Box(33, 2));
  DrawDataOverlays(array, 1, context_);
  ASSERT_EQ(array[0].X, 5);
  const int32_t second = array[1].Y;
  ASSERT_GT(second, array[0].Y + array[0].Height);
  EXPECT_GT(InkIn({int16_t(array[1].X), int16_t(second), int16_t(array[1].X + array[1].Width),
                   int16_t(second + array[1].Height)}),
            20);
}

TEST_F(OverlayDrawingTest, TheFirstPassesLayTheBoxesOutAndMovingLaysThemOutEachPass) {
  tDataBoxOptionsArray array;
  array.Append(Box(30, 2));
  DrawDataOverlays(array, 1, context_);
  EXPECT_EQ(array[0].X, 5);
  // Later passes leave a box where it is ...
  array[0].X = 200;
  DrawDataOverlays(array, 1, context_);
  EXPECT_EQ(array[0].X, 200);
  // ... unless boxes are being moved.
  SetDataOverlaysEditing(true);
  DrawDataOverlays(array, 1, context_);
  EXPECT_EQ(array[0].X, 5);
  EXPECT_TRUE(DataOverlaysReformat());
}

// A view whose first passes come before the depth is in (a page opened at
// power-up) lays its boxes out, once the depth comes, as a view opened with
// the depth in does. In a narrow pane the wide no-data text had taken a
// smaller size's fonts and the depth, grown to its own, stood over the box
// below; a depth box shown only with a valid value stood where no layout
// had put it.
TEST_F(OverlayDrawingTest, ABoxThatChangesWithALateValueIsLaidOutAgain) {
  // The unit's own sounder; the event generator outlives the case, so the
  // later cases find no depth again.
  auto depth = [](const tDataValue& reading) {
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().SourceEntry(1)->Readings.Update(reading);
  };
  struct tRestore {
    decltype(depth)& Set;
    ~tRestore() { Set(Reading(33, 0.0, false)); }
  } restore{depth};
  struct tCase {
    const char* what;
    tRect area;
    uint16_t depthFlags;
  };
  const tCase cases[] = {
      {"a narrow pane", {0, 0, 267, 479}, 0},
      {"a depth box shown only when valid", kWholeScreenArea, kBoxOnlyWhenValid},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto boxes = [&c] {
      tDataBoxOptionsArray array;
      array.Area = c.area;
      tDataBoxOptions box = Box(33, 3);
      box.Flags |= c.depthFlags;
      array.Append(box);
      array.Append(Box(31));
      array.Append(Box(30));
      return array;
    };
    depth(Reading(33, 0.0, false));
    tDataBoxOptionsArray late = boxes();
    for (int32_t pass = 0; pass < 3; ++pass) DrawDataOverlays(late, 1, context_);
    const tDataBoxOptions before = late[0];
    depth(Reading(33, 12.4));
    DrawDataOverlays(late, 1, context_);
    ASSERT_FALSE(before.Height == late[0].Height && ((before.Flags ^ late[0].Flags) & kBoxVisible) == 0)
        << "the depth's coming changes its box";
    tDataBoxOptionsArray opened = boxes();
    DrawDataOverlays(opened, 1, context_);
    for (int32_t i = 0; i < late.Count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(late[i].Flags & kBoxVisible, kBoxVisible);
      EXPECT_EQ(Edges(late[i]), Edges(opened[i]));
    }
    EXPECT_GT(late[1].Top(), late[0].Bottom());
  }
}

// The depth over the water temperature, at every size: in the languages
// that write a decimal comma the comma reaches below the digits' baseline,
// and it must stay in its own box, clear of the caption below.
TEST_F(OverlayDrawingTest, ADecimalCommaStaysInItsBox) {
  auto depth = [](const tDataValue& reading) {
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().SourceEntry(1)->Readings.Update(reading);
  };
  struct tRestore {
    decltype(depth)& Set;
    ~tRestore() {
      Set(Reading(33, 0.0, false));
      SetLanguage(0);
    }
  } restore{depth};
  depth(Reading(33, 3.4));
  constexpr int32_t kEnglish = 0, kGerman = 4, kGreek = 21;
  for (int32_t language : {kEnglish, kGerman, kGreek}) {
    SetLanguage(language);
    SetDataOverlayContext(context_, language, tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas_)));
    for (int32_t size = 1; size <= kLargestBoxSize; ++size) {
      SCOPED_TRACE(testing::Message() << "language " << language << ", size " << size);
      Clear();
      tDataBoxOptionsArray array;
      array.Append(Box(33, size));
      array.Append(Box(31, size));
      DrawDataOverlays(array, 1, context_);
      const tDataBoxOptions& value = array[0];
      EXPECT_EQ(Text(value.Texts.Value), language == kEnglish ? "3.4" : "3,4");
      ASSERT_GT(array[1].Top(), value.Bottom() + 1);
      EXPECT_EQ(InkIn({int16_t(value.Left() - 3), int16_t(value.Bottom() + 1), int16_t(value.Right() + 3),
                       int16_t(array[1].Top() - 1)}),
                0)
          << "ink between the boxes";
    }
  }
}

TEST_F(OverlayDrawingTest, BoxesInTheFourCornersLookRight) {
  tTestCanvas canvas(560, 300);
  canvas->FillRect(0, 0, 559, 299, 0x294A);
  tDataOverlay context;
  SetDataOverlayContext(context, 0, tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas)));
  WithNavigation([](tGPSKV& nav) {
    nav.Navigating = nav.RouteData = true;
    nav.Current.Fix.PositionValid = 1;
    nav.DistanceToWaypoint = 1.25;
    nav.Current.BearingToDestination = 0.8;
    nav.Current.Fix.CourseOverGround = 0.3;
  });
  tDataBoxOptionsArray array;
  array.Area = {0, 0, 559, 299};
  tDataBoxOptions depth = Box(33, 1);
  depth.Flags |= kBoxBackground;
  tDataBoxOptions speed = Box(30, 2);
  speed.Flags |= uint16_t(kBoxRightEdge | kBoxBackground);
  tDataBoxOptions distance = Box(11, 1);
  distance.Flags |= kBoxBottomEdge;
  tDataBoxOptions arrow = Box(12, 2);
  arrow.Flags |= uint16_t(kBoxRightEdge | kBoxBottomEdge);
  tDataBoxOptions temperature = Box(31, 1);
  for (const tDataBoxOptions& box : {depth, speed, distance, arrow, temperature}) array.Append(box);
  DrawDataOverlays(array, 4, context);
  golden::ExpectMatchesGolden(canvas, "overlay_corners", fonttest::DemoFontFingerprint());
}

}  // namespace
