#include "orvane/OrvaneStations.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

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
  s.U32(12 + static_cast<uint32_t>(body.size())).U16(type).U16(recordSize).U16(count).U16(0);
  s.Raw(body);
  return s.Data;
}

std::vector<uint8_t> PredictionTable(const std::vector<tPrediction>& entries) {
  tBytes body;
  const uint32_t n = static_cast<uint32_t>(entries.size());
  uint32_t data = 12 + 6 * n;  // relative to the table start
  for (const tPrediction& e : entries) {
    body.U16(e.TypeWord).U32(data);
    data += 8 + static_cast<uint32_t>(e.Record.size());
  }
  for (const tPrediction& e : entries) {
    body.U16(e.ReferenceKind).U32(e.ReferenceTo == 0 ? 0 : EntryOffset(e.ReferenceTo));
    body.U16(static_cast<uint32_t>(e.Record.size())).Raw(e.Record);
  }
  return body.Data;
}

}  // namespace

std::vector<uint8_t> WriteStationComponent(const tStationComponent& c) {
  const uint32_t records = static_cast<uint32_t>(c.Records.size());
  std::vector<std::pair<int, std::vector<uint8_t>>> sections;
  auto omitted = [&](int type) {
    return std::find(c.OmitTypes.begin(), c.OmitTypes.end(), type) != c.OmitTypes.end();
  };

  // Language records (2 and 4) point at blocks placed after the sections;
  // their offsets are patched once the sections' size is known.
  const uint32_t languages = static_cast<uint32_t>(c.Languages.size());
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
    uint32_t text = 12 + 8 * records;
    for (const tStationRecord& r : c.Records) {
      names.U32(text).U32(r.LinkTo == 0 ? 0 : 12 + 12 * (r.LinkTo - 1));
      text += static_cast<uint32_t>(r.Name.size()) + 1;
    }
    for (const tStationRecord& r : c.Records) names.Text(r.Name).U8(0);
    uint32_t body = 12 + 12 * records;
    for (uint32_t i = 0; i < records; ++i) {
      table.U32(body).U32(12 + 8 * i).U32(12 + 8 * i);
      body += 8 + 6 * static_cast<uint32_t>(c.Records[i].References.size());
    }
    for (const tStationRecord& r : c.Records) {
      table.U16(r.TypeWord).U16(static_cast<uint16_t>(r.Dx)).U16(static_cast<uint16_t>(r.Dy));
      table.U16(static_cast<uint32_t>(r.References.size()));
      for (const tReference& ref : r.References) table.U16(ref.Code).U32(ref.Value);
    }
  }
  tBytes directory;
  directory.U16(13).U16(kTideTableId).U16(14).U16(kStreamTableId);
  for (const tServiceTable& t : c.ServiceTables) directory.U16(t.Kind).U16(t.Id);
  const uint32_t directoryCount = 2 + static_cast<uint32_t>(c.ServiceTables.size());
  // The service-kind list: entry size at +8, count at +10, then {kind,
  // header offset} and a closing offset; the headers follow.
  tBytes kinds;
  {
    const uint32_t n = static_cast<uint32_t>(c.Kinds.size());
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
  if (!c.Kinds.empty()) {
    std::vector<uint8_t> list = Section(12, 8, 8, kinds.Data);
    list[10] = static_cast<uint8_t>(c.Kinds.size());
    list[11] = static_cast<uint8_t>(c.Kinds.size() >> 8);
    sections.push_back({12, list});
  }
  if (!positioned.empty())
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
  out.U32(0).U32(0).U16(0).U16(c.SectionCountOverride != 0 ? c.SectionCountOverride : n);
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
    blocks.push_back(out.Size() - kStationBase);
    const uint32_t start = out.Size();
    const uint32_t count = static_cast<uint32_t>(l.Names.size());
    out.U32(12).U32(0).U16(2).U16(count);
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

std::vector<uint8_t> SecondaryStreamRecord(int16_t zoneMinutes, const float corrections[6]) {
  return SecondaryTideRecord(zoneMinutes, corrections);
}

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
    out.U8(0).U16(static_cast<uint16_t>(rows[i].Direction));
    PutFloat(out, rows[i].RateA);
    out.U16(0);
    PutFloat(out, rows[i].RateB);
  }
  return out.Data;
}

}  // namespace orvane
