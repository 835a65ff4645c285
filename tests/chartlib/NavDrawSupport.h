#pragma once
// Chart sets for the drawing's tests: cells side by side near the demo
// harbour, each with objects of the writer, no objects, or bytes that no
// object reader accepts; opened in a data set of their own as the host opens
// its sets, with a NavDraw over it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ChartFolderSupport.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavSettings.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace draw_support {

struct tSetCell {
  orvane::tCell Cell;
  std::vector<orvane::tObject> Objects;
  std::vector<uint8_t> Damaged;  // written in place of the objects when not empty
};

// A kind-0 component of the cells, their object areas behind its head.
inline std::vector<uint8_t> WriteSet(const std::vector<tSetCell>& cells) {
  orvane::tComponent component;
  for (const tSetCell& c : cells) component.Cells.push_back(c.Cell);
  orvane::tBytes out;
  out.Data = orvane::WriteComponent(component);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].Damaged.empty()) {
      component.Cells[i].FirstObject = orvane::WriteObjectArea(out, cells[i].Objects);
    } else {
      component.Cells[i].FirstObject = out.Size();
      out.Raw(cells[i].Damaged);
    }
  }
  const std::vector<uint8_t> head = orvane::WriteComponent(component);
  std::copy(head.begin(), head.end(), out.Data.begin());
  return out.Data;
}

// An area object of the class whose one ring has more edges than the
// core's fill takes (its drawing answers an error): objectClass 38 is a
// sea area (kind 3), 14 an area of kind 4.
inline orvane::tObject OverlongArea(uint8_t objectClass, uint8_t featureClass) {
  orvane::tObject o;
  o.Class = objectClass;
  o.Value1 = 5;
  o.Value2 = 10;
  orvane::tFeature f;
  f.Code = 24;
  f.Class = featureClass;
  orvane::tRun run;
  run.X = 100;
  run.Y = 100;
  for (int32_t i = 1; i < 12000; ++i) run.Points.push_back({100 + i / 3, 100 + (i % 2) * 3000});
  run.Points.push_back({100, 100});
  f.Runs = {run};
  f.Box[0] = 100, f.Box[1] = 100, f.Box[2] = 4100, f.Box[3] = 3100;
  o.Features = {f};
  return o;
}

// A point object of the class with one feature at (x, y) metres from the
// harbour: 140/136 a sounding (drawn in kind 1's first sweeps), 88/71 a
// light (drawn in its last two).
inline orvane::tObject PointObject(uint8_t objectClass, uint8_t featureClass, int32_t x, int32_t y) {
  const orvane::tDemoPlace place = orvane::DemoPlace();
  orvane::tObject o;
  o.Class = objectClass;
  orvane::tFeature f;
  f.Code = featureClass == 136 ? 44 : 40;
  f.Class = featureClass;
  f.Scaled = 55;
  f.Point[0] = place.StartX + x;
  f.Point[1] = place.StartY + y;
  o.Features = {f};
  return o;
}

// A cell of the unit's metres, its lower left at (x, y) from the harbour.
inline orvane::tCell CellAt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t unit) {
  const orvane::tDemoPlace place = orvane::DemoPlace();
  orvane::tCell c;
  c.X0 = place.StartX + x;
  c.Y0 = place.StartY + y;
  c.X1 = c.X0 + width;
  c.Y1 = c.Y0 + height;
  c.A = uint32_t(width) / unit;
  c.B = uint32_t(height) / unit;
  return c;
}

class tDrawSetTest : public tChartFolderTest {
protected:
  void SetUp() override {
    tChartFolderTest::SetUp();
    // The cases of a suite share a process: the store lists this case's
    // folders afresh.
    GetFlashStore().ResetForTest();
    GetOrvaneSettings().SetValue40(1);
    GetOrvaneSettings().SetValue48(1);
  }
  void TearDown() override {
    draw_.reset();
    for (int32_t chart : charts_) Orvane::NavChartCache::Instance().CloseChart(*set_, chart);
    charts_.clear();
    set_.reset();
  }

  // Opens the bytes as a chart set in a width x height data set and builds
  // the drawing over it (widen on, as the chart page has it).
  void OpenSet(const std::vector<uint8_t>& bytes, int32_t width = 640, int32_t height = 384) {
    set_ = std::make_unique<Orvane::NavChartDataSet>(width, height, 2);
    chart_ = AddSet(bytes);
    ASSERT_GE(chart_, 0);
    draw_ = std::make_unique<Orvane::NavDraw>(set_.get(), 0, 1, 20, 1);
  }
  // Adds a further set to the data set; with cellsOfKind1 the same bytes
  // are its kind-1 component too. The chart index.
  int32_t AddSet(const std::vector<uint8_t>& bytes, bool cellsOfKind1 = false) {
    const std::string base = orvane_ + "set" + std::to_string(next_++);
    Write(base + ".nv2", std::string(bytes.begin(), bytes.end()));
    if (cellsOfKind1) Write(base + ".pp", std::string(bytes.begin(), bytes.end()));
    List();
    const int32_t chart = Orvane::NavChartCache::Instance().AddChart(*set_, base + ".nv2", -1, -1, 0x07, 0);
    if (chart >= 0) charts_.push_back(chart);
    return chart;
  }

  // Every layer on (state 13's outlines among them) or every layer off but
  // the ones given.
  void SetAllLayers(int32_t state) {
    std::vector<Orvane::NavLayerEntry> layers;
    draw_->GetLayerStates(layers);
    for (Orvane::NavLayerEntry& l : layers) l.State = state;
    draw_->SetLayerStates(layers);
  }

  // The view metresPerPixel about the harbour, offset by (dx, dy) metres.
  int32_t ViewAround(double metresPerPixel, int32_t kind, int32_t dx = 0, int32_t dy = 0) {
    const orvane::tDemoPlace place = orvane::DemoPlace();
    const int32_t w = set_->RasterWidth(), h = set_->RasterHeight();
    x1_ = place.StartX + dx - int32_t(w * metresPerPixel / 2);
    y1_ = place.StartY + dy - int32_t(h * metresPerPixel / 2);
    x2_ = x1_ + int32_t(w * metresPerPixel);
    y2_ = y1_ + int32_t(h * metresPerPixel);
    const int32_t cells = draw_->SetView(x1_, y1_, x2_, y2_, kind, 0);
    draw_->SetViewCentre(0, (x1_ + x2_) / 2, (y1_ + y2_) / 2);
    return cells;
  }

  // The raster pixel at column x and memory row (0 at the top).
  uint16_t Pixel(int32_t x, int32_t row) const {
    const Orvane::NavPixelPlane& p = draw_->GetLayerTable();
    return uint16_t(p.Data[size_t(row) * size_t(p.BytesPerRow() / 4) + size_t(x >> 1)] >> ((x & 1) * 16));
  }
  std::vector<uint16_t> Pixels() const {
    std::vector<uint16_t> out;
    const Orvane::NavPixelPlane& p = draw_->GetLayerTable();
    for (int32_t row = 0; row < p.Height; ++row)
      for (int32_t x = 0; x < p.Width; ++x) out.push_back(Pixel(x, row));
    return out;
  }
  // Whether the pixel of a Mercator point, or one beside it, has the value.
  bool NearPointIs(int32_t x, int32_t y, uint16_t value) const {
    const Orvane::NavViewExtent& e = draw_->View().Extent();
    const int32_t px = int32_t((double(x) - e.X1) / e.MetresPerPixel + 0.5);
    const int32_t row = e.PixelHeight - 1 - int32_t((double(y) - e.Y1) / e.MetresPerPixel + 0.5);
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t cx = px + dx, cr = row + dy;
        if (cx >= 0 && cx < e.PixelWidth && cr >= 0 && cr < e.PixelHeight && Pixel(cx, cr) == value)
          return true;
      }
    return false;
  }
  // Cell numbers of list 0 as chosen.
  std::vector<int32_t> Listed() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < draw_->CellCount(0); ++i) out.push_back(draw_->Cells(0)[i].CellNumber);
    std::sort(out.begin(), out.end());
    return out;
  }

  std::unique_ptr<Orvane::NavChartDataSet> set_;
  std::unique_ptr<Orvane::NavDraw> draw_;
  int32_t chart_ = -1;
  std::vector<int32_t> charts_;
  int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int next_ = 0;
};

}  // namespace draw_support
