/*
 * Checks how ReadPathsIni fills the fixed-size slots of PathsConfig from key=value lines, and what
 * it traces. The cases work in a temporary folder made current for the test, because the files are
 * written and found by their bare names.
 */
#include "kernel/PathsConfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "kernel/KernelTestSupport.h"

namespace {

class PathsConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Path.empty());
    ASSERT_EQ(chdir(folder_.Path.c_str()), 0);
  }
  // Leaves the folder before folder_ is destroyed, which happens after TearDown.
  void TearDown() override { ASSERT_EQ(chdir("/"), 0); }
  void Write(const char* name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }
  PathsConfig Read() {
    PathsConfig config;
    std::memset(&config, 'x', sizeof config);  // every slot must be cleared
    ReadPathsIni(config);
    return config;
  }
  tTempFolder folder_{"paths"};
};

TEST_F(PathsConfigTest, ValuesAreTakenAsTheyStand) {
  Write("paths.ini",
        "Card0Directory=D:\\Card\\\r\n"
        "FontDirectory = C:\\Fonts\n"
        "TranslationsDirectory=first/\n"
        "TranslationsDirectory=second/\n"
        "WormFileX=worm=1\n"
        "no equals sign here\n"
        "\n");
  PathsConfig config = Read();
  EXPECT_STREQ(config.Slots[8], "D:\\Card\\");  // CR LF reads as LF
  EXPECT_STREQ(config.Slots[3], " C:\\Fonts");  // the key test ignores what stands before "="
  EXPECT_STREQ(config.Slots[7], "second/");     // a later line wins
  EXPECT_STREQ(config.Slots[0], "worm=1");      // a prefix test; the value runs past further "="
  // Keys absent from the file leave an empty string, not the fill from Read.
  for (int slot : {1, 2, 4, 5, 6, 9}) EXPECT_STREQ(config.Slots[slot], "") << slot;
  EXPECT_TRUE(TraceHolds("Card0Directory: D:\\Card\\"));
  EXPECT_TRUE(TraceHolds("has no '='"));
}

TEST_F(PathsConfigTest, MissingEmptyAndFallbackFiles) {
  PathsConfig config = Read();
  for (int slot = 0; slot < kPathsSlotCount; ++slot) EXPECT_STREQ(config.Slots[slot], "");
  EXPECT_TRUE(TraceHolds("Couldn't open the paths.ini file!"));

  Write("paths.bin", "FontDirectory=fonts/\n");
  config = Read();
  EXPECT_STREQ(config.Slots[3], "fonts/");

  // An empty paths.ini still opens, so paths.bin, left over with its fonts/ value, is not
  // consulted.
  Write("paths.ini", "");
  config = Read();
  for (int slot = 0; slot < kPathsSlotCount; ++slot) EXPECT_STREQ(config.Slots[slot], "");
}

TEST_F(PathsConfigTest, LongLinesAreReadInBoundedPiecesAndReported) {
  std::string longValue(600, 'a');
  Write("paths.ini", "Card0Directory=" + longValue + "\nVersionFile=v\n");
  PathsConfig config = Read();
  // The line is 615 characters long; the first piece holds 254, 15 of them the key and its "=",
  // which leaves 239. The later pieces hold no "=" and change no slot.
  EXPECT_EQ(std::strlen(config.Slots[8]), 254u - std::strlen("Card0Directory="));
  EXPECT_STREQ(config.Slots[9], "v");
  EXPECT_TRUE(TraceHolds("longer than 254 characters"));
}

TEST_F(PathsConfigTest, SetCard0DirectoryStaysTerminated) {
  SetCard0Directory("card/");
  EXPECT_STREQ(GetCard0Directory(), "card/");
  std::string longText(400, 'c');
  SetCard0Directory(longText.c_str());
  // The text is cut to leave one byte for the terminating zero.
  EXPECT_EQ(std::strlen(GetCard0Directory()), static_cast<size_t>(kPathsSlotSize - 1));
}

}  // namespace
