/*
 * Builds chart objects in memory, writes them into a one-cell file and opens it, so that the
 * core's reading and drawing calls run on real bytes. The free functions make objects and
 * features; a feature with attributes also leaves a triple on its object, so the two belong
 * together. In the fixture Load comes first: it fills the chart context and points it at the slot
 * of the written bytes. SetUpDrawing then prepares the raster and applies class states to that
 * same context. The pixel helpers read the raster back and compare it with the background
 * SetUpDrawing remembered.
 */
#pragma once
// A written cell of chart objects opened through a chart context, and a
// drawing context over a raster on which one Mercator metre (or one grid
// unit of a run) is one pixel, y upward.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "OrvaneFixture.h"
#include "chartlib/core/NavCellDraw.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavPoints.h"
#include "chartlib/core/NavSymbols.h"
#include "chartlib/core/NavVisibility.h"
#include "orvane/OrvaneAttributes.h"

namespace cell_test {

using namespace Orvane;

// A point feature (record code 40, or 44 with a scaled value).
inline orvane::tFeature PointFeature(orvane::tObject& object, uint8_t featureClass, int32_t x, int32_t y,
                                     const std::vector<orvane::tAttribute>& attributes = {},
                                     bool tag = false) {
  orvane::tFeature f;
  f.Code = 40;
  f.Class = featureClass;
  f.Point[0] = x;
  f.Point[1] = y;
  f.Flag14 = tag;
  if (!attributes.empty()) {
    // The bytes stay in the feature, while the block's First and Second go on the object as a
    // triple keyed by feature class.
    const orvane::tAttributeBlock block = orvane::EncodeAttributes(featureClass, attributes);
    f.Attributes = block.Bytes;
    object.Triples.push_back({featureClass, block.First, block.Second});
  }
  return f;
}

inline orvane::tObject PointObject(uint8_t classByte) {
  orvane::tObject o;
  o.Class = classByte;
  return o;
}

// An area or line feature of one closed ring or line (grid units).
inline orvane::tFeature RunFeature(orvane::tObject& object, uint8_t featureClass,
                                   const std::vector<orvane::tRunPoint>& points,
                                   const std::vector<orvane::tAttribute>& attributes = {}) {
  orvane::tFeature f;
  f.Code = 24;
  f.Class = featureClass;
  if (!attributes.empty()) {
    const orvane::tAttributeBlock block = orvane::EncodeAttributes(featureClass, attributes);
    f.Attributes = block.Bytes;
    object.Triples.push_back({featureClass, block.First, block.Second});
  }
  orvane::tRun run;
  // A run is an absolute start followed by its further points, so points must not be empty and its
  // first coordinates must fit 16 unsigned bits. Ring(100, 100, 200, 200) gives the start (100,
  // 100) and four points.
  run.X = uint16_t(points[0].X);
  run.Y = uint16_t(points[0].Y);
  run.Points.assign(points.begin() + 1, points.end());
  f.Runs.push_back(run);
  return f;
}

inline std::vector<orvane::tRunPoint> Ring(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

class tOrvaneCellTest : public tOrvaneComponentTest {
protected:
  void Load(const std::vector<orvane::tObject>& objects) {
    orvane::tBytes out;
    // One byte goes in ahead of the object area, so the first object does not sit at offset 0.
    out.U8(0);
    const uint32_t first = orvane::WriteObjectArea(out, objects, nullptr);
    NavCoreInitChartContext(chart_, 800, 480);
    chart_.Stream.Slot = Open(out.Data);
    // Stream and cell must name the same slot, since the objects were written into the bytes
    // opened there.
    chart_.Cell.Slot = uint16_t(chart_.Stream.Slot);
    chart_.Cell.CellNumber = 0;
    chart_.Cell.X1 = chart_.Cell.Y1 = 10000;
    // The fine size is the cell's extent times 16384; 10000 * 16384 is 163,840,000, which still
    // fits 32 signed bits.
    chart_.Cell.FineWidth = chart_.Cell.FineHeight = 10000 * 16384;
    chart_.Cell.FirstObject = first;
    chart_.ViewRect = NavRect{-kNavHalfTurn, -15000000, kNavHalfTurn, 15000000};
    chart_.Zoom.EffectiveScale = 1.0f;
  }

  void SetUpDrawing(int32_t width = 320, int32_t height = 240, uint16_t background = 0x1234) {
    // Two 16-bit pixels share a word and an odd width rounds up, so 320 pixels take 160 words a
    // row. Multiplying by 0x10001 puts the colour in both halves: 0x1234 becomes 0x12341234.
    pixels_.assign(size_t((width + 1) / 2) * size_t(height), uint32_t(background) * 0x10001u);
    // The context is given a pointer into pixels_, so the buffer must have its final size before
    // this call and keep it while draw_ is in use.
    ASSERT_EQ(NavCoreInitDrawContext(*draw_, pixels_.data(), width, height, 40), kNavOk);
    ASSERT_EQ(NavCoreRegisterSymbolSets(draw_->Raster), kNavOk);
    draw_->Transform = NavPixelTransform{};
    draw_->Transform.XMultiplier = draw_->Transform.YMultiplier = 1;
    NavCoreDefaultDrawOptions(*draw_, options_);
    NavLayerStateTable all;
    all.fill(2);
    NavCoreApplyClassStates(*draw_, chart_, all);
    background_ = background;
  }

  uint16_t Pixel(int32_t x, int32_t y) const {
    // Raster rows run from the top, so y is turned round: on 240 rows, y 0 reads row 239.
    return uint16_t(NavRasterGetPixel(draw_->Raster, x, draw_->Raster.height - 1 - y));
  }
  // Pixels in the box that are not the background.
  int32_t Changed(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    int32_t n = 0;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) n += Pixel(x, y) != background_ ? 1 : 0;
    return n;
  }
  int32_t ChangedAll() const { return Changed(0, 0, draw_->Raster.width - 1, draw_->Raster.height - 1); }

  // Every object's first feature, read with the point drawing's flags.
  template <typename F>
  void ForEachFeature(F&& f) {
    NavObjectRecord object;
    // first is 1 for the opening call, which starts the walk, and 0 afterwards to continue it. A
    // result other than kNavOk ends either loop. The records are reused, so f must copy whatever
    // it wants to keep.
    for (int32_t first = 1; NavCoreNextObject(chart_, object, first) == kNavOk; first = 0) {
      NavFeatureRecord feature;
      while (NavCoreNextFeature(chart_, object, feature, kNavClipToView | kNavTestBand | kNavAbsolute) ==
             kNavOk)
        f(object, feature);
    }
  }

  NavChartContext chart_;
  std::unique_ptr<NavDrawContext> draw_ = std::make_unique<NavDrawContext>();
  NavDrawOptions options_;
  std::vector<uint32_t> pixels_;
  uint16_t background_ = 0;
};

}  // namespace cell_test
