#pragma once
// The plotter's option records that the leaving of demo mode touches: the
// user-data layer flags 31 and the chart window options 30 (slot 0). Record
// 32 is the plotter proxy's (PackagePlotter.h).
//
// LEAST VERSION: the records are kept in memory with plain defaults and
// every write is counted, until the plotter is built here with their
// fields, defaults and store. Any task; the copies have a lock of their own.

#include <cstdint>

inline constexpr int32_t kChartWindowOptions30Size = 16;

struct tChartWindowOptions30 {
  uint8_t Bytes[kChartWindowOptions30Size] = {};
};

void WritePlotterOptions31(int16_t slot, const uint8_t (&flags)[9]);
void ReadChartWindowOptions30(int16_t slot, tChartWindowOptions30& record);
void WriteChartWindowOptions30(int16_t slot, const tChartWindowOptions30& record);
// Writes of record 30 or 31 so far (tests).
int32_t PlotterOptionsWrites(int32_t record);
