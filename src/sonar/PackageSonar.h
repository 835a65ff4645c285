#pragma once
// The sonar package's proxy (package 18), built on the caller's stack, and
// the settings records it reads and writes for its callers.
//
// LEAST VERSION: what the event generator calls until the sonar package is
// built here. The subscriptions are kept (three per list) but nothing is
// ever sent to them; settings records 5, 6, 7, 8, 12, 16, 72, 73, 74, 94,
// 108 and 141 are read and written through data storage with their
// defaults, and a write applies nothing further; a chart view is never
// created; the logging and alarm records are kept as copies; no sonar
// module reports its software information, so none is held unless a
// caller sets one. Every
// operation runs on the caller's thread under the package lock.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Package.h"
#include "kernel/String.h"

class tResourceID;
struct tShortPair;

// Settings record 5, one block (block 1 conventional, block 2 imaging).
struct tSonarChannelBlock {
  bool AutoRange = true;
  int32_t PrimaryChannel = 0;
  int32_t SecondaryChannel = 0;
  bool FishSymbols = true;
  bool FishDepth = true;
  bool ThirdFlag = false;
};

struct tSonarChannelSelection {
  tSonarChannelBlock Conventional;
  tSonarChannelBlock Imaging{true, 3, 3, false, false, false};
};

// Settings record 6, one chart slot's gain settings.
struct tSonarGainSettings {
  bool AutoSensitivity = true;
  bool SecondAutoFlag = true;
  int32_t ValueA = 1;
  int32_t SurfaceFilterLevel = 0;
};

// Settings record 7, the chart settings of a setup.
struct tSonarChartSettings {
  bool ScrollChart = true;
  int16_t ChartSpeed = 8;
  float UpperLimit = 0.0f;        // feet
  float LowerLimit = 101.91083f;  // feet
  bool FlagAt12 = true;           // automatic range
  float ValueAt16 = 1.0f;         // -1..1
  bool LastFlag = false;
};

// The sonar module's software information (10 bytes): three version
// numbers and a six-character name.
struct tCSMSoftwareInfo {
  uint8_t Version[3] = {};
  char Name[7] = {};
};

// Settings record 8, the chart source.
struct tSonarChartSource {
  bool Replay = false;
  uint32_t ReplayFileId = 0xFFFFFFFFu;
  bool GpsFlag = true;
};

// The package's copy of the sonar logging record.
struct tSonarLoggingOptions {
  int32_t On = 0;
  tString FileName;
  int32_t StartTime = 0;
  int32_t FrameSize = 0;
  int32_t Spare = 0;
};

// Settings record 94, the palette scales of a chart slot: two percentages,
// the first for chart slots 0 and 1, the second for slots 2 and 3.
struct tSonarPaletteScale {
  uint16_t Conventional = 31;
  uint16_t Imaging = 31;
};

// Settings record 12, the palette kinds of a setup (memory order; the
// stream holds both conventional kinds first).
struct tSonarPaletteChoice {
  int32_t Conventional = 3;
  int32_t Imaging = 12;
  int32_t ConventionalNight = 4;
  int32_t ImagingNight = 16;
};

// Settings record 16, the sonar test options: seven bytes, which the package
// keeps as an int32 (bytes 0..3), an int16 (bytes 4 and 5) and byte 6.
inline constexpr int32_t kSonarTestOptionBytes = 7;
// The int32 and the int16: the two option fields a start-up clears.
inline constexpr int32_t kSonarTestFieldBytes = 6;
struct tSonarTestOptions {
  uint8_t Bytes[kSonarTestOptionBytes] = {};
};

// Settings record 73 (and each of record 74's three): a palette definition.
inline constexpr int32_t kSonarPaletteColours = 256;
struct tSonarColourTable {
  int16_t EdgeWidth = 1;
  int32_t EdgeColour = 0;
  int32_t Background = 0;
  uint8_t Colours[kSonarPaletteColours * 3] = {};
};

struct tSonarUserColourTables {
  tSonarColourTable Tables[3];
};

inline constexpr int32_t kSonarDefaultTransducer = 26;

inline constexpr int32_t kSonarSetupCount = 9;
inline constexpr int32_t kSonarChannelCount = 5;

class tPackageSonar : public tPackage {
public:
  tPackageSonar();

  // Subscriptions by the subscriber's key and mailbox.
  void SubscribeDepth(int32_t key, tMailAddress address);
  void UnsubscribeDepth(int32_t key, tMailAddress address);
  void SubscribeTemperature(int32_t key, tMailAddress address);
  void UnsubscribeTemperature(int32_t key, tMailAddress address);
  void SubscribeWaterSpeed(int32_t key, tMailAddress address);
  void UnsubscribeWaterSpeed(int32_t key, tMailAddress address);
  void SubscribeSonarPosition(int32_t key, tMailAddress address);
  void UnsubscribeSonarPosition(int32_t key, tMailAddress address);
  void SubscribeSensitivity(int32_t key, tMailAddress address);
  void UnsubscribeSensitivity(int32_t key, tMailAddress address);
  // cellCount -1: the full column.
  void SubscribeRangeCellUpdate(int32_t key, int32_t cellCount, tMailAddress address);
  void UnsubscribeRangeCellUpdate(int32_t key, tMailAddress address);
  void SubscribeChartUpdate(int32_t key, const tResourceID& view, tMailAddress address);
  void UnsubscribeChartUpdate(int32_t key, tMailAddress address);

  // A scroll-chart view of size for the channel; view stays empty here.
  int32_t CreateChart(const tShortPair& size, int32_t a, int32_t b, int32_t c, int32_t channel, int32_t mode,
                      bool firstFlag, bool secondFlag, int32_t d, int32_t e, tResourceID& view);

  // The current channel's chart state; the fifth output is the ping period
  // in milliseconds.
  void GetChannelState(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& pingPeriod, int32_t& f,
                       int32_t& g, int32_t& h);
  void GetDualChannelMode(bool& dual);
  void RefreshChartState() {}
  // The unit's standby: nothing to stop while no sonar runs.
  void SetStandbyMode(bool on) {}
  void UpdateTransducerCapabilities() {}
  // The sensitivity adjustment of the current channel; nothing is adjusted
  // while no sonar runs.
  void AdjustSensitivity(int32_t a, int32_t b, int32_t c, int32_t d) {}

  void StoreSettingsRecord9(const uint8_t (&record)[32]);
  void SetLoggingOptions(const tSonarLoggingOptions& options);

  // The current depth in feet and whether it is valid; both zero while no
  // sonar runs.
  void GetDepth(float& depth, uint8_t& valid);
  // The model's sonar channels with the default transducer: 0..2
  // conventional (200, 50, 83 kHz), 3 and 4 down-looking imaging (455,
  // 800 kHz).
  bool HasPlumbeamCapability();
  bool HasConventionalCapability();
  bool HasTransducerCapability(int32_t bit);

  // Settings records; a reader fills its defaults first and writes a
  // missing or short record back.
  void ReadSetting108(int32_t& setup);
  void WriteSetting108(int32_t setup, bool notify);
  void ReadSetting5(int32_t setup, tSonarChannelSelection& record);
  void WriteSetting5(int32_t setup, const tSonarChannelSelection& record, bool notify);
  // Record 5 by its two blocks: conventional, then down-looking.
  void ReadSetting5(int32_t setup, tSonarChannelBlock& block1, tSonarChannelBlock& block2);
  void WriteSetting5(int32_t setup, const tSonarChannelBlock& block1, const tSonarChannelBlock& block2);
  void ReadSetting6(int16_t entry, int16_t setup, tSonarGainSettings& record);
  void WriteSetting6(int16_t entry, int16_t setup, const tSonarGainSettings& record, bool notify);
  void ReadSetting7(int32_t setup, tSonarChartSettings& record);
  void WriteSetting7(int32_t setup, const tSonarChartSettings& record, bool notify);
  void ReadSetting8(tSonarChartSource& record);
  void WriteSetting8(const tSonarChartSource& record);
  void ReadSetting94(int16_t entry, int16_t setup, tSonarPaletteScale& record);
  void WriteSetting94(int16_t entry, int16_t setup, const tSonarPaletteScale& record);
  void ReadSetting12(int32_t setup, tSonarPaletteChoice& record);
  void WriteSetting12(int32_t setup, const tSonarPaletteChoice& record, bool notify);
  void ReadSetting16(tSonarTestOptions& record);
  void WriteSetting16(const tSonarTestOptions& record);
  void ReadSetting72(int32_t& transducer);
  void WriteSetting72(int32_t transducer, bool notify);
  void ReadSetting73(tSonarColourTable& record);
  void WriteSetting73(const tSonarColourTable& record);
  void ReadSetting74(tSonarUserColourTables& record);
  void WriteSetting74(const tSonarUserColourTables& record);
  // Record 141 carries no value: only the writer's notify flag is stored.
  void ReadSetting141();
  void WriteSetting141(bool notify);
  // Writes the default records 7, 5 and 6 (its four entries) of the setup
  // and commits them; records 94, 12 and 109 are not kept here yet.
  void ResetSettingsToDefaults(int32_t setup);
};

// The sonar module's software information as the package holds it once a
// module has reported one; Clear forgets it (no module).
void SetCSMSoftwareInfo(const tCSMSoftwareInfo& info);
void ClearCSMSoftwareInfo();
// The held record's version as "a.b.c" (decimal, first number first); the
// empty text when no record is held.
tString FormatCSMSoftwareInfo();

// The frequency slot (0..12) of a frequency in Hz; 0 when no slot holds it.
int32_t FrequencyToSlot(int32_t hertz);

// The standard range steps by depth unit row (0 feet, 1 fathoms, 2 metres).
bool IsStandardRangeForDepth(float range, float depth, int32_t unitRow);
float ChooseRange(float range, float depth, int32_t unitRow);
// The chart's 480 rows against the 471 rows the range was chosen for.
float ScaleSonarSpan480To471(float upper, float lower);
float ScaleSonarSpan471To480(float upper, float lower);

// The setup-dependent bytes of a logged frame, of the current setup.
bool ReadSetting5FlagClear();
uint8_t ReadSetting7Step();
uint8_t ReadSetting6First();

// The sonar engine's per-channel 16-bit level value; 0 for channels it does
// not keep.
int16_t GetChannelLevel(int32_t channel);
void SetChannelLevel(int32_t channel, int16_t level);
// A byte of the sonar module's state, logged with every frame.
uint8_t GetModuleStateByte();
