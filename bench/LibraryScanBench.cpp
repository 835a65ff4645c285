// The chart library scan: a rescan of the bundled demo configuration's
// built-in chart folder, and of a card of 20 generated libraries, each with
// its ".hdr" companion (aim: under 500 ms while no chart draws), and the
// overlay categories built over those 20 libraries.
//
// The card is put in only after the demo folder's rescan was measured: the
// card slot's folder appears, and the flash package's card poll lists it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "StoreBenchSupport.h"
#include "TreePaths.h"
#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Writer.h"
#include "database/Database.h"
#include "database/EventLock.h"
#include "kernel/PathsConfig.h"
#include "platform/HostPath.h"
#include "storage/flash/FlashStore.h"

namespace {

const std::string kSourceRoot = FwSourceDir();

void SetSlot(int slot, const std::string& value) {
  std::strncpy(GlobalPathsConfig.Slots[slot], value.c_str(), kPathsSlotSize - 1);
}

struct tBenchFolders {
  std::string root;
  std::string card;
  bool cardListed = false;
};

tBenchFolders& Folders() {
  static tBenchFolders folders = [] {
    tBenchFolders made;
    char pattern[] = "/tmp/scanbench-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    made.root = pattern;
    made.card = made.root + "/card/";
    std::filesystem::create_directories(made.root + "/demo");
    std::filesystem::create_directories(made.root + "/orvane");
    FreshBenchStore(made.root + "/bench.dat");
    SetSlot(6, made.root + "/demo/");
    SetSlot(4, kSourceRoot + "/data/demo/charts/tembra/");
    SetSlot(5, made.root + "/orvane/");
    SetSlot(8, made.card);  // missing until the card benchmark puts it in
    SetDriveFolder('A', (kSourceRoot + "/data/demo").c_str());
    GetFlashStore().Start();
    return made;
  }();
  return folders;
}

// 20 libraries of 60 categorised definitions each, with companions.
void PutCard() {
  tBenchFolders& folders = Folders();
  if (folders.cardListed) return;
  std::filesystem::create_directories(folders.card);
  for (int l = 0; l < 20; ++l) {
    std::vector<tDA5Definition> definitions;
    for (int d = 0; d < 60; ++d) {
      tDA5Definition definition = MakePointDefinition("Category " + std::to_string(d % 15), 10);
      definition.SecondName = "Kind " + std::to_string(l) + "." + std::to_string(d);
      definitions.push_back(definition);
    }
    tDA5FileSpec spec = MakeSmallLibrary(12, definitions);
    spec.Name = "Card chart " + std::to_string(l);
    spec.LibraryOrder = 1000 - l;
    const std::vector<uint8_t> bytes = WriteDA5File(spec);
    for (const char* extension : {".da5", ".hdr"}) {
      std::ofstream out(folders.card + "chart" + std::to_string(l) + extension, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
  }
  GetFlashStore().PingDevices();
  folders.cardListed = true;
}

void Rescan() {
  tDatabase& database = GetDatabase();
  tEventLockExclusive hold(LibraryLock());
  database.ScanChartLibraries();
  database.BuildOverlayCategories();
  database.ScanOv2Folder();
}

void BM_RescanDemoFolder(benchmark::State& state) {
  Folders();
  for (auto _ : state) Rescan();
  state.counters["libraries"] = GetDatabase().Libraries.Count;
}
BENCHMARK(BM_RescanDemoFolder)->Unit(benchmark::kMillisecond);

void BM_RescanCardOf20(benchmark::State& state) {
  PutCard();
  for (auto _ : state) Rescan();
  state.counters["libraries"] = GetDatabase().Libraries.Count;
}
BENCHMARK(BM_RescanCardOf20)->Unit(benchmark::kMillisecond);

void BM_BuildOverlayCategoriesOf20(benchmark::State& state) {
  PutCard();
  Rescan();
  tDatabase& database = GetDatabase();
  for (auto _ : state) {
    tEventLockExclusive hold(LibraryLock());
    database.BuildOverlayCategories();
  }
  state.counters["libraries"] = database.Libraries.Count;
}
BENCHMARK(BM_BuildOverlayCategoriesOf20)->Unit(benchmark::kMillisecond);

}  // namespace
