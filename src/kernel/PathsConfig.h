#pragma once
// The PC folders that stand for the unit's storage, fonts, translations and
// demo files, named by the user in "./paths.ini" (else "./paths.bin") in the
// process's current folder.
//
// Read once by a static initialiser before the program entry; read without a
// lock from every thread afterwards. Only SetCard0Directory changes a slot
// later, and it takes no lock. Values are taken as they stand; the users
// join a value with further path parts by plain concatenation, so a folder
// value normally ends with a path separator. Host file calls translate them
// (platform/HostPath.h); code that opens files by other means must call
// TranslateHostPath itself.

#include <cstdint>

inline constexpr int32_t kPathsSlotCount = 10;
inline constexpr int32_t kPathsSlotSize = 255;

// Ten NUL-terminated text slots, in the order of kPathsKeys.
struct PathsConfig {
  char Slots[kPathsSlotCount][kPathsSlotSize];
};

// The key of each slot, in slot order.
inline constexpr const char* kPathsKeys[kPathsSlotCount] = {
    "WormFile",           "ConfigFile",         "SettingsFile",           "FontDirectory",
    "TembraMapDirectory", "OrvaneMapDirectory", "SimulatorFileDirectory", "TranslationsDirectory",
    "Card0Directory",     "VersionFile",
};

extern PathsConfig GlobalPathsConfig;

// Fills the slots from the file in the current folder; all empty when
// neither file opens. Every step is reported in the debug trace.
void ReadPathsIni(PathsConfig& config);

const char* GetWormFile();
const char* GetConfigFile();
const char* GetSettingsFile();
const char* GetFontDirectory();
const char* GetTembraMapDirectory();
const char* GetOrvaneMapDirectory();
const char* GetSimulatorFileDirectory();
const char* GetTranslationsDirectory();
const char* GetCard0Directory();
const char* GetVersionFile();

// Replaces the card folder; text longer than a slot is cut.
void SetCard0Directory(const char* text);
