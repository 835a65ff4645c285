// Outside JPEG 2000 chart tiles through the decoder kit and the tile glue,
// into a buffer of exactly one tile. The first byte picks the stride.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/Jpeg2000Tile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  static const int32_t kStrides[4] = {512, 256, 1, 300};
  std::vector<uint16_t> tile(kJp2TilePixels);
  Jp2DecodeTile(data + 1, int32_t(size - 1), kStrides[data[0] & 3], tile.data());
  return 0;
}
