#pragma once
// Records of a library's small tables that the loader holds and releases:
// the icon map, the feature definitions (raw and parsed), the feature cached
// information and the blocks. The table readers fill them.
//
// Thread ownership: members of the library (see DA5Library.h).

#include <cstdint>

#include "database/da5/CountedArrays.h"
#include "database/da5/FeatureAttributes.h"
#include "database/da5/NumberReaders.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

class tSerialize;

// The image-store index that means no icon.
inline constexpr int16_t kNoIconImage = 20000;

// A library's icon numbers mapped to images of the shared icon set: one
// entry per icon of its table, kNoIconImage for an icon without an image.
// Definitions taken over by later libraries keep a handle to it.
struct tIconIndex {
  int32_t Count = 0;
  tRef<int16_t> Entries;

  // The image of icon n; kNoIconImage outside the table.
  int16_t ImageOf(int32_t n) const { return n >= 0 && n < Count ? Entries[n] : kNoIconImage; }
};

// One feature definition of a library: its raw bytes (shared with every
// later library that takes the definition over; the key of the definition
// cache) and where they come from.
struct tDefinitionEntry {
  int16_t Version = 0;         // the format version of the file that holds the bytes
  tCountedArray<uint8_t> Raw;  // at most kMaxFeatureDefinitionSize bytes
  int16_t Owner = -1;          // the library number of that file
  tRef<tIconIndex> Icons;      // that library's icon map
  int32_t Hash = 0;
};

// One entry per definition number, filled on first use.
struct tFeatureCachedInfo {
  float FirstScale = 0;
  float SecondScale = 0;
  uint16_t First = 0;
  uint16_t Second = 0;
  int16_t Bytes = -1;  // the two bytes after the words (first in the low half)
  uint16_t Kind = 0;
  uint8_t Filled = 0;
};

// A block record: its bounds, points, scales and the layer kinds it draws.
struct tDA5Block {
  uint8_t Flags = 0;
  uint8_t Version12Byte = 0;
  uint8_t Kind = 0;
  uint8_t Byte = 0;
  tMercatorRect Bounds;
  uint16_t Word = 0;
  int32_t DataOffset = 0;
  tCountedArray<tMercatorPoint> Points;
  float Scales[4] = {};
  tCountedArray<tLayerKindEntry> LayerKinds;
};

// A parsed feature definition: kind (1 point, 2 line, 3 area, 6 raster,
// 7 three-dimensional), its names and scales and its attribute object.
enum eFeatureKind : uint16_t {
  kPointFeature = 1,
  kLineFeature = 2,
  kAreaFeature = 3,
  kRasterFeature = 6,
  k3DFeature = 7,
};

struct tFeatureDefinition {
  uint16_t Kind = 0;
  tString Name;
  tString SecondName;
  float FirstScale = 0;
  float SecondScale = 0;
  uint16_t First = 0;
  uint16_t Second = 0;
  uint8_t Byte1 = 0;
  uint8_t Byte2 = 0;
  uint8_t Byte3 = 0;  // from version 6
  tRef<tFeatureAttributes> Attributes;
};

// The largest feature definition kept and parsed.
inline constexpr int32_t kMaxFeatureDefinitionSize = 2048;

// Parses a feature definition record at the stream's position with the
// stream's version; the attribute object is read with its two words.
// False when the arena cannot hold the attribute object.
bool ParseFeatureDefinition(tSerialize& stream, tFeatureDefinition& definition);

// The name hash of feature definitions and icons: CRC-16/ARC << 16 | the
// 16-bit byte sum, over the UTF-8 bytes of the name up to the first zero
// byte. Definitions clear bit 7 of the last byte (forDefinition) and, on the
// built-in chart folder, set bit 7 of the first; an empty name changes no
// bit.
int32_t FeatureNameHash(const tString& name, bool forDefinition, bool simpleDevice);
