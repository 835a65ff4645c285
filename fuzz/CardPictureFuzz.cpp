// A card file's bytes as the picture viewer loads them: the header read by
// signature, the decode (scaled for a large picture, within what the arena
// can give) and the place the viewer centres it at. A decoded picture never
// exceeds what the header allows, and the offsets stay within reach of the
// screen.

#include <cstddef>
#include <cstdint>

#include "settings/CardFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const tPictureHeader header = ReadPictureHeader(data, size);
  if (header.Kind != ePictureKind::kNone && (header.Width <= 0 || header.Height <= 0)) __builtin_trap();
  tPixelBuffer picture;
  bool tooLarge = false;
  const bool decoded = DecodeCardPicture(data, size, picture, &tooLarge);
  if (decoded != (picture.GetWidth() > 0) || (decoded && tooLarge)) __builtin_trap();
  if (!decoded) return 0;
  if (header.Kind == ePictureKind::kNone) __builtin_trap();
  // A large picture never takes more than the box, a small one its own size.
  const bool large = int64_t(header.Width) * header.Height > kPictureFullDecodeLimit || header.Width > 4096 ||
                     header.Height > 4096;
  const int32_t most = large ? kPictureScaledBox : 4096;
  if (picture.GetWidth() > most || picture.GetHeight() > most) __builtin_trap();

  tViewerPlace place{picture.GetWidth(), picture.GetHeight()};
  place.Centre();
  place.Zoom(true);
  place.Zoom(false);
  if (place.X > 0 && picture.GetWidth() > 800) __builtin_trap();
  return 0;
}
