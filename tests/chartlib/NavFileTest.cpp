/*
 * Checks how NavFile opens, reads, seeks and closes chart files, against real files that the
 * fixture writes into test folders. Each test starts from the same three files and one listing,
 * then adds files of its own where it needs siblings or unlisted names. Opening goes either by
 * path, which is limited to the chart folders, or by flash file id. The stored path, the open
 * state and the bytes read are checked together, since a refused open must leave nothing of the
 * earlier file behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ChartFolderSupport.h"
#include "chartlib/port/NavFile.h"
#include "kernel/String.h"
#include "storage/flash/FileRead.h"

namespace {

using namespace Orvane;

class NavFileTest : public tChartFolderTest {
protected:
  // A listed chart "set.nv2" in the Orvane folder, a chart on the card, and
  // a chart file in the demo folder, which is no chart folder.
  void SetUp() override {
    tChartFolderTest::SetUp();
    Write(orvane_ + "set.nv2", tFlashTestFolder::Pattern(100));
    Write(card_ + "card.nv3", tFlashTestFolder::Pattern(50, 1));
    Write(demo_ + "demo.nv2", tFlashTestFolder::Pattern(50, 2));
    // The listing is a snapshot: what a test writes after this call, such as "set.bp2", is not in
    // it.
    List();
  }
  // Cuts the string to the count Read returned, so a short read shows as a shorter string and the
  // zero-filled tail is dropped.
  static std::string ReadAll(NavFile& file, int32_t n) {
    std::string bytes(static_cast<size_t>(n), '\0');
    bytes.resize(static_cast<size_t>(file.Read(bytes.data(), n)));
    return bytes;
  }
  static std::string PathOf(const NavFile& file) {
    std::string path;
    file.GetPath(path);
    return path;
  }
};

TEST_F(NavFileTest, AReadAcrossTheEndAnswersWhatCameAndZeroFillsTheRest) {
  NavFile file(orvane_ + "set.nv2", NavFile::kModeRead);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_EQ(file.SeekStart(96), 0);
  // The 0xEE filling makes the zero fill visible. With 100 bytes in the file, a read of 10 from 96
  // gets bytes 96 to 99 and must clear the other six.
  std::vector<uint8_t> buffer(10, 0xEE);
  EXPECT_EQ(file.Read(buffer.data(), 10), 4);
  const std::string pattern = tFlashTestFolder::Pattern(100);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buffer[i], static_cast<uint8_t>(pattern[96 + i]));
  for (int i = 4; i < 10; ++i) EXPECT_EQ(buffer[i], 0) << "no byte of an earlier read is left";
  // At and past the end: nothing, and that is what Read answers.
  EXPECT_EQ(file.Read(buffer.data(), 10), 0);
  EXPECT_EQ(file.SeekStart(5000), 0) << "seeking past the end is not refused";
  EXPECT_EQ(file.Read(buffer.data(), 10), 0);
  // Reads go on from where the last one ended.
  file.SeekStart(10);
  EXPECT_EQ(ReadAll(file, 5), pattern.substr(10, 5));
  EXPECT_EQ(ReadAll(file, 5), pattern.substr(15, 5));
}

TEST_F(NavFileTest, OpeningAnOpenFileClosesItFirst) {
  Write(orvane_ + "set.bp2", "sibling");
  NavFile file;
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(PathOf(file), "");
  ASSERT_TRUE(file.Open(orvane_ + "set.nv2", NavFile::kModeRead));
  // Moves the position to 3, so that the read after the next Open shows whether the new file
  // begins at 0.
  EXPECT_EQ(ReadAll(file, 3), tFlashTestFolder::Pattern(3));
  ASSERT_TRUE(file.Open(orvane_ + "set.bp2", NavFile::kModeRead));
  EXPECT_EQ(PathOf(file), orvane_ + "set.bp2");
  EXPECT_EQ(ReadAll(file, 20), "sibling") << "the new file, from its start";
  // A failed open leaves the file closed and its path empty.
  EXPECT_FALSE(file.Open(orvane_ + "missing.nv2", NavFile::kModeRead));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(PathOf(file), "");
  char byte = 'x';
  // Even with no file open the buffer is cleared: 'x' becomes 0 though the count is 0.
  EXPECT_EQ(file.Read(&byte, 1), 0);
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(file.SeekStart(0), 1) << "no file is open";
}

TEST_F(NavFileTest, OnlyTheReadModeOpensAndNothingIsWritten) {
  const std::string path = orvane_ + "set.nv2";
  const std::string fresh = orvane_ + "fresh.nv2";
  for (int32_t mode : {2, 4, 8, 0, 3}) {
    NavFile file;
    // A path set beforehand shows that a refused Open empties it; otherwise "kept" would come
    // back.
    file.SetPath("kept");
    EXPECT_FALSE(file.Open(path, mode)) << mode;
    EXPECT_FALSE(file.Open(fresh, mode)) << mode;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(PathOf(file), "");
    EXPECT_FALSE(file.OpenIndex(0, 0, mode)) << mode;
  }
  // Opening for writing could have cut the existing file to nothing or created the fresh one, so
  // both are looked up on disk.
  EXPECT_EQ(tFlashTestFolder::ReadFile(path), tFlashTestFolder::Pattern(100)) << "not cut, not replaced";
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(NavFileTest, PathsOpenInAnyLetterCaseInsideTheChartFoldersOnly) {
  Write(orvane_ + "set.bp2", "unlisted sibling");  // after the listing
  Write(card_ + "Card.PP", "card sibling");
  std::filesystem::create_directories(orvane_ + "inner");
  Write(orvane_ + "inner/deep.nv2", "one folder down");
  Write(demo_ + "demo.bp2", "demo sibling");
  const std::string root = folder_.Root;
  const struct {
    std::string path;
    bool opens;
  } cases[] = {
      {orvane_ + "set.nv2", true},
      {orvane_ + "SET.NV2", true},
      {root + "/ORVANE/charts/Set.Nv2", true},  // the folder too
      {orvane_ + "set.bp2", true},              // siblings need not be listed
      {card_ + "card.pp", true},
      {card_ + "CARD.NV3", true},
      {demo_ + "demo.nv2", false},  // the demo folder is no chart folder
      {demo_ + "demo.bp2", false},
      {orvane_ + "inner/deep.nv2", false},  // a folder below holds no listed chart
      {orvane_ + "../Charts/set.nv2", false},
      {orvane_ + "./set.nv2", false},
      {card_ + "../demo/demo.nv2", false},
      {orvane_ + "..", false},
      {orvane_, false},
      {"set.nv2", false},
      {"/etc/hostname", false},
      {"", false},
  };
  // A new NavFile for each path keeps one case's open state out of the next.
  for (const auto& c : cases) {
    NavFile file;
    EXPECT_EQ(file.Open(c.path, NavFile::kModeRead), c.opens) << c.path;
    EXPECT_EQ(file.IsOpen(), c.opens) << c.path;
  }
  // Backslashes name the same folder.
  std::string windows = orvane_ + "set.bp2";
  for (char& ch : windows)
    if (ch == '/') ch = '\\';
  NavFile file;
  EXPECT_TRUE(file.Open(windows, NavFile::kModeRead));
  EXPECT_EQ(ReadAll(file, 6), "unlist");
}

TEST_F(NavFileTest, FilesOpenByTheirFlashFileId) {
  int32_t id = -1;
  // The 2 given here must be given to OpenIndex as well, where it comes after the id instead of
  // first.
  ASSERT_TRUE(tFileRead::FindFileIdByName(2, tString("set.nv2"), &id));
  NavFile file;
  file.SetPath("by id");
  ASSERT_TRUE(file.OpenIndex(id, 2, NavFile::kModeRead));
  EXPECT_EQ(PathOf(file), "by id") << "the stored path stays";
  file.SeekStart(90);
  std::vector<uint8_t> buffer(20, 0xEE);
  // From 90 there are 10 of the 100 bytes left, so buffer[10] is the first one zero-filled.
  EXPECT_EQ(file.Read(buffer.data(), 20), 10);
  EXPECT_EQ(buffer[0], static_cast<uint8_t>(tFlashTestFolder::Pattern(100)[90]));
  EXPECT_EQ(buffer[10], 0);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_FALSE(file.IsOpen());
  // Close keeps the stored path, unlike a failed Open by path, which empties it.
  EXPECT_EQ(PathOf(file), "by id");
  EXPECT_FALSE(file.OpenIndex(999999, 2, NavFile::kModeRead));
}

}  // namespace
