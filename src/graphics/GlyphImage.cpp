/*
 * Turns what FreeType hands out into tCoverage bytes and fills a tGlyphRaster with them and the
 * glyph's metrics. RasterizeGlyph tries the small-bitmap cache, then the glyph-image cache, then a
 * direct load; each route ends in Finish, which converts the bitmap and, on request, an emboldened
 * copy of it. RasterizeRotatedGlyph takes its metrics from the upright glyph and its coverage from
 * a turned copy of the cached image. FreeType's caches and face slots keep ownership of their
 * pixels and may reuse them on a later call, so the coverage is copied out before either function
 * returns.
 */
#include "graphics/GlyphImage.h"

#include <algorithm>
#include <cstring>

#include "graphics/FontEngine.h"
#include "graphics/FontEngineInternal.h"

namespace {

// A negative pitch means the rows lie bottom up in memory, so row y is counted from the end. With
// 3 rows and pitch -4, row 0 starts at byte (3 - 1 - 0) * 4 = 8 and row 2 at byte 0.
const uint8_t* RowOf(const FT_Bitmap& bitmap, int32_t y) {
  const int32_t pitch = bitmap.pitch;
  const int32_t rows = static_cast<int32_t>(bitmap.rows);
  return pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(y) * pitch
                    : bitmap.buffer + static_cast<ptrdiff_t>(rows - 1 - y) * -pitch;
}

bool FromGrayOrMono(const FT_Bitmap& bitmap, tCoverage& out) {
  const int32_t w = static_cast<int32_t>(bitmap.width), h = static_cast<int32_t>(bitmap.rows);
  out.Width = w;
  out.Rows = h;
  out.Bytes.assign(static_cast<size_t>(w) * h, 0);
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = RowOf(bitmap, y);
      // Mono pixels are packed eight to a byte, leftmost in the high bit: x = 10 is read from byte
      // 1 with mask 0x80 >> 2 = 0x20.
      for (int32_t x = 0; x < w; ++x)
        out.Bytes[static_cast<size_t>(y) * w + x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
    return true;
  }
  // A level count of 0 or 1 gives no usable scale (levels - 1 is the divisor below), so it is read
  // as the full 256 levels.
  const int32_t levels = bitmap.num_grays > 1 ? bitmap.num_grays : 256;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = RowOf(bitmap, y);
    uint8_t* dest = out.Bytes.data() + static_cast<size_t>(y) * w;
    if (levels == 256) {
      // Copies w bytes, not the pitch: the padding at the end of a source row must not reach
      // Bytes, whose rows are packed.
      std::memcpy(dest, row, static_cast<size_t>(w));
    } else {
      // With 5 levels the values run 0..4, so 2 becomes 2 * 255 / 4 = 127 and 4 becomes 255. The
      // min keeps a value above the top level from wrapping in the byte.
      for (int32_t x = 0; x < w; ++x)
        dest[x] = static_cast<uint8_t>(std::min(255, row[x] * 255 / (levels - 1)));
    }
  }
  return true;
}

}  // namespace

bool CoverageFromBitmap(const FT_Bitmap& bitmap, tCoverage& out) {
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr) return false;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
    return FromGrayOrMono(bitmap, out);
  FT_Bitmap converted;
  FT_Bitmap_Init(&converted);
  // The conversion unpacks other pixel modes to one byte a pixel and sets num_grays to the
  // source's levels, which FromGrayOrMono then scales to 0..255. Because converted was initialised
  // first, FT_Bitmap_Done may run even when the conversion failed.
  const bool ok =
      FT_Bitmap_Convert(FontEngine().Library, &bitmap, &converted, 1) == 0 && FromGrayOrMono(converted, out);
  FT_Bitmap_Done(FontEngine().Library, &converted);
  return ok;
}

bool EmboldenedCoverage(const FT_Bitmap& bitmap, tCoverage& out) {
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr) return false;
  FT_Bitmap copy;
  FT_Bitmap_Init(&copy);
  // Emboldening changes a bitmap in place, and the one passed in may belong to a cache or a face
  // slot, so it is done on a copy. The strengths are 26.6 values: 128 / 64 = 2 pixels.
  bool ok = FT_Bitmap_Copy(FontEngine().Library, &bitmap, &copy) == 0 &&
            FT_Bitmap_Embolden(FontEngine().Library, &copy, 128, 128) == 0 && CoverageFromBitmap(copy, out);
  FT_Bitmap_Done(FontEngine().Library, &copy);
  return ok;
}

namespace {

bool Finish(const FT_Bitmap& bitmap, tGlyphRaster& out, tCoverage* emboldened) {
  // Keep the array: one raster serves every glyph of a text.
  out.Coverage.Width = out.Coverage.Rows = 0;
  out.Coverage.Bytes.clear();
  // A bitmap without pixels is a blank glyph, not a failure: the coverage stays 0 x 0 and the
  // caller still gets its metrics.
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr) return true;
  if (!CoverageFromBitmap(bitmap, out.Coverage)) return false;
  if (emboldened != nullptr && !EmboldenedCoverage(bitmap, *emboldened)) return false;
  return true;
}

// The glyph loaded into its face's slot at the font's size; null, with the
// fonts marked unusable, when it cannot be.
FT_GlyphSlot LoadGlyphSlot(int32_t fontId, int32_t face, FT_UInt index, FT_Int32 flags) {
  FT_Size size = LookupFontSize(fontId, face);
  if (size == nullptr || FT_Load_Glyph(size->face, index, flags) != 0) {
    MarkFontsUnusable();
    return nullptr;
  }
  // A face has one slot, which the next FT_Load_Glyph on it overwrites: read or copy everything
  // needed before loading again.
  return size->face->glyph;
}

// The size, bearing and advance of a loaded glyph.
void TakeSlotMetrics(const FT_GlyphSlot slot, tGlyphRaster& out) {
  // Width and height drop the fraction of the 26.6 value (700 >> 6 = 10 pixels), while bearing and
  // advance stay in 26.6.
  out.Width = static_cast<int32_t>(slot->metrics.width >> 6);
  out.Height = static_cast<int32_t>(slot->metrics.height >> 6);
  out.BearingX26 = static_cast<int32_t>(slot->metrics.horiBearingX);
  out.AdvanceX = static_cast<int32_t>(slot->advance.x);
  out.AdvanceY = static_cast<int32_t>(slot->advance.y);
}

}  // namespace

bool RasterizeGlyph(int32_t fontId, uint16_t code, tGlyphRaster& out, tCoverage* emboldened) {
  // A font id without a row in use has no size to render at; that is no
  // failure of the engine.
  if (!IsFontIdInUse(fontId)) return false;
  tFontEngineObjects& engine = FontEngine();
  FT_UInt index = 0;
  const int32_t face = FindShownGlyph(fontId, code, index);
  FTC_ImageTypeRec type = ImageTypeFor(fontId, face);

  // Small bitmaps keep their width and height in single bytes, so larger sizes go straight to the
  // image cache. So does the blank, which has no pixels to fetch.
  if (code != 32 && type.width < 255 && type.height < 255) {
    FTC_SBit sbit = nullptr;
    // No cache node is requested, so nothing pins sbit: it must be used up before the next cache
    // call.
    if (FTC_SBitCache_Lookup(engine.SBitCache, &type, index, &sbit, nullptr) == 0 && sbit != nullptr &&
        sbit->buffer != nullptr && sbit->width > 0) {
      FT_Bitmap bitmap{};
      bitmap.rows = sbit->height;
      bitmap.width = sbit->width;
      bitmap.pitch = sbit->pitch;
      bitmap.buffer = sbit->buffer;
      // max_grays is the highest value, not the number of levels: 255 gives 256.
      bitmap.num_grays = static_cast<unsigned short>(sbit->max_grays + 1);
      bitmap.pixel_mode = sbit->format;
      out.Left = sbit->left;
      out.Top = sbit->top;
      out.Width = sbit->width;
      out.Height = sbit->height;
      // Small-bitmap metrics are whole pixels; times 64 they become 26.6, so a left of 2 is stored
      // as 128.
      out.BearingX26 = sbit->left * 64;
      out.AdvanceX = sbit->xadvance * 64;
      out.AdvanceY = sbit->yadvance * 64;
      return Finish(bitmap, out, emboldened);
    }
  }
  FT_Glyph glyph = nullptr;
  if (FTC_ImageCache_Lookup(engine.ImageCache, &type, index, &glyph, nullptr) == 0 && glyph != nullptr) {
    FT_Glyph copy = nullptr;
    // The cache owns glyph, so a copy is rendered. The final 1 lets FreeType free the copy's
    // outline and put the bitmap glyph in its place, leaving one object to release.
    if (FT_Glyph_Copy(glyph, &copy) == 0 &&
        FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
      const auto* bitmapGlyph = reinterpret_cast<const FT_BitmapGlyphRec*>(copy);
      out.Left = bitmapGlyph->left;
      out.Top = bitmapGlyph->top;
      out.Width = static_cast<int32_t>(bitmapGlyph->bitmap.width);
      out.Height = static_cast<int32_t>(bitmapGlyph->bitmap.rows);
      out.BearingX26 = bitmapGlyph->left * 64;
      // A glyph's advance is 16.16, and shifting by 10 gives 26.6: 10 pixels are 655360, and
      // 655360 >> 10 = 640 = 10 * 64.
      out.AdvanceX = static_cast<int32_t>(glyph->advance.x >> 10);
      out.AdvanceY = static_cast<int32_t>(glyph->advance.y >> 10);
      const bool ok = Finish(bitmapGlyph->bitmap, out, emboldened);
      FT_Done_Glyph(copy);
      return ok;
    }
    if (copy != nullptr) FT_Done_Glyph(copy);
  }
  // Last route: a miss in either cache has only led here, and it is a failed load at this point
  // that marks the fonts unusable.
  const FT_GlyphSlot slot = LoadGlyphSlot(fontId, face, index, FT_LOAD_RENDER);
  if (slot == nullptr) return false;
  out.Left = static_cast<int32_t>(slot->metrics.horiBearingX >> 6);
  out.Top = static_cast<int32_t>(slot->metrics.horiBearingY >> 6);
  TakeSlotMetrics(slot, out);
  return Finish(slot->bitmap, out, emboldened);
}

bool RasterizeRotatedGlyph(int32_t fontId, uint16_t code, int32_t cos16, int32_t sin16, bool embolden,
                           tGlyphRaster& out) {
  if (!IsFontIdInUse(fontId)) return false;
  tFontEngineObjects& engine = FontEngine();
  FT_UInt index = 0;
  const int32_t face = FindShownGlyph(fontId, code, index);
  const FT_GlyphSlot slot = LoadGlyphSlot(fontId, face, index, FT_LOAD_DEFAULT);
  if (slot == nullptr) return false;
  // Size, bearing and advance stay those of the upright glyph; only Left, Top and the coverage are
  // taken from the turned one.
  TakeSlotMetrics(slot, out);
  out.Coverage.Width = out.Coverage.Rows = 0;
  out.Coverage.Bytes.clear();
  if (code == 32) return true;

  FTC_ImageTypeRec type = ImageTypeFor(fontId, face);
  // Default loading does not render, so a scalable font yields an outline, which can still be
  // turned without loss.
  type.flags = FT_LOAD_DEFAULT;
  FT_Glyph glyph = nullptr;
  if (FTC_ImageCache_Lookup(engine.ImageCache, &type, index, &glyph, nullptr) != 0 || glyph == nullptr) {
    MarkFontsUnusable();
    return false;
  }
  FT_Glyph copy = nullptr;
  if (FT_Glyph_Copy(glyph, &copy) != 0) {
    MarkFontsUnusable();
    return false;
  }
  // The fields are xx, xy, yx, yy in 16.16, with y upwards. For cos16 = 0 and sin16 = 65536 the
  // point (1, 0) moves to (0, 1), a quarter turn counter-clockwise.
  FT_Matrix matrix{cos16, -sin16, sin16, cos16};
  FT_Glyph_Transform(copy, &matrix, nullptr);
  bool ok = FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
  if (ok) {
    const auto* bitmapGlyph = reinterpret_cast<const FT_BitmapGlyphRec*>(copy);
    out.Left = bitmapGlyph->left;
    out.Top = bitmapGlyph->top;
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    // A turned glyph without pixels leaves ok true and the coverage empty.
    if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.buffer != nullptr)
      ok = embolden ? EmboldenedCoverage(bitmap, out.Coverage) : CoverageFromBitmap(bitmap, out.Coverage);
  }
  FT_Done_Glyph(copy);
  if (!ok) MarkFontsUnusable();
  return ok;
}
