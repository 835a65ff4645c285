/*
 * Runs the host file layer against real files in a temporary folder, and the name rules above it
 * on plain strings. Windows-style paths go through a drive mapping and a search that ignores case
 * before they reach the host, so the cases create files under one spelling and open, rename or
 * delete them under another. The write buffer is checked by comparing what has reached the disk
 * with what was handed over. Drive folders and the transfer hook are set through free functions,
 * not through the fixture, and outlast a single call.
 */
#include "kernel/HostFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "kernel/KernelTestSupport.h"
#include "kernel/String.h"
#include "platform/HostFileIo.h"
#include "platform/HostPath.h"

namespace {

class HostFileTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(folder_.Path.empty()); }

  void MakeFile(const std::string& relative, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the content is on disk when the
    // call returns.
    std::ofstream(folder_.Path + "/" + relative, std::ios::binary) << content;
  }
  std::string ReadAll(const std::string& relative) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(folder_.Path + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  tTempFolder folder_{"hostfile"};
};

TEST_F(HostFileTest, SeekBeforeStartFailsWithError) {
  MakeFile("f.bin", "0123456789");
  int32_t h = PosixOpen((folder_.Path + "/f.bin").c_str(), O_RDONLY);
  ASSERT_GE(h, 0);
  int16_t error = 0;
  // Five bytes before the start is no position: the seek answers -1 and sets the error.
  EXPECT_EQ(PosixSeek(h, -5, kSeekStart, &error), -1);
  EXPECT_EQ(error, 1);
  // Three back from the end of ten bytes is 7, and the success clears the error left by the failed
  // seek.
  EXPECT_EQ(PosixSeek(h, -3, kSeekEnd, &error), 7);
  EXPECT_EQ(error, 0);
  char buffer[8] = {};
  // Eight bytes are asked for but only three remain; the zeroed buffer ends the string after them.
  EXPECT_EQ(PosixRead(h, buffer, 8), 3);
  EXPECT_STREQ(buffer, "789");
  EXPECT_EQ(PosixClose(h), 0);
}

TEST_F(HostFileTest, WindowsPathFindsExistingNameIgnoringCase) {
  ASSERT_EQ(mkdir((folder_.Path + "/Fonts").c_str(), 0755), 0);
  MakeFile("Fonts/Sans.TTF", "glyphs");
  ASSERT_TRUE(SetDriveFolder('x', folder_.Path.c_str()));
  int32_t h = PosixOpen("X:\\FONTS\\sans.ttf", O_RDONLY);
  ASSERT_GE(h, 0);
  char buffer[7] = {};
  EXPECT_EQ(PosixRead(h, buffer, 6), 6);
  EXPECT_STREQ(buffer, "glyphs");
  PosixClose(h);

  // A new file keeps the case it was given, inside the folder found by case.
  h = PosixOpen("x:\\fonts\\New.txt", O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(h, 0);
  EXPECT_EQ(PosixWrite(h, "ok", 2), 2);
  EXPECT_EQ(PosixCommit(h), 0);
  PosixClose(h);
  EXPECT_EQ(ReadAll("Fonts/New.txt"), "ok");

  // The old name is matched without regard to case, while the new one is stored as given.
  EXPECT_EQ(PosixRename("X:\\Fonts\\new.TXT", "X:\\Fonts\\Renamed.txt"), 0);
  EXPECT_EQ(ReadAll("Fonts/Renamed.txt"), "ok");
  EXPECT_EQ(PosixUnlink("X:\\fonts\\renamed.txt"), 0);
  // The second delete fails because the first really removed the file.
  EXPECT_EQ(PosixUnlink("X:\\fonts\\renamed.txt"), -1);
  EXPECT_EQ(PosixOpen("X:\\Fonts\\missing.ttf", O_RDONLY), -1);
}

TEST(HostPathTest, OutsideNamesStayInTheirFolder) {
  struct Case {
    const char* name;
    bool contained;
  };
  // Either slash separates parts, and a part that is exactly \"..\" or \".\" refuses the name.
  // Dots that merely begin or end a longer part, as in \"..name\", are allowed.
  const Case cases[] = {
      {"Chart.da5", true},
      {"sub\\Chart.da5", true},
      {"a/b/c.usr", true},
      {"..\\secret", false},
      {"../secret", false},
      {"a/../../b", false},
      {"/etc/passwd", false},
      {"\\etc\\passwd", false},
      {"C:\\x", false},
      {"c:x", false},
      {"", false},
      {"a/./b", false},
      {"bad\nname", false},
      {"..name", true},
      {"name..", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsContainedName(c.name), c.contained) << c.name;
  }
  char out[32];
  EXPECT_TRUE(JoinNameInFolder("card/", "sub\\a.usr", out, sizeof out));
  EXPECT_STREQ(out, "card/sub/a.usr");
  // The separator is added only when the folder lacks one, so \"card\" and \"card/\" join alike.
  EXPECT_TRUE(JoinNameInFolder("card", "a.usr", out, sizeof out));
  EXPECT_STREQ(out, "card/a.usr");
  EXPECT_FALSE(JoinNameInFolder("card/", "..\\a.usr", out, sizeof out));
  // A refused join leaves an empty string, not the result of the join before it.
  EXPECT_STREQ(out, "");
  // The joined path would be 5 + 36 = 41 characters, too long for 32 bytes with the terminator.
  EXPECT_FALSE(JoinNameInFolder("card/", "a-very-long-name-that-cannot-fit.usr", out, sizeof out));

  // A listed host name keeps its bytes: a backslash is part of it.
  EXPECT_TRUE(IsPlainHostName("..\\simulator\\x.sl2"));
  for (const char* name : {"", ".", "..", "a/b"}) EXPECT_FALSE(IsPlainHostName(name)) << name;
  EXPECT_TRUE(IsInsideFolder("/data/card", "/data/card/x.sl2"));
  // A shared prefix is not enough: the folder's name must end at a separator. The folder itself
  // does not count as inside either.
  EXPECT_FALSE(IsInsideFolder("/data/card", "/data/cardx/x.sl2"));
  EXPECT_FALSE(IsInsideFolder("/data/card", "/data/card"));
  EXPECT_FALSE(IsInsideFolder("", "/data/card/x.sl2"));
  EXPECT_TRUE(IsInsideFolder("/", "/x"));
}

TEST(HostPathTest, PatternMatching) {
  // The pattern *.* also takes a name without a dot, as on Windows.
  EXPECT_TRUE(MatchFilePattern("*.*", "README"));
  EXPECT_TRUE(MatchFilePattern("*.da5", "Coast.DA5"));
  EXPECT_FALSE(MatchFilePattern("*.da5", "Coast.da55"));
  EXPECT_TRUE(MatchFilePattern("c?ast*", "coast.usr"));
  // The name holds no d, so the match must fail, but only after the stars have had a long run of
  // a's to share out.
  EXPECT_FALSE(MatchFilePattern("a*b*c*d", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbbcc"));
  EXPECT_EQ(TranslateHostPath("a\\b\\c"), "a/b/c");
}

TEST_F(HostFileTest, FindListsMatchingEntriesWithAttributes) {
  MakeFile("one.DA5", "12345");
  MakeFile("two.da5", "");
  MakeFile("three.usr", "");
  ASSERT_EQ(mkdir((folder_.Path + "/folder.da5").c_str(), 0755), 0);
  tFindRecord record;
  // A set, because the host lists a folder's entries in no fixed order.
  std::set<std::string> names;
  ASSERT_TRUE(PosixFindFirst(&record, (folder_.Path + "\\*.da5").c_str()));
  do {
    names.insert(record.Name);
    if (std::strcmp(record.Name, "one.DA5") == 0) {
      EXPECT_EQ(record.Size, 5u);
      EXPECT_EQ(record.Attributes & kFindAttributeDirectory, 0u);
    }
    if (std::strcmp(record.Name, "folder.da5") == 0) {
      EXPECT_NE(record.Attributes & kFindAttributeDirectory, 0u);
    }
  } while (PosixFindNext(&record));
  PosixFindClose(&record);
  EXPECT_EQ(names, (std::set<std::string>{"one.DA5", "two.da5", "folder.da5"}));

  // No matching entry and no such folder give the same answer, and asking for the next entry after
  // that fails too.
  EXPECT_FALSE(PosixFindFirst(&record, (folder_.Path + "/*.gpx").c_str()));
  EXPECT_FALSE(PosixFindFirst(&record, (folder_.Path + "/nothere/*.*").c_str()));
  EXPECT_FALSE(PosixFindNext(&record));
}

TEST(FindRecordTest, ExtensionAndBoundedAppend) {
  tFindRecord record;
  std::strcpy(record.Name, "a.b.c");
  ASSERT_NE(FindRecordExtension(&record), nullptr);
  // Only the part after the last dot counts; a name without a dot gives null, not an empty string.
  EXPECT_STREQ(FindRecordExtension(&record), "c");
  std::strcpy(record.Name, "abc");
  EXPECT_EQ(FindRecordExtension(&record), nullptr);

  tString text("dir/");
  // The blanks and line ends after the name are dropped when it is appended.
  std::strcpy(record.Name, "chart.da5 \t\r\n");
  AppendFindRecordName(text, &record);
  EXPECT_STREQ(text.ToUtf8().Get(), "dir/chart.da5");

  char buffer[16];
  std::strcpy(buffer, "0123456789");
  std::strcpy(record.Name, "ABCDEFGHIJ");
  // Ten characters are there already, so of 16 bytes five are left for the name and one for the
  // terminator: ABCDE fits and the rest is cut.
  AppendFindRecordNameBounded(buffer, sizeof buffer, &record);
  EXPECT_STREQ(buffer, "0123456789ABCDE");
}

TEST_F(HostFileTest, WriteBufferHandsTheHostWholeBuffers) {
  int32_t h = PosixOpen((folder_.Path + "/out.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(h, 0);
  std::vector<uint8_t> data(2100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  tFileWriteBuffer writer;
  writer.Write(h, data.data(), 10);  // no buffer yet: nothing happens
  writer.Allocate(1024);
  writer.Write(h, data.data(), 100);
  // A hundred bytes stay in the 1024-byte buffer, so the file is still empty.
  EXPECT_EQ(ReadAll("out.bin").size(), 0u);
  writer.Write(h, data.data() + 100, 2000);
  // 2100 bytes fill two buffers, 2 * 1024 = 2048, and the remaining 52 wait for the flush.
  EXPECT_EQ(ReadAll("out.bin").size(), 2048u);
  EXPECT_EQ(writer.Fill(), 52);
  writer.Flush(h);
  PosixClose(h);
  std::string written = ReadAll("out.bin");
  ASSERT_EQ(written.size(), 2100u);
  EXPECT_EQ(std::memcmp(written.data(), data.data(), data.size()), 0);
  EXPECT_TRUE(writer.Failed());  // the ten bytes before the buffer were lost
}

TEST_F(HostFileTest, WriteBufferTellsWhenTheHostTookLessThanItWasGiven) {
  int32_t h = PosixOpen((folder_.Path + "/out.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(h, 0);
  const std::vector<uint8_t> data(3000, 7);
  tFileWriteBuffer good;
  good.Allocate(1024);
  good.Write(h, data.data(), 3000);
  good.Flush(h);
  EXPECT_FALSE(good.Failed());
  // The hook answers false for writes alone, so the open file stays usable while its writes are
  // refused.
  SetHostTransferHook(
      [](eHostTransfer kind, int32_t, uint8_t*, int64_t, int64_t) { return kind != eHostTransfer::Write; });
  // 100 bytes first reach the host in the flush; 3000 already do so in Write, when the first 1024
  // are full.
  for (int32_t count : {100, 3000}) {  // lost in the flush, and in a whole-buffer write
    tFileWriteBuffer bad;
    bad.Allocate(1024);
    bad.Write(h, data.data(), count);
    bad.Flush(h);
    EXPECT_TRUE(bad.Failed()) << count;
  }
  // Take the hook out again, or the writes of later tests would be refused too.
  SetHostTransferHook(nullptr);
  PosixClose(h);
}

}  // namespace
