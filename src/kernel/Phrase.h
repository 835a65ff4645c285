#pragma once
// Every text the unit shows is fetched by a phrase id from a table of
// translated texts: one table holds the language the user chose, a second
// holds English, both loaded from ".target" translation files in the
// translations folder.
//
// SetLanguage and GetPhrase run on any task's thread and are serialised by
// the phrase lock; texts are shared by reference count, so a text fetched
// before a language switch stays valid after it.

#include <cstdint>

#include "kernel/Ref.h"
#include "kernel/String.h"

inline constexpr int32_t kLanguageCount = 33;
// The current language index before any language has been chosen.
inline constexpr int32_t kNoLanguageChosen = 34;
// The product code whose target name the translation files carry.
inline constexpr int32_t kTranslationProductCode = 113;

struct tLanguageRow {
  int32_t Index;
  const char* Name;  // also the first part of the translation file's name
};
extern const tLanguageRow Languages[kLanguageCount];

struct tTranslationTarget {
  int32_t ProductCode;
  const char* TargetName;
};
inline constexpr int32_t kTranslationTargetCount = 12;
extern const tTranslationTarget TranslationTargets[kTranslationTargetCount];

// One loaded language. Held through tRef handles; destroying it releases the
// text array, while texts handed out live on in their callers.
class tPhrase {
public:
  static constexpr int32_t kLineBufferSize = 2048;

  tPhrase() = default;
  virtual ~tPhrase() = default;
  tPhrase(const tPhrase&) = delete;
  tPhrase& operator=(const tPhrase&) = delete;

  // Fills the table from the language's file; true when the file could be
  // opened (a file of another language leaves the table empty).
  bool Load(int32_t language);
  // The line at offset in file (NUL-terminated in the line buffer); offset
  // moves past the line's terminator. Empty when nothing could be read.
  const char* ReadLine(int32_t file, int64_t& offset);

  int32_t Count() const { return count_; }
  // The text of id; an empty handle for an id outside the table.
  tCharRef Text(int32_t id) const;

private:
  tRef<tCharRef> texts_;
  int32_t count_ = 0;
  char lineBuffer_[kLineBufferSize + 1] = {};
};

// "<language><target>.target", e.g. "GermanVelto-7.target"; empty for an
// index outside the language table.
tCharRef TranslationFileName(int32_t language);
// True when the language's file opens in the translations folder or in the
// current folder.
bool LanguageFileExists(int32_t language);
// Makes a language current (English when its file is missing) and loads
// English beside it on the first call.
void SetLanguage(int32_t language);
// The language of the current table; kNoLanguageChosen before the first
// SetLanguage. Callers pass it as the selector of GetPhrase.
int32_t CurrentLanguageIndex();
// The text of a phrase: from the current table when selector is not 0, from
// the English table when it is. Shares the stored text, never copies.
tCharRef GetPhrase(int32_t id, int32_t selector);

// Enumeration values to phrase ids, fetched in the current language.
tCharRef PhraseOfChoice10(int32_t value);
tCharRef PhraseOfChoice18(int32_t value);
tCharRef PhraseOfChoice161(int32_t value);
tCharRef PhraseOfChoice170(int32_t value);
tCharRef PhraseOfChoice180(int32_t value);
tCharRef PhraseOfChoice221(int32_t value);
tCharRef PhraseOfChoice1966(int32_t value);
tCharRef PhraseOfChoice1968(int32_t value);
tCharRef PhraseOfChoice1970(int32_t value);
tCharRef PhraseOfChoice1983(int32_t value);
tCharRef PhraseOfChoice1993(int32_t value);
tCharRef PhraseOfChoice1126(int32_t value);
tCharRef PhraseOfChoice1136(int32_t value);
tCharRef PhraseOfChoice239(int32_t value);
tCharRef PhraseOfChoice273(int32_t value);
tCharRef PhraseOfChoice356(int32_t value);
tCharRef PhraseOfChoice368(int32_t value);
tCharRef PhraseOfChoice303(int32_t fileKind);
tCharRef PhraseOfLanguageName(int32_t language);

// Test hook: forgets both tables (the process's state at start).
void ResetPhrasesForTest();
