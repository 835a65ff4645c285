#pragma once
// The records the sonar master and the ping processing pass between them
// and hand to the sonar package: the configuration of a ping (what the
// module did for this ping and what it is to do for the next), the header
// of a processed column, the frequency pair of the imaging transmitter and
// the diagnostics of one ping.
//
// Plain values; each belongs to the thread that made it (the "SonarSPI"
// thread for everything a ping makes).

#include <cstdint>

// Frequency slot and its wide-band flag, as the module settings carry them
// (slot in bits 0..6, the flag in bit 7).
struct tSonarFrequencyAndChannel {
  int32_t Slot = 0;
  uint8_t Flag = 0;

  bool operator==(const tSonarFrequencyAndChannel&) const = default;
  static tSonarFrequencyAndChannel FromByte(uint32_t value) {
    return {int32_t(value & 0x7F), uint8_t((value >> 7) & 1)};
  }
  uint16_t ToByte() const { return uint16_t((Slot & 0x7F) | (Flag ? 0x80 : 0)); }
};

// One imaging transmitter's figures.
struct tSonarTransmitter {
  uint16_t PulseWidth = 25;  // microseconds
  uint16_t Gain = 4000;      // gain code
  uint16_t Cycles = 4;
  uint8_t Slot = 0;
  uint8_t Flag = 0;
};

// The configuration of one ping: 88 bytes, which the sonar package also
// keeps as the leading part of a chart slot's ping parameters and sends to
// its ping-configuration subscribers as they are. Word 5 is the column's
// lower limit (the package reads it there).
//
// Besides the fields the module settings take, the record carries the
// request flags of the configuration step (sweep, fixed mode, jitter,
// short burst, skip the ringing hold) and what the processing reports back
// of the slot (spectrum, burst extension and burst rate figure).
struct tSonarPingConfiguration {
  int32_t Channel = 0;        // processing channel 0..6 (0 the primary block)
  int32_t Frequency = 0;      // centre frequency, Hz
  int32_t SampleRate = 0;     // Hz
  int32_t FrequencySlot = 0;  // 0..12
  float UpperLimit = 0.0f;    // feet
  float LowerLimit = 0.0f;    // feet, the range the module is to sample (150 rule applied)
  float RangeExtent = 0.0f;   // feet, the depth finder's span
  uint16_t PingRate = 100;    // ping interval sent as PingRate
  uint16_t BurstLen = 500;    // microseconds
  uint16_t Gain = 0;          // gain code (decibels x 100)
  uint16_t PulseCode = 8;     // pulse cycles
  uint8_t GainLevel = 50;     // percent: 50, 75 or 100 by depth
  uint8_t GainBoost = 0;
  uint8_t WideBand = 0;
  uint8_t Fast = 0;
  uint8_t Flag7 = 0;
  uint8_t Sweep = 0;           // request: sweep the band of a swept slot
  uint8_t FixedMode = 1;       // request: 1 fixed cycles and gain, 0 adaptive
  uint8_t Jitter = 0;          // request: jitter the interval
  int16_t RangeFigure = 0;     // tenths; 5 (0.5) while a range change is held back
  uint16_t BaseInterval = 30;  // request: the interval base e, milliseconds
  uint16_t MaximumGain = 100;  // request: the adaptive gain's ceiling, decibels
  tSonarTransmitter ImagingA;
  tSonarTransmitter ImagingB;
  float PeakLevel = 0.0f;     // decibels of the raw samples' spectrum
  float PeakAngle = 0.0f;     // degrees
  float MeanLevel = 0.0f;     // decibels
  uint16_t BurstRate = 1000;  // 1000000 / burst duration, at least 1000
  int16_t SampleOffset = 0;   // subtracted from each raw sample
  int32_t Spare = 0;
};
static_assert(sizeof(tSonarPingConfiguration) == 88, "the configuration is 88 bytes");

// What the ping processing reports of a column beside the configuration.
struct tSonarFish {
  float Depth = 0.0f;  // feet
  uint8_t SizeClass = 0;
};

// The header of a processed conventional column.
struct tSonarDataPacketHeader {
  static constexpr int32_t kMaxFish = 4;

  float UpperLimit = 0.0f;
  float LowerLimit = 0.0f;
  int32_t FrequencySlot = 0;
  float Depth = 0.0f;  // the channel's last depth when valid, else 0
  uint8_t ChartLevel = 0;
  int32_t FishCount = 0;
  tSonarFish Fish[kMaxFish];
  int16_t Sensitivity = 0;        // what the column is drawn with
  int16_t SensitivityOffset = 0;  // the user's offset from the automatic level
  int16_t MinimumSensitivity = 0;
  uint8_t AutoSensitivity = 0;
  int32_t SurfaceRow = 0;  // cells of the column
  int32_t BottomRow = 0;
};

// The diagnostics of one ping.
struct tCSMDiagnostics {
  uint8_t DepthValid = 0;
  float Depth = 0.0f;
  float UpperLimit = 0.0f;
  float LowerLimit = 0.0f;
  uint16_t PingRate = 0;
  uint16_t BurstLen = 0;
  uint16_t Gain = 0;
  uint16_t PulseCode = 0;
  int32_t SampleFrequency = 0;  // the slot's kHz x 1000 x sample rate / 90000
  int32_t GainOffset = 0;
  uint8_t WideBand = 0;
};

// Which sonar server a notice is about.
enum eSonarServerClass : int32_t {
  kSonarServerConventional = 0,
  kSonarServerImaging = 1,
};
