#pragma once
// Chart libraries with search tables for the search tests, written by the
// chart writer: point, area and line definitions, feature records laid
// after the street index, and per table name-sorted entries that point at
// them. Entry names are the entries' own (an empty one leaves the name to
// the record).

#include <cstdint>
#include <string>
#include <vector>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Writer.h"

namespace search_fixture {

enum : uint16_t { kPointCode = 0, kAreaCode = 1, kLineCode = 2, kBarePointCode = 3 };

struct tFeature {
  std::string EntryName;  // the entry's own name
  std::string Label;      // the record's name
  uint16_t Code = kPointCode;
  int32_t Easting = 0, Northing = 0;  // an area: its south-west corner
  int32_t Side = 0;                   // an area: its square's side
};

struct tTable {
  std::string Category = "Marinas";
  std::string SecondText = "Harbours";
  uint16_t Definition = kPointCode;
  std::vector<tFeature> Entries;  // in name order
};

inline int32_t EntrySize(uint16_t version) { return version < 4 ? 8 : (version < 8 ? 6 : 39); }

inline tDA5Bytes RecordOf(const tFeature& f) {
  switch (f.Code) {
    case kAreaCode: {
      std::vector<tDA5StoredPoint> ring = {
          {f.Easting, f.Northing}, {f.Side, 0}, {0, f.Side}, {-f.Side, 0}, {0, -f.Side}};
      return WriteAreaFeature(f.Label, {ring});
    }
    case kLineCode:
      return WriteLineFeature(f.Label, 0x1, {{f.Easting, f.Northing}, {100, 100}});
    case kBarePointCode:
      return tDA5Bytes().ChartString(f.Label);
    default:
      return WritePointFeature(f.Label, f.Easting, f.Northing);
  }
}

inline std::vector<tDA5Definition> Definitions() {
  tDA5Definition bare;
  bare.Kind = 1;
  bare.Name = "Marinas";
  bare.SecondName = "Bare";
  bare.FirstScale = 100000;
  WriteAttributeWords(bare.Attributes, 0x1, 0x0);
  tDA5Layout8 layout;
  return {MakePointDefinition("Marinas", 1), MakeAreaDefinition("Lakes", 400, 1),
          MakeLineDefinition("Roads", layout), bare};
}

// The library's bytes; the records are placed in a first pass, their
// offsets (from the end of the atlas header) written in the second.
inline std::vector<uint8_t> WriteSearchLibrary(const std::vector<tTable>& tables, uint16_t version = 12) {
  const tDA5Bytes streets = WriteStreetIndex({0});
  std::vector<int32_t> at;  // each record's offset in the records
  tDA5Bytes records;
  for (const tTable& table : tables)
    for (const tFeature& feature : table.Entries) {
      at.push_back(int32_t(records.Size()));
      records.Append(RecordOf(feature));
    }
  const auto build = [&](int32_t base) {
    tDA5FileSpec spec = MakeSmallLibrary(version, Definitions());
    spec.Sections[kStreetIndex] = tDA5Bytes(streets).Append(records);
    std::vector<tDA5SearchTable> written;
    size_t k = 0;
    for (const tTable& table : tables) {
      tDA5SearchTable out;
      out.Category = table.Category;
      out.SecondText = table.SecondText;
      out.FeatureNumbers = {table.Definition};
      out.ItemCount = int32_t(table.Entries.size());
      for (const tFeature& feature : table.Entries) {
        tDA5Bytes entry;
        entry.U16(feature.Code).U32(uint32_t(base + at[k++]));
        if (version >= 8) entry.ChartString(feature.EntryName);
        while (int32_t(entry.Size()) < EntrySize(version)) entry.U8(0);
        out.Items.Append(entry);
      }
      written.push_back(out);
    }
    spec.Sections[kSearchTables] = WriteSearchTables(written);
    return spec;
  };
  tDA5Layout layout;
  WriteDA5File(build(0), &layout);
  const int32_t base = layout.SectionStart[kStreetIndex] - layout.DataBase + int32_t(streets.Size());
  return WriteDA5File(build(base));
}

}  // namespace search_fixture
