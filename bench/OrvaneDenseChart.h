/*
 * Builds a repeatable chart for timing: a list of objects spread over one cell, then the bytes of
 * a component holding that cell and those objects. A generator with a fixed seed places them, so
 * equal arguments give an equal list. Areas and roads stay in the cell's grid units, while single
 * points are turned into metres. The object list has to exist first, since the head can name the
 * first object only once the objects are placed.
 */
#pragma once
// The dense chart of the drawing benchmarks: one harbour-sized cell of 5000
// objects (depth areas and roads, then soundings in fours, buoys with their
// light and sector lights of three sectors), or of sector lights alone,
// written by our component writer.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "orvane/OrvaneAttributes.h"
#include "orvane/OrvaneWriter.h"

namespace orvane {

inline constexpr int kDenseObjects = 5000;

inline std::vector<orvane::tObject> DenseObjects(const orvane::tCell& cell, int objectCount,
                                                 bool sectorsOnly) {
  std::vector<orvane::tObject> objects;
  uint32_t seed = 2024;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const auto attach = [](orvane::tObject& o, orvane::tFeature& f, const std::vector<orvane::tAttribute>& a) {
    const orvane::tAttributeBlock block = orvane::EncodeAttributes(f.Class, a);
    f.Attributes = block.Bytes;
    // A class has one triple per object, taken from its first feature. Later features of that
    // class add only their bytes, so they need the same set of attributes, as the three sector
    // lights have.
    for (const orvane::tTriple& t : o.Triples)
      if (t.Code == f.Class) return;
    o.Triples.push_back({f.Class, block.First, block.Second});
  };
  const int32_t units = int32_t(cell.A), metres = cell.X1 - cell.X0;
  const auto point = [&](uint8_t cls, int32_t gx, int32_t gy) {
    orvane::tFeature f;
    f.Code = 40;
    f.Class = cls;
    // The product needs 64 bits: unit 60000 of 64000 across 100000 metres gives 6000000000 before
    // the division and 93750 after it.
    f.Point[0] = cell.X0 + int32_t(int64_t(gx) * metres / units);
    f.Point[1] = cell.Y0 + int32_t(int64_t(gy) * metres / units);
    return f;
  };
  const auto ring = [](orvane::tFeature& f, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    orvane::tRun run;
    run.X = uint16_t(x0);
    run.Y = uint16_t(y0);
    // The run starts at x0, y0 and its last point returns there, which closes the ring.
    run.Points = {{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    f.Runs = {run};
    f.Box[0] = uint16_t(x0), f.Box[1] = uint16_t(y0), f.Box[2] = uint16_t(x1), f.Box[3] = uint16_t(y1);
  };
  // Depth areas first (10 %), roads (10 %), then points: soundings in fours
  // (40 %), buoys with their light (35 %) and sector lights of three
  // sectors (5 %).
  for (int i = 0; i < objectCount; ++i) {
    orvane::tObject o;
    const int k = i % 20;
    // With 5000 objects this gives 500 areas, 500 roads and then, in turns of 20, 1800 groups of
    // soundings, 2000 buoys and 200 sector lights.
    const int kind = sectorsOnly ? 4 : i < 500 ? 0 : i < 1000 ? 1 : k < 9 ? 2 : k < 19 ? 3 : 4;
    // Keeps 200 units clear of the edges: a grid of 4000 gives 200 to 3799, so the widest shape,
    // 150 to each side, stays inside. The grid must be over 400 units, as exactly 400 would make
    // next divide by zero.
    const int32_t x = int32_t(next(uint32_t(units - 400))) + 200,
                  y = int32_t(next(uint32_t(units - 400))) + 200;
    if (kind == 0) {
      o.Class = 38;
      o.Value1 = int32_t(next(200));
      o.Value2 = o.Value1 + 50;
      orvane::tFeature f;
      f.Code = 24;
      f.Class = 41;
      ring(f, x - 150, y - 100, x + 150, y + 100);
      o.Features = {f};
    } else if (kind == 1) {
      o.Class = 173;
      orvane::tFeature f;
      f.Code = 24;
      f.Class = 208;
      orvane::tRun run;
      run.X = uint16_t(x - 150);
      run.Y = uint16_t(y);
      run.Points = {{x - 50, y + 40}, {x + 50, y - 40}, {x + 150, y}};
      f.Runs = {run};
      f.Box[0] = uint16_t(x - 150), f.Box[1] = uint16_t(y - 40), f.Box[2] = uint16_t(x + 150),
      f.Box[3] = uint16_t(y + 40);
      attach(o, f, {orvane::Number(158, 1 + i % 6)});
      o.Features = {f};
    } else if (kind == 2) {
      o.Class = 140;
      for (int k = 0; k < 4; ++k) {
        orvane::tFeature f = point(136, x + k * 30, y);
        f.Code = 44;
        f.Scaled = uint16_t(next(400));
        o.Features.push_back(f);
      }
    } else if (kind == 3) {
      o.Class = 88;
      orvane::tFeature buoy = point(14, x, y);
      buoy.Flag14 = true;
      attach(o, buoy, {orvane::Number(2, 1 + i % 5), orvane::List(72, {uint8_t(3 + i % 2)})});
      orvane::tFeature light = point(71, x, y);
      attach(o, light, {orvane::List(72, {uint8_t(3 + i % 2)}), orvane::Number(142, 30)});
      o.Features = {buoy, light};
    } else {
      o.Class = 88;
      for (int k = 0; k < 3; ++k) {
        orvane::tFeature light = point(71, x, y);
        light.Flag14 = k < 2;
        // The sectors join end to end: 4500 to 8500, 8500 to 12500, 12500 to 16500.
        attach(o, light,
               {orvane::List(72, {uint8_t(k == 0   ? 4
                                          : k == 1 ? 1
                                                   : 3)}),
                orvane::Number(122, 4500 + k * 4000), orvane::Number(123, 8500 + k * 4000),
                orvane::Number(142, 100)});
        o.Features.push_back(light);
      }
    }
    objects.push_back(o);
  }
  return objects;
}

// A component of the one cell with the objects behind its head.
inline std::vector<uint8_t> OneCellChart(const orvane::tCell& cell,
                                         const std::vector<orvane::tObject>& objects) {
  orvane::tComponent component;
  component.Cells = {cell};
  orvane::tBytes out;
  // The head is written twice: this one gives the length behind which the objects go, the second
  // carries their position. Copying it over the front is right only while both heads have the same
  // length.
  out.Data = orvane::WriteComponent(component);
  component.Cells[0].FirstObject = orvane::WriteObjectArea(out, objects);
  const std::vector<uint8_t> head = orvane::WriteComponent(component);
  std::copy(head.begin(), head.end(), out.Data.begin());
  return out.Data;
}

}  // namespace orvane
