#pragma once
// What the chart renderer reads of a point style entry. The entry's fields
// are those of its record (named by the chart reader after their file
// encodings); their meanings for points are fixed here, and the placement
// flags are the flags the entry was read with, so each flag says that its
// field is present (tools/da5/README.md lists them).
//
// Plain functions on a style the caller holds.

#include <cstdint>

#include "database/da5/LineAttributes.h"
#include "database/da5/PointAttributes.h"

// Placement flags (the style's flags read).
enum ePointPlacement : int32_t {
  kAnchorOffset = 0x40,    // anchor offset in pixels
  kTextOffset = 0x80,      // text offset in pixels; the anchor offset is not turned with the view
  kAnchorMetres = 0x400,   // anchor offset in metres
  kTextMetres = 0x800,     // text offset in metres
  kBoxedLabel = 0x2000,    // the label is boxed
  kSymbolPresent = 0x100,  // the style has a symbol
};

struct tPointStyleFields {
  const tPointStyleHeader& Header;

  const tPointStyleAttributes& Style() const { return Header.Style; }
  int32_t Placement() const { return uint16_t(Header.Style.FlagsRead); }
  float MaximumScale() const { return Header.FirstScale; }
  float MinimumScale() const { return Header.SecondScale; }
  uint8_t Pass() const { return Header.Byte; }
  int32_t TextSize() const { return Style().Value1; }
  uint8_t TextFlags() const { return Style().Bytes[0]; }
  uint8_t TextColour() const { return Style().Bytes[1]; }
  uint8_t OutlineColour() const { return Style().Bytes[2]; }
  bool UpsideDown() const { return Style().Bytes[3] != 0; }
  uint8_t Threshold() const { return Style().Value3; }
  int32_t SymbolIndex() const { return (Placement() & kSymbolPresent) ? Style().SymbolIcon : -1; }
  // (dx, dy) in pixels and in metres (easting, northing).
  int32_t AnchorDx() const { return Style().FirstPair.First; }
  int32_t AnchorDy() const { return Style().FirstPair.Second; }
  int32_t AnchorMetresX() const { return Style().FirstPoint.x; }
  int32_t AnchorMetresY() const { return Style().FirstPoint.y; }
  int32_t TextDx() const { return Style().SecondPair.First; }
  int32_t TextDy() const { return Style().SecondPair.Second; }
  int32_t TextMetresX() const { return Style().SecondPoint.x; }
  int32_t TextMetresY() const { return Style().SecondPoint.y; }
  // The box: background colour (bit 7 picks the framed kind) and frame.
  uint8_t BoxColour() const { return Style().MoreBytes[1]; }
  uint8_t FrameColour() const { return Style().MoreBytes[2]; }
};

// Point record flags the renderer reads (the definition's flags word).
enum ePointRecordFlags : int32_t {
  kPointExtraTexts = 0x20,
  kPointExit = 0x100,
  kPointSecondName = 0x1000,
  kPointTideStation = 0x2000,
  kPointCurrentStation = 0x4000,
};
