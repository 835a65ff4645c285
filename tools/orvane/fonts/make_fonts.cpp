// Renders the chart core's six fixed-pitch bitmap fonts from DejaVu Sans Mono
// through FreeType, one-bit and hinted, into the glyph tables the core reads,
// and records the FreeType version and the face's size and hash beside them.
// Run by hand through make_fonts.sh; the output is checked in.
//
//   make_fonts OUTPUT.cpp OUTPUT.fonts [FACE]
//
// A glyph table: 256 little-endian int32 offsets (from the table's start,
// indexed by the code), 0xFFFFFFFF, then records of 1 + rows x bytes-per-row
// bytes: the advance (the cell width), then the rows from the bottom up, bit 0
// of a row's first byte the leftmost pixel. The first record, at 1028, is the
// blank every code without a glyph points to.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct FontSpec {
  const char* name;
  int width, height, descent;
  bool digitsOnly;  // "+", "-", ".", digits, ":" and 127
  bool narrowSet;   // the larger pair leaves out 174, 180, 188-190
};

const FontSpec kSpecs[6] = {
    {"Orvane06x09", 6, 9, 2, true, false},   {"Orvane06x11", 6, 11, 2, false, false},
    {"Orvane09x15", 9, 15, 3, false, false}, {"Orvane12x17", 12, 17, 4, true, false},
    {"Orvane12x21", 12, 21, 4, false, true}, {"Orvane18x29_OldEy", 18, 29, 6, false, true},
};

// Windows-1252 for the codes the fonts carry; 24 and 25 are arrows, 127 a
// filled square.
uint32_t Unicode(int code) {
  switch (code) {
    case 24: return 0x2191;
    case 25: return 0x2193;
    case 127: return 0x25A0;
    case 130: return 0x201A;
    case 138: return 0x0160;
    case 140: return 0x0152;
    case 154: return 0x0161;
    case 156: return 0x0153;
    default: return uint32_t(code);
  }
}

std::vector<int> Codes(const FontSpec& s) {
  std::vector<int> codes;
  if (s.digitsOnly) {
    for (int c : {int('+'), int('-'), int('.'), int(':'), 127}) codes.push_back(c);
    for (int c = '0'; c <= '9'; ++c) codes.push_back(c);
  } else {
    codes = {24, 25};
    for (int c = 33; c <= 127; ++c) codes.push_back(c);
    for (int c : {130, 138, 140, 154, 156, 161, 162, 163, 164, 165, 167, 169}) codes.push_back(c);
    if (!s.narrowSet) codes.push_back(174);
    for (int c : {176, 177}) codes.push_back(c);
    if (!s.narrowSet) codes.push_back(180);
    for (int c : {181, 182}) codes.push_back(c);
    for (int c = s.narrowSet ? 191 : 188; c <= 255; ++c) codes.push_back(c);
  }
  return codes;
}

bool Render(FT_Face face, uint32_t unicode) {
  const FT_UInt index = FT_Get_Char_Index(face, unicode);
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO)) return false;
  return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0;
}

// The largest pixel size whose advance fits the cell and whose capitals (or
// digits) and descenders fit above and below the baseline.
int PixelSize(FT_Face face, const FontSpec& s) {
  for (int size = s.height + 4; size > 4; --size) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    if (!Render(face, 'M')) continue;
    if ((face->glyph->advance.x + 32) >> 6 > s.width) continue;
    bool fits = true;
    for (uint32_t probe :
         s.digitsOnly ? std::vector<uint32_t>{'0', '8'} : std::vector<uint32_t>{'H', 'g', 'y', 'd'}) {
      if (!Render(face, probe)) continue;
      const FT_GlyphSlot g = face->glyph;
      const int top = g->bitmap_top, bottom = g->bitmap_top - int(g->bitmap.rows);
      if (top > s.height - s.descent || bottom < -s.descent) fits = false;
    }
    if (fits) return size;
  }
  return 5;
}

std::vector<uint8_t> Glyph(FT_Face face, const FontSpec& s, int code) {
  const int perRow = (s.width + 7) / 8;
  std::vector<uint8_t> record(size_t(1 + s.height * perRow), 0);
  record[0] = uint8_t(s.width);
  if (!Render(face, Unicode(code))) {
    std::fprintf(stderr, "%s: no glyph for code %d\n", s.name, code);
    return record;
  }
  const FT_GlyphSlot g = face->glyph;
  const int advance = int((g->advance.x + 32) >> 6);
  const int left = g->bitmap_left + (s.width - advance) / 2;
  for (int i = 0; i < int(g->bitmap.rows); ++i) {
    const int row = s.descent + g->bitmap_top - i - 1;  // from the bottom
    if (row < 0 || row >= s.height) continue;
    const unsigned char* line = g->bitmap.buffer + i * g->bitmap.pitch;
    for (int j = 0; j < int(g->bitmap.width); ++j) {
      if (!(line[j >> 3] & (0x80 >> (j & 7)))) continue;
      const int x = left + j;
      if (x < 0 || x >= s.width) continue;
      record[size_t(1 + row * perRow + (x >> 3))] |= uint8_t(1u << (x & 7));
    }
  }
  return record;
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

std::string Fingerprint(const char* path, FT_Library library) {
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  char resolved[4096] = {};
  uint64_t hash = 14695981039346656037ull, size = 0;  // FNV-1a
  if (FILE* f = realpath(path, resolved) ? std::fopen(resolved, "rb") : nullptr) {
    unsigned char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0; size += n)
      for (size_t i = 0; i < n; ++i) hash = (hash ^ buffer[i]) * 1099511628211ull;
    std::fclose(f);
  }
  char text[4400];
  std::snprintf(text, sizeof text, "FreeType %d.%d.%d\nDejaVuSansMono.ttf -> %s, %llu bytes, %016llx\n",
                major, minor, patch, resolved, static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_fonts OUTPUT.cpp OUTPUT.fonts [FACE]\n");
    return 2;
  }
  const char* facePath = argc > 3 ? argv[3] : "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, facePath, 0, &face)) {
    std::fprintf(stderr, "cannot open %s\n", facePath);
    return 1;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out,
               "// The chart core's six bitmap fonts, rendered one-bit from DejaVu Sans Mono\n"
               "// (Bitstream Vera derived licence) through FreeType at each cell.\n"
               "// Written by tools/orvane/fonts/make_fonts.sh; do not edit by hand.\n\n"
               "#include \"chartlib/core/NavBitmapFont.h\"\n\n"
               "namespace Orvane {\n\n// clang-format off\n");
  for (int f = 0; f < 6; ++f) {
    const FontSpec& s = kSpecs[f];
    const int size = PixelSize(face, s);
    const int perRow = (s.width + 7) / 8, recordSize = 1 + s.height * perRow;
    const std::vector<int> codes = Codes(s);
    std::vector<uint8_t> table(1028 + size_t(recordSize) * (codes.size() + 1), 0);
    for (int c = 0; c < 256; ++c) Put32(table, size_t(4 * c), 1028);
    Put32(table, 1024, 0xFFFFFFFFu);
    table[1028] = uint8_t(s.width);
    size_t at = 1028 + size_t(recordSize);
    for (int code : codes) {
      const std::vector<uint8_t> glyph = Glyph(face, s, code);
      std::copy(glyph.begin(), glyph.end(), table.begin() + long(at));
      Put32(table, size_t(4 * code), uint32_t(at));
      at += size_t(recordSize);
    }
    std::fprintf(
        out, "\n// %s: %d pixels to the em, %zu glyphs.\nalignas(4) const uint8_t kNavFontTable%d[%zu] = {",
        s.name, size, codes.size(), f, table.size());
    for (size_t i = 0; i < table.size(); ++i) std::fprintf(out, "%s0x%02x,", i % 20 ? "" : "\n  ", table[i]);
    std::fprintf(out, "\n};\n");
  }
  std::fprintf(out, "\nconst uint8_t* const kNavFontTables[kNavBuiltInFonts] = {\n");
  for (int f = 0; f < 6; ++f) std::fprintf(out, "  kNavFontTable%d,\n", f);
  std::fprintf(out, "};\n// clang-format on\n\n}  // namespace Orvane\n");
  std::fclose(out);
  if (FILE* fonts = std::fopen(argv[2], "w")) {
    std::fputs(Fingerprint(facePath, library).c_str(), fonts);
    std::fclose(fonts);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
