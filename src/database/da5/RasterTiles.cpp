// The raster scale limits, the process-wide tile cache and the tile read of
// a chart library.

#include "database/da5/RasterTiles.h"

#include <algorithm>
#include <utility>

#include "database/da5/DA5Library.h"
#include "database/da5/RasterAttributes.h"
#include "kernel/KernelLock.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "storage/flash/FileRead.h"

namespace {

// Raster definitions coarser than this scale push the upper limit to the
// start value of the lower one.
constexpr float kFineRasterScale = 4096.0f;
constexpr float kRasterWidening = 1.5f;
constexpr int32_t kPixelFields =
    tRasterAttributes::kExtraData | tRasterAttributes::kCompressedPixels | tRasterAttributes::kMaskRuns;

// Set by the loads under the library lock (see RasterTiles.h).
tRasterScaleLimits Limits;

struct tTileCacheEntry {
  bool Used = false;
  int16_t LibraryNumber = 0;
  uint32_t LoadSerial = 0;
  int64_t Position = 0;
  tRasterAttributes Tile;
};

// Guarded by the kernel lock.
struct tTileCache {
  tTileCacheEntry Entries[kRasterTileCacheSize];
  int32_t Next = 0;
  int32_t Decodes = 0;
};
tTileCache& TileCache() {
  static tTileCache* const cache = new tTileCache();
  return *cache;
}

}  // namespace

tRasterScaleLimits GetRasterScaleLimits() { return Limits; }
void ResetRasterScaleLimits() { Limits = tRasterScaleLimits(); }

void WidenRasterUpperLimit(float scale) {
  const float reach = scale > kFineRasterScale ? kRasterLowerLimitStart : kRasterWidening * scale;
  Limits.Upper = std::max(Limits.Upper, reach);
}

void LowerRasterLowerLimit(float secondScale) { Limits.Lower = std::min(Limits.Lower, secondScale); }

void ClearRasterTileCache() {
  tTileCache emptied;
  {
    tKernelLockScope lock;
    std::swap(emptied.Entries, TileCache().Entries);
    TileCache().Next = 0;
    TileCache().Decodes = 0;
  }
}

int32_t RasterTileDecodeCount() {
  tKernelLockScope lock;
  return TileCache().Decodes;
}

void tDA5Library::GetRasterTile(tFileRead& stream, tRasterAttributes& out,
                                const tFeatureDefinition* definition, bool decode, int32_t& a, int32_t& b) {
  a = b = -1;
  const int64_t position = stream.GetPosition();
  {
    tKernelLockScope lock;
    for (const tTileCacheEntry& entry : TileCache().Entries) {
      if (!entry.Used || entry.Position != position || entry.LibraryNumber != LibraryNumber ||
          entry.LoadSerial != LoadSerial)
        continue;
      out = entry.Tile;
      return;
    }
  }
  if (definition && definition->Kind == kRasterFeature && definition->Attributes)
    out = *static_cast<const tRasterAttributes*>(definition->Attributes.Get());
  if (!decode) {
    out.Read(stream, out.Flags & ~kPixelFields);
    return;
  }
  const uint32_t start = GetMilliseconds();
  ReadFeatureAttributes(stream, out);
  const uint32_t read = GetMilliseconds();
  const eTileDecode result = DecodeRasterTile(out);
  const uint32_t decoded = GetMilliseconds();
  DebugPrint("Rd: %d | Dc: %d", static_cast<int>(read - start), static_cast<int>(decoded - read));
  // A decode given up on a busy slot is tried again by the next request; a
  // refused tile takes no slot from the tiles that do draw.
  if (result != eTileDecode::kDecoded) return;
  tTileCacheEntry dropped;  // released after the lock is left
  tKernelLockScope lock;
  tTileCache& cache = TileCache();
  tTileCacheEntry& slot = cache.Entries[cache.Next];
  dropped = std::move(slot);
  slot.Used = true;
  slot.LibraryNumber = LibraryNumber;
  slot.LoadSerial = LoadSerial;
  slot.Position = position;
  slot.Tile = out;
  cache.Next = (cache.Next + 1) % kRasterTileCacheSize;
  ++cache.Decodes;
}
