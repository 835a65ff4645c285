// Point styles by scale and pass, label angles and offsets, the label
// list's growth, the deferred symbols' limit and the texts and bar of the
// station symbols.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "graphics/CanvasFixture.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/PointStyle.h"

namespace {

// A minimum is exclusive and a maximum inclusive. A maximum of 0 does not mean unlimited: the
// style then shares or continues the band of the styles before it. A pass of 255 fits any pass.
tPointStyleHeader Style(float maximum, float minimum, uint8_t pass) {
  tPointStyleHeader header;
  header.FirstScale = maximum;
  header.SecondScale = minimum;
  header.Byte = pass;
  return header;
}

// Scale 1001 with pass 0 shows how a zero maximum is read: were it unlimited, the third style
// (above 10, any pass) would be chosen, yet none is expected. Scale 100 falls to the third style
// because the lower end of the first band is exclusive.
TEST(PointLabelTest, TheStyleFollowsTheScaleBandAndPass) {
  // Band (100, 1000] with passes 0 and 1, then band (10, 100] for any pass.
  const tPointStyleHeader styles[] = {Style(1000, 100, 0), Style(0, 100, 1), Style(0, 10, 255)};
  struct {
    float scale;
    int16_t pass;
    int expected;  // -1: none
  } const cases[] = {
      {500, 0, 0},  {500, 1, 1}, {1000, 1, 1}, {1001, 0, -1}, {50, 0, 2},
      {50, 255, 2}, {100, 1, 2}, {5, 0, -1},   {500, 255, 0},
  };
  tMapDrawJob job;
  for (const auto& c : cases) {
    job.ViewScale = c.scale;
    job.Pass = c.pass;
    // The result points into the array passed in, so subtracting its start gives the index to
    // compare.
    const tPointStyleHeader* chosen = job.SelectStyleForScale(styles, 3);
    EXPECT_EQ(chosen ? int(chosen - styles) : -1, c.expected) << c.scale << " pass " << c.pass;
  }
}

// A label drawn into the label list of a perspective view.
tMapLabel Collected(tPointStyleHeader style, int32_t angle, int16_t rotation = 0) {
  tMapDrawJob job;
  tMapLabelArray labels;
  job.Labels = &labels;
  // The perspective flag together with the list makes the label end up in Labels, so this job
  // needs no canvas.
  job.Viewport.perspective = 1;
  job.Viewport.rotationDegrees = rotation;
  job.DrawPointLabel(tString("Buoy"), style, {100, 50}, 0x408, true, angle);
  EXPECT_EQ(labels.Count, 1);
  // A failed count still has to return something, and an empty list must not be indexed, so a
  // default label stands in.
  return labels.Count > 0 ? labels.Elements[0] : tMapLabel();
}

TEST(PointLabelTest, LabelsTurnToBeReadable) {
  tPointStyleHeader style = Style(1000, 0, 255);
  style.Style.FlagsRead = kTextOffset;
  style.Style.SecondPair = {20, 0};
  const tMapLabel readable = Collected(style, 120);
  // 120 degrees would read upside down, so half a turn is taken off: 120 - 180 = -60.
  EXPECT_EQ(readable.Angle, -60);
  // The offset turns with the readable angle: (20, 0) by -60 degrees.
  EXPECT_NEAR(readable.TextDx, 10, 1);
  // The length 20 splits into 20 cos 60 = 10 and 20 sin 60 = 17.3; the tolerance of 1 leaves room
  // for rounding. Dy is positive for a negative angle.
  EXPECT_NEAR(readable.TextDy, 17, 1);
  EXPECT_EQ(Collected(style, 30, 100).Angle, -50) << "the view's rotation is added first";
  // A style that allows upside-down text turns the offset by the whole
  // angle before the text is made readable.
  style.Style.Bytes[3] = 1;
  const tMapLabel upsideDown = Collected(style, 120);
  // The text angle is the same as before; only the offset differs, turned by 120 instead of -60,
  // which flips both of its signs.
  EXPECT_EQ(upsideDown.Angle, -60);
  EXPECT_NEAR(upsideDown.TextDx, -10, 1);
  EXPECT_NEAR(upsideDown.TextDy, -17, 1);
}

TEST(PointLabelTest, AFullListOfTenGrowsToSixteen) {
  tMapLabelArray labels;
  ASSERT_TRUE(labels.Reserve(10));
  for (int i = 0; i < 10; ++i) labels.Add(tMapLabel(int16_t(i), 0, 1, 7));
  // Ten additions fit the reserved room exactly; the eleventh is the one that forces the list to
  // grow.
  EXPECT_EQ(labels.Capacity, 10);
  labels.Add(tMapLabel(10, 0, 1, 7));
  EXPECT_EQ(labels.Capacity, 16);
  EXPECT_EQ(labels.Count, 11);
  EXPECT_EQ(labels.Elements[10].X, 10);
}

TEST(PointLabelTest, TheDeferredSymbolsStopAt3000) {
  tMapDrawJob job;
  // X carries the call's number, so the last element kept shows which calls were dropped: those
  // after the first 3000, not the oldest.
  for (int i = 0; i < 3100; ++i) job.AddDeferredSymbol(tString("x"), 0, -1, 1, {int16_t(i), 0}, 0);
  EXPECT_EQ(job.Deferred.Count, kDeferredSymbolLimit);
  EXPECT_EQ(job.Deferred.Elements[2999].X, 2999);
}

TEST(PointLabelTest, StationTexts) {
  struct {
    double height;
    const char* text;
  } const heights[] = {{9.96, "10.0"}, {1.04, "1.0"}, {250.4, "250"}, {-9.96, "-10.0"}, {10.0, "10"}};
  // The number of decimals follows the magnitude before rounding: 9.96 is below 10 and keeps one
  // decimal even though it rounds to "10.0", while 10.0 itself is written "10".
  for (const auto& c : heights) EXPECT_STREQ(TideHeightText(c.height).ToUtf8().Get(), c.text) << c.height;
  // 8.6455 knots: 9.9492 mph with the unit's factor (9.951 with 1.151).
  EXPECT_EQ(std::string(CurrentSpeedText(8.6455, 0, 0).ToUtf8().Get()).substr(0, 3), "9.9");
  // 8.6455 knots times 1.852 is 16.01 km/h. A three-character cut that equals "16" also proves
  // that nothing follows the number.
  EXPECT_EQ(std::string(CurrentSpeedText(8.6455, 2, 0).ToUtf8().Get()).substr(0, 3), "16");
  EXPECT_EQ(std::string(CurrentSpeedText(150, 1, 0).ToUtf8().Get()).find_first_of("0123456789"),
            std::string::npos)
      << "no number from 100 on";
}

TEST(PointLabelTest, ATideStationWhoseLowAndHighAreOneDrawsNoBar) {
  const auto draw = [](double low, double high) {
    tTestCanvas canvas(60, 60);
    canvas->FillRect(0, 0, 59, 59, 0x7FFF);
    tMapDrawJob job;
    job.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
    job.Units.S[kDepthSelector] = 2;
    tTideValue value;
    value.Known = true;
    // The height stays 1 in every drawing, so the height text cannot account for a difference
    // between the columns.
    value.Height = 1, value.Low = low, value.High = high;
    job.DrawTideStation({30, 30}, value, 1);
    std::vector<uint16_t> bar;
    // Column 23 lies 7 pixels left of the station, and the rows reach 11 pixels above and below
    // it.
    for (int32_t y = 19; y <= 41; ++y) bar.push_back(canvas.At(23, y));
    return bar;
  };
  // A low above the high serves as the picture without a bar. The rising case must differ from it,
  // or the equality would also hold for a column the bar never touches.
  const std::vector<uint16_t> none = draw(1, 0.5), level = draw(1, 1), rising = draw(0, 2);
  EXPECT_EQ(level, none);
  EXPECT_NE(rising, none);
}

TEST(PointLabelTest, HeightsFrom200OnAreWrittenOnePixelFurtherRight) {
  // 199.6 and 200.4 both read "200"; the pixels each text changes are
  // found against a height too large to write.
  const auto textColumns = [](double height) {
    const auto draw = [](double h) {
      tTestCanvas canvas(60, 60);
      canvas->FillRect(0, 0, 59, 59, 0x7FFF);
      tMapDrawJob job;
      job.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
      job.Units.S[kDepthSelector] = 2;  // metres
      tTideValue value;
      value.Known = true;
      value.Height = h, value.Low = value.High = 5;  // no bar
      job.DrawTideStation({20, 30}, value, 1);
      std::vector<uint16_t> pixels;
      for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 60; ++x) pixels.push_back(canvas.At(x, y));
      return pixels;
    };
    const std::vector<uint16_t> bare = draw(5000), written = draw(height);
    // These starting values leave first above last when no pixel changed, which the ASSERT_LE
    // below catches.
    int32_t first = 60, last = -1;
    for (int32_t i = 0; i < 60 * 60; ++i)
      if (written[size_t(i)] != bare[size_t(i)])
        first = std::min(first, i % 60), last = std::max(last, i % 60);
    // Pixels were stored row by row, 60 to a row, so i % 60 above is the column.
    return std::pair{first, last};
  };
  const auto below = textColumns(199.6), from200 = textColumns(200.4), above = textColumns(250.4);
  ASSERT_LE(below.first, below.second) << "the height is written";
  EXPECT_EQ(from200.first, below.first + 1);
  EXPECT_EQ(from200.second, below.second + 1);
  // Only the first column is compared, because "250" has other digits and may end elsewhere.
  EXPECT_EQ(above.first, below.first + 1) << "250 starts where 200 does";
}

TEST(PointLabelTest, ALineBreakInTheSourceReachesTheLabelAsANewLineAndTheSourceIsKept) {
  tMapDrawJob job;
  tMapLabelArray labels;
  job.Labels = &labels;
  job.Viewport.perspective = 1;
  const tString plain("Buoy"), broken("Red\rBuoy");
  job.DrawPointLabel(plain, Style(1000, 0, 255), {10, 10}, 0x408, false, 0);
  job.DrawPointLabel(broken, Style(1000, 0, 255), {20, 20}, 0x408, false, 0);
  ASSERT_EQ(labels.Count, 2);
  EXPECT_TRUE(labels.Elements[0].Text.Equals(plain));
  EXPECT_TRUE(labels.Elements[1].Text.Equals(tString("Red\nBuoy")));
  // The line break has to be replaced in a copy, since the caller's string is still in use after
  // the call.
  EXPECT_TRUE(broken.Equals(tString("Red\rBuoy")));
}

TEST(PointLabelTest, TheLabelFontComesBackAfterAStationChoseItsOwn) {
  tTestCanvas canvas(60, 60);
  tMapDrawJob job;
  job.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
  job.Units.S[kDepthSelector] = 2;
  job.LabelFont = 14;
  job.ApplyLabelState();
  ASSERT_EQ(canvas->GetFontId(), 14);
  tTideValue value;
  value.Known = true;
  value.Height = 1, value.Low = 0, value.High = 2;
  job.DrawTideStation({30, 30}, value, 1);
  ASSERT_NE(canvas->GetFontId(), 14) << "the station writes in its own font";
  // LabelFont has not changed since the first call, so the state must be set again even when the
  // job's own values are the same.
  job.ApplyLabelState();
  EXPECT_EQ(canvas->GetFontId(), 14);
}

}  // namespace
