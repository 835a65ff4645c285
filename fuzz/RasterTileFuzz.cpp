// Raster tiles over outside bytes, read and decoded through a library: the
// first byte picks the compression type (0, 1, 15, 240) and whether a mask
// follows, the next four the width and height (any 16-bit side), the sixth
// where the pixels end and the mask begins.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "da5/DA5TileWriter.h"
#include "database/da5/DA5Library.h"
#include "database/da5/RasterAttributes.h"
#include "database/da5/RasterTiles.h"
#include "kernel/Serialize.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr uint32_t kTypes[] = {kTileJpeg2000, kTileDxt1, kTileBitPackedGrid, kTileCompressedGrid};
constexpr size_t kHeader = 6;

tRef<tFeatureDefinition> Definition() {
  const tDA5Bytes bytes = WriteFeatureDefinition(12, MakeRasterDefinition(12, "Tile", 2000, 1e5, 0));
  tReadStream stream(bytes.Data.data(), static_cast<int32_t>(bytes.Size()));
  stream.Version = 12;
  tRef<tFeatureDefinition> definition = tRef<tFeatureDefinition>::New();
  if (definition) ParseFeatureDefinition(stream, *definition);
  return definition;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  tDA5RasterTile tile;
  tile.Compression = kTypes[data[0] % 4];
  // Any side: a record of a few bytes may declare sides far past what the
  // decoder takes, and must not size a buffer from them.
  tile.Width = static_cast<int16_t>(data[1] | data[2] << 8);
  tile.Height = static_cast<int16_t>(data[3] | data[4] << 8);
  const uint8_t* body = data + kHeader;
  const size_t bodySize = size - kHeader;
  const size_t split = (data[0] & 4) ? bodySize * data[5] / 256 : bodySize;
  tile.Pixels.assign(body, body + split);
  tile.Mask.assign(body + split, body + bodySize);
  const tDA5Bytes record = WriteRasterTile(tile);
  const int fd = memfd_create("tile", 0);
  if (fd < 0) return 0;
  if (write(fd, record.Data.data(), record.Size()) != static_cast<ssize_t>(record.Size())) {
    close(fd);
    return 0;
  }
  static const tRef<tFeatureDefinition> definition = Definition();
  tFileRead stream;
  stream.OpenHandle(fd);  // the stream closes it
  stream.Version = 12;
  tDA5Library library;
  ClearRasterTileCache();
  tRasterAttributes out;
  int32_t a = 0, b = 0;
  library.GetRasterTile(stream, out, definition.Get(), false, a, b);
  stream.Seek(0);
  tRasterAttributes decoded;
  library.GetRasterTile(stream, decoded, definition.Get(), true, a, b);
  if (decoded.Decoded && decoded.Width > 0 && decoded.Height > 0) {
    // Touch the last decoded word.
    volatile uint8_t last = decoded.Decoded[int32_t(decoded.Width) * decoded.Height * 2 - 1];
    (void)last;
  }
  return 0;
}
