#include "plotter/PlotterOptions.h"

#include <mutex>

namespace {

struct tCopies {
  std::mutex Lock;
  tChartWindowOptions30 Options30;
  int32_t Writes[2] = {};  // records 30, 31
};

tCopies& Copies() {
  static tCopies copies;
  return copies;
}

void Count(int32_t record) { ++Copies().Writes[record - 30]; }

}  // namespace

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
  if (record < 30 || record > 31) return 0;
  std::lock_guard<std::mutex> lock(Copies().Lock);
  return Copies().Writes[record - 30];
}
