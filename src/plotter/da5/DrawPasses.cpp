// The drawing passes of one chart layer kind: every visible region that
// lists the kind, its tiles walked from the cursors the earlier kinds and
// passes left, each record tested against the layer, pass and scale before
// its definition is read, then drawn by its feature kind.

#include <algorithm>
#include <cmath>

#include "database/Database.h"
#include "database/da5/DA5Library.h"
#include "events/PackageEventGenerator.h"
#include "kernel/Maths.h"
#include "kernel/Trace.h"
#include "plotter/PlotterOptions.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/ModeWordSource.h"
#include "plotter/da5/RegionLayout.h"
#include "plotter/da5/RenderTextures.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr double kFastKnots = 15;
constexpr double kMetresPerFoot = 0.3048;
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
  tEventLockGuard libraries(LibraryLock());
  LoadJobOptions();
  if (Options.chartOption4) ColourRemap = kAlternativeColourRemap;
  const int32_t passes = PassCountOf(database, LayerKind);
  if (passes < 0) return;
  Deferred.Clear();
  ShieldRun = 0;
  FillBatchOpen = 0;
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
  if (FillBatchOpen) {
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
      for (int32_t t = 0; t < entry.TileCount && !walkStopped_; ++t)
        DrawTileTree(entry.Tiles[t], stream, *library, 0);
      break;
    }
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
    if (candidate) {
      const tFeatureDefinition* definition = DefinitionOf(library, *code, header.Code);
      if (!definition) {
        walkStopped_ = true;
        return;
      }
      if (TextureAllows(*code, *definition)) {
        stream.Seek(header.Body);
        DrawRecord(library, stream, header, *definition);
      }
    }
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
