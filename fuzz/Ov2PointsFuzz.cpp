// An OV2 file from a card, indexed and then read for its points of
// interest twice: every record, and the blocks that meet a square around
// the input's first point. The reads end on every input, never read more
// than they are allowed, and every point lies on the chart's world.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "database/PoiFiles.h"
#include "gps/Positions.h"
#include "search/Ov2Points.h"
#include "storage/flash/FileRead.h"

namespace {

void ReadAll(tFileRead& stream, const tOv2BlockNode& root, const tOv2Square* square, int32_t most) {
  int32_t seen = 0;
  const int32_t read = ReadOv2Points(stream, root, square, most, [&](const tOv2Point& point) {
    if (point.Position.y > kMercatorPoleY || point.Position.y < -kMercatorPoleY) __builtin_trap();
    ++seen;
    return true;
  });
  if (read > most || seen > read) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("ov2", 0);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != ssize_t(size)) {
    close(fd);
    return 0;
  }
  tFileRead stream;
  stream.OpenHandle(fd);  // closed by the stream
  tOv2BlockNode root;
  IndexOv2Stream(stream, root);
  ReadAll(stream, root, nullptr, 10000);
  tOv2Square square{0, -3000, 3000, -3000, 3000};
  ReadAll(stream, root, &square, 3);
  stream.Close();
  return 0;
}
