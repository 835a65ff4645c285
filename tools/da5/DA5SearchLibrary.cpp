/*
 * Builds chart libraries whose search tables point at feature records stored behind the street
 * index. Build lays the records end to end, notes where each one starts, and then writes table
 * entries that hold those places plus a base. The base is known only once the file has been laid
 * out, so MakeSearchLibrary builds twice, first with base 0 and then with the measured one.
 */
#include "da5/DA5SearchLibrary.h"

#include "da5/DA5AttributeWriter.h"

namespace {

// The record fields of an address point: name, shape point, address entry
// (0x20), five values (0x80) and further names (0x1000).
constexpr int32_t kAddressPointFields = 0x1 | 0x10 | 0x20 | 0x80 | 0x1000;

// The fields follow the rising order of the bits in kAddressPointFields, so the two have to change
// together. Phone is cast to unsigned and must not be negative; ten digits fit 40 bits, as
// 9999999999 is below 2^40.
tDA5Bytes AddressPointRecord(const tDA5SearchFeature& f) {
  const tDA5SearchAddress& a = f.Address;
  tDA5Bytes bytes = WritePointFeature(f.Label, f.Easting, f.Northing);
  bytes.Compact(a.Entry);
  bytes.Compact(a.Name).Bit40(uint64_t(a.Phone)).Compact(a.Street).CompactSigned(a.House).Compact(a.Second);
  bytes.Compact(int32_t(a.Further.size()));
  for (int32_t text : a.Further) bytes.Compact(text);
  return bytes;
}

tDA5Bytes RecordOf(const tDA5SearchFeature& f) {
  switch (f.Code) {
    case kDA5SearchArea: {
      // The first point is the corner, the others are steps from the point before: corner 100, 100
      // with side 50 goes to 150, 100, then 150, 150, then 100, 150 and back to the corner.
      const std::vector<tDA5StoredPoint> ring = {
          {f.Easting, f.Northing}, {f.Side, 0}, {0, f.Side}, {-f.Side, 0}, {0, -f.Side}};
      return WriteAreaFeature(f.Label, {ring});
    }
    case kDA5SearchLine: return WriteLineFeature(f.Label, 0x1, {{f.Easting, f.Northing}, {100, 100}});
    case kDA5SearchBarePoint: return tDA5Bytes().ChartString(f.Label);
    case kDA5SearchAddressPoint: return AddressPointRecord(f);
    default: return WritePointFeature(f.Label, f.Easting, f.Northing);
  }
}

// The position in the returned list is the definition number, so the order has to match the enum
// in the header.
std::vector<tDA5Definition> SearchDefinitions() {
  tDA5Definition bare;
  bare.Kind = 1;
  bare.Name = "Marinas";
  bare.SecondName = "Bare";
  bare.FirstScale = 100000;
  WriteAttributeWords(bare.Attributes, 0x1, 0x0);
  tDA5Definition address = MakePointDefinition("Services", 1);
  // Drops the plain point definition's attributes, so that the address point's own words start the
  // block.
  address.Attributes = tDA5Bytes();
  WriteAttributeWords(address.Attributes, kAddressPointFields, 0x10);
  WritePointLayout(address.Attributes, tDA5Layout8{});
  return {MakePointDefinition("Marinas", 1), MakeAreaDefinition("Lakes", 400, 1),
          MakeLineDefinition("Roads", tDA5Layout8{}), bare, address};
}

void WriteNames(tDA5FileSpec& spec, const tDA5SearchNames& names) {
  spec.Sections[kNameRecords] =
      WriteNameRecordTable(names.Places.empty() ? std::vector<tDA5NameRecordSpec>{{}} : names.Places);
  std::vector<std::string> texts;
  std::vector<tDA5AddressEntry> entries;
  for (const auto& [text, place] : names.Addresses) {
    entries.push_back({uint32_t(texts.size()), uint32_t(place)});
    texts.push_back(text);
  }
  // The postal texts come first so that address i uses text i; after two addresses, Texts[0]
  // becomes text 2.
  texts.insert(texts.end(), names.Texts.begin(), names.Texts.end());
  if (texts.empty()) texts.push_back("");
  spec.Sections[kNameTexts] = WriteTextTable(texts);
  spec.Sections[kAddressEntries] = WriteAddressEntries(entries);
}

tDA5FileSpec Build(const std::vector<tDA5SearchTableSpec>& tables, uint16_t version, int32_t base,
                   const tDA5SearchNames* names) {
  tDA5Bytes records;
  std::vector<int32_t> at;
  for (const tDA5SearchTableSpec& table : tables)
    for (const tDA5SearchFeature& feature : table.Entries) {
      at.push_back(int32_t(records.Size()));
      records.Append(RecordOf(feature));
    }
  tDA5FileSpec spec = MakeSmallLibrary(version, SearchDefinitions());
  if (names) WriteNames(spec, *names);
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
      // k runs on across the tables, in the same order in which at was filled. The code is the
      // feature's own and may differ from the table's definition.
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

// Code and offset take 6 bytes. Below version 4 two zero bytes follow; from version 8 on 33 bytes
// are left for the encoded name. Build pads short entries but cuts nothing, so a name has to fit.
int32_t DA5SearchEntrySize(uint16_t version) { return version < 4 ? 8 : (version < 8 ? 6 : 39); }

tDA5FileSpec MakeSearchLibrary(const std::vector<tDA5SearchTableSpec>& tables, uint16_t version,
                               const tDA5SearchNames* names) {
  // The records' place does not depend on the offsets written: a first
  // pass finds it.
  tDA5Layout layout;
  WriteDA5File(Build(tables, version, 0, names), &layout);
  // Offsets count from DataBase, and the records start behind the one-element index, so its size
  // is added. Entries store 32-bit offsets, so they are equally long in both passes.
  const int32_t base =
      layout.SectionStart[kStreetIndex] - layout.DataBase + int32_t(WriteStreetIndex({0}).Size());
  return Build(tables, version, base, names);
}

std::vector<uint8_t> WriteSearchLibrary(const std::vector<tDA5SearchTableSpec>& tables, uint16_t version,
                                        const tDA5SearchNames* names) {
  return WriteDA5File(MakeSearchLibrary(tables, version, names));
}

// Covers an empty entry name, two entries of the same name at different points, and a line listed
// in the area table.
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
