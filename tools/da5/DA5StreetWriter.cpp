/*
 * Writes a standalone street index file of nested state, city and road tables, and chart libraries
 * whose street index section holds road features, exits and the names that refer to them. The
 * index file is written front to back, with zero offsets that are patched once their targets are
 * reached and the long texts at the end. A library is built twice, because its offsets need the
 * start of the street index section, which the first layout yields. Two of the functions at the
 * end supply small library contents, and one supplies a small set of states.
 */
#include "da5/DA5StreetWriter.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kIndexVersion = "V1.2.0";

// The 6 is the length of kIndexVersion and has to change with it. The table offset has a fixed
// width, so StreetIndexTableOffset can measure the header with an offset of 0.
tDA5Bytes IndexHeader(uint32_t tableOffset, const std::string& region) {
  tDA5Bytes bytes;
  bytes.U32(tableOffset).CompactUInt16(6).Raw(kIndexVersion).ChartString(region);
  return bytes;
}

// The texts longer than eight units, written after the tables; each name
// field patched with its text's offset once that is known.
struct tFullTexts {
  std::vector<std::pair<size_t, std::string>> Pending;  // field offset, text

  // A field takes 12 bytes: up to eight characters padded with zeros, then a 32-bit offset that
  // stays 0 when the text fits. "Broadway" has eight characters and needs no offset; "Anchorage"
  // has nine, so "Anchorag" is stored here and the whole text is queued. The position is noted
  // before the zero is written, so it is that of the offset itself.
  void NameField(tDA5Bytes& bytes, const std::string& text) {
    for (size_t i = 0; i < 8; ++i) bytes.U8(i < text.size() ? uint8_t(text[i]) : 0);
    if (text.size() > 8) Pending.emplace_back(bytes.Size(), text);
    bytes.U32(0);
  }
  // Has to run once, after the last table: Pending is not emptied, and the offsets count from the
  // start of bytes.
  void Write(tDA5Bytes& bytes) {
    for (const auto& [field, text] : Pending) {
      bytes.PatchU32(field, uint32_t(bytes.Size()));
      bytes.ChartString(text);
    }
  }
};

tDA5Definition RoadDefinition(const std::string& name, int32_t addressFlags, uint16_t scale) {
  tDA5Definition definition;
  definition.Kind = 2;
  // Definitions are shared between libraries by name: each scale has its own.
  definition.Name = scale == 1 ? name : name + " " + std::to_string(scale);
  definition.SecondName = definition.Name + " lines";
  definition.FirstScale = 100000;
  // Name, points and the address-record fields in every record.
  WriteAttributeWords(definition.Attributes, 0x1 | 0x20 | addressFlags, 0x20);
  WritePointLayout(definition.Attributes, tDA5Layout8{0x1 | 0x20, scale, false, 0});
  return definition;
}

// The fields have to agree with RoadDefinition: the 0x1 | 0x20 given to WritePointList is the same
// as in the point layout there, and the address numbers written at the end depend on the road's
// definition, two for a per-side road, one for a single one and otherwise none.
tDA5Bytes RoadRecord(const tDA5RoadFeature& road) {
  tDA5Bytes bytes;
  bytes.ChartString(road.Label);
  WritePointList(bytes, 0x1 | 0x20, road.Points, true);
  if (road.Definition == kDA5RoadPerSide) bytes.Compact(road.First).Compact(road.Second);
  if (road.Definition == kDA5RoadSingle) bytes.Compact(road.Single);
  return bytes;
}

constexpr int32_t kExitDetail = 0x100;
constexpr int32_t kExitRecordFields = kDA5PointSymbol | kDA5PointList | kExitDetail;
constexpr uint16_t kMissingDefinition = 99;

// Scale and a missing style both go into the name, since libraries share definitions by name:
// scale 2 without a style gives "Exits 2 plain".
tDA5PointDefinitionSpec ExitDefinitionSpec(const tDA5RoadLibraryContents& contents) {
  tDA5PointDefinitionSpec exits;
  exits.Name = contents.Scale == 1 ? "Exits" : "Exits " + std::to_string(contents.Scale);
  if (!contents.ExitStyle) exits.Name += " plain";
  exits.RecordFields = kExitRecordFields;
  exits.Multiplier = contents.Scale;
  if (contents.ExitStyle) {
    tDA5PointStyle near, far;
    near.MaximumScale = 5e5;
    near.Symbol = contents.ExitStyleSymbol;
    far.MaximumScale = 2e6;
    far.Symbol = contents.ExitStyleSymbol + 1;
    exits.Styles = {far, near};
  }
  return exits;
}

// Symbol, point and detail are the three fields announced by kExitRecordFields; a field added to
// one has to be added to the other.
tDA5Bytes ExitRecord(const tDA5Exit& exit) {
  tDA5Bytes bytes;
  bytes.Compact(exit.Symbol);
  WritePointList(bytes, 0x1, {{exit.Easting, exit.Northing}}, true);
  WriteExitDetail(bytes, exit);
  return bytes;
}

tDA5Bytes ExitIndex(const tDA5RoadLibraryContents& contents,
                    const std::vector<std::vector<int32_t>>& exitAt) {
  return WriteExitIndex(contents.Highways, exitAt, kDA5ExitDefinition, contents.ExitIndexCountOverride);
}

// The base is the start of the street index section, counted from the layout's DataBase. Roads are
// written first, then exits, then names, because a name record stores the offsets of its features
// and these must be known by then. The name table leads the section, so a stored offset is base
// plus tableSize plus the position in records.
tDA5FileSpec BuildRoadLibrary(const tDA5RoadLibraryContents& contents, int32_t base) {
  std::vector<tDA5Definition> definitions{RoadDefinition("Roads", 0x80, contents.Scale),
                                          RoadDefinition("Lanes", 0x40, contents.Scale),
                                          RoadDefinition("Tracks", 0, contents.Scale)};
  if (!contents.Highways.empty())
    definitions.push_back(MakeStyledPointDefinition(ExitDefinitionSpec(contents)));
  tDA5FileSpec file = MakeSmallLibrary(contents.Version, definitions);
  // Place records and the offsets of their data.
  const tDA5Bytes places =
      WriteNameRecordTable(contents.Places.empty() ? std::vector<tDA5NameRecordSpec>{{}} : contents.Places);
  std::vector<int32_t> placeOffsets;
  {
    // Writes the place data a second time, only to learn where each record begins. The names
    // followed by a 24-bit value have to match what WriteNameRecordTable lays down, or the place
    // offsets in the name records point wrong.
    tDA5Bytes data;
    for (const tDA5NameRecordSpec& record : contents.Places) {
      placeOffsets.push_back(int32_t(data.Size()));
      for (const std::string& name : record.Names) data.ChartString(name);
      data.Bit24(record.Value);
    }
  }
  file.Sections[kNameRecords] = places;
  std::vector<std::string> texts;
  std::vector<tDA5AddressEntry> entries;
  for (const tDA5AddressRecordSpec& address : contents.Addresses) {
    // The text number is taken before the text is added, so address i uses text i and
    // contents.Texts are numbered on from there.
    entries.push_back({uint32_t(texts.size()), uint32_t(address.Place)});
    texts.push_back(address.Text);
  }
  texts.insert(texts.end(), contents.Texts.begin(), contents.Texts.end());
  if (texts.empty()) texts.push_back("");
  file.Sections[kNameTexts] = WriteTextTable(texts);
  file.Sections[kAddressEntries] = WriteAddressEntries(entries);

  // The road-name table: element 0 names nothing.
  const auto count = int32_t(contents.Names.size() + 1);
  // The size of what WriteStreetIndex puts before the records: the compact count and four bytes
  // for each element. Two names give a count of 3, so 12 bytes follow the count.
  const int32_t tableSize = int32_t(tDA5Bytes().Compact(count).Size()) + 4 * count;
  tDA5Bytes records;
  std::vector<int32_t> featureAt;
  for (const tDA5RoadFeature& road : contents.Features) {
    featureAt.push_back(int32_t(records.Size()));
    records.Append(RoadRecord(road));
  }
  std::vector<std::vector<int32_t>> exitAt;
  for (const tDA5Highway& highway : contents.Highways) {
    exitAt.emplace_back();
    for (const tDA5Exit& exit : highway.Exits) {
      exitAt.back().push_back(base + tableSize + int32_t(records.Size()));
      records.Append(ExitRecord(exit));
    }
  }
  if (!contents.Highways.empty()) file.Sections[kExitIndex] = ExitIndex(contents, exitAt);
  std::vector<uint32_t> offsets{0};
  for (const tDA5RoadName& name : contents.Names) {
    offsets.push_back(uint32_t(base + tableSize + int32_t(records.Size())));
    records.ChartString(name.Name);
    if (contents.Version < 8) records.ChartString(name.Second).U8(name.Codes);
    records.Compact(int32_t(name.Features.size()));
    for (const tDA5RoadReference& reference : name.Features) {
      const tDA5RoadFeature& road = contents.Features[size_t(reference.Feature)];
      // A reference may give its own definition number; a negative one falls back to the
      // feature's.
      records.Compact(reference.Definition >= 0 ? reference.Definition : road.Definition);
      records.Compact(base + tableSize + featureAt[size_t(reference.Feature)]);
      // Turns a place number into the offset of its data. Numbers outside the list, -1 among them,
      // pass through unchanged.
      const auto placeAt = [&](int32_t place) {
        return place >= 0 && place < int32_t(placeOffsets.size()) ? placeOffsets[size_t(place)] : place;
      };
      // Below version 8 a single 0 is written instead of places. From version 8 on, one value
      // serves both sides when they share a place. A leading -1 announces two values, which is why
      // a pair of -1 cannot use the short form: places 0 and 1 give -1 and two offsets, while no
      // place on either side gives -1 three times.
      if (contents.Version < 8) {
        records.Compact(0);
      } else if (reference.Place1 == reference.Place2 && reference.Place1 != -1) {
        records.I32(placeAt(reference.Place1));
      } else {
        records.I32(-1).I32(placeAt(reference.Place1)).I32(placeAt(reference.Place2));
      }
    }
  }
  file.Sections[kStreetIndex] = WriteStreetIndex(offsets).Append(records);
  return file;
}

}  // namespace

// Each list is preceded by its length, so a count and the loop after it have to stay together.
void WriteExitDetail(tDA5Bytes& bytes, const tDA5Exit& exit) {
  bytes.ChartString(exit.Number).ChartString(exit.Text).Compact(exit.MileMarker).Compact(exit.Order);
  bytes.Compact(int32_t(exit.Services.size()));
  for (const tDA5ExitService& service : exit.Services) {
    bytes.Compact(int32_t(service.Names.size()));
    for (int32_t name : service.Names) bytes.Compact(name);
    bytes.I8(service.Kind).Compact(service.Caption);
    bytes.Compact(int32_t(service.Further.size()));
    for (int32_t name : service.Further) bytes.Compact(name);
    bytes.Compact(service.Icon);
  }
}

// exitAt needs one offset for each exit, in the same shape as highways, as it is indexed without a
// check. Highway offsets count from the end of the offset table, so the first is 0. A
// countOverride of 0 or more replaces the written count but not the offsets behind it, so the two
// can disagree; a negative one writes the true count.
tDA5Bytes WriteExitIndex(const std::vector<tDA5Highway>& highways,
                         const std::vector<std::vector<int32_t>>& exitAt, int16_t definition,
                         int32_t countOverride) {
  tDA5Bytes records;
  std::vector<uint32_t> offsets;
  for (size_t h = 0; h < highways.size(); ++h) {
    const tDA5Highway& highway = highways[h];
    offsets.push_back(uint32_t(records.Size()));
    // The name number is raised by one because element 0 of the road-name table names nothing:
    // name 0 is written as 1.
    records.Compact(highway.Name + 1).Compact(int32_t(highway.Exits.size()));
    // An exit entry takes 8 bytes, so two exits take 16. An exit that is not Defined gets number
    // 99, beyond the four definitions a road library has at most.
    for (size_t e = 0; e < highway.Exits.size(); ++e)
      records.U32(uint32_t(exitAt[h][e]))
          .U16(0)
          .U16(highway.Exits[e].Defined ? uint16_t(definition) : kMissingDefinition);
  }
  tDA5Bytes index;
  index.Compact(countOverride >= 0 ? countOverride : int32_t(offsets.size()));
  for (uint32_t offset : offsets) index.U32(offset);
  return index.Append(records);
}

int32_t StreetIndexTableOffset(const std::string& region) { return int32_t(IndexHeader(0, region).Size()); }

// The state table comes first, then for each state its city table followed by the road tables of
// those cities. A table's place is known only when it is reached, so its owner's offset field is
// noted, written as 0 and patched later. The header leads the buffer, so buffer positions are also
// file offsets.
std::vector<uint8_t> WriteStreetIndexFile(const std::vector<tDA5StreetState>& states,
                                          const std::string& region) {
  tDA5Bytes bytes = IndexHeader(uint32_t(StreetIndexTableOffset(region)), region);
  tFullTexts texts;
  // The state table, its city tables, their road tables; each table's
  // offset patched into its owner's record.
  std::vector<size_t> stateTableFields;
  bytes.I32(int32_t(states.size()));
  for (const tDA5StreetState& state : states) {
    for (const std::string& name : state.Names) texts.NameField(bytes, name);
    bytes.U32(state.Flags);
    stateTableFields.push_back(bytes.Size());
    bytes.U32(0);
  }
  for (size_t s = 0; s < states.size(); ++s) {
    // A state without cities still gets a table with a count of 0, so its offset is patched like
    // the others.
    bytes.PatchU32(stateTableFields[s], uint32_t(bytes.Size()));
    bytes.I32(int32_t(states[s].Cities.size()));
    std::vector<size_t> cityFields;
    for (const tDA5StreetCity& city : states[s].Cities) {
      texts.NameField(bytes, city.Name);
      cityFields.push_back(bytes.Size());
      bytes.U32(0);
    }
    for (size_t c = 0; c < states[s].Cities.size(); ++c) {
      bytes.PatchU32(cityFields[c], uint32_t(bytes.Size()));
      bytes.I32(int32_t(states[s].Cities[c].Roads.size()));
      for (const tDA5StreetRoad& road : states[s].Cities[c].Roads) {
        texts.NameField(bytes, road.Search);
        texts.NameField(bytes, road.Display);
      }
    }
  }
  texts.Write(bytes);
  return bytes.Data;
}

tDA5FileSpec MakeRoadLibrary(const tDA5RoadLibraryContents& contents) {
  // Where the road-name section starts does not depend on what it holds: a
  // first pass finds it.
  tDA5Layout layout;
  // This base is a placeholder, and of the first pass only the section start is kept. Unlike the
  // base in the search library, the real one leaves out the table at the head of the section,
  // which BuildRoadLibrary adds as tableSize.
  WriteDA5File(BuildRoadLibrary(contents, 0x01000000), &layout);
  return BuildRoadLibrary(contents, layout.SectionStart[kStreetIndex] - layout.DataBase);
}

std::vector<uint8_t> WriteRoadLibrary(const tDA5RoadLibraryContents& contents) {
  return WriteDA5File(MakeRoadLibrary(contents));
}

// "Colorado Territory" and "Anchorage" exceed eight characters and so use the queued texts,
// "Broadway" just fits, and Carolina has no cities and yields an empty city table.
std::vector<tDA5StreetState> SmallStreetIndex() {
  tDA5StreetState alaska;
  alaska.Names[0] = "Alaska";
  alaska.Names[1] = "AK";
  alaska.Cities = {{"Anchorage", {{"Main Street", "Main St"}}}};
  tDA5StreetState carolina;
  carolina.Names[0] = "Carolina";
  carolina.Flags = 2;
  tDA5StreetState colorado;
  colorado.Names[0] = "Colorado Territory";
  colorado.Names[1] = "CO";
  colorado.Flags = 1;
  colorado.Cities = {{"Boulder", {{"Arapahoe Avenue", "Arapahoe Ave"}, {"Broadway", "Broadway"}}},
                     {"Denver", {{"Colfax Avenue", "Colfax Ave"}}}};
  return {alaska, carolina, colorado};
}

tDA5RoadLibraryContents SmallRoadLibrary() {
  tDA5RoadLibraryContents contents;
  contents.Places = {{{"Tulsa", "", "Tulsa County", "OK"}}, {{"Austin", "", "Travis", "TX"}}};
  contents.Addresses = {{"74101", 0}, {"123", 1}};
  tDA5RoadFeature main;
  // First and Second are address numbers: 0 is "74101" with the Tulsa place, 1 is "123" with the
  // Austin place.
  main.First = 0;
  main.Second = 1;
  main.Points = {{1000, 4000, 0, 0, 0, {1, 2, {1, 98, 2, 98}}},
                 {500, 0},
                 {500, 0, 0, 0, 0, {4, 3, {10, 40}}},
                 {0, 0},
                 {300, 0},
                 {200, 0}};
  tDA5RoadFeature first;
  first.Definition = kDA5RoadSingle;
  first.Single = 1;
  first.Points = {{1500, 3500}, {0, 1000}};
  // The names below refer to features by their position in this list, so a new feature belongs at
  // the end.
  contents.Features = {main, first};
  contents.Names = {{"First Ave", "", 0, {{1, 0, 1}}}, {"Main St", "", 0, {{0, -1, -1}, {0, 0, 0}}}};
  return contents;
}

tDA5RoadLibraryContents SmallExitLibrary() {
  tDA5RoadLibraryContents contents;
  // There are no addresses here, so these texts are numbered from 0 and "Quik Stop" is 3. Adding
  // an address would shift the numbers used by the services.
  contents.Texts = {"Fuel", "Food", "Lodging", "Quik Stop"};
  tDA5RoadFeature road;
  road.Definition = kDA5RoadUnaddressed;
  road.Points = {{1000, 1000}, {0, 4000}};
  contents.Features = {road};
  contents.Names = {{"I-44", "", 0, {{0}}}, {"US-75", "", 0, {{0}}}};
  tDA5Exit twelve;
  twelve.Number = "12A";
  twelve.Text = "Main St";
  twelve.MileMarker = 12;
  twelve.Order = 10;
  twelve.Easting = 1000;
  twelve.Northing = 2000;
  twelve.Services = {{{0, 3}, 1, 1, {2}, 0}};
  tDA5Exit thirteen;
  thirteen.Number = "13";
  thirteen.MileMarker = 13;
  thirteen.Order = 20;
  thirteen.Symbol = 0;
  thirteen.Easting = 1000;
  thirteen.Northing = 3000;
  tDA5Exit mile;
  mile.MileMarker = 245;
  mile.Order = 5;
  mile.Easting = 1500;
  mile.Northing = 1500;
  // The leading number is a position in contents.Names: 0 is "I-44" and 1 is "US-75".
  contents.Highways = {{0, {twelve, thirteen}}, {1, {mile}}};
  return contents;
}
