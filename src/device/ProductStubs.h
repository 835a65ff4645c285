#pragma once
// The shell's other small answers to the firmware: fixed version texts, the
// test pages' fixed values, a busy wait, and platform hooks that have
// nothing to do on a PC.

#include <cstdint>

const char* GetVersionText();
const char* GetVersionMajorText();
const char* GetVersionStageText();
const char* GetVersionBuildText();
const char* GetBuildLabel();
// Thirty "0" and a line feed, padded with zeros to at least 40 readable bytes.
const char* GetFixedIdText();

void GetSonarTestLevels(int32_t* first, int32_t* second, int32_t* third);

struct tSonarTestDefault {
  int16_t First;
  int16_t Second;
  int32_t Third;
};
inline constexpr int32_t kSonarTestDefaultCount = 5;
void GetSonarTestDefaults(tSonarTestDefault* records);

void GetSonarChannelLimits(int32_t channel, int32_t* low, int32_t* high);
// Channels 0 to 4; others read 0 and are not stored.
int16_t SonarTuningValue(int32_t channel);
void SetSonarTuningValue(int32_t channel, int16_t value);

bool SerialPortTestFailed0();
bool SerialPortTestFailed1();
bool SerialPortTestFailed2();
bool TestsPlatformFlag();
// Whether the unit runs on external supply; a PC always does.
bool PlatformPowerQuery();

void DelayMicroseconds(uint32_t microseconds);
void PlatformKeepAlive();
void SonarChannelHook(int32_t first, int32_t second);
void NmeaTestHook(int32_t first, int32_t second);
// The system's text for the last error (errno) in the debug trace.
void TraceLastError();
