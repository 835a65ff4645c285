// The demo library of the built-in chart folder: it is what the generator
// writes today, it loads whole, and each of its tiles decodes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "da5/DA5DemoLibrary.h"
#include "database/da5/DA5Library.h"
#include "database/da5/DA5TestSupport.h"
#include "database/da5/LibraryIcons.h"
#include "database/da5/RasterAttributes.h"
#include "database/da5/RasterTiles.h"

namespace {

class DemoChartTest : public tChartFilesTest {};

// The stored file has to equal the generator's output byte for byte, so a change to the generator
// fails here until the demo file is written again. The size cap of 300 * 1024 = 307200 bytes is
// checked separately, because a library that is current can still have grown too large.
TEST_F(DemoChartTest, TheCheckedInLibraryIsCurrent) {
  const std::string path = FwSourceDir() + "/data/demo/charts/tembra/" + kDemoChartFileName;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::vector<uint8_t> stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Wrapping the comparison in EXPECT_TRUE keeps a mismatch to the message below instead of
  // printing elements of both vectors.
  EXPECT_TRUE(stored == WriteDemoLibrary())
      << path << " is stale: cmake --build <tree> --target update-demo-charts";
  EXPECT_LE(stored.size(), 300u * 1024u);
}

TEST_F(DemoChartTest, TheLibraryLoadsWholeAndEveryTileDecodes) {
  tDA5DemoContents contents;
  // The call that makes the bytes also fills contents, so the expected names, icons and tiles
  // below follow the generator. Device 1 places the file in the built-in folder, and it must be
  // there before Load starts the devices.
  Write(kDemoChartFileName, WriteDemoLibrary(&contents), 1);
  // Icons and decoded tiles outlive a single library. Without these two calls, leftovers of an
  // earlier test in the process could upset the exact counts below.
  ClearLibraryIcons();
  ClearRasterTileCache();
  tTraceMark mark;
  tDA5Library library;
  Load(library, kDemoChartFileName, 1);
  ASSERT_TRUE(library.IsUsable()) << (mark.Lines().empty() ? "" : mark.Lines().back());
  EXPECT_EQ(library.IsSimpleDevice, 1);
  EXPECT_EQ(library.SelectedSymbolSet, 1);
  EXPECT_EQ(library.NumFeatureDefinitions, int16_t(contents.Definitions.size()));
  EXPECT_EQ(LibraryIconCount(), int32_t(contents.Icons.size()) - 1) << "all but FILL_TESTS";
  ASSERT_EQ(library.Blocks.Count, 4);
  for (int32_t level = 1; level <= 3; ++level) {
    // The blocks lie in reverse order of level: level 3 is element 0 and level 1 is element 2.
    EXPECT_EQ(library.Blocks.Elements[3 - level].Kind, level) << "the lake, the approach, the harbour";
    EXPECT_EQ(library.Blocks.Elements[3 - level].LayerKinds.Count, 5)
        << "areas, rasters, lines, soundings, symbols";
  }
  EXPECT_EQ(library.Blocks.Elements[3].Kind, 2) << "the outline block";
  ASSERT_EQ(library.SearchTables.Count, 2);
  EXPECT_TRUE(library.SearchTableAt(1)->CategoryName.Equals(tString("Marina"))) << "Search All, named";
  EXPECT_EQ(library.NamedRecordCount, 2);
  for (int16_t d = 0; d < library.NumFeatureDefinitions; ++d) {
    const tRef<tFeatureDefinition> definition = library.GetFeatureDefinition(d);
    ASSERT_TRUE(definition);
    EXPECT_TRUE(definition->Name.Equals(tString(contents.Definitions[size_t(d)].c_str())));
  }

  const tRef<tFeatureDefinition> raster = library.GetFeatureDefinition(contents.RasterDefinition);
  tFileRead stream;
  ASSERT_TRUE(stream.Open(library.FileIndex, true));
  // This stream is opened apart from the library's own load, so the version has to be handed to it
  // before a tile is read.
  stream.Version = library.AtlasPreambleHeader.Version;
  ASSERT_EQ(contents.Tiles.size(), 4u);
  for (const tDA5DemoTile& tile : contents.Tiles) {
    SCOPED_TRACE("type " + std::to_string(tile.Compression));
    // Tile offsets count from the data of block 0, the harbour, and not from the start of the
    // file.
    stream.Seek(library.Blocks.Elements[0].DataOffset + tile.Offset);
    tRasterAttributes out;
    int32_t a = 0, b = 0;
    library.GetRasterTile(stream, out, raster.Get(), true, a, b);
    EXPECT_EQ(out.Compression, tile.Compression);
    EXPECT_EQ(out.Width, tile.Width);
    EXPECT_FALSE(out.Decoded.IsEmpty());
  }
  // Four tiles give four decodes and four trace lines, so none of them was answered from the
  // cache.
  EXPECT_EQ(RasterTileDecodeCount(), 4);
  EXPECT_EQ(mark.Count("Rd: "), 4);
}

}  // namespace
