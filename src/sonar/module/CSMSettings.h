#pragma once
// The sonar module's settings record, which travels both ways inside the
// link's frames: the module reports its settings with every message, and
// the display sends the settings it wants after each message it accepts.
// Ranges are held in tenths of the depth unit (feet), flags count as set
// exactly when they are 1.
//
// A received record is a fresh object for every message; the sonar master
// keeps a working copy of its own. Records are held through counted handles
// and are not guarded: one thread changes a record at a time.

#include <cstdint>

#include "kernel/Ref.h"
#include "sonar/SonarMessages.h"

// One conventional channel's block (31 bytes on the wire).
struct tCSMChannelBlock {
  static constexpr int32_t kWireSize = 31;

  uint8_t GAIN_BOOST = 0;
  uint8_t Frequency = 0;     // bits 0..6 the frequency slot, bit 7 its wide-band flag
  int32_t UpperLimit = 0;    // tenths
  int32_t LowerLimit = 400;  // tenths
  int32_t RangeExtent = 600;
  int32_t Offset = 0;
  uint16_t PulseCode = 8;
  uint16_t SpareCode = 0;
  uint16_t BurstLen = 500;  // microseconds
  uint16_t PingRate = 100;
  int32_t Reserved = 0;  // sent, never received
  uint16_t Gain = 0;
};

// The high-frequency imaging channel's block, at the end of the record.
struct tCSMImagingBlock {
  uint32_t LowerLimit = 600;  // tenths; the imaging channel's range
  uint32_t UpperLimit = 600;  // tenths
  uint16_t BurstLen = 25;     // transmitter A's pulse width, microseconds
  uint16_t CyclesA = 4;
  uint16_t FrequencyA = 0;  // bits 0..6 the slot, bit 7 its flag
  uint16_t PulseWidthB = 25;
  uint16_t GainB = 4000;
  uint16_t GainBCopy = 4000;
  uint16_t CyclesB = 4;
  uint16_t FrequencyB = 0;
  uint32_t ValueI = 0;   // received only
  uint32_t ValueJ = 0;   // received only
  uint16_t Gain = 4000;  // transmitter A's gain code
};

class tCSMSettings {
public:
  // The payload's lengths: the short form ends before the imaging block.
  static constexpr int32_t kShortSize = 76;
  static constexpr int32_t kFullSize = 110;

  tCSMSettings() = default;
  virtual ~tCSMSettings() = default;

  // The block the settings were last decoded as active (the primary one
  // unless a received byte 72 said otherwise).
  tCSMChannelBlock& Active() { return PrimaryActive ? Primary : Secondary; }
  const tCSMChannelBlock& Active() const { return PrimaryActive ? Primary : Secondary; }
  tCSMChannelBlock& Block(bool primary) { return primary ? Primary : Secondary; }
  const tCSMChannelBlock& Block(bool primary) const { return primary ? Primary : Secondary; }

  // A channel block's values; primary true picks the primary block. The
  // limits, extent and offset are given in the depth unit and stored in
  // tenths, truncated toward zero.
  void SetGainBoost(bool primary, uint8_t value) { Block(primary).GAIN_BOOST = value; }
  void SetFrequency(bool primary, uint8_t value) { Block(primary).Frequency = value; }
  void SetUpperLimit(bool primary, float depth);
  void SetLowerLimit(bool primary, float depth);
  void SetRangeExtent(bool primary, float depth);
  void SetOffset(bool primary, float depth);
  void SetPulseCode(bool primary, uint16_t value) { Block(primary).PulseCode = value; }
  void SetSpareCode(bool primary, uint16_t value) { Block(primary).SpareCode = value; }
  void SetBurstLen(bool primary, uint16_t value) { Block(primary).BurstLen = value; }
  void SetPingRate(bool primary, uint16_t value) { Block(primary).PingRate = value; }
  void SetGain(bool primary, uint16_t value) { Block(primary).Gain = value; }
  float UpperLimit(bool primary) const { return float(Block(primary).UpperLimit) / 10.0f; }
  float LowerLimit(bool primary) const { return float(Block(primary).LowerLimit) / 10.0f; }
  float RangeExtent(bool primary) const { return float(Block(primary).RangeExtent) / 10.0f; }

  // The record's own values. The gain level is given as a percentage
  // (0..255) and kept scaled by 65 / 100.
  void SetManualGain(uint8_t value) { MANUAL_GAIN = value; }
  void SetGainLevel(uint8_t percent) { GainLevel = uint8_t(percent * 65 / 100); }
  void SetSplitFreq(uint8_t value) { SPLIT_FREQ = value; }
  void SetStopSnr(uint8_t value) { STOP_SNR = value; }
  void SetHoldFlag(uint8_t value) { HoldFlag = value; }
  void SetFlag7(uint8_t value) { Flag7 = value; }

  // The imaging block. Its limits are given in the depth unit and stored in
  // tenths, rounded half away from zero.
  void SetImagingBurstLen(uint16_t value) { Imaging.BurstLen = value; }
  void SetCyclesA(uint16_t value) { Imaging.CyclesA = value; }
  void SetFrequencyA(uint16_t value) { Imaging.FrequencyA = value; }
  void SetPulseWidthB(uint16_t value) { Imaging.PulseWidthB = value; }
  // Sets gain B and its copy.
  void SetGainB(uint16_t value) { Imaging.GainB = Imaging.GainBCopy = value; }
  void SetCyclesB(uint16_t value) { Imaging.CyclesB = value; }
  void SetFrequencyB(uint16_t value) { Imaging.FrequencyB = value; }
  void SetImagingGain(uint16_t value) { Imaging.Gain = value; }
  void SetImagingLowerLimit(float depth);
  void SetImagingUpperLimit(float depth);
  float ImagingLowerLimit() const { return float(Imaging.LowerLimit) / 10.0f; }
  float ImagingUpperLimit() const { return float(Imaging.UpperLimit) / 10.0f; }

  // The payload of length bytes (zeros first): both channel blocks, the
  // eight 0xFF bytes, the gain level, the flags byte, 0xFF at 72 and, in
  // the full form, the imaging block from 76. Fields that do not fit in the
  // length are left out.
  tRangeCellArray Encode(int32_t length, bool fullForm) const;
  // A new record over the defaults with what the payload holds (the imaging
  // block only in the full form); empty when the payload is shorter than
  // the form asks or memory ran out.
  static tRef<tCSMSettings> Decode(const uint8_t* payload, int32_t length, bool fullForm);

  // The active block's limits and the flags, through the debug trace.
  void Dump() const;

  tCSMChannelBlock Primary;
  tCSMChannelBlock Secondary;
  uint8_t MANUAL_GAIN = 0;
  uint8_t GainLevel = 0;
  uint8_t SPLIT_FREQ = 0;
  uint8_t STOP_SNR = 1;
  uint8_t HoldFlag = 1;  // sent inverted: bit 6 of the flags byte is set when it is not 1
  uint8_t EventFlag = 0;
  uint8_t Flag7 = 0;
  uint8_t PrimaryActive = 1;
  uint16_t ModuleStatus = 0;  // received only
  tCSMImagingBlock Imaging;
};

using tCSMSettingsXPtr = tRef<tCSMSettings>;

// A fresh record with the defaults; empty when memory ran out.
tCSMSettingsXPtr NewCSMSettings();
