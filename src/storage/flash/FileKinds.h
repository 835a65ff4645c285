#pragma once
// File kinds: the numeric kind every listed file carries, derived from the
// extension of its name. Clients filter the file list by kind and the
// user-data loader picks its reader by it.

#include <cstdint>
#include <string_view>

class tString;

// 0: the extension is not in the table.
constexpr int32_t kFileKindUnknown = 0;
constexpr int32_t kFileKindOrvaneChart = 12;
constexpr int32_t kFileKindGpxOrLoc = 32;
// The sonar configuration file (key=value lines).
constexpr int32_t kFileKindSonarConfig = 48;

struct tFileKindEntry {
  const char* Extension;
  int32_t Kind;
};

// In the order in which the extensions are tried; the first match wins.
inline constexpr tFileKindEntry kFileKindTable[] = {
    {"mp3", 24}, {"ogg", 22}, {"m3u", 31}, {"da5", 10}, {"lcm", 10}, {"jpg", 19}, {"jpe", 19}, {"gif", 20},
    {"lrm", 14}, {"slg", 2},  {"sl2", 50}, {"mlb", 17}, {"mdr", 16}, {"usr", 3},  {"loc", 32}, {"gpx", 32},
    {"txt", 4},  {"laf", 5},  {"bt1", 8},  {"bt2", 7},  {"ldr", 9},  {"lop", 11}, {"nav", 12}, {"nv2", 12},
    {"nv3", 12}, {"dds", 42}, {"ap", 43},  {"ck", 44},  {"lcf", 13}, {"bt5", 1},  {"blg", 15}, {"dwn", 47},
    {"ice", 38}, {"png", 18}, {"wav", 21}, {"wma", 23}, {"aac", 25}, {"luf", 26}, {"ri2", 27}, {"cuf", 28},
    {"spx", 29}, {"ov2", 34}, {"odx", 35}, {"gdx", 36}, {"csv", 33}, {"rlg", 37}, {"brl", 39}, {"bdx", 40},
    {"dt5", 41}, {"guf", 46}, {"ttf", 49}, {"scf", 48},
};

// The extension without its dot, compared as a whole text after folding to
// lower case ("ap" matches only ap, never the end of a longer extension).
int32_t GetFileKindFromExtension(std::string_view extension);
int32_t GetFileKindFromExtension(const tString& extension);
inline int32_t GetFileKindFromExtension(const char* extension) {
  return GetFileKindFromExtension(std::string_view(extension));
}

// The kind of a listed name: trailing blanks trimmed, then the text after the
// last '.' (the whole name when it has none).
int32_t GetFileKindOfEntry(std::string_view name);
int32_t GetFileKindOfEntry(const tString& name);
inline int32_t GetFileKindOfEntry(const char* name) { return GetFileKindOfEntry(std::string_view(name)); }

// The folder devices take the kind from the last three characters of a name,
// dot or not (names of three characters or fewer give 0).
int32_t GetFileKindOfLastThree(std::string_view name);
inline int32_t GetFileKindOfLastThree(const char* name) {
  return GetFileKindOfLastThree(std::string_view(name));
}
