#pragma once
// How the chart renderer reads the regions of a DA5 library: which fields
// of a region's block record say what (level, always-visible, coordinate
// step, the four scales), the tile grid at the block's data offset, the
// nested tiles and the record headers inside a tile. The layout is written
// down beside the chart writer (tools/da5/README.md), which writes it.
//
// Plain functions on the caller's records and stream.

#include <cstdint>
#include <vector>

#include "database/DrawingLists.h"
#include "database/da5/DA5Library.h"
#include "kernel/MercatorPoint.h"

class tFileRead;

// Region flags: a chart region (one of 0x11), and one the view shows even
// in size mode 0 (one of 0x12).
inline constexpr uint8_t kRegionChartFlags = 0x11;
inline constexpr uint8_t kRegionEnabledFlags = 0x12;
// Bit 0 of the block's byte: drawn at every level.
inline constexpr uint8_t kRegionAlwaysVisible = 0x01;
// Nested tiles deeper than this stop the tile (traced); a region loads at
// most this many nodes in all.
inline constexpr int32_t kMaxTileDepth = 8;
inline constexpr int32_t kMaxTileNodes = 4000;
// The tile header in front of a tile's records.
inline constexpr int32_t kTileHeaderSize = 4;
// The feature kind of a nested tile reference.
inline constexpr uint16_t kNestedTileKind = 4;

inline bool IsAlwaysVisible(const tDA5Block& region) { return (region.Byte & kRegionAlwaysVisible) != 0; }
inline int32_t RegionLevel(const tDA5Block& region) { return region.Kind; }

// A region's scales in metres per pixel: it is drawn for view scales in
// (Minimum, Maximum] and preferred in (PreferredLower, PreferredUpper].
struct tRegionScales {
  float Maximum = 0, PreferredUpper = 0, PreferredLower = 0, Minimum = 0;
};
inline tRegionScales RegionScalesOf(const tDA5Block& region) {
  return {region.Scales[0], region.Scales[1], region.Scales[2], region.Scales[3]};
}

// The library's optional header section: the extra section of the atlas
// header (the load keeps it only from 200 bytes).
inline bool HasOptionalSection(const tDA5Library& library) { return library.AtlasHeader.ExtraSize >= 200; }
inline bool IsBaseMap(const tDA5Library& library) {
  return library.BackgroundMap != 0 || library.RomBackgroundMap != 0;
}
// A base map holds the land: the rest of its regions is open water, which
// the view's coverage fills in this chart colour (the base map writer of
// tools/basemap leaves the sea out).
inline constexpr uint8_t kBaseMapWaterColour = 176;

// The tile grid of a region.
struct tTileGridHeader {
  tMercatorPoint Origin;  // south-west corner of cell (0, 0)
  int32_t CellHeight = 0, CellWidth = 0;
  int16_t Columns = 0, Rows = 0;
  uint8_t TilesPresent = 0;

  tMercatorRect CellRect(int32_t row, int32_t column) const;
  tMercatorRect RowRect(int32_t row) const;
};
// False for a cell of size 0 or less (the region then has no tiles).
bool ReadTileGridHeader(tFileRead& stream, tTileGridHeader& grid);

// One record header inside a tile.
struct tRecordHeader {
  int16_t Code = 0;
  int32_t Body = 0;  // where the record's body starts
  int32_t Next = 0;  // where the next record starts
};
enum class eRecordRead { kRecord, kEnd, kBroken };
// kEnd at end; kBroken (traced by the caller) for a record that does not
// advance or ends past end.
eRecordRead ReadRecordHeader(tFileRead& stream, int32_t end, tRecordHeader& header);

// Reads the tiles of a region and the tiles nested in them.
class tTileLoader {
public:
  tTileLoader(tFileRead& stream, const tDA5Library& library, int32_t gridStart)
      : stream_(stream), library_(library), gridStart_(gridStart) {}
  // The node's record range from offsets relative to the grid (first -1:
  // no records); false when the node has no records.
  bool SetRange(tTileNode& node, int32_t first, int32_t end);
  // The nested tile references at the start of the node's records.
  void LoadChildren(tTileNode& node, int32_t depth);

private:
  tFileRead& stream_;
  const tDA5Library& library_;
  int32_t gridStart_;
  int32_t nodes_ = 0;
};

void ResetTileCursors(tTileNode& node);
// The nodes into a counted array (at most 32767).
void StoreTileNodes(const std::vector<tTileNode>& nodes, tRef<tTileNode>& array, int16_t& count);
