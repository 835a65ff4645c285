// The drawing's pictures, made by the render tool's drawing of the demo
// set (harbour and lake): four scales north-up and turned 37 degrees, the
// kinds of one frame in the order it asks for them, and the colour schemes
// and depth units. Each picture is four (or three) views side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NavDrawSupport.h"
#include "graphics/GoldenImage.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneRender.h"

namespace {

using namespace draw_support;

constexpr int32_t kViewWidth = 640, kViewHeight = 384;

class NavDrawGoldenTest : public tDrawSetTest {
protected:
  void SetUp() override {
    tDrawSetTest::SetUp();
    path_ = orvane_ + orvane::kDemoSetFile;
    const std::vector<uint8_t> bytes = orvane::MakeDemoSet()[0].Bytes;
    Write(path_, std::string(bytes.begin(), bytes.end()));
    List();
  }
  void TearDown() override {
    GetOrvaneSettings().SetValue40(1);
    GetOrvaneSettings().SetValue48(1);
    tDrawSetTest::TearDown();
  }

  // The demo set at metresPerPixel about the harbour (offset by dx metres).
  orvane::tRenderRequest Request(double metresPerPixel, int32_t dx = 0) const {
    const orvane::tDemoPlace place = orvane::DemoPlace();
    orvane::tRenderRequest r;
    r.SetPath = path_;
    r.Width = kViewWidth;
    r.Height = kViewHeight;
    r.X1 = place.StartX + dx - int32_t(kViewWidth * metresPerPixel / 2);
    r.Y1 = place.StartY - int32_t(kViewHeight * metresPerPixel / 2);
    r.X2 = r.X1 + int32_t(kViewWidth * metresPerPixel);
    r.Y2 = r.Y1 + int32_t(kViewHeight * metresPerPixel);
    r.AllLayers = true;
    return r;
  }
  std::vector<uint16_t> Render(const orvane::tRenderRequest& r) {
    const orvane::tRenderResult result = orvane::RenderChartSet(r);
    EXPECT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Pixels.size(), size_t(kViewWidth) * kViewHeight);
    return result.Pixels;
  }
  // Views laid out columns x rows, left to right, top to bottom.
  void ExpectMosaic(const std::vector<std::vector<uint16_t>>& views, int32_t columns,
                    const std::string& name) {
    const int32_t rows = int32_t(views.size()) / columns;
    const int32_t width = columns * kViewWidth, height = rows * kViewHeight;
    std::vector<uint16_t> picture(size_t(width) * size_t(height));
    for (size_t v = 0; v < views.size(); ++v) {
      const size_t x0 = (v % size_t(columns)) * kViewWidth, y0 = (v / size_t(columns)) * kViewHeight;
      for (size_t y = 0; y < size_t(kViewHeight) && views[v].size() == size_t(kViewWidth) * kViewHeight; ++y)
        std::copy_n(views[v].begin() + long(y * kViewWidth), kViewWidth,
                    picture.begin() + long((y0 + y) * size_t(width) + x0));
    }
    golden::ExpectRgbMatchesGolden(orvane::WidenRgb565(picture), width, height, name);
  }
  std::string path_;
};

const std::vector<double> kScales = {3.0, 6.0, 10.0, 30.0};

TEST_F(NavDrawGoldenTest, FourScalesNorthUp) {
  std::vector<std::vector<uint16_t>> views;
  for (double m : kScales) views.push_back(Render(Request(m)));
  ExpectMosaic(views, 2, "orvane_draw_scales_north");
}

TEST_F(NavDrawGoldenTest, FourScalesTurned) {
  std::vector<std::vector<uint16_t>> views;
  for (double m : kScales) {
    orvane::tRenderRequest r = Request(m);
    r.Rotation = 37;
    views.push_back(Render(r));
  }
  ExpectMosaic(views, 2, "orvane_draw_scales_37deg");
}

// Kind 3 alone, then 3 and 4, then 3, 4 and 1: the raster as the host finds
// it after each request of one frame.
TEST_F(NavDrawGoldenTest, KindsInFrameOrder) {
  std::vector<std::vector<uint16_t>> views;
  for (const std::vector<int32_t>& kinds : {std::vector<int32_t>{3}, {3, 4}, {3, 4, 1}}) {
    orvane::tRenderRequest r = Request(6.0, 600);
    r.Kinds = kinds;
    views.push_back(Render(r));
  }
  ExpectMosaic(views, 3, "orvane_draw_kinds");
}

// Scheme 1 and scheme 2 in metres, then scheme 1 in feet and in fathoms.
TEST_F(NavDrawGoldenTest, SchemesAndDepthUnits) {
  std::vector<std::vector<uint16_t>> views;
  for (const std::pair<int32_t, int32_t>& c :
       std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {1, 2}, {1, 3}}) {
    orvane::tRenderRequest r = Request(3.0, 600);
    r.ColourScheme = c.first;
    r.DepthUnit = c.second;
    views.push_back(Render(r));
  }
  ExpectMosaic(views, 2, "orvane_draw_schemes_units");
}

}  // namespace
