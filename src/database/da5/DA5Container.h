#pragma once
// The container of a DA5 chart file: the preamble (with its check word and,
// from version 6, the header CRC) and the atlas header, whose fixed part
// grows with the version (112 bytes up to version 5, 132 in version 6, 140
// from version 7). Section offsets are relative to the data base D, the end
// of the atlas header.
//
// Thread ownership: plain records and readers on the caller's stream.

#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "kernel/String.h"

class tSerialize;

inline constexpr int16_t kDA5Magic = static_cast<int16_t>(0xAA55);
inline constexpr int16_t kDA5Kind = 5;
inline constexpr int32_t kDA5OldestVersion = 2;
inline constexpr int32_t kDA5NewestVersion = 12;
// Preamble length below version 6 and from version 6.
inline constexpr int32_t kDA5ShortPreamble = 26;
inline constexpr int32_t kDA5LongPreamble = 44;
// The header CRC and extension bytes are tested only below this CheckedWord.
inline constexpr int32_t kDA5CheckedWordLimit = 1000;

struct tAtlasPreambleHeader {
  int16_t Magic = 0;
  int16_t Kind = 0;
  uint16_t Version = 0;
  int16_t Kept6 = 0;
  int32_t SizeA = 0;
  int32_t SizeB = 0;
  int32_t Kept16 = 0;
  int32_t HeaderLength = 0;
  int16_t PreambleCheck = 0;
  int16_t HeaderCRC = 0;      // version 6 and later
  int32_t Extension[4] = {};  // version 6 and later
};

struct tAtlasHeader {
  tString Name;
  tString SecondName;
  tString ThirdName;  // the edition date of dated libraries: numbers separated by '~'
  tMercatorRect Bounds;
  int32_t SymbolSetOffset = 0;
  int32_t Kept20 = 0;
  int32_t FeatureDefinitionOffset = 0;
  int32_t Kept28 = 0;
  int32_t IconOffset = 0;
  int32_t Kept36 = 0;
  int32_t BlockOffset = 0;
  int32_t Kept44 = 0;
  int32_t StreetIndexOffset = 0;  // after the load: the position after the street index count
  int32_t StreetIndexCount = 0;   // the word at 60, replaced at the load
  int32_t SearchTableOffset = 0;
  int32_t ExitIndexOffset = 0;  // the highway exit index, relative to D; 0: none
  int32_t NameRecordOffset = 0;
  int32_t AddressEntryOffset = 0;  // the address entries the renderer reads; 0: none
  int32_t Kept80[4] = {};
  int32_t NameTextOffset = 0;
  int32_t NameTextForm = 0;
  int32_t SecondTextOffset = 0;
  int32_t SecondTextForm = 0;
  int32_t LibraryOrder = 0;
  int32_t ExtraOffset = 0;
  int32_t ExtraSize = 0;
  int32_t NoticeOffset = 0;
  int32_t CheckedWord = 0;
  int32_t StationOffset = 0;
  int32_t Kept136 = 0;
};

// The preamble fields in file order; the version-6 fields only when the
// version read is above 5.
tSerialize& ReadDA5Preamble(tSerialize& stream, tAtlasPreambleHeader& preamble);
// The three names and the fixed part by the stream's version; LibraryOrder
// is left as it was below version 6.
tSerialize& ReadDA5AtlasHeader(tSerialize& stream, tAtlasHeader& header);
