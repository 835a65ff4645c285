#pragma once
// Cells of chart objects written by orvanewriter, read back through a chart
// context whose view covers them, and a drawing context over a raster that
// maps one grid unit onto one pixel (y upward) unless a test says otherwise.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OrvaneFixture.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavSymbols.h"
#include "chartlib/core/NavTextTable.h"
#include "chartlib/core/NavVisibility.h"
#include "orvane/OrvaneAttributes.h"

namespace draw_test {

using namespace Orvane;

inline constexpr int32_t kCellMetres = 10000;

// One feature: its class, attributes and rings or lines (grid units).
struct tDrawFeature {
  uint8_t Class = 0;
  std::vector<orvane::tAttribute> Attributes;
  std::vector<std::vector<orvane::tRunPoint>> Lines;
};

inline orvane::tFeature WriteFeature(const tDrawFeature& f, orvane::tObject& object) {
  orvane::tFeature out;
  out.Code = 24;
  out.Class = f.Class;
  if (!f.Attributes.empty()) {
    const orvane::tAttributeBlock block = orvane::EncodeAttributes(f.Class, f.Attributes);
    out.Attributes = block.Bytes;
    object.Triples.push_back({f.Class, block.First, block.Second});
  }
  for (const auto& line : f.Lines) {
    orvane::tRun run;
    run.X = uint16_t(line[0].X);
    run.Y = uint16_t(line[0].Y);
    run.Points.assign(line.begin() + 1, line.end());
    out.Runs.push_back(run);
  }
  return out;
}

// An object of the class byte; its features' classes must differ, or carry
// the same attributes (the presence pair is the object's, per class).
inline orvane::tObject WriteObject(uint8_t classByte, const std::vector<tDrawFeature>& features,
                                   int32_t value1 = 0, int32_t value2 = 0, uint32_t unit = 0) {
  orvane::tObject o;
  o.Class = classByte;
  o.Value1 = value1;
  o.Value2 = value2;
  o.Unit = unit;
  for (const tDrawFeature& f : features) o.Features.push_back(WriteFeature(f, o));
  return o;
}

inline std::vector<orvane::tRunPoint> Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

class tOrvaneDrawTest : public tOrvaneComponentTest {
protected:
  // The objects behind a component that holds the texts (ids from 300).
  void Load(const std::vector<orvane::tObject>& objects, const std::vector<std::string>& texts = {}) {
    orvane::tBytes out;
    if (texts.empty()) {
      out.U8(0);
    } else {
      orvane::tTextBlock block;
      block.Ranges.push_back({300, uint16_t(300 + texts.size()), {}});
      for (size_t i = 0; i < texts.size(); ++i)
        block.Ranges[0].Texts.push_back({uint16_t(300 + i), texts[i]});
      orvane::tComponent component;
      component.TextBlocks = {block};
      out.Raw(orvane::WriteComponent(component));
    }
    const uint32_t first = orvane::WriteObjectArea(out, objects, nullptr);
    NavCoreInitChartContext(chart_, 800, 480);
    chart_.Stream.Slot = Open(out.Data);
    NavCoreInitCell(*texts_);
    if (!texts.empty()) {
      int32_t count = 0;
      EXPECT_EQ(NavCoreLoadCell(*texts_, chart_.Stream.Slot, count), kNavOk);
    }
    chart_.Cell.Slot = uint16_t(chart_.Stream.Slot);
    chart_.Cell.CellNumber = 0;
    chart_.Cell.X1 = chart_.Cell.Y1 = kCellMetres;
    chart_.Cell.FineWidth = chart_.Cell.FineHeight = kCellMetres * 16384;
    chart_.Cell.FirstObject = first;
    chart_.ViewRect = NavRect{-kNavHalfTurn, -15000000, kNavHalfTurn, 15000000};
    chart_.Zoom.EffectiveScale = 1.0f;
  }

  // A drawing context over width × height pixels of the background, with
  // the built-in symbol and pattern sets registered again (other tests of
  // the program may have put theirs in the registries).
  void SetUpDrawing(int32_t width, int32_t height, uint16_t background) {
    pixels_.assign(size_t((width + 1) / 2) * size_t(height), uint32_t(background) * 0x10001u);
    ASSERT_EQ(NavCoreInitDrawContext(*draw_, pixels_.data(), width, height, 40), kNavOk);
    ASSERT_EQ(NavCoreRegisterSymbolSets(draw_->Raster), kNavOk);
    draw_->Transform = NavPixelTransform{};
    draw_->Transform.XMultiplier = draw_->Transform.YMultiplier = 1;
    NavCoreDefaultDrawOptions(*draw_, options_);
    NavLayerStateTable all;
    all.fill(2);
    NavCoreApplyClassStates(*draw_, chart_, all);
  }

  // y upward, as the drawing places it.
  uint16_t Pixel(int32_t x, int32_t y) const {
    return uint16_t(NavRasterGetPixel(draw_->Raster, x, draw_->Raster.height - 1 - y));
  }

  // Each object of the cell in turn.
  template <typename F>
  void ForEachObject(F&& f) {
    NavObjectRecord object;
    for (int32_t first = 1; NavCoreNextObject(chart_, object, first) == kNavOk; first = 0) f(object);
  }

  NavChartContext chart_;
  std::unique_ptr<NavTextTable> texts_ = std::make_unique<NavTextTable>();
  std::unique_ptr<NavDrawContext> draw_ = std::make_unique<NavDrawContext>();
  NavDrawOptions options_;
  std::vector<uint32_t> pixels_;
};

}  // namespace draw_test
