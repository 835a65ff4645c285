/*
 * Assembles whole DA5 library files from prepared sections and writes the tables that go into
 * those sections. WriteDA5File joins the data area first, because the header stores section
 * offsets, then writes the preamble, which needs the header's length and CRC, and puts PartB last.
 * Most table writers build a directory and a body side by side and append the body at the end, so
 * their offsets count from the end of the directory. The version given to a table writer must
 * match the file's, since it decides which fields exist. MakeSmallLibrary uses nearly all of these
 * writers to fill a compact sample library.
 */
#include "da5/DA5Writer.h"

#include "da5/DA5AttributeWriter.h"

namespace {

// CRC-16/ARC (reflected 0x8005, initial 0, no final XOR), kept apart from the
// reader's so that one checks the other.
uint16_t ArcCrc(const uint8_t* bytes, size_t length) {
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    // The lowest bit goes first, so the register shifts right and the polynomial appears
    // bit-reversed: 0x8005 becomes 0xA001. The single byte 0x01 gives 0xC0C1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

uint32_t Sum(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  uint32_t sum = 0;
  // A range that reaches past the end adds only the bytes that exist.
  for (size_t i = from; i < from + count && i < bytes.size(); ++i) sum += bytes[i];
  return sum;
}

}  // namespace

std::vector<uint8_t> WriteDA5File(const tDA5FileSpec& spec, tDA5Layout* layout) {
  const bool long6 = spec.Version >= 6;
  // A checked word of 1000 or more turns off two things together: the extra one on the block
  // offset and the second part of the check sum.
  const bool crcTested = long6 && spec.CheckedWord < 1000;
  // The preamble's size, which must match the bytes written to file ahead of the header: 26 in the
  // short form, and 18 more for the CRC and the kept words.
  const int32_t p = long6 ? 44 : 26;

  // The data area and each section's offset relative to the data base.
  tDA5Bytes data;
  int32_t offset[kSectionCount] = {};
  bool absent[kSectionCount];
  for (int s = 0; s < kSectionCount; ++s) absent[s] = spec.Absent[s];
  // For these two sections empty means absent, and their offset stays 0. Other empty sections are
  // handled in the loop below.
  if (spec.Sections[kAddressEntries].Size() == 0) absent[kAddressEntries] = true;
  if (spec.Sections[kExitIndex].Size() == 0) absent[kExitIndex] = true;
  for (int s = 0; s < kSectionCount; ++s) {
    if (absent[s]) continue;
    offset[s] = static_cast<int32_t>(data.Size());
    // A present but empty section takes one zero byte, so the section after it does not start at
    // the same offset.
    if (spec.Sections[s].Size() == 0)
      data.U8(0);
    else
      data.Append(spec.Sections[s]);
  }
  // The real size, so an extra section that is present but empty has size 0 despite its filler
  // byte.
  const int32_t extraSize = spec.Absent[kExtra] ? 0 : static_cast<int32_t>(spec.Sections[kExtra].Size());

  tDA5Bytes header;
  header.ChartString(spec.Name).ChartString(spec.SecondName).ChartString(spec.ThirdName);
  header.I32(spec.West).I32(spec.South).I32(spec.East).I32(spec.North);
  header.I32(offset[kSymbolSets]).I32(0).I32(offset[kFeatureDefinitions]).I32(0);
  header.I32(offset[kIcons]).I32(0);
  // The reader takes one off the block offset after a matching CRC.
  header.I32(offset[kBlocks] + (crcTested ? 1 : 0)).I32(0);
  header.I32(0).I32(0);
  header.I32(offset[kStreetIndex]).I32(0).I32(offset[kSearchTables]).I32(offset[kExitIndex]);
  header.I32(offset[kNameRecords]);
  header.I32(offset[kAddressEntries]);
  for (int i = 0; i < 4; ++i) header.I32(0);
  header.I32(offset[kNameTexts]).I32(spec.NameTextForm).I32(offset[kSecondTexts]).I32(spec.SecondTextForm);
  // The header grows with the version: five more words from version 6 and another two from version
  // 7. This moves the data base, so the length is measured only after the last field.
  if (long6) {
    header.I32(spec.LibraryOrder)
        .I32(offset[kExtra])
        .I32(extraSize)
        .I32(offset[kNotices])
        .I32(spec.CheckedWord);
  }
  if (spec.Version >= 7) header.I32(offset[kStations]).I32(0);

  const auto headerLength = static_cast<int32_t>(header.Size());
  tDA5Bytes file;
  file.U16(0xAA55).U16(5).U16(spec.Version).U16(0);
  file.I32(headerLength + static_cast<int32_t>(data.Size()));
  file.I32(static_cast<int32_t>(spec.PartB.Size())).I32(0).I32(headerLength);
  file.U16(0);  // the check word, patched below
  if (long6) {
    // The CRC covers the header alone, neither the preamble nor the data area.
    file.U16(ArcCrc(header.Data.data(), header.Size()));
    for (int32_t word : spec.Kept) file.I32(word);
  }
  // The check word itself, at bytes 24 and 25, is left out of the sum: the first range ends before
  // it and the second starts after it.
  uint32_t sum = Sum(file.Data, 0, 24);
  if (crcTested) sum += Sum(file.Data, 26, 18);
  // The low 16 bits of the sum, inverted: a sum of 0x0234 is stored as 0xFDCB.
  file.PatchU16(24, ~sum & 0xFFFF);
  file.Append(header).Append(data).Append(spec.PartB);

  // Section starts are reported as positions in the file, not relative to the data base. An absent
  // section reports 0, which no present one can have because the preamble comes first.
  if (layout != nullptr) {
    layout->PreambleLength = p;
    layout->HeaderLength = headerLength;
    layout->DataBase = p + headerLength;
    for (int s = 0; s < kSectionCount; ++s)
      layout->SectionStart[s] = absent[s] ? 0 : p + headerLength + offset[s];
    layout->PartB = p + headerLength + static_cast<int32_t>(data.Size());
    layout->FileSize = static_cast<int32_t>(file.Size());
  }
  return file.Data;
}

tDA5Bytes WriteSymbolSetTable(const std::vector<tDA5SymbolSet>& sets) {
  tDA5Bytes bytes;
  bytes.Compact(static_cast<int32_t>(sets.size()));
  for (const tDA5SymbolSet& set : sets) bytes.U16(set.Width).U16(set.Height).U8(set.Kind).U16(set.Class);
  return bytes;
}

tDA5Bytes WriteIndexedTable(uint16_t version, uint8_t byte, const std::vector<tDA5TableEntry8>& entries) {
  tDA5Bytes table;
  tDA5Bytes records;
  // From version 12 a zero word leads the table, so the remaining fields lie four bytes later.
  if (version >= 12) table.I32(0);
  table.U8(byte).U32(static_cast<uint32_t>(entries.size()));
  for (const tDA5TableEntry8& entry : entries) {
    // Empty records at the end are dropped, but one in the middle keeps its place with size 0, so
    // that later records keep their index: {A, empty, B, empty} is written as three pairs.
    size_t pairs = entry.Records.size();
    while (pairs > 0 && entry.Records[pairs - 1].Size() == 0) --pairs;
    table.ChartString(entry.Name).U32(static_cast<uint32_t>(pairs));
    for (size_t k = 0; k < pairs; ++k) {
      // The offset counts from the first record byte, behind the whole directory, and runs on
      // across all entries.
      table.U32(static_cast<uint32_t>(records.Size())).U32(static_cast<uint32_t>(entry.Records[k].Size()));
      records.Append(entry.Records[k]);
    }
  }
  return table.Append(records);
}

tDA5Bytes WriteIconImage(uint8_t kind, int16_t width, int16_t height, int16_t hotX, int16_t hotY,
                         const std::vector<uint8_t>& pixels) {
  tDA5Bytes bytes;
  // Ten bytes ahead of the pixels. The pixel count is not compared with width and height; the
  // caller must make them agree.
  bytes.U8(kind).I16(width).I16(height).I16(hotX).I16(hotY).U8(0);
  bytes.Data.insert(bytes.Data.end(), pixels.begin(), pixels.end());
  return bytes;
}

tDA5Bytes WriteFeatureDefinition(uint16_t version, const tDA5Definition& definition) {
  tDA5Bytes bytes;
  bytes.U16(definition.Kind).ChartString(definition.Name).ChartString(definition.SecondName);
  // Scales are stored in steps of 1/256 and cut, not rounded: 2.999 becomes 767.
  bytes.I32(static_cast<int32_t>(definition.FirstScale * 256))
      .I32(static_cast<int32_t>(definition.SecondScale * 256));
  for (uint16_t word : definition.Words) bytes.U16(word);
  bytes.U8(definition.Bytes[0]).U8(definition.Bytes[1]);
  // The third byte exists only from version 6; the attributes follow directly, so a wrong version
  // shifts them by one byte.
  if (version >= 6) bytes.U8(definition.Bytes[2]);
  return bytes.Append(definition.Attributes);
}

tDA5Bytes WriteBlockTable(uint16_t version, const std::vector<tDA5BlockSpec>& blocks) {
  std::vector<tDA5Bytes> records;
  for (const tDA5BlockSpec& block : blocks) {
    tDA5Bytes record;
    record.U8(block.Flags);
    if (version >= 12) record.U8(block.Version12Byte);
    record.U8(block.Kind).U8(block.Byte).I32(block.West).I32(block.South).I32(block.East).I32(block.North);
    record.U16(block.Word).ChartString(block.Name);
    std::vector<tDA5Bytes> parts;
    for (const tDA5BlockSpec::tPart& part : block.Parts) {
      tDA5Bytes bytes;
      for (double value : part.Values) bytes.I32(static_cast<int32_t>(value * 256));
      bytes.Compact(static_cast<int32_t>(part.LayerKinds.size()));
      for (const auto& [kind, pass] : part.LayerKinds) bytes.U16(kind).U8(pass);
      parts.push_back(bytes);
    }
    record.Compact(static_cast<int32_t>(parts.size()));
    // Part offsets count from the first part, which follows the block's points.
    uint32_t at = 0;
    for (const tDA5Bytes& part : parts) {
      record.U32(at).U32(0);
      at += static_cast<uint32_t>(part.Size());
    }
    int32_t dataOffset = block.DataOffset;
    // Data written here follows the parts directly, so its offset is their total size and the
    // given DataOffset is ignored. DataOffset is used only when the block brings no data of its
    // own.
    if (block.Data.Size() > 0) {
      dataOffset = 0;
      for (const tDA5Bytes& part : parts) dataOffset += static_cast<int32_t>(part.Size());
    }
    record.Compact(dataOffset).Compact(block.ArrayLength);
    record.Compact(static_cast<int32_t>(block.Points.size()));
    for (const auto& [easting, northing] : block.Points) record.Point(easting, northing);
    for (const tDA5Bytes& part : parts) record.Append(part);
    record.Append(block.Data);
    records.push_back(record);
  }
  tDA5Bytes table;
  table.Compact(static_cast<int32_t>(records.size()));
  // Block offsets count from the end of this table, where the records follow in the same order.
  uint32_t at = 0;
  for (const tDA5Bytes& record : records) {
    table.CompactWide(at).Compact(0);
    at += static_cast<uint32_t>(record.Size());
  }
  for (const tDA5Bytes& record : records) table.Append(record);
  return table;
}

tDA5Bytes WriteSearchTables(const std::vector<tDA5SearchTable>& tables) {
  tDA5Bytes array;
  tDA5Bytes lists;
  array.Compact(static_cast<int32_t>(tables.size()));
  for (const tDA5SearchTable& table : tables) {
    array.ChartString(table.Category).ChartString(table.SecondText);
    array.Compact(static_cast<int32_t>(table.FeatureNumbers.size()));
    for (uint16_t number : table.FeatureNumbers) array.U16(number);
    // The position of this table's item list, counted from the end of the array; it must be taken
    // before the list is appended in the next statement.
    array.CompactWide(static_cast<uint32_t>(lists.Size())).Compact(table.Value);
    // The count comes from the caller and is not derived from the item bytes, as Items is already
    // encoded.
    lists.Compact(table.ItemCount).Append(table.Items);
  }
  return array.Append(lists);
}

tDA5Bytes WriteStreetIndex(const std::vector<uint32_t>& offsets) {
  tDA5Bytes bytes;
  bytes.Compact(static_cast<int32_t>(offsets.size()));
  // The offsets are written as given; working out what they count from is left to the caller.
  for (uint32_t offset : offsets) bytes.U32(offset);
  return bytes;
}

tDA5Bytes WriteNameRecordTable(const std::vector<tDA5NameRecordSpec>& records) {
  tDA5Bytes table;
  tDA5Bytes data;
  table.Compact(static_cast<int32_t>(records.size()));
  for (const tDA5NameRecordSpec& record : records) {
    // Records vary in length because of their names, so each one is reached through its offset
    // from the end of the table.
    table.U32(static_cast<uint32_t>(data.Size()));
    for (const std::string& name : record.Names) data.ChartString(name);
    data.Bit24(record.Value);
  }
  return table.Append(data);
}

tDA5Bytes WriteTextTable(const std::vector<std::string>& texts) {
  tDA5Bytes table;
  tDA5Bytes data;
  table.Compact(static_cast<int32_t>(texts.size()));
  for (const std::string& text : texts) {
    // Texts are found by their position in this table: the first has number 0.
    table.U32(static_cast<uint32_t>(data.Size()));
    data.ChartString(text);
  }
  return table.Append(data);
}

tDA5Bytes WriteAddressEntries(const std::vector<tDA5AddressEntry>& entries) {
  tDA5Bytes bytes;
  bytes.Compact(static_cast<int32_t>(entries.size()));
  for (const tDA5AddressEntry& entry : entries) bytes.Bit24(entry.NameNumber).Bit24(entry.PlaceNumber);
  return bytes;
}

// Address entries and the exit index are left empty, so WriteDA5File treats them as absent.
tDA5FileSpec MakeSmallLibrary(uint16_t version, const std::vector<tDA5Definition>& definitions) {
  tDA5FileSpec spec;
  spec.Version = version;
  spec.Name = "Small harbour";
  spec.SecondName = "Test chart";
  spec.ThirdName = "2024~3~1";
  spec.West = 100000;
  spec.South = 200000;
  spec.East = 300000;
  spec.North = 400000;
  spec.LibraryOrder = 7;
  spec.Sections[kSymbolSets] = WriteSymbolSetTable({{640, 480, 1, 64}, {800, 480, 1, 64}});
  tDA5TableEntry8 icon{
      "BUOY",
      {WriteIconImage(0x80, 2, 2, 1, 1, {1, 2, 3, 4}), WriteIconImage(0x80, 2, 2, 1, 1, {5, 6, 7, 8})}};
  spec.Sections[kIcons] = WriteIndexedTable(version, 0, {icon});

  std::vector<tDA5Definition> defs = definitions;
  // Without definitions from the caller one point feature is supplied, so feature number 0 exists
  // for the search table below.
  if (defs.empty()) defs.push_back(MakePointDefinition("Harbour", 10));
  std::vector<tDA5TableEntry8> entries;
  for (const tDA5Definition& definition : defs) {
    const tDA5Bytes record = WriteFeatureDefinition(version, definition);
    // The same bytes serve as both records of the entry; WriteIndexedTable stores them twice, each
    // with its own offset.
    entries.push_back({definition.Name, {record, record}});
  }
  spec.Sections[kFeatureDefinitions] = WriteIndexedTable(version, 0, entries);

  tDA5BlockSpec block;
  block.West = spec.West;
  block.South = spec.South;
  block.East = spec.East;
  block.North = spec.North;
  block.Name = "Block";
  block.Points = {{spec.West, spec.South}, {spec.East, spec.North}};
  // Two parts, the first without layer kinds, so a reader also meets an empty list.
  block.Parts.resize(2);
  block.Parts[1].LayerKinds = {{400, 3}, {401, 2}};
  spec.Sections[kBlocks] = WriteBlockTable(version, {block});

  spec.Sections[kStreetIndex] = WriteStreetIndex({0});
  tDA5SearchTable marinas;
  marinas.Category = "Marinas";
  marinas.SecondText = "Harbours";
  marinas.FeatureNumbers = {0};
  // Must agree with the two items appended on the next line, since the writer does not compare
  // them.
  marinas.ItemCount = 2;
  marinas.Items.U32(11).U32(22);
  spec.Sections[kSearchTables] = WriteSearchTables({marinas});
  tDA5NameRecordSpec unnamed;
  tDA5NameRecordSpec named;
  named.Names[0] = "Pier";
  named.Value = 5;
  // One record without names, then two alike, so that equal records under different numbers occur.
  spec.Sections[kNameRecords] = WriteNameRecordTable({unnamed, named, named});
  spec.Sections[kNameTexts] = WriteTextTable({"North Pier", "I- 95", "Lighthouse"});
  spec.Sections[kSecondTexts] = WriteTextTable({"second"});
  // Absent sections get offset 0 in the header, and for the extra section the size is 0 as well.
  spec.Absent[kExtra] = true;
  spec.Absent[kStations] = true;
  // A count of zero rather than an empty section: the table is there and lists nothing.
  spec.Sections[kNotices] = tDA5Bytes().Compact(0);
  spec.PartB.U32(0xB0B0B0B0);
  return spec;
}
