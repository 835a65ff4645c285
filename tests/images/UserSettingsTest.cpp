/*
 * Checks how settings text turns into stored display settings and how the skin folder is chosen.
 * Text is split into lines, and lines are applied singly or through a whole file; the outcome is
 * then read back from storage. The skin folder tests build real folders on disk. Settling on a
 * folder also applies its UserSettings.txt, so the stored brightness shows which folder was taken.
 * Stored settings carry over from step to step, so the order of the steps matters.
 */
#include "images/UserSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ImageFixtures.h"
#include "graphics/PackageGraphics.h"
#include "images/SkinFolder.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "storage/datastorage/DataStorage.h"

namespace {

// A new tInterfaceGraphics does the loading on every call, so a test compares what was stored and
// not a copy held by an earlier object.
tDisplaySettings StoredDisplay() {
  tInterfaceGraphics graphics;
  tDisplaySettings settings;
  graphics.LoadDisplaySettings(settings);
  return settings;
}

void WriteText(const std::string& path, const std::string& text) {
  fixtures::WriteBytes(path, fixtures::tBytes(text.begin(), text.end()));
}

}  // namespace

TEST(UserSettingsTest, LinesEndAtAnyRunOfCrAndLf) {
  const std::string text = "one\r\ntwo\n\n\nthree\rfour";
  const char* p = text.data();
  const char* end = p + text.size();
  char line[kSettingsLineSize];
  std::vector<std::string> lines;
  while (p < end) {
    // The result is the number of characters consumed, line end included, not the length of the
    // text. It has to be above zero, or this loop would not end.
    p += ReadSettingsLine(line, p, end);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four"}));

  const std::string longLine = std::string(300, 'x') + "\nnext";
  p = longLine.data();
  // 300 characters plus the line feed make 301, so a caller still lands on "next" although the
  // text itself was dropped.
  EXPECT_EQ(ReadSettingsLine(line, p, p + longLine.size()), 301);
  EXPECT_STREQ(line, "");  // too long for the buffer: handed out empty, never cut
}

TEST(UserSettingsTest, KnownKeysInRangeChangeTheDisplaySettings) {
  struct tCase {
    const char* Line;
    int32_t Brightness, Scheme, Transparency;
  };
  const tDisplaySettings defaults = StoredDisplay();
  // The rows build on each other: a row lists the whole state after its line. Brightness 11 is
  // refused, so 7 from the row before stays. Keys must match in case, and a number ends at the
  // first character that is not a digit, so "+2xyz" gives 2.
  const tCase cases[] = {
      {"ScreenOptions.Brightness 7", 7, defaults.ColourScheme, defaults.Transparency},
      {"ScreenOptions.Brightness 11", 7, defaults.ColourScheme, defaults.Transparency},
      {"ScreenOptions.Brightness -1", 7, defaults.ColourScheme, defaults.Transparency},
      {"ScreenOptions.Brightness", 7, defaults.ColourScheme, defaults.Transparency},
      {"ScreenOptions.ColorScheme  +2xyz", 7, 2, defaults.Transparency},
      {"ScreenOptions.ColorScheme 4", 7, 2, defaults.Transparency},
      {"screenoptions.colorscheme 1", 7, 2, defaults.Transparency},
      {"ScreenOptions.Transparency 128", 7, 2, 128},
      {"ScreenOptions.Transparency 129", 7, 2, 128},
      {"ScreenOptions.Transparency words", 7, 2, 0},  // no digits read as 0
  };
  for (const tCase& c : cases) {
    ApplyUserSetting(c.Line);
    const tDisplaySettings now = StoredDisplay();
    EXPECT_EQ(now.Brightness, c.Brightness) << c.Line;
    EXPECT_EQ(now.ColourScheme, c.Scheme) << c.Line;
    EXPECT_EQ(now.Transparency, c.Transparency) << c.Line;
  }
}

TEST(UserSettingsTest, FileAppliesItsLinesAndSkipsComments) {
  const std::string folder = fixtures::MakeTempFolder(false);
  const std::string path = folder + "/UserSettings.txt";
  WriteText(path,
            ";ScreenOptions.ColorScheme 3\r\n\r\nScreenOptions.Brightness 4\nScreenOptions.Transparency 9");
  // Read before the file is applied, because the line behind the semicolon must leave this value
  // as it was.
  const int32_t scheme = StoredDisplay().ColourScheme;
  EXPECT_TRUE(ReadUserSettings(path.c_str()));
  EXPECT_EQ(StoredDisplay().Brightness, 4);
  EXPECT_EQ(StoredDisplay().Transparency, 9);
  EXPECT_EQ(StoredDisplay().ColourScheme, scheme);
  EXPECT_FALSE(ReadUserSettings((folder + "/missing.txt").c_str()));
}

// The folder, once found, is kept for the process: each case looks again.
class SkinFolderTest : public ::testing::Test {
protected:
  void SetUp() override { ResetSkinFolderForTest(); }
  void TearDown() override { ResetSkinFolderForTest(); }
};

TEST_F(SkinFolderTest, WithoutRecordOrDefaultFolderTheCurrentFolderIsUsed) {
  // Passing true also makes the new folder the current one, which the relative paths below depend
  // on.
  fixtures::MakeTempFolder(true);
  WriteText("UserSettings.txt", "ScreenOptions.Brightness 3\n");
  // Only the difference from this reading counts, since the counter may have moved earlier in the
  // process.
  const int32_t generation = GetSkinGeneration();
  EXPECT_STREQ(FindSkinDirectory(), "");
  EXPECT_EQ(GetSkinGeneration(), generation + 1);
  EXPECT_EQ(StoredDisplay().Brightness, 3);
  EXPECT_STREQ(FindSkinDirectory(), "");  // found once: no second search
  EXPECT_EQ(GetSkinGeneration(), generation + 1);
}

TEST_F(SkinFolderTest, DefaultFolderAndStoredUserFolder) {
  const std::string root = fixtures::MakeTempFolder(true);
  mkdir("Skins", 0755);
  mkdir("Skins/Default", 0755);
  WriteText("Skins/Default/x.bmp", "x");
  EXPECT_STREQ(FindSkinDirectory(), "A:\\Skins\\Default\\");
  EXPECT_STREQ(GetDefaultSkinFolder(1), "A:\\Skins\\Default\\");
  EXPECT_STREQ(GetDefaultSkinFolder(2), "");
  EXPECT_EQ(GetDefaultSkinFolder(3), nullptr);

  mkdir("Mine", 0755);
  WriteText("Mine/UserSettings.txt", "ScreenOptions.Brightness 2\n");
  EXPECT_EQ(SetSkinDirectory("Mine\\"), 1);
  // The default folder had already been found and kept; setting another one replaces it without a
  // reset.
  EXPECT_STREQ(FindSkinDirectory(), "Mine\\");
  EXPECT_EQ(StoredDisplay().Brightness, 2);
  EXPECT_EQ(SetSkinDirectory("Mine\\"), 0);
  tPackedOptions stored;
  // The choice is also written to a record, from which a later search can take it up again.
  ASSERT_EQ(DataStorage.ReadObject(kSkinFolderRecord, 0, stored), 0);
  tString text;
  ReadString(stored, text);
  EXPECT_STREQ(text.ToUtf8().Get(), "Mine\\");

  // A stored folder that went away is passed over.
  std::filesystem::remove_all(root + "/Mine");
  // Without this reset the folder kept in memory would be the answer and no new search would run.
  ResetSkinFolderForTest();
  EXPECT_STREQ(FindSkinDirectory(), "A:\\Skins\\Default\\");
}
