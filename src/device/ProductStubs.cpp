/*
 * Answers most queries with constants. The exceptions are five sonar tuning values, held in memory
 * for the life of the process, a delay that polls the millisecond clock, and a trace of errno.
 */
#include "device/ProductStubs.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "kernel/Trace.h"
#include "platform/Clock.h"

namespace {
// Indexed by channel. Each value stands alone, so relaxed atomics are enough.
std::atomic<int16_t> SonarTuning[5] = {46, 270, 80, 30, 14};
}

const char* GetVersionText() { return "2.0"; }
const char* GetVersionMajorText() { return "2"; }
const char* GetVersionStageText() { return "dev"; }
const char* GetVersionBuildText() { return "0"; }
const char* GetBuildLabel() { return "LN594E"; }

const char* GetFixedIdText() {
  // A caller copies 40 bytes from it: the zeros behind the text keep that
  // copy inside the array.
  static const char kText[48] = "000000000000000000000000000000\n";
  return kText;
}

void GetSonarTestLevels(int32_t* first, int32_t* second, int32_t* third) {
  // Each pointer may be null on its own.
  if (first != nullptr) *first = 66;
  if (second != nullptr) *second = 66;
  if (third != nullptr) *third = 66;
}

void GetSonarTestDefaults(tSonarTestDefault* records) {
  if (records == nullptr) return;
  // The caller's array must have room for kSonarTestDefaultCount records.
  for (int32_t i = 0; i < kSonarTestDefaultCount; ++i) records[i] = {100, 80, 40};
}

void GetSonarChannelLimits(int32_t channel, int32_t* low, int32_t* high) {
  // The limits are the same for every channel, and the number is not checked.
  if (low != nullptr) *low = 1;
  if (high != nullptr) *high = 254;
}

int16_t SonarTuningValue(int32_t channel) {
  if (channel < 0 || channel >= 5) return 0;
  return SonarTuning[channel].load(std::memory_order_relaxed);
}

void SetSonarTuningValue(int32_t channel, int16_t value) {
  if (channel < 0 || channel >= 5) return;
  SonarTuning[channel].store(value, std::memory_order_relaxed);
}

bool SerialPortTestFailed0() { return false; }
bool SerialPortTestFailed1() { return true; }
bool SerialPortTestFailed2() { return false; }
bool TestsPlatformFlag() { return true; }
bool PlatformPowerQuery() { return true; }

void DelayMicroseconds(uint32_t microseconds) {
  uint32_t last = MonotonicMilliseconds();
  uint64_t elapsed = 0;
  // Counts whole clock ticks: 1500 microseconds end at the second tick, since 1000 is too little
  // and 2000 enough. Zero returns at once. The 64-bit count keeps the product from overflowing.
  while (elapsed * 1000 < microseconds) {
    uint32_t now = MonotonicMilliseconds();
    elapsed += now - last;  // unsigned difference survives the wrap
    last = now;
  }
}

void PlatformKeepAlive() {}
void SonarChannelHook(int32_t first, int32_t second) {}
void NmeaTestHook(int32_t first, int32_t second) {}

void TraceLastError() {
  // Copied first, before another call can change errno.
  int error = errno;
  DebugPrint("%s", std::strerror(error));
}
