// Writes the seed corpus of the component fuzz target into
// <folder>/OrvaneComponentFuzz/. Each seed is a five-byte prefix (options,
// two text ids) and a component written by the writer. The chart set
// target's seeds (<folder>/ChartSetFuzz/) are a flags byte and a main
// component (both with seeds whose files hold a run of zeros of many
// megabytes, given by a nibble of their options and the u24 where it goes:
// a cell list longer than the cell numbers reach, a station table past
// 64 MB); the object target's (<folder>/OrvaneObjectsFuzz/) two option
// bytes and a cell's object area; the attribute target's
// (<folder>/OrvaneAttributesFuzz/) a feature's class, presence pair, band and
// unit, then its block; the search target's (<folder>/OrvaneSearchFuzz/)
// four option bytes and an object area behind the search head.

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "orvane/OrvaneAttributes.h"
#include "orvane/OrvaneSearchHead.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"

namespace {

orvane::tTextBlock Block(uint8_t encoding, uint16_t firstId, int ranges) {
  orvane::tTextBlock block;
  block.Encoding = encoding;
  for (int r = 0; r < ranges; ++r) {
    const auto first = static_cast<uint16_t>(firstId + r * 4);
    block.Ranges.push_back({first,
                            static_cast<uint16_t>(first + 3),
                            {{first, "Harbour"}, {static_cast<uint16_t>(first + 2), "North Pier"}}});
  }
  return block;
}

// The targets' runs of zeros come in units of 8 MB.
constexpr uint32_t kGapUnit = 8u << 20;

// The u24 where a run of gap zeros begins in file, then file's bytes less
// the run: how a seed carries a file of many megabytes.
std::vector<uint8_t> WithoutGap(const std::vector<uint8_t>& file, uint32_t at, uint32_t gap) {
  std::vector<uint8_t> seed = {static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8),
                               static_cast<uint8_t>(at >> 16)};
  seed.insert(seed.end(), file.begin(), file.begin() + at);
  seed.insert(seed.end(), file.begin() + at + gap, file.end());
  return seed;
}

// A component whose cell list runs over gap zeros: its first position leads
// to its one cell header, every other is 0. Far more cells than the cell
// numbers reach.
std::vector<uint8_t> LongCellList(uint32_t gap, uint32_t& zerosAt) {
  orvane::tComponent one;
  one.Cells = {{-100000, 5000000, 100000, 5200000, 4, 4, 0, 0, 0}};
  one.WithTextTable = false;
  orvane::tLayout layout;
  const std::vector<uint8_t> written = orvane::WriteComponent(one, &layout);
  const uint32_t listTag = layout.CellList - 3;  // a u16 tag and a one-byte length
  orvane::tBytes b;
  b.Raw(std::vector<uint8_t>(written.begin(), written.begin() + listTag));
  const uint32_t length = 4 + gap + 4;
  const uint32_t header = listTag + 6 + length;
  std::vector<uint8_t> list(length, 0);
  for (int i = 0; i < 4; ++i) list[static_cast<size_t>(i)] = static_cast<uint8_t>(header >> (8 * i));
  orvane::WriteRecord(b, 4, list, {.LengthWidth = 4});
  zerosAt = listTag + 6 + 4;
  const auto cell = written.begin() + layout.CellHeaders[0];
  b.Raw(std::vector<uint8_t>(cell, cell + 55));
  orvane::WriteLink(b, orvane::kLinkEnd);
  return b.Data;
}

std::vector<uint8_t> Seed(uint8_t options, uint16_t id1, uint16_t id2, const orvane::tComponent& c) {
  std::vector<uint8_t> seed = {options, static_cast<uint8_t>(id1), static_cast<uint8_t>(id1 >> 8),
                               static_cast<uint8_t>(id2), static_cast<uint8_t>(id2 >> 8)};
  const std::vector<uint8_t> bytes = orvane::WriteComponent(c);
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  return seed;
}

// A cell's objects for the object fuzz target: groups of both kinds, every
// feature code, runs of every opcode form across batches.
std::vector<orvane::tObject> SeedObjects() {
  using namespace orvane;
  auto run = [](uint16_t x, uint16_t y, int points, int step) {
    tRun r;
    r.X = x;
    r.Y = y;
    for (int i = 1; i <= points; ++i) r.Points.push_back({x + i * step, y + (i % 5) * step - (i % 3) * 90});
    return r;
  };
  tObject depth;
  depth.Class = 38;
  depth.Value1 = 55;
  depth.Value2 = 100;
  depth.Unit = 1;
  depth.Triples = {{38, 0x80000000u, 0}, {7, 1, 2}};
  tFeature area;
  area.Code = 24;
  area.Class = 38;
  area.Box[2] = area.Box[3] = 4000;
  area.Attributes = {1, 2};
  tRun second = run(300, 300, 5, 200);
  second.Continues = true;
  tRun third = run(10, 10, 70, 3);
  third.Flag30 = true;
  area.Runs = {run(100, 100, 20, 9), second, third};
  depth.Features = {area};

  tObject buoy;
  buoy.Class = 56;
  tFeature point;
  point.Code = 44;
  point.Class = 14;
  point.Scaled = 0xC005;
  point.Point[0] = 1060000;
  point.Point[1] = 2060000;
  tFeature cluster;
  cluster.Code = 45;
  cluster.Class = 129;
  cluster.Origin[0] = 1055000;
  cluster.Origin[1] = 2055000;
  cluster.Size[0] = cluster.Size[1] = 2000;
  for (uint16_t dx : {10, 500, 1900}) {
    tFeatureEntry e;
    e.Dx = dx;
    e.Dy = static_cast<uint16_t>(dx / 2);
    e.Scaled = 0x3FFF;
    cluster.Entries.push_back(e);
  }
  tFeature group;
  group.Code = 19;
  group.GroupGrid = false;
  group.GroupBox[0] = 1000000;
  group.GroupBox[1] = 2000000;
  group.GroupBox[2] = 1100000;
  group.GroupBox[3] = 2100000;
  group.Members = {point, cluster};
  tFeature text;
  text.Code = 54;
  text.Class = 75;
  text.Rest = {'P', 'i', 'e', 'r'};
  buoy.Features = {group, text};

  tObject coast;
  coast.Class = 121;
  tFeature lines;
  lines.Code = 25;
  lines.Class = 30;
  lines.Box[2] = lines.Box[3] = 60000;
  for (int i = 0; i < 2; ++i) {
    tFeatureEntry e;
    e.Band = static_cast<uint8_t>(0x25 + i);
    e.Runs = {run(static_cast<uint16_t>(1000 + i), 2000, 40, 130)};
    e.SecondRuns = {run(5, 5, 2, 1)};
    lines.Entries.push_back(e);
  }
  tFeature gridGroup;
  gridGroup.Code = 19;
  gridGroup.Box[2] = gridGroup.Box[3] = 100;
  tFeature soundings;
  soundings.Code = 41;
  soundings.Origin[0] = 1000000;
  soundings.Origin[1] = 2000000;
  soundings.Size[0] = soundings.Size[1] = 100;
  soundings.Entries = {tFeatureEntry{}};
  gridGroup.Members = {soundings};
  coast.Features = {lines, gridGroup};

  tObject grouped;
  grouped.Group = true;
  grouped.Box[0] = 1000000;
  grouped.Box[1] = 2000000;
  grouped.Box[2] = 1100000;
  grouped.Box[3] = 2100000;
  grouped.Members = {buoy, coast};
  return {depth, grouped, depth};
}

// The attribute target's seed: class, presence pair, band, unit, block.
std::vector<uint8_t> AttributeSeed(uint8_t featureClass, int8_t low, int8_t high, uint8_t unit,
                                   std::vector<orvane::tAttribute> values) {
  const orvane::tAttributeBlock block = orvane::EncodeAttributes(featureClass, std::move(values));
  std::vector<uint8_t> seed = {featureClass};
  for (uint32_t word : {block.First, block.Second})
    for (int i = 0; i < 4; ++i) seed.push_back(static_cast<uint8_t>(word >> (8 * i)));
  seed.push_back(static_cast<uint8_t>(low));
  seed.push_back(static_cast<uint8_t>(high));
  seed.push_back(unit);
  seed.insert(seed.end(), block.Bytes.begin(), block.Bytes.end());
  return seed;
}

std::vector<uint8_t> ObjectSeed(uint8_t options, uint8_t shift) {
  const orvane::tCell cell = {1000000, 2000000, 1200000, 2200000, 4, 4, 0, 0, 0};
  orvane::tBytes out;
  out.Raw(orvane::WriteCellHead(cell));
  const uint32_t head = out.Size();
  orvane::WriteObjectArea(out, SeedObjects());
  std::vector<uint8_t> seed = {options, shift};
  seed.insert(seed.end(), out.Data.begin() + head, out.Data.end());
  return seed;
}

// The search target's objects: an area with an island, degenerate rings
// (two points, one point, a ring of one repeated point), lines, points of
// every mark, and lights and pictures whose names and paths are long
// texts of the head's table.
std::vector<uint8_t> SearchSeed(uint8_t options, uint8_t wanted, uint8_t x, uint8_t y) {
  using namespace orvane;
  auto line = [](uint8_t cls, std::vector<tRunPoint> points) {
    tFeature f;
    f.Code = 24;
    f.Class = cls;
    f.Box[2] = f.Box[3] = 20000;
    tRun r;
    r.X = static_cast<uint16_t>(points[0].X);
    r.Y = static_cast<uint16_t>(points[0].Y);
    points.erase(points.begin());
    r.Points = std::move(points);
    f.Runs = {r};
    return f;
  };
  constexpr uint8_t kArea = 6, kLine = 5, kPoint = 4;
  tFeature water = line(kArea, {{8000, 8000}, {12000, 8000}, {12000, 12000}, {8000, 12000}, {8000, 8000}});
  tRun island;
  island.X = 9500;
  island.Y = 9500;
  island.Points = {{10500, 9500}, {10500, 10500}, {9500, 10500}, {9500, 9500}};
  water.Runs.push_back(island);
  tRun twoPoints;
  twoPoints.X = 7000;
  twoPoints.Y = 7000;
  twoPoints.Points = {{7100, 7000}};
  water.Runs.push_back(twoPoints);
  tObject areas;
  areas.Class = 20;
  areas.Features = {
      water, line(kArea, {{5000, 5000}, {5000, 5000}}), line(kArea, {{6000, 6000}, {6400, 6000}}),
      line(kArea, {{14000, 10000}, {15000, 11000}, {14000, 12000}, {13000, 11000}, {14000, 10000}})};
  tObject lines;
  lines.Class = 20;
  for (int i = 0; i < 12; ++i)
    lines.Features.push_back(line(kLine, {{static_cast<int32_t>(9000 + 150 * i), 7000}, {10000, 13000}}));
  lines.Features.push_back(line(kLine, {{10000, 10000}, {10000, 10000}}));  // zero length
  tObject points;
  points.Class = 20;
  for (int code : {40, 44, 40, 44}) {
    tFeature p;
    p.Code = code;
    p.Class = kPoint;
    p.Point[0] = 1100000 + code * 50;
    p.Point[1] = 2100000 - code * 30;
    points.Features.push_back(p);
  }
  // A light with a long characteristic, a light with a long name, and a
  // picture whose name and path are long.
  constexpr uint8_t kLights = 71, kPicture = 215;
  tObject labels;
  labels.Class = 56;
  const tAttributeBlock light =
      EncodeAttributes(kLights, {Number(152, 102), Number(109, 100), Number(110, 45)});
  const tAttributeBlock picture =
      EncodeAttributes(kPicture, {Number(109, 100), Number(214, 101), Number(213, 2147483647)});
  const tAttributeBlock slashes =
      EncodeAttributes(kPicture, {Number(109, 200), Number(214, 201), Number(213, -1)});
  labels.Triples = {{kLights, light.First, light.Second}, {kPicture, picture.First, picture.Second}};
  for (const auto& [cls, block] :
       {std::pair{kLights, light}, std::pair{kPicture, picture}, std::pair{kPicture, slashes}}) {
    tFeature f;
    f.Code = 40;
    f.Class = cls;
    f.Attributes = block.Bytes;
    f.Point[0] = 1101000;
    f.Point[1] = 2101000;
    labels.Features.push_back(f);
  }

  tBytes out;
  out.Raw(WriteSearchFuzzHead());
  const uint32_t head = out.Size();
  WriteObjectArea(out, {areas, lines, points, labels});
  std::vector<uint8_t> seed = {options, wanted, x, y};
  seed.insert(seed.end(), out.Data.begin() + head, out.Data.end());
  return seed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvaneseeds <corpus folder>\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/OrvaneComponentFuzz/";
  std::filesystem::create_directories(folder);

  orvane::tComponent cells;
  cells.Cells = {{-100000, 5000000, 100000, 5200000, 4, 4, 0, 0, 0},
                 {20000000, -300000, -20000000, 300000, 1, 1, 0, 0, 0}};
  cells.TextBlocks = {Block(0, 9, 3)};

  orvane::tComponent resident = cells;
  resident.Mode = 1;

  orvane::tComponent blocks;
  blocks.TextBlocks = {Block(0, 9, 2), Block(1, 40, 2)};
  blocks.WithIndex = true;
  blocks.Index = {7, 8, 9};

  orvane::tComponent seeking = blocks;
  seeking.SeekToHeader = true;
  seeking.HeaderLength = 127;
  seeking.Mode = 5;

  uint32_t zerosAt = 0;
  const std::vector<uint8_t> longList = LongCellList(kGapUnit, zerosAt);
  std::vector<uint8_t> longListSeed = {1 << 4, 9, 0, 11, 0};
  const std::vector<uint8_t> longListFile = WithoutGap(longList, zerosAt, kGapUnit);
  longListSeed.insert(longListSeed.end(), longListFile.begin(), longListFile.end());

  const std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
      {"cells", Seed(0, 9, 11, cells)},    {"resident", Seed(1, 13, 9, resident)},
      {"blocks", Seed(2, 41, 12, blocks)}, {"seeking", Seed(0, 9, 47, seeking)},
      {"long-cell-list", longListSeed},
  };
  for (const auto& [name, bytes] : seeds)
    if (!orvane::WriteFile(folder + name, bytes)) return 1;

  const std::string sets = std::string(argv[1]) + "/ChartSetFuzz/";
  std::filesystem::create_directories(sets);
  const auto setSeed = [](uint8_t flags, const orvane::tComponent& c) {
    std::vector<uint8_t> seed = {flags};
    const std::vector<uint8_t> bytes = orvane::WriteComponent(c);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
  };
  // Options: bits 0-2 the flags' row, bit 3 the ".bp2" and ".bp3" too,
  // bits 4-7 the run of zeros.
  const auto gapSeed = [](uint8_t options, const std::vector<uint8_t>& file, uint32_t at, uint32_t gap) {
    std::vector<uint8_t> seed = {static_cast<uint8_t>(options | (gap / kGapUnit) << 4)};
    const std::vector<uint8_t> rest = WithoutGap(file, at, gap);
    seed.insert(seed.end(), rest.begin(), rest.end());
    return seed;
  };
  // The demo stations past 72 MB of the chart.
  const uint32_t deepGap = 9 * kGapUnit;
  const orvane::tStationComponent stations = orvane::DemoStations();
  const std::vector<uint8_t> near = orvane::WriteChartWithStations(cells, stations);
  const auto nearCells = static_cast<uint32_t>(near.size() - orvane::WriteStationComponent(stations).size() +
                                               orvane::kStationBase);
  std::vector<uint8_t> sideFiles = {0 | 8};
  const std::vector<uint8_t> stationFile = orvane::WriteStationFile(stations);
  sideFiles.insert(sideFiles.end(), stationFile.begin(), stationFile.end());

  const std::vector<std::pair<std::string, std::vector<uint8_t>>> setSeeds = {
      {"host", setSeed(0, cells)},         // flags 127
      {"resident", setSeed(2, resident)},  // the cells alone
      {"stations", setSeed(3, blocks)},    // cells and the kind-3 index
      {"deep-stations",
       gapSeed(3, orvane::WriteChartWithStations(cells, stations, deepGap), nearCells, deepGap)},
      {"side-files", sideFiles},                                    // flags 127, ".bp2" and ".bp3"
      {"long-cell-list", gapSeed(2, longList, zerosAt, kGapUnit)},  // the cells alone
  };
  for (const auto& [name, bytes] : setSeeds)
    if (!orvane::WriteFile(sets + name, bytes)) return 1;

  const std::string objects = std::string(argv[1]) + "/OrvaneObjectsFuzz/";
  std::filesystem::create_directories(objects);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> objectSeeds = {
      {"world", ObjectSeed(0, 2)},
      {"box", ObjectSeed(1, 6)},
      {"dateline", ObjectSeed(6, 0)},
  };
  for (const auto& [name, bytes] : objectSeeds)
    if (!orvane::WriteFile(objects + name, bytes)) return 1;

  const std::string attributes = std::string(argv[1]) + "/OrvaneAttributesFuzz/";
  std::filesystem::create_directories(attributes);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> attributeSeeds = {
      {"light", AttributeSeed(71, 0, 0, 2,
                              {orvane::Number(191, 7), orvane::Text(80, "20240101"), orvane::List(72, {1, 3}),
                               orvane::Number(109, 300), orvane::Number(122, 4500), orvane::Unknown(131)})},
      {"gennav", AttributeSeed(205, 2, 4, 3,
                               {orvane::Number(191, 1), orvane::Number(199, 2), orvane::Text(212, "16"),
                                orvane::Number(85, 123), orvane::Number(143, -5), orvane::Number(140, 9),
                                orvane::Number(215, -3), orvane::Number(170, 8), orvane::Number(155, 6),
                                orvane::Levels(164, {{1, 2, 3, 4}, {0, 0, 0, 0, true}, {5, 6, 7, 8}}),
                                orvane::Number(193, 5)})},
      {"depth", AttributeSeed(41, 15, 15, 4, {orvane::Number(82, 35), orvane::Number(83, 100)})},
  };
  for (const auto& [name, bytes] : attributeSeeds)
    if (!orvane::WriteFile(attributes + name, bytes)) return 1;

  const std::string search = std::string(argv[1]) + "/OrvaneSearchFuzz/";
  std::filesystem::create_directories(search);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> searchSeeds = {
      {"distance", SearchSeed(0x04 | 0x30, 0, 128, 128)},              // world, with distance, both marks
      {"screen", SearchSeed(0x08 | 0x04 | 0x10 | 0x80, 0, 128, 140)},  // screen mode, zoom shift 16
      {"enclosing", SearchSeed(0x01 | 0x02 | 0x10, 0, 108, 108)},      // no distance, view-clipped reader
      {"wanted", SearchSeed(0x04 | 0x40, 5, 120, 90)},                 // one class, the absolute flag
  };
  for (const auto& [name, bytes] : searchSeeds)
    if (!orvane::WriteFile(search + name, bytes)) return 1;
  return 0;
}
