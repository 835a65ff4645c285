// RegisterWindowImages: image set 0 filled from the built-in images and the
// window icons, as the window image table says.

#include "graphics/BuiltInImages.h"
#include "graphics/ImageStore.h"
#include "graphics/PackageGraphics.h"
#include "windows/Control.h"
#include "windows/WindowFactory.h"
#include "windows/WindowImageTable.h"

namespace {

// The window icons as bitmaps over the program's data, built on first use
// and never destroyed (the image store may share the pixels at exit).
const tBitmap8& WindowIconBitmap(int32_t icon) {
  static const tBitmap8* icons = [] {
    auto* bitmaps = new tBitmap8[kWindowIconCount];
    for (int32_t i = 0; i < kWindowIconCount; ++i) {
      const tBuiltInImageInfo& info = kWindowIconTable[i];
      bitmaps[i] = tBitmap8(PackSize(info.Width, info.Height), kBuiltInImageData + info.Offset);
    }
    return bitmaps;
  }();
  static const tBitmap8 none;
  return icon >= 0 && icon < kWindowIconCount ? icons[icon] : none;
}

const tBitmap8& EightBitSource(const tWindowImageRow& row) {
  return row.Source >= kWindowIconSource ? WindowIconBitmap(row.Source - kWindowIconSource)
                                         : BuiltInBitmap8(row.Source);
}

}  // namespace

void tWindowFactory::RegisterWindowImages() {
  tInterfaceGraphics graphics;
  graphics.ReserveImageSet(kWindowImageSet, kWindowImageSlots, kWindowImageAliasCount);
  for (const tWindowImageRow& row : kWindowImages) {
    // Centred drawing puts the middle of the image on the point.
    const uint32_t hotSpot = PackPoint(row.Width / 2, row.Height / 2);
    switch (row.Store) {
      case eImageStore::kIndexed:
        graphics.SetImage8Indexed(kWindowImageSet, row.Number, EightBitSource(row), hotSpot);
        break;
      case eImageStore::kPlain8:
        graphics.SetImage8(kWindowImageSet, row.Number, EightBitSource(row), hotSpot);
        break;
      case eImageStore::kPlain16:
        graphics.SetImage16(kWindowImageSet, row.Number, BuiltInBitmap16(row.Source), hotSpot);
        break;
    }
  }
  for (int32_t k = 0; k < kWindowImageAliasCount; ++k)
    graphics.SetImageAlias(kWindowImageSet, kWindowImageAliases[k], kFirstAliasNumber + k);
}
