// The chart database: one layer job of an empty kind from DrawLayer to
// LayerDone through the real "Database" and "DatabaseDrawing" tasks; a
// shared hold of the library lock that no writer contends; the layer-kind
// table rebuilt from libraries listing 599 kinds and registered with the
// plotter.

#include <benchmark/benchmark.h>

#include <thread>

#include "DatabaseBenchSupport.h"
#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/DatabaseTasks.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "plotter/PlotterMessages.h"

namespace {

tMessageRef Take(tMailbox& mailbox) {
  tMessageRef message;
  while (mailbox.Wait() != 0 || mailbox.Receive(&message) != kMailOk || !message) {}
  return message;
}

// Layer 900 draws nothing: what is left is the queue, both tasks' wake-ups,
// the view slot's lock and the two messages.
void BM_EmptyLayerRoundTrip(benchmark::State& state) {
  benchdb::StartDatabaseTasks();
  const tMailAddress database = ComponentServer.PeekPrimaryAddress(kDatabasePackageId);
  tMailboxRef plotter = tMailboxRef::New();
  int16_t job = 0;
  for (auto _ : state) {
    tRef<tMsgPLDrawLayer> layer = tRef<tMsgPLDrawLayer>::New();
    layer->jobId = ++job;
    layer->layerKind = kEmptyLayer1;
    layer->viewSlot = 0;
    layer->replyAddress = plotter->Address();
    MailboxTable.Send(database, tMessageRef(std::move(layer)), 1000);
    benchmark::DoNotOptimize(Take(*plotter));
  }
}
BENCHMARK(BM_EmptyLayerRoundTrip)->UseRealTime();

void BM_SharedLibraryHold(benchmark::State& state) {
  ThreadsStarted = 1;  // the lock's critical section is live, as in the running unit
  tEventLock& lock = LibraryLock();
  for (auto _ : state) {
    tEventLockGuard hold(lock);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SharedLibraryHold);

// Two libraries of one block each; their kinds interleave (one odd, one
// even) so that every insertion lands inside the table.
void BM_RegisterLayerKinds599(benchmark::State& state) {
  constexpr int32_t kKinds = 599;
  static tDatabase database;
  tMailboxRef own = tMailboxRef::New();
  database.SetOwnAddress(own->Address());
  tDA5LibraryList& list = database.Libraries;
  AllocateDA5LibraryList(list, 2);
  for (int32_t l = 0; l < 2; ++l) {
    AllocateDA5Library(list.Libraries[l], 1);
    tDA5Library& library = *list.Libraries[l];
    library.Blocks.Allocate(1);
    tDA5Block& block = library.Blocks.Elements[0];
    block.Flags = 1;
    const int32_t count = l == 0 ? (kKinds + 1) / 2 : kKinds / 2;
    block.LayerKinds.Allocate(count);
    for (int32_t k = 0; k < count; ++k)
      block.LayerKinds.Elements[k] = {uint16_t(2000 + 2 * (count - 1 - k) + l), uint8_t(1 + k % 3)};
  }
  for (auto _ : state) {
    tEventLockExclusive hold(LibraryLock());
    database.RegisterLayerKinds();
  }
  state.counters["kinds"] = database.LayerKinds.Count;
}
BENCHMARK(BM_RegisterLayerKinds599)->Unit(benchmark::kMicrosecond);

}  // namespace
