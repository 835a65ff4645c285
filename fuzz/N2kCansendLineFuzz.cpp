// The bus program's input lines (cansend form) on arbitrary text: a line
// that reads as a frame comes back the same from its candump log line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CandumpLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tHubFrame frame;
  std::string why;
  if (!ParseCansendLine(text, frame, why)) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (frame.Length > 8 || frame.Identifier > 0x1FFFFFFF) std::abort();
  const std::string line = FormatCandumpLine(1, "hub0", frame);
  tHubFrame again;
  if (!ParseCansendLine(line.substr(line.rfind(' ') + 1), again, why)) std::abort();
  if (again.Identifier != frame.Identifier || again.Length != frame.Length ||
      std::memcmp(again.Data, frame.Data, frame.Length) != 0)
    std::abort();
  return 0;
}
