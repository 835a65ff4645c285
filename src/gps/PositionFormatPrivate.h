#pragma once
// What the position-text formatter and parser share beyond the public
// interface (gps/PositionFormat.h): the context's datum row, the chart
// offset set-up, the degree sign and the national grids' letters.

#include <cstdint>

class tString;
struct tPositionFormat;

// The context's datum row, WGS 84 when it lies outside the table.
int32_t PositionDatumRow(const tPositionFormat& context);
// A scale is set and the reference point lies on the chart.
bool ChartReferenceUsable(const tPositionFormat& context);
// Inches or centimetres per metre.
double ChartOffsetFactor(const tPositionFormat& context);
tString DegreeSign(const tPositionFormat& context);

// The 100 km squares of the British and Irish grids, five to a row from
// the south-west.
inline constexpr char kGridLetters[] = "VWXYZQRSTULMNOPFGHJKABCDE";
inline constexpr int32_t kGridLetterCount = 25;
