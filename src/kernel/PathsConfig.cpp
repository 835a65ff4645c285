/*
 * Fills a table of fixed-size path texts from a key=value file before the program entry and serves
 * them through getters that point straight into that table. Reading clears the table first, and a
 * later line overwrites an earlier one with the same key. Because the getters hand out live
 * storage, a card folder set later shows through pointers fetched before.
 */
#include "kernel/PathsConfig.h"

#include <cstdio>
#include <cstring>

#include "kernel/Trace.h"

PathsConfig GlobalPathsConfig = {};

namespace {

constexpr int32_t kLineSize = 255;

const char* const kTraceFormats[kPathsSlotCount] = {
    "WormFile: %s",
    "ConfigFile: %s",
    "SettingsFile: %s",
    "FontDirectory: %s",
    "TembraMapDirectory: %s",
    "OrvaneMapDirectory: %s",
    "SimulatorFileDirectory: %s",
    "TranslationsDirectory: %s",
    "Card0Directory: %s",
    "VersionFile: %s",
};

// strncpy clears the unused tail but adds no terminator when the text has 254 characters or more,
// hence the explicit last byte. Lines from the file arrive in pieces of at most 254 characters, so
// only SetCard0Directory can pass a text that gets cut.
void CopySlot(char* slot, const char* text) {
  std::strncpy(slot, text, kPathsSlotSize - 1);
  slot[kPathsSlotSize - 1] = '\0';
}

// The file is read before the program entry, so that every package finds its
// folders from the start.
struct tPathsIniReader {
  tPathsIniReader() { ReadPathsIni(GlobalPathsConfig); }
} PathsIniReader;

}  // namespace

void ReadPathsIni(PathsConfig& config) {
  std::memset(&config, 0, sizeof config);
  std::FILE* file = std::fopen("./paths.ini", "r");
  if (file == nullptr) file = std::fopen("./paths.bin", "r");
  if (file == nullptr) {
    TellUser("Couldn't open the paths.ini file!");
    return;
  }
  char line[kLineSize];
  int32_t lineNumber = 0;
  bool continuing = false;  // the next read continues a line longer than the buffer
  for (;;) {
    std::memset(line, 0, sizeof line);
    if (std::fgets(line, kLineSize, file) == nullptr) break;
    const bool continuation = continuing;
    if (!continuation) ++lineNumber;
    char* end = std::strchr(line, '\n');
    // No line break and no end of file means the buffer filled first. A short last line without a
    // line break sets the end-of-file flag, so it is not taken for a long one.
    continuing = end == nullptr && !std::feof(file);
    if (continuing && !continuation) {
      TellUser("paths.ini line %d is longer than %d characters; read in chunks", lineNumber, kLineSize - 1);
    }
    if (end != nullptr) {
      *end = '\0';
      // A line written with CR LF reads as if it ended in LF alone.
      if (end > line && end[-1] == '\r') end[-1] = '\0';
    }
    if (line[0] == '\0') continue;
    const char* equals = std::strchr(line, '=');
    if (equals == nullptr) {
      TellUser("paths.ini line %d has no '=' and is ignored", lineNumber);
      continue;
    }
    bool known = false;
    for (int32_t slot = 0; slot < kPathsSlotCount; ++slot) {
      size_t keyLength = std::strlen(kPathsKeys[slot]);
      // No key is a prefix of another, so one piece fills at most one slot. The value starts after
      // the first '=' and may hold more of them: "FontDirectory=./a=b/" stores "./a=b/" in slot 3.
      if (std::strncmp(line, kPathsKeys[slot], keyLength) == 0) {
        CopySlot(config.Slots[slot], equals + 1);
        known = true;
      }
    }
    if (!known) TellUser("paths.ini line %d names no known key and is ignored", lineNumber);
  }
  for (int32_t slot = 0; slot < kPathsSlotCount; ++slot) {
    DebugPrint(kTraceFormats[slot], config.Slots[slot]);
  }
  std::fclose(file);
}

const char* GetWormFile() { return GlobalPathsConfig.Slots[0]; }
const char* GetConfigFile() { return GlobalPathsConfig.Slots[1]; }
const char* GetSettingsFile() { return GlobalPathsConfig.Slots[2]; }
const char* GetFontDirectory() { return GlobalPathsConfig.Slots[3]; }
const char* GetTembraMapDirectory() { return GlobalPathsConfig.Slots[4]; }
const char* GetOrvaneMapDirectory() { return GlobalPathsConfig.Slots[5]; }
const char* GetSimulatorFileDirectory() { return GlobalPathsConfig.Slots[6]; }
const char* GetTranslationsDirectory() { return GlobalPathsConfig.Slots[7]; }
const char* GetCard0Directory() { return GlobalPathsConfig.Slots[8]; }
const char* GetVersionFile() { return GlobalPathsConfig.Slots[9]; }

void SetCard0Directory(const char* text) {
  CopySlot(GlobalPathsConfig.Slots[8], text != nullptr ? text : "");
}
