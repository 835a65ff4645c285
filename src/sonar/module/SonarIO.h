#pragma once
// The display's end of the sonar module's link: the I/O object owns the
// simulated link and the framer, decodes each framed message into the
// module's settings, its software information, the water temperature and
// speed and the range cells of one ping, checks it and hands the pieces on
// through its signals to the sonar master. It keeps the last settings frame
// the display wants the module to have and sends it after every message it
// accepts.
//
// Module to display: id 1, a ping (6478 bytes); id 4, the settings and
// software information (119 bytes or more). Display to module: id 2, the
// 120-byte settings frame.
//
// Threads: everything runs on the "SonarSPI" thread inside the link's
// replay, except SendSettings, which the sonar master also calls on its
// callers' threads: the settings frame has a lock of its own.

#include <cstdint>
#include <memory>

#include "kernel/CriticalSection.h"
#include "kernel/Signal.h"
#include "sonar/SonarMessages.h"
#include "sonar/module/CSMSettings.h"
#include "sonar/module/CSMSoftwareInfo.h"
#include "sonar/module/DrvSPI.h"
#include "sonar/module/SPIDataProcessing.h"

class tEvent;

// Sonar channels: 0..2 conventional (200, 50, 83 kHz), 3 and 4 down-looking
// imaging (455, 800 kHz).
enum eSonarChannel : int32_t {
  kSonarChannel200 = 0,
  kSonarChannel50 = 1,
  kSonarChannel83 = 2,
  kSonarChannel455 = 3,
  kSonarChannel800 = 4,
};

// Which of the package's water temperatures a reading is.
enum eWaterTemperatureInstance : int32_t {
  kWaterTemperatureModule = 0,
  kWaterTemperatureSecond = 1,
  kWaterTemperatureThird = 2,
};

// The conventional channel of one ping. The cell arrays point into the
// message's payload: they are valid while the ping signal's slots run.
struct tReceivedSonarInformation {
  eSonarChannel Channel = kSonarChannel200;  // 0 primary block active, 1 secondary
  int32_t Frequency = 0;                     // the active block's frequency byte
  int32_t Reserved = 0;
  float UpperLimit = 0.0f;  // feet
  float LowerLimit = 0.0f;
  tRangeCellArray Cells;  // 1920 cells over UpperLimit..LowerLimit
  float RangeExtent = 0.0f;
  tRangeCellArray Cells2;  // 2000 depth-finder cells over 0..RangeExtent
  tRangeCellArray Cells3;  // 256 raw samples, 16 bits each, little-endian
};

// The imaging channel of one ping; the side cells stay empty.
struct tReceivedStructureInformation {
  int32_t FrequencyA = 0;
  int32_t ReservedA = 0;
  int32_t FrequencyB = 0;
  int32_t ReservedB = 0;
  float ImagingUpperLimit = 0.0f;  // feet
  tRangeCellArray SideCellsA;
  tRangeCellArray SideCellsB;
  float ImagingLowerLimit = 0.0f;
  tRangeCellArray Cells;  // 1920 cells
};

// The water values of a message.
struct tTemperatureAndSpeed {
  bool TemperatureValid = false;
  float Temperature = 0.0f;  // degrees Celsius
  bool SpeedValid = false;
  float Speed = 0.0f;  // the module's unit, from hundredths
};

// Payload layout of the module's messages.
struct tSonarPayload {
  static constexpr uint8_t kPingId = 1;
  static constexpr uint8_t kSettingsFrameId = 2;
  static constexpr uint8_t kSettingsId = 4;
  static constexpr int32_t kSoftwareInfoAt = 110;
  static constexpr int32_t kSettingsMinimum = 119;  // the settings and the software information
  static constexpr int32_t kTemperatureStatusAt = 119;
  static constexpr int32_t kThermistorAt = 120;
  static constexpr int32_t kSpeedAt = 122;
  static constexpr int32_t kWaterEnd = 124;
  static constexpr int32_t kCellsAt = 126;
  static constexpr int32_t kCells = 1920;
  static constexpr int32_t kDepthCellsAt = 2046;
  static constexpr int32_t kDepthCells = 2000;
  static constexpr int32_t kRawSamplesAt = 4046;
  static constexpr int32_t kRawSampleBytes = 512;
  static constexpr int32_t kImagingCellsAt = 4558;
  static constexpr int32_t kPingSize = 6478;
  static constexpr int32_t kSettingsFrameSize = 120;
};

class tSonarIO : public tSlotHolder {
public:
  tSonarIO();
  ~tSonarIO() override;

  virtual void SendSettings(const tCSMSettings& settings) = 0;
  virtual void OnMessage(const tSPIDataProcessing::tMessage& message) = 0;
  virtual void DecodeMessage(const tRangeCellArray& payload, tCSMSettingsXPtr& settings,
                             tCSMSoftwareInfoXPtr& softwareInfo, tTemperatureAndSpeed& water) = 0;

  tDrvSPI& Link() { return *link_; }
  tSPIDataProcessing& Framer() { return *framer_; }

  // The link's empty operations.
  void Restart() { link_->Restart(); }
  void Stop() { link_->Stop(); }
  void SetOption(int32_t option) { link_->SetOption(option); }

  tSignal<float, bool> SpeedSignal;
  tSignal<float, bool, eWaterTemperatureInstance> TemperatureSignal;
  tSignal<tCSMSettingsXPtr> SettingsSignal;
  tSignal<tCSMSoftwareInfoXPtr> SoftwareInfoSignal;
  tSignal<> EventSignal;
  tSignal<const tRangeCellArray&> RangeCellSignal;  // nothing emits it
  tSignal<> FramerEventSignal;

private:
  void ReEmitFramerEvent() { FramerEventSignal.Emit(); }

  std::unique_ptr<tDrvSPI> link_;
  std::unique_ptr<tSPIDataProcessing> framer_;
};

class tQuillonexIO : public tSonarIO {
public:
  tQuillonexIO() = default;

  void SendSettings(const tCSMSettings& settings) override;
  void OnMessage(const tSPIDataProcessing::tMessage& message) override;
  // The settings (full form) and the software information; the water values
  // where the payload holds them, else invalid. A payload too short for the
  // settings and the software information leaves both handles empty.
  void DecodeMessage(const tRangeCellArray& payload, tCSMSettingsXPtr& settings,
                     tCSMSoftwareInfoXPtr& softwareInfo, tTemperatureAndSpeed& water) override;

  // A copy of the settings frame last built (empty before the first).
  tRangeCellArray SettingsFrame();

  tSignal<tCSMSettingsXPtr, tReceivedSonarInformation&, const tReceivedStructureInformation&> PingSignal;

private:
  void OnPing(const tRangeCellArray& payload);
  void OnSettings(const tRangeCellArray& payload);
  // The water values, then the settings frame, as every accepted message does.
  void EmitWater(const tTemperatureAndSpeed& water);
  void SendStoredSettings();

  tCriticalSection frameLock_{0, "SonarFrame"};
  tRangeCellArray settingsFrame_;
};

// The one I/O object of the unit, made on first use and kept for the life of
// the process.
tQuillonexIO& SonarIO();

// Set by the sonar master once it has wired itself to the I/O object and
// applied the stored settings; the "SonarSPI" task reads the data file only
// after it.
extern tEvent SonarServerReadyEvent;
// Whether the unit has a sonar module to listen to (starts set).
bool IsSonarModulePresent();
void SetSonarModulePresent(bool present);
// One round of the "SonarSPI" task: waits for the ready event (and resets
// it), then replays the card's recording through io until the replay ends
// (no recording, or the unit shuts down).
void ServeSonarLink(tQuillonexIO& io);
