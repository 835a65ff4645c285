// The checked-in demo set: what its writer makes, drawn cell by cell into
// the goldens, and drawn by two data sets on two threads at once.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OrvaneFixture.h"
#include "TreePaths.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavView.h"
#include "chartlib/NavZoom.h"
#include "chartlib/core/NavCellDraw.h"
#include "chartlib/core/NavCellList.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavRotation.h"
#include "chartlib/core/NavSymbols.h"
#include "chartlib/core/NavTextTable.h"
#include "chartlib/core/NavVisibility.h"
#include "graphics/GoldenImage.h"
#include "orvane/OrvaneDemo.h"

namespace {

using namespace Orvane;

// A file that cannot be opened gives an empty vector rather than an error, so a missing demo set
// shows up as a mismatch in the comparison below.
std::vector<uint8_t> CheckedInDemo(const std::string& name = orvane::kDemoSetFile) {
  const std::string path = FwSourceDir() + "/data/demo/charts/orvane/" + name;
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(OrvaneDemoSet, CheckedInSetIsWhatTheWriterMakes) {
  const std::vector<orvane::tDemoFile> files = orvane::MakeDemoSet();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].Name, orvane::kDemoSetFile);
  EXPECT_EQ(files[1].Name, orvane::kDemoStationFile);
  for (const orvane::tDemoFile& file : files) {
    EXPECT_LE(file.Bytes.size(), 300u * 1024u) << file.Name;
    // The vectors are compared inside EXPECT_TRUE, so a mismatch prints the hint below instead of
    // a dump of the bytes.
    EXPECT_TRUE(CheckedInDemo(file.Name) == file.Bytes)
        << "data/demo/charts/orvane/" << file.Name
        << " is stale: build and run the update-demo-charts target";
  }
}

// One view of the demo: its centre, metres per pixel, turn and options.
struct tDemoView {
  // ModesGolden fills this struct by position, so the order of the fields matters: a new one
  // belongs at the end. The defaults cover 8000 by 4800 metres, which is 800 by 480 pixels at 10
  // metres each.
  double Metres = 10.0;
  float Degrees = 0.0f;
  int32_t Width = 800, Height = 480;
  int32_t ChartMode = 2, SymbolSize = 1, ColourScheme = 1, DepthUnit = 1;
};

// Holds what stays the same between pictures of one slot: the cell list and the text table, both
// read in the constructor. Draw makes its raster, contexts and labels afresh, so one instance can
// draw several views in turn without one showing in the next.
class tDemoDrawing {
public:
  explicit tDemoDrawing(int32_t slot) : slot_(slot) {
    NavExtentInit(cells_);
    int32_t count = 0;
    EXPECT_EQ(NavCoreReadCellList(slot, cells_, count), kNavOk);
    EXPECT_EQ(count, 2);
    NavCoreInitCell(*texts_);
    EXPECT_EQ(NavCoreLoadCell(*texts_, slot, count), kNavOk);
  }
  ~tDemoDrawing() { NavCoreFreeCellList(cells_); }

  // RGB565 pixels, rows from the top.
  std::vector<uint16_t> Draw(const tDemoView& v) {
    // The raster draws straight into this local buffer, two pixels to a word, so the result is
    // copied out pixel by pixel before the function returns.
    std::vector<uint32_t> pixels(size_t((v.Width + 1) / 2) * size_t(v.Height), 0);
    auto draw = std::make_unique<NavDrawContext>();
    EXPECT_EQ(NavCoreInitDrawContext(*draw, pixels.data(), v.Width, v.Height, 40), kNavOk);
    NavDrawOptions options;
    NavCoreDefaultDrawOptions(*draw, options);
    // The chart page's role colours: land, drying, shallow to deep water,
    // white, ink, contours, pictures.
    options.Roles = {0x0000, 0xE6EC, 0x9E6C, 0x6D5F, 0xB69F, 0xEF9F, 0xFFFF, 0x0000, 0x6B4D, 0xF800, 0x0000};
    options.ChartMode = v.ChartMode;
    options.SymbolSize = v.SymbolSize;
    options.ColourScheme = v.ColourScheme;
    options.DepthUnit = v.DepthUnit;
    // The whole picture is first filled with role 5, so ground that no cell covers has a known
    // colour. This has to come before the cells, or it would wipe them.
    NavRasterSetForeground(draw->Raster, options.Roles[5]);
    NavRasterFillRect(draw->Raster, 0, 0, v.Width, v.Height);
    NavRotationSetAngle(draw->View.Projection, v.Degrees);
    const orvane::tDemoPlace place = orvane::DemoPlace();
    // The extent reaches half the picture to each side of the start place: 800 pixels at 10 metres
    // give 4000 metres left and right, and 480 give 2400 up and down. It is not turned; the angle
    // is set on the projection alone.
    const double halfW = v.Width * v.Metres / 2, halfH = v.Height * v.Metres / 2;
    NavViewExtent extent;
    EXPECT_EQ(
        NavViewExtentSet(extent, NavGeoPoint{int32_t(place.StartX - halfW), int32_t(place.StartY - halfH)},
                         NavGeoPoint{int32_t(place.StartX + halfW), int32_t(place.StartY + halfH)}, v.Width,
                         v.Height),
        kNavOk);
    NavComponentSummary summary;
    // The summary borrows the array inside cells_, which therefore must not change while the loop
    // runs.
    summary.Cells = cells_.Cells.data();
    summary.Count = cells_.Count;
    summary.Slot = slot_;
    NavLayerStateTable states;
    states.fill(2);
    // One set of lists serves all cells of the picture and is new for each Draw, so labels do not
    // carry over from an earlier view.
    auto labels = std::make_unique<NavLabelLists>();
    for (int32_t i = 0; i < cells_.Count; ++i) {
      auto chart = std::make_unique<NavChartContext>();
      NavCoreInitChartContext(*chart, v.Width, v.Height);
      // A cell that cannot be positioned in this extent is passed over, which is not a failure: a
      // close view need not reach both cells.
      if (NavCorePositionCell(*chart, summary, extent, i) != kNavOk) continue;
      chart->Stream.Slot = slot_;
      NavCoreApplyClassStates(*draw, *chart, states);
      EXPECT_EQ(NavCorePixelTransform(draw->Transform, *chart, extent), kNavOk);
      // Each cell draws inside its own rectangle (which a turned view turns
      // with it, so it is not cut to the raster).
      NavFinePoint a, b;
      const NavCellDescriptor& cell = cells_.Cells[size_t(i)];
      NavViewExtentToPixel(extent, {cell.X0, cell.Y0}, a);
      NavViewExtentToPixel(extent, {cell.X1, cell.Y1}, b);
      // The list is set back to a single rectangle for every cell, so a cell is not drawn into its
      // neighbour's area.
      draw->CellRects.Count = 1;
      draw->CellRects.Rects[0] = NavRect{a.X, a.Y, b.X, b.Y};
      EXPECT_EQ(NavCoreDrawWholeCell(*draw, *chart, texts_.get(), options, labels.get()), kNavOk) << i;
    }
    std::vector<uint16_t> out;
    for (int32_t row = 0; row < v.Height; ++row)
      for (int32_t x = 0; x < v.Width; ++x) out.push_back(uint16_t(NavRasterGetPixel(draw->Raster, x, row)));
    return out;
  }

private:
  int32_t slot_;
  NavCellComponent cells_;
  std::unique_ptr<NavTextTable> texts_ = std::make_unique<NavTextTable>();
};

std::vector<uint8_t> DemoRgb(const std::vector<uint16_t>& pixels) {
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint16_t p : pixels) {
    // Each channel's top bits are repeated in its empty low bits, so full scale stays full scale:
    // red 31 becomes 248 | 7 = 255. The colour 0xEF9F splits into 29, 60, 31 and widens to 239,
    // 243, 255.
    const uint8_t red = p >> 11, green = (p >> 5) & 63, blue = p & 31;
    rgb.insert(rgb.end(), {uint8_t(red << 3 | red >> 2), uint8_t(green << 2 | green >> 4),
                           uint8_t(blue << 3 | blue >> 2)});
  }
  return rgb;
}

class OrvaneDemoDrawing : public tOrvaneComponentTest {
protected:
  void SetUp() override {
    // The base set-up runs first, before Open is used.
    tOrvaneComponentTest::SetUp();
    slot_ = Open(CheckedInDemo());
    NavRasterContext scratch;
    NavCoreRegisterSymbolSets(scratch);  // other cases may have put their sets in the registries
  }
  int32_t slot_ = -1;
};

TEST_F(OrvaneDemoDrawing, NorthUpGolden) {
  tDemoDrawing demo(slot_);
  golden::ExpectRgbMatchesGolden(DemoRgb(demo.Draw({})), 800, 480, "orvane_demo_north");
}

TEST_F(OrvaneDemoDrawing, TurnedGolden) {
  tDemoDrawing demo(slot_);
  tDemoView v;
  v.Degrees = 37.0f;
  golden::ExpectRgbMatchesGolden(DemoRgb(demo.Draw(v)), 800, 480, "orvane_demo_37deg");
}

// Four quarters: chart mode 3 with large symbols, mode 4 in the second
// colour scheme, soundings in feet, soundings in fathoms.
TEST_F(OrvaneDemoDrawing, ModesGolden) {
  tDemoDrawing demo(slot_);
  std::vector<uint16_t> picture(800 * 480);
  const std::array<tDemoView, 4> views = {
      tDemoView{5.0, 0, 400, 240, 3, 2, 1, 1}, tDemoView{5.0, 0, 400, 240, 4, 1, 2, 1},
      tDemoView{5.0, 0, 400, 240, 2, 1, 1, 2}, tDemoView{5.0, 0, 400, 240, 2, 1, 1, 3}};
  for (size_t q = 0; q < views.size(); ++q) {
    const std::vector<uint16_t> part = demo.Draw(views[q]);
    // q counts along the rows of a two by two grid: q 1 starts at (400, 0), q 2 at (0, 240) and q
    // 3 at (400, 240). Each part row of 400 pixels is then copied into an 800-pixel picture row at
    // that offset.
    const size_t x0 = (q % 2) * 400, y0 = (q / 2) * 240;
    for (size_t y = 0; y < 240; ++y)
      std::copy_n(part.begin() + long(y * 400), 400, picture.begin() + long((y0 + y) * 800 + x0));
  }
  golden::ExpectRgbMatchesGolden(DemoRgb(picture), 800, 480, "orvane_demo_modes");
}

// Two data sets (a slot each) drawn on two threads: both pictures equal the
// one drawn alone.
TEST_F(OrvaneDemoDrawing, TwoDataSetsOnTwoThreads) {
  // The same bytes are opened again to get a second slot, so the two threads read equal data
  // through slots of their own.
  const int32_t second = Open(CheckedInDemo());
  tDemoView v;
  v.Degrees = 20.0f;
  // The reference is drawn to the end before either thread starts, so nothing else runs beside it.
  const std::vector<uint16_t> alone = tDemoDrawing(slot_).Draw(v);
  std::vector<uint16_t> a, b;
  // The tDemoDrawing is made inside the thread, so reading the cell list and the texts runs side
  // by side too, not just the drawing. Each thread writes its own vector, and both are read only
  // after the joins.
  std::thread one([&] { a = tDemoDrawing(slot_).Draw(v); });
  std::thread two([&] { b = tDemoDrawing(second).Draw(v); });
  one.join();
  two.join();
  EXPECT_TRUE(a == alone);
  EXPECT_TRUE(b == alone);
}

}  // namespace
