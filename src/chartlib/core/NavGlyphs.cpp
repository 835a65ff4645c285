// The built-in fonts' records, the glyph blit with its advance, and the
// symbol blit. Both blits write one pixel at a time through the clip test;
// a pixel outside is skipped and reported, never written.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "chartlib/core/NavBitmapFont.h"
#include "chartlib/core/NavRasterSpans.h"
#include "chartlib/core/NavSymbols.h"
#include "kernel/Maths.h"

namespace Orvane {

namespace {

struct FontShape {
  const char* name;
  int32_t width, height, descent;
};
constexpr FontShape kFontShapes[kNavBuiltInFonts] = {
    {"Orvane06x09", 6, 9, 2},   {"Orvane06x11", 6, 11, 2},  {"Orvane09x15", 9, 15, 3},
    {"Orvane12x17", 12, 17, 4}, {"Orvane12x21", 12, 21, 4}, {"Orvane18x29_OldEy", 18, 29, 6},
};

struct BuiltInFonts {
  NavBitmapFont fonts[kNavBuiltInFonts];
  BuiltInFonts() {
    for (int32_t i = 0; i < kNavBuiltInFonts; ++i) NavCoreInitFont(i, &fonts[i]);
  }
};
const BuiltInFonts& BuiltInFontRecords() {
  static const BuiltInFonts fonts;
  return fonts;
}

uint32_t GlyphOffset(const uint8_t* table, uint32_t index) {
  const uint8_t* p = table + 4 * index;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t GlyphRound(double v) { return NavSaturate(v > 0 ? v + 0.5 : v - 0.5); }

// One cell of xs x ys pixels, its top-left at (x, row) in memory rows
// (rows growing downward); false when a pixel fell outside the clip.
bool GlyphCell(NavRasterContext& c, int64_t x, int64_t row, int32_t xs, int32_t ys) {
  bool inside = true;
  for (int32_t j = 0; j < ys; ++j)
    for (int32_t i = 0; i < xs; ++i) {
      if (NavInClip(c, x + i, row + j))
        NavPut(c, int32_t(x + i), int32_t(row + j));
      else
        inside = false;
    }
  return inside;
}

// Whether the pixel walk over a glyph visits any cell: every cell when
// clear bits are written too, else a set bit among the first w columns.
bool GlyphVisitsCell(const uint8_t* glyph, int32_t rows, int32_t perRow, int32_t w, bool transparent) {
  if (w <= 0 || rows <= 0) return false;
  if (!transparent) return true;
  const int32_t whole = w >> 3, rest = w & 7;
  for (int32_t k = 0; k < rows; ++k) {
    const uint8_t* bits = glyph + 1 + k * perRow;
    for (int32_t b = 0; b < whole; ++b)
      if (bits[b] != 0) return true;
    if (rest != 0 && (bits[whole] & ((1u << rest) - 1u)) != 0) return true;
  }
  return false;
}

// One pixel of a half word; replace, the usual mode, without the call.
inline void GlyphWrite(uint32_t& word, int32_t shift, uint16_t colour, uint8_t mode) {
  if (mode == kNavModeReplace)
    word = (word & ~(0xFFFFu << shift)) | (uint32_t(colour) << shift);
  else
    word = NavRasterPixelOp(word, shift, colour, mode);
}

// Replace-mode rows of a glyph, eight pixels from an even column at a
// time: word j of the eight takes pixels 2j and 2j + 1, from bits 2j and
// 2j + 1 of their byte.
constexpr auto kEightPixelMasks = [] {
  std::array<std::array<uint32_t, 4>, 256> masks{};
  for (uint32_t b = 0; b < 256; ++b)
    for (uint32_t j = 0; j < 4; ++j)
      masks[b][j] = ((b >> (2 * j)) & 1 ? 0x0000FFFFu : 0u) | ((b >> (2 * j + 1)) & 1 ? 0xFFFF0000u : 0u);
  return masks;
}();

// The pixels of `cover` (bit i the pixel at the even column of `line`'s
// first word plus i) take the pen where `set` has their bit and 0 where it
// has not; words with no covered pixel are neither read nor written.
void GlyphRowWords(uint32_t* line, uint64_t set, uint64_t cover, uint32_t pens) {
  for (; cover; cover >>= 8, set >>= 8, line += 4) {
    const std::array<uint32_t, 4>& covered = kEightPixelMasks[cover & 255];
    const std::array<uint32_t, 4>& drawn = kEightPixelMasks[set & 255];
    for (size_t j = 0; j < 4; ++j)
      if (covered[j]) line[j] = (line[j] & ~covered[j]) | (pens & drawn[j]);
  }
}

// The bits of one glyph row (column c at bit c), each repeated xs times.
inline uint64_t GlyphRowBits(const uint8_t* bits, int32_t perRow, int32_t w, int32_t xs) {
  uint64_t row = bits[0];
  for (int32_t i = 1; i < perRow; ++i) row |= uint64_t(bits[i]) << (8 * i);
  row &= (uint64_t(1) << w) - 1;
  if (xs == 1) return row;
  uint64_t out = 0;
  const uint64_t run = (uint64_t(1) << xs) - 1;
  for (; row; row &= row - 1) out |= run << (std::countr_zero(row) * xs);
  return out;
}

// A kept drawing of a glyph or symbol: the words it covers, each with the
// pixels it takes and their colours, as offsets in words from the anchor
// word (that of its bottom-left pixel). Two covered words side by side are
// written as one double word; a word beside them that the drawing leaves
// alone is never read or written, so nothing past the raster is touched.
struct WordPatch {
  ptrdiff_t offset;
  uint64_t cover, set;  // the first word in the low half in memory order
};
// The pairs first, then the single words, in one block: a drawing reads
// them in one pass from one allocation.
struct WordPatches {
  std::vector<WordPatch> patches;
  size_t pairs = 0;

  // The set pixels take their colour from `pens` where it has them: a
  // glyph's form holds the pixels its pen sets, a symbol's their colours.
  void Draw(uint32_t* anchor, uint64_t pens = ~uint64_t(0)) const {
    const WordPatch* p = patches.data();
    const WordPatch* const pairsEnd = p + pairs;
    const WordPatch* const end = p + patches.size();
    for (; p != pairsEnd; ++p) {
      uint64_t both;
      std::memcpy(&both, anchor + p->offset, sizeof both);
      both = (both & ~p->cover) | (p->set & pens);
      std::memcpy(anchor + p->offset, &both, sizeof both);
    }
    for (; p != end; ++p) {
      uint32_t& word = anchor[p->offset];
      word = (word & ~uint32_t(p->cover)) | (uint32_t(p->set) & uint32_t(pens));
    }
  }
};
// Gathers a form's rows, then hands them to its patches.
struct WordPatchBuilder {
  std::vector<WordPatch> pairs, singles;

  // Words 0 .. n of one row, the first `offset` words from the anchor.
  void AddRow(ptrdiff_t offset, const uint32_t* cover, const uint32_t* set, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
      if (!cover[k]) continue;
      if (k + 1 < n && cover[k + 1]) {
        pairs.push_back(
            {offset + k, InMemoryOrder(cover[k], cover[k + 1]), InMemoryOrder(set[k], set[k + 1])});
        ++k;
      } else {
        singles.push_back({offset + k, cover[k], set[k]});
      }
    }
  }
  void MoveTo(WordPatches& out) const {
    out.patches.assign(pairs.begin(), pairs.end());
    out.patches.insert(out.patches.end(), singles.begin(), singles.end());
    out.pairs = pairs.size();
  }
  static uint64_t InMemoryOrder(uint32_t first, uint32_t second) {
    if constexpr (std::endian::native == std::endian::little)
      return uint64_t(first) | uint64_t(second) << 32;
    else
      return uint64_t(first) << 32 | second;
  }
};

// Unscaled replace-mode glyphs (sounding digits above all) are drawn from
// forms worked out once per drawing thread: the words each glyph row
// covers at either parity of x, with the pixels the pen sets in them. A
// form is keyed by the glyph's own bytes, so a font table changed in place
// is never drawn from a stale form.
struct GlyphForm {
  const uint8_t* glyph = nullptr;
  std::vector<uint8_t> bytes;  // the advance byte and the rows
  int32_t w = 0;
  bool odd = false, transparent = false;
  ptrdiff_t stride = 0;
  WordPatches patches;  // the pixels the pen sets
};
constexpr size_t kGlyphForms = 256;
thread_local std::unique_ptr<std::array<GlyphForm, kGlyphForms>> tGlyphForms;

const WordPatches& GlyphFormOf(const uint8_t* glyph, int32_t rows, int32_t perRow, int32_t w, bool odd,
                               bool transparent, ptrdiff_t stride) {
  if (!tGlyphForms) tGlyphForms = std::make_unique<std::array<GlyphForm, kGlyphForms>>();
  const size_t bytes = 1 + size_t(rows) * size_t(perRow);
  const uint64_t key =
      uint64_t(reinterpret_cast<uintptr_t>(glyph)) * 4 + uint64_t(odd) * 2 + uint64_t(transparent);
  GlyphForm& form = (*tGlyphForms)[size_t((key * 0x9E3779B97F4A7C15ull) >> 56)];
  if (form.glyph == glyph && form.w == w && form.odd == odd && form.transparent == transparent &&
      form.stride == stride && form.bytes.size() == bytes &&
      std::memcmp(form.bytes.data(), glyph, bytes) == 0)
    return form.patches;
  form.glyph = glyph;
  form.bytes.assign(glyph, glyph + bytes);
  form.w = w;
  form.odd = odd;
  form.transparent = transparent;
  form.stride = stride;
  WordPatchBuilder built;
  const uint64_t whole = w ? (~uint64_t(0) >> (64 - w)) << odd : 0;
  constexpr int32_t kMostWords = 17;  // 33 pixels at most: w <= 32 and the odd column
  uint32_t covered[kMostWords], drawn[kMostWords];
  for (int32_t k = 0; k < rows; ++k) {
    const uint64_t set = GlyphRowBits(glyph + 1 + k * perRow, perRow, w, 1) << odd;
    const uint64_t cover = transparent ? set : whole;
    int32_t j = 0;
    for (; j < kMostWords && cover >> (2 * j); ++j) {
      covered[j] = kEightPixelMasks[(cover >> (8 * (j / 4))) & 255][size_t(j % 4)];
      drawn[j] = kEightPixelMasks[(set >> (8 * (j / 4))) & 255][size_t(j % 4)];
    }
    built.AddRow(-ptrdiff_t(k) * stride, covered, drawn, j);
  }
  built.MoveTo(form.patches);
  return form.patches;
}

// Plain 4-bit symbols (unscaled, upright, replace mode, wholly inside the
// clip) are drawn from forms kept per drawing thread, each keyed by the
// symbol's bytes (a built-in set's by their place alone: they never
// change), the sixteen colours and drawn masks its palette gives, the
// parity of x and the raster's row stride: a symbol or palette changed in
// place is never drawn from a stale form.
struct SymbolForm {
  const uint8_t* bits = nullptr;
  int32_t width = 0, height = 0, bytesPerRow = 0;
  bool odd = false;
  ptrdiff_t stride = 0;
  uint32_t colour[16] = {}, mask[16] = {};
  std::vector<uint8_t> bytes;  // from the first row's first byte to the last row's last
  WordPatches patches;
};
constexpr size_t kSymbolForms = 512;
thread_local std::unique_ptr<std::array<SymbolForm, kSymbolForms>> tSymbolForms;

const WordPatches& SymbolFormOf(const uint8_t* bits, const NavSymbolSet& set, bool odd, ptrdiff_t stride,
                                const uint32_t (&colour)[16], const uint32_t (&mask)[16]) {
  if (!tSymbolForms) tSymbolForms = std::make_unique<std::array<SymbolForm, kSymbolForms>>();
  const size_t bytes = size_t(set.height - 1) * size_t(set.bytesPerRow) + size_t(set.width + 1) / 2;
  const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(bits)) * 2 + uint64_t(odd);
  SymbolForm& form = (*tSymbolForms)[size_t((key * 0x9E3779B97F4A7C15ull) >> 55)];
  // The built-in sets' bits never change: only another set's are compared.
  const bool constant = NavCoreBuiltInSymbolBits(bits, bytes);
  if (form.bits == bits && form.odd == odd && form.stride == stride && form.width == set.width &&
      form.height == set.height && form.bytesPerRow == set.bytesPerRow &&
      std::memcmp(form.colour, colour, sizeof colour) == 0 &&
      std::memcmp(form.mask, mask, sizeof mask) == 0 &&
      (constant || std::memcmp(form.bytes.data(), bits, bytes) == 0))
    return form.patches;
  form.bits = bits;
  form.width = set.width, form.height = set.height, form.bytesPerRow = set.bytesPerRow;
  form.odd = odd;
  form.stride = stride;
  std::memcpy(form.colour, colour, sizeof colour);
  std::memcpy(form.mask, mask, sizeof mask);
  if (constant)
    form.bytes.clear();
  else
    form.bytes.assign(bits, bits + bytes);
  WordPatchBuilder built;
  // Pixel p of a row lies at p + odd from the even column of the anchor word.
  const int32_t words = (set.width + int32_t(odd) + 1) / 2;
  std::vector<uint32_t> cover(static_cast<size_t>(words)), drawn(static_cast<size_t>(words));
  for (int32_t r = 0; r < set.height; ++r) {
    const uint8_t* in = bits + size_t(r) * size_t(set.bytesPerRow);
    std::fill(cover.begin(), cover.end(), 0u);
    std::fill(drawn.begin(), drawn.end(), 0u);
    for (int32_t p = 0; p < set.width; ++p) {
      const uint32_t v = (p & 1) ? in[p >> 1] & 15u : uint32_t(in[p >> 1]) >> 4;
      if (!mask[v]) continue;
      const int32_t q = p + int32_t(odd), shift = (q & 1) * 16;
      cover[size_t(q >> 1)] |= 0xFFFFu << shift;
      drawn[size_t(q >> 1)] |= colour[v] << shift;
    }
    built.AddRow(-ptrdiff_t(r) * stride, cover.data(), drawn.data(), words);
  }
  built.MoveTo(form.patches);
  return form.patches;
}

// A label's kept form: every pixel its glyphs set, as word patches from
// the word of its position's even column and row. It is keyed by the
// pieces (font records, offsets, texts), the parity of x and the raster's
// row stride, and checked against copies of the fonts' fields the blit
// reads. Only the built-in fonts' tables are drawn this way: they are
// constant, so no glyph can change under a kept form.
constexpr int32_t kLabelPieces = 4, kLabelTextWords = 2, kLabelPieceWords = 2 + kLabelTextWords;
struct LabelFont {
  const uint8_t* glyphTable = nullptr;
  int32_t cellWidth = 0, cellHeight = 0;
  uint8_t firstCode = 0;
  bool operator==(const LabelFont&) const = default;
};
struct LabelKey {
  uint64_t words[kLabelPieces * kLabelPieceWords] = {};
  int32_t count = 0;  // pieces
  bool odd = false;
  ptrdiff_t stride = 0;
  bool operator==(const LabelKey&) const = default;
};
struct LabelForm {
  LabelKey key;
  uint64_t used = 0;  // when it was last drawn, to choose which of two to replace
  LabelFont fonts[kLabelPieces];
  WordPatches patches;
  // The pieces' cells from the position: columns and memory rows.
  int64_t left = 0, right = 0, top = 0, bottom = 0;
  int32_t endX = 0, endRow = 0;  // from the position, after the last piece
  int32_t lastWidth = -1;        // the last glyph's width; -1: no glyph
};
constexpr size_t kLabelForms = 4096;  // in pairs: a label may take either of its pair
// The forms, and beside them each form's key hash: a lookup reads the
// small hash array first and only the form whose hash matches, whose whole
// key is then compared.
struct LabelForms {
  std::array<uint64_t, kLabelForms> hashes{};
  std::array<LabelForm, kLabelForms> forms;
};
thread_local std::unique_ptr<LabelForms> tLabelForms;
thread_local uint64_t tLabelDraws = 0;

LabelFont LabelFontOf(const NavBitmapFont& font) {
  return {font.glyphTable, font.cellWidth, font.cellHeight, font.firstCode};
}

// The key: of each piece its font record, offsets and text, eight bytes a
// word; false for a text too long for it.
bool MakeLabelKey(const NavBitmapFont* const* fonts, const NavTextPiece* pieces, int32_t count,
                  LabelKey& key) {
  key.count = count;
  for (int32_t i = 0; i < count; ++i) {
    uint64_t* w = key.words + i * kLabelPieceWords;
    w[0] = uint64_t(reinterpret_cast<uintptr_t>(fonts[i]));
    w[1] = uint64_t(uint32_t(pieces[i].dx)) << 32 | uint32_t(pieces[i].dy);
    const char* t = pieces[i].text;
    for (int32_t k = 0; k < kLabelTextWords * 8 && t[k]; ++k)
      w[2 + k / 8] |= uint64_t(uint8_t(t[k])) << (8 * (k % 8));
    if (t[std::min<size_t>(std::strlen(t), kLabelTextWords * 8)] != 0) return false;
  }
  return true;
}

bool LabelFormCurrent(const LabelForm& form, const NavBitmapFont* const* fonts, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (!(form.fonts[i] == LabelFontOf(*fonts[i]))) return false;
  return true;
}

bool BuiltInTable(const uint8_t* table) {
  return std::find(std::begin(kNavFontTables), std::end(kNavFontTables), table) != std::end(kNavFontTables);
}

// Works the form out as the glyph blit draws each glyph: row k of a glyph
// (from the bottom) k rows above its position, column c of it c pixels
// right, the next glyph its width further on.
void BuildLabelForm(LabelForm& form, const NavBitmapFont* const* fonts, const NavTextPiece* pieces,
                    int32_t count) {
  WordPatchBuilder built;
  form.lastWidth = -1;
  form.left = form.top = std::numeric_limits<int64_t>::max();
  form.right = form.bottom = std::numeric_limits<int64_t>::min();
  // The cells' extent first, then the set pixels on a grid of it.
  for (int32_t i = 0; i < count; ++i) {
    const NavBitmapFont& font = *fonts[i];
    form.fonts[i] = LabelFontOf(font);
    const int64_t row = -int64_t(pieces[i].dy), first = int64_t(form.key.odd) + pieces[i].dx;
    int64_t x = first;
    for (const char* t = pieces[i].text; *t; ++t) {
      const int32_t w = std::min<int32_t>(NavFontGlyph(font, uint8_t(*t))[0], font.cellWidth);
      x += w;
      form.lastWidth = w;
    }
    form.left = std::min(form.left, first);
    form.right = std::max(form.right, x - 1);
    form.top = std::min(form.top, row - font.cellHeight + 1);
    form.bottom = std::max(form.bottom, row);
    form.endX = int32_t(x);
    form.endRow = int32_t(row);
  }
  const int64_t firstWord = form.left >> 1, words = (form.right >> 1) - firstWord + 1;
  const int64_t rows = form.bottom - form.top + 1;
  if (words <= 0 || rows <= 0) {
    built.MoveTo(form.patches);
    return;
  }
  std::vector<uint32_t> grid(static_cast<size_t>(words * rows), 0u);
  for (int32_t i = 0; i < count; ++i) {
    const NavBitmapFont& font = *fonts[i];
    const int64_t row = -int64_t(pieces[i].dy) - form.top;
    int64_t x = int64_t(form.key.odd) + pieces[i].dx;
    for (const char* t = pieces[i].text; *t; ++t) {
      const uint8_t* g = NavFontGlyph(font, uint8_t(*t));
      const int32_t w = std::min<int32_t>(g[0], font.cellWidth), perRow = (w + 7) / 8;
      for (int32_t k = 0; k < font.cellHeight; ++k)
        for (int32_t col = 0; col < w; ++col)
          if (g[1 + k * perRow + (col >> 3)] & (1u << (col & 7)))
            grid[size_t((row - k) * words + ((x + col) >> 1) - firstWord)] |= 0xFFFFu
                                                                              << (((x + col) & 1) * 16);
      x += w;
    }
  }
  for (int64_t r = 0; r < rows; ++r)
    built.AddRow(ptrdiff_t(r + form.top) * form.key.stride + ptrdiff_t(firstWord), &grid[size_t(r * words)],
                 &grid[size_t(r * words)], int32_t(words));
  built.MoveTo(form.patches);
}

// The pair of forms a key may take: the one holding it, else the one drawn
// least recently, built anew.
LabelForm& LabelFormOf(const LabelKey& key, const NavBitmapFont* const* fonts, const NavTextPiece* pieces) {
  if (!tLabelForms) tLabelForms = std::make_unique<LabelForms>();
  LabelForms& table = *tLabelForms;
  uint64_t hash = uint64_t(key.odd) ^ uint64_t(key.stride) << 1;
  for (int32_t i = 0; i < key.count * kLabelPieceWords; ++i)
    hash = (hash ^ key.words[i]) * 0x9E3779B97F4A7C15ull;
  const size_t pair = size_t(hash >> 53) * 2;
  LabelForm* form = nullptr;
  for (size_t k = pair; k < pair + 2 && !form; ++k)
    if (table.hashes[k] == hash && table.forms[k].key == key &&
        LabelFormCurrent(table.forms[k], fonts, key.count))
      form = &table.forms[k];
  if (!form) {
    LabelForm& a = table.forms[pair];
    LabelForm& b = table.forms[pair + 1];
    form = a.used <= b.used ? &a : &b;
    table.hashes[size_t(form - table.forms.data())] = hash;
    form->key = key;
    BuildLabelForm(*form, fonts, pieces, key.count);
  }
  form->used = ++tLabelDraws;
  return *form;
}

}  // namespace

uint32_t NavCoreInitFont(int32_t index, NavBitmapFont* font) {
  if (!font || index < 0 || index >= kNavBuiltInFonts) return 1;
  const FontShape& shape = kFontShapes[index];
  *font = NavBitmapFont{};
  std::strncpy(font->name, shape.name, sizeof font->name - 1);
  font->glyphTable = kNavFontTables[index];
  font->cellWidth = shape.width;
  font->cellHeight = shape.height;
  font->bytesPerRow = (shape.width + 7) / 8;
  font->recordSize = 1 + shape.height * font->bytesPerRow;
  font->firstCode = 0;
  font->lastCode = 255;
  font->descent = shape.descent;
  return 0;
}

const NavBitmapFont& NavCoreBuiltInFont(int32_t index) {
  return BuiltInFontRecords().fonts[std::clamp(index, 0, kNavBuiltInFonts - 1)];
}

uint32_t NavCoreRegisterFonts(int32_t firstSlot) {
  if (firstSlot < 0 || firstSlot > kNavFontSlots - kNavBuiltInFonts) return kNavRasterBadFont;
  for (int32_t i = 0; i < kNavBuiltInFonts; ++i)
    NavRasterRegisterTextFont(&BuiltInFontRecords().fonts[i], firstSlot + i);
  NavRasterSetGlyphRoutine(&NavRasterDrawGlyph);
  return kNavOk;
}

const uint8_t* NavFontGlyph(const NavBitmapFont& font, uint8_t code) {
  return font.glyphTable + GlyphOffset(font.glyphTable, uint8_t(code - font.firstCode));
}

void NavTextAdvanceAtAngle(double a, int32_t glyphWidth, int32_t rows, int32_t xScale, int32_t yScale,
                           NavAdvance& advance) {
  if (!(a >= 0 && a < 360)) return;
  const double w = double(glyphWidth) * xScale, h = double(rows) * yScale;
  const int32_t W = NavSaturate(w), H = NavSaturate(h);
  constexpr double kRadians = 1 / kDegreesPerRadian;
  if (a == 90) {
    advance = {0, H};
    return;
  }
  if (a == 270) {
    advance = {0, -H};
    return;
  }
  const double t = std::tan(a * kRadians);
  if (a < 90) {
    const double corner = std::atan(h / w) * kDegreesPerRadian;
    advance = a < corner ? NavAdvance{W, GlyphRound(w * t)} : NavAdvance{GlyphRound(h / t), H};
  } else if (a < 180) {
    const double corner = 90 + std::atan(w / h) * kDegreesPerRadian;
    advance = a < corner ? NavAdvance{-GlyphRound(h * std::tan((a - 90) * kRadians)), H}
                         : NavAdvance{-W, GlyphRound(w * std::tan((180 - a) * kRadians))};
  } else if (a < 270) {
    const double corner = 180 + std::atan(h / w) * kDegreesPerRadian;
    advance = a < corner ? NavAdvance{-W, -GlyphRound(w * t)} : NavAdvance{-GlyphRound(h / t), -H};
  } else {
    const double corner = 270 + std::atan(w / h) * kDegreesPerRadian;
    advance = a < corner ? NavAdvance{GlyphRound(h * std::tan((a - 90) * kRadians)), -H}
                         : NavAdvance{W, -GlyphRound(w * std::tan((360 - a) * kRadians))};
  }
}

uint32_t NavRasterDrawGlyph(NavRasterContext& c, uint8_t code) {
  if (c.abort) return kNavRasterAborted;
  const NavBitmapFont* font = c.textFontRecord;
  if (!font || !font->glyphTable) return kNavRasterBadFont;
  const uint8_t* glyph = NavFontGlyph(*font, code);
  const int32_t w = std::min<int32_t>(glyph[0], font->cellWidth);
  const int32_t perRow = (w + 7) / 8, rows = font->cellHeight;
  c.lastGlyphWidth = uint8_t(w);
  const int32_t xs = c.textXRepeat, ys = c.textYRepeat;
  const int64_t x0 = c.x, r0 = c.row;
  const uint16_t pen = c.foreground;
  const uint8_t direction = c.textDirection;
  bool inside = true;
  const bool upright = direction != 2 && direction != 3;
  const bool whole = upright && NavCanDraw(c) && x0 >= c.clipX0 && x0 + int64_t(w) * xs - 1 <= c.clipX1 &&
                     r0 - int64_t(rows) * ys + 1 >= c.clipRow0 && r0 <= c.clipRow1;
  if (whole && c.mode == kNavModeReplace && xs == 1 && ys == 1 && w <= 32) {
    const ptrdiff_t stride = c.wordsPerRow;
    GlyphFormOf(glyph, rows, perRow, w, x0 & 1, c.transparent != 0, stride)
        .Draw(c.pixels + size_t(r0) * size_t(stride) + size_t(x0 >> 1),
              uint64_t(pen) * 0x0001000100010001ull);
  } else if (whole && c.mode == kNavModeReplace && w <= 32 && w * xs < 64) {
    // The common case: replace mode, upright, the whole cell inside the clip;
    // each row is widened by the scale once and written ys times.
    // Rows are taken from the even column at or before x; a clear bit
    // writes colour 0 unless transparent.
    const int32_t n = w * xs, odd = int32_t(x0 & 1);
    const uint32_t pens = uint32_t(pen) * 0x10001u;
    const uint64_t whole = n ? (~uint64_t(0) >> (64 - n)) << odd : 0;
    const ptrdiff_t stride = c.wordsPerRow;
    // The glyph's bottom row first: memory rows grow downward.
    uint32_t* line = c.pixels + size_t(r0 - int64_t(ys) + 1) * size_t(stride) + size_t(x0 >> 1);
    for (int32_t k = 0; k < rows; ++k, line -= ys * stride) {
      const uint64_t bits = GlyphRowBits(glyph + 1 + k * perRow, perRow, w, xs) << odd;
      if (!bits && c.transparent) continue;
      for (int32_t rep = 0; rep < ys; ++rep)
        GlyphRowWords(line + rep * stride, bits, c.transparent ? bits : whole, pens);
    }
  } else if (whole && xs == 1 && ys == 1) {
    // Other modes, unscaled: one pixel a bit, without the clip test.
    const int32_t x = int32_t(x0);
    for (int32_t k = 0; k < rows; ++k) {
      const uint8_t* bits = glyph + 1 + k * perRow;
      uint32_t* line = c.pixels + size_t(r0 - k) * size_t(c.wordsPerRow);
      for (int32_t col = 0; col < w; ++col) {
        const bool set = bits[col >> 3] & (1u << (col & 7));
        if (!set && c.transparent) continue;
        GlyphWrite(line[size_t((x + col) >> 1)], ((x + col) & 1) * 16, set ? pen : 0, c.mode);
      }
    }
  } else if (NavCanDraw(c) && upright && xs >= 1 && ys >= 1 &&
             (x0 > c.clipX1 || x0 + int64_t(w) * xs - 1 < c.clipX0 || r0 < c.clipRow0 ||
              r0 - int64_t(rows) * ys + 1 > c.clipRow1)) {
    // Wholly outside the clip (labels turned past the raster's border):
    // nothing to write, and outside when the pixel walk would visit a cell.
    inside = !GlyphVisitsCell(glyph, rows, perRow, w, c.transparent != 0);
  } else if (NavCanDraw(c)) {
    for (int32_t k = 0; k < rows; ++k) {
      const uint8_t* bits = glyph + 1 + k * perRow;
      for (int32_t col = 0; col < w; ++col) {
        const bool set = bits[col >> 3] & (1u << (col & 7));
        if (!set && c.transparent) continue;
        c.foreground = set ? pen : 0;
        int64_t x, row;
        int32_t cw = xs, ch = ys;
        if (direction == 2) {  // rows run leftward, columns up
          x = x0 - int64_t(k + 1) * ys + 1, row = r0 - int64_t(col + 1) * xs + 1, cw = ys, ch = xs;
        } else if (direction == 3) {  // rows run rightward, columns down
          x = x0 + int64_t(k) * ys, row = r0 + int64_t(col) * xs, cw = ys, ch = xs;
        } else {
          x = x0 + int64_t(col) * xs, row = r0 - int64_t(k + 1) * ys + 1;
        }
        inside &= GlyphCell(c, x, row, cw, ch);
      }
    }
  } else {
    inside = false;
  }
  c.foreground = pen;
  if (c.textAngle == 0 || direction != 0) {
    const int64_t along = int64_t(w) * xs;
    switch (direction) {
      case 0: c.x = NavSaturate64(x0 + along); break;
      case 1: c.row = NavSaturate64(r0 + int64_t(rows) * ys); break;
      case 2: c.row = NavSaturate64(r0 - along); break;
      case 3: c.row = NavSaturate64(r0 + along); break;
      default: c.x = NavSaturate64(x0 + along); break;
    }
  } else {
    NavAdvance step;
    NavTextAdvanceAtAngle(c.textAngle, glyph[0], rows, xs, ys, step);
    c.x = NavSaturate64(x0 + step.dx);
    c.row = NavSaturate64(r0 - step.dy);
  }
  return inside ? kNavOk : kNavRasterOutside;
}

uint32_t NavRasterDrawGlyphPlain(NavRasterContext& c, uint8_t code) { return NavRasterDrawGlyph(c, code); }

bool NavRasterDrawKeptLabel(NavRasterContext& c, int32_t x, int32_t y, const NavTextPiece* pieces,
                            int32_t count) {
  if (c.abort || count < 1 || count > kLabelPieces || !NavCanDraw(c) || c.mode != kNavModeReplace ||
      !c.transparent || c.textDirection != 0 || NavRasterGlyphRoutine() != &NavRasterDrawGlyph)
    return false;
  const NavBitmapFont* fonts[kLabelPieces] = {};
  for (int32_t i = 0; i < count; ++i) {
    fonts[i] =
        pieces[i].slot >= 0 && pieces[i].slot < kNavFontSlots ? NavRasterFontSlot(pieces[i].slot) : nullptr;
    if (!fonts[i] || !BuiltInTable(fonts[i]->glyphTable) || !pieces[i].text) return false;
  }
  LabelKey key;
  key.odd = x & 1;
  key.stride = c.wordsPerRow;
  if (!MakeLabelKey(fonts, pieces, count, key)) return false;
  const LabelForm& form = LabelFormOf(key, fonts, pieces);
  const int64_t column = int64_t(x) - int64_t(key.odd), row = int64_t(c.height) - 1 - y;
  if (!NavInClip(c, column, row) || column + form.left < c.clipX0 || column + form.right > c.clipX1 ||
      row + form.top < c.clipRow0 || row + form.bottom > c.clipRow1)
    return false;
  form.patches.Draw(c.pixels + size_t(row) * size_t(key.stride) + size_t(column >> 1),
                    uint64_t(c.foreground) * 0x0001000100010001ull);
  c.textFont = pieces[count - 1].slot;
  c.textFontRecord = fonts[count - 1];
  c.textXRepeat = c.textYRepeat = 1;
  c.textAngle = 0;
  c.x = int32_t(column + form.endX);
  c.row = int32_t(row + form.endRow);
  if (form.lastWidth >= 0) c.lastGlyphWidth = uint8_t(form.lastWidth);
  return true;
}

uint32_t NavRasterDrawSymbol(NavRasterContext& c, uint8_t index) {
  if (c.abort) return kNavRasterAborted;
  const NavSymbolSet* set = NavRasterSymbolSetSlot(c.symbolSet);
  if (!set || !set->data) return kNavRasterBadSymbolSet;
  const uint8_t* bits = set->data + size_t(index) * size_t(set->bytesPerSymbol);
  c.symbol = index;
  c.symbolData = bits;
  const int32_t depth = set->bitsPerPixel;
  if (depth > 16) return kNavRasterBadDepth;
  if (!c.palette) return kNavRasterNoPalette;
  if (depth > c.paletteEntries) return kNavRasterBadDepth;
  const int32_t xs = c.symbolXRepeat, ys = c.symbolYRepeat;
  // Pixel step and row step in (x, memory row) by direction.
  static constexpr int32_t kPixel[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  static constexpr int32_t kRow[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const int32_t d = c.symbolDirection & 3;
  const uint16_t pen = c.foreground;
  const bool skipTransparent = c.transparent && c.transparentIndex < c.paletteEntries;
  const uint16_t clear = skipTransparent ? c.palette[c.transparentIndex] : 0;
  bool inside = true;
  const bool plain = depth == 4 && d == 0 && xs == 1 && ys == 1 && c.mode == kNavModeReplace && NavCanDraw(c);
  uint32_t colour[16], mask[16];
  if (plain) {
    // The sixteen indices become colours and half-word masks once.
    for (uint32_t v = 0; v < 16; ++v) {
      const bool drawn = v < uint32_t(c.paletteEntries) && !(skipTransparent && c.palette[v] == clear);
      colour[v] = drawn ? c.palette[v] : 0;
      mask[v] = drawn ? 0xFFFFu : 0;
    }
  }
  if (plain && (c.x < c.clipX0 || int64_t(c.x) + set->width - 1 > c.clipX1 ||
                int64_t(c.row) - set->height + 1 < c.clipRow0 || c.row > c.clipRow1)) {
    // Partly or wholly outside the clip: the pixels within it one at a time;
    // a drawn pixel outside it makes the symbol outside.
    for (int32_t r = 0; r < set->height; ++r) {
      const int64_t row = int64_t(c.row) - r;
      const bool rowInside = row >= c.clipRow0 && row <= c.clipRow1;
      if (!rowInside && !inside) continue;
      const uint8_t* in = bits + size_t(r) * size_t(set->bytesPerRow);
      uint32_t* line = rowInside ? c.pixels + size_t(row) * size_t(c.wordsPerRow) : nullptr;
      for (int32_t p = 0; p < set->width; ++p) {
        const uint32_t v = (p & 1) ? in[p >> 1] & 15u : uint32_t(in[p >> 1]) >> 4;
        if (!mask[v]) continue;
        const int64_t x = int64_t(c.x) + p;
        if (!rowInside || x < c.clipX0 || x > c.clipX1) {
          inside = false;
          continue;
        }
        uint32_t& word = line[x >> 1];
        const int32_t shift = int32_t(x & 1) * 16;
        word = (word & ~(0xFFFFu << shift)) | (colour[v] << shift);
      }
    }
    return inside ? kNavOk : kNavRasterOutside;
  }
  if (plain) {
    // The common case: 4-bit pixels, unscaled, upright, replace mode, wholly
    // inside the clip, from the symbol's kept form.
    const ptrdiff_t stride = c.wordsPerRow;
    if (set->width > 0 && set->height > 0)
      SymbolFormOf(bits, *set, c.x & 1, stride, colour, mask)
          .Draw(c.pixels + size_t(c.row) * size_t(stride) + size_t(c.x >> 1));
    return kNavOk;
  }
  int64_t lineX = c.x, lineRow = c.row;
  for (int32_t r = 0; r < set->height; ++r) {
    const uint8_t* line = bits + size_t(r) * size_t(set->bytesPerRow);
    for (int32_t rep = 0; rep < ys; ++rep) {
      int64_t x = lineX, row = lineRow;
      for (int32_t p = 0; p < set->width; ++p) {
        uint32_t value;
        bool known = true;
        if (depth == 16) {
          value = uint32_t(line[2 * p]) << 8 | line[2 * p + 1];
        } else {
          const int32_t bit = p * depth;
          value = (line[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
          // An index past the palette draws nothing.
          known = value < uint32_t(c.paletteEntries);
          value = known ? c.palette[value] : 0;
        }
        const bool skip = !known || (skipTransparent && value == clear);
        for (int32_t s = 0; s < xs; ++s) {
          if (!skip) {
            c.foreground = uint16_t(value);
            if (NavInClip(c, x, row) && NavCanDraw(c))
              NavPut(c, int32_t(x), int32_t(row));
            else
              inside = false;
          }
          x += kPixel[d][0], row += kPixel[d][1];
        }
      }
      lineX += kRow[d][0], lineRow += kRow[d][1];
    }
  }
  c.foreground = pen;
  return inside ? kNavOk : kNavRasterOutside;
}

}  // namespace Orvane
