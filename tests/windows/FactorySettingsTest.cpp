// Settings record 26: its stored form, and LoadSettings on whole, short and
// corrupt records.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/Serialize.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"
#include "windows/AngleFormat.h"
#include "windows/WindowFactory.h"

namespace {

// The factory and AngleMode are global and are changed by loading and saving, so both are reset
// before each test to keep one test's settings out of the next.
class FactorySettingsTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    tWindowFactory::Global().ResetForTest();
    AngleMode = 0;
  }
  // ASSERT_EQ leaves the function with a plain return, which is why this helper is void; a failed
  // write is recorded, but the calling test goes on.
  static void StoreBytes(const std::vector<uint8_t>& bytes) {
    tPackedOptions options;
    for (uint8_t b : bytes) options.WriteUInt8(b);
    int32_t id = kWindowFactorySettingsId;
    ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, 0, options), 0);
  }
  // A failed read gives an empty vector, so a missing record shows up as a size or content
  // mismatch. Capacity serves as the record's length, which the size checks depend on.
  static std::vector<uint8_t> StoredBytes() {
    tPackedOptions options;
    int32_t id = kWindowFactorySettingsId;
    if (tInterfaceDataStorage().ReadObject(id, 0, options) != 0) return {};
    return std::vector<uint8_t>(options.Bytes(), options.Bytes() + options.Capacity);
  }
  static std::vector<uint8_t> Flags(const tWindowFactorySettings& record) {
    return std::vector<uint8_t>(record.FlagBlock.Bytes(),
                                record.FlagBlock.Bytes() + record.FlagBlock.Length());
  }
  // Matches any part of a line, so callers need only the telling words.
  static bool Traced(const char* text) {
    for (const auto& line : TraceRing.lines)
      if (std::strstr(line, text)) return true;
    return false;
  }
  const std::vector<uint8_t> kDefaultFlags{1, 0, 1, 0, 1, 0, 1, 0};
};

TEST_F(FactorySettingsTest, AMissingRecordReadsTheDefaultsAndIsWrittenBack) {
  tWindowFactorySettings record;
  // A value other than the default shows that loading overwrites what the caller's record held.
  record.Flag0 = 7;
  tPackageWindowFactory::LoadSettings(record);
  EXPECT_EQ(record.Flag0, 0);
  EXPECT_EQ(record.Value, 0);
  EXPECT_EQ(Flags(record), kDefaultFlags);
  // The layout is flag 0, sonar first, four bytes of value, flag 2, four bytes of block length,
  // then the flags, with numbers low byte first: 7 + 4 + 8 = 19 bytes.
  EXPECT_EQ(StoredBytes(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST_F(FactorySettingsTest, SavedSettingsComeBackAndBecomeTheFactorysCopy) {
  tWindowFactorySettings record;
  record.Flag0 = 1;
  record.SonarFirst = 1;
  record.Flag2 = 3;
  record.Flag3 = 9;  // not stored
  record.Value = 2;
  const uint8_t flags[8] = {0, 1, 0, 1, 1, 1, 0, 0};
  record.FlagBlock = tByteBlock(flags, 8);
  tPackageWindowFactory::SaveSettings(record);
  EXPECT_EQ(tWindowFactory::Global().Settings.SonarFirst, 1);
  EXPECT_EQ(AngleMode.load(), 2);
  // Flag 2 follows the value in the store: 1, 1, then 2 as four bytes, then 3. The 9 from Flag3
  // appears nowhere.
  EXPECT_EQ(StoredBytes(), (std::vector<uint8_t>{1, 1, 2, 0, 0, 0, 3, 8, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0}));
  // Cleared so that the 2 expected at the end can come only from LoadSettings, not from the save
  // above.
  AngleMode = 0;
  tWindowFactorySettings back;
  tPackageWindowFactory::LoadSettings(back);
  EXPECT_EQ(back.Flag0, 1);
  EXPECT_EQ(back.SonarFirst, 1);
  EXPECT_EQ(back.Flag2, 3);
  EXPECT_EQ(back.Flag3, 0);
  EXPECT_EQ(back.Value, 2);
  EXPECT_EQ(Flags(back), std::vector<uint8_t>(flags, flags + 8));
  EXPECT_EQ(AngleMode.load(), 2);
}

TEST_F(FactorySettingsTest, AShortRecordKeepsWhatItHoldsAndIsCompletedInTheStore) {
  // {stored bytes, flag 0, sonar first, value, flag 2, flags, bytes stored afterwards}
  const struct {
    // A field cut off part way counts as absent: {1, 1, 5, 0} has two of the value's four bytes,
    // so the value is 0, not 5. Flags are taken one by one: in the fourth case the length says 8
    // but only 0 and 1 follow, so the other six keep their defaults.
    std::vector<uint8_t> Stored;
    uint8_t Flag0, SonarFirst;
    int32_t Value;
    uint8_t Flag2;
    std::vector<uint8_t> Flags;
    // Tells a rewritten record from one left alone: 19 is the full size, while 14 is the last
    // case's own 7 + 4 + 3 bytes.
    size_t StoredAfter;
  } cases[] = {
      {{1}, 1, 0, 0, 0, {1, 0, 1, 0, 1, 0, 1, 0}, 19},
      {{1, 1, 5, 0}, 1, 1, 0, 0, {1, 0, 1, 0, 1, 0, 1, 0}, 19},
      {{1, 1, 5, 0, 0, 0, 4}, 1, 1, 5, 4, {1, 0, 1, 0, 1, 0, 1, 0}, 19},
      {{0, 0, 1, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1}, 0, 0, 1, 0, {0, 1, 1, 0, 1, 0, 1, 0}, 19},
      // A whole record with a block of three flags: the other five keep
      // their defaults in memory, and the record is not rewritten.
      {{0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}, 0, 0, 1, 0, {0, 0, 0, 0, 1, 0, 1, 0}, 14},
  };
  for (const auto& c : cases) {
    StoreBytes(c.Stored);
    // A new record for each case, so nothing read in an earlier one can pass for a default.
    tWindowFactorySettings record;
    tPackageWindowFactory::LoadSettings(record);
    EXPECT_EQ(record.Flag0, c.Flag0);
    EXPECT_EQ(record.SonarFirst, c.SonarFirst);
    EXPECT_EQ(record.Value, c.Value);
    EXPECT_EQ(record.Flag2, c.Flag2);
    EXPECT_EQ(Flags(record), c.Flags);
    // A record that ran out is written back whole: 11 bytes and eight flags.
    EXPECT_EQ(StoredBytes().size(), c.StoredAfter) << c.Stored.size();
  }
}

TEST_F(FactorySettingsTest, ABadFlagBlockLengthGivesTheDefaultsAndATraceLine) {
  // Nine is the first length above the eight flags, and -1 is stored as four 0xFF bytes.
  for (int32_t length : {9, 1000, 0x7FFFFFFF, -1}) {
    std::vector<uint8_t> stored{1, 1, 2, 0, 0, 0, 3};
    // Appends the length low byte first, so 1000 becomes E8 03 00 00. The unsigned cast keeps the
    // shift of -1 free of sign bits.
    for (int32_t shift = 0; shift < 32; shift += 8) stored.push_back(uint8_t(uint32_t(length) >> shift));
    // Twelve bytes are enough for nine flags, so that case is turned down for its length and not
    // because the record ran out.
    stored.insert(stored.end(), 12, 0);
    StoreBytes(stored);
    tWindowFactorySettings record;
    tPackageWindowFactory::LoadSettings(record);
    // The fields ahead of the block were stored whole as 1, 1, 2 and 3, yet a bad length discards
    // them too, unlike a short record, which keeps what it holds.
    EXPECT_EQ(record.Flag0, 0) << length;
    EXPECT_EQ(record.SonarFirst, 0) << length;
    EXPECT_EQ(record.Value, 0) << length;
    EXPECT_EQ(Flags(record), kDefaultFlags) << length;
    // The 7 + 4 + 12 = 23 stored bytes have been replaced by a default record of 19.
    EXPECT_EQ(StoredBytes().size(), 19u) << length;
  }
  EXPECT_TRUE(Traced("settings flag block of 1000 bytes"));
}

}  // namespace
