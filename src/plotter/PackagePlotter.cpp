#include "plotter/PackagePlotter.h"

#include <algorithm>
#include <mutex>

namespace {
constexpr int32_t kPostWaitMs = 1000;
constexpr int32_t kChartInstances = 4;

struct tPlotterSettings {
  std::mutex Lock;
  tPlotterOptions32 Options32[kChartInstances];
  int32_t Options32Writes = 0;
};

tPlotterSettings& Settings() {
  static tPlotterSettings* settings = new tPlotterSettings;  // lives to the end of the process
  return *settings;
}
}  // namespace

int tPackagePlotter::RequestFrame(const tFrameRequest& frame, tMailAddress reply) {
  tRef<tMsgPLRequestFrame> message = tRef<tMsgPLRequestFrame>::New(frame, reply);
  if (!message) return kMailNoDestination;
  return Send(tMessageRef(std::move(message)), kPostWaitMs);
}

void tPackagePlotter::ReadOptions31(int16_t slot, uint8_t (&flags)[kOptions31Size]) {
  std::fill(std::begin(flags), std::end(flags), uint8_t(0));
}

void tPackagePlotter::ReadOptions32(int32_t instance, tPlotterOptions32& record) {
  record = tPlotterOptions32{};
  if (instance < 0 || instance >= kChartInstances) return;
  std::lock_guard<std::mutex> hold(Settings().Lock);
  record = Settings().Options32[instance];
}

void tPackagePlotter::WriteOptions32(int32_t instance, const tPlotterOptions32& record) {
  if (instance < 0 || instance >= kChartInstances) return;
  std::lock_guard<std::mutex> hold(Settings().Lock);
  Settings().Options32[instance] = record;
  ++Settings().Options32Writes;
}

int32_t tPackagePlotter::Options32Writes() {
  std::lock_guard<std::mutex> hold(Settings().Lock);
  return Settings().Options32Writes;
}

int32_t tPlotterOptions32::Value(int32_t index) const {
  uint32_t value = 0;
  for (int32_t i = 3; i >= 0; --i) value = (value << 8) | Bytes[index * 4 + i];
  return int32_t(value);
}

void tPlotterOptions32::SetValue(int32_t index, int32_t value) {
  for (int32_t i = 0; i < 4; ++i) Bytes[index * 4 + i] = uint8_t(uint32_t(value) >> (8 * i));
}
