/*
 * Serialises a tStationComponent into the byte layout of station files and builds the prediction
 * records that go into it. The record builders return finished byte vectors, which DemoStations
 * gathers with names, services and references into one component. WriteStationComponent lays out
 * the section bodies first, then the header, the list of section starts, the sections and the
 * blocks behind them, and at the end patches the offsets it could not know earlier.
 * WriteStationFile and WriteChartWithStations wrap that result. Most offsets count from the start
 * of their own section or block, but section starts and patched offsets count from kStationBase.
 */
#include "orvane/OrvaneStations.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

// NaN has many bit patterns, so a missing value is written as one fixed word. Other floats keep
// their exact bits: 1.0f goes out as 0x3F800000.
void PutFloat(tBytes& out, float v) {
  if (std::isnan(v)) {
    out.U32(0xFFFFFFFFu);
    return;
  }
  uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  out.U32(bits);
}

// A section: the 12-byte header {end, type, record size, count} and body.
std::vector<uint8_t> Section(int type, uint32_t recordSize, uint32_t count,
                             const std::vector<uint8_t>& body) {
  tBytes s;
  // The end field covers the header too, so seven 8-byte positions give 12 + 56 = 68.
  s.U32(12 + static_cast<uint32_t>(body.size())).U16(type).U16(recordSize).U16(count).U16(0);
  s.Raw(body);
  return s.Data;
}

// Lays out all the 6-byte entries first, then the records, each behind an 8-byte head of reference
// kind, reference offset and size. The two loops must walk the entries in the same order, since
// the first one computes where the second will write. With the four demo tides the first record
// starts at 12 + 24 = 36; it is 68 bytes long, so the next starts at 36 + 8 + 68 = 112.
std::vector<uint8_t> PredictionTable(const std::vector<tPrediction>& entries) {
  tBytes body;
  const uint32_t n = static_cast<uint32_t>(entries.size());
  uint32_t data = 12 + 6 * n;  // relative to the table start
  for (const tPrediction& e : entries) {
    body.U16(e.TypeWord).U32(data);
    data += 8 + static_cast<uint32_t>(e.Record.size());
  }
  for (const tPrediction& e : entries) {
    // Zero means no reference and must bypass EntryOffset, which counts from 1. Entry 3 becomes 12
    // + 6 * 2 = 24.
    body.U16(e.ReferenceKind).U32(e.ReferenceTo == 0 ? 0 : EntryOffset(e.ReferenceTo));
    body.U16(static_cast<uint32_t>(e.Record.size())).Raw(e.Record);
  }
  return body.Data;
}

}  // namespace

std::vector<uint8_t> WriteStationFile(const tStationComponent& component) {
  std::vector<uint8_t> bytes = WriteStationComponent(component);
  const std::vector<uint8_t> head = WriteStationHeader(1, false, 0, kStationBase - 1, kStationBase);
  std::copy(head.begin(), head.end(), bytes.begin());
  // Must follow the copy above, which would otherwise overwrite it. The value is 62, so adding 2
  // gives the base of 64.
  bytes[0] = static_cast<uint8_t>(kStationBase - 2);
  bytes[1] = 0;
  return bytes;
}

// Writes the chart twice, because the index entry holds a position that depends on the chart's own
// size. The cells are taken by value, so the caller's component keeps its index.
std::vector<uint8_t> WriteChartWithStations(tComponent cells, const tStationComponent& component,
                                            uint32_t gap) {
  cells.WithIndex = true;
  // A one-entry placeholder, so that the measuring pass has as many index entries as the final
  // one.
  cells.Index = {0};
  const uint32_t at = static_cast<uint32_t>(WriteComponent(cells).size()) + gap;
  cells.Index = {at};
  std::vector<uint8_t> bytes = WriteComponent(cells);
  bytes.resize(at, 0);
  const std::vector<uint8_t> stations = WriteStationComponent(component);
  // Only the station header is dropped. The offsets behind it count from kStationBase or from
  // their own section, so they hold wherever the table lands.
  bytes.insert(bytes.end(), stations.begin() + kStationBase, stations.end());
  return bytes;
}

// Sections are collected as {type, bytes} pairs, so leaving one out shifts the others without any
// offset being worked out by hand. Omitting a type removes only its section: language blocks and
// positioned tables are still appended at the end.
std::vector<uint8_t> WriteStationComponent(const tStationComponent& c) {
  const uint32_t records = static_cast<uint32_t>(c.Records.size());
  std::vector<std::pair<int, std::vector<uint8_t>>> sections;
  auto omitted = [&](int type) {
    return std::find(c.OmitTypes.begin(), c.OmitTypes.end(), type) != c.OmitTypes.end();
  };

  // Language records (2 and 4) point at blocks placed after the sections;
  // their offsets are patched once the sections' size is known.
  const uint32_t languages = static_cast<uint32_t>(c.Languages.size());
  // Serves types 2 and 4 alike, and both are later patched to the same blocks. The zero sits at
  // byte 2 of each 6-byte record, where the patch loop expects it.
  auto languageSection = [&](int type) {
    tBytes body;
    for (const tLanguage& l : c.Languages) body.U16(l.Id).U32(0);
    return Section(type, 6, languages, body.Data);
  };
  auto services = [&](int type, const std::vector<tService>& list) {
    tBytes body;
    for (const tService& s : list) {
      for (int i = 0; i < 14; ++i) body.U8(0);
      body.U16(s.NameNumber).U16(s.Parent);
    }
    return Section(type, 18, static_cast<uint32_t>(list.size()), body.Data);
  };
  tBytes positions, names, table;
  for (const tStationRecord& r : c.Records) positions.I32(r.X).I32(r.Y);
  {
    // Texts follow the 8-byte entries, and each takes one byte more for its closing zero. With
    // seven records the first name is at 12 + 56 = 68, and after "Harbour" the next is at 76.
    uint32_t text = 12 + 8 * records;
    for (const tStationRecord& r : c.Records) {
      // The link is the offset of the target's 12-byte entry in section 10, so record 1 gives 12
      // and 0 stays free to mean none.
      names.U32(text).U32(r.LinkTo == 0 ? 0 : 12 + 12 * (r.LinkTo - 1));
      text += static_cast<uint32_t>(r.Name.size()) + 1;
    }
    for (const tStationRecord& r : c.Records) names.Text(r.Name).U8(0);
    uint32_t body = 12 + 12 * records;
    for (uint32_t i = 0; i < records; ++i) {
      // Sections 8 and 9 both have 8-byte entries, so the same offset finds record i in either;
      // that is why it appears twice. The three sections must therefore keep the same record
      // order.
      table.U32(body).U32(12 + 8 * i).U32(12 + 8 * i);
      // A body is 8 bytes plus 6 per reference. In the demo the first is at 12 + 84 = 96, and its
      // four references put the second at 128.
      body += 8 + 6 * static_cast<uint32_t>(c.Records[i].References.size());
    }
    for (const tStationRecord& r : c.Records) {
      table.U16(r.TypeWord).U16(static_cast<uint16_t>(r.Dx)).U16(static_cast<uint16_t>(r.Dy));
      table.U16(static_cast<uint32_t>(r.References.size()));
      for (const tReference& ref : r.References) table.U16(ref.Code).U32(ref.Value);
    }
  }
  tBytes directory;
  uint32_t directoryCount = static_cast<uint32_t>(c.ServiceTables.size());
  // The count must move with the entry. UnlistedTideTable hides only this entry; section 13 is
  // still written.
  if (!c.UnlistedTideTable) directory.U16(13).U16(kTideTableId), ++directoryCount;
  directory.U16(14).U16(kStreamTableId), ++directoryCount;
  for (const tServiceTable& t : c.ServiceTables) directory.U16(t.Kind).U16(t.Id);
  // The service-kind list: entry size at +8, count at +10, then {kind,
  // header offset} and a closing offset; the headers follow.
  tBytes kinds;
  {
    const uint32_t n = static_cast<uint32_t>(c.Kinds.size());
    // The extra entry is the closing one. Its offset marks the end of the last header, so each
    // header's length is the difference between two neighbouring offsets. One kind puts the first
    // header at 12 + 16 = 28.
    uint32_t header = 12 + 8 * (n + 1);
    for (const tServiceKind& k : c.Kinds) {
      kinds.U32(k.Kind).U32(header);
      header += static_cast<uint32_t>(k.Header.size());
    }
    kinds.U32(0).U32(header);
    for (const tServiceKind& k : c.Kinds) kinds.Raw(k.Header);
  }
  // Positioned tables: the service tables and text table 1, patched below.
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> positioned;
  for (const tServiceTable& t : c.ServiceTables) {
    tBytes table;
    const uint32_t n = static_cast<uint32_t>(t.Streams.size());
    uint32_t stream = 12 + 8 * n;
    // The leading zero holds the place of the table's total size, patched in once the streams are
    // appended.
    table.U32(0).U16(t.Kind).U16(0).U16(8).U16(n);
    for (const auto& v : t.Streams) {
      table.U32(stream).U32(0);
      stream += static_cast<uint32_t>(v.size());
    }
    for (const auto& v : t.Streams) table.Raw(v);
    table.PutU32At(0, table.Size());
    positioned.push_back({t.Id, table.Data});
  }
  if (!c.Texts.empty()) {
    tBytes table;
    const uint32_t n = static_cast<uint32_t>(c.Texts.size());
    table.U32(0).U16(0).U16(0).U16(2).U16(n);
    // Offsets are 16 bits wide here, so each text must start within the first 65,536 bytes of the
    // table. Nine texts put the first at 12 + 18 = 30.
    uint32_t text = 12 + 2 * n;
    for (const std::string& t : c.Texts) {
      table.U16(text);
      text += static_cast<uint32_t>(t.size()) + 1;
    }
    for (const std::string& t : c.Texts) table.Text(t).U8(0);
    table.PutU32At(0, table.Size());
    positioned.push_back({0xFF01, table.Data});
  }
  tBytes positions17;
  // One entry per positioned table, in the same order in which the tables are appended below; the
  // patch loop pairs them by index.
  for (const auto& p : positioned) positions17.U16(p.first).U16(0).U32(0);

  if (!omitted(2)) sections.push_back({2, languageSection(2)});
  if (!omitted(3)) sections.push_back({3, Section(3, 0, 0, {})});
  if (!omitted(4)) sections.push_back({4, languageSection(4)});
  if (!omitted(5)) sections.push_back({5, Section(5, 0, 0, {})});
  if (!omitted(6)) sections.push_back({6, services(6, c.Tops)});
  if (!omitted(7)) sections.push_back({7, services(7, c.Services)});
  if (!omitted(8)) sections.push_back({8, Section(8, 8, records, positions.Data)});
  if (!omitted(9)) sections.push_back({9, Section(9, 8, records, names.Data)});
  if (!omitted(10)) sections.push_back({10, Section(10, 12, records, table.Data)});
  if (!omitted(11)) sections.push_back({11, Section(11, 4, directoryCount, directory.Data)});
  if (!c.Kinds.empty() && !omitted(12)) {
    // This list has its entry size at the place where Section writes the count, so 8 is passed for
    // both. The real count then replaces the zero word at bytes 10 and 11, low byte first.
    std::vector<uint8_t> list = Section(12, 8, 8, kinds.Data);
    list[10] = static_cast<uint8_t>(c.Kinds.size());
    list[11] = static_cast<uint8_t>(c.Kinds.size() >> 8);
    sections.push_back({12, list});
  }
  if (!positioned.empty() && !omitted(17))
    sections.push_back({17, Section(17, 8, static_cast<uint32_t>(positioned.size()), positions17.Data)});
  if (!omitted(13))
    sections.push_back({13, Section(13, 6, static_cast<uint32_t>(c.Tides.size()), PredictionTable(c.Tides))});
  if (!omitted(14))
    sections.push_back(
        {14, Section(14, 6, static_cast<uint32_t>(c.Streams.size()), PredictionTable(c.Streams))});
  for (int i = 0; i < c.ExtraSections; ++i) sections.push_back({16, Section(16, 0, 0, {})});

  tBytes out;
  out.Raw(WriteStationHeader(0, false, kLinkEnd, kLinkEnd, kStationBase));
  const uint32_t n = static_cast<uint32_t>(sections.size());
  // The override changes only the stated count. The list below still has n entries and the offsets
  // are laid out for n, so a test can make the two disagree.
  out.U32(0).U32(0).U16(0).U16(c.SectionCountOverride != 0 ? c.SectionCountOverride : n);
  // The demo has 14 sections, so the first starts at 12 + 56 = 68 from the base.
  uint32_t at = 12 + 4 * n;
  std::vector<uint32_t> starts;
  for (const auto& s : sections) {
    out.U32(at);
    starts.push_back(at);
    at += static_cast<uint32_t>(s.second.size());
  }
  for (const auto& s : sections) out.Raw(s.second);
  // Language blocks: {u32 name table offset, 4 unused, u16 size 2, u16 count}
  // then the text offsets (from the block) and the texts.
  std::vector<uint32_t> blocks;
  for (const tLanguage& l : c.Languages) {
    // Recorded from the base, as the patch loop needs it, while the text offsets inside the block
    // count from the block itself.
    blocks.push_back(out.Size() - kStationBase);
    const uint32_t start = out.Size();
    const uint32_t count = static_cast<uint32_t>(l.Names.size());
    out.U32(12).U32(0).U16(2).U16(count);
    // Five names put the first text at 12 + 10 = 22; "Marina" and its zero take 7 bytes, so the
    // second is at 29.
    uint32_t text = 12 + 2 * count;
    for (const std::string& name : l.Names) {
      out.U16(text);
      text += static_cast<uint32_t>(name.size()) + 1;
    }
    for (const std::string& name : l.Names) out.Text(name).U8(0);
    (void)start;
  }
  std::vector<uint32_t> tables;
  for (const auto& p : positioned) {
    tables.push_back(out.Size() - kStationBase);
    out.Raw(p.second);
  }
  // Runs last, when every block has its final place. The 12 skips the section header, and the
  // patched field lies at byte 4 of an 8-byte entry in section 17 but at byte 2 of a 6-byte
  // language record.
  for (size_t i = 0; i < sections.size(); ++i) {
    if (sections[i].first == 17)
      for (size_t k = 0; k < tables.size(); ++k)
        out.PutU32At(kStationBase + starts[i] + 12 + 8 * k + 4, tables[k]);
    if (sections[i].first != 2 && sections[i].first != 4) continue;
    for (uint32_t k = 0; k < languages; ++k)
      out.PutU32At(kStationBase + starts[i] + 12 + 6 * k + 2, blocks[k]);
  }
  return out.Data;
}

// Levels start at byte 16, z0 is at 32 and the pairs start at 36. Without levels four zeros are
// written, not missing values. No pair count is stored, so a pair's place in the list is what
// identifies it.
std::vector<uint8_t> HarmonicTideRecord(int16_t zoneMinutes, float z0, const std::vector<tPair>& pairs,
                                        const float levels[4]) {
  tBytes out;
  out.U16(0).U16(static_cast<uint16_t>(zoneMinutes));
  for (int i = 0; i < 12; ++i) out.U8(0);
  for (int i = 0; i < 4; ++i) PutFloat(out, levels ? levels[i] : 0.0f);
  PutFloat(out, z0);
  for (const tPair& p : pairs) {
    PutFloat(out, p.Amplitude);
    PutFloat(out, p.Phase);
  }
  return out.Data;
}

std::vector<uint8_t> SecondaryTideRecord(int16_t zoneMinutes, const float corrections[6]) {
  tBytes out;
  out.U16(0).U16(static_cast<uint16_t>(zoneMinutes));
  for (int i = 0; i < 6; ++i) PutFloat(out, corrections[i]);
  return out.Data;
}

// The second set is written only when given; otherwise z0b is ignored and the record ends after
// the first pairs. Its start depends on their number: two pairs put z0b at 44 + 16 = 60.
std::vector<uint8_t> HarmonicStreamRecord(int16_t zoneMinutes, float flood, float ebb, float z0,
                                          const std::vector<tPair>& pairs, float z0b,
                                          const std::vector<tPair>* second) {
  tBytes out;
  out.U16(0).U16(static_cast<uint16_t>(zoneMinutes));
  for (int i = 0; i < 16; ++i) out.U8(0);
  PutFloat(out, flood);  // 20
  for (int i = 0; i < 12; ++i) out.U8(0);
  PutFloat(out, ebb);  // 36
  PutFloat(out, z0);   // 40
  for (const tPair& p : pairs) {
    PutFloat(out, p.Amplitude);
    PutFloat(out, p.Phase);
  }
  if (second != nullptr) {
    PutFloat(out, z0b);
    for (const tPair& p : *second) {
      PutFloat(out, p.Amplitude);
      PutFloat(out, p.Phase);
    }
  }
  return out.Data;
}

// Both kinds share one layout, six floats from byte 4, and differ only in what each position
// means.
std::vector<uint8_t> SecondaryStreamRecord(int16_t zoneMinutes, const float corrections[6]) {
  return SecondaryTideRecord(zoneMinutes, corrections);
}

// Pairs start at byte 36, the shallow values at 68 and the monthly ones at 84. An empty Monthly
// ends the record at 84 bytes; twelve values make it 132.
std::vector<uint8_t> StandardPortRecord(const tStandardPort& port) {
  tBytes out;
  out.U16(0).U16(static_cast<uint16_t>(port.ZoneMinutes));
  for (int i = 0; i < 12; ++i) out.U8(0);
  for (float l : port.Levels) PutFloat(out, l);
  PutFloat(out, port.MeanLevel);
  for (const auto& p : port.Pairs) {
    PutFloat(out, p[0]);
    PutFloat(out, p[1]);
  }
  for (float v : port.Shallow) PutFloat(out, v);
  for (float v : port.Monthly) PutFloat(out, v);
  return out.Data;
}

// Has no zone parameter and writes that word as 0. Times start at byte 16, heights at 48 and the
// optional monthly values at 64.
std::vector<uint8_t> SecondaryPortRecord(const float times[8], const float heights[4],
                                         const std::vector<float>& monthly) {
  tBytes out;
  out.U16(0).U16(0);
  for (int i = 0; i < 12; ++i) out.U8(0);
  for (int i = 0; i < 8; ++i) PutFloat(out, times[i]);
  for (int i = 0; i < 4; ++i) PutFloat(out, heights[i]);
  for (float v : monthly) PutFloat(out, v);
  return out.Data;
}

std::vector<uint8_t> StreamTableRecord(int16_t zoneMinutes, const tStreamRow rows[13]) {
  tBytes out;
  out.U16(0).U16(static_cast<uint16_t>(zoneMinutes)).U32(0);
  for (int i = 0; i < 13; ++i) {
    // A row takes 1 + 2 + 4 + 2 + 4 = 13 bytes without padding, so row i starts at 8 + 13 * i and
    // its floats are not aligned.
    out.U8(0).U16(static_cast<uint16_t>(rows[i].Direction));
    PutFloat(out, rows[i].RateA);
    out.U16(0);
    PutFloat(out, rows[i].RateB);
  }
  return out.Data;
}

namespace {

// Turns {row, pair} items into a dense list indexed by row. Skipped rows stay at zero amplitude
// and phase, the items may come in any order, and a repeated row keeps its last pair. Rows must
// not be negative.
std::vector<tPair> PairsAt(const std::vector<std::pair<int, tPair>>& rows) {
  std::vector<tPair> pairs;
  for (const auto& r : rows) {
    if (static_cast<int>(pairs.size()) <= r.first) pairs.resize(static_cast<size_t>(r.first) + 1);
    pairs[static_cast<size_t>(r.first)] = r.second;
  }
  return pairs;
}

}  // namespace

tStationComponent DemoStations(int32_t x, int32_t y) {
  tStationComponent c;
  // Rows 0-3 of the core's constituent table are M2, S2, K1 and O1.
  constexpr int kM2 = 0, kS2 = 1, kK1 = 2, kO1 = 3;
  const std::vector<tPair> tide =
      PairsAt({{kM2, {1.6f, 120}}, {kS2, {0.55f, 160}}, {kK1, {0.3f, 40}}, {kO1, {0.2f, 300}}});
  const std::vector<tPair> along = PairsAt({{kM2, {2.0f, 30}}, {kS2, {0.6f, 70}}});
  const std::vector<tPair> across = PairsAt({{kM2, {0.8f, 120}}, {kS2, {0.2f, 160}}});
  const float secondary[6] = {25, 1.1f, 0.2f, -15, 0.9f, -0.1f};
  tStandardPort standard;
  standard.ZoneMinutes = 0;
  standard.Shallow[0] = 40, standard.Shallow[1] = 0.02f;
  const float times[8] = {20, 20, 0, 0, -10, -10, 0, 0};
  const float heights[4] = {0.5f, 0.3f, 0.1f, -0.2f};
  tStreamRow rows[13];
  const int16_t directions[13] = {350, 350, 355, 0, 5, 10, 10, 170, 175, 180, 185, 190, 190};
  const float rates[13] = {0.1f, 0.8f, 1.5f, 2.0f, 1.6f, 0.9f, 0.2f, 0.9f, 1.7f, 2.2f, 1.8f, 1.0f, 0.3f};
  for (int i = 0; i < 13; ++i) rows[i] = {directions[i], rates[i], rates[i] * 0.5f};
  // Order matters: the records below refer to these by entry number. Entry 2 leans on the harmonic
  // entry 1, and entry 4 on the standard port, entry 3.
  c.Tides = {{0, 0, 0, HarmonicTideRecord(0, 2.5f, tide)},
             {0, 0, 1, SecondaryTideRecord(0, secondary)},
             {0x80, 0, 0, StandardPortRecord(standard)},
             {0x20, 0, 3, SecondaryPortRecord(times, heights)}};
  // The second entry's reference kind 13 sends its entry number 3 to the tide table instead of
  // this one.
  c.Streams = {{8, 0, 0, HarmonicStreamRecord(0, 10, 190, 0, along, 0, &across)},
               {0x20, 13, 3, StreamTableRecord(0, rows)}};

  auto record = [&](uint16_t word, int dx, int dy, const char* name, std::vector<tReference> refs) {
    tStationRecord r;
    // Sets the five bits below the class, so kClassTide, 0x220, becomes 0x23F.
    r.TypeWord = word | 0x1F;
    r.X = x + dx;
    r.Y = y + dy;
    r.Name = name;
    r.References = std::move(refs);
    return r;
  };
  c.Records = {record(kClassPort, 0, 0, "Harbour", {{3, 0}, {5, 0}, {4, 0}, {0x8010, ServiceEntryOffset(1)}}),
               record(kClassTide, 800, -400, "Harbour Entrance", {{kTideTableId, EntryOffset(1)}}),
               record(kClassTide, -3000, 2500, "North Point", {{kTideTableId, EntryOffset(2)}}),
               record(kClassTide, 6000, 1500, "Kingsport", {{kTideTableId, EntryOffset(3)}}),
               record(kClassCurrent, 2500, -2500, "The Race", {{kStreamTableId, EntryOffset(1)}}),
               record(kClassCurrent, -4500, -1500, "The Sound", {{kStreamTableId, EntryOffset(2)}}),
               record(kClassTide, -6000, 500, "Mill Bay", {{kTideTableId, EntryOffset(4)}})};
  // Two numberings meet here: index 1 is the second record, "Harbour Entrance", while LinkTo
  // counts from 1 and names "Harbour".
  c.Records[1].LinkTo = 1;
  // Each item is {name number, parent}, both from 1, so {5, 2} places "Diesel" under "Fuel". Every
  // language must list its names in this same order.
  c.Services = {{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}};
  c.Tops = {{1, 0}};
  c.Languages = {{1, {"Marina", "Fuel", "Power", "Dockage", "Diesel"}},
                 {3, {"Port de plaisance", "Carburant", "Courant", "Quai Visiteurs", "Gazole"}}};
  c.Texts = {"Power", "Amperage", "Crane", "Lift", "Fuel", "Diesel", "Petrol", "Rail", "Notes"};
  const tBytes header = PortValueFields();
  c.Kinds = {{300, header.Data}};
  tBytes values;
  // The 11 is the length of "Visitors ok", which has no closing zero, unlike the names and texts
  // elsewhere.
  values.U8(2).U16(4).U32(3200).U8(2).U16(12).U16(15).U8(1).U8(1).U8(11).Text("Visitors ok").U16(10);
  c.ServiceTables = {{300, 0x8010, {values.Data}}};
  return c;
}

// Entries differ in length: those with a leading 0 carry a choice count and that many text
// numbers, here Diesel and Petrol, and take 9 bytes instead of 4. The text numbers count from 1
// into the Texts of DemoStations, so reordering that list renames the fields.
tBytes PortValueFields() {
  tBytes header;
  header.U16(0);
  header.U8(0).U8(0).U16(5).U8(2).U16(6).U16(7);
  header.U8(2).U8(1).U16(1);
  header.U8(2).U8(0x40 | 2).U16(2);
  header.U8(4).U8(129).U16(8);
  header.U8(0).U8(128).U16(3).U8(2).U16(6).U16(7);
  header.U8(1).U8(0).U16(9);
  header.U8(2).U8(3).U16(4);
  return header;
}

}  // namespace orvane
