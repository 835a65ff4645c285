#pragma once
// The translations shipped in data/demo/translations, for the checks every
// language must pass: the phrase-fit checks of the pages (each text against
// the room its window gives it) and the checks of the files themselves.
// Such a check is a parameterised test instantiated as "Translations" over
// ShippedLanguages(): the languages are those whose file is there when the
// test program runs, so a new translation file is checked without a change
// of code. scripts/check-translations.sh runs every such check, for one
// language or for all, and lists what does not fit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "graphics/GlyphSets.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"

struct tShippedLanguage {
  int32_t Index = 0;
  std::string Name;
};

inline std::ostream& operator<<(std::ostream& out, const tShippedLanguage& language) {
  return out << language.Name;
}

inline std::string ShippedTranslationsFolder() { return FwSourceDir() + "/data/demo/translations/"; }

inline std::vector<tShippedLanguage> ShippedLanguages() {
  std::vector<tShippedLanguage> found;
  for (const tLanguageRow& row : Languages) {
    const std::string path = ShippedTranslationsFolder() + TranslationFileName(row.Index).Get();
    if (access(path.c_str(), R_OK) == 0) found.push_back({row.Index, row.Name});
  }
  return found;
}

// The test's name suffix: the language's name ("/French").
inline std::string ShippedLanguageName(const testing::TestParamInfo<tShippedLanguage>& info) {
  return info.param.Name;
}

// Makes the language current as the unit does (its table, English beside
// it) from the shipped folder.
inline void UseShippedLanguage(const tShippedLanguage& language) {
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", ShippedTranslationsFolder().c_str());
  SetLanguage(language.Index);
}

inline std::string ShownText(const tString& text) {
  tString storage;
  return std::string(WithFontSwitchesResolved(text, storage).ToUtf8().Get());
}

// A wrapped text on one line, for a report.
inline std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

// The phrase ids whose text in the current language is text, as drawn
// (marks resolved), so a report can name the lines a translator edits.
inline std::vector<int32_t> PhraseIdsOf(const tString& text) {
  constexpr int32_t kIdsSearched = 8192;
  const std::string wanted = ShownText(text);
  std::vector<int32_t> ids;
  if (wanted.empty()) return ids;
  for (int32_t id = 0; id < kIdsSearched; ++id) {
    const tCharRef phrase = GetPhrase(id, CurrentLanguageIndex());
    if (phrase.Length() > 0 && ShownText(tString(phrase)) == wanted) ids.push_back(id);
  }
  return ids;
}

// The texts of one check that do not fit their room, each reported as a
// failure of the case in one line a translator can act on:
//   French, phrase 1234: "Texte" is 143 pixels wide, its room 120 (menu 3, line 56: caption)
class tFitReport {
public:
  explicit tFitReport(const tShippedLanguage& language) : language_(language) {}
  tFitReport(const tFitReport&) = delete;
  tFitReport& operator=(const tFitReport&) = delete;

  // A text shown at where, width pixels wide in a room of room pixels.
  // True when it fits.
  bool Check(const std::string& where, const tString& text, int32_t width, int32_t room) {
    ++checked_;
    if (width <= room) return true;
    // A text met twice in one place (a menu opened twice) is told once.
    if (!reported_.insert(where + '\n' + ShownText(text)).second) return false;
    const std::vector<int32_t> ids = PhraseIdsOf(text);
    std::ostringstream line;
    line << language_.Name << ", ";
    if (ids.empty()) {
      line << "a text made of phrases";
    } else {
      line << (ids.size() == 1 ? "phrase " : "phrases ");
      for (size_t i = 0; i < ids.size() && i < 6; ++i) line << (i ? ", " : "") << ids[i];
      if (ids.size() > 6) line << ", ...";
    }
    line << ": \"" << OneLine(ShownText(text)) << "\" is " << width << " pixels wide, its room " << room
         << " (" << OneLine(where) << ")";
    ADD_FAILURE() << line.str();
    return false;
  }
  int32_t Checked() const { return checked_; }

private:
  tShippedLanguage language_;
  int32_t checked_ = 0;
  std::set<std::string> reported_;
};
