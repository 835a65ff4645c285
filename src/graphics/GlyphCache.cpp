/*
 * Keeps rasterised glyphs by code and font id, so that each need not be drawn afresh for every
 * use. tGlyphCache is a chain of blocks with one entry per bucket in each: Lookup asks Find, and
 * on a miss claims a free entry and lets Render fill it with glyph and bold coverage packed
 * together. tPlainGlyphCache maps a key to a raster without the bold part. Both work under
 * FontEngineLock, and what they return stays in place until ClearForTest.
 */
#include "graphics/GlyphCache.h"

#include <new>

#include "graphics/FontEngine.h"
#include "graphics/FontEngineInternal.h"
#include "graphics/GlyphImage.h"

tGlyphCache& GlyphCache() {
  static tGlyphCache cache;
  return cache;
}

int32_t tGlyphCache::BlockCount() const {
  FontEngineLock.Enter();
  int32_t n = 0;
  for (const tBlock* b = head_; b != nullptr; b = b->Next) ++n;
  FontEngineLock.Leave();
  return n;
}

// Frees every block and its pixels, so no pointer from an earlier Lookup may still be in use.
void tGlyphCache::ClearForTest() {
  FontEngineLock.Enter();
  while (head_ != nullptr) {
    tBlock* next = head_->Next;
    for (tGlyphEntry& e : head_->Entries) delete[] e.Pixels;
    delete head_;
    head_ = next;
  }
  glyphs_ = 0;
  bytes_ = 0;
  FontEngineLock.Leave();
}

// Returns the entry even when its rendering failed, so callers must look at Pixels. Null means the
// glyph is not stored; unless memory ran out, a free entry for its bucket then exists.
const tGlyphEntry* tGlyphCache::Find(int32_t code, int32_t fontId) {
  const int32_t bucket = Bucket(code, fontId);
  FontEngineLock.Enter();
  tBlock** link = &head_;
  for (tBlock* b = head_; b != nullptr; b = b->Next) {
    const tGlyphEntry& e = b->Entries[bucket];
    if (e.Code == code && e.FontId == fontId) {
      FontEngineLock.Leave();
      return &e;
    }
    // Code 0 marks a free entry. Entries fill in chain order and are never removed singly, so no
    // later block can hold the glyph.
    if (e.Code == 0) {
      FontEngineLock.Leave();
      return nullptr;
    }
    link = &b->Next;
  }
  // Every block holds another glyph here: make room for the caller's store.
  *link = new (std::nothrow) tBlock();
  FontEngineLock.Leave();
  return nullptr;
}

const tGlyphEntry* tGlyphCache::Lookup(const tCanvas& canvas, int32_t code, int32_t fontId) {
  FontEngineLock.Enter();
  const tGlyphEntry* found = Find(code, fontId);
  if (found != nullptr) {
    FontEngineLock.Leave();
    // An entry without pixels records a glyph that failed before, so it is not rasterised again.
    return found->Pixels != nullptr ? found : nullptr;
  }
  const int32_t bucket = Bucket(code, fontId);
  tGlyphEntry* slot = nullptr;
  for (tBlock* b = head_; b != nullptr && slot == nullptr; b = b->Next) {
    tGlyphEntry& e = b->Entries[bucket];
    if (e.Code == 0 || (e.Code == code && e.FontId == fontId)) slot = &e;
  }
  if (slot == nullptr) {  // no memory for a block
    FontEngineLock.Leave();
    return nullptr;
  }
  // Claimed before rendering, so that a failure is remembered too.
  slot->Code = code;
  slot->FontId = fontId;
  const bool rendered = Render(*slot, code, fontId);
  FontEngineLock.Leave();
  return rendered ? slot : nullptr;
}

bool tGlyphCache::Render(tGlyphEntry& entry, int32_t code, int32_t fontId) {
  tGlyphRaster glyph;
  tCoverage bold;
  if (!RasterizeGlyph(fontId, static_cast<uint16_t>(code), glyph, &bold)) return false;
  if (glyph.Coverage.Bytes.empty() || bold.Bytes.empty()) return false;
  const int32_t w = bold.Width, h = bold.Rows;
  // Rounds the row up to whole groups of lanes: with 8 lanes a width of 13 would give 16. The
  // array is zero-filled, so the padding carries no coverage.
  const int32_t pitch = (w + kGlyphLanes - 1) / kGlyphLanes * kGlyphLanes;
  auto* pixels = new (std::nothrow) uint16_t[static_cast<size_t>(pitch) * h]();
  if (pixels == nullptr) return false;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) pixels[y * pitch + x] = bold.Bytes[static_cast<size_t>(y) * w + x];
  // Bold coverage fills the low byte, the glyph's own the high byte: 0x80 and 0xFF make 0xFF80.
  // The glyph is placed one pixel right and down within the bold image, and the bounds clip
  // whatever would fall outside.
  for (int32_t y = 0; y < glyph.Coverage.Rows && y + 1 < h; ++y)
    for (int32_t x = 0; x < glyph.Coverage.Width && x + 1 < w; ++x)
      pixels[(y + 1) * pitch + x + 1] |=
          static_cast<uint16_t>(glyph.Coverage.Bytes[static_cast<size_t>(y) * glyph.Coverage.Width + x] << 8);
  entry.Width = w;
  entry.Rows = h;
  entry.Pitch = pitch;
  entry.Pixels = pixels;
  ++glyphs_;
  // Counts two bytes per pixel, padding included.
  bytes_ += pitch * h * 2;
  return true;
}

tPlainGlyphCache& PlainGlyphCache() {
  static tPlainGlyphCache cache;
  return cache;
}

void tPlainGlyphCache::ClearForTest() {
  FontEngineLock.Enter();
  glyphs_.clear();
  FontEngineLock.Leave();
}

const tGlyphRaster* tPlainGlyphCache::Lookup(int32_t code, int32_t fontId) {
  // The casts to unsigned keep a negative code from spreading its sign bits into the font half.
  const uint64_t key = uint64_t(uint32_t(fontId)) << 32 | uint32_t(code);
  FontEngineLock.Enter();
  const auto found = glyphs_.find(key);
  if (found != glyphs_.end()) {
    FontEngineLock.Leave();
    return found->second.get();
  }
  // Each raster has its own allocation, so its address does not depend on where the map keeps the
  // entry. A failed one is not stored and is tried again at the next lookup.
  auto glyph = std::unique_ptr<tGlyphRaster>(new (std::nothrow) tGlyphRaster());
  const tGlyphRaster* stored = nullptr;
  if (glyph && RasterizeGlyph(fontId, static_cast<uint16_t>(code), *glyph, nullptr))
    stored = glyphs_.emplace(key, std::move(glyph)).first->second.get();
  FontEngineLock.Leave();
  return stored;
}
