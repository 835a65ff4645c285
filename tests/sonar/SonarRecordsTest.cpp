// The sonar settings records: defaults per set-up and per model, the stream
// orders, missing, short and long records, the mode word that record 5's
// reads and writes refresh, and writes the store refuses.

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "device/ModelTable.h"
#include "kernel/StartupFlags.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarTestSupport.h"

namespace {

using RecordsTest = SonarStoreTest;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> v;
  for (int b : values) v.push_back(uint8_t(b));
  return v;
}

// Records 6, 12 and 7 of a set-up read from an empty store, against the
// defaults table of each set-up.
TEST_F(RecordsTest, DefaultsBySetup) {
  struct tCase {
    int32_t setup;
    tSonarGainSettings gain;
    tSonarPaletteChoice palettes;
  };
  const tCase cases[] = {
      {0, {true, true, 1, 0}, {3, 12, 4, 16}}, {3, {true, true, 1, 1}, {5, 12, 4, 16}},
      {7, {true, true, 2, 0}, {3, 12, 4, 16}}, {8, {false, false, 1, 0}, {3, 3, 3, 3}},
      {9, {true, true, 1, 0}, {3, 12, 4, 16}},  // outside 0..8: set-up 0's
  };
  tPackageSonar sonar;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.setup);
    for (int16_t entry = 0; entry < 4; ++entry) {
      tSonarGainSettings gain;
      sonar.ReadSetting6(entry, int16_t(c.setup), gain);
      EXPECT_EQ(gain, c.gain);
    }
    tSonarPaletteChoice palettes;
    sonar.ReadSetting12(c.setup, palettes);
    EXPECT_EQ(palettes, c.palettes);
    tSonarChartSettings chart;
    sonar.ReadSetting7(c.setup, chart);
    EXPECT_EQ(chart, tSonarChartSettings());
    EXPECT_FLOAT_EQ(chart.LowerLimit, 100.0f * 480.0f / 471.0f);
  }
  // Set-up 9 has its own slot for the per-set-up records, written back.
  EXPECT_EQ(Stored(kSonarPaletteChoiceRecord, 9), Bytes({3, 0, 0, 0, 4, 0, 0, 0, 12, 0, 0, 0, 16, 0, 0, 0}));
}

TEST_F(RecordsTest, SetupNineReadsSetupZerosDefaultsAndWritesSlotNine) {
  tPackageSonar sonar;
  tSonarChannelBlock block1, block2;
  sonar.ReadSetting5(9, block1, block2);
  const tSonarChannelSelection defaults = DefaultSonarChannels(0);
  EXPECT_EQ(block1, defaults.Conventional);
  EXPECT_EQ(block2, defaults.Imaging);
  // Both blocks, no notify flag: the reader writes what it holds.
  EXPECT_EQ(Stored(kSonarChannelRecord, 9),
            Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(IsStored(kSonarChannelRecord, 0));
}

// The model changes record 5's fish flags, record 94's scales and the
// chart-state block's sensitivities; each case is a process of its own, as
// the model is chosen once.
struct tModelCase {
  const char* model;
  bool fish;       // record 5 block 1's fish flags
  uint16_t scale;  // record 94, set-up 0
  uint16_t scaleSetup8;
  int16_t sensitivity;  // chart state, set-up 0
  int16_t adjustment7;
};

void PrintTo(const tModelCase& c, std::ostream* out) { *out << c.model; }

class ModelDefaultsTest : public SonarStoreTest, public ::testing::WithParamInterface<tModelCase> {};

TEST_P(ModelDefaultsTest, FollowTheModel) {
  const tModelCase& c = GetParam();
  ResetProductForTest(c.model);
  tPackageSonar sonar;
  tSonarChannelSelection channels;
  sonar.ReadSetting5(0, channels);
  EXPECT_EQ(channels.Conventional.FishSymbols, c.fish);
  EXPECT_EQ(channels.Conventional.FishDepth, c.fish);
  EXPECT_FALSE(channels.Imaging.FishSymbols);
  tSonarPaletteScale scale;
  sonar.ReadSetting94(2, 0, scale);
  EXPECT_EQ(scale, (tSonarPaletteScale{c.scale, c.scale}));
  sonar.ReadSetting94(0, 8, scale);
  EXPECT_EQ(scale, (tSonarPaletteScale{c.scaleSetup8, c.scaleSetup8}));
  tSonarChartState state = DefaultSonarChartState(0);
  EXPECT_EQ(state.Sensitivity(3, 1), c.sensitivity);
  EXPECT_EQ(state.Adjustment7(0), c.adjustment7);
  EXPECT_EQ(state.Adjustment(4, 1, 0), 25);
  EXPECT_EQ(DefaultSonarChartState(8).Sensitivity(0, 0), 100);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelDefaultsTest,
                         ::testing::Values(tModelCase{"Quillonex7", false, 32, 32, 100, 89},
                                           tModelCase{"FennikColorS", false, 31, 30, 95, 0},
                                           tModelCase{"KappilORSKET", true, 31, 30, 95, 0}),
                         [](const auto& info) { return std::string(info.param.model); });

// What each record holds in its stream: field order, widths and the
// writer's notify flag.
TEST_F(RecordsTest, StreamOrders) {
  tPackageSonar sonar;
  ASSERT_EQ(sonar.WriteSetting12(2, tSonarPaletteChoice{1, 2, 3, 4}, true), 0);
  EXPECT_EQ(Stored(kSonarPaletteChoiceRecord, 2),
            Bytes({1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0}));
  tSonarPaletteChoice palettes;
  sonar.ReadSetting12(2, palettes);
  EXPECT_EQ(palettes, (tSonarPaletteChoice{1, 2, 3, 4}));

  ASSERT_EQ(sonar.WriteSetting16(tSonarTestOptions{{10, 11, 12, 13, 14, 15, 16}}), 0);
  EXPECT_EQ(Stored(kSonarTestOptionsRecord, 0), Bytes({12, 10, 11, 14, 13, 15, 16}));
  tSonarTestOptions test;
  sonar.ReadSetting16(test);
  EXPECT_EQ(test, (tSonarTestOptions{{10, 11, 12, 13, 14, 15, 16}}));
  EXPECT_EQ(test.FirstValue(), 0x0D0C0B0A);
  EXPECT_EQ(test.SecondValue(), 0x0F0E);

  std::vector<uint8_t> gain;
  PutInt16(gain, 0);
  gain.insert(gain.end(), {0, 1});
  PutInt16(gain, 0);
  PutInt16(gain, 0);
  PutInt16(gain, -3);
  PutInt16(gain, 2);
  gain.push_back(1);
  ASSERT_EQ(sonar.WriteSetting6(1, 2, tSonarGainSettings{false, true, -3, 2}, true), 0);
  EXPECT_EQ(Stored(kSonarGainRecord, 9), gain);

  ASSERT_EQ(sonar.WriteSetting94(3, 1, tSonarPaletteScale{40, 0x1234}), 0);
  EXPECT_EQ(Stored(kSonarPaletteScaleRecord, 7), Bytes({40, 0, 0x34, 0x12}));  // no notify flag

  ASSERT_EQ(sonar.WriteSetting108(5, false), 0);
  EXPECT_EQ(Stored(kSonarSetupRecord, 0), Bytes({5, 0, 0, 0, 0}));
  ASSERT_EQ(sonar.WriteSetting72(27, true), 0);
  EXPECT_EQ(Stored(kSonarTransducerRecord, 0), Bytes({27, 0, 0, 0, 1}));
  ASSERT_EQ(sonar.WriteSetting70(2), 0);
  EXPECT_EQ(Stored(kSonarTransducerEnteredRecord, 0), Bytes({2, 0, 0, 0}));
}

// Records 73 and 74: the colour indices as bytes, 772 bytes a table.
TEST_F(RecordsTest, ColourTables) {
  tSonarColourTable table;
  table.EdgeWidth = 3;
  table.EdgeColour = 0x1FF;  // only its low byte is kept
  table.Background = 7;
  for (int i = 0; i < 768; ++i) table.Colours[i] = uint8_t(i * 5);
  tPackageSonar sonar;
  ASSERT_EQ(sonar.WriteSetting73(table), 0);
  const std::vector<uint8_t> stored = Stored(kSonarColourTableRecord, 0);
  ASSERT_EQ(stored.size(), 772u);
  EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 5), Bytes({3, 0, 0xFF, 7, 0}));
  tSonarColourTable back;
  sonar.ReadSetting73(back);
  table.EdgeColour = 0xFF;
  EXPECT_EQ(back, table);

  tSonarUserColourTables tables;
  tables.Tables[2] = table;
  ASSERT_EQ(sonar.WriteSetting74(tables), 0);
  EXPECT_EQ(Stored(kSonarUserColourTablesRecord, 0).size(), 3 * 772u);
  tSonarUserColourTables tablesBack;
  sonar.ReadSetting74(tablesBack);
  EXPECT_EQ(tablesBack, tables);
  EXPECT_EQ(tablesBack.Tables[0], tSonarColourTable());
}

// A record short of its layout keeps what it holds, takes the defaults for
// the rest and is written back whole; a longer one reads without the rest.
TEST_F(RecordsTest, ShortAndLongRecords) {
  tPackageSonar sonar;
  // Record 7 with its notify flag: 18 bytes, the same value as its 17.
  tSonarChartSettings chart;
  chart.ScrollChart = false;
  chart.ChartSpeed = 3;
  chart.UpperLimit = 2.5f;
  chart.LowerLimit = 60.0f;
  chart.AutoRange = false;
  chart.ChartSpeedFloat = -0.5f;
  chart.LastFlag = true;
  ASSERT_EQ(sonar.WriteSetting7(4, chart, true), 0);
  EXPECT_EQ(Stored(kSonarChartRecord, 4).size(), 18u);
  tSonarChartSettings back;
  sonar.ReadSetting7(4, back);
  EXPECT_EQ(back, chart);
  EXPECT_EQ(Stored(kSonarChartRecord, 4).size(), 18u);  // not written back

  // Cut inside the upper limit: the scroll byte and speed are kept.
  Store(kSonarChartRecord, 5, {0, 6, 0, 0x20});
  sonar.ReadSetting7(5, back);
  tSonarChartSettings expected;
  expected.ScrollChart = false;
  expected.ChartSpeed = 6;
  EXPECT_EQ(back, expected);
  EXPECT_EQ(Stored(kSonarChartRecord, 5).size(), 17u);

  // Record 5 cut inside block 2: block 1 as stored, block 2's primary read.
  Store(kSonarChannelRecord, 1, {0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 4, 0, 0, 0});
  tSonarChannelSelection channels;
  sonar.ReadSetting5(1, channels);
  EXPECT_EQ(channels.Conventional, (tSonarChannelBlock{false, 2, 1, true, true, true}));
  EXPECT_EQ(channels.Imaging, (tSonarChannelBlock{false, 4, 3, false, false, false}));
  EXPECT_EQ(Stored(kSonarChannelRecord, 1).size(), 24u);

  // A value out of range reads as stored: its users check it.
  Store(kSonarSetupRecord, 0, {12, 0, 0, 0});
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  EXPECT_EQ(setup, 12);

  // Record 16 with two bytes: b2 and b0 are read.
  Store(kSonarTestOptionsRecord, 0, {9, 8});
  tSonarTestOptions test;
  sonar.ReadSetting16(test);
  EXPECT_EQ(test, (tSonarTestOptions{{8, 0, 9, 0, 0, 0, 0}}));
  EXPECT_EQ(Stored(kSonarTestOptionsRecord, 0), Bytes({9, 8, 0, 0, 0, 0, 0}));
}

// Record 141 has no value: it reads as empty and its writer stores the
// notify flag alone.
TEST_F(RecordsTest, ServerOptionsRecordIsOneByte) {
  tPackageSonar sonar;
  sonar.ReadSetting141();
  EXPECT_TRUE(Stored(kSonarServerOptionsRecord, 0).empty());
  ASSERT_EQ(sonar.WriteSetting141(true), 0);
  EXPECT_EQ(Stored(kSonarServerOptionsRecord, 0), Bytes({1}));
}

// Set-up names default to the phrases of the unit's language; the package
// keeps what is written.
TEST_F(RecordsTest, SetupNames) {
  UseEnglishPhrases();
  tPackageSonar sonar;
  tSonarSetupNames defaults;
  sonar.ReadSetting109(defaults);
  EXPECT_EQ(defaults.Names[0], tString("Set-up"));
  EXPECT_EQ(defaults.Names[3], tString("Set-up 3"));
  EXPECT_EQ(defaults.Names[8], tString("Set-up 8"));
  EXPECT_EQ(Sonar().DefaultNamesLanguage(), 0);

  tSonarSetupNames names;
  for (int32_t i = 0; i < kSonarSetupCount; ++i)
    names.Names[i] = tString(("Lake " + std::to_string(i)).c_str());
  names.Names[4] = tString("Fjörd");
  ASSERT_EQ(sonar.WriteSetting109(names), 0);
  tSonarSetupNames back;
  sonar.ReadSetting109(back);
  EXPECT_EQ(back, names);
  EXPECT_EQ(Sonar().Copies().SetupNames, names);
}

// Names stored at the first start (before any language is chosen) follow a
// later choice of language, through reads and writes in any language; a
// name the user gave stays.
TEST_F(RecordsTest, DefaultSetupNamesFollowTheLanguage) {
  UseEnglishPhrases();
  tPackageSonar sonar;
  auto text = [](const tString& name) { return std::string(name.ToUtf8().Get()); };
  tSonarSetupNames names;
  sonar.ReadSetting109(names);  // the first start stores the defaults
  names.Names[2] = tString("Lake");
  ASSERT_EQ(sonar.WriteSetting109(names), 0);
  struct tShown {
    int32_t language;
    const char* first;
    const char* third;
  };
  for (const tShown& c :
       {tShown{4, "Setup", "Setup 3"}, tShown{2, "Profil", "Profil 3"}, tShown{0, "Set-up", "Set-up 3"}}) {
    SetLanguage(c.language);
    tSonarSetupNames shown;
    sonar.ReadSetting109(shown);
    EXPECT_EQ(text(shown.Names[0]), c.first) << c.language;
    EXPECT_EQ(text(shown.Names[3]), c.third) << c.language;
    EXPECT_EQ(text(shown.Names[2]), "Lake") << c.language;
    // Written back as read (a set-up's reset does so), they still follow.
    ASSERT_EQ(sonar.WriteSetting109(shown), 0);
  }
  SetLanguage(4);
  sonar.ResetSettingsToDefaults(3);
  SetLanguage(2);
  sonar.ReadSetting109(names);
  EXPECT_EQ(text(names.Names[3]), "Profil 3");
  EXPECT_EQ(text(names.Names[2]), "Lake");
}

// The settings cache's mode word follows the current mode at every read or
// write of record 5.
TEST_F(RecordsTest, ModeWordByMode) {
  EXPECT_EQ(GetSonarModeWord(), 2);
  struct tCase {
    int32_t mode;  // -1: no current mode
    int32_t word;
  };
  const tCase cases[] = {{3, 0}, {5, 0}, {6, 0}, {4, 1}, {7, 1}, {8, 1}, {0, 2}, {2, 2}, {9, 2}, {-1, 2}};
  tPackageSonar sonar;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.mode);
    DataStorage.SetCurrentMode(c.mode < 0 ? 1000 : c.mode);
    tSonarChannelSelection channels;
    sonar.ReadSetting5(0, channels);
    EXPECT_EQ(GetSonarModeWord(), c.word);
    DataStorage.SetCurrentMode(c.word == 0 ? 4 : 3);  // the other word
    sonar.WriteSetting5(0, channels, false);
    EXPECT_EQ(GetSonarModeWord(), c.word == 0 ? 1 : 0);
  }
  // The command-line test mode gives 3 whatever the mode.
  SetStartMode(1);
  DataStorage.SetCurrentMode(3);
  tSonarChannelSelection channels;
  sonar.ReadSetting5(0, channels);
  EXPECT_EQ(GetSonarModeWord(), 3);
  SetStartMode(0);
}

// A write the store refuses answers the refusal and traces it; the package
// takes the value all the same.
TEST_F(RecordsTest, ARefusedWriteIsTracedAndStillApplies) {
  tPackageSonar sonar;
  DataStorage.MemoryUsed = kSettingsMemoryLimit;
  tSonarChartSettings chart;
  chart.UpperLimit = 10.0f;
  chart.LowerLimit = 50.0f;
  EXPECT_EQ(sonar.WriteSetting7(0, chart, false), 2);
  EXPECT_EQ(TraceCount("Sonar: record 7 slot 0 not stored (2)"), 1);
  EXPECT_EQ(Sonar().Copies().Chart, chart);
  EXPECT_FALSE(IsStored(kSonarChartRecord, 0));

  EXPECT_EQ(sonar.WriteSetting6(1, 0, tSonarGainSettings{false, false, 4, 3}, false), 2);
  EXPECT_EQ(Sonar().Copies().Gain[1], (tSonarGainSettings{false, false, 4, 3}));
  EXPECT_EQ(sonar.WriteSetting141(false), 2);
  EXPECT_EQ(TraceCount("Sonar: record 141 slot 0 not stored (2)"), 1);
  EXPECT_EQ(sonar.WriteSetting6(0, 20, tSonarGainSettings(), false), 4);  // no such slot
}

// The chart never takes a record 7 it cannot use: a span that is not a
// finite positive number keeps the default limits, and a speed outside 1..8
// is every column.
TEST_F(RecordsTest, ChartSettingsAreCheckedBeforeUse) {
  struct tCase {
    float upper, lower;
    int16_t speed;
    float checkedUpper, checkedLower;
    int16_t checkedSpeed;
  };
  const float nan = std::nanf(""), inf = INFINITY, d = tSonarChartSettings::kDefaultLower;
  const tCase cases[] = {
      {0, 40, 1, 0, 40, 1}, {5, 5, 0, 0, d, 8},    {30, 10, 9, 0, d, 8},        {nan, 10, -2, 0, d, 8},
      {0, inf, 4, 0, d, 4}, {-inf, 0, 8, 0, d, 8}, {-3e38f, 3e38f, 2, 0, d, 2},
  };
  tPackageSonar sonar;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.lower);
    tSonarChartSettings chart;
    chart.UpperLimit = c.upper;
    chart.LowerLimit = c.lower;
    chart.ChartSpeed = c.speed;
    sonar.WriteSetting7(0, chart, false);
    const tSonarChartSettings held = Sonar().Copies().Chart;
    EXPECT_EQ(held.UpperLimit, c.checkedUpper);
    EXPECT_EQ(held.LowerLimit, c.checkedLower);
    EXPECT_EQ(held.ChartSpeed, c.checkedSpeed);
    tSonarChartSettings stored;
    sonar.ReadSetting7(0, stored);  // the store keeps what was written
    EXPECT_EQ(stored.ChartSpeed, c.speed);
  }
}

}  // namespace
