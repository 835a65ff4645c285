#pragma once
// The sonar engine's figures that the service and factory pages read or set:
// per channel the noise figures and the diagnostic block, and the debug
// values a service user stores. The engine does not fill the noise figures
// and diagnostic blocks yet, so they read 0 until it does.
//
// Thread ownership: any task; each read or write takes the figures' own
// mutex, which is taken under no other lock and calls nothing.

#include <cstdint>

inline constexpr int32_t kSonarDiagnosticChannels = 4;
inline constexpr int32_t kSonarDiagnosticValues = 20;

struct tSonarNoiseFigures {
  float Average = 0.0f;  // the noise average, already divided by its scale
  uint8_t MaxNoise = 0;
  int32_t TestState = 0;  // 0 failed, -1 testing, any other value passed
};

struct tSonarDebugValues {
  int16_t PingPeriod = 0;
  int16_t Discrimination = 0;
  uint8_t Misc = 0;
};

// A channel outside 0..3 reads zeros and is not stored.
tSonarNoiseFigures GetSonarNoiseFigures(int32_t channel);
void SetSonarNoiseFigures(int32_t channel, const tSonarNoiseFigures& figures);
// Burst length, receive interval, correlation, chart and noise
// discrimination, chart and digital line, noise count, current noise count,
// noise average, RS, SB, POS, solutions, digital lower limit, last valid
// depth, confidence, maximum noise value, noise window length, noise percent.
void GetSonarDiagnosticBlock(int32_t channel, int32_t (&values)[kSonarDiagnosticValues]);
void SetSonarDiagnosticBlock(int32_t channel, const int32_t (&values)[kSonarDiagnosticValues]);

tSonarDebugValues GetSonarDebugValues();
void SetSonarDebugValues(const tSonarDebugValues& values);
