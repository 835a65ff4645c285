// A wavelet-coded column: the decoder must consume exactly the bytes it is
// given, whatever they hold, and give exactly the cells asked for.
//
// Input: two bytes of cell count, then the coded column.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/Serialize.h"
#include "sonar/log/WaveletCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t cells = data[0] | data[1] << 8;
  const int32_t bytes = int32_t(size - 2);
  tReadStream stream(data + 2, bytes);
  std::vector<uint8_t> out;
  DecodeSonarColumn(stream, bytes, cells, out);
  if (int32_t(out.size()) != cells || stream.ReadPos != bytes) std::abort();
  for (uint8_t c : out)
    if (c > 0 && c < 8) std::abort();
  return 0;
}
