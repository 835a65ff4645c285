#include "da5/DA5SearchLibrary.h"

#include "da5/DA5AttributeWriter.h"

namespace {

tDA5Bytes RecordOf(const tDA5SearchFeature& f) {
  switch (f.Code) {
    case kDA5SearchArea: {
      const std::vector<tDA5StoredPoint> ring = {
          {f.Easting, f.Northing}, {f.Side, 0}, {0, f.Side}, {-f.Side, 0}, {0, -f.Side}};
      return WriteAreaFeature(f.Label, {ring});
    }
    case kDA5SearchLine: return WriteLineFeature(f.Label, 0x1, {{f.Easting, f.Northing}, {100, 100}});
    case kDA5SearchBarePoint: return tDA5Bytes().ChartString(f.Label);
    default: return WritePointFeature(f.Label, f.Easting, f.Northing);
  }
}

std::vector<tDA5Definition> SearchDefinitions() {
  tDA5Definition bare;
  bare.Kind = 1;
  bare.Name = "Marinas";
  bare.SecondName = "Bare";
  bare.FirstScale = 100000;
  WriteAttributeWords(bare.Attributes, 0x1, 0x0);
  return {MakePointDefinition("Marinas", 1), MakeAreaDefinition("Lakes", 400, 1),
          MakeLineDefinition("Roads", tDA5Layout8{}), bare};
}

tDA5FileSpec Build(const std::vector<tDA5SearchTableSpec>& tables, uint16_t version, int32_t base) {
  tDA5Bytes records;
  std::vector<int32_t> at;
  for (const tDA5SearchTableSpec& table : tables)
    for (const tDA5SearchFeature& feature : table.Entries) {
      at.push_back(int32_t(records.Size()));
      records.Append(RecordOf(feature));
    }
  tDA5FileSpec spec = MakeSmallLibrary(version, SearchDefinitions());
  spec.Sections[kStreetIndex] = WriteStreetIndex({0}).Append(records);
  std::vector<tDA5SearchTable> written;
  size_t k = 0;
  for (const tDA5SearchTableSpec& table : tables) {
    tDA5SearchTable out;
    out.Category = table.Category;
    out.SecondText = table.SecondText;
    out.FeatureNumbers = {table.Definition};
    out.ItemCount = int32_t(table.Entries.size());
    for (const tDA5SearchFeature& feature : table.Entries) {
      tDA5Bytes entry;
      entry.U16(feature.Code).U32(uint32_t(base + at[k++]));
      if (version >= 8) entry.ChartString(feature.EntryName);
      while (int32_t(entry.Size()) < DA5SearchEntrySize(version)) entry.U8(0);
      out.Items.Append(entry);
    }
    written.push_back(out);
  }
  spec.Sections[kSearchTables] = WriteSearchTables(written);
  return spec;
}

}  // namespace

int32_t DA5SearchEntrySize(uint16_t version) { return version < 4 ? 8 : (version < 8 ? 6 : 39); }

tDA5FileSpec MakeSearchLibrary(const std::vector<tDA5SearchTableSpec>& tables, uint16_t version) {
  // The records' place does not depend on the offsets written: a first
  // pass finds it.
  tDA5Layout layout;
  WriteDA5File(Build(tables, version, 0), &layout);
  const int32_t base =
      layout.SectionStart[kStreetIndex] - layout.DataBase + int32_t(WriteStreetIndex({0}).Size());
  return Build(tables, version, base);
}

std::vector<uint8_t> WriteSearchLibrary(const std::vector<tDA5SearchTableSpec>& tables, uint16_t version) {
  return WriteDA5File(MakeSearchLibrary(tables, version));
}

tDA5FileSpec MakeSmallSearchLibrary() {
  tDA5SearchTableSpec marinas;
  marinas.Entries = {{"", "Alder", kDA5SearchPoint, 10, 20},
                     {"Birch", "Birch", kDA5SearchPoint, 30, 40},
                     {"Birch", "Birch", kDA5SearchPoint, 31, 41},
                     {"Cedar", "", kDA5SearchBarePoint}};
  tDA5SearchTableSpec lakes;
  lakes.Category = "Lakes";
  lakes.Definition = kDA5SearchArea;
  lakes.Entries = {{"Deep", "Deep", kDA5SearchArea, 100, 100, 50}, {"Road", "Road", kDA5SearchLine, 5, 5}};
  return MakeSearchLibrary({marinas, lakes});
}
