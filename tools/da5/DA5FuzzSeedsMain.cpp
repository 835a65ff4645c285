// Writes the seed corpora of the chart fuzz targets with our own chart writer:
//   da5seeds fuzz/corpus

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5DemoLibrary.h"
#include "da5/DA5SearchLibrary.h"
#include "da5/DA5StreetWriter.h"
#include "da5/DA5TideWriter.h"
#include "da5/DA5TileWriter.h"
#include "da5/DA5Writer.h"

namespace {

// Builds small chart inputs in memory with the project's chart writers and saves each one as a
// file under <corpus folder>/<target>/<name>. main stores the folder in gCorpus, runs the seed
// functions, then builds the container, attribute, table, raster and text seeds itself. Everything
// is saved through Put, so gCorpus has to be set before the first seed. The seed functions share
// no other data and could run in any order. Many seeds start with a few choice bytes that a fuzz
// target reads before the chart data, so those bytes and the target's own parsing must change
// together.
std::string gCorpus;
// Set by Put on a failed write and not reset, so one failure among many seeds still decides the
// exit status.
bool gFailed = false;

// Byte by byte: GCC 12 at -O3 takes a range insert into a vector made from
// a short list for a write past its end.
void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& from) {
  for (uint8_t byte : from) to.push_back(byte);
}

// Writes one seed, replacing a file of the same name. The result of mkdir is ignored because the
// folder already exists from a target's second seed on. mkdir makes one level only, so the corpus
// folder itself must exist; if it doesn't, the stream fails to open and the check below reports
// it. The run then goes on with the next seed.
void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string folder = gCorpus + "/" + target;
  mkdir(folder.c_str(), 0755);
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.good()) {
    std::fprintf(stderr, "da5seeds: cannot write %s/%s\n", folder.c_str(), name.c_str());
    gFailed = true;
  }
}

// The attribute target's form: class and version byte, split byte, the
// definition, then the feature record.
std::vector<uint8_t> Attributes(int kind, int version, const tDA5Bytes& definition,
                                const tDA5Bytes& feature) {
  // The kind takes the low three bits and the version, less 2, the bits above: version 12 with
  // kind 1 gives (10 << 3) | 1 = 81. The split byte stays 0 until the sizes are known.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(((version - 2) << 3) | kind), 0};
  const size_t total = 2 + definition.Size() + feature.Size();
  // The definition's share of the payload in 256ths, rounded up so that scaling back down doesn't
  // lose a byte. With 10 definition and 20 feature bytes this is (2560 + 29) / 30 = 86, and 30 *
  // 86 / 256 gives 10 again. The payload is the divisor, so the two parts can't both be empty.
  bytes[1] = static_cast<uint8_t>((definition.Size() * 256 + total - 3) / (total - 2));
  Append(bytes, definition.Data);
  Append(bytes, feature.Data);
  return bytes;
}

}  // namespace

// The renderer target's form: scale, rotation and tilt bytes, then a
// region's tile grid for its two point definitions (codes 1 and 2, layers
// 400 and 401; code 0 nests tiles).
void RendererSeeds() {
  tDA5PointDefinitionSpec contents;
  contents.LayoutFlags = 0x1 | 0x2 | 0x8;
  contents.RecordFields = kDA5PointName | kDA5PointList | kDA5PointTideStation | kDA5PointDepth;
  // Makes a point record near (1000000, 2000000), the corner where the grid's four cells meet. The
  // name comes from the offset: 30 gives "B30", -20 gives "B-20", and 100 gives "B0" again.
  const auto mark = [&](int16_t code, int32_t e, int32_t n, uint8_t byte) {
    tDA5PointRecord record;
    record.Name = std::string(1, 'B') += std::to_string(e % 100);
    tDA5StoredPoint first;
    first.Easting = 1000000 + e, first.Northing = 2000000 + n, first.Byte = byte, first.Value = 30;
    tDA5StoredPoint second;
    second.Easting = 40, second.Byte = 9;
    record.Points = {first, second};
    record.Depth = 4.5;
    return tDA5TileRecord{code, WritePointRecord(contents, record)};
  };
  tDA5Tile tile;
  tile.Records = {mark(1, 0, 0, 5), mark(1, 30, 10, 1), mark(2, -20, 40, 7)};
  // An area, a line and a relief tile of the harness's codes 4, 3 and 5.
  const double e = 1000000, n = 2000000;
  // The last corner repeats the first, so the outline is a closed triangle.
  tDA5Steps ring =
      StepsAlong({{e - 500, n - 500}, {e + 500, n - 500}, {e + 500, n + 500}, {e - 500, n - 500}}, 1);
  // Adds a step of no length inside the ring, so the seed also covers a repeated point.
  ring.Steps.insert(ring.Steps.begin() + 1, {0, 0});
  tile.Records.insert(tile.Records.begin(), {4, WriteAreaRecord("A", {ring})});
  tDA5LineDefinitionSpec lines;
  lines.RecordFields = kDA5LineName | kDA5LineValue | kDA5LineNames | kDA5LineNumbers;
  tDA5LineRecord record;
  record.Name = "L";
  record.Value = 5;
  record.Names = {0, 1};
  record.Numbers[0] = 10, record.Numbers[1] = 40;
  record.Steps = StepsAlong({{e - 1500, n}, {e + 1500, n + 30}, {e + 1500, n + 1500}}, 1);
  // The line ends with a step of no length and then a short one that turns back west.
  record.Steps.Steps.push_back({0, 0});
  record.Steps.Steps.push_back({-7, 3});
  tile.Records.push_back({3, WriteLineRecord(lines, record)});
  tDA5PlacedTile relief;
  relief.RasterType = 1;
  relief.Compression = 15;
  relief.Width = relief.Height = 4;
  relief.West = e - 300, relief.East = e + 300, relief.South = n - 300, relief.North = n + 300;
  relief.Low = 500, relief.High = 900;
  // A row holds one sample more than the tile is wide, hence 5 * 4 values for a 4 by 4 tile. The
  // value 700 lies between the Low and High set above.
  relief.Pixels = EncodeBitPackedGrid(std::vector<uint16_t>(5 * 4, 700), 12, 0);
  tile.Records.push_back({5, WritePlacedRasterTile(relief)});
  tDA5Grid grid;
  grid.OriginEasting = 1000000 - 2000, grid.OriginNorthing = 2000000 - 2000;
  grid.CellWidth = grid.CellHeight = 2000;
  grid.Columns = grid.Rows = 2;
  // The cells take copies of the tile, so all its records have to be added before this. The two
  // cells between them start empty, and the second is then replaced by the nested tile.
  grid.Cells = {tile, {}, {}, tile};
  tDA5Tile nested;
  nested.Nested.push_back({1000000 - 2000, 2000000 - 2000, 1000000, 2000000, tile});
  nested.Records = {mark(2, 100, 100, 9)};
  grid.Cells[1] = nested;
  // The same grid is written three times; only the three leading bytes differ.
  for (const auto& [name, prefix] : {std::pair{"flat", std::vector<uint8_t>{1, 120, 0}},
                                     std::pair{"turned", std::vector<uint8_t>{3, 140, 0}},
                                     std::pair{"tilted", std::vector<uint8_t>{2, 120, 1}}}) {
    std::vector<uint8_t> bytes = prefix;
    Append(bytes, WriteTileGrid(grid).Data);
    Put("DA5RendererFuzz", name, bytes);
  }
}

// The address entries, name texts and name records, each behind its
// table-choosing byte.
void AddressSeeds() {
  // Puts the byte that picks the table in front: 0 for address entries, 1 for texts, 2 for name
  // records.
  const auto seed = [](uint8_t table, const tDA5Bytes& bytes) {
    std::vector<uint8_t> out{table};
    Append(out, bytes.Data);
    return out;
  };
  Put("DA5AddressEntriesFuzz", "entries", seed(0, WriteAddressEntries({{0, 1}, {1, 2}, {9, 0}, {0, 9}})));
  Put("DA5AddressEntriesFuzz", "texts", seed(1, WriteTextTable({"7100", "Harbour", ""})));
  tDA5NameRecordSpec none, place;
  // Only the first and fourth names are set. The table below holds one record left at its defaults
  // and then the same place twice, which covers blank and duplicate records.
  place.Names[0] = "Tembra", place.Names[3] = "Valdoria", place.Value = 2;
  Put("DA5AddressEntriesFuzz", "places", seed(2, WriteNameRecordTable({none, place, place})));
}

// The tide target's form: 8 bytes of choices (station, minutes, seconds,
// offset, points), then the tide data.
void TideSeeds() {
  // The minutes go out low byte first, whatever the host's byte order: 12709440 becomes 0x40,
  // 0xEE, 0xC1, 0x00. The fixed bytes after them are the seconds, offset and points.
  const auto put = [](const char* name, const tDA5TideBlock& block, uint8_t station, uint32_t minutes) {
    std::vector<uint8_t> bytes = {station,
                                  uint8_t(minutes),
                                  uint8_t(minutes >> 8),
                                  uint8_t(minutes >> 16),
                                  uint8_t(minutes >> 24),
                                  30,
                                  1,
                                  0};
    Append(bytes, WriteTideBlock(block).Data);
    Put("TideBlockFuzz", name, bytes);
  };
  tDA5TideBlock block;
  tDA5TideStation reference;
  tDA5TideStation subordinate;
  subordinate.Kind = 2;
  subordinate.HighHours = 1;
  subordinate.LowMinutes = -30;
  subordinate.HighFactor = 0.9;
  block.Stations = {reference, subordinate};
  tDA5TideHarmonics harmonics;
  harmonics.Datum = 3.5;
  harmonics.Constituents = {{2.1, 1.2}, {0.5, 1.6}, {0.4, 0.9}, {1.1, 2.4}, {0, 0}, {0.8, 2.1}};
  block.Harmonics = {harmonics};
  block.Years = MakeSimpleYearRecords(2024, 2);
  // Minutes from 1 January 2000 to 1 March 2024: 24 years of 365 days, 6 leap days from 2000 to
  // 2020, and 31 + 29 days for January and February 2024. That makes 8826 days, or 12709440
  // minutes.
  const uint32_t march2024 = (24 * 365 + 6 + 60) * 1440;
  put("reference", block, 0, march2024);
  put("subordinate", block, 1, march2024 + 777);
  // Each put writes the block as it stands, so the order of these changes matters. The years stay
  // cleared for the full-record seed too.
  block.Years.clear();
  put("no-years", block, 0, march2024);
  block.Harmonics[0].Constituents.assign(124, {0.1, 0.2});
  put("full-record", block, 0, march2024);
}

// The current target's form: the tide target's 8 bytes, then tide data
// with current stations of each kind of harmonic record.
void CurrentSeeds() {
  // Lays out the same 8 bytes as the tide seeds, except that the caller chooses the last one, the
  // points byte.
  const auto put = [](const char* name, const tDA5TideBlock& block, uint8_t station, uint32_t minutes,
                      uint8_t points) {
    std::vector<uint8_t> bytes = {station,
                                  uint8_t(minutes),
                                  uint8_t(minutes >> 8),
                                  uint8_t(minutes >> 16),
                                  uint8_t(minutes >> 24),
                                  30,
                                  1,
                                  points};
    Append(bytes, WriteTideBlock(block).Data);
    Put("CurrentTablesFuzz", name, bytes);
  };
  tDA5TideBlock block;
  tDA5CurrentStation reference, subordinate, rotating;
  subordinate.Kind = 0;
  subordinate.Differences[2] = -1;
  subordinate.Differences[7] = 30;
  subordinate.FloodFactor = 0.8;
  // Refers to the second entry of CurrentHarmonics, the one with two components; the list order
  // below must keep to this.
  rotating.Harmonics = 1;
  block.CurrentStations = {reference, subordinate, rotating};
  tDA5CurrentHarmonics axis;
  axis.Datum = 0.1;
  axis.Pairs.assign(37, {0.0, 0.0});
  axis.Pairs[0] = {1.8, 2.0};
  axis.Pairs[3] = {0.2, 3.1};
  // Copied after the axis pairs are filled, so the first 37 pairs match. The resize below keeps
  // them and adds 37 zero pairs for the second component, whose first pair is therefore index 37.
  tDA5CurrentHarmonics vector = axis;
  vector.AxisMode = 2;
  vector.FloodDirection = 40;
  vector.EbbDirection = 220;
  vector.Pairs.resize(74, {0.0, 0.0});
  vector.Pairs[37] = {0.6, 0.5};
  block.CurrentHarmonics = {axis, vector};
  block.Years = MakeSimpleYearRecords(2024, 2);
  const uint32_t march2024 = (24 * 365 + 6 + 60) * 1440;
  put("reference", block, 0, march2024, 0);
  put("subordinate", block, 1, march2024 + 777, 0x80);
  put("two-components", block, 2, march2024, 0);
  // Changes the first harmonic record only and drops the years. The three seeds above are already
  // written and keep the earlier state.
  block.CurrentHarmonics[0].Kind = 1;
  block.Years.clear();
  put("signed-root", block, 0, march2024, 0x7F);
}

// The search tables and the records behind them, each behind its
// section-choosing byte.
void SearchTableSeeds() {
  const tDA5FileSpec contents = MakeSmallSearchLibrary();
  for (const auto& [name, selector, section] :
       {std::tuple{"tables", uint8_t(0), kSearchTables}, std::tuple{"records", uint8_t(1), kStreetIndex}}) {
    // Only the bytes of one section follow the selector, not a whole chart file, so selector and
    // section must stay paired as in the list above.
    std::vector<uint8_t> bytes{selector};
    Append(bytes, contents.Sections[section].Data);
    Put("SearchTablesFuzz", name, bytes);
  }
}

// A street index, and a road library's sections, behind their mode byte.
void StreetSeeds() {
  std::vector<uint8_t> index{0};
  // Mode 0 takes a complete street index file, while the modes below take single sections of a
  // road library.
  Append(index, WriteStreetIndexFile(SmallStreetIndex()));
  Put("StreetsFuzz", "index", index);
  const tDA5FileSpec contents = MakeRoadLibrary(SmallRoadLibrary());
  for (const auto& [name, selector, section] :
       {std::tuple{"entries", uint8_t(1), kStreetIndex}, std::tuple{"places", uint8_t(2), kNameRecords},
        std::tuple{"addresses", uint8_t(3), kAddressEntries}}) {
    std::vector<uint8_t> bytes{selector};
    Append(bytes, contents.Sections[section].Data);
    Put("StreetsFuzz", name, bytes);
  }
}

// A road library with highway exits: its exit index, its road-name section
// with the exit records, its named records.
void HighwayExitSeeds() {
  tDA5RoadLibraryContents library = SmallExitLibrary();
  // Has to come before MakeRoadLibrary, which builds the sections from these contents. One county
  // is given with the word "County" and one without.
  library.Places = {{{"Austin", "", "Travis", "TX"}}, {{"Tulsa", "", "Tulsa County", "OK"}}};
  const tDA5FileSpec contents = MakeRoadLibrary(library);
  for (const auto& [name, selector, section] :
       {std::tuple{"index", uint8_t(0), kExitIndex}, std::tuple{"exits", uint8_t(1), kStreetIndex},
        std::tuple{"records", uint8_t(2), kNameRecords}}) {
    std::vector<uint8_t> bytes{selector};
    Append(bytes, contents.Sections[section].Data);
    Put("HighwayExitsFuzz", name, bytes);
  }
}

int main(int argc, char** argv) {
  // A wrong call ends with 2, which keeps it apart from the 1 returned for a failed write.
  if (argc != 2) {
    std::fprintf(stderr, "usage: da5seeds <corpus folder>\n");
    return 2;
  }
  gCorpus = argv[1];
  RendererSeeds();
  CurrentSeeds();
  TideSeeds();
  AddressSeeds();
  SearchTableSeeds();
  StreetSeeds();
  HighwayExitSeeds();
  for (int version : {3, 5, 6, 12}) {
    tDA5FileSpec contents = MakeSmallLibrary(static_cast<uint16_t>(version));
    // Version 6 alone gets a nonzero word here; the other three versions carry 0.
    contents.CheckedWord = version == 6 ? 999 : 0;
    std::string name(1, 'v');  // appended: "v" + ... is a false overlap for GCC 12 at -O3
    name += std::to_string(version);
    Put("DA5ContainerFuzz", name, WriteDA5File(contents));
  }
  tDA5Layout8 layout;
  // These flags go into the definitions and also into the line and area features below. The two
  // must agree, since the flags tell which parts a stored point has.
  layout.Flags = 0x1 | 0x2 | 0x20;
  layout.Multiplier = 10;
  const tDA5Definition line = MakeLineDefinition("Contour", layout);
  std::vector<tDA5StoredPoint> points(3);
  points[0] = {100, 200, 1.5};
  // The shape is set after the point, because assigning the braced list replaces the whole point,
  // shape included.
  points[0].Shape = {4, 1, {1, 2}};
  points[1] = {1, -2, 2};
  points[1].Shape = {1, 0, {1, 2, 3, 4}};
  points[2] = {3, 0, 2.5};
  Put("DA5AttributesFuzz", "line",
      Attributes(1, 12, line.Attributes, WriteLineFeature("10 m", layout.Flags, points)));
  const tDA5Definition point = MakePointDefinition("Buoy", 5);
  Put("DA5AttributesFuzz", "point", Attributes(0, 11, point.Attributes, WritePointFeature("B1", 10, 20)));
  tDA5Bytes area;
  WriteAttributeWords(area, 0x1 | 0x4 | 0x8, 0x4);
  WritePointLayout(area, layout);
  tDA5Bytes ring;
  ring.ChartString("Bay").Compact(1);
  WritePointList(ring, layout.Flags, points, true).Fixed88(2.5);
  Put("DA5AttributesFuzz", "area", Attributes(2, 11, area, ring));
  tDA5Bytes raster;
  WriteAttributeWords(raster, 0x8 | 0x800 | 0x1000, 0x8).I16(4).I16(2);
  tDA5Bytes tile;
  // Each run of bytes is led by its length, so the 8 and the 10 must match their loops. The first
  // run has one byte for each cell of the 4 by 2 tile.
  tile.I16(4).I16(2).U32(8);
  for (int i = 0; i < 8; ++i) tile.U8(i);
  tile.U32(10);
  for (int i = 0; i < 10; ++i) tile.U8(i);
  Put("DA5AttributesFuzz", "raster", Attributes(3, 12, raster, tile));

  tDA5Bytes records;
  records.ChartString("Name").Compact(2).U32(1).U32(2).Compact(2).Point(1, 2).Point(3, 4);
  // Holds each value from 0 to 15 once, followed by the record data. In that data each Compact(2)
  // is followed by two items, first numbers and then points.
  std::vector<uint8_t> script = {2, 4, 5, 9, 10, 12, 13, 3, 0, 1, 6, 7, 8, 11, 14, 15};
  Append(script, records.Data);
  Put("DA5RecordReadersFuzz", "mixed", script);
  // The tables of the demo library, each with its selector byte (table,
  // then version 12).
  const tDA5FileSpec demo = MakeDemoLibrary();
  const eDA5Section tables[] = {kSymbolSets, kIcons, kFeatureDefinitions, kBlocks};
  const char* tableNames[] = {"symbols", "icons", "definitions", "blocks"};
  const tDA5FileSpec small = MakeSmallLibrary(12);
  for (int t = 0; t < 4; ++t) {
    // The demo's blocks carry its tiles; the small library's are enough.
    const tDA5Bytes& table = (t == 3 ? small : demo).Sections[tables[t]];
    // The shift binds before the or, so this is t | 12, giving 12 to 15. The table number has two
    // bits, which is enough for these four tables.
    std::vector<uint8_t> seed = {uint8_t(t | 3 << 2)};
    Append(seed, table.Data);
    Put("DA5TablesFuzz", tableNames[t], seed);
  }
  // One small tile of each type: selector, width, height, mask split.
  auto tileSeed = [](uint8_t selector, int side, const std::vector<uint8_t>& pixels,
                     const std::vector<uint8_t>& mask) {
    // Sides are read modulo 640, less 64.
    std::vector<uint8_t> seed = {selector, uint8_t(side + 64), 0, uint8_t(side + 64), 0, 0};
    Append(seed, pixels);
    // The pixels' share of the data in 256ths, rounded down, plus one: 60 pixel and 4 mask bytes
    // give 240 + 1 = 241, and 64 * 241 / 256 is 60 again. The mask must be more than a 256th of
    // the data, or the result no longer fits the byte. Without a mask the byte is 255.
    seed[5] = uint8_t(mask.empty() ? 255 : pixels.size() * 256 / (pixels.size() + mask.size()) + 1);
    Append(seed, mask);
    return seed;
  };
  std::vector<uint8_t> rgb, rgba;
  std::vector<uint16_t> samples;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      rgb.insert(rgb.end(), {uint8_t(x * 16), uint8_t(y * 16), 90});
      rgba.insert(rgba.end(), {uint8_t(x * 16), uint8_t(y * 16), 90, 255});
    }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x <= 16; ++x) samples.push_back(uint16_t(400 + 4 * x + 8 * (y % 3)));
  Put("RasterTileFuzz", "jpeg2000", tileSeed(0, 16, EncodeJ2k(rgb, 16, 16), {}));
  Put("RasterTileFuzz", "dxt1", tileSeed(1, 16, EncodeDxt1(rgba, 16, 16), {}));
  Put("RasterTileFuzz", "grid15",
      tileSeed(2 | 4, 16, EncodeBitPackedGrid(samples, 12, 0), EncodeMaskRuns({{3, 20}, {40, 9}})));
  Put("RasterTileFuzz", "grid240", tileSeed(3, 16, EncodeCompressedGrid(samples, 16, 16, 2), {}));

  // The hex escape ends at the "n", which is no hex digit; a letter from a to f there would be
  // read as part of it. The text mixes both line endings, leading spaces, an empty line and a last
  // line without an ending.
  const std::string text = "\x28name,lat,lon\r\n  Harbour,1.5,2.5\n\nLast line";
  Put("TextLineFuzz", "csv", std::vector<uint8_t>(text.begin(), text.end()));
  return gFailed ? 1 : 0;
}
