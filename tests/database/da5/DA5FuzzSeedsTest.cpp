// Writes the seed corpora of the chart fuzz targets when FW_WRITE_DA5_SEEDS
// names a folder (fuzz/corpus); otherwise skipped.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Writer.h"

namespace {

void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  // The folder name comes straight from the environment, so the variable must be set before Put is
  // called. mkdir makes just the last folder level, and one that is already there is fine.
  const std::string folder = std::string(std::getenv("FW_WRITE_DA5_SEEDS")) + "/" + target;
  mkdir(folder.c_str(), 0755);
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The attribute target's form: class and version byte, split byte, the
// definition, then the feature record.
std::vector<uint8_t> Attributes(int kind, int version, const tDA5Bytes& definition,
                                const tDA5Bytes& feature) {
  // The class takes the low three bits and the version, counted from 2, the rest: kind 1 in
  // version 12 gives 10 * 8 + 1 = 81.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(((version - 2) << 3) | kind), 0};
  const size_t total = 2 + definition.Size() + feature.Size();
  // The definition's share of the payload in 256ths, rounded up so that scaling back and rounding
  // down meets the same byte: 10 of 30 bytes gives 86, and 86 * 30 / 256 is 10, where 85 would
  // give 9. The feature must not be empty, as the share would then be 256 and wrap to 0.
  bytes[1] = static_cast<uint8_t>((definition.Size() * 256 + total - 3) / (total - 2));
  bytes.insert(bytes.end(), definition.Data.begin(), definition.Data.end());
  bytes.insert(bytes.end(), feature.Data.begin(), feature.Data.end());
  return bytes;
}

}  // namespace

TEST(DA5FuzzSeeds, WriteSeeds) {
  if (!std::getenv("FW_WRITE_DA5_SEEDS")) GTEST_SKIP() << "FW_WRITE_DA5_SEEDS not set";
  for (int version : {3, 5, 6, 12}) {
    tDA5FileSpec spec = MakeSmallLibrary(static_cast<uint16_t>(version));
    // With 999 a version 6 library has its checksums tested on loading.
    spec.CheckedWord = version == 6 ? 999 : 0;
    Put("DA5ContainerFuzz", "v" + std::to_string(version), WriteDA5File(spec));
  }
  tDA5Layout8 layout;
  layout.Flags = 0x1 | 0x2 | 0x20;
  layout.Multiplier = 10;
  const tDA5Definition line = MakeLineDefinition("Contour", layout);
  std::vector<tDA5StoredPoint> points(3);
  points[0] = {100, 200, 1.5};
  points[0].Shape = {4, 1, {1, 2}};
  points[1] = {1, -2, 2};
  points[1].Shape = {1, 0, {1, 2, 3, 4}};
  points[2] = {3, 0, 2.5};
  Put("DA5AttributesFuzz", "line",
      Attributes(1, 12, line.Attributes, WriteLineFeature("10 m", layout.Flags, points)));
  const tDA5Definition point = MakePointDefinition("Buoy", 5);
  Put("DA5AttributesFuzz", "point", Attributes(0, 11, point.Attributes, WritePointFeature("B1", 10, 20)));
  tDA5Bytes area;
  // The name and the value (0x1 and 0x8) are left to the feature; version 11 takes that value as a
  // Fixed88.
  WriteAttributeWords(area, 0x1 | 0x4 | 0x8, 0x4);
  WritePointLayout(area, layout);
  tDA5Bytes ring;
  ring.ChartString("Bay").Compact(1);
  WritePointList(ring, layout.Flags, points, true).Fixed88(2.5);
  Put("DA5AttributesFuzz", "area", Attributes(2, 11, area, ring));
  tDA5Bytes raster;
  WriteAttributeWords(raster, 0x8 | 0x800 | 0x1000, 0x8).I16(4).I16(2);
  tDA5Bytes tile;
  tile.I16(4).I16(2).U32(8);
  for (int i = 0; i < 8; ++i) tile.U8(i);
  tile.U32(10);
  for (int i = 0; i < 10; ++i) tile.U8(i);
  Put("DA5AttributesFuzz", "raster", Attributes(3, 12, raster, tile));

  tDA5Bytes records;
  records.ChartString("Name").Compact(2).U32(1).U32(2).Compact(2).Point(1, 2).Point(3, 4);
  // Each number from 0 to 15 occurs once, ahead of the record bytes.
  std::vector<uint8_t> script = {2, 4, 5, 9, 10, 12, 13, 3, 0, 1, 6, 7, 8, 11, 14, 15};
  script.insert(script.end(), records.Data.begin(), records.Data.end());
  Put("DA5RecordReadersFuzz", "mixed", script);
  // Mixes both line ends, leading spaces, an empty line and a last line without an end.
  const std::string text = "\x28name,lat,lon\r\n  Harbour,1.5,2.5\n\nLast line";
  Put("TextLineFuzz", "csv", std::vector<uint8_t>(text.begin(), text.end()));
}
