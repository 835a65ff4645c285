// Every builder, parser and unpack function against the frame table.

#include "PgnFrameTable.h"
#include "StackFixture.h"
#include "n2k/stack/NodePgns.h"

using namespace n2ktest;

namespace {

TEST(PgnFormats, EveryRowOfTheFrameTableBuildsOrParsesAsWritten) {
  // Without this, an empty table would let the loop pass with nothing checked.
  ASSERT_FALSE(FrameTable().empty());
  for (const tFrameRow& row : FrameTable()) EXPECT_TRUE(row.Check()) << row.Name;
}

TEST(PgnFormats, TheCheckBlockCombinedWithTheKeyAgainGivesTheDataBack) {
  for (const tFrameRow& row : FrameTable()) {
    if (row.Pgn != 130828) continue;
    // Three leading bytes, eight of data and eight of check block make 19, which the offsets 3 and
    // 11 below rely on.
    ASSERT_EQ(row.Bytes.size(), 19u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(row.Bytes[11 + i] ^ kN2kCheckBlockKey[i], row.Bytes[3 + i]) << i;
    // Not the data itself: the key changes every byte.
    for (int i = 0; i < 8; ++i) EXPECT_NE(kN2kCheckBlockKey[i], 0) << i;
    return;
  }
  FAIL() << "no 130828 row";
}

TEST(PgnFormats, TheManufacturerCodeOfAProprietaryMessage) {
  std::vector<uint8_t> bytes = Hex("13 99 11");
  N2kMsg message;
  message.Data = bytes.data();
  message.Length = 3;
  // 13 99 read low byte first is 0x9913, whose low eleven bits are 0x113, or 275.
  EXPECT_EQ(N2kManufacturerCode(&message), 275);
  // One byte cannot hold the code, so the answer is 0xFFFF.
  message.Length = 1;
  EXPECT_EQ(N2kManufacturerCode(&message), 0xFFFF);
}

}  // namespace
