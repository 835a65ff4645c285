/*
 * Loads line-based translation files into tables indexed by phrase id and answers lookups from the
 * current or the English table. SetLanguage builds a new table, fills it through Load and
 * ReadLine, and only then puts it in place of the old one, all under one lock. The choice
 * functions turn a value into a phrase id and go through Fetch to GetPhrase. Until SetLanguage has
 * run, both tables are empty and lookups give empty handles.
 */
#include "kernel/Phrase.h"

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "kernel/CriticalSection.h"
#include "kernel/HostFile.h"
#include "kernel/PathsConfig.h"
#include "kernel/StringNumbers.h"
#include "kernel/Trace.h"

// TranslationFileName indexes this table by position, so each row must stand at the place its
// Index names.
const tLanguageRow Languages[kLanguageCount] = {
    {0, "English"},     {1, "UK_English"},  {2, "French"},        {3, "Spanish"},       {4, "German"},
    {5, "Italian"},     {6, "Danish"},      {7, "Swedish"},       {8, "Dutch"},         {9, "Finnish"},
    {10, "Polish"},     {11, "Norwegian"},  {12, "Portuguese"},   {13, "Czech"},        {14, "Slovakian"},
    {15, "Croatian"},   {16, "Hungarian"},  {17, "Estonian"},     {18, "Russian"},      {19, "Ukrainian"},
    {20, "Bulgarian"},  {21, "Greek"},      {22, "Chinese_Simp"}, {23, "Chinese_Trad"}, {24, "Japanese"},
    {25, "Korean"},     {26, "Vietnamese"}, {27, "Thai"},         {28, "Turkish"},      {29, "Latvian"},
    {30, "Lithuanian"}, {31, "Farsi"},      {32, "Arabic"},
};

const tTranslationTarget TranslationTargets[kTranslationTargetCount] = {
    {114, "Dellum"},  {110, "Stavel"},  {106, "Tesh-4"},     {107, "Tesh-4"},
    {108, "Tesh-4"},  {109, "Tesh-4"},  {99, "Tesh-5"},      {100, "Velto-5"},
    {101, "Velto-5"}, {111, "Velto-4"}, {112, "Velto-5ZQM"}, {113, "Velto-7"},
};

namespace {

// A count beyond this cannot come from a real table; it is refused rather
// than allocated.
constexpr int32_t kMaxPhraseCount = 1 << 20;

// Guards both tables, the current language and the set of reported languages.
tCriticalSection PhraseLock(20001, "Phrases");
tRef<tPhrase> CurrentTable;
// Loaded once and kept across language switches; it is the same object as CurrentTable when the
// first language set is 0.
tRef<tPhrase> EnglishTable;
int32_t CurrentLanguage = kNoLanguageChosen;
// The languages the user has been told lack a file: every options reload
// asks for the stored language again, and the terminal says it once.
std::set<int32_t> ToldMissing;

const char* TargetName() {
  for (const tTranslationTarget& row : TranslationTargets) {
    if (row.ProductCode == kTranslationProductCode) return row.TargetName;
  }
  return "";
}

// Opens the language's file in the translations folder, else in the
// current folder; -1 when neither opens.
int32_t OpenLanguageFile(int32_t language) {
  // The name is empty for an index outside the table, so such a language counts as one whose file
  // is missing.
  tCharRef name = TranslationFileName(language);
  if (name.IsEmpty()) return -1;
  std::string inFolder = std::string(GetTranslationsDirectory()) + name.Get();
  int32_t file = PosixOpen(inFolder.c_str(), O_RDONLY);
  if (file < 0) file = PosixOpen(name.Get(), O_RDONLY);
  return file;
}

// Text without leading digits gives 0. The clamp matters where long is wider than 32 bits:
// 3000000000 becomes INT32_MAX instead of wrapping to a negative number.
int32_t ParseNumber(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The index is read and the lock released before GetPhrase takes it again, so a language switch
// may fall between the two. The index then only decides between the English table (0) and
// whichever table is current by that time.
tCharRef Fetch(int32_t id) { return GetPhrase(id, CurrentLanguageIndex()); }

// A text of a translation file is one line of it: a line break inside a
// text, where the place shows it on two lines, is written as a backslash and
// an "n", so that each language breaks where its own words allow.
tCharRef TextOfLine(const char* line) {
  std::string text;
  for (const char* c = line; *c != '\0'; ++c) {
    // Reading c[1] stays inside the text, since a final backslash is followed by the closing NUL.
    // The four characters a, backslash, n, b become three; a backslash before another character is
    // kept.
    if (c[0] == '\\' && c[1] == 'n') {
      text.push_back('\n');
      ++c;
    } else {
      text.push_back(*c);
    }
  }
  return tCharRef(text.c_str(), static_cast<int32_t>(text.size()));
}

}  // namespace

tCharRef TranslationFileName(int32_t language) {
  if (language < 0 || language >= kLanguageCount) return tCharRef();
  std::string name = std::string(Languages[language].Name) + TargetName() + ".target";
  return tCharRef(name.c_str());
}

// Seeks to offset itself, so callers need not care where the file position stands. The result
// points into lineBuffer_ and is overwritten by the next call, so it must be used or copied first.
// When the seek or read fails, offset stays unchanged.
const char* tPhrase::ReadLine(int32_t file, int64_t& offset) {
  int16_t error = 0;
  lineBuffer_[0] = '\0';
  if (PosixSeek(file, offset, kSeekStart, &error) < 0) return lineBuffer_;
  int32_t read = PosixRead(file, lineBuffer_, kLineBufferSize);
  if (read <= 0) return lineBuffer_;
  // The buffer has one byte more than is read, so the terminator fits even after a full read of
  // 2048 bytes.
  lineBuffer_[read] = '\0';
  for (int32_t i = 0; i < read; ++i) {
    char c = lineBuffer_[i];
    if (c != '\r' && c != '\n') continue;
    // CR, LF and CR LF each end a line. For "Yes" followed by CR LF, i is 3 and the terminator 2,
    // so offset moves on by 5.
    int32_t terminator = (c == '\r' && i + 1 < read && lineBuffer_[i + 1] == '\n') ? 2 : 1;
    lineBuffer_[i] = '\0';
    offset += i + terminator;
    PosixSeek(file, offset, kSeekStart, &error);
    return lineBuffer_;
  }
  if (read < kLineBufferSize) {
    // The last line of the file, without a terminator.
    offset += read;
    return lineBuffer_;
  }
  // A line longer than the buffer: keep its start and skip the rest, so
  // that the following lines still give the texts of their own ids.
  DebugPrint("Translation line at offset %lld is longer than %d bytes; cut", static_cast<long long>(offset),
             kLineBufferSize - 1);
  lineBuffer_[kLineBufferSize - 1] = '\0';
  // The scan resumes at the byte just cut off, 2047 bytes into the line, and runs in chunks until
  // it meets a line end or the end of the file.
  int64_t scan = offset + kLineBufferSize - 1;
  char chunk[256];
  for (;;) {
    PosixSeek(file, scan, kSeekStart, &error);
    int32_t got = PosixRead(file, chunk, sizeof chunk);
    if (got <= 0) {
      offset = scan;
      return lineBuffer_;
    }
    for (int32_t i = 0; i < got; ++i) {
      if (chunk[i] != '\r' && chunk[i] != '\n') continue;
      int32_t terminator = 1;
      if (chunk[i] == '\r') {
        // A CR in the chunk's last byte needs one more byte from the file to tell CR LF from a
        // lone CR; the file position already stands right behind the chunk.
        char next = 0;
        if (i + 1 < got)
          next = chunk[i + 1];
        else if (PosixRead(file, &next, 1) != 1)
          next = 0;
        if (next == '\n') terminator = 2;
      }
      offset = scan + i + terminator;
      PosixSeek(file, offset, kSeekStart, &error);
      return lineBuffer_;
    }
    scan += got;
  }
}

// The file opens with three header lines: one that is skipped, the phrase count and the language
// index. After them the line order gives the ids, starting at 0. Clearing first means that every
// early return leaves an empty table, and true does not promise texts.
bool tPhrase::Load(int32_t language) {
  texts_.Clear();
  count_ = 0;
  int32_t file = OpenLanguageFile(language);
  if (file < 0) return false;
  int16_t error = 0;
  // The size bounds the count and ends the text loop. If the seek fails with a negative result,
  // every count is refused.
  int64_t size = PosixSeek(file, 0, kSeekEnd, &error);
  int64_t offset = 0;
  ReadLine(file, offset);  // a number nobody reads
  int32_t count = ParseNumber(ReadLine(file, offset));
  int32_t fileLanguage = ParseNumber(ReadLine(file, offset));
  if (fileLanguage != language) {
    TellUser("Translation file of language %d holds language %d; no texts", language, fileLanguage);
    PosixClose(file);
    return true;
  }
  // Every text takes at least its terminator, so a count beyond the file's
  // size cannot be true.
  if (count < 0 || count > kMaxPhraseCount || count > size) {
    TellUser("Translation file of language %d gives a bad phrase count %d; no texts", language, count);
    PosixClose(file);
    return true;
  }
  if (count > 0 && !texts_.Create(count)) {
    TellUser("No memory for %d phrases of language %d", count, language);
    PosixClose(file);
    return true;
  }
  count_ = count;
  for (int32_t id = 0; id < count; ++id) {
    if (offset >= size) break;  // the file ends early: the rest stay empty
    const char* line = ReadLine(file, offset);
    texts_.At(id)[0] = TextOfLine(line);
  }
  PosixClose(file);
  return true;
}

// The range test uses count_, so ids the file ended too early to fill still give their empty
// entries.
tCharRef tPhrase::Text(int32_t id) const {
  if (id < 0 || id >= count_ || texts_.IsEmpty()) return tCharRef();
  return *texts_.At(id);
}

bool LanguageFileExists(int32_t language) {
  int32_t file = OpenLanguageFile(language);
  if (file < 0) return false;
  PosixClose(file);
  return true;
}

void SetLanguage(int32_t language) {
  tLockScope lock(PhraseLock);
  // An unchanged language is not loaded again. A missing language leaves CurrentLanguage at 0, so
  // asking for it again does repeat the search and the loading of English.
  if (CurrentTable.IsEmpty() || language != CurrentLanguage) {
    // A fresh table is filled instead of the current one, so handles to the old table keep their
    // contents.
    tRef<tPhrase> table = tRef<tPhrase>::New();
    if (LanguageFileExists(language)) {
      CurrentLanguage = language;
      if (!table.IsEmpty()) table->Load(language);
    } else {
      // insert reports true only for a language not yet in the set, which limits the message to
      // once per language.
      if (ToldMissing.insert(language).second)
        TellUser("No translation file for language %d; English is used", language);
      if (!table.IsEmpty()) table->Load(0);
      CurrentLanguage = 0;
    }
    CurrentTable = table;
  }
  if (EnglishTable.IsEmpty()) {
    if (language != 0) {
      EnglishTable = tRef<tPhrase>::New();
      if (!EnglishTable.IsEmpty()) EnglishTable->Load(0);
    } else {
      EnglishTable = CurrentTable;
    }
  }
  // Passes the language really in use, so numbers follow English when the requested file is
  // missing.
  SetNumberFormatLanguage(CurrentLanguage);
}

int32_t CurrentLanguageIndex() {
  tLockScope lock(PhraseLock);
  return CurrentLanguage;
}

// The handle is taken while the lock is held, so a switch on another thread cannot release the
// table during the lookup.
tCharRef GetPhrase(int32_t id, int32_t selector) {
  tLockScope lock(PhraseLock);
  const tRef<tPhrase>& table = selector != 0 ? CurrentTable : EnglishTable;
  if (table.IsEmpty()) return tCharRef();
  return table->Text(id);
}

void ResetPhrasesForTest() {
  tLockScope lock(PhraseLock);
  CurrentTable.Clear();
  EnglishTable.Clear();
  CurrentLanguage = kNoLanguageChosen;
  ToldMissing.clear();
  SetNumberFormatLanguage(0);
}

// Values 0 to 6 map to consecutive ids, here 10 to 16, and the rest to a fallback id. Most
// functions below follow this pattern with their own ranges.
tCharRef PhraseOfChoice10(int32_t v) { return Fetch(v >= 0 && v <= 6 ? 10 + v : 17); }
tCharRef PhraseOfChoice18(int32_t v) { return Fetch(v >= 0 && v <= 6 ? 18 + v : 25); }

// Value 7 breaks the run: 1 to 6 give 162 to 167, 7 gives 188 and 8 gives 169.
tCharRef PhraseOfChoice161(int32_t v) {
  if (v >= 1 && v <= 6) return Fetch(161 + v);
  if (v == 7) return Fetch(188);
  if (v == 8) return Fetch(169);
  return Fetch(161);
}

tCharRef PhraseOfChoice170(int32_t v) { return Fetch(v >= 1 && v <= 3 ? 170 + v : 170); }

tCharRef PhraseOfChoice180(int32_t v) {
  if (v >= 1 && v <= 6) return Fetch(179 + v);
  if (v == 7) return Fetch(187);
  if (v == 8) return Fetch(189);
  return Fetch(1402);
}

tCharRef PhraseOfChoice221(int32_t v) { return Fetch(v >= 1 && v <= 3 ? 221 + v : 221); }
tCharRef PhraseOfChoice1966(int32_t v) { return Fetch(v == 0 || v == 1 ? 1966 + v : 225); }
tCharRef PhraseOfChoice1968(int32_t v) { return Fetch(v == 0 || v == 1 ? 1968 + v : 225); }
tCharRef PhraseOfChoice1970(int32_t v) { return Fetch(v >= 0 && v <= 5 ? 1970 + v : 225); }

// Values 7 to 10 have no phrase of their own and fall to 225, as do those outside 0 to 12.
tCharRef PhraseOfChoice1983(int32_t v) {
  if (v >= 0 && v <= 6) return Fetch(1983 + v);
  if (v == 11) return Fetch(1991);
  if (v == 12) return Fetch(1992);
  return Fetch(225);
}

tCharRef PhraseOfChoice1993(int32_t v) {
  if (v >= 0 && v <= 6) return Fetch(1993 + v);
  if (v == 11) return Fetch(2001);
  if (v == 12) return Fetch(2002);
  return Fetch(2000);
}

tCharRef PhraseOfChoice1126(int32_t v) { return Fetch(v >= 1 && v <= 8 ? 1126 + v : 1126); }
tCharRef PhraseOfChoice1136(int32_t v) { return Fetch(v >= 1 && v <= 4 ? 1136 + v : 1136); }
tCharRef PhraseOfChoice239(int32_t v) { return Fetch(v >= 1 && v <= 11 ? 238 + v : 238); }
tCharRef PhraseOfChoice273(int32_t v) { return Fetch(v >= 1 && v <= 17 ? 273 + v : 273); }
// Outside 1 to 12 nothing is fetched and the result is empty.
tCharRef PhraseOfChoice356(int32_t v) { return v >= 1 && v <= 12 ? Fetch(355 + v) : tCharRef(); }
tCharRef PhraseOfChoice368(int32_t v) { return v >= 1 && v <= 8 ? Fetch(367 + v) : tCharRef(""); }

// The offset changes between ranges because some kinds share a phrase: 7 and 8 both give 310, so 9
// gives 311, and 47 joins 15 at 317. Kinds 27 and 28 use 225, so 29 continues at 329 after 26 gave
// 328. Kind 48 and unlisted kinds keep 303.
tCharRef PhraseOfChoice303(int32_t kind) {
  int32_t id = 303;
  if (kind == 0 || kind == 27 || kind == 28)
    id = 225;
  else if (kind >= 1 && kind <= 6)
    id = 303 + kind;
  else if (kind == 7 || kind == 8)
    id = 310;
  else if (kind >= 9 && kind <= 14)
    id = 302 + kind;
  else if (kind == 15 || kind == 47)
    id = 317;
  else if (kind >= 16 && kind <= 26)
    id = 302 + kind;
  else if (kind >= 29 && kind <= 46)
    id = 300 + kind;
  else if (kind == 49)
    id = 347;
  else if (kind == 50)
    id = 348;
  return Fetch(id);
}

// Languages 31 and 32 have their ids in reverse order, 885 and 884, so they cannot join the run.
// Language 0 shares 853 with values out of range.
tCharRef PhraseOfLanguageName(int32_t language) {
  if (language >= 1 && language <= 30) return Fetch(853 + language);
  if (language == 31) return Fetch(885);
  if (language == 32) return Fetch(884);
  return Fetch(853);
}
