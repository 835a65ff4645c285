// The user's POI files: CSV records (columns, quotes, symbols, bounds), the
// OV2 index (blocks, POIs, hostile records that must end) and the folder
// scan with its icons.

#include "database/PoiFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "database/Database.h"
#include "gps/Positions.h"
#include "images/BmpImage.h"
#include "kernel/HostFile.h"
#include "kernel/LatLon.h"
#include "kernel/Maths.h"
#include "platform/HostPath.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashTestFolder.h"

namespace {

// Mercator position of a place given in degrees, so that the tests can write plain coordinates and
// compare the stored positions exactly.
tMercatorPoint At(double latitude, double longitude) {
  tLatLon position;
  position.latitude = latitude * kRadiansPerDegree;
  position.longitude = longitude * kRadiansPerDegree;
  return LatLonToMercator(position);
}

class PoiFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Drive A is mapped to the test's own folder, so firmware paths on A lead there. TearDown
    // takes the mapping away again, or later tests would still look into this folder.
    ASSERT_TRUE(SetDriveFolder('A', root_.Root.c_str()));
    folder_ = root_.Folder("MapData/ov2 bmp files");
  }
  void TearDown() override { SetDriveFolder('A', ""); }

  // Writes the file into the POI folder; its firmware path.
  std::string Put(const std::string& name, const std::string& bytes) {
    // The file is written through its host path but returned as the firmware path the database
    // opens. Both are joined without a separator, so folder_ and kPoiFolder must end in one.
    tFlashTestFolder::WriteFile(folder_ + name, bytes);
    return std::string(kPoiFolder) + name;
  }
  // The records of one CSV file.
  std::vector<tPoiTextRecord> ReadCsv(const std::string& content) {
    // The database is shared by all tests, so records left by an earlier read are cleared first.
    // The records are copied out, which lets a test call this again and keep its earlier result.
    database.PoiTexts.Clear();
    EXPECT_EQ(database.ReadPoiTextFile(Put("points.csv", content).c_str()), 0);
    std::vector<tPoiTextRecord> records;
    for (int32_t i = 0; i < database.PoiTexts.Count; ++i) records.push_back(*database.PoiTexts.At(i));
    return records;
  }

  tDatabase& database = GetDatabase();
  tFlashTestFolder root_;
  std::string folder_;
};

std::string Text(const tString& text) { return text.ToUtf8().Get(); }

TEST_F(PoiFilesTest, AHeaderNamesTheColumnsInAnyOrderAndCase) {
  // Latitude stands before longitude here, the reverse of the order used without a header, so
  // reading by position would swap them. 10 m is 32.8 feet, stored as 33.
  const auto records =
      ReadCsv("Name,LATITUDE,longitude,Elevation,RoadName\nPier,59.5,10.25,10,Harbour Road\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Text(records[0].Name), "Pier");
  EXPECT_EQ(Text(records[0].Road), "Harbour Road");
  EXPECT_EQ(records[0].Position.x, At(59.5, 10.25).x);
  EXPECT_EQ(records[0].Position.y, At(59.5, 10.25).y);
  EXPECT_EQ(records[0].Elevation, 33) << "10 m in feet, rounded";
  EXPECT_EQ(records[0].Symbol, kNoPoiSymbol);
}

TEST_F(PoiFilesTest, WithoutAHeaderTheFirstLineIsDataInTheDefaultOrder) {
  // The default order is longitude, latitude, name, comment, elevation, symbol, road. The second
  // line leaves its last fields empty and is still kept.
  const auto records = ReadCsv("10.25,59.5,Pier,a comment,-2.5,buoy,Quay\n-1,50,\"Quoted\",,,,\n");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Text(records[0].Name), "Pier");
  EXPECT_EQ(Text(records[0].Road), "Quay");
  EXPECT_EQ(records[0].Elevation, -8) << "half away from zero";
  EXPECT_EQ(records[0].Position.y, At(59.5, 10.25).y);
  EXPECT_EQ(Text(records[1].Name), "Quoted");
}

TEST_F(PoiFilesTest, UnknownHeaderNamesKeepEachKnownColumnInItsPlace) {
  const auto records = ReadCsv("id,name,colour,latitude,longitude\n7,Pier,red,59.5,10.25\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Text(records[0].Name), "Pier");
  EXPECT_EQ(records[0].Position.y, At(59.5, 10.25).y);
}

TEST_F(PoiFilesTest, QuotesCamerasAndBoundsDecideEachLine) {
  struct tCase {
    const char* line;
    bool kept;
    const char* name;
    int32_t symbol;
  };
  // Quotes are removed only as a pair. Camera words are matched in capitals only, and REDLIGHT
  // beside SPECS gives 10017 instead of the 10070 of SPECS alone. Latitude 90 is still in range
  // and 100 is not; longitude 180 is already out while -179.9 is kept. A coordinate that is
  // missing, empty or not a number drops the line.
  const tCase cases[] = {
      {"1,2,\"Quoted\"", true, "Quoted", kNoPoiSymbol},
      {"1,2,\"Half", true, "\"Half", kNoPoiSymbol},
      {"1,2,A GATSO camera", true, "A GATSO camera", 10016},
      {"1,2,SPECS and REDLIGHT", true, "SPECS and REDLIGHT", 10017},
      {"1,2,SPECS zone", true, "SPECS zone", 10070},
      {"1,2,gatso", true, "gatso", kNoPoiSymbol},
      {"1,90,North pole", true, "North pole", kNoPoiSymbol},
      {"1,100,Past the pole", false, "", 0},
      {"1,-90.5,Past the south pole", false, "", 0},
      {"180,2,Date line", false, "", 0},
      {"-179.9,2,West", true, "West", kNoPoiSymbol},
      {"x,2,No longitude", false, "", 0},
      {"1,,No latitude", false, "", 0},
      {"1", false, "", 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line is read as a file of its own. A dropped line is no read error: ReadCsv still
    // expects the result 0, only with no record.
    const auto records = ReadCsv(std::string(c.line) + "\n");
    ASSERT_EQ(records.size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    EXPECT_EQ(Text(records[0].Name), c.name);
    EXPECT_EQ(records[0].Symbol, c.symbol);
  }
}

TEST_F(PoiFilesTest, ALastLineWithoutALineBreakCountsAndBlankLinesDoNot) {
  // Four lines but two records: the empty ones add nothing, the spaces before 3 are skipped, and
  // the last line ends with the file.
  const auto records = ReadCsv("\n1,2,First\n\n   3,4,Second");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Text(records[1].Name), "Second");
  EXPECT_TRUE(records[0].File && records[0].File.Get() == records[1].File.Get()) << "one path per file";
}

// OV2 records.
struct tOv2 {
  // Builds OV2 bytes in memory. The methods append and return the object, so records are chained
  // in file order.
  std::string bytes;
  // A record starts with five bytes: the type, then the length with its lowest byte first. The
  // length counts these five bytes too. It is written as given, so tests can also pass wrong or
  // negative ones.
  tOv2& Header(uint8_t type, int32_t length) {
    bytes += char(type);
    for (int i = 0; i < 4; ++i) bytes += char((uint32_t(length) >> (8 * i)) & 0xFF);
    return *this;
  }
  tOv2& Int(int32_t value) {
    for (int i = 0; i < 4; ++i) bytes += char((uint32_t(value) >> (8 * i)) & 0xFF);
    return *this;
  }
  tOv2& Poi(const std::string& name) {
    // Five header bytes, two coordinates of four bytes, the name and its closing zero: "A" makes
    // 15 bytes. Coordinates are in 1/100000 degree, so this is 10 degrees east, 50 north.
    Header(kOv2Poi, int32_t(5 + 8 + name.size() + 1)).Int(1000000).Int(5000000);
    bytes += name + '\0';
    return *this;
  }
  // A block whose body is body (lengths counted here).
  tOv2& Block(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, const std::string& body) {
    // A block's body starts 21 bytes in, after the header and four corner values. The offsets
    // expected below are sums of these 21s.
    Header(kOv2Block, int32_t(5 + 16 + body.size())).Int(lon1).Int(lat1).Int(lon2).Int(lat2);
    bytes += body;
    return *this;
  }
};

class Ov2IndexTest : public PoiFilesTest {
protected:
  // Reads the bytes as the only OV2 file and gives the root of its index. The empty reference is
  // returned only when the count is wrong, so callers check the root before using it.
  tRef<tOv2BlockNode> Index(const std::string& bytes) {
    database.Ov2Files.Clear();
    EXPECT_EQ(database.ReadOv2File(Put("index.ov2", bytes).c_str()), 0);
    EXPECT_EQ(database.Ov2Files.Count, 1);
    return database.Ov2Files.Count == 1 ? database.Ov2Files.At(0)->Root : tRef<tOv2BlockNode>();
  }
  // Levels of blocks in the tree: 0 for no node, 1 for a root without children.
  static int Depth(const tRef<tOv2BlockNode>& node) {
    if (!node) return 0;
    return 1 + std::max(Depth(node->Child1), Depth(node->Child2));
  }
};

TEST_F(Ov2IndexTest, AFileStartingWithAPoiHasOnlyTheOffsetZero) {
  // No block surrounds these POIs, so the root has no bounds to take and its corners stay zero.
  // Its POIs begin at the start of the file.
  const tRef<tOv2BlockNode> root = Index(tOv2().Poi("Pier").Poi("Quay").bytes);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->FirstPoiOffset, 0);
  EXPECT_FALSE(root->Child1);
  EXPECT_EQ(root->CornerA.x, 0);
  EXPECT_EQ(root->CornerB.y, 0);
}

TEST_F(Ov2IndexTest, BlocksGiveTheirCornersTheirFirstPoiAndTwoNestedBlocks) {
  const std::string left =
      tOv2().Block(100000, 5000000, 200000, 5100000, tOv2().Poi("A").Poi("B").bytes).bytes;
  const std::string right = tOv2().Block(200000, 5000000, 300000, 5100000, tOv2().Poi("C").bytes).bytes;
  const std::string file = tOv2().Block(100000, 5000000, 300000, 5100000, left + right).bytes;
  // The root holds only blocks, so its own first POI offset is -1. left is 21 + 15 + 15 = 51
  // bytes, which puts the first POI of right at 21 + 51 + 21 = 93. Offsets count from the start of
  // the file, not of the block.
  const tRef<tOv2BlockNode> root = Index(file);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->CornerB.x, At(50, 1).x) << "the first pair";
  EXPECT_EQ(root->CornerA.x, At(51, 3).x) << "the second pair";
  EXPECT_EQ(root->FirstPoiOffset, -1);
  ASSERT_TRUE(root->Child1);
  ASSERT_TRUE(root->Child2);
  EXPECT_EQ(root->Child1->FirstPoiOffset, 21 + 21);
  EXPECT_EQ(root->Child2->FirstPoiOffset, int32_t(21 + left.size() + 21));
  EXPECT_EQ(root->Child2->CornerB.x, At(50, 2).x);
}

TEST_F(Ov2IndexTest, UnknownRecordsArePassedOverByTheirLength) {
  std::string unknown = tOv2().Header(7, 5 + 12).Int(2).Int(2).Int(2).bytes;  // its body looks like a header
  // The first body byte now reads as a block type. A reader that went on after the five header
  // bytes, not by the length of 17, would find a nested block here and set Child1.
  unknown[5] = char(kOv2Block);
  const tRef<tOv2BlockNode> root = Index(tOv2().Block(0, 0, 1, 1, unknown + tOv2().Poi("A").bytes).bytes);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->FirstPoiOffset, 21 + 17);
  EXPECT_FALSE(root->Child1);
}

TEST_F(Ov2IndexTest, HostileFilesEnd) {
  std::string deep;
  // Each round wraps the bytes so far in one more block, giving 5000 levels with correct lengths.
  for (int i = 0; i < 5000; ++i) deep = tOv2().Block(0, 0, 1, 1, deep).bytes;
  std::string selfNested;  // every block claims a length of 0x7FFFFFFF
  for (int i = 0; i < 200; ++i)
    selfNested += tOv2().Header(kOv2Block, 0x7FFFFFFF).Int(0).Int(0).Int(0).Int(0).bytes;
  struct tCase {
    const char* name;
    std::string bytes;
    int maxDepth;
  };
  // maxDepth is an upper limit for the tree, with 1 meaning the root alone. A length of 2 or -5
  // can't even cover its own header, so stepping on by it would not lead to the next record. The
  // two deep cases may go down to kOv2DeepestBlock and no further.
  const tCase cases[] = {
      {"length below the header",
       tOv2().Block(0, 0, 1, 1, tOv2().Header(kOv2Poi, 2).bytes + tOv2().Poi("A").bytes).bytes, 1},
      {"negative length", tOv2().Header(kOv2Poi, -5).bytes, 1},
      {"deep nesting", deep, kOv2DeepestBlock},
      {"lengths past the file", selfNested, kOv2DeepestBlock},
      {"cut in a header", tOv2().Block(0, 0, 1, 1, tOv2().Poi("A").bytes).bytes + std::string("\x02\x10", 2),
       1},
      {"cut in the corners", tOv2().Header(kOv2Block, 100).Int(5).bytes, 1},
      {"empty", std::string(), 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tRef<tOv2BlockNode> root = Index(c.bytes);
    // Damaged input still gives a root, even for the empty file.
    ASSERT_TRUE(root);
    EXPECT_LE(Depth(root), c.maxDepth);
  }
}

TEST_F(PoiFilesTest, TheFolderScanReadsCsvAndOv2FilesWithTheirIconsAndSkipsTheRest) {
  const uint16_t pixels[4] = {0x7C00, 0x03E0, 0x001F, 0x7FFF};
  ASSERT_TRUE(WriteBmpFile((folder_ + "marks.bmp").c_str(), pixels, 2, 2, 16, 0, nullptr));
  // The extension in capitals must be accepted, and marks.bmp must serve both this file and
  // marks.ov2.
  Put("marks.CSV", "1,2,First\n3,4,Second\n");
  Put("marks.ov2", tOv2().Poi("Pier").bytes);
  Put("notes.txt", "1,2,Not a POI file\n");
  // A folder whose name ends like a CSV file, which the scan must not open as one.
  root_.Folder("MapData/ov2 bmp files/sub.csv");
  Put(std::string(240, 'n') + ".csv", "1,2,Name too long for the path\n");
  // Left over on purpose: the count of exactly 2 below shows that the scan drops old records
  // before it adds new ones.
  database.PoiTexts.Add(tPoiTextRecord{});  // emptied by the scan
  database.ScanOv2Folder();
  ASSERT_EQ(database.PoiTexts.Count, 2);
  ASSERT_EQ(database.Ov2Files.Count, 1);
  const tPoiTextRecord& first = *database.PoiTexts.At(0);
  ASSERT_TRUE(first.Icon);
  EXPECT_EQ(first.Icon->Width, 2) << "marks.bmp beside marks.CSV";
  EXPECT_EQ(first.Icon.Get(), database.PoiTexts.At(1)->Icon.Get()) << "one icon per file";
  ASSERT_TRUE(database.Ov2Files.At(0)->Icon);
  EXPECT_EQ(database.Ov2Files.At(0)->Icon->Width, 2);
  EXPECT_EQ(database.Ov2Files.At(0)->Root->FirstPoiOffset, 0);
}

TEST(DemoPoiFilesTest, TheBundledConfigurationsPoiFilesLoadWithTheirIcons) {
  ASSERT_TRUE(SetDriveFolder('A', (FwSourceDir() + "/data/demo").c_str()));
  tDatabase& database = GetDatabase();
  database.ScanOv2Folder();
  // This test has no fixture to undo the mapping, so it is undone before the first check that
  // could end the test. Records and icons are in memory by then.
  SetDriveFolder('A', "");
  ASSERT_EQ(database.PoiTexts.Count, 3);
  ASSERT_EQ(database.Ov2Files.Count, 1);
  int32_t cameras = 0;
  for (int32_t i = 0; i < database.PoiTexts.Count; ++i) {
    const tPoiTextRecord& record = *database.PoiTexts.At(i);
    ASSERT_TRUE(record.Icon);
    EXPECT_EQ(record.Icon->Width, 16);
    // 10017 is the symbol that the CSV test above gets for a name with REDLIGHT.
    cameras += record.Symbol == 10017 ? 1 : 0;
  }
  EXPECT_EQ(cameras, 1);
  const tOv2FileRecord& marinas = *database.Ov2Files.At(0);
  EXPECT_TRUE(marinas.Root->Child1 && marinas.Root->Child2);
  EXPECT_EQ(marinas.Icon->Width, 16);
}

TEST(PoiIconPathTest, TheExtensionAfterTheLastDotBecomesBmp) {
  char icon[32];
  ASSERT_TRUE(IconPathOf("A:\\d.x\\marks.csv", icon, sizeof icon));
  EXPECT_STREQ(icon, "A:\\d.x\\marks.bmp");
  // The only dot here is in the folder name. It must not count as the start of an extension, so
  // ".bmp" is added to the whole path.
  ASSERT_TRUE(IconPathOf("A:\\d.x\\marks", icon, sizeof icon));
  EXPECT_STREQ(icon, "A:\\d.x\\marks.bmp");
  // The given size of 12 is the limit, not the 32 bytes of the array. The icon path needs 27
  // characters and its closing zero, so the call fails.
  EXPECT_FALSE(IconPathOf("A:\\d\\a-rather-long-name.csv", icon, 12));
}

}  // namespace
