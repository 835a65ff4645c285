// The sonar configuration file as a card may hold it: any bytes parse
// without reading past the 127 that count, and the values stay the
// defaults unless a line sets them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "events/StorageWatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy exactly as long as the input, so that any read past it is caught.
  std::vector<char> text(data, data + size);
  tSonarConfig config;
  ParseSonarConfig(text.data(), int32_t(text.size()), config);
  const bool mentionsConventional = size > 0 && std::memchr(text.data(), 'c', size) != nullptr;
  if (!mentionsConventional && config.Conventional != 60) __builtin_trap();
  return 0;
}
