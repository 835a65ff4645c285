// Outside chart labels through the navaid parser, over a small raster whose
// pixels come from the input too; the record stays inside its ranges.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chartlib/core/NavRasterContext.h"
#include "plotter/da5/NavaidLabels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 4096) return 0;
  constexpr int32_t kSide = 4;
  std::vector<uint32_t> pixels(kSide * kSide / 2);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = data[i % 2] * 0x00010001u;  // words of two pixels
  Orvane::NavRasterContext raster;
  Orvane::NavRasterInit(raster, kSide, kSide, pixels.data());
  const int32_t x = int8_t(data[2]) % 6, y = int8_t(data[3]) % 6;
  const std::string label(reinterpret_cast<const char*>(data + 4), size - 4);

  tNavaidRecord record;
  ParseNavaidLabel(&raster, label.c_str(), x, y, record);
  const int32_t symbol = NavaidSymbolIndex(record);
  if (symbol < 3 || symbol > 24) __builtin_trap();
  if (record.Kind < kNavaidNone || record.Kind > kNavaidTank) __builtin_trap();
  if (record.TextStart < 0 || record.PrefixLength < 0) __builtin_trap();
  if (size_t(record.TextStart) + size_t(record.PrefixLength) > label.size()) __builtin_trap();
  return 0;
}
