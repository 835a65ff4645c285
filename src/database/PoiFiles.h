#pragma once
// The user's POI files of the folder "A:\MapData\ov2 bmp files\" (drive A
// is the program's current folder unless SetDriveFolder maps it elsewhere;
// the bundled configuration's folder is data/demo/MapData/ov2 bmp files/):
// CSV text files become POI records that the data search's nearest search
// lists; OV2 files become an index of bounding boxes and record offsets.
// Each file's icon is its own name with the extension "bmp".
//
// The readers of one file's contents are free functions here, so that the
// fuzzing harnesses reach them; tDatabase's ScanOv2Folder, LoadPoiFile,
// ReadOv2File and ReadPoiTextFile (PoiFiles.cpp) fill its two lists on the
// database task inside the rescan, under the library lock.

#include <cstdint>

#include "images/SkinImage.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

class tFileRead;

inline constexpr const char* kPoiFolder = "A:\\MapData\\ov2 bmp files\\";
// Room for a POI file's path: longer paths are skipped, never cut.
inline constexpr int32_t kPoiPathRoom = 259;
inline constexpr int32_t kNoPoiSymbol = 20000;

// One accepted CSV line.
struct tPoiTextRecord {
  tString Name;
  tString Road;
  tMercatorPoint Position;
  int32_t Elevation = 0;  // feet
  int32_t Symbol = kNoPoiSymbol;
  tRef<tSkinImage> Icon;  // shared by the records of one file
  tRef<tString> File;     // the file's path, shared likewise
};

// A block of an OV2 file: its bounding box, the offset of its first POI
// record (-1 without one) and its two nested blocks.
struct tOv2BlockNode {
  tMercatorPoint CornerA;  // from the block's second coordinate pair
  tMercatorPoint CornerB;  // from its first
  int32_t FirstPoiOffset = -1;
  tRef<tOv2BlockNode> Child1;
  tRef<tOv2BlockNode> Child2;
};

struct tOv2FileRecord {
  tString Path;
  tRef<tOv2BlockNode> Root;
  tRef<tSkinImage> Icon;
};

// OV2 record types; every record starts with {type byte, int32 length
// counted from the type byte}.
enum : uint8_t { kOv2End = 0, kOv2Block = 1, kOv2Poi = 2 };
inline constexpr int32_t kOv2HeaderSize = 5;
// Blocks nested deeper than this end the file's index.
inline constexpr int32_t kOv2DeepestBlock = 32;

// Indexes an OV2 file from the stream's start into root. A record shorter
// than its header, or nesting past kOv2DeepestBlock, ends the index; records
// of unknown types are passed over by their length.
void IndexOv2Stream(tFileRead& stream, tOv2BlockNode& root);

// The column kinds of a CSV file.
enum ePoiColumn : int8_t {
  kPoiIgnored = -1,
  kPoiLongitude = 0,
  kPoiLatitude = 1,
  kPoiName = 2,
  kPoiComment = 3,
  kPoiElevation = 4,
  kPoiSymbol = 5,
  kPoiRoad = 6,
};
inline constexpr int32_t kPoiMostFields = 10;
inline constexpr int32_t kPoiLineRoom = 1024;

struct tPoiColumns {
  int32_t Count = 0;
  ePoiColumn Kinds[kPoiMostFields] = {};
};

// The columns a header line names, each kind at its own field (a field
// whose name is not known is ignored). False when no name is known: the
// file has no header and columns holds the default order.
bool ReadPoiHeader(const char* line, tPoiColumns& columns);

// One data line into record (which holds the defaults). False when the line
// has no usable position: a missing or non-numeric latitude or longitude, a
// latitude outside ±90° or a longitude outside -180°..180° (exclusive).
bool ReadPoiLine(const char* line, const tPoiColumns& columns, tPoiTextRecord& record);

// The speed-camera symbol of a name (the first camera word found), or
// kNoPoiSymbol.
int32_t SpeedCameraSymbol(const tString& name);

// path with everything after its last '.' replaced by "bmp" ("." and "bmp"
// appended when it has none); false when that does not fit room bytes.
bool IconPathOf(const char* path, char* icon, int32_t room);
