// Feature attribute lists from arbitrary bytes through the descriptions in
// every language: any object and attribute codes, kind bytes, value types,
// values and lists (past the 13 colours and the 32 bytes a value holds),
// described as one feature, as a composed description with its part flags,
// and line by line. Every text must stay within 255 characters.
//
// Input: a flag byte (bit 0 light group, 1-3 the part flags, 4 the extra
// flag), the display unit, then entries of {kind, code u16, type, value u32,
// count, count bytes}.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chartlib/core/NavDescriptions.h"

namespace {

void DescCheck(bool condition) {
  if (!condition) __builtin_trap();
}

void DescCheckText(const char* text) { DescCheck(std::memchr(text, 0, 256) != nullptr); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Orvane;
  if (size < 2) return 0;
  static NavAttributeList list;
  list = NavAttributeList{};
  const uint8_t flags = data[0];
  NavDescribeContext context;
  context.DepthUnit = data[1] & 3;
  list.LightGroup = flags & 1;
  list.SeenLight = flags & 2;
  list.SeenFog = flags & 4;
  list.SeenTopmark = flags & 8;
  size_t at = 2;
  while (at + 9 <= size && list.Count < kNavMaxListEntries) {
    NavValueRecord r;
    const uint8_t kind = data[at];
    const uint16_t code = static_cast<uint16_t>(data[at + 1] | data[at + 2] << 8);
    r.Type = data[at + 3];
    std::memcpy(&r.Value, data + at + 4, 4);
    const size_t count = data[at + 8];
    at += 9;
    for (size_t i = 0; i < count && at < size; ++i, ++at)
      if (i < sizeof r.Bytes) r.Bytes[i] = data[at];
    NavCoreAppendAttribute(list, kind, code, r);
  }
  for (int32_t kind = 0; kind < 5; ++kind) {
    NavTextLanguage language;
    NavCoreSelectTextLanguage(language, kind);
    char text[256];
    bool extra = flags & 16;
    NavCoreDescribeFeature(context, language, list, text, extra, data[1] >> 2);
    DescCheckText(text);
    for (int32_t i = 0; i < list.Count; ++i) {
      NavCoreFormatAttribute(context, language, list, i, (flags & 32) != 0, text);
      DescCheckText(text);
      if (list.Entries[i].Kind == kNavEntryObject) {
        NavCoreObjectText(context, language, list.Entries[i].Code, list, text);
        DescCheckText(text);
      }
    }
  }
  return 0;
}
