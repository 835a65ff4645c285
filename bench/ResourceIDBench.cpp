// A resource id's copy and drop (one kernel-lock entry, two handle counts
// and the client counter) against a plain counted handle's copy and drop,
// the baseline: every message that names a window carries an id.

#include <benchmark/benchmark.h>

#include "kernel/ResourceID.h"
#include "kernel/StartupFlags.h"

namespace {

class tBenchResource : public tResourceObject {};

void BM_RefCopyDrop(benchmark::State& state) {
  ThreadsStarted = 1;
  tRef<tBenchResource> held = tRef<tBenchResource>::New();
  for (auto _ : state) {
    tRef<tBenchResource> copy = held;
    benchmark::DoNotOptimize(copy.Get());
  }
}
BENCHMARK(BM_RefCopyDrop);

void BM_ResourceIDCopyDrop(benchmark::State& state) {
  ThreadsStarted = 1;
  tRef<tBenchResource> object = tRef<tBenchResource>::New();
  tResourceID held;
  tResourceServer::Attach(tRef<tResourceObject>(object), held);
  for (auto _ : state) {
    tResourceID copy(held);
    benchmark::DoNotOptimize(copy.Object());
  }
}
BENCHMARK(BM_ResourceIDCopyDrop);

}  // namespace
