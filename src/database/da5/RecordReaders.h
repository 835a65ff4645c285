#pragma once
// The small records of the DA5 chart file that the renderer, the data search
// and the library scan read at positions they know: tile and region records,
// name records and named index entries, street, exit, address and road
// records, and the background file header. Each reader reads the fields in
// file order and returns the stream; the stream's version (the file's format
// version) selects the version-dependent fields.
//
// Thread ownership: plain functions on the caller's stream.

#include <cstdint>

#include "database/da5/CountedArrays.h"
#include "database/da5/NumberReaders.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

class tSerialize;
class tFileRead;

struct tTileHeader {
  int16_t First = 0;
  int32_t Second = 0;
  int32_t Third = 0;
};

struct tRegionTile {
  int16_t First = 0;
  int32_t Second = 0;
  int32_t Third = 0;
};

struct tRegionTileArray {
  int16_t Count = 0;
  tRef<tRegionTile> Tiles;

  // Tile n, or null (traced) outside the array.
  tRegionTile* operator[](int32_t n) const;
};

struct tRegionRecord {
  tMercatorPoint Corner1;
  tMercatorPoint Corner2;
  int16_t First = 0;
  int16_t Second = 0;
  tCountedArray<tCompactPair> Pairs;
};

// Four texts and a 24-bit value; equal when the four texts are.
struct tDA5NameRecord {
  tString Names[4];
  int32_t Value = 0;

  bool operator==(const tDA5NameRecord& other) const;
};

struct t24BitPair {
  int32_t First = 0;
  int32_t Second = 0;
};

struct tNamedIndexEntry {
  uint16_t FeatureDefinition = 0;
  uint32_t Offset = 0;
  tString Name;  // from version 8
};

struct tExitIndexEntry {
  uint32_t Offset = 0;
  uint16_t Value = 0;
  uint16_t FeatureDefinition = 0;
};

// An 8-byte text field held with its terminator.
struct tText8 {
  char Text[9] = {};
};

struct tAddressPairEntry {
  tText8 FirstText;
  uint32_t FirstOffset = 0;
  tText8 SecondText;
  uint32_t SecondOffset = 0;
};

struct tAddressSingleEntry {
  tText8 Text;
  uint32_t Offset = 0;
  uint32_t TableOffset = 0;
};

struct tAddressDetailEntry {
  tText8 Texts[3];
  uint32_t Offsets[3] = {};
  uint32_t Flags = 0;
  uint32_t TableOffset = 0;
};

struct tRoadSegment {
  int16_t A = 0;
  int32_t B = 0;
  int32_t C = 0;
  int32_t D = 0;
};

struct tRoadRecord {
  tString Name;
  tString SecondName;
  uint8_t Byte = 0;
  int16_t SegmentCount = 0;
  tRef<tRoadSegment> Segments;
};

struct tBackgroundFileHeader {
  uint32_t Value = 0;
  tString First;
  tString Second;
};

// A record object that the data search keeps in arrays; it carries nothing
// of its own.
class tRecordEntry : public tResourceObject {
public:
  tRecordEntry() = default;
  ~tRecordEntry() override = default;
};

tSerialize& ReadTileHeader(tSerialize& stream, tTileHeader& header);
// Nothing more is read when the count is not positive.
tSerialize& ReadRegionTileArray(tSerialize& stream, tRegionTileArray& tiles);
// Pairs that cannot be held are read and dropped.
tSerialize& ReadRegionRecord(tSerialize& stream, tRegionRecord& record);
tSerialize& ReadDA5NameRecord(tSerialize& stream, tDA5NameRecord& record);
tSerialize& Read24BitPair(tSerialize& stream, t24BitPair& pair);
tSerialize& ReadNamedIndexEntry(tSerialize& stream, tNamedIndexEntry& entry);
tSerialize& ReadStreetIndexEntry(tSerialize& stream, int32_t& offset);
tSerialize& ReadExitIndexEntry(tSerialize& stream, tExitIndexEntry& entry);
// The address readers seek first: the text at an absolute offset, entry n of
// a table at base + 4 + entry size x n.
tSerialize& ReadAddressTableEntry(tFileRead& stream, int32_t offset, tString& text);
tSerialize& ReadAddressPairEntry(tFileRead& stream, int32_t base, int32_t n, tAddressPairEntry& entry);
tSerialize& ReadAddressSingleEntry(tFileRead& stream, int32_t base, int32_t n, tAddressSingleEntry& entry);
tSerialize& ReadAddressDetailEntry(tFileRead& stream, int32_t base, int32_t n, tAddressDetailEntry& entry);
tSerialize& ReadRoadSegment(tSerialize& stream, tRoadSegment& segment);
tSerialize& ReadRoadRecord(tSerialize& stream, tRoadRecord& record);
tSerialize& ReadBackgroundFileHeader(tSerialize& stream, tBackgroundFileHeader& header);

// Typed arrays of record entries: n new entries (one when n is below 2).
bool AllocateRecordEntries(tRef<tRecordEntry>& handle, int32_t n);
