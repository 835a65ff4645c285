// Typed position texts: the first bytes set up the position format (kind,
// datum, chart reference and scale, Loran chain, language, hemisphere), the
// rest are the three typed lines, split at line breaks. A parsed position
// must be a real position, and showing it again must work.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gps/Datums.h"
#include "gps/Grids.h"
#include "gps/PositionFormat.h"
#include "kernel/String.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr size_t kSetUpBytes = 16;
constexpr int16_t kChains[] = {9610, 9960, 7980, 1234};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSetUpBytes || size > 4000) return 0;
  tPositionFormat context;
  context.Kind = data[0] % 19;
  FormatKindToGridIndex(context.Kind, &context.GridIndex);
  context.DatumRow = (data[1] | (data[2] << 8)) % (kDatumCount + 8) - 4;  // a few rows outside the table
  int32_t reference[2];
  std::memcpy(reference, data + 3, sizeof reference);
  context.Reference.y = reference[0];
  context.Reference.x = reference[1];
  context.Scale = static_cast<int32_t>(data[11] | (data[12] << 8)) * (data[13] & 0x80 ? -1 : 1);
  context.OffsetUnit = data[13] & 1;
  context.LoranChain = kChains[(data[13] >> 1) & 3];
  context.FirstSecondary = static_cast<char>('V' + data[14] % 5);
  context.SecondSecondary = static_cast<char>('V' + (data[14] / 5) % 5);
  context.Language = data[15] % 36;
  const int16_t north = data[13] & 0x40 ? 1 : 0;

  tString lines[3];
  size_t start = kSetUpBytes;
  for (int32_t i = 0; i < 3 && start <= size; ++i) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    lines[i] = tString(reinterpret_cast<const char*>(data + start), static_cast<int32_t>(end - start));
    start = end + 1;
  }
  tLatLon position;
  const eParsePositionResult result = ParsePosition(context, position, lines[0], lines[1], lines[2], north);
  Check(result >= kParsedPosition && result <= kPositionNotParsed);
  if (result != kParsedPosition) return 0;
  Check(std::isfinite(position.latitude) && std::isfinite(position.longitude));
  tString t1, t2, t3;
  uint8_t utmNorth = 0;
  (void)FormatPosition(context, position, t1, t2, t3, utmNorth, ' ', kSelectedPositionFormat);
  tString line1, line2;
  (void)FormatPositionTwoLines(context, position, line1, line2);
  return 0;
}
