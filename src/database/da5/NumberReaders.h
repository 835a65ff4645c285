#pragma once
// The number encodings of the DA5 chart file and the chart string, each with
// a reader of its own, and the two guards every reader of chart data uses:
// a count is taken only when its elements can still be in the stream, and an
// index is checked before an element is touched.
//
// Thread ownership: plain functions on the caller's stream.

#include <cstdint>

#include "kernel/MercatorPoint.h"

class tSerialize;
class tString;

// The longest chart string; longer (and empty) lengths read as empty.
inline constexpr int32_t kMaxChartStringLength = 19999;

// 8.8 fixed point as stored: uint8 fraction, then int16 integer.
struct t88Fixed {
  int16_t Integer = 0;
  uint8_t Fraction = 0;

  float AsFloat() const { return static_cast<float>(Integer) + static_cast<float>(Fraction) / 256.0f; }
  double AsDouble() const { return static_cast<double>(Integer) + static_cast<double>(Fraction) / 256.0; }
  int32_t AsInteger() const { return static_cast<int32_t>(static_cast<uint32_t>(Integer) << 8) | Fraction; }
};

struct tInt16Pair {
  int16_t First = 0;
  int16_t Second = 0;
};

struct tCompactPair {
  int32_t First = 0;
  int32_t Second = 0;
};

struct tUInt32Pair {
  uint32_t First = 0;
  uint32_t Second = 0;
};

struct tDoublePair {
  double First = 0;
  double Second = 0;
};

// One layer kind of a block and the last pass that draws it.
struct tLayerKindEntry {
  uint16_t LayerKind = 0;
  uint8_t MaximumPass = 0;
};

tSerialize& Read88Fixed(tSerialize& stream, t88Fixed& value);
// The 8.8 fixed form read as a double (the attribute values below version 12).
tSerialize& Read88FixedAsDouble(tSerialize& stream, double& value);
tSerialize& Read88Short(tSerialize& stream, float& value);
tSerialize& Read248(tSerialize& stream, float& value);
tSerialize& ReadCompact248(tSerialize& stream, float& value);
tSerialize& Read1616(tSerialize& stream, double& value);
tSerialize& Read24Bit(tSerialize& stream, int32_t& value);
tSerialize& Read40Bit(tSerialize& stream, double& value);
// Easting first in the file, northing first in memory.
tSerialize& ReadInt64Pair(tSerialize& stream, tMercatorPoint& point);
tSerialize& ReadInt16Pair(tSerialize& stream, tInt16Pair& pair);
tSerialize& ReadCompactPair(tSerialize& stream, tCompactPair& pair);
tSerialize& ReadUInt32Pair(tSerialize& stream, tUInt32Pair& pair);
tSerialize& ReadLayerKindEntry(tSerialize& stream, tLayerKindEntry& entry);

// A compact 16-bit byte length, then that many bytes of UTF-8, decoded and
// passed through the chart-text decoding. A length of 0, above 19999 or
// beyond what the stream still holds reads as an empty text and consumes no
// bytes after the length.
tSerialize& ReadChartString(tSerialize& stream, tString& text);

// True when count elements of at least leastSize bytes each can still be in
// the stream (file or record); a count that fails is unallocatable.
bool CountFits(const tSerialize& stream, int64_t count, int64_t leastSize);

// The chart code's index assertion: false, with a trace line that carries
// the expression and the source file, when the check failed. Callers then
// touch nothing and go on with a neutral value.
bool CheckChartAssertion(bool holds, const char* expression, const char* file);
#define DA5_ASSERT(condition) CheckChartAssertion((condition), #condition, __FILE__)
