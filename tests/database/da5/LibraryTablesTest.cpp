// The library tables read at load: symbol sets, icons, feature definitions
// (shared between libraries), the cached information and the lookups.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5TileWriter.h"
#include "da5/DA5Writer.h"
#include "database/Database.h"
#include "database/da5/DA5Library.h"
#include "database/da5/DA5TestSupport.h"
#include "database/da5/LibraryIcons.h"
#include "database/da5/RasterTiles.h"
#include "graphics/ImageStore.h"
#include "kernel/Checksum.h"

namespace {

// The small library's chosen symbol set uses the second image, which has the requested size; the 1
// by 1 image in front of it shows up as a wrong width if the wrong one is taken.
tDA5TableEntry8 Icon(const std::string& name, uint8_t colour = 3, int16_t width = 2, int16_t height = 2) {
  // Both sides are tested on their own because the product of two negative sides is positive: -3 *
  // -2 would ask for 6 pixels.
  const int32_t count = width > 0 && height > 0 ? width * height : 0;
  const std::vector<uint8_t> pixels(size_t(count), colour);
  return {name,
          {WriteIconImage(0x80, 1, 1, 0, 0, {colour}), WriteIconImage(0x80, width, height, 0, 0, pixels)}};
}

tDA5FileSpec Library(uint16_t version, const std::vector<tDA5TableEntry8>& icons,
                     const std::vector<tDA5Definition>& definitions) {
  tDA5FileSpec spec = MakeSmallLibrary(version, definitions);
  spec.Sections[kIcons] = WriteIndexedTable(version, 0, icons);
  return spec;
}

// A line definition whose features carry the given flags.
tDA5Definition LineWithFlags(const std::string& name, int32_t featureFlags) {
  // The flags go into the attribute words and not into a field of the definition. The tests below
  // use 0x800, which announces the short list.
  tDA5Definition definition;
  definition.Kind = 2;
  definition.Name = name;
  WriteAttributeWords(definition.Attributes, featureFlags, 0);
  return definition;
}

class LibraryTablesTest : public tChartFilesTest {
protected:
  // Icon names and raster scale limits are kept for the whole process. A name left by an earlier
  // test would be reused, and the image numbers expected below would no longer start at 0.
  void SetUp() override {
    tChartFilesTest::SetUp();
    ClearLibraryIcons();
    ResetRasterScaleLimits();
  }
  // Loads the files as libraries 0, 1, ... of the database's list, as the
  // scan does.
  void LoadAll(const std::vector<std::pair<std::string, int>>& files) {
    // The order of the files matters, since a library can take icons and definitions only from
    // those loaded before it. Every file must be written before this call, because the first Load
    // starts the devices and later ones do not start them again. A failed ASSERT leaves only this
    // method, so tests check IsUsable themselves.
    tDA5LibraryList& list = GetDatabase().Libraries;
    ASSERT_TRUE(AllocateDA5LibraryList(list, int32_t(files.size())));
    for (size_t i = 0; i < files.size(); ++i) {
      ASSERT_TRUE(AllocateDA5Library(list.Libraries[int32_t(i)], 1));
      list.Libraries[int32_t(i)]->LibraryNumber = int16_t(i);
      Load(*list.Libraries[int32_t(i)], files[i].first, files[i].second);
    }
  }
  tDA5Library& At(int32_t n) { return *GetDatabase().Libraries.Libraries[n]; }
};

// A set counts only with 1 and 64 in its last two fields; 2 or 63 rules it out even at exactly 800
// by 480, so 320 by 240 wins the fourth case. With no set left the choice is -1. On a tie the
// earlier set stays: 780 by 470 and 820 by 490 are both off by 20 and 10, and the first is taken.
TEST_F(LibraryTablesTest, TheSetNearestTheScreenIsChosen) {
  struct tCase {
    std::vector<tDA5SymbolSet> Sets;
    int16_t Chosen;
  } cases[] = {
      {{{800, 480, 1, 64}, {640, 480, 1, 64}, {800, 600, 1, 64}}, 0},
      {{{640, 480, 1, 64}, {800, 600, 1, 64}, {800, 480, 1, 64}}, 2},
      {{{780, 470, 1, 64}, {820, 490, 1, 64}}, 0},
      {{{800, 480, 2, 64}, {800, 480, 1, 63}, {320, 240, 1, 64}}, 2},
      {{{800, 480, 2, 64}, {800, 480, 1, 63}}, -1},
      {{{640, 480, 1, 64}, {800, 480, 1, 64}, {800, 480, 1, 64}}, 1},
  };
  // All files are written in a loop of their own, since the first Load in the next loop starts the
  // devices.
  for (size_t i = 0; i < std::size(cases); ++i) {
    tDA5FileSpec spec = MakeSmallLibrary(12);
    spec.Sections[kSymbolSets] = WriteSymbolSetTable(cases[i].Sets);
    Write("sets" + std::to_string(i) + ".da5", WriteDA5File(spec));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    tDA5Library library;
    Load(library, "sets" + std::to_string(i) + ".da5");
    EXPECT_EQ(library.SelectedSymbolSet, cases[i].Chosen);
  }
}

TEST_F(LibraryTablesTest, IconsAreSharedByNameAndLookedUpThroughTheOwner) {
  const std::vector<tDA5TableEntry8> firstIcons = {
      Icon("BUOY", 3),
      Icon("FILL_TESTS", 4),
      Icon("LIGHT", 5),
      Icon("ROCK", 6),
      Icon("PIER", 7),
      Icon("MARINA", 8),
      {"NOIMAGE", {tDA5Bytes(), WriteIconImage(0, 2, 2, 0, 0, {1, 1, 1, 1})}},
      Icon("FLAT", 9, -3, -2)};
  // The shared names stand at other places than in the first library, so an answer by position
  // instead of by name would give a different image.
  const std::vector<tDA5TableEntry8> secondIcons = {Icon("MARINA", 1), Icon("WRECK", 2), Icon("BUOY", 1)};
  Write("first.da5", WriteDA5File(Library(12, firstIcons, {})));
  Write("second.da5", WriteDA5File(Library(12, secondIcons, {})));
  LoadAll({{"first.da5", 3}, {"second.da5", 3}});
  tDA5Library& first = At(0);
  tDA5Library& second = At(1);
  ASSERT_TRUE(first.IsUsable());
  ASSERT_TRUE(second.IsUsable());
  // BUOY, LIGHT, ROCK, PIER, MARINA of the first; WRECK of the second.
  EXPECT_EQ(LibraryIconCount(), 6);
  // With bit 0x8000 the remaining bits index the library's own icon table. Table places and image
  // numbers drift apart: FILL_TESTS takes place 1 but gets no image, so MARINA at place 5 is image
  // 4. The first library thus fills images 0 to 4, and WRECK, the only new name in the second,
  // becomes image 5.
  struct tLookup {
    const char* What;
    const tDA5Library* Library;
    int16_t Icon;
    int32_t Image;
  } lookups[] = {
      {"no icon", &first, -1, kNoIconImage},
      {"own icon 5", &first, int16_t(0x8005), 4},
      {"own icon 0", &first, int16_t(0x8000), 0},
      {"skipped by name", &first, int16_t(0x8001), kNoIconImage},
      {"no image for the set", &first, int16_t(0x8006), kNoIconImage},
      {"sides both negative", &first, int16_t(0x8007), kNoIconImage},
      {"past the table", &first, int16_t(0x8010), kNoIconImage},
      {"at the 4000 limit", &first, int16_t(0x8000 + 4000), kNoIconImage},
      {"reused by name", &second, int16_t(0x8000), 4},
      {"new in the second", &second, int16_t(0x8001), 5},
      {"reused first image", &second, int16_t(0x8002), 0},
      // Without bit 0x8000 the icon is the definition owner's: the second
      // library took "Harbour" over from the first.
      {"through the owner", &second, 5, 4},
      {"owner's past its table", &second, 8, kNoIconImage},
  };
  for (const tLookup& c : lookups) EXPECT_EQ(c.Library->GetIconIndex(c.Icon, 0), c.Image) << c.What;
  int16_t width = 0, height = 0;
  // A width of 2 shows that the image for the chosen set was stored and not the 1 by 1 image
  // before it.
  EXPECT_EQ(GetImageSize(kLibraryIconImageSet, 4, width, height), 0);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(GetImageSet(kLibraryIconImageSet)->EntryAt(4).HotSpotX, 0);
  ClearLibraryIcons();
  EXPECT_EQ(LibraryIconCount(), 0);
  EXPECT_EQ(GetImageSet(kLibraryIconImageSet)->EntryCount(), 0);
}

TEST_F(LibraryTablesTest, IconImagesOutsideTheFileOrTooLargeGetNoPixels) {
  // BIG is large on both sides, 267 by 161, and loses its pixels but still takes image number 0.
  // WIDE is 300 wide but only 2 high, and follows as image 1.
  tDA5FileSpec spec = Library(12, {Icon("BIG", 1, 267, 161), Icon("WIDE", 1, 300, 2)}, {});
  Write("big.da5", WriteDA5File(spec));
  // An icon whose image claims more bytes than the file has left.
  tDA5FileSpec cut =
      Library(12, {{"CUT", {tDA5Bytes(), WriteIconImage(0x80, 200, 200, 0, 0, {1, 2, 3})}}}, {});
  // The image claims 200 * 200 = 40000 pixels but brings three, so it is refused and gets no image
  // number at all.
  Write("cut.da5", WriteDA5File(cut));
  LoadAll({{"big.da5", 3}, {"cut.da5", 3}});
  ASSERT_TRUE(At(0).IsUsable());
  EXPECT_EQ(At(0).GetIconIndex(int16_t(0x8000), 0), 0) << "kept as an image of no size";
  // Starting from -1 shows that the width of 0 below was really written by the call.
  int16_t width = -1, height = -1;
  GetImageSize(kLibraryIconImageSet, 0, width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(At(0).GetIconIndex(int16_t(0x8001), 0), 1) << "only wide";
  EXPECT_EQ(At(1).GetIconIndex(int16_t(0x8000), 0), kNoIconImage);
}

TEST_F(LibraryTablesTest, DefinitionsAreSharedWithEarlierLibrariesOfTheSameGroup) {
  const std::vector<tDA5Definition> definitions = {MakePointDefinition("Harbour", 10),
                                                   MakePointDefinition("Anchorage", 5)};
  std::vector<uint8_t> damaged = WriteDA5File(Library(12, {Icon("BUOY")}, definitions));
  // Inverting one byte makes this library unusable. It is loaded between a.da5 and c.da5, so c.da5
  // has to look past it to find the definitions it shares.
  damaged[40] ^= 0xFF;
  Write("a.da5", WriteDA5File(Library(12, {Icon("BUOY")}, definitions)));
  Write("b.da5", damaged);
  Write("c.da5", WriteDA5File(Library(6, {Icon("BUOY"), Icon("MOOR")}, definitions)));
  Write("old.da5", WriteDA5File(Library(2, {Icon("BUOY")}, definitions)));
  Write("rom.da5", WriteDA5File(Library(12, {Icon("BUOY")}, definitions)), 1);
  LoadAll({{"a.da5", 3}, {"b.da5", 3}, {"c.da5", 3}, {"old.da5", 3}, {"rom.da5", 1}});
  ASSERT_TRUE(At(0).IsUsable());
  ASSERT_FALSE(At(1).IsUsable());
  ASSERT_TRUE(At(2).IsUsable());
  ASSERT_TRUE(At(3).IsUsable());
  ASSERT_TRUE(At(4).IsUsable());
  for (int32_t d = 0; d < 2; ++d) {
    SCOPED_TRACE("definition " + std::to_string(d));
    const tDefinitionEntry& own = At(0).Definitions.Elements[d];
    const tDefinitionEntry& shared = At(2).Definitions.Elements[d];
    EXPECT_EQ(shared.Raw.Elements.Get(), own.Raw.Elements.Get()) << "the bytes are shared, not copied";
    // The entry also points at the owner's icon index, because the icon numbers inside the shared
    // bytes refer to the owner's table.
    EXPECT_EQ(shared.Icons.Get(), At(0).xIconIndex.Get());
    // The file c.da5 has version 6, but the shared bytes are in the layout of a.da5, so the entry
    // must keep version 12 for parsing.
    EXPECT_EQ(shared.Version, 12);
    // The answer is the number of the library that owns the definition: 0 for the shared ones
    // here, and the library's own number, 3 or 4, where nothing was shared.
    EXPECT_EQ(At(2).GetFeatureProperty(d), 0);
    EXPECT_EQ(At(2).GetFeatureDefinition(int16_t(d)).Get(), At(0).GetFeatureDefinition(int16_t(d)).Get())
        << "parsed once";
    // Versions below 3 share only among themselves; the built-in folder never shares.
    EXPECT_NE(At(3).Definitions.Elements[d].Raw.Elements.Get(), own.Raw.Elements.Get());
    EXPECT_EQ(At(3).GetFeatureProperty(d), 3);
    EXPECT_NE(At(4).Definitions.Elements[d].Raw.Elements.Get(), own.Raw.Elements.Get());
    EXPECT_EQ(At(4).GetFeatureProperty(d), 4);
  }
  EXPECT_EQ(At(2).GetFeatureProperty(2), -1) << "outside";
  EXPECT_TRUE(At(2).GetFeatureDefinition(1)->Name.Equals(tString("Anchorage")));
  // Icons shared by name across the damaged library.
  EXPECT_EQ(At(2).GetIconIndex(int16_t(0x8000), 0), At(0).GetIconIndex(int16_t(0x8000), 0));
  // BUOY already holds image 0, so MOOR is the first new name and gets 1.
  EXPECT_EQ(At(2).GetIconIndex(int16_t(0x8001), 0), 1);
}

TEST_F(LibraryTablesTest, NameHashesTakeTheBitChangesOfTheirFolder) {
  // "Café": the last UTF-8 byte 0xA9 loses bit 7; on device 1 the first
  // byte gains it.
  const std::string name = "Caf\xC3\xA9";
  Write("card.da5", WriteDA5File(Library(12, {Icon("BUOY")}, {MakePointDefinition(name, 1)})));
  Write("rom.da5", WriteDA5File(Library(12, {Icon("BUOY")}, {MakePointDefinition(name, 1)})), 1);
  LoadAll({{"card.da5", 3}, {"rom.da5", 1}});
  auto hash = [](std::vector<uint8_t> bytes) {
    return int32_t(uint32_t(Crc16(bytes.data(), int32_t(bytes.size()))) << 16 |
                   (ByteSum16(bytes.data(), int32_t(bytes.size())) & 0xFFFF));
  };
  // The hash has the CRC in its upper half and the byte sum in its lower half. 0xA9 becomes 0x29
  // in both folders, while 'C', 0x43, becomes 0xC3 only on device 1, so the same name hashes
  // differently there.
  EXPECT_EQ(At(0).Definitions.Elements[0].Hash, hash({'C', 'a', 'f', 0xC3, 0x29}));
  EXPECT_EQ(At(1).Definitions.Elements[0].Hash, hash({'C' | 0x80, 'a', 'f', 0xC3, 0x29}));
}

TEST_F(LibraryTablesTest, AnEmptyNameHashesToZeroAndNeverShares) {
  Write("a.da5", WriteDA5File(Library(12, {Icon("BUOY")}, {MakePointDefinition("", 1)})));
  Write("b.da5", WriteDA5File(Library(12, {Icon("BUOY")}, {MakePointDefinition("", 1)})));
  tTraceMark mark;
  LoadAll({{"a.da5", 3}, {"b.da5", 3}});
  ASSERT_TRUE(At(1).IsUsable());
  // Both libraries hold the hash 0, yet equal zeros must not count as a match; each keeps its own
  // bytes. The assertion is traced once per load, hence two lines.
  EXPECT_EQ(At(1).Definitions.Elements[0].Hash, 0);
  EXPECT_NE(At(1).Definitions.Elements[0].Raw.Elements.Get(),
            At(0).Definitions.Elements[0].Raw.Elements.Get());
  EXPECT_EQ(mark.Count("Assertion failed: hash != 0"), 2);
}

TEST_F(LibraryTablesTest, UnusableDefinitionTablesFailTheLoad) {
  struct tCase {
    const char* What;
    tDA5FileSpec Spec;
  };
  std::vector<tCase> cases;
  // The definition's data lies past the end of the file.
  tDA5FileSpec outside = MakeSmallLibrary(12);
  tDA5Bytes& table = outside.Sections[kFeatureDefinitions];
  tDA5Bytes far;
  // The table is written by hand to control its offset and size pairs. The second pair belongs to
  // the chosen symbol set, and its offset of 0x100000, one mebibyte, lies beyond this small file.
  far.I32(0).U8(0).U32(1).ChartString("Far").U32(2).U32(0).U32(10).U32(0x100000).U32(10);
  table = far;
  cases.push_back({"offset past the file", outside});
  tDA5FileSpec longer = MakeSmallLibrary(12);
  tDA5Bytes big;
  // This size is the largest signed 32-bit value, so a check that adds a start position to it in
  // 32 bits would overflow and could let it through.
  big.I32(0).U8(0).U32(1).ChartString("Big").U32(2).U32(0).U32(10).U32(0).U32(0x7FFFFFFF);
  big.Append(WriteFeatureDefinition(12, MakePointDefinition("Big", 1)));
  longer.Sections[kFeatureDefinitions] = big;
  cases.push_back({"size past the file", longer});
  tDA5FileSpec noPair = MakeSmallLibrary(12);
  // Only the first data entry is written, while the chosen set needs the second.
  noPair.Sections[kFeatureDefinitions] = WriteIndexedTable(
      12, 0, {{"Harbour", {WriteFeatureDefinition(12, MakePointDefinition("Harbour", 1))}}});
  cases.push_back({"no data for the chosen set", noPair});
  // The same definition loads from the version 6 file at the end of this test, so the version
  // alone decides here.
  cases.push_back({"short list below version 6", MakeSmallLibrary(5, {LineWithFlags("Road", 0x800)})});
  for (const tCase& c : cases) Write(std::string(c.What) + ".da5", WriteDA5File(c.Spec));
  Write("v6.da5", WriteDA5File(MakeSmallLibrary(6, {LineWithFlags("Road", 0x800)})));
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A new mark for each case keeps the error lines of the earlier cases out of the count.
    tTraceMark mark;
    tDA5Library library;
    Load(library, std::string(c.What) + ".da5");
    EXPECT_FALSE(library.IsUsable());
    EXPECT_EQ(library.Definitions.Count, 0);
    EXPECT_EQ(mark.Count("Error loading feature definitions"), 1);
  }
  tDA5Library library;
  Load(library, "v6.da5");
  EXPECT_TRUE(library.IsUsable()) << "version 6 may carry the short list";
}

TEST_F(LibraryTablesTest, ALongDefinitionIsKeptAndParsedOverItsFirst2048Bytes) {
  tDA5Definition point = MakePointDefinition("Long", 1);
  // The 3000 characters cannot fit in the 2048 bytes that are kept. The name comes before them and
  // survives; the second name is left empty rather than cut short.
  point.SecondName = std::string(3000, 'x');
  tDA5Layout8 shaped;
  shaped.Flags = 0x1 | 0x20;
  Write("long.da5", WriteDA5File(MakeSmallLibrary(12, {point, MakeLineDefinition("Contour", shaped)})));
  tDA5Library library;
  Load(library, "long.da5");
  ASSERT_TRUE(library.IsUsable());
  EXPECT_EQ(library.Definitions.Elements[0].Raw.Count, 2048);
  const tRef<tFeatureDefinition> parsed = library.GetFeatureDefinition(0);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->Name.Equals(tString("Long")));
  EXPECT_TRUE(parsed->SecondName.IsEmpty()) << "its text runs past the kept bytes";
  EXPECT_EQ(library.DefinitionFlag, 1) << "a shape record per line point";
}

TEST_F(LibraryTablesTest, RasterDefinitionsWidenTheScaleLimits) {
  Write("raster.da5",
        WriteDA5File(MakeSmallLibrary(12, {MakeRasterDefinition(12, "CoastTexture500", 0, 1e4, 300),
                                           MakeRasterDefinition(12, "Photo", 100, 1e4, 400)})));
  Write("coarse.da5",
        WriteDA5File(MakeSmallLibrary(11, {MakeRasterDefinition(11, "Photo", 5000, 1e5, 2000)})));
  tDA5Library library;
  Load(library, "raster.da5");
  ASSERT_TRUE(library.IsUsable());
  // The scale comes from the digits at the end of the name, and the upper limit is 500 * 1.5 =
  // 750. The lower limit is the smaller of the two last arguments, 300 and 400.
  EXPECT_EQ(GetRasterScaleLimits().Upper, 750.0f) << "CoastTexture500 has scale 500";
  EXPECT_EQ(GetRasterScaleLimits().Lower, 300.0f);
  // The limits are not reset by a load, so this library widens those left by the first one.
  Load(library, "coarse.da5");
  EXPECT_EQ(GetRasterScaleLimits().Upper, kRasterLowerLimitStart);
  ResetRasterScaleLimits();
  // The lower limit starts high and the upper at 0, so that the first raster definition can move
  // both.
  EXPECT_EQ(GetRasterScaleLimits().Lower, kRasterLowerLimitStart);
  EXPECT_EQ(GetRasterScaleLimits().Upper, 0.0f);
}

TEST_F(LibraryTablesTest, CachedInformationComesFromTheDefinition) {
  tDA5Definition marina = MakePointDefinition("Marina", 1);
  marina.FirstScale = 5000;
  marina.SecondScale = 20;
  marina.Words[0] = 7;
  marina.Words[1] = 9;
  marina.Bytes[0] = 0x12;
  marina.Bytes[1] = 0xF4;
  Write("info.da5", WriteDA5File(MakeSmallLibrary(12, {MakePointDefinition("Harbour", 1), marina})));
  tDA5Library library;
  Load(library, "info.da5");
  ASSERT_TRUE(library.IsUsable());
  tFeatureCachedInfo info;
  ASSERT_TRUE(library.GetFeatureCachedInfo(1, info));
  EXPECT_EQ(info.FirstScale, 5000.0f);
  EXPECT_EQ(info.SecondScale, 20.0f);
  EXPECT_EQ(info.First, 7);
  EXPECT_EQ(info.Second, 9);
  // The first byte is the low one: 0x12 and 0xF4 give 0xF412. The cast keeps the set top bit from
  // making the value negative in the comparison.
  EXPECT_EQ(uint16_t(info.Bytes), 0xF412);
  EXPECT_EQ(info.Kind, 1);
  for (int16_t outside : {int16_t(2), int16_t(-1), int16_t(0x7FFF)}) {
    // A number outside the table still answers true, so a caller cannot tell from the result that
    // it got definition 0. The 100000 differs from Marina's 5000, which shows that info was filled
    // anew.
    ASSERT_TRUE(library.GetFeatureCachedInfo(outside, info));
    EXPECT_EQ(info.FirstScale, 100000.0f) << outside << " reads definition 0";
  }
}

TEST_F(LibraryTablesTest, ASearchAllTableTakesItsDefinitionsNames) {
  tDA5FileSpec spec =
      MakeSmallLibrary(12, {MakePointDefinition("Harbour", 1), MakePointDefinition("Fuel", 1)});
  tDA5SearchTable all;
  all.Category = "Search All";
  // Number 1 is the second definition, Fuel. Its name replaces the category "Search All", and the
  // second text is taken from the definition too.
  all.FeatureNumbers = {1};
  spec.Sections[kSearchTables] = WriteSearchTables({all});
  Write("all.da5", WriteDA5File(spec));
  tDA5Library library;
  Load(library, "all.da5");
  ASSERT_TRUE(library.IsUsable());
  EXPECT_TRUE(library.SearchTableAt(0)->CategoryName.Equals(tString("Fuel")));
  EXPECT_TRUE(library.SearchTableAt(0)->SecondText.Equals(tString("Fuel points")));
}

}  // namespace
