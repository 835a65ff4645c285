#pragma once
// One DA5 library, held in a memory file, as the database's only library,
// drawn into an 800 x 480 canvas as the chart page's jobs draw it: the view
// prepared (kind -1), then each drawn layer kind in turn. The chart
// benchmarks share it.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "database/Database.h"
#include "database/da5/LibraryIcons.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/RegionLayout.h"
#include "storage/flash/FileRead.h"

namespace da5_draw_rig {

inline int ChartFile = -1;

inline bool OpenChartFile(const tDA5Library&, tFileRead& stream) {
  const int handle = dup(ChartFile);
  if (handle < 0) return false;
  stream.OpenHandle(handle);
  return true;
}

}  // namespace da5_draw_rig

// Holds bytes as the chart file every library stream opens (the one held
// before is let go); false when there are none or the host refuses.
inline bool HoldChartFile(const std::vector<uint8_t>& bytes, const char* name) {
  using da5_draw_rig::ChartFile;
  if (ChartFile >= 0) close(ChartFile);
  ChartFile = memfd_create(name, 0);
  if (bytes.empty() || ChartFile < 0 || write(ChartFile, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
    return false;
  SetLibraryStreamOpener(da5_draw_rig::OpenChartFile);
  return true;
}

// The held file loaded into a library as the scan loads it.
inline void LoadChartFile(tDA5Library& library, const char* fileName) {
  library.FileName = tString(fileName);
  tFileRead stream;
  da5_draw_rig::OpenChartFile(library, stream);
  library.LoadFromStream(stream, false, false);
}

class tDA5DrawRig {
public:
  // held: the chart file is held (HoldChartFile). The layer kinds drawn are
  // those from firstKind up to 900; a background map is marked as the
  // built-in folder's device marks it.
  tDA5DrawRig(bool held, const char* fileName, int32_t firstKind, bool backgroundMap) {
    if (!held) return;
    ClearLibraryIcons();
    tDatabase& database = GetDatabase();
    tEventLockExclusive libraries(LibraryLock());
    AllocateDA5LibraryList(database.Libraries, 1);
    AllocateDA5Library(database.Libraries.Libraries[0], 1);
    tDA5Library& library = *database.Libraries.Libraries[0];
    LoadChartFile(library, fileName);
    if (backgroundMap) library.BackgroundMap = 1;
    database.RegisterLayerKinds();
    for (int32_t i = 0; i < database.LayerKinds.Count; ++i)
      if (database.LayerKinds.Entries[i].LayerKind >= firstKind &&
          database.LayerKinds.Entries[i].LayerKind < 900)
        kinds_.push_back(int16_t(database.LayerKinds.Entries[i].LayerKind));
    canvas_ = tRef<tCanvas>::New(PackSize(800, 480), 0, 0, 0);
    ok_ = library.IsUsable();
  }
  ~tDA5DrawRig() {
    tEventLockExclusive libraries(LibraryLock());
    tDatabase& database = GetDatabase();
    database.VisibleRegions[0].Clear();
    database.VisibleRegionCount[0] = 0;
    database.Libraries = {};
  }
  tDA5DrawRig(const tDA5DrawRig&) = delete;
  tDA5DrawRig& operator=(const tDA5DrawRig&) = delete;

  bool Ok() const { return ok_; }
  void Job(int16_t kind, const tViewport& view) {
    tLockScope lock(GetDatabase().ViewSlotLocks[0]);
    tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
    job->LayerKind = kind;
    job->Viewport = view;
    job->Graphics = tRef<tPackageGraphics>::New(canvas_);
    if (kind == -1)
      job->PrepareView();
    else
      job->DrawPasses();
  }
  void Layers(const tViewport& view) {
    for (int16_t kind : kinds_) Job(kind, view);
  }
  int32_t LayerCount() const { return int32_t(kinds_.size()); }
  // The prepared tiles read again from their start, as a new frame of the
  // same view reads them.
  void RewindTiles() {
    tDatabase& database = GetDatabase();
    for (int32_t r = 0; r < database.VisibleRegionCount[0]; ++r) {
      tVisibleRegion& region = database.VisibleRegions[0][r];
      for (int32_t t = 0; t < region.TileCount; ++t) ResetTileCursors(region.Tiles[t]);
    }
  }
  int32_t Tiles() const {
    int32_t n = 0;
    const tDatabase& database = GetDatabase();
    for (int32_t r = 0; r < database.VisibleRegionCount[0]; ++r) n += database.VisibleRegions[0][r].TileCount;
    return n;
  }
  // Pixels of a whole new frame not of the colour the prepared view leaves
  // at (x, y).
  int32_t PixelsUnlike(const tViewport& view, int32_t x, int32_t y) {
    canvas_->FillRect(0, 0, 799, 479, 0);
    Job(-1, view);
    const uint16_t colour = canvas_->ReadPixel(x, y);
    Layers(view);
    int32_t n = 0;
    for (int32_t row = 0; row < 480; ++row)
      for (int32_t column = 0; column < 800; ++column) n += canvas_->ReadPixel(column, row) != colour;
    return n;
  }

private:
  bool ok_ = false;
  std::vector<int16_t> kinds_;
  tRef<tCanvas> canvas_;
};
