// The chart renderer over outside tile data behind a valid container: a
// small library whose one region's tile grid (and everything after it) is
// the input from its fourth byte on. The first three bytes pick the view's
// scale, rotation, whether it is tilted and the region's level; the view is
// prepared and every chart layer kind drawn (points, lines with shields,
// areas, raster tiles), as a frame would; then the searches run over it:
// the hit test, a feature by name, the nearest features and the nearest
// street.

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Writer.h"
#include "database/Database.h"
#include "database/da5/FeatureDefinitionCache.h"
#include "database/da5/LibraryIcons.h"
#include "gps/Positions.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/String.h"
#include "plotter/da5/MapDrawJob.h"
#include "storage/flash/FileRead.h"

namespace {

// The point on which the library's bounds, its one block and the view are all centred, so the view
// always looks at the input's data.
constexpr int32_t kE = 1000000, kN = 2000000;
// The descriptor of the current input's library. It is kept at file level because the stream
// opener is handed only a library and a stream.
int FileHandle = -1;

// Each stream gets a duplicate, since a stream closes the handle it was given. FileHandle itself
// stays open for later reads and is closed at the end of the run.
bool OpenFuzzFile(const tDA5Library&, tFileRead& stream) {
  const int handle = dup(FileHandle);
  if (handle < 0) return false;
  stream.OpenHandle(handle);
  return true;
}

// Builds the file around the input: nested tile, point, line, area and raster definitions that are
// the same each time, and one block whose data is the input. Only the block's level, word and data
// change between runs, so the container and definitions stay well formed.
std::vector<uint8_t> Library(const uint8_t* data, size_t size, int32_t level) {
  std::vector<tDA5Definition> definitions = {MakeNestedTileDefinition()};
  // One point definition for each of the two layers that the block lists and the drawing loop asks
  // for.
  for (uint16_t layer : {400, 401}) {
    tDA5PointDefinitionSpec spec;
    spec.Name = "Points " + std::to_string(layer);
    spec.Layer = layer;
    spec.PassLimit = 2;
    spec.LayoutFlags = 0x1 | 0x2 | 0x8;
    spec.RecordFields = kDA5PointName | kDA5PointList | kDA5PointTideStation | kDA5PointDepth;
    tDA5PointStyle style;
    style.Symbol = 0;
    style.TextFlags = 0x44;
    style.Threshold = 3;
    style.Boxed = true;
    spec.Styles = {style};
    definitions.push_back(MakeStyledPointDefinition(spec));
  }
  tDA5LineDefinitionSpec line;
  line.Name = "Lines";
  line.Layer = 401;
  line.Flags = kDA5Searchable | kDA5StreetDefinition;
  line.RecordFields = kDA5LineName | kDA5LineValue | kDA5LineNames | kDA5LineNumbers;
  tDA5LineStyle wide;
  wide.WidthMode = 1;
  wide.Width = 30;
  tDA5LineStyle dashed;
  dashed.Dashed = true;
  dashed.DashPattern = 0xF0F0F0F0;
  dashed.DashLength = 32;
  dashed.ShapeScale = 0x20000;
  line.Styles = {wide, dashed};
  line.ShieldSources = {1};
  definitions.push_back(MakeStyledLineDefinition(line));
  tDA5AreaDefinitionSpec area;
  area.Name = "Areas";
  tDA5AreaStyle fill;
  fill.FillColour = 20;
  fill.Outlined = true;
  fill.Pattern = 0;
  area.Styles = {fill};
  definitions.push_back(MakeStyledAreaDefinition(area));
  definitions.push_back(MakePlacedRasterDefinition("Tiles", 1e6, 0, 401));
  tDA5FileSpec file = MakeSmallLibrary(12, definitions);
  file.West = kE - 100000, file.South = kN - 100000, file.East = kE + 100000, file.North = kN + 100000;
  tDA5BlockSpec block;
  block.Flags = 0x11;
  block.Kind = uint8_t(level);
  // The word repeats the first data byte, which also stays at the start of the block's data below.
  // Without data it is 1.
  block.Word = uint16_t(size > 0 ? data[0] : 1);
  block.West = kE - 2000, block.South = kN - 2000, block.East = kE + 2000, block.North = kN + 2000;
  block.Points = {{block.West, block.South}, {block.East, block.North}};
  block.Parts.resize(2);
  for (tDA5BlockSpec::tPart& part : block.Parts) {
    part.Values[0] = part.Values[1] = 1000;
    part.LayerKinds = {{400, 2}, {401, 2}};
  }
  block.Data.Data.assign(data, data + size);
  // An input of exactly three bytes leaves no tile data, so one zero byte stands in and the block
  // is not empty.
  if (block.Data.Data.empty()) block.Data.U8(0);
  file.Sections[kBlocks] = WriteBlockTable(12, {block});
  return WriteDA5File(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // The scale runs from 0.5 to 510.5, the rotation from -360 to 405 and the level from 1 to 3. A
  // third byte of 6 gives an untilted view and, as 3 % 3 is 0, level 1.
  const double scale = 0.5 + data[0] * 2.0;
  const auto rotation = static_cast<int16_t>(data[1] * 3 - 360);
  const bool tilted = (data[2] & 1) != 0;
  const int32_t level = 1 + (data[2] >> 1) % 3;
  const std::vector<uint8_t> file = Library(data + 3, size - 3, level);
  FileHandle = memfd_create("renderer", 0);
  if (FileHandle < 0) return 0;
  if (write(FileHandle, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
    close(FileHandle);
    return 0;
  }
  SetLibraryStreamOpener(OpenFuzzFile);
  ClearLibraryIcons();
  tDatabase& database = GetDatabase();
  {
    // The exclusive lock covers the list's allocation, the load and the registering of layer
    // kinds. Its scope ends before the drawing, which takes the view slot's lock instead.
    tEventLockExclusive libraries(LibraryLock());
    if (!AllocateDA5LibraryList(database.Libraries, 1) ||
        !AllocateDA5Library(database.Libraries.Libraries[0], 1)) {
      close(FileHandle);
      return 0;
    }
    tDA5Library& library = *database.Libraries.Libraries[0];
    library.FileName = tString("fuzz.da5");
    tFileRead stream;
    OpenFuzzFile(library, stream);
    library.LoadFromStream(stream, false, false);
    database.RegisterLayerKinds();
  }
  // The ground covered by 200 pixels, half the canvas width, gives the half width of the view, and
  // three fifths of it matches 240 rows to 400 columns. A scale of 0.5 gives half = 104 and 62 up
  // and down.
  const double metres = scale / std::cos(0.3);
  const auto half = int32_t(metres * 200);
  const tViewport view(kN - half * 3 / 5, kE - half, kN + half * 3 / 5, kE + half, 400u | 240u << 16,
                       rotation, kN, kE, 1.0f, tilted, {400, 240});
  tRef<tCanvas> canvas = tRef<tCanvas>::New(PackSize(400, 240), 0, 0, 0);
  // The order matters: -1 prepares the view before layers 400 and 401 are drawn, and 278 draws the
  // library outlines last. Each kind gets a new job, but all share the canvas and view slot 0.
  for (int16_t kind : {int16_t(-1), int16_t(400), int16_t(401), int16_t(278)}) {
    tLockScope lock(database.ViewSlotLocks[0]);
    tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
    job->LayerKind = kind;
    job->Viewport = view;
    job->Graphics = tRef<tPackageGraphics>::New(canvas);
    if (kind == -1)
      job->PrepareView();
    else if (kind == 278)
      database.DrawLibraryOutlines(*job);
    else
      job->DrawPasses();
  }
  {
    tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
    job->Viewport = view;
    job->HitTest({kN, kE}, {0, 0}, 20, 20);
  }
  {
    tResourceID id;
    tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
    job->FindFeatureByName({kN + 100, kE - 100}, tString("B10"), id);
  }
  {
    tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
    int32_t calls = 0;
    const tLatLon position = MercatorToLatLon({kN, kE});
    // The callback answers 50.0 for its first 50 calls and 0.0 from the 51st on, so the search
    // meets both answers when there are enough features.
    job->FindNearestFeatures(
        position, {kN, kE}, tString("Search All"), tString(), tString("B"), true, false,
        [&calls](const tRef<tDBMapFeature>&) { return ++calls > 50 ? 0.0 : 50.0; }, 4);
  }
  {
    tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
    int16_t library = 0;
    std::vector<int32_t> names;
    job->PrepareSearch({kN, kE}, 500, library, names);
  }
  {
    // The database outlives this call, so the slot's regions and labels and the libraries are
    // cleared under the lock. Otherwise the next input would start with this one's state.
    tEventLockExclusive libraries(LibraryLock());
    database.VisibleRegions[0].Clear();
    database.VisibleRegionCount[0] = 0;
    database.Labels[0].Clear();
    database.Libraries = {};
  }
  ResetFeatureDefinitionCache();
  // Closed only after the libraries are gone, because the opener duplicates this descriptor
  // whenever it is called.
  close(FileHandle);
  return 0;
}
