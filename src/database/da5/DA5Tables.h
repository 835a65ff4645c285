#pragma once
// Records of a library's small tables that the loader holds and releases:
// the feature cached information, the blocks and the parsed feature
// definitions. The table readers fill them.
//
// Thread ownership: members of the library (see DA5Library.h).

#include <cstdint>

#include "database/da5/CountedArrays.h"
#include "database/da5/FeatureAttributes.h"
#include "database/da5/NumberReaders.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

// One entry per definition number, filled on first use.
struct tFeatureCachedInfo {
  float FirstScale = 0;
  float SecondScale = 0;
  uint16_t First = 0;
  uint16_t Second = 0;
  int16_t Bytes = -1;  // the two bytes after the words; negative: not filled
  uint16_t Kind = 0;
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
