#pragma once
// The process-wide cache of decoded skin images: copies of loaded records,
// each sharing its pixel buffer and frame chain with the record it was taken
// from, so a second record for the same file costs no decode.
//
// Thread ownership: every operation runs under SkinImageLock() (its callers
// take it), so a lookup, an append, a growth and a drop never overlap.

#include <cstdint>

#include "kernel/Ref.h"

class tSkinImage;
class tString;

struct tSkinImageCache {
  int32_t Count = 0;
  int32_t Capacity = 0;
  tRef<tSkinImage> Entries;
};

// The first cached copy for this name and folder with the same scale flag
// and either the same requested size or a request of 0 x 0; null when none.
const tSkinImage* FindCachedImage(const tString& name, const tString& folder, uint8_t scale,
                                  int32_t requestedWidth, int32_t requestedHeight);
// Appends a copy of record, growing the array to count + count / 2 + 1 when
// full. False when memory ran out (the cache is then unchanged).
bool AddCachedImage(const tSkinImage& record);
// Drops every entry (pixels live on while records still hold them).
void ClearImageCache();
int32_t CachedImageCount();
