// Settings objects 14 and 15: their stored forms, the defaults a first
// start writes back, and the event the options' writer sends.

#include <gtest/gtest.h>

#include <vector>

#include "SonarPageFixture.h"
#include "groups/WndMenuItem.h"
#include "kernel/Serialize.h"
#include "sonarpages/SonarPageOptions.h"

namespace {

// Adds nothing to the harness; it gives these tests a suite name of their own.
class SonarPageOptionsTest : public SonarPageTest {};

// Packs straight into a stream without going through the store, so a test sees the exact stored
// form of the record it built.
std::vector<uint8_t> Packed(const tSonarViewSettings& record) {
  tPackedOptions stream;
  PackSonarViewSettings(stream, record);
  return std::vector<uint8_t>(stream.Bytes(), stream.Bytes() + stream.Size());
}

std::vector<uint8_t> Packed(const tSonarPageOptions& record) {
  tPackedOptions stream;
  PackSonarPageOptions(stream, record);
  return std::vector<uint8_t>(stream.Bytes(), stream.Bytes() + stream.Size());
}

TEST_F(SonarPageOptionsTest, ViewSettingsKeepTheirFifteenBytesAndReadBack) {
  tSonarViewSettings record;
  record.ZoomLevel = 2;
  record.CursorMode = true;
  record.CursorRow = 3;
  record.CursorColumn = 0x01020304;
  record.PendingScroll = 99;  // not stored
  record.ZoomOffsets[0] = 0;
  record.ZoomOffsets[1] = 300;
  record.ZoomOffsets[2] = 1400;
  const std::vector<uint8_t> bytes = Packed(record);
  // Low byte first: level 2 in two bytes, the cursor flag in one, row 3 in two, the column in
  // four, then three offsets of two bytes each, where 300 is 0x012C and 1400 is 0x0578. That makes
  // 2 + 1 + 2 + 4 + 6 = 15.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 0, 1, 3, 0, 4, 3, 2, 1, 0, 0, 0x2C, 1, 0x78, 5}));

  WriteSonarViewSettings(1, record);
  tSonarViewSettings back;
  ReadSonarViewSettings(1, back);
  EXPECT_EQ(back.ZoomLevel, 2);
  EXPECT_TRUE(back.CursorMode);
  EXPECT_EQ(back.CursorRow, 3);
  EXPECT_EQ(back.CursorColumn, 0x01020304);
  EXPECT_EQ(back.PendingScroll, 0);
  // 1400 is below the 1413 allowed at the highest level, so it comes back unchanged.
  EXPECT_EQ(back.ZoomOffsets[2], 1400);
}

TEST_F(SonarPageOptionsTest, AMissingOrShortViewRecordIsCompletedWithZerosAndNotCommitted) {
  tSonarViewSettings record;
  // Nothing was stored before this call; the read itself creates the record checked below.
  ReadSonarViewSettings(0, record);
  EXPECT_EQ(Packed(record), std::vector<uint8_t>(15, 0));
  EXPECT_EQ(StoredBytes(kSonarViewSettingsObject, 0), std::vector<uint8_t>(15, 0)) << "written back";

  // Five bytes: the level, the cursor and the row; the rest reads as zero.
  tPackedOptions shortRecord;
  // The bytes end exactly between two fields: level 1, flag 1, row 7, with the column and the
  // offsets absent.
  for (uint8_t b : {1, 0, 1, 7, 0}) shortRecord.WriteUInt8(b);
  ASSERT_EQ(DataStorage.WriteObject(kSonarViewSettingsObject, 1, shortRecord), 0);
  ReadSonarViewSettings(1, record);
  EXPECT_EQ(record.ZoomLevel, 1);
  EXPECT_TRUE(record.CursorMode);
  EXPECT_EQ(record.CursorRow, 7);
  EXPECT_EQ(record.CursorColumn, 0);
  // Reading the short record also replaced it in the store, five bytes growing to the full
  // fifteen.
  EXPECT_EQ(StoredBytes(kSonarViewSettingsObject, 1).size(), 15u);

  // Stored bytes out of range are held to what the pages can use.
  tSonarViewSettings hostile;
  hostile.ZoomLevel = 9;
  hostile.CursorRow = -4;
  hostile.ZoomOffsets[0] = -5;
  hostile.ZoomOffsets[1] = 2000;
  hostile.ZoomOffsets[2] = 30000;
  WriteSonarViewSettings(0, hostile);
  ReadSonarViewSettings(0, record);
  EXPECT_EQ(record.ZoomLevel, 2);
  EXPECT_EQ(record.CursorRow, 0);
  // A view shows 471 rows, and level k spreads the range over 471 times 2 to the power k, so the
  // largest offsets are 0, 942 - 471 = 471 and 1884 - 471 = 1413. The -5 is raised to 0, while
  // 2000 and 30000 are cut to the last two.
  EXPECT_EQ((std::vector<int16_t>{record.ZoomOffsets[0], record.ZoomOffsets[1], record.ZoomOffsets[2]}),
            (std::vector<int16_t>{0, 471, 1413}));

  // Object 14 stays in RAM: after a restart only what was committed is there.
  Restart();
  EXPECT_TRUE(StoredBytes(kSonarViewSettingsObject, 0).empty());
}

TEST_F(SonarPageOptionsTest, PageOptionsStoreElevenBitsAndDropTheRest) {
  tSonarPageOptions record;
  record.FirstValue = -2;
  record.Options[0] = record.Options[5] = true;
  record.FullRangeOnly = true;     // bit 8
  record.TemperatureGraph = true;  // bit 10
  // The value -2 is stored as FE FF. Options 0 and 5 make the low byte 0x21, bits 8 and 10 make
  // the high byte 0x05.
  EXPECT_EQ(Packed(record), (std::vector<uint8_t>{0xFE, 0xFF, 0x21, 0x05}));

  // A stored word with bits 11..15 set reads as options 0..10 only, and is
  // written back without them.
  tPackedOptions stored;
  stored.WriteInt16(-2).WriteUInt16(0xFA00 | 0x0200);  // option 9 and five high bits
  ASSERT_EQ(DataStorage.WriteObject(kSonarPageOptionsObject, 0, stored), 0);
  tSonarPageOptions read;
  ReadSonarPageOptions(0, read);
  EXPECT_EQ(read.FirstValue, -2) << "widened with its sign";
  EXPECT_TRUE(read.AmplitudeStrip);
  for (int32_t n = 0; n < tSonarPageOptions::kOptionCount; ++n)
    if (n != tSonarPageOptions::kAmplitudeStrip) {
      EXPECT_FALSE(read.Get(n)) << n;
    }
  // One past the last option: Get answers false although bit 11 was set in the stored word.
  EXPECT_FALSE(read.Get(11));
  WriteSonarPageOptions(0, read);
  // Of 0xFA00 only bit 9 is left, 0x0200, stored as 00 02.
  EXPECT_EQ(StoredBytes(kSonarPageOptionsObject, 0), (std::vector<uint8_t>{0xFE, 0xFF, 0x00, 0x02}));
}

TEST_F(SonarPageOptionsTest, FirstStartDefaultsFollowTheSonarAndAreCommitted) {
  struct tCase {
    const char* Model;
    std::vector<uint8_t> Stored;
  };
  // With a sonar: first value 3, options 2 and 7. Without: all zero.
  for (const tCase& c : {tCase{"Quillonex7", {3, 0, 0x84, 0}}, tCase{"Velto-7m", {0, 0, 0, 0}}}) {
    // Each pass must start without the object, or the second model would read back the defaults
    // written for the first.
    Restart();
    DataStorage.DeleteObject(kSonarPageOptionsObject);
    // The model has to be set before the read, because the read picks the defaults by it.
    ResetProductForTest(c.Model);
    tSonarPageOptions record;
    ReadSonarPageOptions(0, record);
    // Options 2 and 7 are 0x04 and 0x80, together the 0x84 of the first case.
    EXPECT_EQ(Packed(record), c.Stored) << c.Model;
    // A restart drops whatever was not committed, so bytes found after it prove that the read
    // committed them.
    Restart();
    EXPECT_EQ(StoredBytes(kSonarPageOptionsObject, 0), c.Stored) << c.Model << ": committed at once";
  }
}

TEST_F(SonarPageOptionsTest, WritingThePageOptionsRereadsThemOnEveryPageOfTheKind) {
  tWndSonarSonar& first = Open(1000);
  tWndSonarSonar& second = Open(1001, 800, 240);
  tWndSonarSonar& imaging = Open(1008);
  tSonarPageOptions options;
  ReadSonarPageOptions(kSonarPageKindConventional, options);
  options.AmplitudeStrip = true;
  // No paint follows, so the open pages can have the new value only through the event sent by this
  // write.
  WriteSonarPageOptions(kSonarPageKindConventional, options);
  EXPECT_TRUE(first.PageOptions.AmplitudeStrip);
  EXPECT_TRUE(second.PageOptions.AmplitudeStrip);
  EXPECT_FALSE(imaging.PageOptions.AmplitudeStrip) << "the other page kind keeps its own";
}

TEST_F(SonarPageOptionsTest, ThePageMenuTogglesTheFocusedPageKind) {
  tWndSonarSonar& imaging = Open(1008);
  // The menu line's toggle acts on the page kind recorded here, so the page must have been drawn
  // before the line is used.
  EXPECT_EQ(tPackageEventGenerator::GetCurrentSonarSlot(), kSonarPageKindImaging) << "written by the draw";
  // The temperature graph's line of the page menu.
  const tInt32Pair lineId{kGroupMenuLines, 759};
  const tRef<tWindow> made =
      tWndMenuItem::Create(PageWindowRecord(lineId, WindowLock, Graphics, 300, 30), tDeviceDataIdent());
  // The factory returns the base window type; the cast gives null for any other kind of window,
  // and the assertion then stops the test before the pointer is used.
  auto* line = dynamic_cast<tWndMenuItem*>(made.Get());
  ASSERT_NE(line, nullptr);
  // The option this call flips is TemperatureGraph, which is bit 10 in the stored word, not bit
  // 13.
  line->ToggleSonarPageOption13(0);
  EXPECT_TRUE(imaging.PageOptions.TemperatureGraph) << "event 9 reached the page";
  EXPECT_TRUE(line->IsSonarPageOption13Set());
  tSonarPageOptions conventional;
  // Read from the store, since no conventional page is open to ask.
  ReadSonarPageOptions(kSonarPageKindConventional, conventional);
  EXPECT_FALSE(conventional.TemperatureGraph);
}

}  // namespace
