// A card file's bytes as the picture viewer loads them: the header read by
// signature, the decode (scaled for a large picture, within what the arena
// can give) and the place the viewer shows it at. A decoded picture never
// exceeds what the header allows, and the fitted picture lies on the screen.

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

  // The viewer opens the picture fitted to the screen and centred; a zoom
  // step in and back out returns to the fitted size.
  tViewerPlace place{picture.GetWidth(), picture.GetHeight()};
  place.Centre();
  const int32_t fittedWidth = place.ShownWidth(), fittedHeight = place.ShownHeight();
  if (place.X < 0 || place.Y < 0 || place.X + fittedWidth > 800 || place.Y + fittedHeight > 480)
    __builtin_trap();
  place.Zoom(true);
  place.Zoom(false);
  if (place.ShownWidth() != fittedWidth || place.ShownHeight() != fittedHeight) __builtin_trap();
  return 0;
}
