// The card charts on the chart page: the copy of the view's part of the
// chart library's raster into an 800 x 480 layer canvas (RGB565 to RGB555)
// against a plain copy of as many 16-bit pixels (aim: at most 3 times its
// time), by day and at night; one frame of the demo set, as the drawing
// task runs it (the view preparation and layers 277, 398 and 902: four
// views chosen, three copies; aim: under 10 ms); and the card scan's set-up
// of 20 chart sets (aim: under 300 ms), each run on a fresh chart cache.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DatabaseBenchSupport.h"
#include "StoreBenchSupport.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "chartlib/core/NavRasterContext.h"
#include "database/Database.h"
#include "database/OrvaneHelpers.h"
#include "database/OrvanePort.h"
#include "graphics/Canvas.h"
#include "graphics/Colours.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "orvane/OrvaneDemo.h"
#include "plotter/PlotterOptions.h"
#include "plotter/da5/MapDrawJob.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr int32_t kWidth = 800, kHeight = 480;

void SetSlot(int slot, const std::string& value) {
  std::snprintf(GlobalPathsConfig.Slots[slot], kPathsSlotSize, "%s", value.c_str());
}

std::vector<uint8_t> DemoSetBytes() {
  for (const orvane::tDemoFile& file : orvane::MakeDemoSet())
    if (file.Name == orvane::kDemoSetFile) return file.Bytes;
  return {};
}

// A store, empty device folders and two cards: the demo set alone, and 20
// chart sets.
struct tCardFolders {
  std::string root, demoCard, twentyCard;
};

tCardFolders& Folders() {
  static tCardFolders folders = [] {
    tCardFolders made;
    char pattern[] = "/tmp/orvanecardbench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    made.root = pattern;
    made.demoCard = made.root + "/demo-card/";
    made.twentyCard = made.root + "/twenty-card/";
    for (const std::string& folder : {made.root + "/empty/", made.demoCard, made.twentyCard})
      std::filesystem::create_directories(folder);
    const std::vector<uint8_t> set = DemoSetBytes();
    auto put = [&set](const std::string& path) {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(set.data()), std::streamsize(set.size()));
    };
    put(made.demoCard + orvane::kDemoSetFile);
    for (int n = 0; n < 20; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "lake%02d.nv2", n);
      put(made.twentyCard + name);
    }
    FreshBenchStore(made.root + "/bench.dat");
    for (int slot : {4, 5, 6}) SetSlot(slot, made.root + "/empty/");
    for (int16_t view : {0, 1}) {
      tPlotterOptions32 options;
      ReadPlotterOptions32(view, options);
      options.chartOption3 = 4;
      WritePlotterOptions32(view, options);
    }
    return made;
  }();
  return folders;
}

// The card in the slot, listed afresh, the chart objects made again over an
// empty chart cache and the scan's trigger taken.
void UseCard(const std::string& card) {
  tCardFolders& folders = Folders();
  (void)folders;
  tDatabase& database = GetDatabase();
  {
    tLockScope lock(database.DrawingLock);
    database.OrvaneClaim = kOrvaneFree;
    database.DeferredClose = 0;
  }
  database.CloseOrvaneObjects();
  SetSlot(8, card);
  benchdb::ReloadCardCharts(database);
}

tCanvas* MakeCanvas(tResourceID& id) {
  int32_t mode = 0;
  if (tInterfaceGraphics().CreateCanvas({kWidth, kHeight}, 0, mode, 0, id) != 0) return nullptr;
  tPackageGraphics target;
  target.SetTarget(id);
  return target.GetCanvas();
}

// The library's raster: 1280 x 768 pixels of RGB565, two a word.
std::vector<uint32_t>& LibraryRaster() {
  static std::vector<uint32_t> raster = [] {
    std::vector<uint32_t> pixels(size_t(Orvane::kRasterWidth) * Orvane::kRasterHeight / 2);
    uint32_t seed = 12345;
    for (uint32_t& word : pixels) word = seed = seed * 1103515245u + 12345u;
    return pixels;
  }();
  return raster;
}

void BM_CopyChartRasterToCanvas(benchmark::State& state) {
  Folders();
  tResourceID id;
  tCanvas* canvas = MakeCanvas(id);
  if (!canvas || !BindChartCanvas(0, id, kWidth, kHeight)) {
    state.SkipWithError("no canvas");
    return;
  }
  tChartCopyRecord record;
  record.Left = (Orvane::kRasterWidth - kWidth) / 2;
  record.Top = (Orvane::kRasterHeight - kHeight) / 2;
  record.Right = record.Left + kWidth;
  record.Bottom = record.Top + kHeight;
  record.RowBytes = Orvane::kRasterWidth * 2;
  record.Pixels = LibraryRaster().data();
  GraphicsState.ColourTheme = int32_t(state.range(0));
  for (auto _ : state) {
    CopyChartRasterToCanvas(record);
    benchmark::ClobberMemory();
  }
  GraphicsState.ColourTheme = 0;
  ReleaseChartCanvases();
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
// By colour theme: day, and night, which dims.
BENCHMARK(BM_CopyChartRasterToCanvas)->Arg(0)->Arg(kNightTheme)->Unit(benchmark::kMicrosecond);

// The same rectangle of 16-bit pixels copied row by row as it is.
void BM_PlainSixteenBitCopy(benchmark::State& state) {
  Folders();
  tResourceID id;
  tCanvas* canvas = MakeCanvas(id);
  if (!canvas) {
    state.SkipWithError("no canvas");
    return;
  }
  tPixelBuffer& buffer = canvas->GetPixels();
  const auto* source = reinterpret_cast<const uint16_t*>(LibraryRaster().data());
  const int32_t left = (Orvane::kRasterWidth - kWidth) / 2, top = (Orvane::kRasterHeight - kHeight) / 2;
  for (auto _ : state) {
    for (int32_t y = 0; y < kHeight; ++y)
      std::memcpy(buffer.PixelAt(buffer.IndexOf(0, y)),
                  source + size_t(top + y) * Orvane::kRasterWidth + size_t(left), size_t(kWidth) * 2);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PlainSixteenBitCopy)->Unit(benchmark::kMicrosecond);

// A frame of the demo set on view slot 0 at 20 m a pixel, turned by the
// argument in degrees.
void BM_DemoFrame(benchmark::State& state) {
  UseCard(Folders().demoCard);
  tDatabase& database = GetDatabase();
  if (!database.SetupMaps()) {
    state.SkipWithError("the demo set did not open");
    return;
  }
  tMapDrawJob job;
  tCanvas* canvas = MakeCanvas(job.Canvas);
  const orvane::tDemoPlace place = orvane::DemoPlace();
  const tMercatorPoint centre = OrvaneToMercator2({place.StartX, place.StartY});
  const int32_t halfX = kWidth / 2 * 20, halfY = kHeight / 2 * 20;
  job.ViewSlot = 0;
  job.Viewport = tViewport(centre.y - halfY, centre.x - halfX, centre.y + halfY, centre.x + halfX,
                           uint32_t(kWidth) | uint32_t(kHeight) << 16, int16_t(state.range(0)), centre.y,
                           centre.x, 1.0f, false, {});
  job.Viewport.groundMetresPerPixel = 20.0f;
  auto frame = [&] {
    tLockScope slot(database.ViewSlotLocks[0]);
    job.PrepareView();
    for (int32_t mode : {Orvane::kNavDrawSea, Orvane::kNavDrawLinesAndAreas, Orvane::kNavDrawPoints})
      database.DrawOrvaneMaps(job, mode);
  };
  frame();
  if (!canvas || !database.ViewFlags[0].OrvaneInUse.load()) {
    state.SkipWithError("the frame did not use the card charts");
    return;
  }
  for (auto _ : state) frame();
}
BENCHMARK(BM_DemoFrame)->Arg(0)->Arg(37)->Unit(benchmark::kMillisecond);

void BM_SetupMapsOfTwentySets(benchmark::State& state) {
  tDatabase& database = GetDatabase();
  for (auto _ : state) {
    state.PauseTiming();
    UseCard(Folders().twentyCard);
    state.ResumeTiming();
    database.SetupMaps();
    state.PauseTiming();
    const int32_t opened = database.OrvaneDataSet ? database.OrvaneDataSet->ChartCount() : 0;
    state.ResumeTiming();
    if (opened != 20) {
      state.SkipWithError("not every set opened");
      break;
    }
  }
}
BENCHMARK(BM_SetupMapsOfTwentySets)->Unit(benchmark::kMillisecond);

}  // namespace
