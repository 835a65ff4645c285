#pragma once
// Chart libraries with search tables, for the search tests, the fuzz seeds
// and the benchmarks: point, area, line and bare point definitions,
// feature records laid after the street index, and per table name-sorted
// entries that point at them. An entry's own name may be empty (the
// record's name then stands for it).

#include <cstdint>
#include <string>
#include <vector>

#include "da5/DA5Writer.h"

// Definition numbers of the search library.
enum : uint16_t { kDA5SearchPoint = 0, kDA5SearchArea = 1, kDA5SearchLine = 2, kDA5SearchBarePoint = 3 };

struct tDA5SearchFeature {
  std::string EntryName;  // the entry's own name
  std::string Label;      // the record's name
  uint16_t Code = kDA5SearchPoint;
  int32_t Easting = 0, Northing = 0;  // an area: its south-west corner
  int32_t Side = 0;                   // an area: its square's side
};

struct tDA5SearchTableSpec {
  std::string Category = "Marinas";
  std::string SecondText = "Harbours";
  uint16_t Definition = kDA5SearchPoint;
  std::vector<tDA5SearchFeature> Entries;  // in name order
};

// The size of a search-table entry of a format version.
int32_t DA5SearchEntrySize(uint16_t version);
// The library, with the records' offsets (from the end of the atlas
// header) written into the entries.
tDA5FileSpec MakeSearchLibrary(const std::vector<tDA5SearchTableSpec>& tables, uint16_t version = 12);
std::vector<uint8_t> WriteSearchLibrary(const std::vector<tDA5SearchTableSpec>& tables,
                                        uint16_t version = 12);

// Two tables (points with a bare point, an area with a line) whose
// sections the fuzz target and its seeds replace.
tDA5FileSpec MakeSmallSearchLibrary();
