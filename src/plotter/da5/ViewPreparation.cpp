// The view preparation (layer -1 of a chart frame): which regions of the
// loaded libraries the view shows at its scale, their tiles in the view,
// and the background over the area they cover. The file layout of the
// region's tile grid and of nested tiles is written down beside the chart
// writer (tools/da5/README.md).

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/Database.h"
#include "database/da5/DA5Library.h"
#include "database/da5/NumberReaders.h"
#include "database/da5/RecordReaders.h"
#include "kernel/Trace.h"
#include "plotter/PlotterOptions.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/RegionLayout.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr int32_t kRegionListRoom = 200;
constexpr int32_t kTileRoom = 500;
constexpr int32_t kChartBackgroundColour = 48;
constexpr int32_t kWrapDistance = 39940650;
constexpr double kNoBestScale = 1e10;

struct tListedRegion {
  int16_t Library = 0;
  int32_t Region = 0;
  std::vector<tTileNode> Tiles;
};

class tViewPreparation {
public:
  tViewPreparation(tMapDrawJob& job, tDatabase& database) : job_(job), database_(database) {}

  void SelectVisibleRegions();
  void LoadVisibleTiles();
  void FillRegionCoverage();
  // Whether a listed region fills part of the view: every one but the
  // always-visible ones, as the coverage takes them.
  bool RegionsCover() const;
  void Publish();

private:
  bool ViewEnablesLibrary(const tDA5Library& library) const {
    return job_.Options.chartOption1 != 0 || HasOptionalSection(library);
  }
  void ReadRegionTiles(tFileRead& stream, const tDA5Library& library, tListedRegion& listed);
  void RemoveCoveredTiles();
  void AddCoverage(const tMercatorRect& world);

  tMapDrawJob& job_;
  tDatabase& database_;
  std::vector<tListedRegion> listed_;
};

void tViewPreparation::SelectVisibleRegions() {
  const tViewport& view = job_.Viewport;
  const float s = database_.ScaleForView(view.groundMetresPerPixel, job_.ViewSlot, 0);
  const bool orvaneView = database_.ViewFlags[job_.ViewSlot].OrvaneInUse.load() != 0;
  double best = kNoBestScale;
  bool chosen = false, exact = false;
  int32_t chosenLevel = 0;
  float detailScale = 0;
  for (int32_t l = 0; l < database_.Libraries.Count; ++l) {
    const txDA5Library library = database_.Libraries.Libraries[l];
    if (!library || !library->IsUsable() || !ViewEnablesLibrary(*library)) continue;
    if (!view.IntersectsRectWrapped(library->AtlasHeader.Bounds)) continue;
    for (int32_t r = 0; r < library->Blocks.Count; ++r) {
      const tDA5Block& region = library->Blocks.Elements[r];
      if (!(region.Flags & kRegionChartFlags) || IsAlwaysVisible(region)) continue;
      if (RegionLevel(region) != 1 && orvaneView) continue;
      if (!view.IntersectsRectWrapped(region.Bounds)) continue;
      const tRegionScales scales = RegionScalesOf(region);
      const bool preferred = scales.PreferredLower < s && s <= scales.PreferredUpper;
      bool take = false;
      if (!exact) {
        if (preferred) {
          take = exact = true;
        } else if (scales.Minimum < s && s <= scales.Maximum) {
          take = !chosen || (s <= scales.PreferredUpper && scales.PreferredUpper < best) ||
                 (s > scales.PreferredUpper && scales.PreferredUpper > best);
        }
      } else {
        take = preferred && scales.PreferredUpper < best;
      }
      if (!take) continue;
      chosen = true;
      best = scales.PreferredUpper;
      chosenLevel = RegionLevel(region);
      detailScale = scales.PreferredLower;
    }
  }
  if (chosen && view.groundMetresPerPixel < detailScale)
    database_.ViewFlags[job_.ViewSlot].ZoomedPastDetail.store(1);

  for (int32_t l = 0; l < database_.Libraries.Count && int32_t(listed_.size()) < kRegionListRoom; ++l) {
    const txDA5Library library = database_.Libraries.Libraries[l];
    if (!library || !library->IsUsable() || !view.IntersectsRectWrapped(library->AtlasHeader.Bounds))
      continue;
    for (int32_t r = 0; r < library->Blocks.Count && int32_t(listed_.size()) < kRegionListRoom; ++r) {
      const tDA5Block& region = library->Blocks.Elements[r];
      if (job_.Options.chartOption1 == 0 && !(region.Flags & kRegionEnabledFlags)) continue;
      if (region.Flags != 0 && !(region.Flags & kRegionChartFlags)) continue;
      if (RegionLevel(region) != 1 && orvaneView) continue;
      if (!view.IntersectsRectWrapped(region.Bounds)) continue;
      if (!IsAlwaysVisible(region) && !(chosen && RegionLevel(region) == chosenLevel)) continue;
      const tRegionScales scales = RegionScalesOf(region);
      if (!(scales.Minimum < s && s <= scales.Maximum)) continue;
      listed_.push_back({int16_t(l), r, {}});
      if (HasOptionalSection(*library)) database_.ViewFlags[job_.ViewSlot].OptionalSectionListed.store(1);
    }
  }
}

void tViewPreparation::LoadVisibleTiles() {
  for (tListedRegion& listed : listed_) {
    const txDA5Library library = database_.Libraries.Libraries[listed.Library];
    const tDA5Block& region = library->Blocks.Elements[listed.Region];
    tFileRead stream;
    if (region.DataOffset <= 0 || !OpenLibraryStream(*library, stream)) continue;
    if (region.DataOffset >= stream.FileSize) continue;
    stream.Seek(region.DataOffset);
    ReadRegionTiles(stream, *library, listed);
  }
  RemoveCoveredTiles();
  for (tListedRegion& listed : listed_)
    for (tTileNode& node : listed.Tiles) ResetTileCursors(node);
}

void tViewPreparation::ReadRegionTiles(tFileRead& stream, const tDA5Library& library, tListedRegion& listed) {
  const int32_t gridStart = static_cast<int32_t>(stream.GetPosition());
  tTileGridHeader grid;
  if (!ReadTileGridHeader(stream, grid)) {
    DebugPrint("Map: region %d of %s: tile grid with a cell of size %d x %d, no tiles\n", int(listed.Region),
               library.FileName.ToUtf8().Get(), int(grid.CellWidth), int(grid.CellHeight));
    return;
  }
  if (!grid.TilesPresent || grid.Columns <= 0 || grid.Rows <= 0) return;
  const tViewport& view = job_.Viewport;
  // Room for the cells the view can meet, not more than the grid has.
  double across = double(view.extent.x) / grid.CellWidth + 2,
         down = double(view.extent.y) / grid.CellHeight + 2;
  if (view.rotationDegrees != 0) {
    const double diagonal = std::hypot(double(view.extent.x), double(view.extent.y));
    across = std::max(across, diagonal / grid.CellWidth + 2);
    down = std::max(down, diagonal / grid.CellHeight + 2);
  }
  const double room = std::min({across * down, double(grid.Columns) * grid.Rows, double(kTileRoom)});
  const auto capacity = static_cast<size_t>(room);
  tTileLoader loader{stream, library, gridStart};
  for (int32_t row = 0; row < grid.Rows; ++row) {
    tRegionTileArray cells;
    ReadRegionTileArray(stream, cells);
    const tMercatorRect rowRect = grid.RowRect(row);
    if (!view.IntersectsRectWrapped(rowRect)) continue;
    for (int32_t column = 0; column < cells.Count && column < grid.Columns; ++column) {
      if (listed.Tiles.size() >= capacity) return;
      const tMercatorRect cellRect = grid.CellRect(row, column);
      if (!view.IntersectsRectWrapped(cellRect)) continue;
      const tRegionTile& cell = cells.Tiles[column];
      tTileNode node;
      node.Bounds = cellRect;
      if (loader.SetRange(node, cell.First > 0 ? cell.Second : -1, cell.Third)) {
        const int64_t after = stream.GetPosition();
        loader.LoadChildren(node, 0);
        stream.Seek(static_cast<int32_t>(after));
      }
      listed.Tiles.push_back(node);
    }
  }
}

void tViewPreparation::RemoveCoveredTiles() {
  const auto libraryOf = [&](const tListedRegion& r) { return database_.Libraries.Libraries[r.Library]; };
  const auto regionOf = [&](const tListedRegion& r) -> const tDA5Block& {
    return libraryOf(r)->Blocks.Elements[r.Region];
  };
  for (size_t i = listed_.size(); i-- > 1;) {
    const tDA5Library& library = *libraryOf(listed_[i]);
    const tDA5Block& region = regionOf(listed_[i]);
    const bool alwaysVisible = IsAlwaysVisible(region);
    if (!IsBaseMap(library) || (alwaysVisible && !library.RomBackgroundMap)) continue;
    const int32_t level = RegionLevel(region);
    for (size_t j = 0; j < i; ++j) {
      if (listed_[j].Library == listed_[i].Library || IsBaseMap(*libraryOf(listed_[j]))) continue;
      const int32_t earlier = RegionLevel(regionOf(listed_[j]));
      const bool covers = earlier == 2 || (earlier == level && (level == 1 || level == 2)) ||
                          (earlier == 3 && (level == 3 || alwaysVisible));
      if (!covers) continue;
      listed_[i].Tiles.clear();
      listed_.erase(listed_.begin() + std::ptrdiff_t(i));
      break;
    }
  }
}

void tViewPreparation::AddCoverage(const tMercatorRect& world) {
  const tViewport& view = job_.Viewport;
  tMercatorPoint low{world.y1, world.x1}, high{world.y2, world.x2};
  MakeRelativeNoWrap(low, view.origin);
  MakeRelativeNoWrap(high, view.origin);
  const tMercatorRect& near = view.nearBounds;
  const int32_t y1 = std::max(low.y, near.y1), y2 = std::min(high.y, near.y2);
  const int32_t x1 = std::max(low.x, near.x1), x2 = std::min(high.x, near.x2);
  if (y1 >= y2 || x1 >= x2) return;
  const tFixedProjection& projection = job_.Projection;
  const tScreenPoint32 corners[4] = {
      projection.ToPixels(job_.ProjectPoint(y1, x1)), projection.ToPixels(job_.ProjectPoint(y1, x2)),
      projection.ToPixels(job_.ProjectPoint(y2, x2)), projection.ToPixels(job_.ProjectPoint(y2, x1))};
  job_.BeginClippedArea(corners[0], 0);
  for (int32_t i = 1; i < 4; ++i) job_.ClippedAreaLineTo(corners[i]);
  job_.EndClippedArea(0);
}

void tViewPreparation::FillRegionCoverage() {
  tPackageGraphics* g = job_.Graphics.Get();
  if (!g || job_.Viewport.IsEmpty()) return;
  g->SetColour(kSlotFill, kChartBackgroundColour);
  bool begun = false;
  for (const tListedRegion& listed : listed_) {
    const tDA5Block& region = database_.Libraries.Libraries[listed.Library]->Blocks.Elements[listed.Region];
    if (IsAlwaysVisible(region)) continue;
    if (!begun) g->BeginPolygon();
    begun = true;
    job_.SetProjectionForRegion(region);
    AddCoverage(region.Bounds);
    tMercatorRect moved = region.Bounds;
    const int32_t shift = job_.Viewport.origin.x < 1 ? -kWrapDistance : kWrapDistance;
    moved.x1 = static_cast<int32_t>(std::clamp<int64_t>(int64_t{moved.x1} + shift, INT32_MIN, INT32_MAX));
    moved.x2 = static_cast<int32_t>(std::clamp<int64_t>(int64_t{moved.x2} + shift, INT32_MIN, INT32_MAX));
    AddCoverage(moved);
  }
  if (begun) g->FillPolygon();
}

bool tViewPreparation::RegionsCover() const {
  for (const tListedRegion& listed : listed_)
    if (!IsAlwaysVisible(database_.Libraries.Libraries[listed.Library]->Blocks.Elements[listed.Region]))
      return true;
  return false;
}

void tViewPreparation::Publish() {
  tRef<tVisibleRegion> regions;
  const auto count = static_cast<int32_t>(listed_.size());
  if (count > 0 && regions.Create(count)) {
    for (int32_t i = 0; i < count; ++i) {
      tVisibleRegion& entry = regions[i];
      entry.Library = listed_[size_t(i)].Library;
      entry.Region = listed_[size_t(i)].Region;
      StoreTileNodes(listed_[size_t(i)].Tiles, entry.Tiles, entry.TileCount);
    }
  }
  database_.VisibleRegions[job_.ViewSlot] = regions;
  database_.VisibleRegionCount[job_.ViewSlot] = int16_t(regions ? count : 0);
}

}  // namespace

void tMapDrawJob::PrepareView() {
  tDatabase& database = GetDatabase();
  if (!IsViewSlot(ViewSlot)) return;
  tViewFlags& flags = database.ViewFlags[ViewSlot];
  flags.ZoomedPastDetail.store(0);
  flags.OptionalSectionListed.store(0);
  flags.OrvaneInUse.store(0);
  flags.RegionsCover.store(0);
  ReadPlotterOptions32(ViewSlot, database.ViewOptions[ViewSlot]);
  Options = database.ViewOptions[ViewSlot];
  if (Aborted) return;
  if (Options.chartOption3 >= 4 && Options.chartOption3 <= 8 && Options.chartOption1 != 0 &&
      database.UseOrvaneCharts(*this, ViewSlot)) {
    flags.OrvaneInUse.store(1);
    database.VisibleRegionCount[ViewSlot] = 0;
    database.VisibleRegions[ViewSlot].Clear();
    return;
  }
  tEventLockGuard libraries(LibraryLock());
  tViewPreparation preparation(*this, database);
  preparation.SelectVisibleRegions();
  preparation.LoadVisibleTiles();
  preparation.Publish();
  flags.RegionsCover.store(preparation.RegionsCover() ? 1 : 0);
  preparation.FillRegionCoverage();
}
