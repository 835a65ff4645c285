// The data search's paths that must stay quick: a request through the
// "DataSearch" task back into the requester's mailbox, the feature-name
// cache on a hit and on a miss (with and without a library file behind it),
// and a feature found again through the lookup cache.
//
// The round trip's cost is two thread wake-ups: the poster wakes the task,
// the task's reply wakes the poster. Nothing in between sleeps on a timer.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "da5/DA5Writer.h"
#include "database/Database.h"
#include "database/da5/DA5Library.h"

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MercatorPoint.h"
#include "kernel/PathsConfig.h"
#include "kernel/ResourceID.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Task.h"
#include "search/DataSearchTask.h"
#include "search/FeatureNames.h"
#include "search/PackageDataSearch.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashStore.h"

namespace {

void StartTaskOnce() {
  static bool started = [] {
    ThreadsStarted = 1;
    AllTasksCreatedEvent.Set();
    static char stack[1];
    new tTask(6, &DataSearchTask, stack, 45000, "DataSearch");
    while (ComponentServer.PeekPrimaryAddress(kDataSearchPackage).IsNone()) std::this_thread::yield();
    return true;
  }();
  (void)started;
}

// Post, the task's handler and its reply taken from the requester's mailbox.
void BM_RequestToReply(benchmark::State& state) {
  StartTaskOnce();
  tMailbox inbox;
  tPackageDataSearch search;
  int16_t key = 0;
  for (auto _ : state) {
    search.FindSelectedWaypoint(++key, 0, {}, {}, 5, inbox.Address());
    inbox.Wait();
    tMessageRef reply;
    inbox.Receive(&reply);
    benchmark::DoNotOptimize(reply.Get());
  }
}
BENCHMARK(BM_RequestToReply)->UseRealTime();

// A name already in its slot.
void BM_CachedFeatureNameHit(benchmark::State& state) {
  tString text;
  GetCachedFeatureName(text, 0, 5);
  for (auto _ : state) benchmark::DoNotOptimize(GetCachedFeatureName(text, 0, 5).Length());
}
BENCHMARK(BM_CachedFeatureNameHit);

// Two names of one slot in turn: each read misses (no library is loaded
// here, so a miss costs its lookups, not a file read).
void BM_CachedFeatureNameMiss(benchmark::State& state) {
  tString text;
  int32_t number = 5;
  for (auto _ : state) {
    number ^= 5 ^ 37;
    benchmark::DoNotOptimize(GetCachedFeatureName(text, 0, number).Length());
  }
}
BENCHMARK(BM_CachedFeatureNameMiss);

// A library of 40 name texts on the card, loaded as the database's only
// library; its folder goes when the program ends.
class tNameLibrary {
public:
  tNameLibrary() {
    char pattern[] = "/tmp/namebench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    root_ = pattern;
    const int slots[] = {6, 4, 5, 8};  // the simulator, built-in charts, second charts, card
    const char* folders[] = {"/demo/", "/maps/", "/orvane/", "/card/"};
    for (int i = 0; i < 4; ++i) {
      std::filesystem::create_directories(root_ + folders[i]);
      std::strncpy(GlobalPathsConfig.Slots[slots[i]], (root_ + folders[i]).c_str(), kPathsSlotSize - 1);
    }
    std::vector<std::string> texts;
    for (int n = 0; n < 40; ++n) texts.push_back("Harbour light " + std::to_string(n));
    tDA5FileSpec spec = MakeSmallLibrary(12);
    spec.Sections[kNameTexts] = WriteTextTable(texts);
    const std::vector<uint8_t> bytes = WriteDA5File(spec);
    std::ofstream(root_ + "/card/names.da5", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    GetFlashStore().Start();
    int32_t id = -1;
    if (!tFileRead::FindFileIdByName(3, tString("names.da5"), &id)) return;
    tDatabase& database = GetDatabase();
    if (!AllocateDA5LibraryList(database.Libraries, 1) ||
        !AllocateDA5Library(database.Libraries.Libraries[0], 1))
      return;
    database.Libraries.Libraries[0]->Load(id, tString("names.da5"), false, false);
    usable_ = database.Libraries.At(0)->IsUsable();
  }
  ~tNameLibrary() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  bool Usable() const { return usable_; }

private:
  std::string root_;
  bool usable_ = false;
};

// Two names of one slot in turn from the library file: every read misses
// and reads its text from the file, which is what a hit saves.
void BM_CachedFeatureNameMissFromFile(benchmark::State& state) {
  static tNameLibrary library;
  if (!library.Usable()) {
    state.SkipWithError("the name library did not load");
    return;
  }
  tString text;
  int32_t number = 5;
  const int64_t reads = FeatureNameFileReads();
  for (auto _ : state) {
    number ^= 5 ^ 37;
    benchmark::DoNotOptimize(GetCachedFeatureName(text, 0, number).Length());
  }
  state.counters["file_reads_per_name"] = double(FeatureNameFileReads() - reads) / double(state.iterations());
}
BENCHMARK(BM_CachedFeatureNameMissFromFile);

bool FindAny(const tMercatorPoint&, const tString&, int32_t, tResourceID& feature) {
  tResourceServer::Attach(tRef<tResourceObject>::New(), feature);
  return true;
}

// The newest of 120 cached finds found again.
void BM_FindFeatureNameFromCache(benchmark::State& state) {
  ThreadsStarted = 1;
  SetFeatureByNameSearch(&FindAny);
  const tString name("Green buoy 7");
  tResourceID feature;
  for (int32_t i = 0; i < 120; ++i) FindFeatureName(tMercatorPoint{i, i}, name, feature);
  for (auto _ : state) benchmark::DoNotOptimize(FindFeatureName(tMercatorPoint{119, 119}, name, feature));
  SetFeatureByNameSearch(nullptr);
}
BENCHMARK(BM_FindFeatureNameFromCache);

}  // namespace
