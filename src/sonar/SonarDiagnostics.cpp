/*
 * Keeps one process-wide copy of the sonar figures behind a single mutex. Each getter and setter
 * copies a whole record under the lock, so a reader gets one complete write and not a mix of two.
 * Two calls in a row are separate, though, and another task may write between them.
 */
#include "sonar/SonarDiagnostics.h"

#include <mutex>

namespace {
struct tSonarDiagnosticsState {
  std::mutex Mutex;
  tSonarNoiseFigures Noise[kSonarDiagnosticChannels];
  float Blocks[kSonarDiagnosticChannels][kSonarDiagnosticValues] = {};
  tSonarDebugValues Debug;
};
tSonarDiagnosticsState& DiagnosticsState() {
  // Built on the first call, which C++ guarantees happens once even when several tasks arrive
  // together.
  static tSonarDiagnosticsState state;
  return state;
}
bool KnownChannel(int32_t channel) { return channel >= 0 && channel < kSonarDiagnosticChannels; }
}  // namespace

tSonarNoiseFigures GetSonarNoiseFigures(int32_t channel) {
  // An unknown channel gets the struct's defaults, so TestState reads -1 (testing), not 0
  // (failed).
  if (!KnownChannel(channel)) return {};
  tSonarDiagnosticsState& s = DiagnosticsState();
  std::lock_guard<std::mutex> hold(s.Mutex);
  // The returned copy is made before hold releases the mutex.
  return s.Noise[channel];
}

void SetSonarNoiseFigures(int32_t channel, const tSonarNoiseFigures& figures) {
  if (!KnownChannel(channel)) return;
  tSonarDiagnosticsState& s = DiagnosticsState();
  std::lock_guard<std::mutex> hold(s.Mutex);
  s.Noise[channel] = figures;
}

bool IsSonarDiagnosticFraction(int32_t entry) {
  return entry == kDiagnosticNoiseAverage || entry == kDiagnosticDigitalLowerLimit ||
         entry == kDiagnosticLastValidDepth || entry == kDiagnosticNoisePercent;
}

void GetSonarDiagnosticBlock(int32_t channel, float (&values)[kSonarDiagnosticValues]) {
  // Cleared ahead of the channel check, so an unknown channel leaves zeros instead of the caller's
  // old contents.
  for (float& v : values) v = 0.0f;
  if (!KnownChannel(channel)) return;
  tSonarDiagnosticsState& s = DiagnosticsState();
  std::lock_guard<std::mutex> hold(s.Mutex);
  for (int32_t i = 0; i < kSonarDiagnosticValues; ++i) values[i] = s.Blocks[channel][i];
}

void SetSonarDiagnosticBlock(int32_t channel, const float (&values)[kSonarDiagnosticValues]) {
  if (!KnownChannel(channel)) return;
  tSonarDiagnosticsState& s = DiagnosticsState();
  std::lock_guard<std::mutex> hold(s.Mutex);
  for (int32_t i = 0; i < kSonarDiagnosticValues; ++i) s.Blocks[channel][i] = values[i];
}

tSonarDebugValues GetSonarDebugValues() {
  tSonarDiagnosticsState& s = DiagnosticsState();
  std::lock_guard<std::mutex> hold(s.Mutex);
  return s.Debug;
}

void SetSonarDebugValues(const tSonarDebugValues& values) {
  tSonarDiagnosticsState& s = DiagnosticsState();
  std::lock_guard<std::mutex> hold(s.Mutex);
  s.Debug = values;
}
