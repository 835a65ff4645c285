/*
 * Turns names into checksum keys, digits into numbers and a host file into lines. Key and alpha
 * meet in the layer list, which is searched from the front and so has to be asked with a key made
 * in the same way. The line reader keeps nothing between calls: buffer, fill and position stay
 * with the caller and must be passed back unchanged.
 */
#include "database/da5/LayerNameKeys.h"

#include <climits>

#include "kernel/Checksum.h"
#include "kernel/HostFile.h"
#include "kernel/String.h"

namespace {

constexpr int32_t kKeyedNameLength = 31;

bool IsLineBreak(uint8_t b) { return b == '\n' || b == '\r'; }
bool IsBlank(uint8_t b) { return b == ' ' || b == '\t'; }

tLayerList LayerList;

}  // namespace

bool tLayerList::Add(const tLayerAlpha& entry) {
  // Searched before the capacity test, so a key already present succeeds even when the list is
  // full.
  for (int32_t i = 0; i < Count; ++i)
    if (Entries[i].Key == entry.Key) return true;
  if (Count >= kCapacity) return false;
  Entries[Count++] = entry;
  return true;
}

int32_t tLayerList::AlphaOf(uint32_t key, int32_t fallback) const {
  for (int32_t i = 0; i < Count; ++i)
    if (Entries[i].Key == key) return Entries[i].Alpha;
  return fallback;
}

tLayerList& GetLayerList() { return LayerList; }

void MakeLayerNameKey(const char* text, uint32_t& key) {
  tString name(text != nullptr ? text : "");
  while (name.Length() < kKeyedNameLength) name.AppendChar(' ');
  tCharRef utf8 = name.ToUtf8();
  const int32_t length = utf8.Length();
  const int32_t last = name.Length() - 1;
  // For an ASCII name this is the final byte, whose bit 7 is already clear, so only other names
  // are changed here.
  if (last >= 0 && last < length) utf8.Data()[last] = static_cast<char>(utf8.Data()[last] & 0x7F);
  const uint32_t crc = Crc16(utf8.Get(), length);
  const uint32_t sum = ByteSum16(utf8.Get(), length) & 0xFFFF;
  key = (crc << 16) | sum;
}

void ParseLayerAlpha(const char* text, tLayerAlpha& record) {
  const char* p = text != nullptr ? text : "";
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Holding at 2147483648 lets a negative number reach INT32_MIN exactly, while a positive one
    // is cut to INT32_MAX below.
    if (value > INT32_MAX) value = static_cast<int64_t>(INT32_MAX) + 1;  // held, never wraps
  }
  value = negative ? -value : value;
  record.Alpha =
      static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value));
}

int32_t SplitNumberPrefix(tString& text) {
  // Parsed first, because both branches below remove the digits from the text.
  const int32_t number = text.ParseInteger();
  const int32_t tilde = text.Find(MakeUnit('~'));
  if (tilde >= 1)
    text.Delete(0, tilde);
  else
    text.Clear();
  return number;
}

uint8_t ReadTextLine(char* line, int32_t capacity, int32_t hostHandle, tRef<uint8_t>& buffer, int32_t& filled,
                     int32_t& position) {
  int32_t i = 0;
  bool endOfFile = false;
  while (i < capacity) {
    if (position >= filled) {
      if (buffer.IsEmpty() && !buffer.Create(kTextLineBufferSize)) {
        endOfFile = true;
        break;
      }
      const int32_t got = PosixRead(hostHandle, buffer.Get(), kTextLineBufferSize);
      // A failed read counts as the end of the file.
      filled = got > 0 ? got : 0;
      position = 0;
      if (filled == 0) {
        endOfFile = true;
        break;
      }
    }
    const uint8_t b = buffer[position++];
    if (IsLineBreak(b)) {
      // A break ends the line only once it has text, so the second half of a CR LF pair is skipped
      // by the next call.
      if (i > 0) break;
      continue;
    }
    if (i == 0 && IsBlank(b)) continue;
    line[i++] = static_cast<char>(b);
  }
  line[i < 0 ? 0 : i] = 0;
  // A last line without a line break is still a line; the end comes next.
  return endOfFile && i == 0 ? 1 : 0;
}
