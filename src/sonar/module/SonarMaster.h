#pragma once
// The sonar master (the sonar server): sits between the I/O object and the
// sonar package. For every ping it runs the processing and bottom tracking,
// hands the conventional and imaging columns to the package, works the next
// ping's configuration into its working module settings and has the I/O
// object send them. It keeps the module's software information, follows
// the user's stop and no-transmit modes and watches the link for silence.
//
// Threads: Run (the "SonarMaster" task) wires the objects, applies the
// stored settings, sets the ready event and then only runs the watchdog.
// Every ping, settings, speed, temperature and software-information slot
// runs on the "SonarSPI" thread. Slots 19 to 21 (no-transmit, server class,
// send the settings) are also called on the sonar package's callers'
// threads: the master's lock guards the working settings and the sending
// of the frame made from them, so a caller never sends a half-changed
// record nor changes one the ping is filling. The lock is taken after the
// package's and before the I/O object's frame lock; nothing is read from
// the package or the records while it is held.
//
// The noise figures and diagnostic block of the pages (SonarDiagnostics.h)
// are filled for the channel of every ping processed: the noise measurement
// restarts whenever the channel's frequency slot changes, reads "testing"
// until it has averaged kSonarNoiseWindow pings, then passes while the
// average stays at or below kSonarNoiseTestLimit.
//
// Choices of this unit: the column header and diagnostics hold what
// PingConfiguration.h lists; the ping counter that numbers the columns is
// the master's own. A chart slot's ping parameters are the configuration
// (88 bytes), then the depth (float at 88), its valid flag (byte 92), the
// chart level (byte 93), the surface and bottom rows (int32 at 96 and 100)
// and the fish of the column (count at 104, then up to four {float depth,
// byte class} from 108).

#include <atomic>
#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/Signal.h"
#include "kernel/Time.h"
#include "sonar/module/CSMSettings.h"
#include "sonar/module/CSMSoftwareInfo.h"
#include "sonar/module/PingConfiguration.h"
#include "sonar/module/PingProcessing.h"
#include "sonar/module/SonarIO.h"

inline constexpr uint32_t kSonarWatchdogMs = 25000;
inline constexpr uint32_t kSonarWatchdogStepMs = 1000;
// The noise measurement of a channel for the factory test: the pings it
// averages, and the average noise level (of a ping's water cells) up to
// which the noise test passes once that many pings came.
inline constexpr int32_t kSonarNoiseWindow = 50;
inline constexpr int32_t kSonarNoiseTestLimit = 40;
inline constexpr int32_t kSonarMeasuredChannels = 4;

class tSonarMaster : public tSlotHolder {
public:
  tSonarMaster();
  ~tSonarMaster() override;

  // Slots 3 to 23.
  virtual int32_t GainScale(int32_t slot) = 0;                 // 3
  virtual int32_t GainCodeFromDecibels(float decibels) = 0;    // 4
  virtual int32_t GainCodeFromLinear(float gain) = 0;          // 5
  virtual int32_t ScaleBySlot(float value, int32_t slot) = 0;  // 6
  virtual bool Slot7() = 0;
  virtual int32_t SlotCapabilityMask() = 0;     // 8
  virtual float PassGain(float gain) = 0;       // 9
  virtual int32_t SlotValue(int32_t slot) = 0;  // 10
  virtual int32_t SlotCount() = 0;              // 11
  virtual bool Slot12() = 0;
  virtual int32_t Slot13() = 0;
  virtual int32_t Slot14() = 0;
  virtual tString SoftwareVersion() = 0;  // 15
  virtual bool Slot16() = 0;
  virtual void RestartLink() = 0;                                                                     // 17
  virtual void StopLink() = 0;                                                                        // 18
  virtual void OnNoTransmitModeChanged(bool on, int32_t serverClass) = 0;                             // 19
  virtual void ServerClassChanged(int32_t serverClass);                                               // 20
  virtual void SendModuleSettings() = 0;                                                              // 21
  virtual void ApplyConfiguration(const tSonarPingConfiguration& configuration, bool updateAll) = 0;  // 22
  virtual void Run() = 0;                                                                             // 23

  // One ping: processing, the next configuration, the columns.
  void OnPing(const tSonarPingConfiguration& configuration, tReceivedSonarInformation& sonar,
              const tReceivedStructureInformation& structure);

  tSignal<float, bool, eWaterTemperatureInstance> TemperatureSignal;
  tSignal<float, bool> SpeedSignal;
  tSignal<const tCSMDiagnostics&> DiagnosticsSignal;
  tSignal<int32_t> ServerClassSignal;
  tSignal<int32_t, const tSonarDataPacketHeader&, const tRangeCellArray&, const tSonarPingConfiguration&,
          float, const tRangeCellArray&, const tRangeCellArray&, uint32_t>
      ColumnSignal;
  tSignal<float, const tSonarFrequencyAndChannel&, float, const tRangeCellArray&, const tRangeCellArray&,
          float, const tRangeCellArray&, const tSonarPingConfiguration&>
      ImagingColumnSignal;

  // The debug tuning: for countdown pings the primary block pings at
  // pingRate and the chosen channel uses the burst and the gain (decibels;
  // a negative gain leaves the configuration's). It acts in the
  // command-line tuning mode and while a sonar test page overrides the
  // sonar (the package's server settings byte). The first tuned ping clears
  // the update-all flag, so the tuned values stay in the module settings.
  void SetDebugTuning(int32_t countdown, bool imaging, float gainDecibels, uint16_t burstLen,
                      uint16_t pingRate);
  // The ping parameters the sonar package's chart channel hands on (the
  // test pages' burst length and ping period, the level): the tuning of the
  // next ping when changed is set.
  void SetPingParameters(int32_t burstLen, int32_t pingRate, bool imaging, uint8_t changed, float level);

  // A copy of the working settings (empty before they are made).
  tCSMSettings WorkingSettings();
  bool HasWorkingSettings();
  tPingProcessing& Processing() { return processing_; }
  uint32_t PingCount() const { return pingCount_.load(); }
  bool UpdateAll() const { return updateAll_.load() != 0; }
  // The watchdog: milliseconds of the injected clock (GetMilliseconds
  // unless a test sets one), the link restarts it made.
  void SetClock(tMillisecondSource clock) { clock_.store(clock); }
  uint32_t Now() const;
  uint32_t LastMessageTime() const { return lastMessage_.load(); }
  int32_t LinkRestarts() const { return restarts_.load(); }
  // One watchdog look at now: true when it restarted the link.
  bool WatchdogStep(uint32_t now);

protected:
  // Applies a configuration through the debug tuning, then sends.
  void ApplyAndSend(tSonarPingConfiguration configuration);
  void NoteMessage() { lastMessage_.store(Now()); }

  struct tSlotSensitivity {
    int16_t Sensitivity = 100;
    int16_t Offset = 0;
    uint8_t Auto = 0;
    int32_t Previous = -1;  // base + offset last handed on
  };
  struct tChannelDepth {
    uint8_t Valid = 0;
    float Depth = 0.0f;
  };

  tCriticalSection lock_{5701, "SonarMaster"};
  // Under lock_.
  tCSMSettingsXPtr working_;
  int32_t tuningCountdown_ = 0;
  uint8_t tuningImaging_ = 0;
  float tuningGain_ = 0.0f;
  uint16_t tuningBurstLen_ = 0;
  uint16_t tuningPingRate_ = 0;
  uint16_t savedBurstLen_ = 0;
  uint16_t savedImagingBurstLen_ = 0;
  uint16_t savedPulseWidthB_ = 0;
  uint8_t conventionalNoTransmit_ = 0;
  uint8_t imagingNoTransmit_ = 0;
  std::atomic<uint8_t> updateAll_{1};

  // "SonarSPI" thread only.
  tPingProcessing processing_;
  tChannelDepth depths_[kProcessingChannels];
  tSlotSensitivity sensitivities_[13];
  uint8_t changed_ = 0;
  int32_t fishSeen_[kProcessingChannels] = {};
  tCSMSoftwareInfoXPtr softwareInfo_;
  struct tNoiseMeasurement {
    int32_t Slot = -1;
    int32_t Samples[kSonarNoiseWindow] = {};  // 1/512 level
    int32_t Count = 0;                        // pings of this measurement
    int32_t Total = 0;                        // pings of the channel since the start
    int32_t Largest = 0;                      // 1/512 level
    float Average = 0.0f;                     // levels
  };
  tNoiseMeasurement noise_[kSonarMeasuredChannels];
  // The ping's noise into the channel's measurement and the noise figures.
  void MeasureNoise(int32_t channel, int32_t slot);

  std::atomic<uint32_t> pingCount_{0};
  std::atomic<uint32_t> lastMessage_{0};
  std::atomic<int32_t> restarts_{0};
  std::atomic<tMillisecondSource> clock_{nullptr};
};

class tQuillonexSonar : public tSonarMaster {
public:
  tQuillonexSonar();
  ~tQuillonexSonar() override;

  int32_t GainScale(int32_t slot) override;
  int32_t GainCodeFromDecibels(float decibels) override;
  int32_t GainCodeFromLinear(float gain) override;
  int32_t ScaleBySlot(float value, int32_t slot) override;
  bool Slot7() override { return false; }
  int32_t SlotCapabilityMask() override { return 0x1F; }
  float PassGain(float gain) override { return gain; }
  int32_t SlotValue(int32_t slot) override;
  int32_t SlotCount() override { return 5; }
  bool Slot12() override { return true; }
  int32_t Slot13() override { return 11; }
  int32_t Slot14() override { return 40; }
  tString SoftwareVersion() override;
  bool Slot16() override { return false; }
  void RestartLink() override;
  void StopLink() override;
  void OnNoTransmitModeChanged(bool on, int32_t serverClass) override;
  void SendModuleSettings() override;
  void ApplyConfiguration(const tSonarPingConfiguration& configuration, bool updateAll) override;
  void Run() override;

  // Run's first steps: wait for the sonar package's start, wire the slots,
  // apply the stored settings, install the default software information
  // and set the ready event. Run then only watches.
  void Start();
  // The stored settings as the working settings.
  void ApplyStoredSettings();
  void UpdateCSMStopped(int32_t serverClass);

  // The I/O object's slots.
  void OnPingMessage(tCSMSettingsXPtr settings, tReceivedSonarInformation& sonar,
                     const tReceivedStructureInformation& structure);
  void OnSpeed(float speed, bool valid);
  void OnTemperature(float temperature, bool valid, eWaterTemperatureInstance instance);
  void OnSoftwareInfo(tCSMSoftwareInfoXPtr info);
  void OnSettings(tCSMSettingsXPtr settings);

private:
  // Slots 21 and 22 with the lock held.
  void SendLocked();
  void ApplyLocked(const tSonarPingConfiguration& configuration, bool updateAll, bool primary,
                   float userUpper);
};

// The one server, built on first use (null when memory ran out).
tQuillonexSonar* SonarServer();
