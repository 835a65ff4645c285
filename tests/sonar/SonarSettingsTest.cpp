// Chart settings taking effect: a written record 7, the demo chart's range,
// palette files, and the fish of a scroll step.

#include <cstring>
#include <string>
#include <vector>

#include "events/SonarLogSettings.h"
#include "graphics/GraphicsState.h"
#include "sonar/SonarChartFixture.h"
#include "sonar/SonarPaletteFile.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PackageFlash.h"

namespace {

using SonarSettingsTest = SonarChartTest;

// Both views are created under the first range of 40 and must follow the later writes without
// being made again. The steps share one chart, so each write replaces the range that the one
// before it left.
TEST_F(SonarSettingsTest, ANewRangeRescalesEveryViewAndTheZoomSpans) {
  WriteChart(0.0f, 40.0f);
  const tResourceID data = DataView(0, 30, 480);
  const tResourceID display = DisplayView(0, 20, 40);
  // The data view spreads the range over its own 480 rows: 40 / 480 is about 0.083 per row.
  EXPECT_FLOAT_EQ(View(data).MetresPerRow, 40.0f / 480);
  // The views already exist here, so a changed scale can only come from this write and not from
  // their creation.
  WriteChart(0.0f, 20.0f);
  const tSonarChartSettings chart = Sonar().Copies().Chart;
  EXPECT_FLOAT_EQ(chart.LowerLimit, 20.0f);
  EXPECT_FLOAT_EQ(View(data).MetresPerRow, 20.0f / 480);
  EXPECT_FLOAT_EQ(View(display).MetresPerRow, 20.0f / 480 * 0.5f) << "same scale step: half the data view's";
  // Both spans come out at half of the new range: 20 / 2 = 10.
  EXPECT_FLOAT_EQ(Sonar().ZoomSpan(0), 10.0f);
  EXPECT_FLOAT_EQ(Sonar().ZoomSpan(1), 10.0f);
  // A middle beyond the 10000 scale is cut there.
  WriteChart(0.0f, 30000.0f);
  // The range 0 to 30000 has its middle at 15000. That is cut to 10000, which scales to 10000 x
  // 480 / 471 = 10191.08, and with the upper limit at 0 the lower limit is twice that, about
  // 20382.17.
  EXPECT_FLOAT_EQ(Sonar().Copies().Chart.LowerLimit, 2.0f * ScaleSonarSpan471To480(0.0f, 10000.0f));
}

// A change away from speed 8 sets the countdown to 8 minus the new speed and empties the waiting
// buffer. A change between lower speeds can only reduce a countdown that is already running, and
// speed 8 brings it to 0.
TEST_F(SonarSettingsTest, AChartSpeedBelow8DropsWaitingColumnsAndCountsDown) {
  struct tStep {
    int16_t speed;
    bool pending;  // a column waits when the speed is written
    int32_t countdown;
    bool stillPending;
  };
  // The rows depend on their order, as each starts from the speed and countdown left by the row
  // before. The return to 8 in the fourth row is what lets the fifth count as a change from 8 and
  // set 8 - 1 = 7; the last then lowers it to 8 - 2 = 6.
  const tStep steps[] = {
      {8, true, 0, true},    // every column: nothing changes
      {4, true, 4, false},   // from 8: the buffers are cleared, 8 - 4 to drop
      {1, false, 4, false},  // not from 8: only lowered, and 4 is below 7
      {8, false, 0, false}, {1, false, 7, false}, {2, false, 6, false},  // 7 lowered to 6
  };
  for (const tStep& step : steps) {
    SCOPED_TRACE(step.speed);
    if (step.pending) {
      const std::vector<uint8_t> cells(kSonarColumnCells, 9);
      // No scroll step is run in this test, so the column stays pending unless the write below
      // clears it.
      Sonar().AddColumn(0, 100.0f, tRangeCellArray::CopyOf(cells.data(), kSonarColumnCells), 1);
    }
    // The limits are the same in each step (101.91083 is 100 x 480 / 471), so between steps only
    // the speed differs.
    WriteChart(0.0f, 101.91083f, step.speed);
    EXPECT_EQ(Sonar().SlotValues(0).SpeedCountdown, step.countdown);
    EXPECT_EQ(Sonar().ColumnBuffer(0).Pending != 0, step.stillPending);
  }
}

TEST_F(SonarSettingsTest, PausingClearsTheDepths) {
  Sonar().OnDepthUpdate(30.0f, true, 0);
  // Without a valid depth beforehand, the check after the pause would pass with nothing having
  // been cleared.
  ASSERT_EQ(Sonar().SlotValues(0).DepthValid, 1);
  WriteChart(0.0f, 101.91083f, 8, false);
  EXPECT_EQ(Sonar().SlotValues(0).DepthValid, 0);
  float depth = 0.0f;
  // Starts at 1 so that the 0 expected below must have been written by GetDepth.
  uint8_t valid = 1;
  tPackageSonar().GetDepth(depth, valid);
  EXPECT_EQ(valid, 0);
  EXPECT_FLOAT_EQ(depth, 30.0f) << "the last depth is kept, marked not valid";
}

TEST_F(SonarSettingsTest, TheDemoChartWithoutAConfigurationFileShows60Feet) {
  Sonar().ApplyDemoChartRange(true);
  tSonarChartSettings chart;
  tPackageSonar().ReadSetting7(0, chart);
  EXPECT_FLOAT_EQ(chart.UpperLimit, 0.0f);
  // 60 scales to 60 x 480 / 471 = 61.15. The lower limit is twice that, 122.29, which puts the
  // scaled 60 feet at the middle of the range.
  EXPECT_FLOAT_EQ(chart.LowerLimit, 2.0f * 60.0f * 480.0f / 471.0f);
  EXPECT_FALSE(chart.AutoRange);
  EXPECT_FLOAT_EQ(Sonar().Copies().Chart.LowerLimit, chart.LowerLimit) << "and the package took it";
}

// Palette file bytes.
struct tPaletteFileBytes {
  std::vector<uint8_t> bytes;
  void Int16(int32_t v) { PutInt16(bytes, v); }
  void Int32(int32_t v) { PutInt32(bytes, v); }
  // Header of a file whose palettes have the given point counts.
  static tPaletteFileBytes Header(int32_t format, bool three, std::initializer_list<int32_t> counts,
                                  int32_t target = 0) {
    tPaletteFileBytes f;
    f.Int16(format);
    f.Int16(target);
    f.Int16(three ? 1 : 0);
    // Callers must pass three counts, one per palette; a missing one would shift every field after
    // it.
    for (int32_t n : counts) f.Int16(n);
    // The start values differ so that a test can tell which of the three palettes a loaded value
    // came from.
    for (int32_t start : {1, 2, 3}) f.Int16(start);
    for (int32_t k = 0; k < 3; ++k) f.Int32(0x000000);  // first extra colours: black
    for (int32_t k = 0; k < 3; ++k) f.Int32(0xFFFFFF);  // second: white
    return f;
  }
  // A point carries no palette number. The header's counts assign it, so with counts {0, 2, 0}
  // both points belong to Palettes[1].
  void Point(int32_t position, uint32_t colour) {
    Int16(position);
    Int32(int32_t(colour));
  }
};

TEST(SonarPaletteFileTest, PointsAreSpreadOverTheLevelsAndBadFilesRefused) {
  tPaletteFileBytes grey = tPaletteFileBytes::Header(2, false, {0, 2, 0});
  grey.Point(0, 0x000000);
  grey.Point(255, 0xFFFFFF);
  tSonarPaletteFile file;
  ASSERT_EQ(ParseSonarPaletteFile(grey.bytes.data(), int32_t(grey.bytes.size()), file), kPaletteFileLoaded);
  for (int32_t i = 0; i < 256; ++i)
    for (int32_t c = 0; c < 3; ++c) ASSERT_EQ(file.Palettes[1].Colours[i * 3 + c], i) << "level " << i;

  tPaletteFileBytes red = tPaletteFileBytes::Header(2, false, {0, 3, 0});
  red.Point(10, 0x000000);
  red.Point(20, 0xFF0000);
  red.Point(30, 0x0000FF);
  ASSERT_EQ(ParseSonarPaletteFile(red.bytes.data(), int32_t(red.bytes.size()), file), kPaletteFileLoaded);
  // Level 15 lies 5 of 10 levels from black to red: 255 x 5 / 10 = 127.5, cut to 127. The high
  // byte of a colour is component 0 and the low byte component 2.
  EXPECT_EQ(file.Palettes[1].Colours[15 * 3 + 0], 127);  // half way to red
  EXPECT_EQ(file.Palettes[1].Colours[25 * 3 + 2], 127);  // half way to blue
  EXPECT_EQ(file.Palettes[1].Colours[25 * 3 + 0], 127);
  EXPECT_EQ(file.Palettes[1].Colours[5 * 3 + 0], 0) << "below the first point nothing";

  // Takes the header by value, so the points are added to a copy.
  auto with = [](tPaletteFileBytes f, std::initializer_list<std::pair<int32_t, uint32_t>> points) {
    for (const auto& [position, colour] : points) f.Point(position, colour);
    return f.bytes;
  };
  struct tCase {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t result;
  };
  // Each case breaks one rule. The limits are tight: 255 was accepted above and 256 is refused,
  // and equal positions already count as not ascending.
  const tCase cases[] = {
      {"empty", {}, kPaletteFileMissing},
      {"format 3", with(tPaletteFileBytes::Header(3, false, {0, 1, 0}), {{0, 0}}), kPaletteFileBad},
      {"a position above 255", with(tPaletteFileBytes::Header(2, false, {0, 2, 0}), {{0, 0}, {256, 0}}),
       kPaletteFileBad},
      {"a negative position", with(tPaletteFileBytes::Header(2, false, {0, 1, 0}), {{-1, 0}}),
       kPaletteFileBad},
      {"positions not ascending", with(tPaletteFileBytes::Header(2, false, {0, 2, 0}), {{50, 0}, {50, 0}}),
       kPaletteFileBad},
      {"more points than bytes", with(tPaletteFileBytes::Header(2, false, {0, 3, 0}), {{0, 0}, {9, 0}}),
       kPaletteFileBad},
      {"a negative count", with(tPaletteFileBytes::Header(2, false, {0, -1, 0}), {}), kPaletteFileBad},
      {"the header cut short", std::vector<uint8_t>(grey.bytes.begin(), grey.bytes.begin() + 20),
       kPaletteFileBad},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // For the empty case the size is 0 and data() may be null; the parser must answer missing, not
    // bad.
    EXPECT_EQ(ParseSonarPaletteFile(c.bytes.data(), int32_t(c.bytes.size()), file), c.result);
  }
}

class SonarPaletteLoadTest : public SonarChartTest {
protected:
  void SetUp() override {
    SonarChartTest::SetUp();
    card_ = folder_.Root + "/card/";
    tFlashTestFolder::SetDeviceSlots(folder_.Folder("demo"), folder_.Folder("maps"), folder_.Folder("orvane"),
                                     card_);
    // The drive is mapped and the store started before CardWith fills the card, so the store meets
    // it as a card that comes in later.
    MapCardDrive();
    GetFlashStore().Start();
  }
  // The card comes in with these files.
  void CardWith(const std::vector<std::pair<std::string, std::string>>& files) {
    folder_.Folder("card");
    for (const auto& [name, bytes] : files) tFlashTestFolder::WriteFile(card_ + name, bytes);
    // The files must be written before this call, which lets the store notice the card with its
    // contents.
    GetFlashStore().PingDevices();
  }
  // The id of the named file on the card; -1 when it is not listed.
  static int32_t FileId(const char* name) {
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetFileCount(&count);
    for (int32_t position = 0; position < count; ++position) {
      tFlashFileInfo info;
      // Matches any part of the listed name and takes the first hit, so no test file's name may
      // contain another's.
      if (flash.GetFileInfo(position, info) == 0 &&
          std::string(info.Name.ToUtf8().Get()).find(name) != std::string::npos)
        return int32_t(info.FileId);
    }
    return -1;
  }
  tFlashTestFolder folder_;
  std::string card_;
};

TEST_F(SonarPaletteLoadTest, APaletteFileBecomesTheCustomPaletteOfTheSetup) {
  tPaletteFileBytes grey = tPaletteFileBytes::Header(2, false, {0, 2, 0}, kSonarPaletteFileNight);
  grey.Point(0, 0x000000);
  grey.Point(255, 0xFFFFFF);
  // bad.pal holds just the format number 3. Its length is given explicitly because the zero byte
  // would otherwise end the string.
  CardWith({{"grey.pal", std::string(grey.bytes.begin(), grey.bytes.end())},
            {"bad.pal", std::string("\x03\x00", 2)},
            {"empty.pal", ""}});
  const int32_t id = FileId("grey.pal");
  ASSERT_GE(id, 0);
  EXPECT_EQ(tPackageSonar().LoadPaletteFile(FileId("bad.pal")), kPaletteFileBad);
  EXPECT_EQ(tPackageSonar().LoadPaletteFile(FileId("empty.pal")), kPaletteFileMissing);
  EXPECT_EQ(tPackageSonar().LoadPaletteFile(-5), kPaletteFileMissing);
  // Checked before the good file is loaded, since that load does store the record.
  EXPECT_FALSE(IsStored(kSonarColourTableRecord, 0)) << "a refused file stores nothing";

  ASSERT_EQ(tPackageSonar().LoadPaletteFile(id), kPaletteFileLoaded);
  tSonarColourTable table;
  tPackageSonar().ReadSetting73(table);
  EXPECT_EQ(table.EdgeWidth, 2) << "the second palette's start value";
  EXPECT_EQ(table.Colours[100 * 3 + 1], 100);
  tSonarPaletteChoice choice;
  tPackageSonar().ReadSetting12(0, choice);
  EXPECT_EQ(choice.ConventionalNight, kSonarCustomPalette) << "the file's target: the night palettes";
  // Only the night choice moves to the custom palette; the other keeps its default.
  EXPECT_EQ(choice.Conventional, DefaultSonarPaletteChoice(0).Conventional);
}

TEST_F(SonarSettingsTest, AFishFollowedByTheScrollStepIsFiledForItsSlot) {
  const tResourceID data = DataView(0, 60, 1920);
  // 192 over the view's 1920 rows is 0.1 per row, so the bottom at 1500 matches the depth of 150
  // and the fish at 800 lies at about 80.
  WriteChart(0.0f, 192.0f);
  // Neither symbols nor labels: the fish copy is not surface filtered.
  tSonarChannelSelection channels;
  channels.Conventional.FishSymbols = channels.Conventional.FishDepth = false;
  tPackageSonar().WriteSetting5(0, channels, false);
  Sonar().OnDepthUpdate(150.0f, true, 0);
  uint8_t alarms[32] = {};
  alarms[28] = 1;
  tPackageSonar().StoreSettingsRecord9(alarms);
  // Bottom at cell 1500 (the ping parameters' row), a fish of six columns
  // at cells 800..804.
  uint8_t parameters[kSonarPingParameterBytes] = {};
  const int32_t bottom = 1500;
  // Copied bytewise because a byte array need not be aligned for an int32_t.
  std::memcpy(parameters + 100, &bottom, 4);
  Sonar().StorePingParameters(parameters, 0);
  // The first column after start is not used, so a blank one is spent here and all eight below
  // count.
  Feed(0, std::vector<uint8_t>(kSonarColumnCells, 0), 192.0f);
  for (int32_t k = 0; k < 8; ++k) {
    std::vector<uint8_t> cells(kSonarColumnCells, 0);
    for (int32_t i = bottom; i < kSonarColumnCells; ++i) cells[size_t(i)] = 250;
    // Columns 0 and 7 show only the bottom, so the fish has a clear edge on both sides and is
    // exactly six columns wide.
    if (k >= 1 && k <= 6)
      for (int32_t i = 800; i < 805; ++i) cells[size_t(i)] = 250;
    Feed(0, cells, 192.0f);
  }
  float depth = 0.0f;
  uint8_t sizeClass = 9;
  ASSERT_EQ(Sonar().GetFishSymbols(0, &depth, &sizeClass, 1, 0), 1);
  EXPECT_NEAR(depth, 80.0f, 0.2f);
  EXPECT_EQ(sizeClass, 2) << "6 columns of 5 rows at 250 - 15: 7050";
  EXPECT_EQ(Sonar().GetFishSymbols(1, &depth, &sizeClass, 1, 0), 0) << "only slot 0 saw it";
  EXPECT_EQ(TraceCount("Alarm 4"), 1) << "the large fish's alarm, raised once the package lock was left";
}

}  // namespace
