#include "da5/DA5DemoLibrary.h"

#include <cmath>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5TileWriter.h"

namespace {

constexpr uint16_t kVersion = 12;
constexpr int kTileSide = 128;
// Mercator metres on the 6356752.3142 m sphere: the simulator's start
// (4306726, -10633420) and the tour's centre (4344178, -10614701) inside.
constexpr int32_t kWest = -10660000, kEast = -10590000, kSouth = 4280000, kNorth = 4370000;

std::vector<uint8_t> IconPixels(int side, uint8_t colour, int shape) {
  std::vector<uint8_t> pixels(size_t(side * side), 0);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int dx = 2 * x - side + 1, dy = 2 * y - side + 1;
      const bool inside = shape == 0 ? dx * dx + dy * dy <= side * side : std::abs(dx) + std::abs(dy) <= side;
      if (inside) pixels[size_t(y * side + x)] = colour;
    }
  return pixels;
}

// The shore picture of the photo tiles: water, sand and woods.
void ShoreColour(int x, int y, uint8_t* rgb) {
  const double shore = 64 + 20 * std::sin(y / 11.0) + 8 * std::cos(y / 5.0);
  const double d = x - shore;
  if (d < 0) {
    rgb[0] = 20, rgb[1] = uint8_t(70 + y / 4), rgb[2] = uint8_t(150 + (x * 3) % 40);
  } else if (d < 6) {
    rgb[0] = 210, rgb[1] = 190, rgb[2] = 120;
  } else {
    rgb[0] = uint8_t(40 + (x * y) % 30), rgb[1] = uint8_t(120 + (x + y) % 50), rgb[2] = 40;
  }
}

// Relief samples: a lake floor rising to the shore, steps fit a byte.
std::vector<uint16_t> ReliefSamples(int width, int height, int unit) {
  std::vector<uint16_t> samples;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x <= width; ++x) {
      const double h = 600 + 2.5 * x + 60 * std::sin(y / 9.0) * std::cos(x / 13.0);
      samples.push_back(uint16_t(int(h / unit) * unit));
    }
  return samples;
}

tDA5Bytes Tiles(tDA5DemoContents& contents) {
  tDA5Bytes data;
  auto add = [&](tDA5RasterTile tile) {
    contents.Tiles.push_back({tile.Compression, int32_t(data.Size()), tile.Width, tile.Height});
    data.Append(WriteRasterTile(tile));
  };
  std::vector<uint8_t> rgb(size_t(kTileSide * kTileSide * 3)), rgba(size_t(kTileSide * kTileSide * 4));
  for (int i = 0; i < kTileSide * kTileSide; ++i) {
    ShoreColour(i % kTileSide, i / kTileSide, &rgb[size_t(i) * 3]);
    for (int c = 0; c < 3; ++c) rgba[size_t(i) * 4 + size_t(c)] = rgb[size_t(i) * 3 + size_t(c)];
    rgba[size_t(i) * 4 + 3] = 255;
  }
  add({kTileJpeg2000, kTileSide, kTileSide, EncodeJ2k(rgb, kTileSide, kTileSide), {}});
  add({kTileDxt1, kTileSide, kTileSide, EncodeDxt1(rgba, kTileSide, kTileSide), {}});
  add({kTileBitPackedGrid, kTileSide, kTileSide,
       EncodeBitPackedGrid(ReliefSamples(kTileSide, kTileSide, 1), 12, 0),
       EncodeMaskRuns({{0, 40}, {kTileSide - 40, 30}, {200, 127}})});
  add({kTileCompressedGrid,
       kTileSide,
       kTileSide,
       EncodeCompressedGrid(ReliefSamples(kTileSide, kTileSide, 4), kTileSide, kTileSide, 2),
       {}});
  return data;
}

tDA5Definition AreaDefinition(const std::string& name) {
  tDA5Definition definition;
  definition.Kind = 3;
  definition.Name = name;
  definition.SecondName = name + " areas";
  definition.FirstScale = 500000;
  WriteAttributeWords(definition.Attributes, 0x1 | 0x4, 0);
  return definition;
}

tDA5Definition ReliefDefinition() {
  tDA5Definition definition;
  definition.Kind = 7;
  definition.Name = "Lake floor";
  definition.FirstScale = 20000;
  WriteAttributeWords(definition.Attributes, 0x800 | 0x80, 0x1);
  definition.Attributes.U8(2);
  return definition;
}

}  // namespace

tDA5FileSpec MakeDemoLibrary(tDA5DemoContents* contents) {
  tDA5DemoContents local;
  tDA5DemoContents& made = contents ? *contents : local;
  made = {};
  tDA5FileSpec spec;
  spec.Version = kVersion;
  spec.Name = "Tembra demo";
  spec.SecondName = "Lake charts";
  spec.ThirdName = "2026~1~1";
  spec.West = kWest, spec.South = kSouth, spec.East = kEast, spec.North = kNorth;
  spec.LibraryOrder = 50;
  spec.Sections[kSymbolSets] = WriteSymbolSetTable({{320, 240, 1, 64}, {800, 480, 1, 64}, {800, 480, 2, 64}});

  struct tIcon {
    const char* Name;
    uint8_t Colour;
    int Shape;
  };
  const tIcon icons[] = {{"BUOY_RED", 4, 0}, {"BUOY_GREEN", 2, 0}, {"MARINA", 12, 1},
                         {"ANCHOR", 9, 1},   {"LIGHT", 14, 0},     {"FILL_TESTS", 1, 1}};
  std::vector<tDA5TableEntry8> iconEntries;
  for (const tIcon& icon : icons) {
    made.Icons.emplace_back(icon.Name);
    iconEntries.push_back({icon.Name,
                           {WriteIconImage(0x80, 8, 8, 4, 4, IconPixels(8, icon.Colour, icon.Shape)),
                            WriteIconImage(0x80, 12, 12, 6, 6, IconPixels(12, icon.Colour, icon.Shape))}});
  }
  spec.Sections[kIcons] = WriteIndexedTable(kVersion, 0, iconEntries);

  tDA5Layout8 contour;
  contour.Flags = 0x1 | 0x2 | 0x20;
  contour.Multiplier = 10;
  std::vector<tDA5Definition> definitions = {
      MakePointDefinition("Marina", 10),
      MakeLineDefinition("Depth contour", contour),
      AreaDefinition("Lake"),
      MakeRasterDefinition(kVersion, "Shore photo", 2000, 40000, 0),
      MakeRasterDefinition(kVersion, "CoastTexture500", 0, 800, 0),
      ReliefDefinition(),
  };
  made.RasterDefinition = 3;
  std::vector<tDA5TableEntry8> definitionEntries;
  for (const tDA5Definition& definition : definitions) {
    made.Definitions.push_back(definition.Name);
    const tDA5Bytes record = WriteFeatureDefinition(kVersion, definition);
    definitionEntries.push_back({definition.Name, {record, record}});
  }
  spec.Sections[kFeatureDefinitions] = WriteIndexedTable(kVersion, 0, definitionEntries);

  tDA5BlockSpec block;
  block.Flags = 1;
  block.West = kWest, block.South = kSouth, block.East = kEast, block.North = kNorth;
  block.Name = "Lake";
  block.Points = {{kWest, kSouth}, {kEast, kSouth}, {kEast, kNorth}, {kWest, kNorth}};
  block.Parts.resize(2);
  block.Parts[0].LayerKinds = {{400, 3}};
  block.Parts[1].Values[0] = 1000;
  block.Parts[1].LayerKinds = {{400, 3}, {401, 2}, {402, 1}};
  block.Data = Tiles(made);
  tDA5BlockSpec outline = block;
  outline.Kind = 2;
  outline.Name = "Outline";
  outline.Data = {};
  outline.Parts[1].LayerKinds = {{403, 1}};
  spec.Sections[kBlocks] = WriteBlockTable(kVersion, {block, outline});

  spec.Sections[kStreetIndex] = WriteStreetIndex({0, 4});
  tDA5SearchTable marinas;
  marinas.Category = "Marinas";
  marinas.SecondText = "Harbours";
  marinas.FeatureNumbers = {0};
  marinas.ItemCount = 2;
  marinas.Items.U32(1).U32(2);
  tDA5SearchTable all;
  all.Category = "Search All";
  all.FeatureNumbers = {0};
  all.ItemCount = 1;
  all.Items.U32(1);
  spec.Sections[kSearchTables] = WriteSearchTables({marinas, all});
  tDA5NameRecordSpec unnamed;
  tDA5NameRecordSpec pier;
  pier.Names[0] = "North pier";
  pier.Value = 1;
  tDA5NameRecordSpec ramp;
  ramp.Names[0] = "Boat ramp";
  ramp.Value = 2;
  spec.Sections[kNameRecords] = WriteNameRecordTable({unnamed, pier, ramp});
  spec.Sections[kNameTexts] = WriteTextTable({"Tembra Marina", "Keystone Point", "Shell Cove"});
  spec.Sections[kSecondTexts] = WriteTextTable({"Fuel", "Launch"});
  spec.Absent[kExtra] = true;
  spec.Absent[kStations] = true;
  spec.Sections[kNotices] = tDA5Bytes().Compact(0);
  return spec;
}

std::vector<uint8_t> WriteDemoLibrary(tDA5DemoContents* contents) {
  return WriteDA5File(MakeDemoLibrary(contents));
}
