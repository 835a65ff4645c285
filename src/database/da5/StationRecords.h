#pragma once
// The tide and current station records of the DA5 chart file and their value
// tables (read by the tide layer and the tide and current searches).
//
// Thread ownership: plain functions on the caller's stream.

#include <cstdint>

#include "database/da5/CountedArrays.h"
#include "database/da5/NumberReaders.h"

class tSerialize;

// The station records as the file lays them out; the prediction engines
// keep their own in-memory records (tides/TideEngine.h).
struct tTideStationFileRecord {
  uint8_t Kind = 0;
  int8_t Bytes[4] = {};
  float Values[4] = {};
  uint16_t ValueTable = 0;
};

struct tCurrentStationFileRecord {
  uint8_t Kind = 0;
  int8_t Bytes[8] = {};
  float Values[2] = {};
  uint16_t Words[3] = {};
};

// Pairs of 16.16 values kept as pairs of doubles.
struct tDoubleArray {
  tCountedArray<tDoublePair> Pairs;

  // Pair n; an absent array, or n outside it, reads as zeros.
  tDoublePair At(int32_t n) const;
  // The pair itself, or null (traced) outside the array.
  tDoublePair* AtOwned(int32_t n) const;
};

struct tStationValueTable {
  uint16_t Year = 0;
  uint8_t Flag = 0;
  tDoubleArray Values;
};

struct tTideValueTable {
  uint16_t First = 0;
  double Datum = 0;
  uint16_t Second = 0;
  tDoubleArray Values;
};

struct tCurrentValueTable {
  uint16_t First = 0;
  uint8_t Byte1 = 0;
  uint8_t Byte2 = 0;
  uint16_t Second = 0;
  uint16_t Third = 0;
  double Value1 = 0;
  double Value2 = 0;
  tDoubleArray Values;
};

tSerialize& ReadTideStationRecord(tSerialize& stream, tTideStationFileRecord& record);
tSerialize& ReadCurrentStationRecord(tSerialize& stream, tCurrentStationFileRecord& record);
tSerialize& ReadStationValueTable(tSerialize& stream, tStationValueTable& table);
tSerialize& ReadTideValueTable(tSerialize& stream, tTideValueTable& table);
tSerialize& ReadCurrentValueTable(tSerialize& stream, tCurrentValueTable& table);
