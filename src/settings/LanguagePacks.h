#pragma once
// The language packs a unit may ship with: each offers its languages in the
// order the language list shows them. The installed pack is named by the
// first line of the "language_pack" file in the translations folder; with
// no such file every language is offered. Of a pack's languages the list
// offers those whose translation file is there (LanguagesWithFiles).
//
// Thread ownership: plain data and functions of the caller's thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel/Phrase.h"

struct tLanguageList {
  const int32_t* Ids = nullptr;
  int32_t Count = 0;
};

inline constexpr int32_t kStandardPackIds[] = {6, 4, 21, 0, 1, 3, 9, 2, 5, 8, 11, 12, 7};
inline constexpr int32_t kEasternEuropeanPackIds[] = {20, 13, 4, 0,  1,  3,  17, 2,
                                                      15, 16, 5, 30, 29, 10, 14, 28};
inline constexpr int32_t kRussianUkrainianPackIds[] = {4, 0, 1, 3, 2, 5, 18, 19};
inline constexpr int32_t kAsianPackIds[] = {0, 1, 24, 25, 27, 26, 22, 23};
inline constexpr int32_t kMiddleEasternPackIds[] = {32, 4, 0, 1, 3, 31, 2, 5};
inline constexpr int32_t kAllLanguageIds[kLanguageCount] = {32, 20, 13, 6,  4, 21, 0,  1,  3,  17, 31,
                                                            9,  2,  15, 16, 5, 24, 25, 30, 29, 8,  11,
                                                            10, 12, 18, 14, 7, 27, 28, 19, 26, 22, 23};

struct tLanguagePack {
  std::string_view Name;
  tLanguageList List;
};
inline constexpr int32_t kLanguagePackCount = 6;
inline constexpr int32_t kSonarOnlyPack = 5;
inline constexpr tLanguagePack kLanguagePacks[kLanguagePackCount] = {
    {"Standard", {kStandardPackIds, int32_t(std::size(kStandardPackIds))}},
    {"Eastern European", {kEasternEuropeanPackIds, int32_t(std::size(kEasternEuropeanPackIds))}},
    {"Russian Ukrainian", {kRussianUkrainianPackIds, int32_t(std::size(kRussianUkrainianPackIds))}},
    {"Asian", {kAsianPackIds, int32_t(std::size(kAsianPackIds))}},
    {"Middle Eastern", {kMiddleEasternPackIds, int32_t(std::size(kMiddleEasternPackIds))}},
    {"Sonar Only", {kAllLanguageIds, kLanguageCount}},
};
inline constexpr tLanguageList kAllLanguages{kAllLanguageIds, kLanguageCount};

// The pack file is read up to this many bytes: its first line names the
// pack, and a longer line names none.
inline constexpr int32_t kLanguagePackReadLimit = 64;

// The list the pack file's text names: its first line (up to a line feed or
// carriage return) compared exactly with the pack names. Unknown names give
// the standard list; the sonar-only pack is taken only on a unit without a
// chart.
tLanguageList LanguageListOfPackText(const char* text, size_t length, bool unitHasChart);
// The list of the pack file at path; every language when it cannot be
// opened.
tLanguageList LanguageListOfPackFile(const char* path, bool unitHasChart);
// The same for the unit's own translations folder and model.
tLanguageList InstalledLanguageList();

// The languages of a list the unit speaks: those whose translation file
// opens (LanguageFileExists), in the list's order. English stands whatever
// the folder holds, since every text falls back to it. A language without
// its file would show English texts under its own number formats.
struct tOfferedLanguages {
  int32_t Ids[kLanguageCount] = {};
  int32_t Count = 0;
  tLanguageList List() const { return {Ids, Count}; }
};
tOfferedLanguages LanguagesWithFiles(const tLanguageList& list);
