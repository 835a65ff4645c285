// A palette file from a card: whatever its bytes, the reader answers 0, 1
// or 2, fills only its 256 levels of three palettes, and a file it takes
// has points that ascend inside 0..255 (so parsing the same bytes again
// gives the same palettes).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sonar/SonarPaletteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  tSonarPaletteFile file;
  const int32_t result = ParseSonarPaletteFile(data, int32_t(size), file);
  if (result != kPaletteFileLoaded && result != kPaletteFileMissing && result != kPaletteFileBad)
    std::abort();
  if (result == kPaletteFileMissing && size != 0) std::abort();
  if (result != kPaletteFileLoaded) return 0;
  tSonarPaletteFile again;
  if (ParseSonarPaletteFile(data, int32_t(size), again) != kPaletteFileLoaded) std::abort();
  for (int32_t k = 0; k < 3; ++k)
    if (std::memcmp(file.Palettes[k].Colours, again.Palettes[k].Colours, sizeof file.Palettes[k].Colours) !=
        0)
      std::abort();
  return 0;
}
