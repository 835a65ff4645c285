#include "support/ScreenSearch.h"

#include <algorithm>
#include <vector>

namespace {

// The places wrong at a place cannot be fewer than a row's count says: of a
// row's window of the screen, light holds the light pixels, and of the
// ink's row, sure the glyph's pixels and edges the pixels that may go
// either way. Ink light on dark: the glyph's pixels beyond the light ones
// are dark (each wrong), and light pixels beyond the glyph's and the edges
// lie on the ground (each wrong). Dark ink on light ground likewise with
// the dark pixels.
int32_t FewestWrong(int32_t light, int32_t sure, int32_t edges) {
  return std::max({0, sure - light, light - sure - edges});
}

}  // namespace

bool ScreenShowsInk(const uint8_t* rgb, int32_t width, int32_t height, const uint8_t* ink, int32_t inkWidth,
                    int32_t inkHeight, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (inkWidth <= 0 || inkHeight <= 0) return false;
  x1 = std::max(x1, 0), y1 = std::max(y1, 0);
  x2 = std::min(x2, width), y2 = std::min(y2, height);
  if (x2 - x1 < inkWidth || y2 - y1 < inkHeight) return false;
  const size_t inkSize = size_t(inkWidth) * size_t(inkHeight);
  const int32_t allowed = int32_t(inkSize / 50);
  // Light or dark per pixel, and each row's running count of light pixels.
  std::vector<uint8_t> light(size_t(width) * size_t(height));
  std::vector<int32_t> lightBefore(size_t(width + 1) * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = rgb + size_t(y) * size_t(width) * 3;
    uint8_t* row = &light[size_t(y) * size_t(width)];
    int32_t* before = &lightBefore[size_t(y) * size_t(width + 1)];
    before[0] = 0;
    for (int32_t x = 0; x < width; ++x, in += 3) {
      row[x] = in[0] * 3 + in[1] * 6 + in[2] >= 1280;
      before[x + 1] = before[x] + row[x];
    }
  }
  std::vector<int32_t> sure(static_cast<size_t>(inkHeight)), edges(static_cast<size_t>(inkHeight));
  for (int32_t y = 0; y < inkHeight; ++y)
    for (int32_t x = 0; x < inkWidth; ++x) {
      const uint8_t on = ink[size_t(y) * size_t(inkWidth) + size_t(x)];
      sure[size_t(y)] += on == 1;
      edges[size_t(y)] += on == 2;
    }
  for (int32_t top = y1; top + inkHeight <= y2; ++top)
    for (int32_t left = x1; left + inkWidth <= x2; ++left)
      for (const uint8_t polarity : {1, 0}) {
        // The rows' counts first: most places fail on them within a row or
        // two, without a look at a pixel.
        int32_t fewest = 0;
        for (int32_t y = 0; y < inkHeight && fewest <= allowed; ++y) {
          const int32_t* before = &lightBefore[size_t(top + y) * size_t(width + 1)];
          int32_t lit = before[left + inkWidth] - before[left];
          if (polarity == 0) lit = inkWidth - lit;
          fewest += FewestWrong(lit, sure[size_t(y)], edges[size_t(y)]);
        }
        if (fewest > allowed) continue;
        int32_t wrong = 0;
        for (int32_t y = 0; y < inkHeight && wrong <= allowed; ++y) {
          const uint8_t* row = &light[size_t(top + y) * size_t(width) + size_t(left)];
          const uint8_t* inkRow = ink + size_t(y) * size_t(inkWidth);
          for (int32_t x = 0; x < inkWidth && wrong <= allowed; ++x) {
            const uint8_t on = inkRow[x];
            wrong += on != 2 && (row[x] == polarity) != (on == 1);
          }
        }
        if (wrong <= allowed) return true;
      }
  return false;
}
