#include "chartlib/core/NavStream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "chartlib/NavChartCache.h"

namespace Orvane {

void NavStreamInit(NavRecordStream& s, int32_t slot, uint32_t position) {
  s.Slot = slot;
  s.Position = position;
  s.Channel = 0;
}

int32_t NavStreamReadTag(NavRecordStream& s) {
  s.Tag = static_cast<uint16_t>(NavStreamGetU16(s));
  switch ((s.Tag >> 6) & 3) {
    case 0:
      s.LengthSize = 1;
      s.Length = NavStreamGetByte(s);
      break;
    case 1:
      s.LengthSize = 2;
      s.Length = NavStreamGetU16(s);
      break;
    default:
      s.LengthSize = 4;
      s.Length = NavStreamGetU32(s);
      break;
  }
  s.DataStart = s.Position;
  s.DataEnd = s.DataStart + s.Length;  // may wrap: NavStreamRecordOutside
  return s.Tag & 0x3F;
}

int32_t NavStreamNextTag(NavRecordStream& s) {
  s.Position = s.DataEnd;
  return NavStreamReadTag(s);
}

uint32_t NavStreamComponentBytes(int32_t slot) {
  const NavFileSlot* s = NavChartCache::Instance().SlotOrNull(slot);
  if (s == nullptr) return 0;
  const uint32_t fileBytes = s->File != nullptr ? s->File->Size() : 0;
  const uint32_t windowBytes = s->WindowSize > 0 ? static_cast<uint32_t>(s->WindowSize) : 0;
  return std::max(fileBytes, windowBytes);
}

int32_t NavStreamSeekRecord(NavRecordStream& s, int32_t wanted) {
  const uint32_t bytes = NavStreamComponentBytes(s.Slot);
  // The record at a position always leads to the same next one, so a walk
  // back at a position it passed goes round for ever without finding
  // anything new: it is caught by comparing each position with one kept
  // at steps that double, long before the bound of the component's bytes
  // (a large file's links to an earlier record would otherwise cost a walk
  // in proportion to its size).
  uint32_t kept = s.Position;
  uint32_t lap = 0;
  uint32_t laps = 1;
  for (uint32_t step = 0; step <= bytes / 3; ++step) {
    const int32_t code = NavStreamReadTag(s);
    if (NavStreamRecordOutside(s, bytes)) return kNavRecordMissing;
    if (code == wanted && (s.Tag & kNavHeadFlag) != 0) return code;
    if (code != kNavLinkCode) {
      s.Position = s.DataEnd;
    } else {
      const uint32_t target = NavStreamGetU32(s);
      if (target == kNavLinkEnd) return 0;
      s.Position = target;
    }
    if (s.Position == kept) return kNavRecordMissing;
    if (++lap == laps) {
      kept = s.Position;
      laps *= 2;
      lap = 0;
    }
  }
  return kNavRecordMissing;
}

uint32_t NavStreamSkipCounted(NavRecordStream& s) {
  const uint32_t n = NavStreamGetU16(s);
  s.Position += n;
  return n;
}

uint32_t NavPagedGetByte(NavPagedStream& s) {
  return NavChartCache::Instance().ReadBytePaged(s.Slot, s.Position);
}

uint32_t NavPagedGetU16(NavPagedStream& s) {
  const uint32_t low = NavPagedGetByte(s);
  return low | NavPagedGetByte(s) << 8;
}

uint32_t NavPagedGetU32(NavPagedStream& s) {
  const uint32_t low = NavPagedGetU16(s);
  return low | NavPagedGetU16(s) << 16;
}

int32_t NavMemGetByte(NavByteCursor& c) { return static_cast<int8_t>(*c.At++); }

int32_t NavMemGetU16(NavByteCursor& c) {
  const int32_t low = *c.At++;
  return low + 256 * static_cast<int8_t>(*c.At++);
}

uint32_t NavMemGetU32(NavByteCursor& c) {
  uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) value |= static_cast<uint32_t>(*c.At++) << shift;
  return value;
}

float NavMemGetFloat(NavByteCursor& c) {
  const uint32_t b0 = *c.At++, b1 = *c.At++, b2 = *c.At++, b3 = *c.At++;
  const bool negative = (b3 & 0x80) != 0;
  const int32_t exponent = static_cast<int32_t>((b3 & 0x7F) * 2 + (b2 >> 7));
  const uint32_t mantissa = (b2 & 0x7F) << 16 | b1 << 8 | b0;
  const int32_t d = exponent > 127 ? exponent - 127 : 127 - exponent;
  if (d > 32) {
    // Beyond 2^±32 the stored value is refused: zero for exponent 0, else
    // the all-ones NaN, so neither denormals nor infinities come out.
    return exponent == 0 ? 0.0f : std::bit_cast<float>(0xFFFFFFFFu);
  }
  const double scale = std::ldexp(1.0, exponent < 127 ? -d : d);
  const double value = (1.0 + mantissa * 0x1p-23) * scale;
  return static_cast<float>(negative ? -value : value);
}

}  // namespace Orvane
