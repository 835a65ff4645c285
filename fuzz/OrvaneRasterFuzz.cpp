// The chart core's raster driven by outside bytes: a raster size (odd or
// even), then a sequence of setter calls and clipping entries (move,
// line-to, rectangle and area fills, arcs, arrows, special line styles,
// polylines) with any coordinates, modes, patterns and widths. The buffer
// is guarded on both sides; a write outside it aborts.
// Layout: bytes 0-1 the width and height (1..256), then operations of one
// opcode byte and a 16-byte argument block; a coordinate is either a small
// signed byte near the raster or a whole int32, as the opcode's high bit says.
// Line widths stay below 64: a thick line costs the square of its width per
// point by design, and the chart core draws widths of a few pixels.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "chartlib/core/NavRasterContext.h"

namespace {

using namespace Orvane;

constexpr uint32_t kFence = 0xC3C3C3C3u;
constexpr size_t kFenceWords = 16;

struct Args {
  const uint8_t* p;
  bool wide;
  int32_t Int(int32_t i) const {
    if (!wide) return int32_t(int8_t(p[i])) * 2;
    int32_t v;
    std::memcpy(&v, p + (i % 4) * 4, sizeof v);
    return int32_t(uint32_t(v) + uint32_t(i));  // wraps, as outside bytes may
  }
  uint8_t Byte(int32_t i) const { return p[i % 16]; }
  double Angle(int32_t i) const {
    if (p[15] == 0xFF) return p[14] & 1 ? NAN : INFINITY;
    return wide ? double(Int(i)) * 1e-3 : double(int8_t(p[i])) / 16.0;
  }
};

void RegisterPatterns() {
  static std::vector<uint8_t> bits = [] {
    std::vector<uint8_t> b(1470);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 37 + 11);
    return b;
  }();
  NavRasterRegisterPatternSet(bits.data(), 0, 8, 8, 8, 16);
  NavRasterRegisterPatternSet(bits.data(), 1, 16, 16, 32, 4);
  NavRasterRegisterPatternSet(bits.data(), 2, 16, 20, 40, 2);
  NavRasterRegisterPatternSet(bits.data(), 5, 105, 105, 1470, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  RegisterPatterns();
  const int32_t width = data[0] + 1, height = data[1] + 1;
  const size_t words = size_t(width / 2 + (width & 1)) * size_t(height);
  std::vector<uint32_t> buffer(words + 2 * kFenceWords, kFence);
  NavRasterContext c;
  NavRasterInit(c, width, height, buffer.data() + kFenceWords);
  auto fill = std::make_unique<NavAreaFill>();
  NavAreaSetUp(*fill, width, height);
  NavCellOutline cells[2];
  cells[0].maxX = width, cells[0].maxY = height;
  NavRotatedOutline(NavBox{0, 0, width / 2, height / 2}, NavViewRecord{0.7, width / 3, height / 3}, cells[1]);
  uint16_t palette[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xF81F, 14, 15};

  for (size_t at = 2; at + 17 <= size; at += 17) {
    const uint8_t op = data[at];
    const Args a{data + at + 1, (op & 0x80) != 0};
    switch (op & 0x1F) {
      case 0: NavRasterSetDrawMode(c, a.Byte(0)); break;
      case 1: NavRasterSetThickLines(c, a.Byte(0) & 1); break;
      case 2: NavRasterSetLineWidth(c, a.wide ? a.Int(0) % 64 : a.Byte(0) % 9); break;
      case 3: NavRasterSetForeground(c, uint16_t(a.Int(0))); break;
      case 4: NavRasterSelectPatternSet(c, a.Byte(0) % 8); break;
      case 5: NavRasterSelectPattern(c, a.Byte(0)); break;
      case 6: NavRasterSetPatternMode(c, a.Byte(0) & 1); break;
      case 7: NavRasterSetClip(c, a.Int(0), a.Int(1), a.Int(2), a.Int(3)); break;
      case 8:
        NavRasterSetFillStyle(c, a.Byte(0), a.wide ? a.Int(1) % 64 : a.Byte(1) % 6, uint16_t(a.Int(2)),
                              a.Byte(3) % 8, a.Byte(4));
        break;
      case 9: NavRasterMoveTo(c, a.Int(0), a.Int(1)); break;
      case 10: NavRasterLineTo(c, a.Int(0), a.Int(1)); break;
      case 11: NavRasterLineBy(c, a.Int(0), a.Int(1)); break;
      case 12: NavRasterFillRect(c, a.Int(0), a.Int(1), a.Int(2), a.Int(3)); break;
      case 13: NavRasterDrawLine(c, a.Byte(8) & 1, a.Int(0), a.Int(1), a.Int(2), a.Int(3)); break;
      case 14:
        NavRasterArc(c, a.Int(0), a.Int(1), a.Angle(2), a.Angle(3), a.wide ? a.Int(4) : a.Byte(4));
        break;
      case 15:
        NavRasterDrawArrow(
            c, NavArrowShape{a.Int(0), a.Int(1), a.Int(2) % 64, a.Int(3) % 64, int8_t(a.Byte(8) % 4)});
        break;
      case 16: NavDrawTickLine(c, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Byte(8) & 1); break;
      case 17: NavDrawRoundPenLine(c, a.Int(0), a.Int(1), a.Int(2), a.Int(3)); break;
      case 18: {
        const int32_t xs[3] = {a.Int(0), a.Int(2), a.Int(4)}, rows[3] = {a.Int(1), a.Int(3), a.Int(5)};
        NavFillTriangle(c, xs, rows);
        break;
      }
      case 19: {
        const NavBox box{a.Int(0), a.Int(1), a.Int(2), a.Int(3)};
        NavAreaBegin(*fill, a.Byte(8) & 1 ? nullptr : &box);
        break;
      }
      case 20: {
        const int32_t points[6] = {a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)};
        NavAreaAddChunk(*fill, points, 3);
        break;
      }
      case 21: NavAreaFillObject(*fill, c, uint16_t(a.Int(0)), cells, 1 + (a.Byte(8) & 1)); break;
      case 22: {
        const int32_t list[7] = {6, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)};
        if (a.Byte(8) & 1)
          NavRasterPolylineInOutlines(c, list, cells, 2);
        else
          NavRasterArrowsAlong(c, list, uint16_t(a.Int(6)));
        break;
      }
      case 23: {
        NavRasterSetPalette(c, palette, a.Byte(8) % 17);
        NavCoreDrawItemLine(c, a.Int(0), a.Int(1), a.Int(2), a.Int(3));
        break;
      }
      case 24:
        NavRasterPolyline(
            c, std::vector<int32_t>{6, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)}.data());
        break;
      case 25: NavRasterPlotSquare(c, a.Int(0), a.Int(1)); break;
      case 26: NavRasterPatternSpan(c, a.Int(0), a.Int(1), a.Int(2)); break;
      case 27: NavRasterLineToRow(c, a.Int(0), a.Int(1)); break;
      case 28: NavRasterSolidLine(c, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Byte(8) & 1); break;
      case 29: NavRasterDashedLine(c, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Byte(8) & 1); break;
      case 30: NavRasterThickLine(c, a.Int(0), a.Int(1), a.Int(2), a.Int(3)); break;
      default: NavRasterInit(c, width - (a.Byte(0) & 1), height, buffer.data() + kFenceWords); break;
    }
  }
  for (size_t i = 0; i < kFenceWords; ++i)
    if (buffer[i] != kFence || buffer[kFenceWords + words + i] != kFence) std::abort();
  return 0;
}
