// The view preparation (layer -1 of a chart frame): which regions of the
// loaded libraries the view shows at its scale, their tiles in the view,
// and the background over the area they cover. The file layout of the
// region's tile grid and of nested tiles is written down beside the chart
// writer (tools/da5/README.md).

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/da5/DA5Library.h"
#include "database/da5/NumberReaders.h"
#include "database/da5/RecordReaders.h"
#include "kernel/Trace.h"
#include "plotter/PlotterOptions.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/RegionLayout.h"
#include "plotter/da5/UncoveredParts.h"
#include "storage/flash/FileRead.h"

namespace {

// Counts listed entries, so a region split into parts uses one place for each part.
constexpr int32_t kRegionListRoom = 200;
constexpr int32_t kTileRoom = 500;
constexpr int32_t kChartBackgroundColour = 48;
constexpr int32_t kWrapDistance = 39940650;
constexpr double kNoBestScale = 1e10;

// One entry of the drawing list. Library and Region are indices into the loaded libraries and the
// library's blocks. An entry is restricted in one way at most: by Part when Clipped is set, or by
// Covers in a turned view; with neither, the whole region shows.
struct tListedRegion {
  int16_t Library = 0;
  int32_t Region = 0;
  std::vector<tTileNode> Tiles;
  // Drawn under other listed regions: only its part outside them (view
  // relative metres), the region listed once for each such part.
  bool Clipped = false;
  tPlainRect Part;
  // In a turned view: the rectangles of the regions over it, under which
  // its tiles are left out.
  std::vector<tPlainRect> Covers;
  // Filled for clipped parts too, where Covers stays empty; these world bounds are what Publish
  // hands on.
  std::vector<tMercatorRect> CoverBounds;  // the same, as the regions' own bounds
};

// What a listed region is to the others: the base map under all charts,
// a chart's other level under its chosen one, or the chosen level.
enum class eListing { kBaseMap, kUnderlay, kChosen };

// Builds the region list of one view slot. SelectVisibleRegions fills listed_ in drawing order,
// LoadVisibleTiles adds the tiles, and Publish, RegionsCover and FillRegionCoverage read the
// result. The entries are indices, so the loaded libraries must stay the same from the first call
// to the last.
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
  // With chartOption1 at 0, just the libraries with the optional section take part in choosing the
  // level; the listing further down filters by region flags instead.
  bool ViewEnablesLibrary(const tDA5Library& library) const {
    return job_.Options.chartOption1 != 0 || HasOptionalSection(library);
  }
  void ReadRegionTiles(tFileRead& stream, const tDA5Library& library, tListedRegion& listed);
  void ClipCoveredRegions(const std::vector<eListing>& kinds, const std::vector<int32_t>& levels);
  tPlainRect RelativeBounds(const tMercatorRect& bounds) const;
  bool ShowsCell(const tListedRegion& listed, const tMercatorRect& cell) const;
  bool HasTiles(const tListedRegion& listed) const;
  tRect ScreenClip(const tPlainRect& part) const;
  void AddCoverage(const tMercatorRect& world);

  tMapDrawJob& job_;
  tDatabase& database_;
  std::vector<tListedRegion> listed_;
};

// Works in two passes over the libraries. The first finds the one region whose level suits the
// scale best and keeps that level; the second collects the regions whose scale band holds the view
// and sorts them into base map, underlays and chosen level.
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
    // The base map chooses its own level (its preferred bands), so that it
    // never hides a chart's level.
    if (IsBaseMap(*library)) continue;
    if (!view.IntersectsRectWrapped(library->AtlasHeader.Bounds)) continue;
    for (int32_t r = 0; r < library->Blocks.Count; ++r) {
      const tDA5Block& region = library->Blocks.Elements[r];
      if (!(region.Flags & kRegionChartFlags) || IsAlwaysVisible(region)) continue;
      if (RegionLevel(region) != 1 && orvaneView) continue;
      if (!view.IntersectsRectWrapped(region.Bounds)) continue;
      const tRegionScales scales = RegionScalesOf(region);
      // Open below and closed above, so bands that share a limit do not both claim a scale equal
      // to it.
      const bool preferred = scales.PreferredLower < s && s <= scales.PreferredUpper;
      bool take = false;
      // The first region whose preferred band holds s wins over any other kind and sets exact.
      // Until then the first region drawable at s is taken, and a later one replaces it if its
      // PreferredUpper is nearer to s on the same side: at s = 30, a limit of 50 replaces 100, and
      // 20 replaces 10.
      if (!exact) {
        if (preferred) {
          take = exact = true;
        } else if (scales.Minimum < s && s <= scales.Maximum) {
          take = !chosen || (s <= scales.PreferredUpper && scales.PreferredUpper < best) ||
                 (s > scales.PreferredUpper && scales.PreferredUpper > best);
        }
      } else {
        // Among preferred regions the one with the lowest upper limit wins, which is the more
        // detailed band.
        take = preferred && scales.PreferredUpper < best;
      }
      if (!take) continue;
      chosen = true;
      best = scales.PreferredUpper;
      chosenLevel = RegionLevel(region);
      detailScale = scales.PreferredLower;
    }
  }
  // The view is closer in than the preferred band of the chosen region. This compares the view's
  // own metres per pixel, not s.
  if (chosen && view.groundMetresPerPixel < detailScale)
    database_.ViewFlags[job_.ViewSlot].ZoomedPastDetail.store(1);

  // The base map at its own level first, then the charts' other levels
  // their band holds (the coarsest first), then the chosen level: each is
  // drawn only where none listed after it covers the view, so the view
  // shows whatever the charts hold wherever it looks.
  struct tCandidate {
    tListedRegion Listed;
    eListing Kind;
    int32_t Level;
  };
  std::vector<tCandidate> candidates;
  for (int32_t l = 0; l < database_.Libraries.Count; ++l) {
    const txDA5Library library = database_.Libraries.Libraries[l];
    if (!library || !library->IsUsable() || !view.IntersectsRectWrapped(library->AtlasHeader.Bounds))
      continue;
    const bool baseMap = IsBaseMap(*library);
    for (int32_t r = 0; r < library->Blocks.Count; ++r) {
      const tDA5Block& region = library->Blocks.Elements[r];
      if (job_.Options.chartOption1 == 0 && !(region.Flags & kRegionEnabledFlags)) continue;
      // A region with no flags at all passes here when chartOption1 is on, though the first pass
      // skips it: it can be listed but cannot set the level.
      if (region.Flags != 0 && !(region.Flags & kRegionChartFlags)) continue;
      if (RegionLevel(region) != 1 && orvaneView) continue;
      if (!view.IntersectsRectWrapped(region.Bounds)) continue;
      const tRegionScales scales = RegionScalesOf(region);
      if (!(scales.Minimum < s && s <= scales.Maximum)) continue;
      const bool always = IsAlwaysVisible(region);
      // Always-visible chart regions keep this kind whatever their level, so they sort to the end
      // and are not clipped.
      eListing kind = eListing::kChosen;
      if (baseMap) {
        // The base map is held to its preferred band, not the full one, so that one of its levels
        // shows at a time where those bands do not overlap.
        if (!always && !(scales.PreferredLower < s && s <= scales.PreferredUpper)) continue;
        kind = eListing::kBaseMap;
      } else if (!always && !(chosen && RegionLevel(region) == chosenLevel)) {
        kind = eListing::kUnderlay;
      }
      candidates.push_back({{int16_t(l), r, {}, false, {}, {}, {}}, kind, RegionLevel(region)});
    }
  }
  // The base map ranks 0, underlays of level 3 and up rank 1, level 2 ranks 2, level 1 ranks 3,
  // and the chosen level 5. The list order is the drawing order, so higher level numbers go
  // underneath.
  const auto rank = [](const tCandidate& c) {
    return c.Kind == eListing::kBaseMap ? 0 : c.Kind == eListing::kUnderlay ? 4 - std::min(c.Level, 3) : 5;
  };
  // Stable, so entries of equal rank stay in library and block order.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const tCandidate& a, const tCandidate& b) { return rank(a) < rank(b); });
  // Parallel to listed_ until ClipCoveredRegions rebuilds it; after that call the indices no
  // longer match.
  std::vector<eListing> kinds;
  std::vector<int32_t> levels;
  for (tCandidate& c : candidates) {
    listed_.push_back(std::move(c.Listed));
    kinds.push_back(c.Kind);
    levels.push_back(c.Level);
  }
  ClipCoveredRegions(kinds, levels);
  // Cut after the clipping, since that both drops regions and turns one region into several
  // entries.
  if (int32_t(listed_.size()) > kRegionListRoom) listed_.resize(size_t(kRegionListRoom));
  for (const tListedRegion& listed : listed_)
    if (HasOptionalSection(*database_.Libraries.Libraries[listed.Library]))
      database_.ViewFlags[job_.ViewSlot].OptionalSectionListed.store(1);
}

tPlainRect tViewPreparation::RelativeBounds(const tMercatorRect& bounds) const {
  const tViewport& view = job_.Viewport;
  // Widened to 64 bits before subtracting, as the difference of two 32-bit coordinates may not fit
  // in 32.
  tPlainRect r{int64_t{bounds.x1} - view.origin.x, int64_t{bounds.y1} - view.origin.y,
               int64_t{bounds.x2} - view.origin.x, int64_t{bounds.y2} - view.origin.y};
  // The copy across the date line when that is the one in view.
  if (r.x2 < 0 || r.x1 > view.extent.x) {
    // A region left of the view moves right by one world width, one to the right moves left, and
    // the move counts only if the copy meets the view in x. With the origin at 19000000 and an
    // extent of 2000000, bounds from -19900000 to -19800000 are first -38900000 to -38800000, then
    // 1040650 to 1140650.
    const int64_t step = r.x1 < 1 ? kWrapDistance : -int64_t{kWrapDistance};
    const tPlainRect moved{r.x1 + step, r.y1, r.x2 + step, r.y2};
    if (!(moved.x2 < 0 || moved.x1 > view.extent.x)) r = moved;
  }
  return r;
}

// A region without a tile grid (a library's outline) hides nothing.
bool tViewPreparation::HasTiles(const tListedRegion& listed) const {
  const txDA5Library library = database_.Libraries.Libraries[listed.Library];
  const tDA5Block& region = library->Blocks.Elements[listed.Region];
  tFileRead stream;
  // A region whose file or offset cannot be read counts as having no tiles, so what lies under it
  // stays visible.
  if (region.DataOffset <= 0 || !OpenLibraryStream(*library, stream) || region.DataOffset >= stream.FileSize)
    return false;
  stream.Seek(region.DataOffset);
  tTileGridHeader grid;
  return ReadTileGridHeader(stream, grid) && grid.TilesPresent && grid.Columns > 0 && grid.Rows > 0;
}

bool tViewPreparation::ShowsCell(const tListedRegion& listed, const tMercatorRect& cell) const {
  // Neither restriction is set for regions that nothing covers, so all their cells show.
  if (!listed.Clipped && listed.Covers.empty()) return true;
  const tPlainRect r = RelativeBounds(cell);
  if (listed.Clipped)
    return r.x1 < listed.Part.x2 && listed.Part.x1 < r.x2 && r.y1 < listed.Part.y2 && listed.Part.y1 < r.y2;
  // A single cover must contain the whole cell to drop it. A cell hidden by two neighbouring
  // covers together is kept, which costs some drawing but leaves no hole.
  for (const tPlainRect& c : listed.Covers)
    if (c.x1 <= r.x1 && r.x2 <= c.x2 && c.y1 <= r.y1 && r.y2 <= c.y2) return false;
  return true;
}

void tViewPreparation::ClipCoveredRegions(const std::vector<eListing>& kinds,
                                          const std::vector<int32_t>& levels) {
  const tViewport& view = job_.Viewport;
  const auto regionOf = [&](const tListedRegion& listed) -> const tDA5Block& {
    return database_.Libraries.Libraries[listed.Library]->Blocks.Elements[listed.Region];
  };
  // A rotated view has no upright clip: there a region under others keeps
  // its tiles that they do not wholly cover (dropped when the tiles load).
  const bool upright = view.rotationDegrees == 0 && !view.perspective;
  // One unit is added to the far edges because tPlainRect is half-open: without it the last row
  // and column of the view bounds would fall outside.
  const tPlainRect shown{view.viewBounds.x1, view.viewBounds.y1, view.viewBounds.x2 + 1,
                         view.viewBounds.y2 + 1};
  // Worked out once per entry because HasTiles opens the library, while the loop below asks for
  // every pair. The base map is left out, so it hides nothing.
  std::vector<bool> tiled(listed_.size());
  for (size_t i = 0; i < listed_.size(); ++i)
    tiled[i] = kinds[i] != eListing::kBaseMap && HasTiles(listed_[i]);
  std::vector<tListedRegion> result;
  for (size_t i = 0; i < listed_.size(); ++i) {
    if (kinds[i] == eListing::kChosen || IsAlwaysVisible(regionOf(listed_[i]))) {
      result.push_back(std::move(listed_[i]));
      continue;
    }
    std::vector<tPlainRect> covers;
    std::vector<tMercatorRect> coverBounds;
    // Later entries are drawn over this one, so just those can cover it; they have also not been
    // moved into result yet.
    for (size_t j = i + 1; j < listed_.size(); ++j) {
      if (!tiled[j]) continue;
      // Between underlays a cover must have a lower level number. Rank alone does not ensure that,
      // since levels from 3 up share one: a level 5 region may follow a level 4 one and must not
      // hide it. Regions of one level leave each other whole.
      if (kinds[i] == eListing::kUnderlay && kinds[j] == eListing::kUnderlay && levels[j] >= levels[i])
        continue;
      covers.push_back(RelativeBounds(regionOf(listed_[j]).Bounds));
      coverBounds.push_back(regionOf(listed_[j]).Bounds);
    }
    tPlainRect own = RelativeBounds(regionOf(listed_[i]).Bounds);
    own = {std::max(own.x1, shown.x1), std::max(own.y1, shown.y1), std::min(own.x2, shown.x2),
           std::min(own.y2, shown.y2)};
    const std::vector<tPlainRect> parts = UncoveredParts(own, covers);
    // Either the covers hide all of it or it lies outside the shown bounds. Dropping it here also
    // saves loading its tiles.
    if (parts.empty()) continue;
    // One part equal to the whole means that no cover meets the visible area, so the region stays
    // unclipped and carries no covers.
    if (parts.size() == 1 && parts[0].x1 == own.x1 && parts[0].y1 == own.y1 && parts[0].x2 == own.x2 &&
        parts[0].y2 == own.y2) {
      result.push_back(std::move(listed_[i]));
      continue;
    }
    if (!upright) {
      listed_[i].Covers = std::move(covers);
      listed_[i].CoverBounds = std::move(coverBounds);
      result.push_back(std::move(listed_[i]));
      continue;
    }
    // The parts go in side by side, which FillRegionCoverage relies on to fill the region once.
    // Each gets its own copy of coverBounds, so the vector cannot be moved here.
    for (const tPlainRect& part : parts)
      result.push_back({listed_[i].Library, listed_[i].Region, {}, true, part, {}, coverBounds});
  }
  listed_ = std::move(result);
}

// Fills Tiles for each entry from its library's file. An entry that cannot be read keeps an empty
// list but stays listed, so its background is still filled. Parts of one region each read the grid
// again, as each keeps different cells.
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
  for (tListedRegion& listed : listed_)
    for (tTileNode& node : listed.Tiles) ResetTileCursors(node);
}

void tViewPreparation::ReadRegionTiles(tFileRead& stream, const tDA5Library& library, tListedRegion& listed) {
  // Taken before the header is read: the tile offsets in the grid count from its first byte.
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
  // A turned view can reach as far as its diagonal along either axis: 3000 by 4000 metres may span
  // 5000 both ways.
  if (view.rotationDegrees != 0) {
    const double diagonal = std::hypot(double(view.extent.x), double(view.extent.y));
    across = std::max(across, diagonal / grid.CellWidth + 2);
    down = std::max(down, diagonal / grid.CellHeight + 2);
  }
  // The 2 added above allows for cells cut by both edges. An extent of 10000 by 6000 with cells of
  // 4000 gives 4.5 across and 3.5 down, so 15 tiles, unless the grid or kTileRoom holds fewer. The
  // product is taken in doubles so that large counts cannot overflow.
  const double room = std::min({across * down, double(grid.Columns) * grid.Rows, double(kTileRoom)});
  const auto capacity = static_cast<size_t>(room);
  tTileLoader loader{stream, library, gridStart};
  for (int32_t row = 0; row < grid.Rows; ++row) {
    tRegionTileArray cells;
    // Read even for a row outside the view: the rows follow one another in the stream, and reading
    // this one is what brings the stream to the next.
    ReadRegionTileArray(stream, cells);
    const tMercatorRect rowRect = grid.RowRect(row);
    if (!view.IntersectsRectWrapped(rowRect)) continue;
    // A row may hold fewer cells than the grid has columns, or more, so both limits are needed.
    for (int32_t column = 0; column < cells.Count && column < grid.Columns; ++column) {
      if (listed.Tiles.size() >= capacity) return;
      const tMercatorRect cellRect = grid.CellRect(row, column);
      if (!view.IntersectsRectWrapped(cellRect)) continue;
      if (!ShowsCell(listed, cellRect)) continue;
      const tRegionTile& cell = cells.Tiles[column];
      tTileNode node;
      node.Bounds = cellRect;
      // A cell without a positive First passes -1, which means no records. Its node is still added
      // below, with its bounds alone.
      if (loader.SetRange(node, cell.First > 0 ? cell.Second : -1, cell.Third)) {
        // LoadChildren reads elsewhere in the file, so the stream must go back to the end of this
        // row's cells before the next row is read.
        const int64_t after = stream.GetPosition();
        loader.LoadChildren(node, 0);
        stream.Seek(static_cast<int32_t>(after));
      }
      listed.Tiles.push_back(node);
    }
  }
}

// Adds one region rectangle to the polygon the caller has begun, with the projection the caller
// has set. The rectangle is cut to the near bounds before it is projected, and one that misses
// them adds nothing.
void tViewPreparation::AddCoverage(const tMercatorRect& world) {
  const tViewport& view = job_.Viewport;
  tMercatorPoint low{world.y1, world.x1}, high{world.y2, world.x2};
  // No wrapping here: the caller passes the copy across the date line itself, and wrapping would
  // make the two coincide.
  MakeRelativeNoWrap(low, view.origin);
  MakeRelativeNoWrap(high, view.origin);
  const tMercatorRect& near = view.nearBounds;
  const int32_t y1 = std::max(low.y, near.y1), y2 = std::min(high.y, near.y2);
  const int32_t x1 = std::max(low.x, near.x1), x2 = std::min(high.x, near.x2);
  if (y1 >= y2 || x1 >= x2) return;
  const tFixedProjection& projection = job_.Projection;
  // The corners run round the rectangle in order; swapping two would make the outline cross
  // itself.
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
  // The base map's water first, the charts' background over it. Each
  // region is filled on its own: the regions of several levels overlap,
  // and one polygon of them all would leave their overlaps out.
  for (const bool baseMap : {true, false}) {
    // Reset for each pass. Comparing with just the previous entry is enough because the parts of a
    // region stand next to each other in the list.
    int32_t lastRegion = -1, lastLibrary = -1;
    for (const tListedRegion& listed : listed_) {
      const txDA5Library library = database_.Libraries.Libraries[listed.Library];
      const tDA5Block& region = library->Blocks.Elements[listed.Region];
      if (IsAlwaysVisible(region) || IsBaseMap(*library) != baseMap) continue;
      // A region listed in parts is covered once.
      if (listed.Region == lastRegion && listed.Library == lastLibrary) continue;
      lastRegion = listed.Region, lastLibrary = listed.Library;
      if (baseMap)
        g->SetColourDirect(kSlotFill, job_.ColourRemap[kBaseMapWaterColour]);
      else
        g->SetColour(kSlotFill, kChartBackgroundColour);
      g->BeginPolygon();
      // Must come before AddCoverage, which projects its corners with the job's current
      // projection.
      job_.SetProjectionForRegion(region);
      AddCoverage(region.Bounds);
      // Adds the copy one world width away, for views across the date line. From an origin of
      // -19990000, an edge at 19960000 moves to -19980650, which is 9350 inside the view. The sum
      // is made in 64 bits and clamped, so extreme bounds cannot overflow.
      tMercatorRect moved = region.Bounds;
      const int32_t shift = job_.Viewport.origin.x < 1 ? -kWrapDistance : kWrapDistance;
      moved.x1 = static_cast<int32_t>(std::clamp<int64_t>(int64_t{moved.x1} + shift, INT32_MIN, INT32_MAX));
      moved.x2 = static_cast<int32_t>(std::clamp<int64_t>(int64_t{moved.x2} + shift, INT32_MIN, INT32_MAX));
      AddCoverage(moved);
      g->FillPolygon();
    }
  }
}

// A view-relative rectangle in the frame's pixels, a pixel wider each way
// so that the part meets the regions over it without a gap.
tRect tViewPreparation::ScreenClip(const tPlainRect& part) const {
  // Pixels count down from the top while metres count up from the origin, so y2 gives the top
  // edge. With an extent of 1000 and half a pixel per metre, a part from 200 to 901 gets its top
  // at 49 - 1 = 48 and its bottom at 400 + 1 = 401. This holds for upright views, the ones where
  // parts are made.
  const tViewport& view = job_.Viewport;
  // Clamped before the cast, since a far edge at a close zoom can exceed 16 bits.
  const auto pixel = [](double v) { return int16_t(std::clamp(v, -32000.0, 32000.0)); };
  return {pixel(std::floor(double(part.x1) * view.pixelsPerMetreX) - 1),
          pixel(std::floor(double(int64_t{view.extent.y} - part.y2) * view.pixelsPerMetreY) - 1),
          pixel(std::ceil(double(part.x2) * view.pixelsPerMetreX) + 1),
          pixel(std::ceil(double(int64_t{view.extent.y} - part.y1) * view.pixelsPerMetreY) + 1)};
}

bool tViewPreparation::RegionsCover() const {
  for (const tListedRegion& listed : listed_)
    if (!IsAlwaysVisible(database_.Libraries.Libraries[listed.Library]->Blocks.Elements[listed.Region]))
      return true;
  return false;
}

// Copies the list into the database's entry for this view slot, in drawing order. listed_ itself
// is left intact for the calls that follow.
void tViewPreparation::Publish() {
  tRef<tVisibleRegion> regions;
  const auto count = static_cast<int32_t>(listed_.size());
  if (count > 0 && regions.Create(count)) {
    for (int32_t i = 0; i < count; ++i) {
      tVisibleRegion& entry = regions[i];
      entry.Library = listed_[size_t(i)].Library;
      entry.Region = listed_[size_t(i)].Region;
      if (listed_[size_t(i)].Clipped) {
        entry.Clipped = 1;
        entry.Clip = ScreenClip(listed_[size_t(i)].Part);
      }
      const std::vector<tMercatorRect>& covers = listed_[size_t(i)].CoverBounds;
      // CoverCount is 16 bits wide, so more covers than that are left off.
      const auto coverCount = int32_t(std::min<size_t>(covers.size(), INT16_MAX));
      if (coverCount > 0 && entry.Covers.Create(coverCount)) {
        for (int32_t c = 0; c < coverCount; ++c) entry.Covers[c] = covers[size_t(c)];
        entry.CoverCount = int16_t(coverCount);
      }
      StoreTileNodes(listed_[size_t(i)].Tiles, entry.Tiles, entry.TileCount);
    }
  }
  database_.VisibleRegions[job_.ViewSlot] = regions;
  // If the array could not be created the count is 0, so a reader does not index an empty
  // reference.
  database_.VisibleRegionCount[job_.ViewSlot] = int16_t(regions ? count : 0);
}

}  // namespace

// Prepares one view slot: clears its flags, reads its options, then either hands the view to the
// Orvane charts or selects, loads, publishes and fills the library regions.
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
  // The flags are already cleared by now, but the region list published before stays in place.
  if (Aborted) return;
  if (Options.chartOption3 >= 4 && Options.chartOption3 <= 8 && Options.chartOption1 != 0 &&
      database.UseOrvaneCharts(*this, ViewSlot)) {
    flags.OrvaneInUse.store(1);
    // The Orvane charts take over the view, so a region list from an earlier call must not remain.
    database.VisibleRegionCount[ViewSlot] = 0;
    database.VisibleRegions[ViewSlot].Clear();
    return;
  }
  // Declared before preparation and thus destroyed after it, so it spans every use of the library
  // indices.
  const tLibraryReadView libraries;
  tViewPreparation preparation(*this, database);
  preparation.SelectVisibleRegions();
  preparation.LoadVisibleTiles();
  preparation.Publish();
  flags.RegionsCover.store(preparation.RegionsCover() ? 1 : 0);
  // Comes last, as it needs the final list: regions dropped as hidden get no background.
  preparation.FillRegionCoverage();
}
