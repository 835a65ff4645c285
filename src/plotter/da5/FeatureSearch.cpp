// The searches of the data search, run on a job of their own with the
// renderer's own readers: the feature under the cursor (with the depth
// between contours), the nearest features of a category in doubling
// squares, a named feature found again at its position, and the nearest
// street. A raised cancel mark ends a search at the next record.

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/MapFeatures.h"
#include "database/da5/DA5Library.h"
#include "database/da5/LineAttributes.h"
#include "database/da5/PointAttributes.h"
#include "database/da5/RecordReaders.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/PointStyle.h"
#include "plotter/da5/RegionLayout.h"
#include "storage/flash/FileRead.h"

namespace {

// Turns the library readers into searches: an entry point fills the shared Search state, sets
// Searching and lets the record readers run over the tiles. SearchFeatures and PrepareSearch go
// from library to region to grid cell and hand each cell's tree to SearchTileTree, while HitTest
// runs the draw passes of the current view with an empty graphics object. SearchPointRecord
// filters the points of a record and gives the survivors to TakeCandidate, which either keeps one
// feature or feeds the nearest search's callback. That callback's return value bounds the growing
// squares of FindNearestFeatures, so the search state has to be set before any walking starts.
constexpr double kCircumferenceMiles = 21566.225701943844;
constexpr double kFirstRadiusMiles = 1.61987041036717061;  // 3000 m
constexpr int32_t kNameSearchMetres = 500;
// Equals 3.28084 / 256, so a contour value of 256 comes out as 3.28 feet, one metre. The factors
// in the next table are applied after this one.
constexpr double kFixed88ToFeet = 0.012815780937671661;
constexpr double kHeightFactors[] = {1.0, kMetresPerFoot, 39.37007874015748, 100.0, 1.0, 1.0};
// Both height tables are indexed by the height selector clamped to 0..5, so each needs six entries
// in the same order.
constexpr int32_t kHeightPhrases[] = {1294, 116, 1294, 1294, 1294, 1294};
constexpr int32_t kSearchLevel = 3, kStreetLevel = 2;
constexpr uint8_t kRegionSearched = 0x1;
constexpr uint8_t kFlagSearchable = 0x2, kFlagNamedOnly = 0x4;
constexpr uint8_t kDefinitionStreet = 0x4;
constexpr int32_t kNoHitKind = 15;

// Compares over the longer of the two lengths, so a string that is only a prefix of the other does
// not count as equal.
bool Collated(const tString& a, const tString& b, bool strict) {
  const int32_t n = std::max(a.Length(), b.Length());
  return a.Compare(b, n, strict) == 0;
}

// The search view: 801 x 481 pixels over the rectangle, not turned.
tViewport SearchViewOver(const tMercatorRect& rect, const tMercatorPoint& centre) {
  return tViewport(rect.y1, rect.x1, rect.y2, rect.x2, 801u | 481u << 16, 0, centre.y, centre.x, 1.0f, false,
                   {801, 481});
}

// The sums are made in 64 bits and then clamped, so a square near the edge of the int32 range is
// cut off there instead of wrapping to the other side.
tMercatorRect Around(const tMercatorPoint& p, int64_t half) {
  const auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {clamp(p.y - half), clamp(p.x - half), clamp(p.y + half), clamp(p.x + half)};
}

// Shared edges count as inside, so a tile that exactly fills the outer rectangle passes.
bool Inside(const tMercatorRect& outer, const tMercatorRect& inner) {
  return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}

// A highway's exit is also found by a filter that names the highway
// first ("I-44 Exit 12A"): the exit's name after the filter's first four
// characters.
bool ExitNamedInFilter(const tString& name, const tString& filter) {
  // With the filter "I-44 Exit 12A" the search starts at index 4, the space, and finds "Exit 12A"
  // at 5. With "I-4 Exit 12" index 4 is already the "E", so one-digit highways work too. An empty
  // name is refused before the search.
  if (filter.Length() < 2 || filter.CodeAt(0) != 'I' || filter.CodeAt(1) != '-') return false;
  return !name.IsEmpty() && filter.FindString(name, 4) >= 0;
}

// The exit under the cursor as the exit search takes it up: its library,
// its highway's name number and where its record lies.
tRef<tDBMapFeature> MakeExitFeature(tDA5Library& library, const tPointAttributes& record, int16_t code,
                                    int64_t recordOffset, const tMercatorPoint& position,
                                    const tPointStyleHeader* style) {
  tRef<tDBExitMapFeature> exit = tRef<tDBExitMapFeature>::New();
  if (!exit) return {};
  exit->Position = position;
  if (style) exit->Style = style->Style;
  exit->LibraryIndex = library.LibraryNumber;
  // A record without name references stores 0 here. The record offset in the next slot is clamped
  // to 0..INT32_MAX because the slot holds 32 bits.
  exit->RecordReferences[0] = record.NameReferences.Count > 0 ? record.NameReferences.Elements[0] : 0;
  exit->RecordReferences[1] = int32_t(std::clamp<int64_t>(recordOffset, 0, INT32_MAX));
  // The record's own icon wins over the style's, but only when its flag is set and the icon is not
  // -1. With neither an own icon nor a style the feature gets kNoMapSymbol.
  const bool ownIcon = (record.Flags & tPointAttributes::kSymbolIcon) && record.SymbolIcon != -1;
  if (ownIcon || style)
    exit->Symbol = library.GetIconIndex(int16_t(ownIcon ? record.SymbolIcon : style->Style.SymbolIcon), code);
  else
    exit->Symbol = kNoMapSymbol;
  return exit;
}

}  // namespace

// Unless whole is set, a filter shorter than the name is compared over its own length only: "Mar"
// matches "Marina" over 3 characters. With whole set the length is 6 and the same pair fails. The
// second try matters only in strict mode, since otherwise the first comparison was already the
// loose one.
bool CompareNamePrefix(const tString& name, const tString& filter, bool whole, bool secondTry) {
  const bool strict = DA5Version10Loaded.load() != 0;
  const int32_t n = (!whole && filter.Length() < name.Length()) ? filter.Length()
                                                                : std::max(name.Length(), filter.Length());
  if (name.Compare(filter, n, strict) == 0) return true;
  // The second try folds accents (table A weighs them as their base).
  return secondTry && strict && name.Compare(filter, n, false) == 0;
}

// Averages the quadrants' contour values, each weighted by 1 / sqrt(Distance). Values 2560 and
// 5120 at Distance 4 and 16 weigh 0.5 and 0.25, giving 2560 / 0.75 = 3413.3, which is 43.7 feet
// and rounds to 44 for selector 0. When no quadrant holds a contour it returns false and leaves
// value untouched.
bool ContourDepthEstimate(const tContourQuadrant (&quadrants)[4], int32_t heightSelector, int32_t& value) {
  double sum = 0, weights = 0;
  bool any = false;
  for (const tContourQuadrant& q : quadrants) {
    // INT32_MAX marks a quadrant in which no contour was met.
    if (q.Distance == INT32_MAX) continue;
    any = true;
    // A contour through the point is the depth there.
    if (q.Distance == 0) {
      // Overwrites what earlier quadrants added, and leaving the loop here also keeps a zero
      // distance out of the division below.
      sum = q.Value;
      weights = 1;
      break;
    }
    const double w = 1 / std::sqrt(double(q.Distance));
    sum += q.Value * w;
    weights += w;
  }
  if (!any) return false;
  const int32_t unit = std::clamp(heightSelector, 0, 5);
  value = RoundToInt(sum / weights * kFixed88ToFeet * kHeightFactors[unit]);
  return true;
}

// Returns true only when a single feature is wanted and has now been kept; a later candidate
// replaces it. In a category search it returns false so that the walk goes on, and the callback's
// result becomes the new WorstDistance, the radius beyond which nothing more is needed.
bool tMapDrawJob::TakeCandidate(const tRef<tDBMapFeature>& feature) {
  if (Search.Category) {
    if (Search.Callback)
      Search.WorstDistance = Search.Callback(feature);
    else
      Search.FoundList.push_back(feature);
    return false;
  }
  Search.Feature = feature;
  Search.Found = 1;
  return true;
}

// Decides by the feature code's flags and by the definition's two names. The text "Search All"
// lifts the test on the category name, but a given subcategory must still match. Libraries from
// version 10 on are compared with strict collation, older ones with plain equality.
bool tMapDrawJob::CategoryAllows(tDA5Library& library, int16_t code, const tFeatureDefinition& definition) {
  const uint8_t flags = FeatureFlags(GetDatabase(), library, code);
  if (!(flags & kFlagSearchable)) return false;
  // Codes with this flag are found only when the caller asks for a subcategory, so a search by
  // category alone passes over them.
  if (Search.SubcategoryText.IsEmpty() && (flags & kFlagNamedOnly)) return false;
  const bool strict = library.AtlasPreambleHeader.Version >= 10;
  const auto same = [strict](const tString& a, const tString& b) {
    return strict ? Collated(a, b, true) : a.Equals(b);
  };
  if (!Search.CategoryText.Equals(tString("Search All")) && !same(definition.Name, Search.CategoryText))
    return false;
  return Search.SubcategoryText.IsEmpty() || same(definition.SecondName, Search.SubcategoryText);
}

// Works in two ways. Category and name searches take the points inside Search.Rect, while a cursor
// search takes the point nearest to Search.Point on the screen. The label is built once and shared
// by all points of the record.
void tMapDrawJob::SearchPointRecord(tDA5Library& library, tFileRead& stream,
                                    const tFeatureDefinition& definition, tPointAttributes& record,
                                    int16_t code, int64_t recordOffset, const tPointStyleHeader* style) {
  const tShapePointList& points = record.Points;
  if (points.Count <= 0 || !points.Positions || !Search.PerspectiveOk) return;
  std::vector<tMercatorPoint> positions(size_t(points.Count));
  points.MapPositions(positions.data());
  const bool perByte = !points.Bytes.IsEmpty() && style;
  const bool exit = (record.Flags & kPointExit) != 0;
  const tString label =
      exit ? BuildExitLabel(record, Language) : record.GetLabelText(Units.S[kDepthSelector]);
  for (int32_t i = 0; i < points.Count && !Search.Cancelled(); ++i) {
    // Points whose byte lies below the style's threshold are skipped; without a style or without
    // bytes no point is filtered this way.
    if (perByte && points.GetOptionalByte(i) < tPointStyleFields{*style}.Threshold()) continue;
    const tMercatorPoint& position = positions[size_t(i)];
    if (Search.Category || Search.NameCompare) {
      if (!Search.Rect.Contains(position)) continue;
    } else {
      tScreenPoint screen;
      if (!Viewport.ContainsPoint(position, screen)) continue;
      // The offset is added before the perspective step, just as HitTest does for Search.Point, so
      // both ends of the distance lie in the same screen space.
      tScreenPoint32 at{screen.x + Search.Offset.x, screen.y + Search.Offset.y};
      if (!Viewport.FlatToPerspective(at)) continue;
      const int64_t dx = int64_t{at.x} - Search.Point.x, dy = int64_t{at.y} - Search.Point.y;
      const int64_t d = dx * dx + dy * dy;
      // An equal distance passes, so of two equally near points the later one wins. Passing also
      // means that d fits the 32-bit field it is stored in.
      if (d > Search.BestPointDistance) continue;
      Search.BestPointDistance = int32_t(d);
    }
    if (Search.NameCompare) {
      // Labels can span lines, so breaks become spaces in a copy for the comparison. The feature
      // itself keeps the label with its breaks.
      tString name = label;
      name.ReplaceUnit(MakeUnit('\r'), MakeUnit(' '));
      name.ReplaceUnit(MakeUnit('\n'), MakeUnit(' '));
      if (!CompareNamePrefix(name, Search.NameFilter, Search.WholeName, true) &&
          !(exit && ExitNamedInFilter(name, Search.NameFilter)))
        continue;
    }
    tRef<tDBMapFeature> feature;
    // A station tells its clients where its tide data lie.
    const tStationValues station{
        1, library.LibraryNumber,
        (record.Flags & tPointAttributes::kValue2000) ? record.Value2000 : record.Value4000, position};
    // The order of the tests decides the type: an exit comes before any station, and a record with
    // both value flags becomes a tide feature, which agrees with the value chosen for station
    // above.
    if (exit) {
      feature = MakeExitFeature(library, record, code, recordOffset, position, style);
    } else if (record.Flags & tPointAttributes::kValue2000) {
      tRef<tDBTideFeature> tide = tRef<tDBTideFeature>::New();
      if (tide) tide->Station = station;
      feature = tide;
    } else if (record.Flags & tPointAttributes::kValue4000) {
      tRef<tDBCurrentFeature> current = tRef<tDBCurrentFeature>::New(record.Value4000);
      if (current) current->Station = station;
      feature = current;
    } else {
      tRef<tDBPointFeature> point = tRef<tDBPointFeature>::New();
      if (point) {
        point->Position = position;
        if (style) point->Style = style->Style;
        // A feature found again by its name is the one the data window
        // describes: it takes the whole record, as the Find lists do.
        if (Search.NameCompare && !Search.Category) {
          point->SourceText1 = definition.Name;
          point->SourceText2 = definition.SecondName;
          point->Value = float(points.GetOptionalDouble(i));
          AddPointPlaceCard(library, stream, library.LibraryNumber, record, *point);
        }
      }
      feature = point;
    }
    // A failed allocation gives up the rest of this record, not the whole search.
    if (!feature) return;
    feature->Name = label;
    feature->RecordValue = code;
    feature->Category = library.LibraryNumber;
    // A name search stops at its first match. A cursor search goes on through the record, because
    // a later point may be nearer and replace this one.
    if (TakeCandidate(feature) && (Search.NameCompare || !Search.Category)) {
      if (Search.NameCompare) return;
    }
  }
}

// Visits the children before the node's own records and stops as soon as a feature is found or the
// search is cancelled. The depth limit bounds the recursion.
void tMapDrawJob::SearchTileTree(tTileNode& node, tFileRead& stream, tDA5Library& library, int32_t depth) {
  if (depth > kMaxTileDepth || Search.Found || Search.Cancelled()) return;
  if (Search.Category) {
    // Tiles wholly inside the previous square were read in the round before and are skipped. A
    // tile that crosses that square's edge is read again, so the callback can be given the same
    // point more than once.
    if (Inside(Search.Searched, node.Bounds) || !node.Bounds.Overlaps(Search.Rect)) return;
  } else if (!Search.Streets && !node.Bounds.Contains(Search.Position)) {
    return;
  }
  for (int32_t c = 0; c < node.ChildCount; ++c) SearchTileTree(node.Children[c], stream, library, depth + 1);
  // A negative FirstRecord means the node has no records of its own, only children.
  if (node.FirstRecord < 0 || Search.Found) return;
  stream.Seek(node.FirstRecord + kTileHeaderSize);
  tRecordHeader header;
  while (!Search.Found && !Search.Cancelled()) {
    // Any result other than a record, such as reaching the node's end, finishes this tile.
    if (ReadRecordHeader(stream, node.End, header) != eRecordRead::kRecord) break;
    const tFeatureDefinition* definition = DefinitionOf(library, header.Code);
    if (definition) {
      stream.Seek(header.Body);
      switch (definition->Kind) {
        case kPointFeature:
          if (Search.Streets) break;
          // The category is tested before the record body is read, so unwanted codes cost no more
          // than their header.
          if (Search.Category && !CategoryAllows(library, header.Code, *definition)) break;
          DrawPointFeatures(library, stream, header.Code, header.Next, *definition);
          break;
        case kLineFeature:
          if (Search.Streets && !(definition->Byte3 & kDefinitionStreet)) break;
          DrawLineFeatures(library, stream, header.Code, header.Next, *definition);
          break;
        case kAreaFeature:
          if (!Search.Category && !Search.NameCompare && !Search.Streets)
            DrawAreaFeatures(library, stream, header.Code, header.Next, *definition, false);
          break;
        default: break;
      }
    }
    // Goes to the next record by the header's offset, so it does not matter where a reader left
    // the stream or whether the record was skipped.
    stream.Seek(header.Next);
  }
}

namespace {

// The cells of a region's grid meeting a rectangle, as tile trees.
std::vector<tTileNode> CellsMeeting(tFileRead& stream, const tDA5Library& library, const tDA5Block& region,
                                    const tMercatorRect& rect) {
  std::vector<tTileNode> nodes;
  // A region whose data offset is zero, negative or past the end of the file yields no cells.
  if (region.DataOffset <= 0 || region.DataOffset >= stream.FileSize) return nodes;
  stream.Seek(region.DataOffset);
  const int32_t gridStart = region.DataOffset;
  tTileGridHeader grid;
  if (!ReadTileGridHeader(stream, grid) || !grid.TilesPresent) return nodes;
  tTileLoader loader{stream, library, gridStart};
  for (int32_t row = 0; row < grid.Rows; ++row) {
    tRegionTileArray cells;
    // The rows are read one after another from the stream, so each must be read even if none of
    // its cells meets the rectangle.
    ReadRegionTileArray(stream, cells);
    for (int32_t column = 0; column < cells.Count && column < grid.Columns; ++column) {
      const tMercatorRect cellRect = grid.CellRect(row, column);
      // A search radius of 0 shrinks the rectangle to a single point; the corner test keeps the
      // cell holding that point whatever the overlap test says.
      if (!cellRect.Overlaps(rect) && !cellRect.Contains({rect.y1, rect.x1})) continue;
      const tRegionTile& cell = cells.Tiles[column];
      tTileNode node;
      node.Bounds = cellRect;
      if (loader.SetRange(node, cell.First > 0 ? cell.Second : -1, cell.Third)) {
        // Loading the children moves the stream, and the next row is read from wherever it stands,
        // so the position is put back afterwards.
        const int64_t after = stream.GetPosition();
        loader.LoadChildren(node, 0);
        stream.Seek(int32_t(after));
      }
      nodes.push_back(node);
      // The list is capped at kMaxTileNodes; cells after that are left out.
      if (int32_t(nodes.size()) >= kMaxTileNodes) return nodes;
    }
  }
  return nodes;
}

}  // namespace

// The libraries a search walks. A nearest search is about a position, not
// about what the chart page shows: it takes every loaded library, so that
// Find lists the same features at any range (and before any drawing). The
// name search keeps to the libraries the view shows.
std::vector<int16_t> tMapDrawJob::SearchedLibraries() const {
  const tDatabase& database = GetDatabase();
  std::vector<int16_t> numbers;
  if (Search.Category) {
    for (int32_t l = 0; l < database.Libraries.Count; ++l) numbers.push_back(int16_t(l));
    return numbers;
  }
  // A library can have several visible regions. The set lets each number in once, and the vector
  // keeps the order in which they were first seen.
  std::set<int16_t> seen;
  for (int32_t i = 0; i < database.VisibleRegionCount[ViewSlot]; ++i) {
    const int16_t number = database.VisibleRegions[ViewSlot][i].Library;
    if (seen.insert(number).second) numbers.push_back(number);
  }
  return numbers;
}

// Expects the caller to have filled Search.Rect and Search.Position and to hold a library read
// view. It replaces the job's Viewport with one laid over the rectangle, so the job's former view
// is gone afterwards.
void tMapDrawJob::SearchFeatures() {
  if (!IsViewSlot(ViewSlot)) return;
  tDatabase& database = GetDatabase();
  Viewport = SearchViewOver(Search.Rect, Search.Position);
  if (Viewport.IsEmpty()) return;
  Search.ViewPoint = {Viewport.WorldToScreen(Search.Position).x, Viewport.WorldToScreen(Search.Position).y};
  Search.Point = Search.ViewPoint;
  for (const int16_t number : SearchedLibraries()) {
    if (Search.Found || Search.Cancelled()) break;
    const txDA5Library library = database.Libraries.At(number);
    if (!library || !library->IsUsable()) continue;
    const tMercatorRect& bounds = library->AtlasHeader.Bounds;
    // A category search needs only an overlap with the square, wrapped around the globe, while a
    // name search wants the position itself inside the bounds. The same choice is repeated for
    // each region below.
    if (Search.Category ? !Viewport.IntersectsRectWrapped(bounds) : !bounds.Contains(Search.Position))
      continue;
    tFileRead stream;
    if (!OpenLibraryStream(*library, stream)) continue;
    for (int32_t r = 0; r < library->Blocks.Count && !Search.Found && !Search.Cancelled(); ++r) {
      const tDA5Block& region = library->Blocks.Elements[r];
      if (!(region.Flags & kRegionSearched) ||
          !(RegionLevel(region) == kSearchLevel || IsAlwaysVisible(region)))
        continue;
      if (Search.Category ? !Viewport.IntersectsRectWrapped(region.Bounds)
                          : !region.Bounds.Contains(Search.Position))
        continue;
      // The projection belongs to one region and must be set before any of its records are read.
      SetProjectionForRegion(region);
      std::vector<tTileNode> cells = CellsMeeting(stream, *library, region, Search.Rect);
      for (tTileNode& node : cells) SearchTileTree(node, stream, *library, 0);
    }
  }
}

// Returns an empty result for an invalid slot or an empty viewport. Otherwise it runs the final
// pass for each layer kind and collects what the readers find around the cursor.
tMapDrawJob::tHitResult tMapDrawJob::HitTest(const tMercatorPoint& position, tScreenPoint offset,
                                             int32_t pointTolerance, int32_t lineTolerance) {
  tHitResult result;
  if (!IsViewSlot(ViewSlot) || Viewport.IsEmpty()) return result;
  tDatabase& database = GetDatabase();
  LoadJobOptions();
  if (database.ViewFlags[ViewSlot].OrvaneInUse.load() && Options.chartOption1 != 0) {
    // Orvane views answer from the chart library.
    uint8_t found = 0;
    database.GetOrvaneObjectInfo(*this, pointTolerance, position, result.Name, result.Id, found);
    result.Found = found != 0;
    result.Kind = kNoHitKind;
    if (result.Found) {
      const tRef<tDBMapFeature> feature = MapFeatureOf(result.Id);
      if (feature) result.Kind = feature->Kind;
    }
    return result;
  }
  // The view's slot before the libraries, as drawing and a rescan take them.
  tLockScope slot(database.ViewSlotLocks[ViewSlot]);
  const tLibraryReadView libraries;
  LoadJobOptions();
  // The real graphics object is set aside for the passes and put back after them; a return added
  // in between would leave the job drawing to nothing.
  tRef<tPackageGraphics> saved = Graphics;
  Graphics = tRef<tPackageGraphics>::New();  // no target: drawing has no effect
  Searching = 1;
  Search.Category = Search.NameCompare = 0;
  Search.Found = 0;
  Search.Feature = {};
  // Distances are compared squared, so a tolerance of 10 pixels becomes 100. A tolerance above
  // 46340 would not fit in 32 bits once squared.
  Search.BestPointDistance = pointTolerance * pointTolerance;
  Search.BestLineDistance = lineTolerance * lineTolerance;
  Search.Offset = offset;
  const tScreenPoint view = Viewport.WorldToScreen(position);
  Search.ViewPoint = {view.x, view.y};
  Search.Point = {view.x + offset.x, view.y + offset.y};
  Search.PerspectiveOk = Viewport.FlatToPerspective(Search.Point) ? 1 : 0;
  Search.Position = position;
  // The highlighted features first.
  for (int32_t i = 0; i < Highlighted.Count; ++i) {
    const tRef<tDBMapFeature> feature = MapFeatureOf(Highlighted.Elements[i]);
    const auto* point = dynamic_cast<const tDBPointFeature*>(feature.Get());
    int32_t distance = 0;
    if (!point || !Viewport.SquaredScreenDistance(point->Position, offset, view, distance)) continue;
    // An accepted highlighted point also tightens the limit, so a point met in the passes must be
    // at least as near to replace it.
    if (distance > Search.BestPointDistance) continue;
    Search.BestPointDistance = distance;
    Search.Feature = feature;
    Search.Found = 1;
  }
  for (tContourQuadrant& q : Search.Quadrants) q = {};
  for (int32_t i = 0; i < database.VisibleRegionCount[ViewSlot]; ++i) {
    tVisibleRegion& entry = database.VisibleRegions[ViewSlot][i];
    for (int32_t t = 0; t < entry.TileCount; ++t) ResetTileCursors(entry.Tiles[t]);
  }
  SecondSweep = 0;
  Pass = kFinalPass;
  for (int32_t k = 0; k < database.LayerKinds.Count && !Search.Cancelled(); ++k) {
    LayerKind = database.LayerKinds.Entries[k].LayerKind;
    DrawPass();
  }
  // The cursors are reset again after the passes, so that the next drawing does not start from
  // where this search ended.
  for (int32_t i = 0; i < database.VisibleRegionCount[ViewSlot]; ++i) {
    tVisibleRegion& entry = database.VisibleRegions[ViewSlot][i];
    for (int32_t t = 0; t < entry.TileCount; ++t) ResetTileCursors(entry.Tiles[t]);
  }
  Graphics = saved;
  int32_t depth = 0;
  // The estimate is used only when the passes supplied no value text. It counts as a find by
  // itself, so Found can be true while the result has no feature and no name.
  if (Search.ValueText.IsEmpty() && ContourDepthEstimate(Search.Quadrants, Units.S[kHeightSelector], depth)) {
    Search.ValueText = tString(depth, false);
    Search.ValueText.Append(
        tString(GetPhrase(kHeightPhrases[std::clamp(Units.S[kHeightSelector], 0, 5)], Language)));
    Search.Found = 1;
  }
  result.Found = Search.Found != 0;
  result.ValueText = Search.ValueText;
  if (Search.Feature) {
    AttachMapFeature(result.Id, Search.Feature);
    result.Name = Search.Feature->Name;
    result.Kind = Search.Feature->Kind;
    if (result.Kind == 1 || result.Kind == 9) result.SecondName = Search.Feature->SourceText1;
  }
  return result;
}

// Looks in a square reaching 500 units each way and takes the first whole-name match, not the
// nearest one. The id is cleared first, so it is empty when false is returned.
bool tMapDrawJob::FindFeatureByName(const tMercatorPoint& position, const tString& name, tResourceID& id) {
  id = tResourceID();
  const tLibraryReadView libraries;
  LoadJobOptions();
  Searching = 1;
  Search.NameCompare = 1;
  Search.WholeName = 1;
  Search.Category = 0;
  Search.Found = 0;
  Search.Feature = {};
  Search.Position = position;
  Search.Rect = Around(position, kNameSearchMetres);
  Search.NameFilter = name;
  SearchFeatures();
  if (!Search.Found || !Search.Feature) return false;
  AttachMapFeature(id, Search.Feature);
  return true;
}

bool FindMapFeatureByName(const tMercatorPoint& position, const tString& name, int32_t language,
                          tResourceID& feature) {
  tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
  if (!job) return false;
  // Slot 0 decides which libraries are searched, since a name search walks the visible regions of
  // its slot. If the job cannot be created, feature is left as it was.
  job->ViewSlot = 0;
  job->Language = language;
  return job->FindFeatureByName(position, name, feature);
}

void tMapDrawJob::FindNearestFeatures(const tLatLon& position, const tMercatorPoint& mercator,
                                      const tString& category, const tString& subcategory,
                                      const tString& nameFilter, bool nameFilterFlag, bool wholeName,
                                      tNearestCallback callback, double maximumMiles) {
  const tLibraryReadView libraries;
  LoadJobOptions();
  Searching = 1;
  Search.Category = 1;
  // An empty filter turns the name test off even when the flag is set.
  Search.NameCompare = nameFilterFlag && !nameFilter.IsEmpty();
  Search.NameFilter = nameFilter;
  Search.NameFilterFlag = nameFilterFlag;
  Search.WholeName = wholeName;
  Search.CategoryText = category;
  Search.SubcategoryText = subcategory;
  Search.Callback = std::move(callback);
  // Starts at a full circumference, so the first radius is not cut and the loop ends even if the
  // callback never lowers the distance.
  Search.WorstDistance = kCircumferenceMiles;
  Search.Searched = kNothingSearched;
  Search.Position = mercator;
  Search.Found = 0;
  // Squares from 3000 m each way, doubling until no candidate can enter.
  for (double r = kFirstRadiusMiles;; r *= 2) {
    // With a WorstDistance of 5 after two rounds, the radii are 1.62, 3.24 and then 5 instead of
    // 6.48, and the loop ends after that third square.
    r = std::min(r, Search.WorstDistance);
    tLatLon east = position;
    // Mercator scale changes with latitude, so the square's half side is measured by moving the
    // position r miles east and taking the difference in x.
    MovePosition(east, r, kHalfPi);
    const tMercatorPoint moved = LatLonToMercator(east);
    int64_t half = int64_t{moved.x} - mercator.x;
    // A move across the 180 degree meridian lands on a smaller x; adding the circumference makes
    // the width positive again.
    if (half < 0) half += kMercatorCircumference;
    Search.Rect = Around(mercator, half);
    SearchFeatures();
    Search.Searched = Search.Rect;
    // The maximum is tested after the search, so the last square may reach past it: with a maximum
    // of 4 the square of 6.48 miles is still searched.
    if (Search.Cancelled() || r >= Search.WorstDistance || r >= maximumMiles) break;
  }
}

// Walks all loaded libraries except base maps and those of version 2 or lower, in regions of the
// street level only. On failure libraryNumber stays -1 and names stays empty.
bool tMapDrawJob::PrepareSearch(const tMercatorPoint& position, int32_t radius, int16_t& libraryNumber,
                                std::vector<int32_t>& names) {
  libraryNumber = -1;
  names.clear();
  const tLibraryReadView libraries;
  LoadJobOptions();
  Searching = 1;
  Search.Streets = 1;
  Search.Category = Search.NameCompare = 0;
  Search.Found = 0;
  Search.Position = position;
  // A negative radius counts as 0. The street distance starts at the radius, which makes the
  // radius the limit to beat.
  Search.StreetRadius = std::max(radius, 0);
  Search.StreetDistance = Search.StreetRadius;
  Search.StreetLibrary = -1;
  Search.Rect = Around(position, Search.StreetRadius);
  Viewport = SearchViewOver(Search.Rect, position);
  for (int32_t l = 0; l < libraries.Count() && !Search.Cancelled(); ++l) {
    const txDA5Library library = libraries.At(l);
    if (!library || !library->IsUsable() || library->AtlasPreambleHeader.Version <= 2 || IsBaseMap(*library))
      continue;
    if (!library->AtlasHeader.Bounds.Overlaps(Search.Rect)) continue;
    tFileRead stream;
    if (!OpenLibraryStream(*library, stream)) continue;
    for (int32_t r = 0; r < library->Blocks.Count; ++r) {
      const tDA5Block& region = library->Blocks.Elements[r];
      if (!(region.Flags & kRegionSearched) || RegionLevel(region) != kStreetLevel) continue;
      if (!region.Bounds.Overlaps(Search.Rect)) continue;
      SetProjectionForRegion(region);
      // The step is kept at 1 or more, whatever the region's word holds.
      Search.StreetStep = std::max<int32_t>(region.Word, 1);
      std::vector<tTileNode> cells = CellsMeeting(stream, *library, region, Search.Rect);
      for (tTileNode& node : cells) SearchTileTree(node, stream, *library, 0);
    }
  }
  // Cleared before either return, so a later search on this job is not taken for a street search.
  Search.Streets = 0;
  if (Search.StreetLibrary < 0) return false;
  libraryNumber = Search.StreetLibrary;
  names = Search.StreetNames;
  return true;
}
