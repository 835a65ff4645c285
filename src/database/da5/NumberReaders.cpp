/*
 * Turns the stored number and string forms of the chart file into plain C++ values. Each reader
 * takes its bytes from the caller's stream in file order and returns that stream, so reads can be
 * chained. Scaled and packed forms go through a zeroed raw integer first, and the pair readers
 * fill their fields directly. Strings pass the CountFits guard before a buffer is chosen.
 */
#include "database/da5/NumberReaders.h"

#include <cstring>

#include "kernel/Ref.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "kernel/Trace.h"

tSerialize& Read88Fixed(tSerialize& stream, t88Fixed& value) {
  return stream.ReadUInt8(value.Fraction).ReadInt16(value.Integer);
}

tSerialize& Read88FixedAsDouble(tSerialize& stream, double& value) {
  t88Fixed fixed;
  Read88Fixed(stream, fixed);
  value = fixed.AsDouble();
  return stream;
}

tSerialize& Read88Short(tSerialize& stream, float& value) {
  int16_t raw = 0;
  stream.ReadInt16(raw);
  // The sign covers the whole 16-bit value: raw 384 gives 1.5 and raw -384 gives -1.5.
  value = static_cast<float>(raw) / 256.0f;
  return stream;
}

tSerialize& Read248(tSerialize& stream, float& value) {
  int32_t raw = 0;
  stream.ReadInt32(raw);
  value = static_cast<float>(raw) / 256.0f;
  return stream;
}

tSerialize& ReadCompact248(tSerialize& stream, float& value) {
  int32_t raw = 0;
  stream.ReadCompactInt32(raw);
  // The cast to unsigned keeps a raw value with its top bit set positive: -256 is taken as
  // 4294967040 and gives 16777215, not -1.
  value = static_cast<float>(static_cast<uint32_t>(raw)) / 256.0f;
  return stream;
}

tSerialize& Read1616(tSerialize& stream, double& value) {
  int32_t raw = 0;
  stream.ReadInt32(raw);
  value = static_cast<double>(raw) / 65536.0;
  return stream;
}

tSerialize& Read24Bit(tSerialize& stream, int32_t& value) {
  uint8_t bytes[3] = {};
  stream.ReadUInt8(bytes[0]).ReadUInt8(bytes[1]).ReadUInt8(bytes[2]);
  // Lowest byte first and without sign extension: bytes 1, 2, 3 give 0x030201, and three 0xFF
  // bytes give 16777215.
  value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
  return stream;
}

tSerialize& Read40Bit(tSerialize& stream, double& value) {
  uint32_t low = 0;
  uint8_t high = 0;
  stream.ReadUInt32(low).ReadUInt8(high);
  // 4294967296 is 2^32, so high 1 and low 5 give 4294967301; a double holds every 40-bit integer
  // exactly.
  value = static_cast<double>(high) * 4294967296.0 + static_cast<double>(low);
  return stream;
}

tSerialize& ReadInt64Pair(tSerialize& stream, tMercatorPoint& point) {
  return stream.ReadInt32(point.x).ReadInt32(point.y);
}

tSerialize& ReadInt16Pair(tSerialize& stream, tInt16Pair& pair) {
  return stream.ReadInt16(pair.First).ReadInt16(pair.Second);
}

tSerialize& ReadCompactPair(tSerialize& stream, tCompactPair& pair) {
  return stream.ReadCompactInt32(pair.First).ReadCompactInt32(pair.Second);
}

tSerialize& ReadUInt32Pair(tSerialize& stream, tUInt32Pair& pair) {
  return stream.ReadUInt32(pair.First).ReadUInt32(pair.Second);
}

tSerialize& ReadLayerKindEntry(tSerialize& stream, tLayerKindEntry& entry) {
  return stream.ReadUInt16(entry.LayerKind).ReadUInt8(entry.MaximumPass);
}

tSerialize& ReadChartString(tSerialize& stream, tString& text) {
  uint16_t length = 0;
  stream.ReadCompactUInt16(length);
  text.Clear();
  // The text is already cleared, so a refused length leaves it empty, and the check comes before
  // any allocation.
  if (length == 0 || length > kMaxChartStringLength || !CountFits(stream, length, 1)) return stream;
  // Labels are short: most fit the stack buffer.
  uint8_t local[256];
  tRef<uint8_t> heap;
  uint8_t* bytes = local;
  if (length > static_cast<int32_t>(sizeof local)) {
    if (!heap.Create(length)) return stream;
    bytes = heap.Get();
  }
  const int32_t got = stream.ReadBytes(bytes, length);
  // After a short read the tail is zeroed, so the decoding never sees uninitialised stack or heap
  // bytes.
  if (got < length) std::memset(bytes + got, 0, static_cast<size_t>(length - got));
  if (length == 31) bytes[30] &= 0x7F;
  text.AssignCString(reinterpret_cast<const char*>(bytes), length);
  text.UnscrambleChartText();
  return stream;
}

bool CountFits(const tSerialize& stream, int64_t count, int64_t leastSize) {
  // Two negative factors would give a positive product that could pass the comparison, so each is
  // refused by itself.
  if (count < 0 || leastSize < 0) return false;
  // Both factors stay far below 2^31, so the product cannot wrap.
  return count * leastSize <= stream.BytesLeft();
}

bool CheckChartAssertion(bool holds, const char* expression, const char* file) {
  if (!holds) DebugPrint("Assertion failed: %s (%s)", expression, file);
  return holds;
}
