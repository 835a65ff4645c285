/*
 * Reads a palette file from memory and converts its palettes into the colour tables that
 * tSonarPalette takes as sources. ParseSonarPaletteFile reads the fixed fields through tReader,
 * checks the point counts against the remaining length, and lets ReadPoints fill three palettes in
 * file order. SonarColourTableOf then turns one parsed palette into a definition. The parsed file
 * is complete only when the result is kPaletteFileLoaded.
 */
#include "sonar/SonarPaletteFile.h"

#include "sonar/SonarPalette.h"

namespace {

// A 2-byte position and a 4-byte colour, as ReadPoints takes them.
constexpr int32_t kPointBytes = 6;

// Little-endian reader over bytes it does not own. A read that would pass the end fails without
// moving the position.
class tReader {
public:
  tReader(const uint8_t* bytes, int32_t length) : bytes_(bytes), length_(length) {}
  bool Int16(int16_t& value) {
    if (!Has(2)) return false;
    value = int16_t(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }
  bool UInt32(uint32_t& value) {
    if (!Has(4)) return false;
    value = uint32_t(bytes_[at_]) | uint32_t(bytes_[at_ + 1]) << 8 | uint32_t(bytes_[at_ + 2]) << 16 |
            uint32_t(bytes_[at_ + 3]) << 24;
    at_ += 4;
    return true;
  }
  // The sum is formed in 64 bits, so a large n cannot wrap past the length test.
  bool Has(int64_t n) const { return n >= 0 && int64_t(at_) + n <= length_; }

private:
  const uint8_t* bytes_;
  int32_t length_;
  int32_t at_ = 0;
};

// Spreads one palette's points over its levels: between two points every
// level takes the colour bytes weighted by its distance to each.
bool ReadPoints(tReader& in, int32_t count, tSonarFilePalette& palette) {
  // -1 means no point yet; afterwards p and c hold the previous point.
  int32_t p = -1;
  uint32_t c = 0;
  for (int32_t k = 0; k < count; ++k) {
    int16_t position = 0;
    uint32_t colour = 0;
    if (!in.Int16(position) || !in.UInt32(colour)) return false;
    const int32_t q = position;
    // Positions must rise strictly, which also keeps the divisor q - p below from being 0.
    if (q < 0 || q > 255 || q <= p) return false;
    for (int32_t channel = 0; channel < 3; ++channel) {
      const int32_t shift = 16 - 8 * channel;  // red, green, blue
      const int32_t d = int32_t(colour >> shift & 0xFF);
      // The first point colours only its own level. Levels before it, or after the last point,
      // keep their initial values.
      if (p < 0) {
        palette.Colours[q * 3 + channel] = uint8_t(d);
        continue;
      }
      const int32_t from = int32_t(c >> shift & 0xFF);
      // From red 0 at level 10 to red 200 at level 20, level 15 gets (5 * 0 + 5 * 200) / 10 = 100.
      for (int32_t i = p; i <= q; ++i)
        palette.Colours[i * 3 + channel] = uint8_t((((q - p) - (i - p)) * from + (i - p) * d) / (q - p));
    }
    p = q;
    c = colour;
  }
  return true;
}

}  // namespace

int32_t ParseSonarPaletteFile(const uint8_t* bytes, int32_t length, tSonarPaletteFile& file) {
  file = tSonarPaletteFile();
  if (bytes == nullptr || length <= 0) return kPaletteFileMissing;
  tReader in(bytes, length);
  int16_t format = 0, target = 0, flag = 0;
  int16_t counts[3] = {}, starts[3] = {};
  uint32_t extras[2][3] = {};
  if (!in.Int16(format) || format != kSonarPaletteFileFormat) return kPaletteFileBad;
  if (!in.Int16(target) || !in.Int16(flag)) return kPaletteFileBad;
  for (int16_t& n : counts)
    if (!in.Int16(n)) return kPaletteFileBad;
  for (int16_t& s : starts)
    if (!in.Int16(s)) return kPaletteFileBad;
  for (auto& row : extras)
    for (uint32_t& e : row)
      if (!in.UInt32(e)) return kPaletteFileBad;
  int64_t pointBytes = 0;
  for (int16_t n : counts) {
    // A negative count would lower the sum and could hide another that is too large.
    if (n < 0) return kPaletteFileBad;
    pointBytes += int64_t(n) * kPointBytes;
  }
  // Counts the file cannot hold are refused before anything is read.
  if (!in.Has(pointBytes)) return kPaletteFileBad;
  file.Target = target;
  // The flag is only recorded; three palettes are read whatever it says.
  file.Three = flag != 0;
  for (int32_t k = 0; k < 3; ++k) {
    tSonarFilePalette& palette = file.Palettes[k];
    palette.Start = starts[k];
    palette.Extra[0] = extras[0][k];
    palette.Extra[1] = extras[1][k];
    if (!ReadPoints(in, counts[k], palette)) return kPaletteFileBad;
  }
  return kPaletteFileLoaded;
}

tSonarColourTable SonarColourTableOf(const tSonarFilePalette& palette) {
  tSonarColourTable table;
  table.EdgeWidth = palette.Start;
  // The file holds RGB colours while a definition holds indices, so the nearest fixed colour is
  // taken and the top byte dropped.
  table.EdgeColour = FindNearestColour(palette.Extra[0] & 0xFFFFFF);
  table.Background = FindNearestColour(palette.Extra[1] & 0xFFFFFF);
  for (int32_t i = 0; i < 256 * 3; ++i) table.Colours[i] = palette.Colours[i];
  return table;
}
