/*
 * Puts one built-in image on the screen canvas and presents it at once, going ahead only when the
 * flash package's flag call answers 0.
 */
#include "graphics/CardAccessImage.h"

#include "graphics/Canvas.h"
#include "graphics/ImageStore.h"
#include "graphics/PackageGraphics.h"
#include "storage/flash/PackageFlash.h"

namespace {
constexpr int32_t kCardAccessImage = 75;
constexpr int32_t kCardAccessImageX = 775;
constexpr int32_t kCardAccessImageY = 447;
}  // namespace

void ShowCardAccessImage() {
  if (tInterfaceFlash().SetCardImageShown() != 0) return;
  tPackageGraphics* screen = ScreenGraphics;
  const tImageSet& images = BuiltInImageSet();
  // Images count from 0, so number 75 needs a set of at least 76.
  if (screen == nullptr || images.EntryCount() <= kCardAccessImage) return;
  const tImageEntry entry = images.EntryAt(kCardAccessImage);
  screen->DrawBitmap(kCardAccessImageX, kCardAccessImageY, entry.Pixels, true, 0);
  if (tCanvas* canvas = screen->GetCanvas()) canvas->Present();
}
