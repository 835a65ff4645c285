#pragma once
// A light, buoy or beacon told from its chart label ("BY", "FL(2)R",
// "RACON", "[G]" ...): the mark and its colours, the light and its colour,
// and whether the chart raster already shows a symbol at the label's point;
// and the symbol index (3..24) such a record is drawn with.
//
// Plain functions over the caller's record; any thread. The raster context
// is only read.

#include <cstdint>

namespace Orvane {
struct NavRasterContext;
}

// Mark kinds.
enum eNavaidKind : int32_t {
  kNavaidNone = 0,
  kNavaidExclamation = 1,  // "!"
  kNavaidMB = 2,           // "MB"
  kNavaidOneColour = 3,
  kNavaidMultiColour = 4,  // two or three colours
  kNavaidLight = 5,        // a light or a marker
  kNavaidRacon = 6,
  kNavaidRangeLights = 7,  // "R LTS", "R TR"
  kNavaidTank = 8,
};

// Colour numbers of the record.
enum eNavaidColour : int32_t {
  kNavaidNoColour = -1,
  kNavaidBlack = 0,
  kNavaidWhite = 1,
  kNavaidRed = 5,
  kNavaidGreen = 6,
  kNavaidMarkerColour = 7,  // racons and markers
  kNavaidOrange = 14,
  kNavaidYellow = 15,
};

// Light kinds.
enum eNavaidLightKind : int32_t { kNavaidNoLight = 0, kNavaidSomeLight = 1, kNavaidWhiteLight = 2 };

struct tNavaidRecord {
  uint8_t SeenOnChart = 0;
  int32_t Kind = kNavaidNone;
  int32_t Colour1 = kNavaidNoColour;
  int32_t Colour2 = kNavaidNoColour;
  int32_t Colour3 = kNavaidNoColour;
  int32_t LightKind = kNavaidNoLight;
  int32_t LightColour = kNavaidNoColour;
  // Where the mark starts in the label, and how many characters from there
  // belong to it (with the blanks and the closing bracket after it).
  int32_t TextStart = 0;
  int32_t PrefixLength = 0;
};

// Fills record from label (null reads as empty). The point (x, y) is a
// pixel of raster (rows counted from the bottom): the label counts as seen
// on the chart when that pixel, or else the first of its right, left, lower
// and upper neighbours that is not 0, holds colour 14. Without a raster
// nothing is seen.
void ParseNavaidLabel(const Orvane::NavRasterContext* raster, const char* label, int32_t x, int32_t y,
                      tNavaidRecord& record);

// The symbol index 3..24 for a record.
int32_t NavaidSymbolIndex(const tNavaidRecord& record);
