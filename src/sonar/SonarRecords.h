#pragma once
// The sonar package's settings records: what the sonar menus, set-up pages
// and the sonar engine keep across power cycles. One struct per record in
// memory order, its defaults (by set-up and by the emulated model) and its
// field codec: the stream in order, without the writers' trailing notify
// flag. The proxy (PackageSonar.h) reads and writes them through data
// storage.
//
// Nine set-ups 0..8; record 108 holds the current one. Records 5, 7 and 12
// keep one slot per set-up, records 6 and 94 four (slot = set-up x 4 +
// chart slot); the others use slot 0. A set-up outside 0..8 takes the
// defaults of set-up 0.
//
// Plain values and functions; any thread. The codecs never allocate beyond
// the texts of record 109.

#include <cstdint>

#include "kernel/String.h"

class tSerialize;

inline constexpr int32_t kSonarSetupCount = 9;
inline constexpr int32_t kSonarChannelCount = 5;
inline constexpr int32_t kSonarChartSlotCount = 4;
inline constexpr int32_t kSonarDefaultTransducer = 26;

enum eSonarRecord : int32_t {
  kSonarChannelRecord = 5,
  kSonarGainRecord = 6,
  kSonarChartRecord = 7,
  kSonarChartSourceRecord = 8,
  kSonarChartStateRecord = 77,
  kSonarPaletteChoiceRecord = 12,
  kSonarTestOptionsRecord = 16,
  kSonarTransducerEnteredRecord = 70,
  kSonarTransducerRecord = 72,
  kSonarColourTableRecord = 73,
  kSonarUserColourTablesRecord = 74,
  kSonarPaletteScaleRecord = 94,
  kSonarSetupRecord = 108,
  kSonarSetupNamesRecord = 109,
  kSonarKeptRangeRecord = 110,
  kSonarServerOptionsRecord = 141,
};

// The slot of a set-up's chart slot in records 6 and 94.
inline int32_t SonarSetupSlot(int32_t setup, int32_t entry) { return setup * 4 + entry; }
// The row of the default tables a set-up reads: set-up 0 for one outside 0..8.
inline int32_t SonarDefaultsRow(int32_t setup) { return setup >= 0 && setup < kSonarSetupCount ? setup : 0; }

// Record 5, one block: block 1 for the conventional view, block 2 for the
// down-looking imaging view. Channels: 0 200 kHz, 1 50 kHz, 2 83 kHz,
// 3 455 kHz, 4 800 kHz.
struct tSonarChannelBlock {
  bool AutoRange = true;
  int32_t PrimaryChannel = 0;
  int32_t SecondaryChannel = 0;
  bool FishSymbols = true;
  bool FishDepth = true;  // also holds the surface filter at level 3
  bool ThirdFlag = false;

  bool operator==(const tSonarChannelBlock&) const = default;
};

struct tSonarChannelSelection {
  tSonarChannelBlock Conventional;
  tSonarChannelBlock Imaging{true, 3, 3, false, false, false};

  bool operator==(const tSonarChannelSelection&) const = default;
};

// Record 6, one chart slot's gain settings.
struct tSonarGainSettings {
  bool AutoSensitivity = true;  // the slot's sensitivity follows the automatic level
  bool SecondAutoFlag = true;
  int32_t ValueA = 1;
  int32_t SurfaceFilterLevel = 0;  // 0 off, 1..3

  bool operator==(const tSonarGainSettings&) const = default;
};

// Record 94: palette scale percentages, the first for chart slots 0 and 1,
// the second for slots 2 and 3.
struct tSonarPaletteScale {
  uint16_t Conventional = 31;
  uint16_t Imaging = 31;

  bool operator==(const tSonarPaletteScale&) const = default;
};

// Record 7, the chart settings of a set-up.
struct tSonarChartSettings {
  static constexpr float kDefaultLower = 101.91083f;  // 0..100 over 471 rows stretched to 480

  bool ScrollChart = true;  // the chart scrolls and the sonar pings
  int16_t ChartSpeed = 8;   // 8 every column; below 8 one used, then 8 - speed dropped
  float UpperLimit = 0.0f;  // feet
  float LowerLimit = kDefaultLower;
  bool AutoRange = true;
  float ChartSpeedFloat = 1.0f;  // -1..1; users take values outside as 0
  bool LastFlag = false;         // the split view of the down-looking channel

  bool operator==(const tSonarChartSettings&) const = default;

  // What the chart may use of a stored record: limits whose span is not a
  // finite positive number are the default limits, and a speed outside 1..8
  // counts as 8 (every column), so no user divides by the span or counts
  // columns down from a speed that never reaches its end.
  tSonarChartSettings Checked() const;
};

// Record 8, the chart source.
struct tSonarChartSource {
  bool Replay = false;
  uint32_t ReplayFileId = 0xFFFFFFFFu;  // all ones: none
  bool GpsFlag = true;

  bool operator==(const tSonarChartSource&) const = default;
};

// Record 110, the range (limits and automatic range) of a set-up's record 7
// that a replay's demonstration range took the place of. Kept in the store,
// not only in memory: a stop while the replay plays leaves the
// demonstration's range in record 7, and the next start, which switches the
// replay off, gives this one back. Set-up -1 (or any outside 0..8): none
// is kept.
struct tSonarKeptRange {
  int32_t Setup = -1;
  float UpperLimit = 0.0f;
  float LowerLimit = tSonarChartSettings::kDefaultLower;
  bool AutoRange = true;

  bool operator==(const tSonarKeptRange&) const = default;
  bool Kept() const { return Setup >= 0 && Setup < kSonarSetupCount; }
};

// Record 12, the palette kinds of a set-up in memory order (the stream
// holds both conventional kinds first).
struct tSonarPaletteChoice {
  int32_t Conventional = 3;
  int32_t Imaging = 12;
  int32_t ConventionalNight = 4;
  int32_t ImagingNight = 16;

  bool operator==(const tSonarPaletteChoice&) const = default;
};

// Record 16, the sonar test options: seven bytes, which the package keeps as
// an int32 (bytes 0..3), an int16 (bytes 4 and 5) and byte 6.
inline constexpr int32_t kSonarTestOptionBytes = 7;
// The int32 and the int16: the two option fields a start-up clears.
inline constexpr int32_t kSonarTestFieldBytes = 6;
// The byte the sonar debug page's "Show Param." switches: the sonar pages
// then show the sonar's tuning values.
inline constexpr int32_t kSonarTestShowParameters = 4;
struct tSonarTestOptions {
  uint8_t Bytes[kSonarTestOptionBytes] = {};

  bool operator==(const tSonarTestOptions&) const = default;
  int32_t FirstValue() const;
  int16_t SecondValue() const;
  uint8_t ThirdValue() const { return Bytes[6]; }
};

// Record 73 (and each of record 74's three): a palette definition. The two
// colour indices are stored as a byte each.
inline constexpr int32_t kSonarPaletteColours = 256;
struct tSonarColourTable {
  int16_t EdgeWidth = 1;
  int32_t EdgeColour = 0;
  int32_t Background = 0;
  uint8_t Colours[kSonarPaletteColours * 3] = {};  // r, g, b

  bool operator==(const tSonarColourTable&) const = default;
};

struct tSonarUserColourTables {
  tSonarColourTable Tables[3];

  bool operator==(const tSonarUserColourTables&) const = default;
};

// Record 109, the set-up names.
struct tSonarSetupNames {
  tString Names[kSonarSetupCount];

  bool operator==(const tSonarSetupNames& other) const;
};

// Record 77 of a set-up, the chart-state block: 52 int16, entries
// k = chart slot x 2 + sub. Stored as seven int16 per [slot][sub]:
// adjustment 4, sensitivity, adjustment 3, adjustment 7 [slot],
// sensitivity offset, adjustment 5, adjustment 6 (adjustment 7 is stored
// twice per slot; the second read wins).
struct tSonarChartState {
  static constexpr int32_t kWords = 52;
  static constexpr int32_t kStoredValues = 56;
  int16_t Words[kWords] = {};

  int16_t& Sensitivity(int32_t slot, int32_t sub) { return Words[slot * 2 + sub]; }
  int16_t& SensitivityOffset(int32_t slot, int32_t sub) { return Words[8 + slot * 2 + sub]; }
  // Adjustments 3..6 of [slot][sub].
  int16_t& Adjustment(int32_t n, int32_t slot, int32_t sub) { return Words[8 * (n - 1) + slot * 2 + sub]; }
  int16_t& Adjustment7(int32_t slot) { return Words[48 + slot]; }
  bool operator==(const tSonarChartState&) const = default;
};
// Sensitivity 100 (95 on a model without the chart, but for set-up 8),
// adjustment 4 25, adjustment 7 89 with the chart (else 0), the rest 0.
tSonarChartState DefaultSonarChartState(int32_t setup);

// Defaults. Record 5's fish flags depend on the model; record 94's on the
// model's chart; record 109's on the language.
tSonarChannelSelection DefaultSonarChannels(int32_t setup);
tSonarGainSettings DefaultSonarGain(int32_t setup);
tSonarPaletteScale DefaultSonarPaletteScale(int32_t setup);
tSonarPaletteChoice DefaultSonarPaletteChoice(int32_t setup);
// The name of a set-up in the language the group manager holds (34, none
// chosen yet, counts as 0); language receives that index.
tString DefaultSonarSetupName(int32_t setup, int32_t* language = nullptr);
tSonarSetupNames DefaultSonarSetupNames(int32_t* language = nullptr);
// Default set-up names follow the language: record 109 holds a name the
// user has not changed as its English default, and shows it in the current
// language. A name that reads as the current language's default (a record
// written in that language) is taken as unchanged too; any other name is
// the user's and stays as it is.
void SonarSetupNamesToStore(tSonarSetupNames& names);
void SonarSetupNamesToShow(tSonarSetupNames& names);

// Field codecs: the record's stream without the notify flag. A read that runs
// short leaves the fields it could not fill.
void ReadSonarFields(tSerialize& s, tSonarChannelSelection& r);
void WriteSonarFields(tSerialize& s, const tSonarChannelSelection& r);
void ReadSonarFields(tSerialize& s, tSonarGainSettings& r);
void WriteSonarFields(tSerialize& s, const tSonarGainSettings& r);
void ReadSonarFields(tSerialize& s, tSonarPaletteScale& r);
void WriteSonarFields(tSerialize& s, const tSonarPaletteScale& r);
void ReadSonarFields(tSerialize& s, tSonarChartSettings& r);
void WriteSonarFields(tSerialize& s, const tSonarChartSettings& r);
void ReadSonarFields(tSerialize& s, tSonarChartSource& r);
void WriteSonarFields(tSerialize& s, const tSonarChartSource& r);
void ReadSonarFields(tSerialize& s, tSonarPaletteChoice& r);
void WriteSonarFields(tSerialize& s, const tSonarPaletteChoice& r);
void ReadSonarFields(tSerialize& s, tSonarTestOptions& r);
void WriteSonarFields(tSerialize& s, const tSonarTestOptions& r);
void ReadSonarFields(tSerialize& s, tSonarColourTable& r);
void WriteSonarFields(tSerialize& s, const tSonarColourTable& r);
void ReadSonarFields(tSerialize& s, tSonarUserColourTables& r);
void WriteSonarFields(tSerialize& s, const tSonarUserColourTables& r);
void ReadSonarFields(tSerialize& s, tSonarSetupNames& r);
void WriteSonarFields(tSerialize& s, const tSonarSetupNames& r);
void ReadSonarFields(tSerialize& s, tSonarChartState& r);
void WriteSonarFields(tSerialize& s, const tSonarChartState& r);
void ReadSonarFields(tSerialize& s, tSonarKeptRange& r);
void WriteSonarFields(tSerialize& s, const tSonarKeptRange& r);
// Records 70, 72 and 108: one int32.
void ReadSonarFields(tSerialize& s, int32_t& r);
void WriteSonarFields(tSerialize& s, const int32_t& r);

// The command-line test mode ("TEST") in which the sonar follows the chart
// channel it is told.
inline constexpr int32_t kSonarTestStartMode = 1;

// The mode word of the sonar settings cache: 3 in the command-line test mode
// 1, else by the current mode (3, 5 and 6 give 0; 4, 7 and 8 give 1; any
// other mode, or none, 2). 2 until the first refresh, which every read or
// write of record 5 makes.
int32_t GetSonarModeWord();
void RefreshSonarModeWord();
