/*
 * Checks the text handling behind the layer alphas: names become 32-bit keys, alphas are parsed
 * from text, a number is split off the front of a string, and lines are read from a file
 * descriptor. The key test feeds its key into the shared layer list to check how duplicates are
 * treated. The line tests go through a helper that calls the reader until it reports the end,
 * handing the same buffer, fill count and position to each call.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/da5/LayerNameKeys.h"
#include "kernel/Checksum.h"
#include "kernel/String.h"

namespace {

TEST(LayerNameKeys, KeysArePaddedTo31Characters) {
  uint32_t shortKey = 0, padded = 0, longKey = 0, other = 0;
  MakeLayerNameKey("Buoys", shortKey);
  MakeLayerNameKey("Buoys                          ", padded);
  EXPECT_EQ(shortKey, padded);
  // By hand: "Buoys" and 26 blanks, bit 7 of the last byte cleared (a blank
  // keeps its value).
  std::string bytes = std::string("Buoys") + std::string(26, ' ');
  // The CRC fills the upper 16 bits and the byte sum the lower 16, both taken over all 31 padded
  // bytes.
  EXPECT_EQ(shortKey, (uint32_t{Crc16(bytes.data(), 31)} << 16) | (ByteSum16(bytes.data(), 31) & 0xFFFF));
  const std::string forty(40, 'x');
  MakeLayerNameKey(forty.c_str(), longKey);
  EXPECT_EQ(longKey >> 16, Crc16(forty.data(), 40)) << "a longer name is keyed whole";
  MakeLayerNameKey("Buoy", other);
  EXPECT_NE(other, shortKey);

  tLayerAlpha entry;
  // Leading blanks are skipped and parsing stops at the first character that is no digit; a number
  // too large for 32 bits stops at the maximum instead of wrapping.
  ParseLayerAlpha("  -42abc", entry);
  EXPECT_EQ(entry.Alpha, -42);
  ParseLayerAlpha("99999999999", entry);
  EXPECT_EQ(entry.Alpha, 2147483647);
  tLayerList& list = GetLayerList();
  // The list is shared by the process, so it is emptied before its count is checked. Adding a key
  // twice still answers true, although the second alpha is dropped.
  list.Clear();
  EXPECT_TRUE(list.Add({shortKey, 10}));
  EXPECT_TRUE(list.Add({shortKey, 20}));
  EXPECT_EQ(list.Count, 1);
  EXPECT_EQ(list.AlphaOf(shortKey, -1), 10) << "the first alpha stays";
}

// Only the first "~" splits: "2024~3~1" gives 2024 and leaves "3~1" in the same string. Without a
// "~" the whole text is the number, and with nothing before it the number is 0.
TEST(LayerNameKeys, NumberPrefixes) {
  struct tCase {
    const char* Text;
    int32_t Number;
    const char* Rest;
  } cases[] = {{"2024~3~1", 2024, "3~1"}, {"17", 17, ""}, {"~5", 0, ""}, {"3~", 3, ""}};
  for (const tCase& c : cases) {
    tString text(c.Text);
    EXPECT_EQ(SplitNumberPrefix(text), c.Number) << c.Text;
    EXPECT_STREQ(text.ToUtf8().Get(), c.Rest) << c.Text;
  }
}

// Reads every line of a file through ReadTextLine.
std::vector<std::string> ReadLines(const std::string& content, int32_t capacity) {
  char path[] = "/tmp/textline-XXXXXX";
  const int fd = ::mkstemp(path);
  EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::lseek(fd, 0, SEEK_SET);
  std::vector<std::string> lines;
  // One byte more than the capacity leaves room for the terminator of a full line.
  std::vector<char> line(static_cast<size_t>(capacity) + 1);
  tRef<uint8_t> buffer;
  int32_t filled = 0, position = 0;
  // The guard ends the loop if the reader never reports the end; it must stay above the 300 lines
  // of the largest test.
  for (int guard = 0; guard < 1000; ++guard) {
    const uint8_t end = ReadTextLine(line.data(), capacity, fd, buffer, filled, position);
    if (end) {
      EXPECT_STREQ(line.data(), "");
      break;
    }
    lines.emplace_back(line.data());
  }
  ::close(fd);
  ::unlink(path);
  return lines;
}

TEST(LayerNameKeys, TextLines) {
  using L = std::vector<std::string>;
  EXPECT_EQ(ReadLines("a,1\r\n\r\n   b,2\n\n", 80), (L{"a,1", "b,2"})) << "blank lines and leading blanks";
  EXPECT_EQ(ReadLines("a\nlast", 80), (L{"a", "last"})) << "a last line without a line break is kept";
  EXPECT_EQ(ReadLines("abcdefgh\n", 5), (L{"abcde", "fgh"})) << "a long line is cut, its rest is the next";
  EXPECT_EQ(ReadLines("", 80), L{});
  // Lines across the 1024-byte buffer.
  std::string big;
  // The lines take 10 * 6 + 90 * 7 + 200 * 8 = 2290 bytes. Byte 1024 falls inside "line141", which
  // starts at 1018, so that line has to be joined from two buffer fills.
  for (int i = 0; i < 300; ++i) big += "line" + std::to_string(i) + "\n";
  const L lines = ReadLines(big, 80);
  ASSERT_EQ(lines.size(), 300u);
  EXPECT_EQ(lines[299], "line299");
}

}  // namespace
