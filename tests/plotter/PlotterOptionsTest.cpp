// Settings records 31 (user-data layer flags) and 32 (chart options): the
// defaults of a new view slot stored and committed, short and hostile
// records, and writes the store refuses.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/Serialize.h"
#include "plotter/PackagePlotter.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

class PlotterOptionsTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
  }
  static std::vector<uint8_t> Stored(int32_t id, int16_t slot) {
    tPackedOptions options;
    if (DataStorage.ReadObject(id, slot, options) != 0) return {};
    return std::vector<uint8_t>(options.Bytes(), options.Bytes() + options.Size());
  }
  static void Store(int32_t id, int16_t slot, const std::vector<uint8_t>& bytes) {
    tPackedOptions options;
    for (uint8_t b : bytes) options.WriteUInt8(b);
    ASSERT_EQ(DataStorage.WriteObject(id, slot, options), 0);
  }
  static std::vector<uint8_t> Flags31(int16_t slot) {
    uint8_t flags[kOptions31Size];
    tPackagePlotter().ReadOptions31(slot, flags);
    return std::vector<uint8_t>(std::begin(flags), std::end(flags));
  }
  // Record 32's fields in stream order.
  static std::vector<int32_t> Fields32(int16_t slot) {
    tPlotterOptions32 o;
    tPackagePlotter().ReadOptions32(slot, o);
    return {o.chartOption1, o.chartOption2, o.chartOption3, o.chartOption4, o.chartOption5,
            o.chartOption6, o.chartOption7, o.chartOption8, o.chartOption9};
  }
};

// A view slot never written reads the defaults, and they are in the store
// file: the next run finds them.
TEST_F(PlotterOptionsTest, ANewViewSlotGetsTheDefaultsStoredAndCommitted) {
  EXPECT_EQ(Flags31(2), (std::vector<uint8_t>{1, 1, 1, 0, 1, 0, 1, 1, 0}));
  EXPECT_EQ(Fields32(2), (std::vector<int32_t>{2, 1, 0, 0, 1, 1, 0, 1, 0}));
  Restart();
  EXPECT_EQ(Stored(31, 2), (std::vector<uint8_t>{1, 1, 1, 0, 1, 0, 1, 1, 0}));
  EXPECT_EQ(Stored(32, 2), (std::vector<uint8_t>{2, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0}));
  EXPECT_TRUE(Stored(31, 1).empty());  // slots are apart
}

TEST_F(PlotterOptionsTest, ShortAndHostileRecords) {
  struct tCase {
    const char* name;
    int32_t id;
    std::vector<uint8_t> stored;
    std::vector<int32_t> read;         // the flags or fields in stream order
    std::vector<uint8_t> storedAfter;  // empty: as stored
  };
  const tCase cases[] = {
      {"31 short", 31, {0, 0, 0}, {0, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 0, 0, 0, 1, 0, 1, 1, 0}},
      {"31 flag bytes not 0 or 1", 31, {2, 255, 0, 7, 0, 1, 0, 0, 9}, {1, 1, 0, 1, 0, 1, 0, 0, 1}, {}},
      {"31 longer than its layout", 31, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
      {"32 only its first field",
       32,
       {5, 0},
       {5, 1, 0, 0, 1, 1, 0, 1, 0},
       {5, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0}},
      {"32 cut inside a field",
       32,
       {7, 0, 0, 3},
       {7, 0, 0, 0, 1, 1, 0, 1, 0},
       {7, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0}},
      {"32 flag bytes not 0 or 1",
       32,
       {0xFF, 0xFF, 200, 0x34, 0x12, 128, 3, 0, 0x80, 255, 17, 99},
       {-1, 1, 0x1234, 1, 1, int16_t(0x8000), 1, 1, 1},
       {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.id, 0, c.stored);
    std::vector<int32_t> read;
    if (c.id == 31)
      for (uint8_t f : Flags31(0)) read.push_back(f);
    else
      read = Fields32(0);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(Stored(c.id, 0), c.storedAfter.empty() ? c.stored : c.storedAfter);
  }
}

TEST_F(PlotterOptionsTest, WrittenRecordsReadBack) {
  const uint8_t flags[kOptions31Size] = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  EXPECT_EQ(tPackagePlotter().WriteOptions31(3, flags), 0);
  EXPECT_EQ(Flags31(3), std::vector<uint8_t>(std::begin(flags), std::end(flags)));
  tPlotterOptions32 options;
  options.chartOption1 = 3;
  options.chartOption3 = -2;
  options.chartOption8 = false;
  options.chartOption9 = true;
  EXPECT_EQ(tPackagePlotter().WriteOptions32(3, options), 0);
  Restart();  // committed
  tPlotterOptions32 back;
  tPackagePlotter().ReadOptions32(3, back);
  EXPECT_EQ(back, options);
}

// A write the store refuses answers the refusal and leaves the record as
// it was.
TEST_F(PlotterOptionsTest, ARefusedWriteIsNotDone) {
  const uint8_t before[kOptions31Size] = {1, 1, 1, 0, 1, 0, 1, 1, 0};
  ASSERT_EQ(tPackagePlotter().WriteOptions31(0, before), 0);
  ASSERT_EQ(tPackagePlotter().WriteOptions32(0, tPlotterOptions32()), 0);
  DataStorage.MemoryUsed = kSettingsMemoryLimit;  // no room for anything more
  const uint8_t after[kOptions31Size] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  tPlotterOptions32 changed;
  changed.chartOption6 = 9;
  EXPECT_EQ(tPackagePlotter().WriteOptions31(5, after), 2);
  EXPECT_EQ(tPackagePlotter().WriteOptions32(5, changed), 2);
  EXPECT_TRUE(Stored(31, 5).empty());
  EXPECT_EQ(tPackagePlotter().WriteOptions31(40, after), 4);  // no such slot
  Restart();
  EXPECT_EQ(Flags31(0), std::vector<uint8_t>(std::begin(before), std::end(before)));
  EXPECT_EQ(Fields32(0)[5], 1);
}

}  // namespace
