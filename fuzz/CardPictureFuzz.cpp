// A card file's bytes as the picture viewer loads them: the header read by
// signature, the decode (scaled for a large picture) and the place the
// viewer centres it at. A decoded picture never exceeds what the header
// allows, and the offsets stay within reach of the screen.

#include <cstddef>
#include <cstdint>

#include "settings/CardFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const tPictureHeader header = ReadPictureHeader(data, size);
  if (header.Kind != ePictureKind::kNone && (header.Width <= 0 || header.Height <= 0)) __builtin_trap();
  // The decoders' own limits are their fuzz targets'; a header that claims
  // a huge picture is still decoded into the box, so only modest claims
  // are decoded here to keep each run short.
  if (int64_t(header.Width) * header.Height > 4 * 1000 * 1000 && header.Kind == ePictureKind::kPng) return 0;
  tPixelBuffer picture;
  const bool decoded = DecodeCardPicture(data, size, picture);
  if (decoded != (picture.GetWidth() > 0)) __builtin_trap();
  if (!decoded) return 0;
  if (header.Kind == ePictureKind::kNone) __builtin_trap();
  if (picture.GetWidth() > 4096 || picture.GetHeight() > 4096) __builtin_trap();

  tViewerPlace place{picture.GetWidth(), picture.GetHeight()};
  place.Centre();
  place.Zoom(true);
  place.Zoom(false);
  if (place.X > 0 && picture.GetWidth() > 800) __builtin_trap();
  return 0;
}
