/*
 * Keeps copies of image records in one process-wide growing array, searched from the front by
 * scale flag, name, folder and size. The lock named in the header has to cover the use of a found
 * pointer as well: it points into Entries, which an append that grows the array replaces and
 * ClearImageCache drops.
 */
#include "images/ImageCache.h"

#include "images/SkinImage.h"

namespace {
tSkinImageCache SkinImageCache;
}  // namespace

const tSkinImage* FindCachedImage(const tString& name, const tString& folder, uint8_t scale,
                                  int32_t requestedWidth, int32_t requestedHeight) {
  for (int32_t i = 0; i < SkinImageCache.Count; ++i) {
    const tSkinImage& entry = SkinImageCache.Entries[i];
    if (entry.ScaleToRequested != scale || !entry.Name.Equals(name) || !entry.Folder.Equals(folder)) continue;
    if ((entry.RequestedWidth == requestedWidth && entry.RequestedHeight == requestedHeight) ||
        (requestedWidth == 0 && requestedHeight == 0))
      return &entry;
  }
  return nullptr;
}

bool AddCachedImage(const tSkinImage& record) {
  if (SkinImageCache.Count >= SkinImageCache.Capacity) {
    // A full cache goes from 0 to 2, 4, 7 and 11 entries; the minimum of 2 lifts the first step,
    // which would give 1.
    const int32_t capacity = SkinImageCache.Count + SkinImageCache.Count / 2 + 1;
    tRef<tSkinImage> grown;
    // Always an array, even of one, so element destructors run on release.
    if (!grown.Create(capacity < 2 ? 2 : capacity)) return false;
    for (int32_t i = 0; i < SkinImageCache.Count; ++i) grown[i] = SkinImageCache.Entries[i];
    SkinImageCache.Entries = grown;
    SkinImageCache.Capacity = capacity < 2 ? 2 : capacity;
  }
  SkinImageCache.Entries[SkinImageCache.Count] = record;
  ++SkinImageCache.Count;
  return true;
}

void ClearImageCache() {
  SkinImageCache.Entries.Clear();
  SkinImageCache.Count = 0;
  SkinImageCache.Capacity = 0;
}

int32_t CachedImageCount() { return SkinImageCache.Count; }
