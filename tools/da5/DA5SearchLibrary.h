#pragma once
// Chart libraries with search tables, for the search tests, the fuzz seeds
// and the benchmarks: point, area, line and bare point definitions,
// feature records laid after the street index, and per table name-sorted
// entries that point at them. An entry's own name may be empty (the
// record's name then stands for it). Address points carry the texts of a
// place card: an address entry, the name, phone and street numbers and
// further names, all read through the library's name tables.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "da5/DA5Writer.h"

// Definition numbers of the search library.
enum : uint16_t {
  kDA5SearchPoint = 0,
  kDA5SearchArea = 1,
  kDA5SearchLine = 2,
  kDA5SearchBarePoint = 3,
  kDA5SearchAddressPoint = 4,
};

// The place card of an address point; name numbers index the library's
// name texts (the address texts come first).
struct tDA5SearchAddress {
  int32_t Entry = -1;  // its address entry, -1 none
  int32_t Name = -1;   // the long name's text
  double Phone = 0;    // ten digits, or a text number with House -2
  int32_t Street = -1;
  int32_t House = -3;  // below -2: no address line
  int32_t Second = -1;
  std::vector<int32_t> Further;  // texts appended to the long name
};

struct tDA5SearchFeature {
  std::string EntryName;  // the entry's own name
  std::string Label;      // the record's name
  uint16_t Code = kDA5SearchPoint;
  int32_t Easting = 0, Northing = 0;  // an area: its south-west corner
  int32_t Side = 0;                   // an area: its square's side
  tDA5SearchAddress Address;          // an address point
};

struct tDA5SearchTableSpec {
  std::string Category = "Marinas";
  std::string SecondText = "Harbours";
  uint16_t Definition = kDA5SearchPoint;
  std::vector<tDA5SearchFeature> Entries;  // in name order
};

// The name tables of a search library: place records, address entries
// (postal text and place record) and further texts after the postal ones.
struct tDA5SearchNames {
  std::vector<tDA5NameRecordSpec> Places;
  std::vector<std::pair<std::string, int32_t>> Addresses;
  std::vector<std::string> Texts;
};

// The size of a search-table entry of a format version.
int32_t DA5SearchEntrySize(uint16_t version);
// The library, with the records' offsets (from the end of the atlas
// header) written into the entries.
tDA5FileSpec MakeSearchLibrary(const std::vector<tDA5SearchTableSpec>& tables, uint16_t version = 12,
                               const tDA5SearchNames* names = nullptr);
std::vector<uint8_t> WriteSearchLibrary(const std::vector<tDA5SearchTableSpec>& tables, uint16_t version = 12,
                                        const tDA5SearchNames* names = nullptr);

// Two tables (points with a bare point, an area with a line) whose
// sections the fuzz target and its seeds replace.
tDA5FileSpec MakeSmallSearchLibrary();
