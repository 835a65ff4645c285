// Outside 8-bit text through the UTF-8 decoder, then back out and through
// the parsers that read numbers and times typed or received as text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/DateTime.h"
#include "kernel/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t length = size > 40000 ? 40000 : static_cast<int32_t>(size);
  tString text(reinterpret_cast<const char*>(data), length);
  const tCharRef utf8 = text.ToUtf8();
  // Encoding what was decoded and decoding it again gives the same units,
  // unless a zero unit ended the encoded text or a U+FFFF was dropped.
  tString again(utf8);
  if (text.Find(0) < 0 && text.Find(0xFFFF) < 0 && !again.Equals(text)) __builtin_trap();
  // Only a plain byte decodes to an ASCII character (card file names become
  // paths: no overlong or broken form may read as '.', '/' or a zero).
  if (length > 0) {
    std::vector<tUnit> units(static_cast<size_t>(length));
    const int32_t n = tString::Utf8ToUnits(units.data(), data, length);
    size_t plain[128] = {}, decoded[128] = {};
    for (int32_t i = 0; i < length; ++i)
      if (data[i] < 128) ++plain[data[i]];
    for (int32_t i = 0; i < n; ++i)
      if (UnitCode(units[size_t(i)]) < 128) ++decoded[UnitCode(units[size_t(i)])];
    for (int c = 0; c < 128; ++c)
      if (c != 0x1F && plain[c] != decoded[c]) __builtin_trap();
  }
  (void)text.ParseInteger();
  (void)text.ToDouble();
  tDateTime t;
  (void)t.ParseTime(text, data != nullptr && size > 0 ? data[0] % 4 : 0);
  tString upper(text);
  upper.ToUpper();
  upper.CapitalizeWords();
  (void)text.CompareNatural(upper);
  (void)text.Compare(upper, 32767, true);
  return 0;
}
