#pragma once
// The sonar engine's figures that the service and factory pages read or set:
// per channel the noise figures and the diagnostic block, and the debug
// values a service user stores. The sonar master fills the noise figures
// and the diagnostic block of the channel of every ping it processes
// (channels 0..3; the sonar logs carry none of them); they read 0 until a
// ping came.
//
// Thread ownership: any task; each read or write takes the figures' own
// mutex, which is taken under no other lock and calls nothing.

#include <cstdint>

inline constexpr int32_t kSonarDiagnosticChannels = 4;
inline constexpr int32_t kSonarDiagnosticValues = 20;

struct tSonarNoiseFigures {
  float Average = 0.0f;  // the noise average, already divided by its scale
  uint8_t MaxNoise = 0;
  // 0 failed, -1 testing, any other value passed; testing until the first
  // measurement comes (a channel not yet measured has not failed).
  int32_t TestState = -1;
};

struct tSonarDebugValues {
  int16_t PingPeriod = 0;
  int16_t Discrimination = 0;
  uint8_t Misc = 0;
};

// The entries of a channel's diagnostic block, as the sonar master fills
// them from its last ping of the channel.
enum eSonarDiagnostic : int32_t {
  kDiagnosticBurstLength,        // microseconds of the next ping
  kDiagnosticReceiveInterval,    // the next ping's interval, milliseconds
  kDiagnosticCorrelation,        // the next ping's pulse cycles
  kDiagnosticChartDisc,          // the column's chart level
  kDiagnosticNoiseDisc,          // the fish detection threshold (noise + gain offset)
  kDiagnosticChartLine,          // the colour line level of the sensitivity
  kDiagnosticDigitalLine,        // the bottom row of the column
  kDiagnosticNoiseCount,         // pings measured since the sonar started
  kDiagnosticCurrentNoiseCount,  // pings of the current noise measurement
  kDiagnosticNoiseAverage,       // the noise measurement's average level
  kDiagnosticRS,                 // the automatic sensitivity (without the user's offset)
  kDiagnosticSB,                 // the user's sensitivity offset
  kDiagnosticPosition,           // the swept slot's sweep position
  kDiagnosticSolutions,          // the bottom hypotheses kept
  kDiagnosticDigitalLowerLimit,  // the range the depth finder sampled, feet
  kDiagnosticLastValidDepth,     // feet
  kDiagnosticConfidence,         // the depth finder's confidence
  kDiagnosticMaxNoise,           // the measurement's largest noise level
  kDiagnosticNoiseWindow,        // the pings the noise average spans
  kDiagnosticNoisePercent,       // the noise level as a sensitivity percentage
};
// Whether an entry is a fraction (shown with two decimals) or a count.
bool IsSonarDiagnosticFraction(int32_t entry);

// A channel outside 0..3 reads zeros and is not stored.
tSonarNoiseFigures GetSonarNoiseFigures(int32_t channel);
void SetSonarNoiseFigures(int32_t channel, const tSonarNoiseFigures& figures);
void GetSonarDiagnosticBlock(int32_t channel, float (&values)[kSonarDiagnosticValues]);
void SetSonarDiagnosticBlock(int32_t channel, const float (&values)[kSonarDiagnosticValues]);

tSonarDebugValues GetSonarDebugValues();
void SetSonarDebugValues(const tSonarDebugValues& values);
