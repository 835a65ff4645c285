// The image overlay loader over an outside file: the tile tree, the
// palette and the pictures, then the tree drawn into a canvas over the
// overlay's own bounds (every picture read and decoded).

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "graphics/Canvas.h"
#include "plotter/ImageOverlays.h"
#include "plotter/Viewport.h"
#include "storage/flash/FileRead.h"

namespace {

bool OpenOver(tFileRead& stream, const uint8_t* data, size_t size) {
  const int fd = memfd_create("overlay", 0);
  if (fd < 0) return false;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return false;
  }
  lseek(fd, 0, SEEK_SET);
  stream.OpenHandle(fd);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  tFileRead stream;
  if (!OpenOver(stream, data + 1, size - 1)) return 0;
  tImageOverlay overlay;
  if (LoadImageOverlay(stream, data[0], overlay) < 0) return 0;
  const tMercatorRect& b = overlay.Bounds;
  if (!b.IsValid()) return 0;
  const tViewport view(b.y1, b.x1, b.y2, b.x2, 160u | 120u << 16, 0, int32_t((int64_t{b.y1} + b.y2) / 2),
                       int32_t((int64_t{b.x1} + b.x2) / 2), 1.0f, false, {160, 120});
  tRef<tCanvas> canvas = tRef<tCanvas>::New(PackSize(160, 120), 0, 0, 0);
  if (canvas) DrawImageOverlay(*canvas, view, overlay, stream);
  return 0;
}
