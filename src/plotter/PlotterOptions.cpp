#include "plotter/PlotterOptions.h"

#include <mutex>

namespace {

struct tCopies {
  std::mutex Lock;
  tPlotterOptions32 Options32;
  tChartWindowOptions30 Options30;
  int32_t Writes[3] = {};  // records 30, 31, 32
};

tCopies& Copies() {
  static tCopies copies;
  return copies;
}

void Count(int32_t record) { ++Copies().Writes[record - 30]; }

}  // namespace

void ReadPlotterOptions32(tPlotterOptions32& record) {
  std::lock_guard<std::mutex> lock(Copies().Lock);
  record = Copies().Options32;
}

void WritePlotterOptions32(const tPlotterOptions32& record) {
  std::lock_guard<std::mutex> lock(Copies().Lock);
  Copies().Options32 = record;
  Count(32);
}

void WritePlotterOptions31(int16_t, const uint8_t (&)[9]) {
  std::lock_guard<std::mutex> lock(Copies().Lock);
  Count(31);
}

void ReadChartWindowOptions30(int16_t, tChartWindowOptions30& record) {
  std::lock_guard<std::mutex> lock(Copies().Lock);
  record = Copies().Options30;
}

void WriteChartWindowOptions30(int16_t, const tChartWindowOptions30& record) {
  std::lock_guard<std::mutex> lock(Copies().Lock);
  Copies().Options30 = record;
  Count(30);
}

int32_t PlotterOptionsWrites(int32_t record) {
  if (record < 30 || record > 32) return 0;
  std::lock_guard<std::mutex> lock(Copies().Lock);
  return Copies().Writes[record - 30];
}
