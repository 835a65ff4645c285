#include "sonarpages/SonarPageOptions.h"

#include <mutex>

namespace {
constexpr int32_t kPageCount = 4;
std::mutex Lock;
tSonarPageOptions Records[kPageCount];
}  // namespace

bool ReadSonarPageOptions(int32_t index, tSonarPageOptions& record) {
  if (index < 0 || index >= kPageCount) return false;
  std::lock_guard<std::mutex> hold(Lock);
  record = Records[index];
  return true;
}

bool WriteSonarPageOptions(int32_t index, const tSonarPageOptions& record) {
  if (index < 0 || index >= kPageCount) return false;
  std::lock_guard<std::mutex> hold(Lock);
  Records[index] = record;
  return true;
}
