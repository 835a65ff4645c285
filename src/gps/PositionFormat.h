#pragma once
// The least of the GPS package's position texts that the data-value layer
// needs, until position formatting is built here: the position-format
// settings (record 17), the formatting context and FormatPosition for the
// latitude/longitude kinds 0 to 2. Other kinds show their blank template.
// Re-entrant; the context belongs to its caller.

#include <cstdint>

#include "kernel/MercatorPoint.h"

class tString;
struct tLatLon;

// Settings record 17 in memory.
struct tPositionFormatSettings {
  int32_t Kind = 1;
  int32_t SecondValue = 3;
  int32_t DatumRow = 0;
  tMercatorPoint Reference{};
  int32_t Scale = 0;
  uint16_t LoranChain = 9610;
  char FirstSecondary = 'X';
  char SecondSecondary = 'Y';
};

// The context a position is formatted in.
struct tPositionFormat {
  int32_t Kind = 1;
  int32_t GridIndex = 0;
  int32_t DatumRow = 0;
  tMercatorPoint Reference{};
  int32_t Scale = 0;
  int32_t OffsetUnit = 0;
  int16_t LoranChain = 9610;
  char FirstSecondary = 'X';
  char SecondSecondary = 'Y';
  int32_t Language = 0;
};

inline constexpr int32_t kSelectedPositionFormat = 18;

// Reads record 17; the defaults when it is missing or short.
void ReadPositionFormatSettings(tPositionFormatSettings& settings);
// Up to three lines of a position (radians) in kind (18: the context's).
// 0 when shown, 1 when the blank template stands in.
int32_t FormatPosition(tPositionFormat& context, const tLatLon& position, tString& line1, tString& line2,
                       tString& line3, uint8_t& flag, int32_t width, int32_t kind);
