// The block table of a chart library: each block's bounds, points, data
// position, and the scales and layer kinds of the chosen symbol set.

#include "database/da5/CountedArrays.h"
#include "database/da5/DA5Library.h"
#include "kernel/Serialize.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr uint8_t kEditionDatedFlag = 0x08;
// A symbol-set offset beyond this is damage.
constexpr uint32_t kLargestSetOffset = 0x20000000;
constexpr int32_t kHeaderOnlyVersion = 6;

// Reads one block record at the stream's position; false when the block
// cannot be used (the whole table is then dropped).
bool ReadBlock(tFileRead& stream, const tDA5Library& library, bool headerOnly, tDA5Block& block) {
  const int32_t version = stream.Version;
  block.Version12Byte = 0;
  stream.ReadUInt8(block.Flags);
  if (version >= 12) stream.ReadUInt8(block.Version12Byte);
  stream.ReadUInt8(block.Kind).ReadUInt8(block.Byte);
  stream.ReadInt32(block.Bounds.x1).ReadInt32(block.Bounds.y1);
  stream.ReadInt32(block.Bounds.x2).ReadInt32(block.Bounds.y2);
  stream.ReadUInt16(block.Word);
  tString name;
  ReadChartString(stream, name);
  tCountedArray<tUInt32Pair> sets;
  ReadSymbolSetPairTable(stream, sets);
  int32_t arrayLength = 0;
  stream.ReadCompactInt32(block.DataOffset).ReadCompactInt32(arrayLength);
  ReadPointList(stream, block.Points);
  const int64_t afterPoints = stream.GetPosition();

  DA5_ASSERT(arrayLength == 0 || !headerOnly);
  if (headerOnly) {
    DA5_ASSERT(version >= kHeaderOnlyVersion && library.AtlasHeader.CheckedWord < kDA5CheckedWordLimit);
  } else if (block.DataOffset > 0) {
    block.DataOffset = static_cast<int32_t>(afterPoints + block.DataOffset);
  } else {
    // The parts start right after the points, so data there would be the
    // parts themselves: an outline block, without tiles.
    block.DataOffset = 0;
  }
  if (!DA5_ASSERT(sets.Count > 0)) return false;
  // A block without data for the chosen set reads its first part.
  const int32_t chosen = library.SelectedSymbolSet;
  const uint32_t offset = chosen < sets.Count ? sets.Elements[chosen].First : 0;
  if (!DA5_ASSERT(offset <= kLargestSetOffset)) return false;
  const int64_t part = afterPoints + offset;
  if (part >= stream.FileSize) return false;
  stream.Seek(static_cast<int32_t>(part));
  for (float& scale : block.Scales) {
    int32_t raw = 0;
    stream.ReadInt32(raw);
    scale = static_cast<float>(raw) / 256.0f;
  }
  ReadLayerKindList(stream, block.LayerKinds);
  return !stream.CheckError();
}

}  // namespace

void tDA5Library::ReadBlockArrays(tFileRead& stream, bool headerOnly) {
  EditionDated = 0;
  Blocks.Release();
  if (SelectedSymbolSet < 0) return;
  tCountedArray<tCompactPair> table;
  ReadBlockTable(stream, table);
  const int64_t recordsStart = stream.GetPosition();
  tCountedArray<tDA5Block> blocks;
  if (table.Count == 0 || !blocks.Allocate(table.Count)) return;
  uint8_t editionDated = 0;
  for (int32_t i = 0; i < table.Count; ++i) {
    const int64_t at = recordsStart + table.Elements[i].First;
    if (at < 0 || at >= stream.FileSize) return;
    stream.Seek(static_cast<int32_t>(at));
    tDA5Block& block = blocks.Elements[i];
    if (!ReadBlock(stream, *this, headerOnly, block)) return;
    if (block.Flags & kEditionDatedFlag) editionDated = 1;
  }
  Blocks = blocks;
  EditionDated = editionDated;
}
