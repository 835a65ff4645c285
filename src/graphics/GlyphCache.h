#pragma once
// The cache of outlined glyphs: each glyph rendered once with both coverage
// planes in one word a pixel (outline in the low byte, glyph in the high
// byte, the glyph one pixel right and down inside the outline), so that
// outlined text costs one pass per glyph.
//
// One cache for the process, shared by all canvases and tasks. Searches and
// stores run under the font-engine lock; entries are never removed and their
// pixels never change once stored, so they are read without the lock.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "graphics/GlyphImage.h"

class tCanvas;

struct tGlyphEntry {
  int32_t Code = 0;  // 0: free
  int32_t FontId = 0;
  int32_t Width = 0;
  int32_t Rows = 0;
  // Words a stored row takes: Width rounded up to whole groups of
  // kGlyphLanes, the padding zero, so that whole groups are composited.
  int32_t Pitch = 0;
  uint16_t* Pixels = nullptr;  // Pitch x Rows words; null when the glyph could not be rendered
};

// Pixels composited at once.
inline constexpr int32_t kGlyphLanes = 8;

class tGlyphCache {
public:
  static constexpr int32_t kBlockEntries = 1024;

  static int32_t Bucket(int32_t code, int32_t fontId) {
    return (code ^ (code >> 10) ^ (fontId << 6)) & 0x3FF;
  }

  // The entry holding (code, font id), or null. Appends a block when every
  // block's entry at the bucket holds another glyph.
  const tGlyphEntry* Find(int32_t code, int32_t fontId);
  // The entry of the outlined glyph, rendered and stored on first use; null
  // when the glyph cannot be rendered (it is then drawn without outline).
  const tGlyphEntry* Lookup(const tCanvas& canvas, int32_t code, int32_t fontId);

  int32_t GlyphCount() const { return glyphs_; }
  int32_t ByteCount() const { return bytes_; }
  int32_t BlockCount() const;
  // Tests and a font engine reset: frees every glyph and block. Only while
  // no other thread draws text.
  void ClearForTest();

private:
  struct tBlock {
    tGlyphEntry Entries[kBlockEntries];
    tBlock* Next = nullptr;
  };
  bool Render(tGlyphEntry& entry, int32_t code, int32_t fontId);

  tBlock* head_ = nullptr;
  int32_t glyphs_ = 0;
  int32_t bytes_ = 0;
};

tGlyphCache& GlyphCache();

// The plain upright glyphs: each rendered once with its placement and
// coverage, so that straight text of a frame full of labels does not ask
// the engine's caches again for every glyph. Kept as the outlined ones:
// stored under the font-engine lock, never changed or removed, read
// without it.
class tPlainGlyphCache {
public:
  // The glyph of (code, font id), rendered and stored on first use; null
  // when the engine cannot render it (nothing is stored then).
  const tGlyphRaster* Lookup(int32_t code, int32_t fontId);
  // As tGlyphCache::ClearForTest.
  void ClearForTest();

private:
  std::unordered_map<uint64_t, std::unique_ptr<tGlyphRaster>> glyphs_;
};

tPlainGlyphCache& PlainGlyphCache();
