// Costs of the kernel's hottest paths: the kernel lock, counted handles and
// arena blocks (against the C library's malloc as the baseline), alone and
// from 1, 2 and 4 threads at once (items_per_second is their sum).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "kernel/Arena.h"
#include "kernel/KernelLock.h"
#include "kernel/Ref.h"
#include "kernel/StartupFlags.h"

namespace {

void ArmLocks() { ThreadsStarted = 1; }

void BM_KernelLockEnterLeave(benchmark::State& state) {
  ArmLocks();
  for (auto _ : state) {
    EnterKernelLock();
    LeaveKernelLock();
  }
}
BENCHMARK(BM_KernelLockEnterLeave);

void BM_KernelLockNestedEnterLeave(benchmark::State& state) {
  ArmLocks();
  EnterKernelLock();
  for (auto _ : state) {
    EnterKernelLock();
    LeaveKernelLock();
  }
  LeaveKernelLock();
}
BENCHMARK(BM_KernelLockNestedEnterLeave);

struct tPayload {
  int value = 0;
};

void BM_RefCopyRelease(benchmark::State& state) {
  ArmLocks();
  tRef<tPayload> held = tRef<tPayload>::New();
  for (auto _ : state) {
    tRef<tPayload> copy = held;
    benchmark::DoNotOptimize(copy.Get());
  }
}
BENCHMARK(BM_RefCopyRelease);

// Allocate and free one block of the given size, again and again.
void BM_ArenaBlock(benchmark::State& state) {
  ArmLocks();
  const size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* block = AllocateBlock(size);
    benchmark::DoNotOptimize(block);
    FreeBlock(block);
  }
}
void BM_MallocBlock(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* block = std::malloc(size);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
// The block sizes of the unit's size classes: the small ones most blocks
// take, 1024 (a chunk just past the heap's quick lists), 1936 and 4096 (the
// unit's larger buffers) and 8192, past the thread's cache.
void BlockSizes(benchmark::internal::Benchmark* b) {
  for (int size : {16, 32, 64, 256, 1024, 1936, 4096, 8192}) b->Arg(size);
}
BENCHMARK(BM_ArenaBlock)->Apply(BlockSizes);
BENCHMARK(BM_MallocBlock)->Apply(BlockSizes);

// A working set of 1000 blocks of mixed sizes 16..4096, replaced at random:
// closer to the firmware's use than one block reused.
template <bool kArena>
void MixedWorkload(benchmark::State& state) {
  ArmLocks();
  std::mt19937 random(42);
  std::uniform_int_distribution<size_t> sizes(16, 4096);
  std::vector<void*> live(1000, nullptr);
  std::vector<size_t> plan(4096);
  for (auto& size : plan) size = sizes(random);
  size_t step = 0;
  for (auto _ : state) {
    const size_t slot = (step * 7919) % live.size();
    const size_t size = plan[step % plan.size()];
    ++step;
    if (kArena) {
      if (live[slot]) FreeBlock(live[slot]);
      live[slot] = AllocateBlock(size);
    } else {
      std::free(live[slot]);
      live[slot] = std::malloc(size);
    }
    benchmark::DoNotOptimize(live[slot]);
  }
  for (void* block : live) {
    if (kArena) {
      if (block) FreeBlock(block);
    } else {
      std::free(block);
    }
  }
}
void BM_ArenaMixed(benchmark::State& state) { MixedWorkload<true>(state); }
void BM_MallocMixed(benchmark::State& state) { MixedWorkload<false>(state); }
BENCHMARK(BM_ArenaMixed);
BENCHMARK(BM_MallocMixed);

// Several tasks allocate at once: each thread keeps a small working set of
// blocks of 16..256 bytes and replaces one per step.
template <bool kArena>
void ThreadedWorkload(benchmark::State& state) {
  ArmLocks();
  constexpr size_t kLive = 32;
  void* live[kLive] = {};
  size_t step = static_cast<size_t>(state.thread_index()) * 17;
  for (auto _ : state) {
    const size_t slot = step % kLive;
    const size_t size = 16 + (step * 37) % 241;
    ++step;
    if (kArena) {
      if (live[slot]) FreeBlock(live[slot]);
      live[slot] = AllocateBlock(size);
    } else {
      std::free(live[slot]);
      live[slot] = std::malloc(size);
    }
    benchmark::DoNotOptimize(live[slot]);
  }
  for (void* block : live) {
    if (kArena) {
      if (block) FreeBlock(block);
    } else {
      std::free(block);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_ArenaThreads(benchmark::State& state) { ThreadedWorkload<true>(state); }
void BM_MallocThreads(benchmark::State& state) { ThreadedWorkload<false>(state); }
BENCHMARK(BM_ArenaThreads)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(BM_MallocThreads)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

// Handle copies from several threads, each on an object of its own (the
// common case: tasks pass their own messages around).
void BM_RefCopyThreads(benchmark::State& state) {
  ArmLocks();
  tRef<tPayload> held = tRef<tPayload>::New();
  for (auto _ : state) {
    tRef<tPayload> copy = held;
    benchmark::DoNotOptimize(copy.Get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefCopyThreads)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

}  // namespace
