#pragma once
// The side files of the chart library scan: the render settings "da5.xml"
// (the alpha of each layer drawn over the 3D base map, and the charts'
// version text) and the header of the 3D base-map data file (".bin").
// Plain readers over bytes and streams, so that the scan, the tests and the
// fuzzing harnesses share them.
//
// Thread ownership: none; the working layer list they fill belongs to the
// caller (the scan fills GetLayerList() on the database task).

#include <cstdint>

#include "kernel/String.h"

class tSerialize;
struct tLayerList;

// The chart version text of the render settings: the content of the first
// "versionString" element, found by a plain text search (so it is found
// even in a file that is not XML). False, text empty, when the name occurs
// once or the second occurrence leaves no room for a content.
bool FindVersionString(const char* data, int32_t size, tString& text);

// The "layer" elements of da5/renderSettings/layersOver3D, added to layers
// ({key of "tagName", "alpha"}; a key already present keeps its first
// alpha). False when the buffer does not start as an XML document (layers
// is then unchanged).
bool ParseRenderSettings(const char* data, int32_t size, tLayerList& layers);

// The 3D base-map data file's header and the value its data offset points
// at.
struct tBaseMapFile {
  int32_t FileId = -1;  // -1: no base-map file found
  uint32_t DataOffset = 0;
  tString Version;
  tString Region;
  uint32_t Value = 0;
  bool Europe = false;  // the region names the European data
};

inline constexpr const char* kBaseMapVersion = "V1.2.0";

// Reads the header at the stream's position (the file's start): the data
// offset, the version and the region. False when it is not a base-map
// header of this version, or when the 32-bit value at the data offset would
// not lie whole inside fileSize bytes; out is then unchanged. The caller
// reads the value.
bool ReadBaseMapHeader(tSerialize& stream, int64_t fileSize, tBaseMapFile& out);
