/*
 * Checks the table of character classes that masked edits draw on, from its first state to a
 * refill out of translation files, and then the constant numeric fields of the grid. Text reaches
 * a class in two steps: SetLanguage chooses the language, and RefreshCharacterClasses copies that
 * language's phrases into the table. The hemisphere classes 4 and 5 stand apart, since
 * SetHemisphereCharacters fills them and a refresh does not.
 */
#include "kernel/EditMask.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"

namespace {

std::string EditMaskUtf8(const tString& text) { return text.ToUtf8().Get(); }

// The class table, the phrase tables, the translations' folder and the
// working folder are the process's: each case finds them as a new process
// does and leaves them so.
class EditMaskTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetCharacterClassesForTest();
    ResetPhrasesForTest();
    // The whole slot is saved, because a case may overwrite any part of it.
    std::memcpy(translations_, GlobalPathsConfig.Slots[7], sizeof translations_);
    ASSERT_NE(getcwd(folder_, sizeof folder_), nullptr);
  }
  void TearDown() override {
    // Leave the temporary folder before it is removed; the saved path slot goes back before the
    // tables are reset.
    ASSERT_EQ(chdir(folder_), 0);
    if (!temporary_.empty()) std::filesystem::remove_all(temporary_);
    std::memcpy(GlobalPathsConfig.Slots[7], translations_, sizeof translations_);
    ResetPhrasesForTest();
    ResetCharacterClassesForTest();
  }

  // Set by a case as soon as its folder exists, so that TearDown removes it even after a failed
  // assertion.
  std::string temporary_;

private:
  char translations_[sizeof GlobalPathsConfig.Slots[7]] = {};
  char folder_[4096] = {};
};

TEST_F(EditMaskTest, BeforeAnyMaskedEditOnlyTheHemisphereClassesHoldText) {
  for (int32_t i = 0; i < kCharacterClassCount; ++i) {
    tTextItem item = GetCharacterClass(i);
    EXPECT_EQ(item.Number, kCharacterClassPhrases[i]);
    EXPECT_EQ(EditMaskUtf8(item.Text), (i == 4 || i == 5) ? "--" : "") << i;
  }
  EXPECT_EQ(GetCharacterClass(16).Number, 0);
}

TEST_F(EditMaskTest, RefreshTakesTheCurrentLanguagesSets) {
  char pattern[] = "/tmp/editmaskXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  temporary_ = pattern;
  // The files below have relative names, so they land in the temporary folder.
  ASSERT_EQ(chdir(temporary_.c_str()), 0);
  GlobalPathsConfig.Slots[7][0] = '\0';
  auto write = [](const char* name, int32_t language, const char* digits) {
    std::ofstream out(name, std::ios::binary);
    out << "1\n610\n" << language << "\n";
    for (int i = 0; i < 610; ++i) out << (i == 595 ? digits : i == 606 ? "NS" : "") << "\n";
  };
  write("EnglishVelto-7.target", 0, "0123456789");
  write("FrenchVelto-7.target", 2, "9876543210");

  SetLanguage(0);
  RefreshCharacterClasses();
  EXPECT_EQ(EditMaskUtf8(GetCharacterClass(0).Text), "0123456789");
  EXPECT_EQ(EditMaskUtf8(GetCharacterClass(8).Text), "NS");
  EXPECT_EQ(EditMaskUtf8(GetCharacterClass(4).Text), "--");  // literal classes keep their sets

  SetLanguage(2);
  RefreshCharacterClasses();
  EXPECT_EQ(EditMaskUtf8(GetCharacterClass(0).Text), "9876543210");

  SetHemisphereCharacters(tString("NS"), tString("EW"));
  EXPECT_EQ(EditMaskUtf8(GetCharacterClass(4).Text), "NS");
  EXPECT_EQ(EditMaskUtf8(GetCharacterClass(5).Text), "EW");
}

TEST_F(EditMaskTest, GridFieldsKeepTheirConstantParts) {
  for (const tNumericField& field : GridFields) {
    EXPECT_EQ(field.ZeroUnit, 0x3000);
    EXPECT_EQ(field.BlankUnit, 0x2000);
    EXPECT_EQ(field.Reserved1, 17);
    EXPECT_LE(field.Minimum, field.Maximum);
  }
  EXPECT_EQ(GridFields[0].DigitCount, 5);
  EXPECT_EQ(GridFields[17].Minimum, 3000000);
}

}  // namespace
