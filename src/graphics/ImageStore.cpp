/*
 * Keeps the image sets and turns incoming bitmaps into RGB555 entries that drawing code looks up
 * by number. A store call checks the set and number, builds a fresh entry, fills its pixels and
 * puts it in the slot, all under one hold of the graphics lock. The set must have been grown with
 * Reserve first, since storing never adds slots. Images given as colour indices also keep their
 * source bitmap, so they can be converted again after the theme or bank changes; the other kinds
 * keep the colours they were stored with.
 */
#include "graphics/ImageStore.h"

#include "graphics/GraphicsState.h"
#include "kernel/CriticalSection.h"

namespace {

tImageSet ImageStore[kImageSetCount];

// The low half is the width and the high half the height, both signed: 0x00200010 is 16 wide and
// 32 high, and a half of 0x8000 or more turns negative and counts as empty.
int16_t WidthOf(uint32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
int16_t HeightOf(uint32_t packed) { return static_cast<int16_t>(packed >> 16); }

// SetSize of both bitmap kinds: a new array of width x height pixels when
// both are non-zero (an empty size when it cannot be had), else none.
template <typename T>
void ResizeBitmap(uint32_t packedSize, tRef<T>& pixels, int16_t& width, int16_t& height) {
  width = WidthOf(packedSize);
  height = HeightOf(packedSize);
  // Widening before the multiplication keeps the count in range: even 32767 x 32767 fits in 32
  // bits. A failed allocation zeroes the size so that it never promises pixels that are not there.
  if (width > 0 && height > 0) {
    if (!pixels.Create(int32_t(width) * height)) width = height = 0;
  } else {
    pixels = nullptr;
  }
}

// Each colour index through the current theme, then the current bank.
void ConvertIndexed(const tBitmap8& source, tPixelBuffer& pixels) {
  const int32_t count = int32_t(source.GetWidth()) * source.GetHeight();
  const uint8_t* in = source.GetPixels().Get();
  uint16_t* out = pixels.Pixels16();
  // The table is resolved once for the whole image, so every pixel uses the same theme and bank
  // and the loop takes no lock. With 256 slots, any source byte is a valid index.
  uint16_t colours[256];
  GraphicsState.IndexedColours(colours);
  for (int32_t i = 0; i < count; ++i) out[i] = colours[in[i]];
}

}  // namespace

// The cast only satisfies the reference type. The pixels are not copied, so the caller's data must
// outlive the bitmap and its copies.
tBitmap8::tBitmap8(uint32_t packedSize, const uint8_t* pixels)
    : pixels_(const_cast<uint8_t*>(pixels)), width_(WidthOf(packedSize)), height_(HeightOf(packedSize)) {}
tBitmap8::tBitmap8(uint32_t packedSize, const tRef<uint8_t>& pixels)
    : pixels_(pixels), width_(WidthOf(packedSize)), height_(HeightOf(packedSize)) {}

void tBitmap8::SetSize(uint32_t packedSize) { ResizeBitmap(packedSize, pixels_, width_, height_); }

tBitmap16::tBitmap16(uint32_t packedSize, const uint16_t* pixels)
    : pixels_(const_cast<uint16_t*>(pixels)), width_(WidthOf(packedSize)), height_(HeightOf(packedSize)) {}
tBitmap16::tBitmap16(uint32_t packedSize, const tRef<uint16_t>& pixels)
    : pixels_(pixels), width_(WidthOf(packedSize)), height_(HeightOf(packedSize)) {}

void tBitmap16::SetSize(uint32_t packedSize) { ResizeBitmap(packedSize, pixels_, width_, height_); }

int32_t tImageSet::EntryCount() const {
  tLockScope lock(GraphicsState.Lock);
  return static_cast<int32_t>(images_.size());
}

int32_t tImageSet::AliasCount() const {
  tLockScope lock(GraphicsState.Lock);
  return static_cast<int32_t>(aliases_.size());
}

tImageEntry tImageSet::EntryAt(int32_t index) const {
  tLockScope lock(GraphicsState.Lock);
  tImageEntry copy;
  // Outside the set the caller gets a default entry, without pixels and with the standard
  // transparent value.
  if (index >= 0 && index < int32_t(images_.size())) copy = images_[size_t(index)];
  return copy;
}

void tImageSet::Reserve(int32_t images, int32_t aliases) {
  tLockScope lock(GraphicsState.Lock);
  if (images > int32_t(images_.size())) images_.resize(size_t(images));
  // New aliases start as no image, so looking one up fails until it is given a target.
  if (aliases > int32_t(aliases_.size())) aliases_.resize(size_t(aliases), kNoImageNumber);
}

bool tImageSet::SetEntry(int32_t index, const tImageEntry& entry) {
  tLockScope lock(GraphicsState.Lock);
  const bool inside = index >= 0 && index < int32_t(images_.size());
  if (inside) images_[size_t(index)] = entry;
  return inside;
}

// Aliases go with the images and the set is left with no slots, so it must be reserved again
// before anything can be stored.
void tImageSet::Clear() {
  tLockScope lock(GraphicsState.Lock);
  images_.clear();
  aliases_.clear();
}

// Image numbers are tried before aliases: with alias 3 set to 12, number 10003 becomes 12 on the
// first pass and entry 12 is returned on the second. On failure the caller's entry is left
// untouched.
bool tImageSet::Resolve(int32_t number, tImageEntry& entry) const {
  tLockScope lock(GraphicsState.Lock);
  // An alias may name another alias; the chain is bounded so that a loop of
  // aliases cannot hang the drawing task.
  for (int32_t hops = 0; hops <= kAliasNumberCount; ++hops) {
    if (number >= 0 && number < int32_t(images_.size())) {
      if (!images_[size_t(number)].Pixels.HasPixels()) return false;
      entry = images_[size_t(number)];
      return true;
    }
    const int32_t alias = number - kFirstAliasNumber;
    if (alias < 0 || alias >= int32_t(aliases_.size())) return false;
    number = aliases_[size_t(alias)];
    if (number == kNoImageNumber) return false;
  }
  return false;
}

tImageSet* GetImageSet(int32_t row) { return row >= 0 && row < kImageSetCount ? &ImageStore[row] : nullptr; }

tImageSet& BuiltInImageSet() { return ImageStore[0]; }

// A bad set gives 1 here, but 2 from the image setters and 3 from SetImageAlias.
int32_t ReserveImageSet(int32_t set, int32_t images, int32_t aliases) {
  tImageSet* target = GetImageSet(set);
  if (!target) return 1;
  target->Reserve(images, aliases);
  return 0;
}

namespace {

// Checks the set and the number and makes a fresh entry of the bitmap's
// size; the caller fills its pixels.
int32_t BeginImage(int32_t set, int32_t image, int16_t width, int16_t height, uint32_t hotSpot,
                   tImageEntry& entry) {
  tImageSet* target = GetImageSet(set);
  if (!target) return 2;
  if (image < 0 || image >= target->EntryCount()) return 1;
  entry.Transparent = kImageTransparentValue;
  // A size that is not positive is no error: the entry simply stays without pixels and each fill
  // decides what that means.
  if (width > 0 && height > 0) entry.Pixels.SetSize(PackSize(width, height), 1, 0);
  entry.HotSpotX = static_cast<int16_t>(hotSpot & 0xFFFF);
  entry.HotSpotY = static_cast<int16_t>(hotSpot >> 16);
  return 0;
}

// Under the graphics lock, a fresh entry of the bitmap's size that fill(entry)
// completes; the entry is stored when fill returns true.
template <typename Bitmap, typename Fill>
int32_t StoreImage(int32_t set, int32_t image, const Bitmap& bitmap, uint32_t hotSpot, Fill fill) {
  // The lock is recursive, so the nested calls that take it again are fine. Holding it throughout
  // keeps the set from shrinking between the number check and the store.
  tLockScope lock(GraphicsState.Lock);
  tImageEntry entry;
  const int32_t result = BeginImage(set, image, bitmap.GetWidth(), bitmap.GetHeight(), hotSpot, entry);
  // When the fill declines, the result is still 0 and the slot keeps its former image.
  if (result != 0 || !fill(entry)) return result;
  ImageStore[set].SetEntry(image, entry);
  return 0;
}

}  // namespace

// The bytes are entries of the current colour table, not colour indices, so the theme map is not
// applied. No source is kept, and a later rebuild leaves this image as it is.
int32_t SetImage8(int32_t set, int32_t image, const tBitmap8& bitmap, uint32_t hotSpot) {
  return StoreImage(set, image, bitmap, hotSpot, [&](tImageEntry& entry) {
    if (bitmap.IsEmpty() || !entry.Pixels.HasPixels()) return false;
    const int32_t count = int32_t(bitmap.GetWidth()) * bitmap.GetHeight();
    const uint8_t* in = bitmap.GetPixels().Get();
    uint16_t* out = entry.Pixels.Pixels16();
    uint16_t bank[256];
    GraphicsState.CopyBank(-1, bank);
    for (int32_t i = 0; i < count; ++i) out[i] = bank[in[i]];
    return true;
  });
}

int32_t SetImage16(int32_t set, int32_t image, const tBitmap16& bitmap, uint32_t hotSpot) {
  return StoreImage(set, image, bitmap, hotSpot, [&](tImageEntry& entry) {
    if (bitmap.IsEmpty() || !entry.Pixels.HasPixels()) return false;
    const int32_t count = int32_t(bitmap.GetWidth()) * bitmap.GetHeight();
    const uint16_t* in = bitmap.GetPixels().Get();
    std::copy(in, in + count, entry.Pixels.Pixels16());
    return true;
  });
}

int32_t SetImage8Indexed(int32_t set, int32_t image, const tBitmap8& bitmap, uint32_t hotSpot) {
  return StoreImage(set, image, bitmap, hotSpot, [&](tImageEntry& entry) {
    // The source shares the caller's pixel array, so that array has to stay unchanged for later
    // rebuilds. Unlike the other setters, this one also stores an empty bitmap, which empties the
    // slot.
    entry.Source = bitmap;
    if (!bitmap.IsEmpty() && entry.Pixels.HasPixels()) ConvertIndexed(bitmap, entry.Pixels);
    return true;
  });
}

int32_t SetImageAlias(int32_t set, int32_t image, int32_t alias) {
  tLockScope lock(GraphicsState.Lock);
  tImageSet* target = GetImageSet(set);
  if (!target) return 3;
  const int32_t k = alias - kFirstAliasNumber;
  if (k < 0 || k >= int32_t(target->aliases_.size())) return 1;
  // The target must be an image slot of this set, though it may still be empty, so this call
  // cannot chain one alias to another.
  if (image < 0 || image >= int32_t(target->images_.size())) return 2;
  target->aliases_[size_t(k)] = image;
  return 0;
}

int32_t GetImageSize(int32_t set, int32_t image, int16_t& width, int16_t& height) {
  tLockScope lock(GraphicsState.Lock);
  // Zeroed first, so every failure reports a size of 0 x 0.
  width = height = 0;
  tImageSet* target = GetImageSet(set);
  if (!target) return 2;
  for (int32_t hops = 0; hops <= kAliasNumberCount; ++hops) {
    if (image >= 0 && image < int32_t(target->images_.size()) &&
        target->images_[size_t(image)].Pixels.HasPixels()) {
      target->images_[size_t(image)].Pixels.GetSize(width, height);
      return 0;
    }
    const int32_t k = image - kFirstAliasNumber;
    if (k < 0 || k >= kAliasNumberCount || k >= int32_t(target->aliases_.size())) return 1;
    image = target->aliases_[size_t(k)];
  }
  return 1;
}

void ClearImageSet(int32_t set) {
  if (tImageSet* target = GetImageSet(set)) target->Clear();
}

// Call this after the theme or bank has changed. Pixels are rewritten in place, so entry copies
// that share them change colour too.
void RebuildIndexedImages() {
  tLockScope lock(GraphicsState.Lock);
  for (tImageSet& set : ImageStore)
    for (tImageEntry& entry : set.images_)
      if (!entry.Source.IsEmpty() && entry.Pixels.HasPixels()) ConvertIndexed(entry.Source, entry.Pixels);
}
