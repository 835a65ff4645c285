// The card's file pages: a browser refresh over a card of 1024 files, a
// 1600 x 960 card picture from its bytes to the presented screen (compare
// per pixel with BM_DecodeSkinJpeg) and one pan key of the viewer to the
// presented screen.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DialogBenchSupport.h"
#include "kernel/StartupFlags.h"
#include "settings/CardFilePages.h"
#include "settings/SettingsPages.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/PackageFlash.h"
#include "windows/WindowFactory.h"

namespace {

// Builds a temporary card folder and a bench screen once, then times the file browser and the
// picture viewer over them. The constructor fills the folder and points the device slots at it
// before it starts the flash store, and the benchmarks reach this fixture through Bench(). The
// browser and viewer benchmarks send window commands and present the screen inside the timed loop.
// The decode benchmark uses neither screen nor store and reads the demo picture straight from the
// source tree.
struct tCardFilesBench {
  tCardFilesBench() : screen("/tmp/cardfilesbenchXXXXXX", &RegisterSettingsPages) {
    ThreadsStarted = 1;
    char pattern[] = "/tmp/cardfilesbench-card-XXXXXX";
    Root = ::mkdtemp(pattern);
    const std::string card = Root + "/card/";
    std::filesystem::create_directories(card);
    // These 1023 logs and the one picture copied below make the 1024 files that the refresh
    // benchmark checks for. Sizes run from 100 bytes for i = 0 to 37,914 for i = 1022.
    for (int i = 0; i < 1023; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Log%04d.sl2", i);
      std::ofstream(card + name, std::ios::binary) << std::string(size_t(100 + i * 37), 'x');
    }
    std::filesystem::copy_file(BenchSourceFolder() + "/data/demo/card/Harbour.jpg", card + "Harbour.jpg");
    for (int slot : {4, 5, 6})
      std::snprintf(GlobalPathsConfig.Slots[slot], kPathsSlotSize, "%s/empty/", Root.c_str());
    std::snprintf(GlobalPathsConfig.Slots[8], kPathsSlotSize, "%s", card.c_str());
    GetFlashStore().Start();
  }
  ~tCardFilesBench() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  tDialogBenchScreen screen;
  std::string Root;
};

tCardFilesBench& Bench() {
  // Built on the first call and kept until the process exits, so the card is written once however
  // many benchmarks run.
  static tCardFilesBench bench;
  return bench;
}

void BM_BrowserRefresh1024Files(benchmark::State& state) {
  tCardFilesBench& bench = Bench();
  tWindowKey key = bench.screen.Create(kBrowseFilesWindow);
  tWindowFactory& factory = tWindowFactory::Global();
  factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
  for (auto _ : state) {
    factory.CallWindowMethod(key.Window, kCommandOptionsChanged, 0, 0);
    factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(bench.screen.Screen);
  }
  // Checked after the timing, because a short listing would give a fast but meaningless result.
  int16_t files = 0;
  tInterfaceFlash().GetFileCount(&files);
  if (files < 1024) state.SkipWithError("the card did not list 1024 files");
}
BENCHMARK(BM_BrowserRefresh1024Files)->Unit(benchmark::kMillisecond);

int32_t HarbourFileId() {
  // Stays -1 if the lookup writes nothing. Callers run Bench() first, since the lookup needs the
  // store started.
  int32_t id = -1;
  tFileRead::FindFileIdByName(3, tString("Harbour.jpg"), &id);
  return id;
}

// Open (read and decode), paint and present; per pixel against the skin's
// 1296 x 777 decode.
void BM_CardPictureOpenToPresent(benchmark::State& state) {
  tCardFilesBench& bench = Bench();
  const int32_t id = HarbourFileId();
  for (auto _ : state) {
    // A new viewer each pass means the picture is opened again each time instead of being
    // repainted.
    tRef<tWndGraphicView> viewer = tRef<tWndGraphicView>::New(bench.screen.Line.Get(), id);
    bench.screen.OpenPaintPresent(*viewer);
    if (viewer->Picture.GetWidth() != 1600) {
      state.SkipWithError("the picture did not decode");
      break;
    }
  }
  state.counters["pixels"] = 1600.0 * 960.0;
}
BENCHMARK(BM_CardPictureOpenToPresent)->Unit(benchmark::kMillisecond);

// The decode alone, from the file's bytes in memory.
void BM_CardPictureDecode(benchmark::State& state) {
  std::ifstream in(BenchSourceFolder() + "/data/demo/card/Harbour.jpg", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Declared outside the loop, so the passes decode into the same buffer and the last result can
  // be checked afterwards.
  tPixelBuffer picture;
  for (auto _ : state) {
    DecodeCardPicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture);
    benchmark::DoNotOptimize(picture.GetWidth());
  }
  if (picture.GetWidth() != 1600) state.SkipWithError("the picture did not decode");
}
BENCHMARK(BM_CardPictureDecode)->Unit(benchmark::kMillisecond);

void BM_ViewerPanKeyToScreen(benchmark::State& state) {
  tCardFilesBench& bench = Bench();
  tRef<tWndGraphicView> viewer = tRef<tWndGraphicView>::New(bench.screen.Line.Get(), HarbourFileId());
  bench.screen.OpenPaintPresent(*viewer);
  int32_t step = 0;
  for (auto _ : state) {
    // Eight presses right, then eight left: steps 0 to 7 pan right, 8 to 15 pan left, and 16
    // starts over. This keeps the picture from being pushed ever further one way.
    viewer->HandleCommand((step++ / 8) % 2 ? kCommandLeftPress : kCommandRightPress, 0, 0);
    viewer->HandleCommand(kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(bench.screen.Screen);
  }
}
BENCHMARK(BM_ViewerPanKeyToScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
