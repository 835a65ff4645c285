// The drawing passes of one chart layer kind: every visible region that
// lists the kind, its tiles walked from the cursors the earlier kinds and
// passes left, each record tested against the layer, pass and scale before
// its definition is read, then drawn by its feature kind.

#include <algorithm>
#include <cmath>

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/da5/DA5Library.h"
#include "events/PackageEventGenerator.h"
#include "kernel/Maths.h"
#include "kernel/Trace.h"
#include "kernel/UnitFactors.h"
#include "plotter/PlotterOptions.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/ModeWordSource.h"
#include "plotter/da5/RegionLayout.h"
#include "plotter/da5/RenderTextures.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr double kFastKnots = 15;
constexpr int32_t kReliefBase = 512;
// A code's byte when the database keeps no flags for it: drawn and
// searchable.
constexpr uint8_t kUnflaggedFeature = 0x3;
constexpr uint8_t kFeatureDrawn = 0x1;

}  // namespace

uint8_t FeatureFlags(const tDatabase& database, const tDA5Library& library, int16_t code) {
  const auto& rows = database.CategoryStates;
  const int32_t number = library.LibraryNumber;
  if (number < 0 || number >= rows.Count || rows.Elements.IsEmpty()) return kUnflaggedFeature;
  const tCountedArray<uint8_t>& row = rows.Elements[number];
  if (code < 0 || code >= row.Count || row.Elements.IsEmpty()) return kUnflaggedFeature;
  return row.Elements[code];
}

namespace {

int32_t PassCountOf(const tDatabase& database, int16_t kind) {
  for (int32_t i = 0; i < database.LayerKinds.Count; ++i) {
    const tLayerKindEntry& entry = database.LayerKinds.Entries[i];
    if (int32_t{entry.LayerKind} == int32_t{kind}) return entry.MaximumPass;
  }
  return -1;
}

}  // namespace

void tMapDrawJob::LoadJobOptions() {
  ReadPlotterOptions32(ViewSlot, Options);
  Units = GetUnitOptions();
  ModeWord = CurrentModeWord();
  ViewScale = GetDatabase().ScaleForView(Viewport.groundMetresPerPixel, ViewSlot, 0);
  Textures = RenderTextures();
}

tJobCode* tMapDrawJob::CodeOf(tDA5Library& library, int16_t code) {
  const int32_t number = library.LibraryNumber;
  if (number < 0 || code < 0 || code >= library.NumFeatureDefinitions) return nullptr;
  if (codesLibrary_ != &library || !codesRow_) {
    if (codes_.size() <= size_t(number)) codes_.resize(size_t(number) + 1);
    codesRow_ = &codes_[size_t(number)];
    codesLibrary_ = &library;
  }
  std::vector<tJobCode>& row = *codesRow_;
  if (row.size() < size_t(library.NumFeatureDefinitions)) row.resize(size_t(library.NumFeatureDefinitions));
  tJobCode& entry = row[size_t(code)];
  if (!entry.Looked) {
    entry.Looked = true;
    entry.HasInfo = library.GetFeatureCachedInfo(code, entry.Info);
  }
  return entry.HasInfo ? &entry : nullptr;
}

const tFeatureDefinition* tMapDrawJob::DefinitionOf(tDA5Library& library, int16_t code) {
  tJobCode* entry = CodeOf(library, code);
  return entry ? DefinitionOf(library, *entry, code) : nullptr;
}

const tFeatureDefinition* tMapDrawJob::DefinitionOf(tDA5Library& library, tJobCode& entry, int16_t code) {
  if (!entry.DefinitionLooked) {
    entry.DefinitionLooked = true;
    entry.Definition = library.GetFeatureDefinition(code);
  }
  return entry.Definition.Get();
}

void tMapDrawJob::DrawPasses() {
  tDatabase& database = GetDatabase();
  if (Aborted || !IsViewSlot(ViewSlot) || !Graphics || Viewport.IsEmpty()) return;
  const tLibraryReadView libraries;
  LoadJobOptions();
  if (Options.chartOption4) ColourRemap = kAlternativeColourRemap;
  const int32_t passes = PassCountOf(database, LayerKind);
  if (passes < 0) return;
  Deferred.Clear();
  ShieldRun = 0;
  FillBatchOpen = 0;
  SweepAfterEarlyFill = 0;
  SecondSweep = 0;
  ReliefLow = 0;
  ReliefHigh = 10000;
  double knots = 0, feet = 0;
  tPackageEventGenerator().GetSpeedAndAltitude(knots, feet);
  Fast = knots > kFastKnots ? 1 : 0;
  ReliefReference = RoundToInt(feet * kMetresPerFoot) + kReliefBase;
  RasterCount = 1;
  Labels = &database.Labels[ViewSlot];
  for (Pass = 0; Pass < passes && !Aborted; ++Pass) {
    if (Pass == 1 && RasterCount > 0) {
      ReliefLow /= RasterCount;
      ReliefHigh /= RasterCount;
    }
    DrawPass();
  }
  if (FillBatchOpen || SweepAfterEarlyFill) {
    FlushFillBatch();
    SecondSweep = 1;
    for (Pass = 0; Pass < passes && !Aborted; ++Pass) DrawPass();
    SecondSweep = 0;
  }
  Pass = kFinalPass;
  DrawDeferredSymbols();
}

void tMapDrawJob::DrawPass() {
  tDatabase& database = GetDatabase();
  const int32_t count = database.VisibleRegionCount[ViewSlot];
  if (count <= 0 || !database.VisibleRegions[ViewSlot]) return;
  Graphics->SelectImageSet(kLibraryIconImageSet);
  tFileRead stream;
  int32_t openLibrary = -1;
  for (int32_t i = 0; i < count; ++i) {
    tVisibleRegion& entry = database.VisibleRegions[ViewSlot][i];
    if (entry.Library < 0 || entry.Library >= database.Libraries.Count) continue;
    const txDA5Library library = database.Libraries.Libraries[entry.Library];
    if (!library || entry.Region < 0 || entry.Region >= library->Blocks.Count) continue;
    const tDA5Block& region = library->Blocks.Elements[entry.Region];
    for (int32_t k = 0; k < region.LayerKinds.Count; ++k) {
      const tLayerKindEntry& listed = region.LayerKinds.Elements[k];
      if (int32_t{listed.LayerKind} > int32_t{LayerKind}) break;
      if (int32_t{listed.LayerKind} != int32_t{LayerKind}) continue;
      if (!(Pass < listed.MaximumPass || Pass == kFinalPass)) break;
      if (openLibrary != entry.Library) {
        stream.Close();
        if (!OpenLibraryStream(*library, stream)) break;
        openLibrary = entry.Library;
      }
      SetProjectionForRegion(region);
      walkStopped_ = false;
      DrawingEntry = &entry;
      ProjectCovers();
      if (entry.Clipped) {
        DrawClippedEntry(entry, stream, *library);
      } else {
        for (int32_t t = 0; t < entry.TileCount && !walkStopped_; ++t)
          DrawTileTree(entry.Tiles[t], stream, *library, 0);
      }
      DrawingEntry = nullptr;
      coverShapes_.clear();
      break;
    }
  }
}

// A point of a region drawn under others is theirs where they lie: drawn
// (or collected) once, by the region the view shows there. Near their edge
// it is left out too, so that its label does not crowd theirs across the
// seam. Without its world position (a shield along a line) only the clip
// tells.
bool tMapDrawJob::LeftToRegionsOver(const tMercatorPoint* world, const tScreenPoint& screen) const {
  constexpr double kSeamPixels = 28;  // a three-digit sounding and a gap
  const tVisibleRegion* entry = DrawingEntry;
  if (!entry) return false;
  if (entry->Clipped) {
    const tRect& c = entry->Clip;
    if (screen.x < c.x1 + 1 || screen.x >= c.x2 - 1 || screen.y < c.y1 + 1 || screen.y >= c.y2 - 1)
      return true;
  }
  if (!world) {
    for (const tCoverShape& c : coverShapes_) {
      bool inside = true;
      for (int32_t k = 0; k < 4 && inside; ++k) {
        const int32_t n = (k + 1) % 4;
        inside = (c.X[n] - c.X[k]) * (screen.y - c.Y[k]) - (c.Y[n] - c.Y[k]) * (screen.x - c.X[k]) >= 0;
      }
      if (inside) return true;
    }
    return false;
  }
  const double perPixel = Viewport.pixelsPerMetreX > 0 ? 1 / Viewport.pixelsPerMetreX : 0;
  const auto margin = int64_t(std::min(kSeamPixels * perPixel, 1e9));
  for (int32_t i = 0; i < entry->CoverCount; ++i) {
    const tMercatorRect& c = entry->Covers[i];
    if (world->y < c.y1 - margin || world->y >= c.y2 + margin) continue;
    for (const int64_t shift :
         {int64_t{0}, int64_t{kMercatorCircumference}, -int64_t{kMercatorCircumference}}) {
      const int64_t x = int64_t{world->x} + shift;
      if (c.x1 - margin <= x && x < c.x2 + margin) return true;
    }
  }
  return false;
}

// A turned view has no upright clip: the regions over the one drawn are
// quadrilaterals there, and its lines are cut around them. Their corners go
// clockwise on the screen (y down), whatever the turn.
void tMapDrawJob::ProjectCovers() {
  coverShapes_.clear();
  const tVisibleRegion* entry = DrawingEntry;
  if (!entry || entry->Clipped || entry->CoverCount <= 0) return;
  for (int32_t i = 0; i < entry->CoverCount; ++i) {
    const tMercatorRect& c = entry->Covers[i];
    const tMercatorPoint corners[4] = {{c.y2, c.x1}, {c.y2, c.x2}, {c.y1, c.x2}, {c.y1, c.x1}};
    tCoverShape shape{};
    shape.Left = shape.Top = 1e18;
    shape.Right = shape.Bottom = -1e18;
    for (int32_t k = 0; k < 4; ++k) {
      const tScreenPoint32 p = Projection.ToPixels(ProjectViewPoint(corners[k]));
      shape.X[k] = p.x, shape.Y[k] = p.y;
      shape.Left = std::min(shape.Left, shape.X[k]), shape.Right = std::max(shape.Right, shape.X[k]);
      shape.Top = std::min(shape.Top, shape.Y[k]), shape.Bottom = std::max(shape.Bottom, shape.Y[k]);
    }
    // Mercator north is up on the screen: north-west, north-east,
    // south-east, south-west run clockwise unless a mirror turns them.
    double area = 0;
    for (int32_t k = 0; k < 4; ++k)
      area += shape.X[k] * shape.Y[(k + 1) % 4] - shape.X[(k + 1) % 4] * shape.Y[k];
    if (area < 0) {
      std::swap(shape.X[1], shape.X[3]);
      std::swap(shape.Y[1], shape.Y[3]);
    }
    coverShapes_.push_back(shape);
  }
}

bool tMapDrawJob::SplitOutsideCovers(tScreenPoint32 p, tScreenPoint32 q) {
  if (coverShapes_.empty()) return false;
  const double left = std::min(p.x, q.x), right = std::max(p.x, q.x);
  const double top = std::min(p.y, q.y), bottom = std::max(p.y, q.y);
  bool meets = false;
  for (const tCoverShape& c : coverShapes_)
    meets |= !(right < c.Left || left > c.Right || bottom < c.Top || top > c.Bottom);
  if (!meets) return false;
  // Each cover cuts every piece so far: the part of a piece inside a convex
  // quadrilateral is one interval of it (the parametric clip), the rest at
  // most two pieces.
  coverPieces_.assign(1, {p, q});
  std::vector<std::pair<tScreenPoint32, tScreenPoint32>> next;
  for (const tCoverShape& c : coverShapes_) {
    next.clear();
    for (const auto& piece : coverPieces_) {
      const tScreenPoint32 a = piece.first, b = piece.second;
      const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
      double enter = 0, leave = 1;
      for (int32_t k = 0; k < 4 && enter <= leave; ++k) {
        const int32_t n = (k + 1) % 4;
        const double ex = c.X[n] - c.X[k], ey = c.Y[n] - c.Y[k];
        // Inside is where the cross product is not negative.
        const double start = ex * (a.y - c.Y[k]) - ey * (a.x - c.X[k]);
        const double slope = ex * dy - ey * dx;
        if (slope == 0) {
          if (start < 0) leave = -1;
          continue;
        }
        const double t = -start / slope;
        if (slope > 0)
          enter = std::max(enter, t);
        else
          leave = std::min(leave, t);
      }
      if (enter >= leave) {
        next.emplace_back(a, b);
        continue;
      }
      const auto at = [&](double t) {
        return tScreenPoint32{int32_t(std::lround(a.x + dx * t)), int32_t(std::lround(a.y + dy * t))};
      };
      if (enter > 0) next.emplace_back(a, at(enter));
      if (leave < 1) next.emplace_back(at(leave), b);
    }
    coverPieces_.swap(next);
  }
  return true;
}

// A region under others draws inside its clip only; a search looks at it
// only where its clip holds the search point. The fill batch is filled
// before and after, so no polygon of it is filled under another clip.
void tMapDrawJob::DrawClippedEntry(tVisibleRegion& entry, tFileRead& stream, tDA5Library& library) {
  const tRect& clip = entry.Clip;
  if (Searching) {
    const tScreenPoint32 p = Search.ViewPoint;
    if (p.x < clip.x1 || p.x > clip.x2 || p.y < clip.y1 || p.y > clip.y2) return;
  } else if (Graphics) {
    CloseFillBatch();
    Graphics->SaveState();
    Graphics->SetClipRect(clip);
  }
  for (int32_t t = 0; t < entry.TileCount && !walkStopped_; ++t)
    DrawTileTree(entry.Tiles[t], stream, library, 0);
  if (!Searching && Graphics) {
    CloseFillBatch();
    Graphics->RestoreState();
  }
}

void tMapDrawJob::DrawTileTree(tTileNode& node, tFileRead& stream, tDA5Library& library, int32_t depth) {
  if (node.FirstRecord == -1 || depth > kMaxTileDepth || walkStopped_) return;
  for (int32_t c = 0; c < node.ChildCount && !walkStopped_; ++c)
    DrawTileTree(node.Children[c], stream, library, depth + 1);
  if (!walkStopped_) DrawRecords(node, stream, library);
}

void tMapDrawJob::DrawRecords(tTileNode& node, tFileRead& stream, tDA5Library& library) {
  if (node.ResumeOffset != -1 &&
      (node.ResumeLayer <= LayerKind || (node.StartLayer != -1 && node.StartLayer < LayerKind))) {
    node.StartLayer = node.ResumeLayer;
    node.StartOffset = node.ResumeOffset;
    node.HeaderPending = 0;
    node.ResumeOffset = -1;
  }
  const int32_t end = node.ResumeOffset != -1 ? node.ResumeOffset : node.End;
  if (node.StartOffset >= end || node.StartLayer > LayerKind ||
      (node.StartLayer != -1 && node.StartLayer < LayerKind))
    return;
  stream.Seek(node.StartOffset + (node.HeaderPending ? kTileHeaderSize : 0));
  const tDatabase& database = GetDatabase();
  // Records below the job's layer are never needed again in this frame:
  // the start moves past those that lead the range.
  bool leading = true;
  tRecordHeader header;
  for (;;) {
    const int32_t at = static_cast<int32_t>(stream.GetPosition());
    const eRecordRead read = ReadRecordHeader(stream, end, header);
    if (read == eRecordRead::kBroken) {
      // The tile ends here from now on: what lies before still draws, and
      // the trace is written once.
      DebugPrint("Map: a record of %s at %d runs past its tile\n", library.FileName.ToUtf8().Get(), int(at));
      node.End = at;
      if (node.ResumeOffset > at) node.ResumeOffset = -1;
      return;
    }
    if (read == eRecordRead::kEnd) break;
    ++RecordsRead;
    tJobCode* code = CodeOf(library, header.Code);
    if (!code) {
      stream.Seek(header.Next);
      continue;
    }
    const tFeatureCachedInfo& info = code->Info;
    const bool raster = info.Kind == kRasterFeature;
    const int32_t layer = info.First;
    if (!raster && layer > LayerKind) {
      node.ResumeOffset = at;
      node.ResumeLayer = static_cast<int16_t>(std::min<int32_t>(layer, INT16_MAX));
      return;
    }
    if (!raster && layer < LayerKind && leading) {
      node.StartOffset = header.Next;
      node.HeaderPending = 0;
    } else {
      leading = false;
    }
    const int32_t passLimit = info.Bytes & 0xFF;
    // Rasters are drawn only between the raster scale limits.
    const bool candidate = (FeatureFlags(database, library, header.Code) & kFeatureDrawn) != 0 &&
                           (raster ? Textures.Holds(ViewScale)
                                   : (layer == LayerKind && info.Second <= LayerKind &&
                                      (Pass < passLimit || (Searching && Pass == kFinalPass)) &&
                                      info.SecondScale < ViewScale && ViewScale <= info.FirstScale));
    bool drawn = false;
    if (candidate) {
      const tFeatureDefinition* definition = DefinitionOf(library, *code, header.Code);
      if (!definition) {
        walkStopped_ = true;
        return;
      }
      if (TextureAllows(*code, *definition)) {
        stream.Seek(header.Body);
        DrawRecord(library, stream, header, *definition);
        drawn = true;
      }
    }
    // The areas on either side of one left out (a lake over the texture
    // band, out of its scales) may lie one inside the other, as an island
    // lies in the land round its lake: filled as one batch, the even-odd
    // fill would cut the island out of the land.
    if (!drawn && !raster && info.Kind == kAreaFeature && layer == LayerKind && !Searching) CloseFillBatch();
    stream.Seek(header.Next);
  }
  // Read to the end: the next kind starts past this range.
  if (end == node.End) {
    node.ResumeOffset = node.End;
    node.ResumeLayer = static_cast<int16_t>(std::min<int32_t>(int32_t{LayerKind} + 1, INT16_MAX));
  }
}

bool tMapDrawJob::TextureAllows(tJobCode& entry, const tFeatureDefinition& definition) {
  textureArea_ = false;
  if (!Textures.Holds(ViewScale) || !Options.chartOption8 || !Options.chartOption9) return true;
  if (!entry.TextureLooked) {
    entry.TextureLooked = true;
    entry.TextureAlpha = Textures.AlphaOf(definition.Name);
  }
  const int32_t alpha = entry.TextureAlpha;
  if (alpha == kTextureNotListed) return definition.Kind != kAreaFeature;
  if (alpha == -1) textureArea_ = true;
  return alpha == -1 || alpha == 255;
}

void tMapDrawJob::DrawRecord(tDA5Library& library, tFileRead& stream, const tRecordHeader& header,
                             const tFeatureDefinition& definition) {
  switch (definition.Kind) {
    case kPointFeature:
      if (!SecondSweep) DrawPointFeatures(library, stream, header.Code, header.Next, definition);
      break;
    case kLineFeature:
      if (!SecondSweep) DrawLineFeatures(library, stream, header.Code, header.Next, definition);
      break;
    case kAreaFeature:
      DrawAreaFeatures(library, stream, header.Code, header.Next, definition, textureArea_);
      break;
    case kRasterFeature:
      if (!SecondSweep && Options.chartOption8)
        DrawRasterFeature(library, stream, header.Code, header.Next, definition);
      break;
    default: break;
  }
}
