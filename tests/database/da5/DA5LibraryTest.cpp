/*
 * Loads whole chart libraries built in memory and checks what the loader keeps, refuses and
 * reports. A test builds bytes from a spec, changes the spec or the bytes, stores them with Write
 * and then calls Load. tRecordingLibrary takes the place of the table readers and notes the
 * positions they are called with, -1 meaning not called, while a plain tDA5Library runs the
 * readers themselves. Refusals show in IsUsable and in a trace line with the file name and the
 * cause. The files of a test are written before its first load, since that load starts the
 * devices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Writer.h"
#include "database/da5/DA5Library.h"
#include "database/da5/DA5TestSupport.h"
#include "storage/flash/FileRead.h"

namespace {

struct tVersionCase {
  uint16_t Version;
  int32_t CheckedWord;
  int16_t NamedIndexEntrySize;
  // Versions 3 and 5 load as 1000, versions 6 and 12 as 7; from the built-in folder version 5
  // gives 100, as a later test shows.
  int32_t LibraryOrder;  // on the card
};

class DA5LibraryTest : public tChartFilesTest {
protected:
  static std::vector<uint8_t> Build(const tDA5FileSpec& spec, tDA5Layout* layout = nullptr) {
    return WriteDA5File(spec, layout);
  }
  static tDA5FileSpec Small(uint16_t version, int32_t checkedWord = 0) {
    tDA5FileSpec spec = MakeSmallLibrary(version);
    spec.CheckedWord = checkedWord;
    return spec;
  }
  static uint32_t U32At(const std::vector<uint8_t>& bytes, int64_t at) {
    uint32_t v = 0;
    // The lowest byte comes first in the file, so the loop starts at the highest: 0B 00 00 00
    // gives 11. at() throws for a position outside the bytes.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes.at(static_cast<size_t>(at + i));
    return v;
  }
};

TEST_F(DA5LibraryTest, EveryVersionLoadsItsContainerAndPositions) {
  // Version 6 appears twice because its checked word, 999 or 1000, decides whether the checksums
  // are tested; both must load.
  const tVersionCase cases[] = {
      {3, 0, 8, 1000}, {5, 0, 6, 1000}, {6, 999, 6, 7}, {6, 1000, 6, 7}, {12, 0, 39, 7}};
  std::vector<std::vector<uint8_t>> files;
  std::vector<tDA5Layout> layouts;
  for (const tVersionCase& c : cases) {
    tDA5Layout layout;
    files.push_back(Build(Small(c.Version, c.CheckedWord), &layout));
    layouts.push_back(layout);
    Write("v" + std::to_string(c.Version) + "_" + std::to_string(c.CheckedWord) + ".da5", files.back());
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const tVersionCase& c = cases[i];
    const tDA5Layout& layout = layouts[i];
    const std::vector<uint8_t>& bytes = files[i];
    SCOPED_TRACE("version " + std::to_string(c.Version) + " checked word " + std::to_string(c.CheckedWord));
    const std::string name = "v" + std::to_string(c.Version) + "_" + std::to_string(c.CheckedWord) + ".da5";
    // Made anew for each file, so that its counts do not include the lines of earlier loads.
    tTraceMark mark;
    tRecordingLibrary library;
    Load(library, name);
    ASSERT_TRUE(library.IsUsable()) << (mark.Lines().empty() ? "" : mark.Lines().back());
    EXPECT_EQ(library.LastFailure, tDA5Library::eLoadFailure::kNone);
    EXPECT_EQ(mark.Count("Loading: Small harbour"), 1);

    const tAtlasHeader& header = library.AtlasHeader;
    EXPECT_EQ(library.AtlasPreambleHeader.Version, c.Version);
    EXPECT_EQ(library.DataBase, layout.DataBase);
    EXPECT_EQ(library.PartBPosition, layout.PartB);
    EXPECT_TRUE(header.SecondName.Equals(tString("Test chart")));
    EXPECT_TRUE(header.ThirdName.Equals(tString("2024~3~1")));
    EXPECT_EQ(header.Bounds, (tMercatorRect{200000, 100000, 400000, 300000}));
    EXPECT_EQ(header.LibraryOrder, c.LibraryOrder);
    EXPECT_EQ(library.NamedIndexEntrySize, c.NamedIndexEntrySize);
    EXPECT_EQ(library.IsSimpleDevice, 0);

    // The table readers are called at their sections; the block table's
    // stored offset is one past it when the header CRC was tested.
    EXPECT_EQ(library.SymbolSetAt, layout.SectionStart[kSymbolSets]);
    EXPECT_EQ(library.IconsAt, layout.SectionStart[kIcons]);
    EXPECT_EQ(library.DefinitionsAt, layout.SectionStart[kFeatureDefinitions]);
    EXPECT_EQ(library.BlocksAt, layout.SectionStart[kBlocks]);

    ASSERT_EQ(library.SearchTables.Count, 1);
    const tSearchTableEntry& table = *library.SearchTableAt(0);
    EXPECT_TRUE(table.CategoryName.Equals(tString("Marinas")));
    EXPECT_EQ(table.FirstFeatureDefinition, 0);
    EXPECT_EQ(table.EndRecord, 2);
    EXPECT_EQ(U32At(bytes, table.NameIndex.BaseOffset), 11u) << "the first item follows its count";
    EXPECT_EQ(header.StreetIndexCount, 1);

    // Three name records, the first without a name.
    EXPECT_EQ(library.NamedRecordCount, 2);
    // One byte of count, then a four-byte offset for each of the three records. The first record
    // has no name, so its offset is stepped over (1 + 4); the record data begins behind all three
    // (1 + 12).
    EXPECT_EQ(library.FirstNamedOffsetPosition, layout.SectionStart[kNameRecords] + 1 + 4);
    EXPECT_EQ(library.NameRecordDataPosition, layout.SectionStart[kNameRecords] + 1 + 12);
    EXPECT_EQ(library.NameTextTablePosition, layout.SectionStart[kNameTexts] + 1);
    EXPECT_EQ(library.NameTextBase, layout.SectionStart[kNameTexts] + 1 + 12);
    EXPECT_EQ(library.SecondTextPosition, layout.SectionStart[kSecondTexts] + 1 + 4);

    // The table readers choose the 800 x 480 set and keep the definitions.
    tDA5Library plain;
    // The recording library replaces the readers, so a second load with the plain class is needed
    // to see their results.
    Load(plain, name);
    EXPECT_TRUE(plain.IsUsable());
    EXPECT_EQ(plain.SelectedSymbolSet, 1);
    EXPECT_EQ(plain.NumFeatureDefinitions, 1);
  }
}

TEST_F(DA5LibraryTest, OneChangedByteInACheckedRangeIsRefused) {
  struct tCase {
    const char* What;
    uint16_t Version;
    int32_t CheckedWord;
    int32_t Offset;       // from the start; negative: from the data base back into the header
    const char* Failure;  // null: loads
  } cases[] = {
      {"v3 carries no check", 3, 0, 6, nullptr},
      {"v5 first 24 bytes", 5, 0, 6, "AtlasPreambleHeader CRC does not match"},
      {"v5 first 24 bytes, size B", 5, 0, 14, "AtlasPreambleHeader CRC does not match"},
      {"v6 extension bytes summed", 6, 999, 30, "AtlasPreambleHeader CRC does not match"},
      {"v6 extension bytes not summed", 6, 1000, 30, nullptr},
      {"v6 header CRC", 6, 999, -30, "Atlas header CRC does not match"},
      {"v6 header unchecked", 6, 1000, -30, nullptr},
      {"v12 header CRC", 12, 0, -4, "Atlas header CRC does not match"},
      {"v12 check word", 12, 0, 24, "AtlasPreambleHeader CRC does not match"},
  };
  for (const tCase& c : cases) {
    tDA5Layout layout;
    std::vector<uint8_t> bytes = Build(Small(c.Version, c.CheckedWord), &layout);
    // A negative offset is added to the data base, so -4 hits the fourth byte from the end of the
    // header.
    const int32_t at = c.Offset >= 0 ? c.Offset : layout.DataBase + c.Offset;
    bytes.at(static_cast<size_t>(at)) ^= 0x04;
    Write(std::string(c.What) + ".da5", bytes);
  }
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    tTraceMark mark;
    tRecordingLibrary library;
    Load(library, std::string(c.What) + ".da5");
    if (c.Failure == nullptr) {
      EXPECT_TRUE(library.IsUsable());
      continue;
    }
    EXPECT_FALSE(library.IsUsable());
    EXPECT_EQ(library.SymbolSetAt, -1) << "no table is read";
    EXPECT_EQ(mark.Count(std::string(c.What) + ".da5: " + c.Failure), 1);
  }
}

TEST_F(DA5LibraryTest, AFileCutAtAnyTableBoundaryIsRefused) {
  tDA5Layout layout;
  const std::vector<uint8_t> whole = Build(Small(12), &layout);
  // The number is how many bytes are kept, so DataBase - 3 leaves out the last three bytes of the
  // header.
  std::vector<std::pair<std::string, int32_t>> cuts = {{"preamble", 20}, {"header", layout.DataBase - 3}};
  const char* names[] = {"symbols", "icons",   "definitions", "blocks", "streets",
                         "search",  "records", "texts",       "seconds"};
  for (int s = kSymbolSets; s <= kSecondTexts; ++s) {
    // names is indexed by the section number itself, so its order must match the section
    // enumerators, which are taken as consecutive from 0. This cut keeps no byte of the section.
    cuts.emplace_back(std::string("start of ") + names[s], layout.SectionStart[s]);
    // Tables from the street index on are also cut three bytes in, where a count may be read but
    // the table behind it is incomplete.
    if (s >= kStreetIndex) cuts.emplace_back(std::string("inside ") + names[s], layout.SectionStart[s] + 3);
  }
  for (const auto& [what, size] : cuts)
    Write(what + ".da5", std::vector<uint8_t>(whole.begin(), whole.begin() + size));
  for (const auto& [what, size] : cuts) {
    SCOPED_TRACE(what);
    tTraceMark mark;
    tRecordingLibrary library;
    Load(library, what + ".da5");
    EXPECT_FALSE(library.IsUsable());
    ASSERT_EQ(mark.Count(what + ".da5: "), 1);
  }
}

TEST_F(DA5LibraryTest, ADamagedLibraryBetweenTwoGoodOnesLeavesThemLoaded) {
  std::vector<uint8_t> damaged = Build(Small(12));
  damaged[40] ^= 0xFF;
  Write("a.da5", Build(Small(12)));
  Write("b.da5", damaged);
  Write("c.da5", Build(Small(5)));
  tTraceMark mark;
  // Three objects are loaded in turn and examined at the end, so that a failure in b that
  // disturbed a or kept c from loading would show.
  tRecordingLibrary a, b, c;
  Load(a, "a.da5");
  Load(b, "b.da5");
  Load(c, "c.da5");
  EXPECT_TRUE(a.IsUsable());
  EXPECT_FALSE(b.IsUsable());
  EXPECT_TRUE(c.IsUsable());
  EXPECT_EQ(mark.Count("b.da5: "), 1);
  EXPECT_EQ(mark.Count("a.da5: ") + mark.Count("c.da5: "), 0);
}

TEST_F(DA5LibraryTest, SearchTableCountsAndEntries) {
  tDA5FileSpec many = Small(12);
  // Just a count, one above the limit of 1000, with no entries behind it. This drops the search
  // tables but not the library, whereas 1001 features in a single table below refuse the whole
  // library.
  many.Sections[kSearchTables] = tDA5Bytes().Compact(1001);
  tDA5FileSpec invalid = Small(12);
  tDA5SearchTable wide;
  wide.Category = "Wide";
  wide.FeatureNumbers.assign(1001, 0);
  invalid.Sections[kSearchTables] = WriteSearchTables({wide});
  tDA5FileSpec searchAll = Small(12);
  tDA5SearchTable all;
  all.Category = "Search All";
  all.FeatureNumbers = {0};
  searchAll.Sections[kSearchTables] = WriteSearchTables({all});
  Write("many.da5", Build(many));
  Write("invalid.da5", Build(invalid));
  Write("all.da5", Build(searchAll));

  tRecordingLibrary library;
  Load(library, "many.da5");
  EXPECT_TRUE(library.IsUsable()) << "more than 1000 tables means none";
  EXPECT_EQ(library.SearchTables.Count, 0);

  tTraceMark mark;
  tRecordingLibrary refused;
  Load(refused, "invalid.da5");
  EXPECT_FALSE(refused.IsUsable());
  EXPECT_EQ(mark.Count("invalid.da5: Search table feature definition error."), 1);
  // The recording library keeps no definitions: a "Search All" table cannot be named.
  Load(refused, "all.da5");
  EXPECT_FALSE(refused.IsUsable());
  EXPECT_EQ(mark.Count("all.da5: Search all feature error."), 1);
}

TEST_F(DA5LibraryTest, ReloadingWithReuseKeepsTablesWhileTheNamesStay) {
  Write("same.da5", Build(Small(12)));
  tDA5FileSpec renamed = Small(12);
  renamed.ThirdName = "2025~1~1";
  Write("renamed.da5", Build(renamed));
  tRecordingLibrary library;
  library.Definitions = 4;
  Load(library, "same.da5");
  ASSERT_TRUE(library.IsUsable());
  // The changed values serve as markers: a symbol reader that ran again would put back the section
  // position, and a definition reader would report 9. As -1 and 4 are found after the reload,
  // those tables were kept.
  library.SymbolSetAt = -1;
  library.Definitions = 9;  // what a fresh read would give
  library.SearchTables.Release();
  Load(library, "same.da5", 3, true);
  EXPECT_EQ(library.NumFeatureDefinitions, 4);
  EXPECT_EQ(library.SymbolSetAt, -1);
  EXPECT_EQ(library.BlockReads, 1);
  EXPECT_EQ(library.SearchTables.Count, 1) << "the search tables are read again";

  // Just ThirdName differs, and that is enough for the definitions and blocks to be read again
  // despite the reuse argument.
  Load(library, "renamed.da5", 3, true);
  EXPECT_EQ(library.NumFeatureDefinitions, 9);
  EXPECT_EQ(library.BlockReads, 2);
}

TEST_F(DA5LibraryTest, NameRecordsWithoutNamesGiveNoNamedRecords) {
  tDA5FileSpec spec = Small(12);
  spec.Sections[kNameRecords] = WriteNameRecordTable({{}, {}, {}});
  tDA5FileSpec noStreets = Small(12);
  noStreets.Sections[kStreetIndex] = WriteStreetIndex({});
  tDA5FileSpec manyNamed = Small(12);
  std::vector<tDA5NameRecordSpec> records(7);
  // Records 0 and 1 stay without a name, so five of the seven are named and they stand at the end
  // of the table.
  for (size_t i = 2; i < records.size(); ++i) records[i].Names[0] = "N" + std::to_string(i);
  manyNamed.Sections[kNameRecords] = WriteNameRecordTable(records);
  Write("empty.da5", Build(spec));
  Write("streets.da5", Build(noStreets));
  Write("named.da5", Build(manyNamed));
  tRecordingLibrary library;
  Load(library, "empty.da5");
  EXPECT_TRUE(library.IsUsable());
  EXPECT_EQ(library.NamedRecordCount, 0);
  Load(library, "streets.da5");
  EXPECT_EQ(library.NamedRecordCount, 0) << "without a street index no record is named";
  Load(library, "named.da5");
  EXPECT_EQ(library.NamedRecordCount, 5);
  EXPECT_EQ(library.FirstNamedOffsetPosition, library.NamedRecordOffsetPosition(0));
  // The record data begins right behind the offsets, so the first named offset lies five entries
  // of four bytes before it: -20.
  EXPECT_EQ(library.NamedRecordOffsetPosition(0) - library.NameRecordDataPosition, -4 * 5);
}

TEST_F(DA5LibraryTest, TheBuiltInChartFolderMarksItsLibraries) {
  tDA5FileSpec background = Small(5);
  background.Name = "KV";
  Write("kv.da5", Build(background), 1);
  Write("v12.da5", Build(Small(12)), 3);
  // This flag is global and not a member of a library, so it is read before the first load to show
  // that the version 12 load is what sets it.
  EXPECT_EQ(DA5Version10Loaded.load(), 0);
  tTraceMark mark;
  tRecordingLibrary library;
  // Folder 1, given to Write as well, makes the library a simple device; the same object loses
  // that mark with the next load, from the other folder.
  Load(library, "kv.da5", 1);
  EXPECT_TRUE(library.IsUsable());
  EXPECT_EQ(library.IsSimpleDevice, 1);
  EXPECT_EQ(library.AtlasHeader.LibraryOrder, 100);
  EXPECT_EQ(library.BackgroundMap, 1);
  EXPECT_EQ(library.RomBackgroundMap, 0);
  EXPECT_EQ(mark.Count("SP0: KV"), 1);
  EXPECT_EQ(DA5Version10Loaded.load(), 0) << "version 5";
  Load(library, "v12.da5");
  EXPECT_EQ(library.IsSimpleDevice, 0);
  EXPECT_EQ(DA5Version10Loaded.load(), 1);
}

TEST_F(DA5LibraryTest, BadContainersAreRefusedWithTheirCause) {
  tDA5FileSpec noSymbols = Small(12);
  tRecordingLibrary library;
  struct tCase {
    std::string Name;
    std::vector<uint8_t> Bytes;
    const char* Failure;
  };
  std::vector<tCase> cases;
  std::vector<uint8_t> v13 = Build(Small(12));
  v13[4] = 13;
  cases.push_back({"v13.da5", v13, "Not a chart library of a known version"});
  std::vector<uint8_t> longHeader = Build(Small(5));
  // The two bytes give a length of 0xFFF0 (65520), lowest byte first; the load must name the
  // length as the cause.
  longHeader[20] = 0xF0;
  longHeader[21] = 0xFF;
  cases.push_back({"long.da5", longHeader, "Atlas header length out of range"});
  // Version 5 (no header CRC): the symbol-set offset, the first word after
  // the bounds of its 112-byte fixed part, far past the end.
  tDA5Layout layout;
  std::vector<uint8_t> farBytes = Build(Small(5), &layout);
  // The fixed part ends at the data base and opens with 16 bytes of bounds, so the word stands 96
  // bytes before the data base. Setting its highest byte to 0x40 puts the offset at 0x40000000 or
  // above.
  const size_t symbolWord = layout.DataBase - (112 - 16);
  farBytes[symbolWord + 3] = 0x40;
  cases.push_back({"far.da5", farBytes, "Section offset outside the file"});
  for (const tCase& c : cases) Write(c.Name, c.Bytes);
  Write("nosets.da5", Build(noSymbols));
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tTraceMark mark;
    Load(library, c.Name);
    EXPECT_FALSE(library.IsUsable());
    EXPECT_EQ(mark.Count(c.Name + ": " + c.Failure), 1);
  }
  // A file that cannot be opened, and no symbol set.
  tTraceMark mark;
  library.Load(-7, tString("gone.da5"), false, false);
  EXPECT_EQ(mark.Count("gone.da5: Cannot open the chart file"), 1);
  // The file is built like the others: the failure comes from the recording library's symbol
  // reader, told to fail. Icons are read after the symbol sets, so IconsAt keeps -1.
  library.SymbolSetResult = false;
  Load(library, "nosets.da5");
  EXPECT_FALSE(library.IsUsable());
  EXPECT_EQ(library.IconsAt, -1);
  EXPECT_EQ(mark.Count("nosets.da5: Error loading feature definitions"), 1);
}

TEST_F(DA5LibraryTest, TheLibraryListChecksItsIndex) {
  tDA5LibraryList list;
  ASSERT_TRUE(AllocateDA5LibraryList(list, 2));
  // Slot 1 alone gets a library. Slot 0 is a valid index with an empty entry and must not trigger
  // the assertion, which is expected twice, for 2 and -1.
  ASSERT_TRUE(AllocateDA5Library(list.Libraries[1], 1));
  EXPECT_TRUE(list.At(0).IsEmpty());
  EXPECT_FALSE(list.At(1).IsEmpty());
  tTraceMark mark;
  EXPECT_TRUE(list.At(2).IsEmpty());
  EXPECT_TRUE(list.At(-1).IsEmpty());
  EXPECT_EQ(mark.Count("Assertion failed: index >= 0 && index < Count"), 2);
}

}  // namespace
