// The data search's paths that must stay quick: a request through the
// "DataSearch" task back into the requester's mailbox, the feature-name
// cache on a hit and on a miss, and a feature found again through the
// lookup cache.

#include <benchmark/benchmark.h>

#include <thread>

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MercatorPoint.h"
#include "kernel/ResourceID.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Task.h"
#include "search/DataSearchTask.h"
#include "search/FeatureNames.h"
#include "search/PackageDataSearch.h"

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
