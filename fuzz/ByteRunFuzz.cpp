// Outside byte-run codes through the decoder, and every input through a
// pack and unpack round trip.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/ByteRun.h"

// Decodes the bytes after a two-byte output size, then packs those same bytes and traps unless
// they unpack unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 20) return 0;
  // Low byte first: 0x34 0x12 gives 4660.
  const int32_t expected = data[0] | (data[1] << 8);
  const int32_t length = static_cast<int32_t>(size - 2);
  // The extra byte keeps the vector non-empty when the expected size is 0.
  std::vector<uint8_t> output(static_cast<size_t>(expected) + 1);
  (void)ByteRunUnpackBytes(data + 2, length, output.data(), expected);

  std::vector<uint8_t> packed(static_cast<size_t>(length) + 1);
  int32_t packedLength = ByteRunPackBytes(data + 2, length, packed.data(), length);
  // A negative pack result is accepted and skips the round trip.
  if (packedLength >= 0) {
    std::vector<uint8_t> round(static_cast<size_t>(length) + 1);
    if (ByteRunUnpackBytes(packed.data(), packedLength, round.data(), length) != length) __builtin_trap();
    if (length > 0 && std::memcmp(round.data(), data + 2, static_cast<size_t>(length)) != 0) __builtin_trap();
  }
  return 0;
}
