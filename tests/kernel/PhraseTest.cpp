/*
 * Runs the phrase lookup against small translation files written into a temporary folder, and
 * against the tables in the source tree. The fixture makes that folder the working directory,
 * points path slot 7 at its translations subfolder and empties the phrase tables, which are shared
 * by the whole process. A test then writes its files, chooses a language with SetLanguage and
 * reads texts by id and language. The files must exist before SetLanguage, because a language that
 * is already current is not read again.
 */
#include "kernel/Phrase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/PathsConfig.h"
#include "kernel/StringNumbers.h"
#include "support/StandardErrorCapture.h"

namespace {

class PhraseTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Path.empty());
    ASSERT_EQ(chdir(folder_.Path.c_str()), 0);
    // The folder has to exist before WriteLanguage runs, since an ofstream creates a file but no
    // directories.
    std::system("mkdir -p translations");
    // This relative path resolves inside the folder entered above and matches the default folder
    // of WriteLanguage, so files written there are the ones looked up.
    std::strcpy(GlobalPathsConfig.Slots[7], "translations/");
    ResetPhrasesForTest();
  }
  // folder_ is destroyed only after TearDown, so by then the process no longer stands in the
  // folder.
  void TearDown() override {
    ResetPhrasesForTest();
    ASSERT_EQ(chdir("/"), 0);
  }
  // A translation file with the given header and texts, lines ended by eol.
  void WriteLanguage(const std::string& name, int32_t count, int32_t language,
                     const std::vector<std::string>& texts, const std::string& eol = "\r\n",
                     const std::string& folder = "translations/") {
    // Binary mode writes eol byte for byte. The name "English" gives
    // translations/EnglishVelto-7.target.
    std::ofstream out(folder + name + "Velto-7.target", std::ios::binary);
    // Three header lines come before the texts. count and language are written as given, even when
    // they disagree with the texts or the file name, which the tests of bad files rely on.
    out << "1" << eol << count << eol << language << eol;
    for (const std::string& text : texts) out << text << eol;
  }
  tTempFolder folder_{"phrases"};
};

TEST_F(PhraseTest, EnglishFirstSharesOneTable) {
  WriteLanguage("English", 3, 0, {"Zero", "One", "Two"});
  EXPECT_EQ(CurrentLanguageIndex(), kNoLanguageChosen);
  SetLanguage(0);
  EXPECT_EQ(CurrentLanguageIndex(), 0);
  EXPECT_STREQ(GetPhrase(1, 0).Get(), "One");
  tCharRef a = GetPhrase(2, 0);
  tCharRef b = GetPhrase(2, CurrentLanguageIndex());
  EXPECT_EQ(a.Get(), b.Get());  // the very same stored text through both handles
  // The three texts have ids 0 to 2, so 3 is the first id past the end. Ids on either side of the
  // range read as an empty string.
  EXPECT_STREQ(GetPhrase(3, 0).Get(), "");
  EXPECT_STREQ(GetPhrase(-1, 0).Get(), "");
}

TEST_F(PhraseTest, SwitchingKeepsTextsAndFallsBackToEnglish) {
  WriteLanguage("English", 2, 0, {"Yes", "No"});
  WriteLanguage("German", 2, 4, {"Ja", "Nein"}, "\n");  // lone LF ends lines too
  SetLanguage(4);
  EXPECT_EQ(CurrentLanguageIndex(), 4);
  tCharRef german = GetPhrase(0, 4);
  EXPECT_STREQ(german.Get(), "Ja");
  // English stays readable while German is current, without a SetLanguage(0).
  EXPECT_STREQ(GetPhrase(1, 0).Get(), "No");
  EXPECT_EQ(GetDecimalSeparator(), ',');

  // Holding this handle keeps the old text alive, so a reloaded text could not land at the same
  // address and the pointer comparison below would show a reload.
  tCharRef again = GetPhrase(0, 4);
  SetLanguage(4);  // already current: nothing is reloaded
  EXPECT_EQ(GetPhrase(0, 4).Get(), again.Get());

  SetLanguage(2);  // French has no file: English is current
  EXPECT_EQ(CurrentLanguageIndex(), 0);
  // Asking for the missing language by its own index also gives the English text.
  EXPECT_STREQ(GetPhrase(0, 2).Get(), "Yes");
  EXPECT_STREQ(german.Get(), "Ja");  // a text handed out outlives its table
  EXPECT_EQ(GetDecimalSeparator(), '.');

  SetLanguage(4);  // back to a language whose file exists
  EXPECT_EQ(CurrentLanguageIndex(), 4);
  EXPECT_STREQ(GetPhrase(1, 4).Get(), "Nein");
}

TEST_F(PhraseTest, AMissingFileIsToldOncePerLanguage) {
  WriteLanguage("English", 1, 0, {"Yes"});
  WriteLanguage("German", 1, 4, {"Ja"});
  // Counts the places where line occurs in text, moving on one character after each match.
  auto countIn = [](const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
  };
  // The stored language is asked for at every options reload and focus
  // change; another language, missing or not, comes between some of them.
  const std::string terminal = StandardErrorOf([] {
    // Language 2 is asked for five times and language 3 twice, yet each is reported once. The
    // successful switch to 4 in between must not make the report for 2 come again.
    for (int32_t language : {2, 2, 2, 4, 2, 3, 2, 3}) SetLanguage(language);
  });
  EXPECT_EQ(countIn(terminal, "No translation file for language 2;"), 1u) << terminal;
  EXPECT_EQ(countIn(terminal, "No translation file for language 3;"), 1u) << terminal;
  // The shorter text matches a report for whichever language, so a total of 2 also rules out one
  // for German.
  EXPECT_EQ(countIn(terminal, "No translation file"), 2u) << terminal;
  EXPECT_EQ(CurrentLanguageIndex(), 0);
  EXPECT_STREQ(GetPhrase(0, 3).Get(), "Yes");
}

TEST_F(PhraseTest, FilesAreReadAsTheyStand) {
  // Bars, outer blanks and tabs are part of a text. The empty line still takes id 2, so the text
  // with the tab stays at id 3.
  WriteLanguage("English", 4, 0, {"|1|abc|0|", "  padded  ", "", "x\ty"});
  SetLanguage(0);
  EXPECT_STREQ(GetPhrase(0, 0).Get(), "|1|abc|0|");
  EXPECT_STREQ(GetPhrase(1, 0).Get(), "  padded  ");
  EXPECT_STREQ(GetPhrase(2, 0).Get(), "");
  EXPECT_STREQ(GetPhrase(3, 0).Get(), "x\ty");
}

TEST_F(PhraseTest, TheBareNameIsTriedAfterTheFolder) {
  // The empty folder argument puts the file straight into the working directory, while
  // translations/ exists but holds nothing.
  WriteLanguage("English", 1, 0, {"Here"}, "\r\n", "");
  EXPECT_TRUE(LanguageFileExists(0));
  EXPECT_FALSE(LanguageFileExists(1));
  EXPECT_FALSE(LanguageFileExists(33));
  EXPECT_FALSE(LanguageFileExists(-1));
  SetLanguage(0);
  EXPECT_STREQ(GetPhrase(0, 0).Get(), "Here");
}

// A header whose language differs from the one asked for, or whose count is negative or far too
// large, leaves the table empty and writes a trace line. Each case rewrites the same English file.
TEST_F(PhraseTest, BadFilesGiveEmptyTablesAndTraceLines) {
  struct Case {
    int32_t count;
    int32_t language;
    std::vector<std::string> texts;
    const char* trace;
  };
  const Case cases[] = {
      {2, 7, {"A", "B"}, "holds language 7"},
      {-5, 0, {"A"}, "bad phrase count"},
      {2000000000, 0, {"A"}, "bad phrase count"},
  };
  for (const Case& c : cases) {
    // Without the reset, English could still be current from the case before, and SetLanguage(0)
    // would not read the new file.
    ResetPhrasesForTest();
    WriteLanguage("English", c.count, c.language, c.texts);
    SetLanguage(0);
    EXPECT_STREQ(GetPhrase(0, 0).Get(), "") << c.trace;
    EXPECT_TRUE(TraceHolds(c.trace)) << c.trace;
  }
  // A file that ends before its count: the missing ids read empty.
  ResetPhrasesForTest();
  // The count promises ids 0 to 4 but only 0 and 1 have lines; those two are kept.
  WriteLanguage("English", 5, 0, {"A", "B"});
  SetLanguage(0);
  EXPECT_STREQ(GetPhrase(1, 0).Get(), "B");
  EXPECT_STREQ(GetPhrase(4, 0).Get(), "");
}

// Of the 5000 characters 2047 are kept and the other 2953 skipped up to the line end. Were the
// rest read as further lines, id 2 would hold more of the L's instead of "third".
TEST_F(PhraseTest, OverlongLineIsCutWithoutShiftingTheNextIds) {
  WriteLanguage("English", 3, 0, {"first", std::string(5000, 'L'), "third"});
  SetLanguage(0);
  EXPECT_STREQ(GetPhrase(0, 0).Get(), "first");
  EXPECT_EQ(std::strlen(GetPhrase(1, 0).Get()), 2047u);
  EXPECT_STREQ(GetPhrase(2, 0).Get(), "third");
}

TEST_F(PhraseTest, EnumerationMaps) {
  std::vector<std::string> texts;
  // Text i is "p" followed by i, so the text a map returns shows which id it chose. The 2100 texts
  // reach past the highest id expected below, 2000.
  for (int i = 0; i < 2100; ++i) texts.push_back(std::string("p").append(std::to_string(i)));
  WriteLanguage("English", 2100, 0, texts);
  SetLanguage(0);
  struct Case {
    tCharRef (*map)(int32_t);
    int32_t value;
    const char* text;
  };
  // The rows favour values that leave the plain rule of base plus value. Language names start at
  // 853, so 30 gives 883, but 31 gives 885 and 32 gives 884. PhraseOfChoice161 sends 8 to 169, yet
  // 7 to 188.
  const Case cases[] = {
      {PhraseOfChoice10, 6, "p16"},       {PhraseOfChoice10, 7, "p17"},
      {PhraseOfChoice161, 7, "p188"},     {PhraseOfChoice161, 8, "p169"},
      {PhraseOfChoice161, 0, "p161"},     {PhraseOfChoice180, 6, "p185"},
      {PhraseOfChoice180, 9, "p1402"},    {PhraseOfChoice1983, 12, "p1992"},
      {PhraseOfChoice1983, 7, "p225"},    {PhraseOfChoice1993, 7, "p2000"},
      {PhraseOfChoice239, 11, "p249"},    {PhraseOfChoice273, 17, "p290"},
      {PhraseOfChoice303, 28, "p225"},    {PhraseOfChoice303, 8, "p310"},
      {PhraseOfChoice303, 47, "p317"},    {PhraseOfChoice303, 26, "p328"},
      {PhraseOfChoice303, 46, "p346"},    {PhraseOfChoice303, 48, "p303"},
      {PhraseOfChoice368, 8, "p375"},     {PhraseOfChoice368, 0, ""},
      {PhraseOfLanguageName, 31, "p885"}, {PhraseOfLanguageName, 32, "p884"},
      {PhraseOfLanguageName, 30, "p883"}, {PhraseOfLanguageName, 0, "p853"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.map(c.value).Get(), c.text) << c.value;
  // This map counts from 1: 12 gives 356 + 11 = 367, and 0 has no phrase.
  EXPECT_TRUE(PhraseOfChoice356(0).IsEmpty());
  EXPECT_STREQ(PhraseOfChoice356(12).Get(), "p367");
}

TEST_F(PhraseTest, ShippedTablesSwitchAndFallBack) {
  std::string folder = FwSourceDir() + "/data/demo/translations/";
  // Replaces the folder set by SetUp. Nothing has been loaded since the reset there, so the first
  // SetLanguage already reads from the source tree.
  std::strcpy(GlobalPathsConfig.Slots[7], folder.c_str());
  SetLanguage(4);
  EXPECT_EQ(CurrentLanguageIndex(), 4);
  EXPECT_STREQ(GetPhrase(1408, 4).Get(), "Ja");
  EXPECT_STREQ(GetPhrase(1408, 0).Get(), "Yes");
  EXPECT_STREQ(GetPhrase(1162, 4).Get(), "Keine Position");
  // The map takes no language argument; with German current it gives the German name, and after
  // the switch to 2 the French one.
  EXPECT_STREQ(PhraseOfLanguageName(4).Get(), "Deutsch");
  SetLanguage(2);
  EXPECT_EQ(CurrentLanguageIndex(), 2);
  EXPECT_STREQ(GetPhrase(1408, 2).Get(), "Oui");
  EXPECT_STREQ(GetPhrase(10, 2).Get(), "Fond ");  // a prefix keeps its trailing blank
  EXPECT_STREQ(PhraseOfLanguageName(2).Get(), "Français");
  SetLanguage(10);  // no Polish table ships (it is of no pack the demo offers): English
  EXPECT_EQ(CurrentLanguageIndex(), 0);
  EXPECT_STREQ(GetPhrase(1244, 0).Get(), "Route");
  EXPECT_STREQ(GetPhrase(39, 0).Get(), "Platform");
  EXPECT_STREQ(PhraseOfLanguageName(31).Get(), "Farsi");
}

// Needs no fixture, as only names are built and no file is opened. An index without a language,
// such as 34, gives an empty name.
TEST(PhraseNamesTest, FileNamesJoinLanguageAndTarget) {
  EXPECT_STREQ(TranslationFileName(4).Get(), "GermanVelto-7.target");
  EXPECT_STREQ(TranslationFileName(32).Get(), "ArabicVelto-7.target");
  EXPECT_TRUE(TranslationFileName(34).IsEmpty());
}

}  // namespace
