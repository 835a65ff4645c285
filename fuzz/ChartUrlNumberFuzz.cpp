// Feature URL texts and the chart library's decimal reader: any bytes as a
// URL, its values read back as numbers. A URL that parsed writes a text
// that parses again to the same text, and every reader stays in bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chartlib/NavPositions.h"
#include "chartlib/NavURL.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  Orvane::NavXF2URL url;
  if (url.Parse(text)) {
    const std::string written = url.GetText();
    Orvane::NavURL again;
    Check(again.Parse(written));
    Check(again.GetText() == written);
    Check(again.Size() == url.Size());
    const Orvane::NavXF2Offsets offsets = url.GetOffsets();
    const int32_t values[] = {url.GetCategory(), url.GetCode(),   url.GetFileId(), url.GetDeviceId(),
                              offsets.Layer,     offsets.Feature, offsets.Entry};
    volatile uint32_t sink = 0;
    for (int32_t value : values) sink = sink + static_cast<uint32_t>(value);
    (void)sink;
    volatile double number = Orvane::NavParseNumber(url.GetFileName().c_str());
    (void)number;
  } else {
    Check(url.Size() == 0);
  }

  // The whole input as one decimal text (up to its first 0 byte), and a
  // bounded copy of it.
  volatile double number = Orvane::NavParseNumber(text.c_str());
  (void)number;
  const int32_t n = size > 0 ? data[0] % 64 : 0;
  char copy[65] = {};
  Orvane::NavCopyText(copy, text.c_str(), n);
  Check(std::string_view(copy).size() <= static_cast<size_t>(n));
  return 0;
}
