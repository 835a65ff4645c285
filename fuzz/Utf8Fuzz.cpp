// Outside 8-bit text through the UTF-8 decoder, then back out and through
// the parsers that read numbers and times typed or received as text.

#include <cstddef>
#include <cstdint>
#include <cstring>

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
