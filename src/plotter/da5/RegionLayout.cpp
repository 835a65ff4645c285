/*
 * Reads a tile grid's header and the tree of nested tiles below it, and works out the rectangles
 * of grid cells and rows. Tile offsets in the file count from the grid's start; SetRange turns
 * them into file positions and checks them before LoadChildren follows them. LoadChildren then
 * walks the leading records of a tile, descends into each nested reference and stores the children
 * in their parent. ResetTileCursors returns a loaded tree to its starting state.
 */
#include "plotter/da5/RegionLayout.h"

#include <algorithm>

#include "database/da5/NumberReaders.h"
#include "database/da5/RecordReaders.h"
#include "kernel/Trace.h"
#include "storage/flash/FileRead.h"

namespace {

// Holds a 64-bit result to the 32-bit range, so a cell beyond the map's limits ends at the edge
// instead of wrapping round.
int32_t Clamped(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Rows and columns count from Origin towards larger coordinates: with Origin.y 0 and CellHeight
// 100, row 3 spans 300 to 400.
tMercatorRect tTileGridHeader::CellRect(int32_t row, int32_t column) const {
  const int64_t x = int64_t{Origin.x} + int64_t{column} * CellWidth;
  const int64_t y = int64_t{Origin.y} + int64_t{row} * CellHeight;
  return {Clamped(y), Clamped(x), Clamped(y + CellHeight), Clamped(x + CellWidth)};
}

tMercatorRect tTileGridHeader::RowRect(int32_t row) const {
  const int64_t y = int64_t{Origin.y} + int64_t{row} * CellHeight;
  return {Clamped(y), Origin.x, Clamped(y + CellHeight),
          Clamped(int64_t{Origin.x} + int64_t{Columns} * CellWidth)};
}

// Fields are read in file order, height before width. False means a cell size of zero or less, and
// the grid has been filled in even then.
bool ReadTileGridHeader(tFileRead& stream, tTileGridHeader& grid) {
  ReadInt64Pair(stream, grid.Origin);
  stream.ReadInt32(grid.CellHeight).ReadInt32(grid.CellWidth);
  stream.ReadInt16(grid.Columns).ReadInt16(grid.Rows).ReadUInt8(grid.TilesPresent);
  return grid.CellHeight > 0 && grid.CellWidth > 0;
}

eRecordRead ReadRecordHeader(tFileRead& stream, int32_t end, tRecordHeader& header) {
  const int64_t at = stream.GetPosition();
  if (at >= end) return eRecordRead::kEnd;
  tTileHeader raw;
  ReadTileHeader(stream, raw);
  const int64_t body = stream.GetPosition();
  const int64_t next = body + int64_t{raw.Second};
  // The last test guarantees progress, so a caller stepping from Next to Next cannot loop for
  // ever. A body at 108 with length 20 gives Next 128, which is broken if the tile ends at 120.
  if (raw.Second < 0 || next > end || next <= at) return eRecordRead::kBroken;
  header = {raw.First, static_cast<int32_t>(body), static_cast<int32_t>(next)};
  return eRecordRead::kRecord;
}

// FirstRecord becomes the position of the tile's header, with the records following
// kTileHeaderSize later. On failure the node keeps -1 and 0. A negative first fails without a
// trace.
bool tTileLoader::SetRange(tTileNode& node, int32_t first, int32_t end) {
  node.FirstRecord = -1;
  node.End = 0;
  if (first < 0) return false;
  const int64_t from = int64_t{gridStart_} + first, to = int64_t{gridStart_} + end;
  if (from + kTileHeaderSize > to || to > stream_.FileSize) {
    DebugPrint("Map: a tile of %s lies outside its file\n", library_.FileName.ToUtf8().Get());
    return false;
  }
  node.FirstRecord = static_cast<int32_t>(from);
  node.End = static_cast<int32_t>(to);
  return true;
}

// The node must have passed SetRange. The node count spans the whole load, and a node beyond the
// limit gets no children.
void tTileLoader::LoadChildren(tTileNode& node, int32_t depth) {
  if (++nodes_ > kMaxTileNodes) return;
  std::vector<tTileNode> children;
  stream_.Seek(node.FirstRecord + kTileHeaderSize);
  tRecordHeader header;
  for (;;) {
    const auto at = static_cast<int32_t>(stream_.GetPosition());
    const eRecordRead read = ReadRecordHeader(stream_, node.End, header);
    if (read == eRecordRead::kBroken) {
      // The tile ends before the broken record (traced once, here).
      DebugPrint("Map: a record of %s at %d runs past its tile\n", library_.FileName.ToUtf8().Get(), int(at));
      // The maximum keeps End from falling before the tile's own header.
      node.End = std::max(at, node.FirstRecord + kTileHeaderSize);
    }
    if (read != eRecordRead::kRecord) break;
    tFeatureCachedInfo info;
    if (!const_cast<tDA5Library&>(library_).GetFeatureCachedInfo(header.Code, info) ||
        info.Kind != kNestedTileKind)
      break;  // the nested references lead the tile
    if (depth + 1 > kMaxTileDepth) {
      DebugPrint("Map: tiles of %s nested deeper than %d\n", library_.FileName.ToUtf8().Get(),
                 int(kMaxTileDepth));
      break;
    }
    int32_t first = -1, end = 0;
    tTileNode child;
    stream_.ReadCompactInt32(first).ReadCompactInt32(end);
    stream_.ReadInt32(child.Bounds.x1).ReadInt32(child.Bounds.y1);
    stream_.ReadInt32(child.Bounds.x2).ReadInt32(child.Bounds.y2);
    // A child with a bad range is still added, with its bounds but without records or children.
    if (SetRange(child, first, end)) LoadChildren(child, depth + 1);
    children.push_back(child);
    if (nodes_ > kMaxTileNodes) break;
    // Loading the child moved the shared stream, so the walk must seek back to the parent's next
    // record.
    stream_.Seek(header.Next);
  }
  StoreTileNodes(children, node.Children, node.ChildCount);
}

void ResetTileCursors(tTileNode& node) {
  node.ResumeOffset = -1;
  node.StartLayer = -1;
  node.HeaderPending = 1;
  // Reading restarts at the tile's header, which is why HeaderPending is set as well.
  node.StartOffset = node.FirstRecord;
  for (int32_t i = 0; i < node.ChildCount; ++i) ResetTileCursors(node.Children[i]);
}

// The count is set last, so a failed allocation leaves an empty array with count 0. Nodes beyond
// 32767 are dropped, as the count has 16 bits.
void StoreTileNodes(const std::vector<tTileNode>& nodes, tRef<tTileNode>& array, int16_t& count) {
  array.Clear();
  count = 0;
  const auto n = static_cast<int32_t>(std::min<size_t>(nodes.size(), INT16_MAX));
  if (n == 0 || !array.Create(n)) return;
  for (int32_t i = 0; i < n; ++i) array[i] = nodes[size_t(i)];
  count = static_cast<int16_t>(n);
}
