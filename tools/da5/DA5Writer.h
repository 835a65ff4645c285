#pragma once
// A writer of DA5 chart libraries: the container of every version (preamble,
// check word, header CRC, atlas header) around section tables that the
// caller builds with the table writers below. For the tests, the fuzz seeds
// and the demo tool; the emulator never writes chart files.

#include <cstdint>
#include <string>
#include <vector>

#include "da5/DA5Bytes.h"

// The sections of the data area, in the order they are laid out. Each is
// the complete bytes of its table; its offset (relative to the data base)
// goes into the atlas header. An empty section is laid out as one zero byte
// so that its offset lies inside the file.
enum eDA5Section : int {
  kSymbolSets,
  kIcons,
  kFeatureDefinitions,
  kBlocks,
  kStreetIndex,
  kSearchTables,
  kNameRecords,
  kNameTexts,
  kSecondTexts,
  kExtra,
  kNotices,
  kStations,
  kAddressEntries,  // left out (offset 0) while empty
  kExitIndex,       // the highway exit index (header word 68); left out while empty
  kSectionCount
};

struct tDA5FileSpec {
  uint16_t Version = 12;
  std::string Name = "Chart";
  std::string SecondName;
  std::string ThirdName;
  int32_t West = 0, South = 0, East = 0, North = 0;
  int32_t NameTextForm = 2;
  int32_t SecondTextForm = 2;
  int32_t LibraryOrder = 0;  // version 6 and later
  int32_t CheckedWord = 0;   // version 6 and later; below 1000 the CRC is tested
  int32_t Kept[4] = {};      // the preamble's version-6 words
  tDA5Bytes Sections[kSectionCount];
  tDA5Bytes PartB;
  // Sections whose offset is written as 0 (absent), e.g. the extra section.
  bool Absent[kSectionCount] = {};
};

// Where things landed, for tests that damage a file at a boundary.
struct tDA5Layout {
  int32_t PreambleLength = 0;  // P
  int32_t HeaderLength = 0;
  int32_t DataBase = 0;                      // D
  int32_t SectionStart[kSectionCount] = {};  // absolute
  int32_t PartB = 0;
  int32_t FileSize = 0;
};

std::vector<uint8_t> WriteDA5File(const tDA5FileSpec& spec, tDA5Layout* layout = nullptr);

// --- Section tables ---------------------------------------------------------

struct tDA5SymbolSet {
  uint16_t Width = 800;
  uint16_t Height = 480;
  uint8_t Kind = 1;
  uint16_t Class = 64;
};
tDA5Bytes WriteSymbolSetTable(const std::vector<tDA5SymbolSet>& sets);

// An icon or feature-definition entry: its name and, per symbol set, the
// record bytes (an empty record for a set writes no pair from there on:
// entries keep only the pairs up to their last non-empty record).
struct tDA5TableEntry8 {
  std::string Name;
  std::vector<tDA5Bytes> Records;
};
// The table (a version-12 word first from version 12, the byte, the count,
// the entries with their {offset, size} pairs), then the records; offsets
// are relative to the end of the table.
tDA5Bytes WriteIndexedTable(uint16_t version, uint8_t byte, const std::vector<tDA5TableEntry8>& entries);

// An icon image record: kind 0x80 is an 8-bit image.
tDA5Bytes WriteIconImage(uint8_t kind, int16_t width, int16_t height, int16_t hotX, int16_t hotY,
                         const std::vector<uint8_t>& pixels);

struct tDA5Definition {
  uint16_t Kind = 1;
  std::string Name;
  std::string SecondName;
  double FirstScale = 0;
  double SecondScale = 0;
  uint16_t Words[3] = {};
  uint8_t Bytes[3] = {};  // the third from version 6
  tDA5Bytes Attributes;   // the attribute record with its two words
};
tDA5Bytes WriteFeatureDefinition(uint16_t version, const tDA5Definition& definition);

struct tDA5BlockSpec {
  uint8_t Flags = 1;
  uint8_t Version12Byte = 0;
  uint8_t Kind = 2;
  uint8_t Byte = 0;
  int32_t West = 0, South = 0, East = 0, North = 0;
  uint16_t Word = 0;
  std::string Name;
  int32_t DataOffset = 0;
  int32_t ArrayLength = 0;
  std::vector<std::pair<int32_t, int32_t>> Points;  // easting, northing
  // One part per symbol set: four values (scaled by 256 when written) and
  // {layer kind, maximum pass} entries.
  struct tPart {
    double Values[4] = {};
    std::vector<std::pair<uint16_t, uint8_t>> LayerKinds;
  };
  std::vector<tPart> Parts;
  // The block's data (its features and tiles), written after the parts;
  // when given, DataOffset becomes its offset from the end of the points.
  tDA5Bytes Data;
};
tDA5Bytes WriteBlockTable(uint16_t version, const std::vector<tDA5BlockSpec>& blocks);

struct tDA5SearchTable {
  std::string Category;
  std::string SecondText;
  std::vector<uint16_t> FeatureNumbers;
  int32_t Value = 0;
  tDA5Bytes Items;  // after the item count
  int32_t ItemCount = 0;
};
tDA5Bytes WriteSearchTables(const std::vector<tDA5SearchTable>& tables);

// A compact count, then the 32-bit offsets.
tDA5Bytes WriteStreetIndex(const std::vector<uint32_t>& offsets);

struct tDA5NameRecordSpec {
  std::string Names[4];
  uint32_t Value = 0;
};
// A compact count, the offsets (relative to the end of the offset table),
// then the records.
tDA5Bytes WriteNameRecordTable(const std::vector<tDA5NameRecordSpec>& records);

// A compact count, the offsets relative to the first text, then the texts.
tDA5Bytes WriteTextTable(const std::vector<std::string>& texts);

// The address entries: a compact count, then per entry the 24-bit number of
// its name text and the 24-bit number of its place record (counted from the
// name-record table's first record).
struct tDA5AddressEntry {
  uint32_t NameNumber = 0;
  uint32_t PlaceNumber = 0;
};
tDA5Bytes WriteAddressEntries(const std::vector<tDA5AddressEntry>& entries);

// A library that loads: one 800 x 480 symbol set, one icon, the given
// definitions (one point definition when none), one block, one search table,
// street index and name tables. The test and demo libraries start from it.
tDA5FileSpec MakeSmallLibrary(uint16_t version, const std::vector<tDA5Definition>& definitions = {});
