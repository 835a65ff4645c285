#pragma once
// The settings objects in use, by id, with the subsystem that owns each, and
// the way every owner reads its settings: defaults first, then whatever the
// stored slot holds, and a slot that is missing or shorter than the owner's
// layout is written back whole (stored values kept, defaults for the rest).
// Data storage never looks inside a slot: the owner's field order is the
// format and the id the only key.
//
// Thread ownership: any task; the calls build their own proxy.

#include <cstdint>

class tInterfaceDataStorage;
class tPackedOptions;
class tSerialize;

// Owner subsystems of the id table.
enum : int16_t {
  kOwnerKernel = 1,
  kOwnerDataValues = 2,
  kOwnerEventGenerator = 3,
  kOwnerGraphics = 4,
  kOwnerWindows = 5,
  kOwnerGroupManager = 6,
  kOwnerGps = 7,
  kOwnerPlotter = 9,
  kOwnerChartPages = 10,
  kOwnerSonar = 11,
  kOwnerSonarPages = 12,
  kOwnerDataSearch = 13,
  kOwnerUserData = 14,
  kOwnerNmea2000 = 16,
  kOwnerAlarms = 17,
  kOwnerSettingsPages = 20,
  kOwnerDiagnostics = 21,
};

// What the slot number means for an id.
enum class tSlotUse : uint8_t {
  Single,        // slot 0
  Instance,      // the window, page or overlay-set instance
  SonarSetup,    // the sonar set-up
  SetupAndSub,   // set-up x 4 + sub-index
  RecordNumber,  // one record per slot
  Fixed20,       // slot 20
};

struct tSettingsId {
  int16_t Id;
  int16_t Owner;
  tSlotUse Slots;
  const char* Holds;
};

inline constexpr int32_t kSettingsIdCount = 200;

inline constexpr tSettingsId SettingsIds[] = {
    {0, kOwnerDiagnostics, tSlotUse::Single, "a text, committed at once"},
    {1, kOwnerGraphics, tSlotUse::Single, "display settings"},
    {2, kOwnerGraphics, tSlotUse::Single, "custom colour map"},
    {3, kOwnerAlarms, tSlotUse::Single, "sound options"},
    {4, kOwnerKernel, tSlotUse::Single, "unit options"},
    {5, kOwnerSonar, tSlotUse::SonarSetup, "per-set-up sonar settings"},
    {6, kOwnerSonar, tSlotUse::SonarSetup, "per-set-up sonar settings"},
    {7, kOwnerSonar, tSlotUse::SonarSetup, "per-set-up sonar settings"},
    {8, kOwnerSonar, tSlotUse::Single, "chart source"},
    {9, kOwnerEventGenerator, tSlotUse::Single, "sonar alarms"},
    {10, kOwnerEventGenerator, tSlotUse::Single, "sonar installation"},
    {11, kOwnerEventGenerator, tSlotUse::Single, "sonar logging"},
    {12, kOwnerSonar, tSlotUse::SonarSetup, "palette selections of the chart drawing"},
    {13, kOwnerEventGenerator, tSlotUse::Single, "log distance"},
    {14, kOwnerSonarPages, tSlotUse::Instance, "sonar view settings"},
    {15, kOwnerSonarPages, tSlotUse::Instance, "sonar page options"},
    {16, kOwnerSonar, tSlotUse::Single, "sonar debug options"},
    {17, kOwnerGps, tSlotUse::Single, "position format"},
    {18, kOwnerKernel, tSlotUse::Single, "date and time display selectors"},
    {19, kOwnerGps, tSlotUse::Single, "NMEA 0183 output settings"},
    {20, kOwnerGps, tSlotUse::Single, "serial port settings"},
    {21, kOwnerGps, tSlotUse::Single, "GPS options"},
    {22, kOwnerGps, tSlotUse::Single, "local time offset"},
    {23, kOwnerGps, tSlotUse::Single, "GPS simulator settings"},
    {24, kOwnerEventGenerator, tSlotUse::Single, "navigation alarms"},
    {25, kOwnerEventGenerator, tSlotUse::Single, "last known position"},
    {26, kOwnerWindows, tSlotUse::Single, "window factory settings"},
    {27, kOwnerEventGenerator, tSlotUse::Single, "route navigator state"},
    {28, kOwnerPlotter, tSlotUse::Single, "plotter options"},
    {29, kOwnerChartPages, tSlotUse::Instance, "chart page settings"},
    {30, kOwnerChartPages, tSlotUse::Instance, "chart window options"},
    {31, kOwnerPlotter, tSlotUse::Single, "user-data layer flags"},
    {32, kOwnerPlotter, tSlotUse::Single, "chart options"},
    {33, kOwnerEventGenerator, tSlotUse::Single, "trail slot used for recording"},
    {38, kOwnerEventGenerator, tSlotUse::Single, "{int16, int32} record"},
    {39, kOwnerEventGenerator, tSlotUse::Single, "{int16, int32} record"},
    {40, kOwnerEventGenerator, tSlotUse::Single, "a date and time"},
    {41, kOwnerEventGenerator, tSlotUse::Single, "trip calculator flag and distance"},
    {42, kOwnerEventGenerator, tSlotUse::Single, "trip calculator values"},
    {43, kOwnerEventGenerator, tSlotUse::Single, "trail recording options"},
    {44, kOwnerGroupManager, tSlotUse::Single, "one byte"},
    {45, kOwnerUserData, tSlotUse::Single, "route settings"},
    {46, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {47, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {48, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {49, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {50, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {51, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {52, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {53, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {54, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {55, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {56, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {57, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {58, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {59, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {60, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {61, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {62, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {63, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {64, kOwnerGroupManager, tSlotUse::Single, "language"},
    {65, kOwnerEventGenerator, tSlotUse::Single, "one int32"},
    {68, kOwnerGps, tSlotUse::Single, "GPS option byte"},
    {70, kOwnerSonar, tSlotUse::Single, "transducer picker value"},
    {71, kOwnerGroupManager, tSlotUse::Single, "initial set-up complete"},
    {72, kOwnerSonar, tSlotUse::Single, "chosen transducer"},
    {73, kOwnerSonar, tSlotUse::Single, "one colour table"},
    {74, kOwnerSonar, tSlotUse::Single, "three user colour tables"},
    {75, kOwnerSettingsPages, tSlotUse::Single, "format page option"},
    {76, kOwnerEventGenerator, tSlotUse::Single, "goto target state"},
    {77, kOwnerSonar, tSlotUse::SonarSetup, "sonar chart state block"},
    {79, kOwnerGps, tSlotUse::Single, "GPS options"},
    {80, kOwnerGps, tSlotUse::Single, "GPS options"},
    {81, kOwnerGps, tSlotUse::Single, "power-saving options"},
    {83, kOwnerEventGenerator, tSlotUse::Single, "one int32"},
    {84, kOwnerPlotter, tSlotUse::Instance, "a window's data overlays"},
    {85, kOwnerEventGenerator, tSlotUse::Single, "demo-mode flag"},
    {86, kOwnerEventGenerator, tSlotUse::Single, "event-generator state"},
    {87, kOwnerSonarPages, tSlotUse::Single, "sonar page record"},
    {88, kOwnerKernel, tSlotUse::Single, "daylight-saving region and own rule"},
    {89, kOwnerEventGenerator, tSlotUse::Single, "waypoint editing record"},
    {94, kOwnerSonar, tSlotUse::SetupAndSub, "two uint16"},
    {97, kOwnerDiagnostics, tSlotUse::Single, "burn-in mode flag"},
    {99, kOwnerEventGenerator, tSlotUse::Single, "event-generator record"},
    {100, kOwnerEventGenerator, tSlotUse::Single, "event-generator record"},
    {102, kOwnerDataSearch, tSlotUse::Single, "recent places"},
    {104, kOwnerAlarms, tSlotUse::Single, "audio option"},
    {105, kOwnerKernel, tSlotUse::Single, "chosen skin directory"},
    {107, kOwnerDataValues, tSlotUse::Fixed20, "data-source table"},
    {108, kOwnerSonar, tSlotUse::Single, "current sonar set-up"},
    {109, kOwnerSonar, tSlotUse::Single, "set-up names"},
    {110, kOwnerSonar, tSlotUse::Single, "the chart range a replay took the place of"},
    {122, kOwnerDiagnostics, tSlotUse::RecordNumber, "burn-in test history"},
    {123, kOwnerGroupManager, tSlotUse::Single, "voice file path"},
    {125, kOwnerGps, tSlotUse::Single, "position source"},
    {135, kOwnerEventGenerator, tSlotUse::Single, "one byte"},
    {136, kOwnerEventGenerator, tSlotUse::Single, "one byte"},
    {141, kOwnerSonar, tSlotUse::Single, "sonar server options"},
    {144, kOwnerAlarms, tSlotUse::Single, "alarm sound (read only)"},
    {152, kOwnerUserData, tSlotUse::Single, "waypoint list page option"},
    {153, kOwnerPlotter, tSlotUse::Single, "data overlays shown"},
    {154, kOwnerDiagnostics, tSlotUse::Single, "tests option byte"},
    {155, kOwnerSettingsPages, tSlotUse::Single, "on-screen keyboard settings"},
    {156, kOwnerGroupManager, tSlotUse::Single, "menu item window selection"},
    {157, kOwnerChartPages, tSlotUse::Single, "GPS status page settings"},
    {162, kOwnerEventGenerator, tSlotUse::Single, "NMEA 2000 parameters"},
    {166, kOwnerEventGenerator, tSlotUse::Single, "NMEA 2000 bytes"},
    {167, kOwnerEventGenerator, tSlotUse::Single, "NMEA 2000 record"},
    {168, kOwnerEventGenerator, tSlotUse::Single, "NMEA 2000 tables"},
    {169, kOwnerSonar, tSlotUse::Single, "sonar record"},
};

// The row of an id, or null for an id nobody uses.
const tSettingsId* FindSettingsId(int32_t id);

// What a reset to factory defaults keeps: the last position, the recording
// trail, the demo-mode flag and event-generator state, the recent places and
// a few more; every other id 1..169 is deleted and recreated with defaults
// at its owner's next read.
inline constexpr int16_t FactoryResetKeptIds[] = {25,  33,  34,  35,  36,  85,  86,  96,
                                                  102, 112, 115, 124, 135, 136, 141, 142};
inline constexpr int16_t kFactoryResetFirstId = 1;
inline constexpr int16_t kFactoryResetLastId = 169;

bool IsKeptAtFactoryReset(int32_t id);
// The group manager's reset: deletes ids 1..169 except the kept ones.
void DeleteSettingsForFactoryReset(tInterfaceDataStorage& storage);
// Leaving demo mode forgets the chart page and chart options.
void DeleteSettingsLeavingDemoMode(tInterfaceDataStorage& storage);

// A slot inside another stream: uint16 length, then the bytes. A length
// below 1 reads as an empty slot (nothing can be read from it); one above
// the 4096 bytes a slot can hold is skipped and also reads as empty.
void WritePackedOptions(tSerialize& stream, const tPackedOptions& options);
void ReadPackedOptions(tSerialize& stream, tPackedOptions& options);

// One owner's settings structure in its fixed field order.
class tSettingsCodec {
public:
  virtual void Read(tSerialize& stream) = 0;
  virtual void Write(tSerialize& stream) const = 0;

protected:
  ~tSettingsCodec() = default;
};

// The owner has filled its structure with defaults; this reads the stored
// slot over them. True when the slot was missing or short and the whole
// structure was written back (not committed: it reaches the store file at
// the next SaveAll or commit of that slot).
bool ReadSettingsWithDefaults(int32_t id, int32_t slot, tSettingsCodec& codec);
// Writes the structure as the slot, committing it at once when asked;
// WriteObject's result (or CommitObject's when committing).
int32_t SaveSettings(int32_t id, int32_t slot, const tSettingsCodec& codec, bool commit);

// The same for a structure with free read and write functions:
//   ReadSettingsWithDefaults(13, 0, distance, ReadLog, WriteLog);
template <class T, class tReader, class tWriter>
bool ReadSettingsWithDefaults(int32_t id, int32_t slot, T& settings, tReader read, tWriter write) {
  struct tCodec final : tSettingsCodec {
    tCodec(T& s, tReader r, tWriter w) : Settings(s), ReadFn(r), WriteFn(w) {}
    void Read(tSerialize& stream) override { ReadFn(stream, Settings); }
    void Write(tSerialize& stream) const override { WriteFn(stream, Settings); }
    T& Settings;
    tReader ReadFn;
    tWriter WriteFn;
  } codec(settings, read, write);
  return ReadSettingsWithDefaults(id, slot, codec);
}

template <class T, class tWriter>
int32_t SaveSettings(int32_t id, int32_t slot, const T& settings, tWriter write, bool commit) {
  struct tCodec final : tSettingsCodec {
    tCodec(const T& s, tWriter w) : Settings(s), WriteFn(w) {}
    void Read(tSerialize&) override {}
    void Write(tSerialize& stream) const override { WriteFn(stream, Settings); }
    const T& Settings;
    tWriter WriteFn;
  } codec(settings, write);
  return SaveSettings(id, slot, codec, commit);
}
