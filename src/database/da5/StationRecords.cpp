/*
 * Reads tide and current station records, which have a fixed layout, and their value tables, which
 * end in a counted list of number pairs. The tables share ReadPairs for that list, so it must be
 * read last, after the table's own fields.
 */
#include "database/da5/StationRecords.h"

#include "kernel/Serialize.h"

namespace {

tSerialize& ReadPairs(tSerialize& stream, tDoubleArray& values) {
  int32_t count = 0;
  stream.ReadCompactInt32(count);
  values.Pairs.Release();
  // A pair takes 8 bytes, two numbers of 4 each, so 3 pairs need 24 bytes left. The old pairs are
  // already released, so a refused count leaves an empty table.
  if (count <= 0 || !CountFits(stream, count, 8) || !values.Pairs.Allocate(count)) return stream;
  for (int32_t i = 0; i < count; ++i) {
    tDoublePair& pair = values.Pairs.Elements[i];
    Read1616(stream, pair.First);
    Read1616(stream, pair.Second);
  }
  return stream;
}

}  // namespace

tDoublePair tDoubleArray::At(int32_t n) const {
  // Returns a copy, and a default pair outside the list; AtOwned gives a pointer to the stored
  // pair instead.
  if (n < 0 || n >= Pairs.Count || Pairs.Elements.IsEmpty()) return {};
  return Pairs.Elements[n];
}

tDoublePair* tDoubleArray::AtOwned(int32_t n) const { return Pairs.At(n); }

tSerialize& ReadTideStationRecord(tSerialize& stream, tTideStationFileRecord& record) {
  stream.ReadUInt8(record.Kind);
  // The loops run over the record's array lengths, so those lengths are part of the file layout:
  // changing one shifts every field after it.
  for (int8_t& b : record.Bytes) stream.ReadChar(b);
  for (float& v : record.Values) Read88Short(stream, v);
  return stream.ReadUInt16(record.ValueTable);
}

tSerialize& ReadCurrentStationRecord(tSerialize& stream, tCurrentStationFileRecord& record) {
  stream.ReadUInt8(record.Kind);
  for (int8_t& b : record.Bytes) stream.ReadChar(b);
  for (float& v : record.Values) Read88Short(stream, v);
  for (uint16_t& w : record.Words) stream.ReadUInt16(w);
  return stream;
}

tSerialize& ReadStationValueTable(tSerialize& stream, tStationValueTable& table) {
  stream.ReadUInt16(table.Year).ReadUInt8(table.Flag);
  return ReadPairs(stream, table.Values);
}

tSerialize& ReadTideValueTable(tSerialize& stream, tTideValueTable& table) {
  stream.ReadUInt16(table.First);
  Read1616(stream, table.Datum);
  stream.ReadUInt16(table.Second);
  return ReadPairs(stream, table.Values);
}

tSerialize& ReadCurrentValueTable(tSerialize& stream, tCurrentValueTable& table) {
  // The fixed part is 16 bytes: 2 + 1 + 1, two 2-byte words and two 4-byte numbers.
  stream.ReadUInt16(table.First).ReadUInt8(table.Byte1).ReadUInt8(table.Byte2);
  stream.ReadUInt16(table.Second).ReadUInt16(table.Third);
  Read1616(stream, table.Value1);
  Read1616(stream, table.Value2);
  return ReadPairs(stream, table.Values);
}
