/*
 * Holds two in-memory tables with one record per chart view instance and hands them out as whole
 * copies. Both tables share one mutex, taken for a single call only and not across a get and the
 * put that follows it.
 */
#include "chartpages/MapSettings.h"

#include <mutex>

namespace {
std::mutex Lock;
tMapSettings Records[kChartViewInstances];
}  // namespace

bool GetMapSettings(int32_t instance, tMapSettings& record) {
  // A refused instance leaves the caller's record as it was, so test the result before using it.
  if (instance < 0 || instance >= kChartViewInstances) return false;
  std::lock_guard<std::mutex> hold(Lock);
  record = Records[instance];
  return true;
}

bool PutMapSettings(int32_t instance, const tMapSettings& record) {
  if (instance < 0 || instance >= kChartViewInstances) return false;
  std::lock_guard<std::mutex> hold(Lock);
  Records[instance] = record;
  return true;
}

namespace {
tChartWindowOptions WindowOptions[kChartViewInstances];
}  // namespace

bool GetChartWindowOptions(int32_t instance, tChartWindowOptions& record) {
  if (instance < 0 || instance >= kChartViewInstances) return false;
  std::lock_guard<std::mutex> hold(Lock);
  record = WindowOptions[instance];
  return true;
}

bool PutChartWindowOptions(int32_t instance, const tChartWindowOptions& record) {
  if (instance < 0 || instance >= kChartViewInstances) return false;
  std::lock_guard<std::mutex> hold(Lock);
  WindowOptions[instance] = record;
  return true;
}
