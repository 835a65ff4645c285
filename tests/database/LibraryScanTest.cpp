// The chart library scan: which files the chart source lets load, the
// preamble checks, the header companion, edition dating, the order, the
// render settings, the 3D base map and the notices shown once.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/LibraryScanSupport.h"
#include "database/RegionFlag.h"
#include "database/RenderSettings.h"
#include "database/da5/DA5TestSupport.h"
#include "database/da5/LayerNameKeys.h"
#include "diagnostics/PackageTests.h"
#include "kernel/DateTime.h"

namespace {

using namespace library_scan;
using tNames = std::vector<std::string>;

// Runs whole chart library scans over files written into the test's device folders and checks what
// each scan leaves in the database object, the stored plotter options and the alarm list. A case
// first writes its files and settings, then calls Scan, then reads the results back. Files must be
// written before a case's first Scan, because the flash package lists them once. Name lists are
// sorted before comparing wherever the order of the libraries is not the point. FindVersionString
// is also tested on plain text, without the fixture.
class LibraryScanTest : public tScanTest {};

TEST_F(LibraryScanTest, TheChartSourceAndDemoModeChooseTheKinds) {
  Write("a.da5", tLibrary{});
  Write("b.bt5", tLibrary{});
  Write("c.dt5", tLibrary{});
  // Size pads part B, so these two differ from b.bt5 in length. The rows below load them only with
  // demo mode on, while b.bt5 loads with it on or off under the same sources.
  Write("d.bt5", tLibrary{.Size = 765630});
  Write("e.bt5", tLibrary{.Size = 525600});
  struct tCase {
    int16_t source;
    bool demo;
    tNames loaded;
  };
  const tCase cases[] = {
      {0, false, {"a.da5", "b.bt5"}}, {0, true, {"a.da5", "b.bt5", "d.bt5", "e.bt5"}},
      {4, false, {"a.da5", "b.bt5"}}, {8, true, {"a.da5", "b.bt5", "d.bt5", "e.bt5"}},
      {1, false, {"a.da5"}},          {1, true, {"a.da5", "c.dt5"}},
  };
  // All rows share one store and one file listing, so each scan has to replace the list of the one
  // before. The row for source 4 follows a demo row with four libraries and expects two again.
  for (const tCase& c : cases) {
    SCOPED_TRACE("source " + std::to_string(c.source) + (c.demo ? " demo" : ""));
    SetChartSource(c.source);
    SetDemo(c.demo);
    Scan();
    tNames loaded = Loaded();
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, c.loaded);
  }
}

TEST_F(LibraryScanTest, FilesFailingThePreambleChecksAreSkipped) {
  const std::vector<uint8_t> good = Build(tLibrary{});
  // Each copy differs from the good file in one byte, so a refusal can be traced to the check on
  // that byte.
  auto changed = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  std::vector<uint8_t> longer = good;
  // One byte more than the writer produced is enough for the card copy to be refused, while the
  // same bytes load from device 1.
  longer.push_back(0);
  Write("good.da5", good);
  Write("magic.da5", changed(0, 0x54));
  Write("kind.da5", changed(2, 4));
  Write("version13.da5", changed(4, 13));
  Write("version1.da5", changed(4, 1));
  Write("longer.da5", longer);
  Write("empty.da5", std::string());
  Write("builtin.da5", longer, 1);  // the built-in folder's sizes are not checked
  Scan();
  tNames loaded = Loaded();
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (tNames{"builtin.da5", "good.da5"}));
}

TEST_F(LibraryScanTest, AHeaderCompanionOfAnyCaseIsLoadedFirstAndItsTablesReused) {
  // The companion's definitions differ from the chart's: with the chart
  // loaded second and reusing what is unchanged, the companion's stay.
  Write("Lake.da5", tLibrary{.Name = "Lake", .Definitions = {Category("Beacons")}});
  Write("LAKE.HDR", tLibrary{.Name = "Lake", .Definitions = {Category("Wrecks")}});
  Write("Other.da5", tLibrary{.Name = "Other", .Definitions = {Category("Beacons")}});
  tTraceMark mark;
  Scan();
  // Companion and chart each trace a loading under the same name, so Lake counts two and Other,
  // without a companion, counts one. The list still ends up with two libraries, not three.
  EXPECT_EQ(mark.Count("Loading: Lake"), 2);
  EXPECT_EQ(mark.Count("Loading: Other"), 1);
  tNames loaded = Loaded();
  ASSERT_EQ(loaded.size(), 2u);
  for (int32_t i = 0; i < 2; ++i) {
    const txDA5Library library = database.Libraries.At(i);
    const std::string name = BaseName(library->FileName);
    // Lake.da5 keeps its own file name but shows the definitions of LAKE.HDR. Other.da5 has the
    // same Beacons definition and no companion, so it shows that the chart's own table is used
    // otherwise.
    EXPECT_EQ(library->GetFeatureDefinition(0)->Name.ToUtf8().Get(),
              std::string(name == "Lake.da5" ? "Wrecks" : "Beacons"))
        << name;
  }
}

// true: the newer edition is listed first (device 0's files are listed
// before the card's).
class EditionOrderTest : public tScanTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EditionOrderTest, TheNewestEditionReplacesOlderDatedLibrariesAndKeepsUndatedOnes) {
  const bool newerFirst = GetParam();
  // The parameter swaps the devices of the two dated files, so the older edition is met once
  // before and once after the newer one. The result must be the same both ways.
  Write("old.da5", tLibrary{.Name = "Old", .Edition = 5, .Date = "2~3~2021"}, newerFirst ? 3 : 0);
  Write("new.da5", tLibrary{.Name = "New", .Edition = 7, .Date = "11~30~2023"}, newerFirst ? 0 : 3);
  Write("undated.da5", tLibrary{.Name = "Undated"}, 0);
  Write("undated2.da5", tLibrary{.Name = "Undated2"}, 3);
  Scan();
  tNames loaded = Loaded();
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (tNames{"new.da5", "undated.da5", "undated2.da5"}));
  EXPECT_EQ(database.NewestEdition, 7);
  // The date text is month~day~year, so "11~30~2023" gives day 30, month 11, year 2023.
  tDateTime date;
  date.Day = 30;
  date.Month = 11;
  date.Year = 2023;
  EXPECT_EQ(database.NewestChartDate, date.ToSeconds());
  // Build put edition and date into the third name, for example "7~11~30~2023". After the scan
  // that text is gone, and the edition has to be read from NewestEdition.
  for (int32_t i = 0; i < database.Libraries.Count; ++i)
    EXPECT_TRUE(database.Libraries.At(i)->AtlasHeader.ThirdName.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Orders, EditionOrderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NewerFirst" : "OlderFirst"; });

TEST_F(LibraryScanTest, AnEditionDateOutOfRangeFallsBackFieldByField) {
  // All three fields are out of range: month 13 becomes 1, day 0 becomes 1 and year 1999 becomes
  // 2000, which is the date a fresh tDateTime holds.
  Write("dated.da5", tLibrary{.Edition = 3, .Date = "13~0~1999"});
  Scan();
  tDateTime date;  // 1 January 2000
  EXPECT_EQ(database.NewestChartDate, date.ToSeconds());
}

TEST_F(LibraryScanTest, TheBuiltInFolderComesFirstThenTheOrderValueUnsigned) {
  // As a signed number this order is negative and would sort ahead of 3. Taken as unsigned it is
  // 2147483648 and comes last.
  Write("card-high.da5", tLibrary{.Name = "High", .Order = int32_t(0x80000000u)});
  Write("card-3.da5", tLibrary{.Name = "Three", .Order = 3});
  Write("card-1000.da5", tLibrary{.Name = "Thousand", .Order = 1000});
  // Order 5000 is above 3 and 1000, so only the folder can put this library first.
  Write("builtin.da5", tLibrary{.Name = "Builtin", .Order = 5000}, 1);
  Write("old.da5", tLibrary{.Version = 5, .Name = "Version5"});  // ordered as 1000 off the built-in folder
  Scan();
  const tNames loaded = Loaded();
  ASSERT_EQ(loaded.size(), 5u);
  EXPECT_EQ(loaded[0], "builtin.da5");
  EXPECT_EQ(loaded[1], "card-3.da5");
  // The version 5 file counts as 1000 and ties with card-1000.da5, so either order of the two is
  // accepted.
  EXPECT_TRUE((loaded[2] == "card-1000.da5" && loaded[3] == "old.da5") ||
              (loaded[2] == "old.da5" && loaded[3] == "card-1000.da5"));
  EXPECT_EQ(loaded[4], "card-high.da5");
  EXPECT_EQ(database.BuiltInLibrary, 1);
  for (int32_t i = 0; i < database.Libraries.Count; ++i)
    EXPECT_TRUE(database.Libraries.At(i)->AtlasHeader.Name.IsEmpty()) << "names are let go";
}

TEST_F(LibraryScanTest, RenderSettingsKeepTheFirstAlphaOfATagAndGiveTheVersionText) {
  Write("da5.xml",
        "<?xml version=\"1.0\"?>\n<da5>\n <renderSettings>\n  <layersOver3D>\n"
        "   <layer tagName=\"Roads\" alpha=\"40\"/>\n   <layer tagName=\"Rivers\" alpha=\"-7\"/>\n"
        "   <layer tagName=\"Roads\" alpha=\"90\"/>\n  </layersOver3D>\n </renderSettings>\n"
        " <versionString>2.31</versionString>\n</da5>\n");
  Scan();
  uint32_t roads = 0, rivers = 0;
  MakeLayerNameKey("Roads", roads);
  MakeLayerNameKey("Rivers", rivers);
  // Three layer elements give two entries, because the second Roads with alpha 90 is dropped and
  // 40 stays.
  EXPECT_EQ(database.RenderSettings.Count, 2);
  EXPECT_EQ(database.RenderSettings.AlphaOf(roads, -1), 40);
  EXPECT_EQ(database.RenderSettings.AlphaOf(rivers, -1), -7);
  tString version;
  tPackageEventGenerator().GetVersionText(version);
  EXPECT_STREQ(version.ToUtf8().Get(), "2.31");
  EXPECT_STREQ(database.RenderVersionText.ToUtf8().Get(), "2.31");
}

TEST_F(LibraryScanTest, RenderSettingsThatAreNotXmlLeaveTheMapEmptyButGiveAFoundVersion) {
  // This text lacks the XML declaration that opens the file in the case above, yet its version is
  // still taken.
  Write("da5.xml", "<da5><versionString>9.1</versionString></da5>");
  Scan();
  EXPECT_EQ(database.RenderSettings.Count, 0);
  EXPECT_STREQ(database.RenderVersionText.ToUtf8().Get(), "9.1");
}

TEST_F(LibraryScanTest, RenderSettingsTooLargeToReadWholeAreSkippedAndTraced) {
  std::string text = "<?xml version=\"1.0\"?>\n<da5><versionString>3.0</versionString></da5>\n";
  // The padding brings the file to 1048577 bytes, one more than 1 MiB. The spaces follow a
  // complete document, so only the size can be the reason for skipping it.
  text.resize((1 << 20) + 1, ' ');
  Write("da5.xml", text);
  tTraceMark mark;
  Scan();
  EXPECT_EQ(mark.Count("not read whole"), 1);
  EXPECT_TRUE(database.RenderVersionText.IsEmpty());
}

TEST(VersionStringTest, OnlyAContentBetweenTwoNamesIsAVersion) {
  struct tCase {
    const char* text;
    const char* version;  // null: none
  };
  // What counts lies between the first two occurrences of the name, less the tag signs: ">1.4</"
  // gives 1.4, while "></" and a lone ">" hold no content. With two pairs the first wins, so the
  // second row gives "V 2" and not 9.
  const tCase cases[] = {
      {"<versionString>1.4</versionString>", "1.4"},
      {"x<versionString>V 2</versionString><versionString>9</versionString>", "V 2"},
      {"<versionString>1.4", nullptr},
      {"<versionString></versionString>", nullptr},
      {"<versionString>versionString", nullptr},
      {"versionStringversionString", nullptr},
      {"", nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    tString version;
    const bool found = FindVersionString(c.text, int32_t(std::strlen(c.text)), version);
    EXPECT_EQ(found, c.version != nullptr);
    EXPECT_STREQ(version.ToUtf8().Get(), c.version != nullptr ? c.version : "");
  }
}

// Lays out the header as offset, version text and region text, then fills with zeros up to size. A
// size too small for the texts is raised, so they are never cut.
std::vector<uint8_t> BaseMap(uint32_t offset, const std::string& version, const std::string& region,
                             size_t size) {
  tDA5Bytes bytes;
  bytes.U32(offset).ChartString(version).ChartString(region);
  bytes.Data.resize(std::max(size, bytes.Size()), 0);
  // The value 0x12345678 goes in low byte first, and only if all four bytes fit. In an 80-byte
  // file offset 60 fits, but 78 would need 82 bytes, so that file carries no value.
  if (offset + 4 <= bytes.Size()) {
    bytes.Data[offset] = 0x78;
    bytes.Data[offset + 1] = 0x56;
    bytes.Data[offset + 2] = 0x34;
    bytes.Data[offset + 3] = 0x12;
  }
  return bytes.Data;
}

// Empty bytes mean that no file is written at all. The europe field is the expected RegionFlag,
// and OtherRegion must be its opposite.
struct tBaseMapCase {
  const char* name;
  std::vector<uint8_t> bytes;
  bool found;
  uint8_t europe;
};
// The refused headers name EUROPE but expect 0, so a region text must not count until the rest of
// the header has passed.
const tBaseMapCase kBaseMapCases[] = {
    {"None", {}, false, 0},
    {"Europe", BaseMap(60, "V1.2.0", "WESTERN EUROPE", 80), true, 1},
    {"America", BaseMap(60, "V1.2.0", "NORTH AMERICA", 80), true, 0},
    {"OldVersion", BaseMap(60, "V1.1.0", "EUROPE", 80), false, 0},
    {"LongerVersion", BaseMap(60, "V1.2.0a", "EUROPE", 80), false, 0},
    {"OffsetZero", BaseMap(0, "V1.2.0", "EUROPE", 80), false, 0},
    {"ValuePastTheEnd", BaseMap(78, "V1.2.0", "EUROPE", 80), false, 0},
    {"OffsetPastTheEnd", BaseMap(80, "V1.2.0", "EUROPE", 80), false, 0},
};

class BaseMapTest : public tScanTest, public ::testing::WithParamInterface<tBaseMapCase> {};

TEST_P(BaseMapTest, TheHeaderSetsExactlyOneRegion) {
  const tBaseMapCase& c = GetParam();
  if (!c.bytes.empty()) Write("world.bin", c.bytes);
  // Starting from 1 makes the rows that expect 0 fail unless the scan itself clears the flag.
  RegionFlag.store(1);  // a scan starts from no region
  Scan();
  EXPECT_EQ(database.BaseMap.FileId >= 0, c.found);
  EXPECT_EQ(RegionFlag.load(), c.europe);
  EXPECT_EQ(database.OtherRegion, c.europe ? 0 : 1);
  if (c.found) {
    EXPECT_EQ(database.BaseMap.Value, 0x12345678u);
    EXPECT_EQ(database.BaseMap.DataOffset, 60u);
  }
}

INSTANTIATE_TEST_SUITE_P(Headers, BaseMapTest, ::testing::ValuesIn(kBaseMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryScanTest, WithoutATextureFileTheTextureByteIsCleared) {
  tPlotterOptions32 options;
  options.chartOption9 = true;
  // The option is stored as true first, so reading false afterwards shows that the scan wrote the
  // change to the store.
  tPackagePlotter().WriteOptions32(0, options);
  Scan();
  tPackagePlotter().ReadOptions32(0, options);
  EXPECT_FALSE(options.chartOption9);
}

TEST_F(LibraryScanTest, ATextureFileSetsBothTextureBytes) {
  tPlotterOptions32 options;
  options.chartOption8 = false;
  tPackagePlotter().WriteOptions32(0, options);
  // A single byte of content is enough here, so the options follow from the file being there and
  // not from a readable texture.
  Write("Lake_3DTexture_1.dds", std::string("x"));
  Scan();
  tPackagePlotter().ReadOptions32(0, options);
  EXPECT_TRUE(options.chartOption8);
  EXPECT_TRUE(options.chartOption9);
}

TEST_F(LibraryScanTest, NoticesAreJoinedByCodeAndShownOncePerRun) {
  Write("a.da5", tLibrary{.Name = "A", .Notices = {{5, "Depths in metres"}, {9, "Not for navigation"}}});
  Write("b.da5", tLibrary{.Name = "B", .Notices = {{2, "Not for navigation"}, {7, "Survey 2019"}}});
  Scan();
  EXPECT_EQ(database.NoticeListPresent, 1);
  ASSERT_EQ(AlarmList().First() ? 1 : 0, 1);
  EXPECT_EQ(AlarmList().First()->Id, 33);
  const std::string text = AlarmList().First()->Text.ToUtf8().Get();
  // The texts run from the highest code down: 9, 7, 5. Code 2 repeats the text of code 9 and adds
  // no line.
  EXPECT_NE(text.find("Not for navigation\nSurvey 2019\nDepths in metres"), std::string::npos) << text;
  EXPECT_EQ(text.find("navigation\nNot"), std::string::npos) << "each text once";
  // Emptying the list means an alarm found after the second scan could only be a new one.
  AlarmList().ResetForTest();
  Scan();
  EXPECT_FALSE(AlarmList().First()) << "shown once per run";
}

TEST_F(LibraryScanTest, NoticesAreNotShownInBurnInMode) {
  Write("a.da5", tLibrary{.Notices = {{1, "Not for navigation"}}});
  tPackageTests::WriteBurnInMode(1);
  Scan();
  EXPECT_FALSE(AlarmList().First());
  // The notices are marked as shown although no alarm was raised.
  EXPECT_EQ(database.NoticesShown, 1);
}

TEST_F(LibraryScanTest, AVersionOlderThanSixCarriesNoNotices) {
  Write("a.da5", tLibrary{.Version = 5});
  Scan();
  EXPECT_EQ(database.NoticeListPresent, 0);
  EXPECT_FALSE(AlarmList().First());
}

TEST_F(LibraryScanTest, WithoutLibrariesTheListIsEmpty) {
  Write("notes.txt", std::string("nothing"));
  Scan();
  EXPECT_EQ(database.Libraries.Count, 0);
  // With nothing loaded the edition is 0 but the date is -1, so the two results have different
  // empty values.
  EXPECT_EQ(database.NewestEdition, 0);
  EXPECT_EQ(database.NewestChartDate, -1);
}

}  // namespace
