// Outside XML (GPX and LOC files, chart render settings, overlays) through
// the reader, walked against a nested table and without one.

#include <cstddef>
#include <cstdint>

#include "kernel/XmlReader.h"

namespace {

void* Take(const char* text, void* context) {
  (void)ParseLongPair(text);
  (void)ParseLongTriple(text);
  return context;
}
void End(void*) {}

const tXmlElement kLeaves[] = {
    {"lat", nullptr, Take, nullptr},      {"lon", nullptr, Take, nullptr},
    {"name", nullptr, Take, nullptr},     {"ele", nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
// The rows mix set and null callbacks: "wpt" has both, "rtept" only End and "anglerange" only
// Take, so the reader has to cope with each being absent.
const tXmlElement kMiddle[] = {
    {"wpt", kLeaves, Take, End},
    {"rtept", kLeaves, nullptr, End},
    {"anglerange", nullptr, Take, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
const tXmlElement kRoot[] = {
    {"gpx", kMiddle, Take, End},
    {"rte", kMiddle, Take, End},
    {"anglerange", nullptr, Take, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

void Progress(int32_t percent, void*) {
  if (percent < 0 || percent > 100) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The shift binds tighter than the comparison, so the limit is 1048576 bytes. Longer input is
  // cut there, not refused.
  const int32_t length = size > 1 << 20 ? 1 << 20 : static_cast<int32_t>(size);
  // The cast gives both list entries one pointer type; a bare nullptr would not compile here.
  for (const tXmlElement* table : {kRoot, static_cast<const tXmlElement*>(nullptr)}) {
    tXmlReader reader;
    if (reader.OpenBuffer(data, length)) reader.Parse(table, nullptr, Progress, nullptr);
    // The depth must be back at 0 even when the input was refused or ended with elements still
    // open.
    if (reader.Depth() != 0) __builtin_trap();
    reader.Close();
  }
  return 0;
}
