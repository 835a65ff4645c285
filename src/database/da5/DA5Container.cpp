/*
 * Reads the two leading records of a chart file into plain structs. Neither reader judges the
 * values or tests the stream for errors; that is left to the caller. The preamble reader branches
 * on the version it has just read, but the atlas header reader goes by stream.Version, which the
 * preamble reader does not set.
 */
#include "database/da5/DA5Container.h"

#include "database/da5/NumberReaders.h"
#include "kernel/Serialize.h"

tSerialize& ReadDA5Preamble(tSerialize& stream, tAtlasPreambleHeader& preamble) {
  stream.ReadInt16(preamble.Magic)
      .ReadInt16(preamble.Kind)
      .ReadUInt16(preamble.Version)
      .ReadInt16(preamble.Kept6);
  stream.ReadInt32(preamble.SizeA).ReadInt32(preamble.SizeB).ReadInt32(preamble.Kept16);
  stream.ReadInt32(preamble.HeaderLength).ReadInt16(preamble.PreambleCheck);
  // The fields so far take 26 bytes, kDA5ShortPreamble; the CRC and the four words add 18, which
  // makes kDA5LongPreamble, 44.
  if (preamble.Version > 5) {
    stream.ReadInt16(preamble.HeaderCRC);
    for (int32_t& word : preamble.Extension) stream.ReadInt32(word);
  }
  return stream;
}

tSerialize& ReadDA5AtlasHeader(tSerialize& stream, tAtlasHeader& header) {
  ReadChartString(stream, header.Name);
  ReadChartString(stream, header.SecondName);
  ReadChartString(stream, header.ThirdName);
  // West, south, east, north: the south-west corner, then the north-east.
  stream.ReadInt32(header.Bounds.x1).ReadInt32(header.Bounds.y1);
  stream.ReadInt32(header.Bounds.x2).ReadInt32(header.Bounds.y2);
  stream.ReadInt32(header.SymbolSetOffset).ReadInt32(header.Kept20);
  stream.ReadInt32(header.FeatureDefinitionOffset).ReadInt32(header.Kept28);
  stream.ReadInt32(header.IconOffset).ReadInt32(header.Kept36);
  stream.ReadInt32(header.BlockOffset).ReadInt32(header.Kept44);
  int32_t discarded = 0;
  // Bytes 48 to 55 of the fixed part are skipped this way, which puts StreetIndexOffset at 56 and
  // StreetIndexCount at 60.
  stream.ReadInt32(discarded).ReadInt32(discarded);
  stream.ReadInt32(header.StreetIndexOffset).ReadInt32(header.StreetIndexCount);
  stream.ReadInt32(header.SearchTableOffset).ReadInt32(header.ExitIndexOffset);
  stream.ReadInt32(header.NameRecordOffset);
  stream.ReadInt32(header.AddressEntryOffset);
  for (int32_t& word : header.Kept80) stream.ReadInt32(word);
  stream.ReadInt32(header.NameTextOffset).ReadInt32(header.NameTextForm);
  stream.ReadInt32(header.SecondTextOffset).ReadInt32(header.SecondTextForm);
  // Cleared before the version tests, so a struct used for an earlier file keeps no old offsets in
  // fields an older version lacks.
  header.ExtraOffset = header.ExtraSize = header.NoticeOffset = header.CheckedWord = 0;
  header.StationOffset = header.Kept136 = 0;
  if (stream.Version >= 6) {
    stream.ReadInt32(header.LibraryOrder).ReadInt32(header.ExtraOffset).ReadInt32(header.ExtraSize);
    stream.ReadInt32(header.NoticeOffset).ReadInt32(header.CheckedWord);
  }
  if (stream.Version >= 7) stream.ReadInt32(header.StationOffset).ReadInt32(header.Kept136);
  return stream;
}
