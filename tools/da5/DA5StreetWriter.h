#pragma once
// Road charts for the street and address search tests, their fuzz seeds and
// the benchmarks: the folder's ".bin" street index (states, cities, roads
// with eight-unit short names and full texts), and DA5 libraries whose
// road-name table lists road features with address ranges, place records
// and address records.

#include <cstdint>
#include <string>
#include <vector>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Writer.h"

// --- Street index ---------------------------------------------------------

struct tDA5StreetRoad {
  std::string Search;
  std::string Display;
};
struct tDA5StreetCity {
  std::string Name;
  std::vector<tDA5StreetRoad> Roads;  // in name order
};
struct tDA5StreetState {
  std::string Names[3];
  uint32_t Flags = 0;
  std::vector<tDA5StreetCity> Cities;  // in name order
};
// The whole file: the base-map header (state-table offset, "V1.2.0", the
// region), the state table, each state's city table, each city's road
// table, then the full texts of the names longer than eight units. Each
// name byte is one code unit (Latin-1 texts).
std::vector<uint8_t> WriteStreetIndexFile(const std::vector<tDA5StreetState>& states,
                                          const std::string& region = "NORTH AMERICA");
// The state table's offset in such a file.
int32_t StreetIndexTableOffset(const std::string& region = "NORTH AMERICA");

// --- Road libraries ---------------------------------------------------------

// Definition numbers of the road library: how a road's records name its
// address records.
enum : uint16_t { kDA5RoadPerSide = 0, kDA5RoadSingle = 1, kDA5RoadUnaddressed = 2 };

struct tDA5RoadFeature {
  std::string Label;
  uint16_t Definition = kDA5RoadPerSide;
  int32_t Single = -1;  // address record of both sides
  int32_t First = -1;   // the left side's, seen along the stored points
  int32_t Second = -1;  // the right side's
  // Point 0 stored, the later ones as steps ({0, 0} a break); the point at
  // which a range begins carries it as its shape record (Values: c, d, e, f
  // for kinds 1, 2, 3, 8; a, b for kinds 4 to 7; Run: the segments).
  std::vector<tDA5StoredPoint> Points;
};

struct tDA5RoadReference {
  int32_t Feature = 0;  // index into the library's features
  int32_t Place1 = -1;  // place records (indices), -1 none; version 8 and later
  int32_t Place2 = -1;
  int32_t Definition = -1;  // -1: the feature's own
};

struct tDA5RoadName {
  std::string Name;
  std::string Second;  // below version 8
  uint8_t Codes = 0;   // below version 8: two four-bit codes
  std::vector<tDA5RoadReference> Features;
};

struct tDA5AddressRecordSpec {
  std::string Text;   // the postal text
  int32_t Place = 0;  // its place record
};

// Highway exits: points of the exit definition (number 3) with their
// detail fields, filed in the exit index under their highway's name.
struct tDA5ExitService {
  std::vector<int32_t> Names;  // name-text numbers, joined by blanks
  int8_t Kind = 0;
  int32_t Caption = 0;  // a name-text number
  std::vector<int32_t> Further;
  int32_t Icon = 0;
};
struct tDA5Exit {
  std::string Number;  // "12A"; empty: named by its mile marker
  std::string Text;
  int32_t MileMarker = 0;
  int32_t Order = 0;    // the exits of a highway ascend by it
  int32_t Symbol = -1;  // -1: the style's
  int32_t Easting = 0, Northing = 0;
  std::vector<tDA5ExitService> Services;
  bool Defined = true;  // false: its reference names a definition the library lacks
};
struct tDA5Highway {
  int32_t Name = 0;  // index into the contents's Names
  std::vector<tDA5Exit> Exits;
};

struct tDA5RoadLibraryContents {
  uint16_t Version = 12;
  uint16_t Scale = 1;  // the coordinate scale of every road
  std::vector<tDA5NameRecordSpec> Places;
  std::vector<tDA5AddressRecordSpec> Addresses;
  std::vector<tDA5RoadFeature> Features;
  std::vector<tDA5RoadName> Names;  // in name order
  // Name texts after the address texts (numbered from Addresses.size()).
  std::vector<std::string> Texts;
  std::vector<tDA5Highway> Highways;  // in name order
  bool ExitStyle = true;              // false: the exit definition has no style entry
  int32_t ExitStyleSymbol = 0;
  int32_t ExitIndexCountOverride = -1;  // >= 0: the count written instead (damaged files)
};
// The exits' feature definition in such a library.
inline constexpr int16_t kDA5ExitDefinition = 3;
// An exit record's detail fields: number, text, mile marker, order value
// and the services.
void WriteExitDetail(tDA5Bytes& bytes, const tDA5Exit& exit);
// The exit index: the count, the highway offsets (relative to the end of
// their table), the highway records (name number = Name + 1) with their
// exit references (exitAt: record offsets from the data base; an undefined
// exit names a definition the library lacks).
tDA5Bytes WriteExitIndex(const std::vector<tDA5Highway>& highways,
                         const std::vector<std::vector<int32_t>>& exitAt, int16_t definition,
                         int32_t countOverride = -1);
std::vector<uint8_t> WriteRoadLibrary(const tDA5RoadLibraryContents& contents);
// The container contents of such a library (its sections for the fuzz target).
tDA5FileSpec MakeRoadLibrary(const tDA5RoadLibraryContents& contents);

// Small fixtures for the fuzz target and its seeds: three states with
// cities and roads; a library where Main St (two ranges, a break) crosses
// First Ave.
std::vector<tDA5StreetState> SmallStreetIndex();
tDA5RoadLibraryContents SmallRoadLibrary();
// Two highways with exits (I-44 with a service list, US-75 by mile markers).
tDA5RoadLibraryContents SmallExitLibrary();
