#pragma once
// The tide data of a DA5 chart library, as the tide-data offset of the
// atlas header points at it: five counted tables of fixed-size records (tide
// stations, tide harmonic records, current stations, current harmonic
// records, year records). Fixed-point values are rounded to the nearest
// step. For the tests, the fuzz seeds and the demo library.

#include <cstdint>
#include <utility>
#include <vector>

#include "da5/DA5Bytes.h"

// A 15-byte tide station record.
struct tDA5TideStation {
  uint8_t Kind = 1;  // 1 a reference station, else subordinate
  int8_t HighHours = 0, HighMinutes = 0, LowHours = 0, LowMinutes = 0;
  double HighFactor = 1, HighOffset = 0, LowFactor = 1, LowOffset = 0;  // 8.8
  uint16_t Harmonics = 0;                                               // the harmonic record's number
};

// A 1001-byte tide harmonic record: datum in feet, (amplitude in feet, phase
// in radians) of slots 0, 1, ...
struct tDA5TideHarmonics {
  int16_t Word = 0;
  double Datum = 0;
  std::vector<std::pair<double, double>> Constituents;
  // The constituent count written before the pairs; -1 writes the pairs'
  // number (a test writes a count the record does not carry).
  int32_t Count = -1;
};

// A 1029-byte year record: (node factor, equilibrium argument in radians)
// of slot 0, 1, ... (128 of them in a sound record).
struct tDA5YearRecord {
  uint16_t Year = 2024;
  uint8_t Flag = 1;
  std::vector<std::pair<double, double>> Pairs;
};

// A 19-byte current station record.
struct tDA5CurrentStation {
  uint8_t Kind = 1;  // 1 a reference station, else subordinate
  // Hours and minutes of flood begins, maximum flood, ebb begins, maximum ebb.
  int8_t Differences[8] = {};
  double FloodFactor = 1, EbbFactor = 1;  // 8.8
  uint16_t FloodDirection = 0, EbbDirection = 180;
  uint16_t Harmonics = 0;  // the harmonic record's number
};

// A 609-byte current harmonic record: (amplitude, phase in radians) of
// slots 0 to 36 of the first component, then of the second (37 pairs for
// one axis, 74 for two).
struct tDA5CurrentHarmonics {
  uint16_t Word = 0;
  uint8_t Kind = 0;      // 1: the sum is reported as its signed root
  uint8_t AxisMode = 0;  // 0 one axis; 2 turned by the flood direction; else as given
  uint16_t FloodDirection = 0, EbbDirection = 180;
  double Datum = 0, Axis2Datum = 0;  // 16.16
  std::vector<std::pair<double, double>> Pairs;
  // The pair count written (-1: the pairs' number); a test writes fewer
  // pairs than the axis mode needs with Pairs alone.
  int32_t Count = -1;
};

struct tDA5TideBlock {
  std::vector<tDA5TideStation> Stations;
  std::vector<tDA5TideHarmonics> Harmonics;
  std::vector<tDA5CurrentStation> CurrentStations;
  std::vector<tDA5CurrentHarmonics> CurrentHarmonics;
  std::vector<tDA5YearRecord> Years;
};

inline constexpr int32_t kDA5TideRecordSizes[5] = {15, 1001, 19, 609, 1029};

tDA5Bytes WriteTideBlock(const tDA5TideBlock& block);
// The block behind headBytes zero bytes in a file in memory, its descriptor
// (the caller closes it), or -1.
int WriteTideBlockToMemory(const tDA5TideBlock& block, size_t headBytes);

// Year records with node factor 1 and the equilibrium arguments at the
// year's start of the five main constituents (M2, S2, N2, K1, O1; every
// other slot factor 1, argument 0), from the mean longitudes of moon, sun
// and lunar perigee; for invented stations that should still turn with the
// moon's phases from year to year.
std::vector<tDA5YearRecord> MakeSimpleYearRecords(int32_t firstYear, int32_t count);
