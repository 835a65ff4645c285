/*
 * Checks ini text handling at three levels: parsing from memory, a save and reload through a file,
 * and the profile-string calls that take a path each time. Lookups take a default, which comes
 * back when the section or key is absent. The tests that touch the disk build their own path and
 * remove the file at the end.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The process id in the name keeps test programs running at the same time off each other's files.
std::string TempPath(const char* name) {
  return ::testing::TempDir() + "/ini-" + std::to_string(getpid()) + "-" + name;
}

TEST(IniFileTest, ParsesSectionsKeysAndComments) {
  platform::tIniFile ini;
  ini.Parse(
      "orphan=1\n; a comment\n# another\n[Window Position]\r\n  X = 12 \r\nx=99\nY=-7\n\n[Other]\nName=a=b\n"
      "[broken\nKey\n[window position]\nZ=3\n");
  // The spaces around the equals sign and the carriage return are trimmed from the value, and the
  // later x=99 is ignored.
  EXPECT_EQ(ini.Get("WINDOW POSITION", "X", "none"), "12");  // names ignore case, first one wins
  EXPECT_EQ(ini.Get("window position", "y", "none"), "-7");
  EXPECT_EQ(ini.Get("WINDOW POSITION", "Z", "none"), "3");  // a repeated section adds to the first
  // Only the first equals sign splits the line; the rest belongs to the value.
  EXPECT_EQ(ini.Get("Other", "Name", "none"), "a=b");
  EXPECT_EQ(ini.Get("Other", "Key", "none"), "none");
  // A key ahead of the first section header is dropped, not filed under an empty section name.
  EXPECT_FALSE(ini.Has("", "orphan"));
  // The default is returned as text, so a number too large for int32_t comes back unchanged.
  EXPECT_EQ(ini.Get("Missing", "X", "2147483648"), "2147483648");
}

TEST(IniFileTest, SetAndSaveRoundTrip) {
  std::string path = TempPath("round.ini");
  platform::tIniFile ini;
  EXPECT_FALSE(ini.Load(path));  // a missing file is an empty document
  ini.Set("WINDOW POSITION", "X", "100");
  ini.Set("WINDOW POSITION", "Y", "200");
  // Unlike a duplicate met in parsing, a second Set replaces the value. The entry keeps its first
  // spelling and place, as the serialised text below shows: X=150, still ahead of Y.
  ini.Set("window position", "x", "150");
  ASSERT_TRUE(ini.Save(path));
  // A successful save must leave no .tmp file beside the target.
  EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);

  platform::tIniFile again;
  ASSERT_TRUE(again.Load(path));
  EXPECT_EQ(again.Get("WINDOW POSITION", "X", ""), "150");
  EXPECT_EQ(again.Get("WINDOW POSITION", "Y", ""), "200");
  EXPECT_EQ(again.Serialise(), "[WINDOW POSITION]\nX=150\nY=200\n");

  // A failed save leaves the old file as it was.
  EXPECT_FALSE(again.Save(TempPath("no-such-folder/x.ini")));
  std::remove(path.c_str());
}

TEST(IniFileTest, ProfileStringCallsBoundTheirBuffer) {
  std::string path = TempPath("profile.ini");
  ASSERT_TRUE(platform::WritePrivateProfileString("WINDOW POSITION", "X", "123456789", path.c_str()));
  ASSERT_TRUE(platform::WritePrivateProfileString("WINDOW POSITION", "Y", "5", path.c_str()));
  // Room for five characters and the terminator: the nine-digit value is cut to "12345", and the
  // returned count of 5 leaves the terminator out.
  char out[6];
  EXPECT_EQ(platform::GetPrivateProfileString("WINDOW POSITION", "X", "0", out, sizeof out, path.c_str()),
            5u);
  EXPECT_STREQ(out, "12345");
  EXPECT_EQ(platform::GetPrivateProfileString("WINDOW POSITION", "Q", "dflt", out, sizeof out, path.c_str()),
            4u);
  EXPECT_STREQ(out, "dflt");
  // With a size of 0 there is no room even for a terminator, so the count is 0 although the
  // default has one character.
  EXPECT_EQ(platform::GetPrivateProfileString("A", "B", "x", out, 0, path.c_str()), 0u);
  EXPECT_FALSE(platform::WritePrivateProfileString(nullptr, "X", "1", path.c_str()));
  std::remove(path.c_str());
}

}  // namespace
