// The event generator's hot paths: one tick with a full pulse list, a
// notification fanned out to a full listener table, and a callback from
// request to delivery between a requesting task and the event generator's.

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "events/EventGenerator.h"
#include "events/Messages.h"
#include "events/PackageEventGenerator.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManager.h"
#include "kernel/ComponentServer.h"
#include "kernel/KernelLock.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "windows/Window.h"

namespace {

int Drain(tMailbox& mailbox) {
  int count = 0;
  tMessageRef message;
  while (mailbox.Receive(&message) == kMailOk && message) ++count;
  return count;
}

// One tick with 50 pulses: all due each tick (5 ms), or none due (1 s). The
// event generator's address is the benchmark's for the while and then goes
// back: a benchmark run after it (in any order) finds the task's again.
void BM_ProcessIntervalWith50Pulses(benchmark::State& state) {
  ThreadsStarted = 1;
  tEventGenerator& generator = EventGenerator();
  tMailbox own, sink;
  const tMailAddress before = generator.MailAddress();
  generator.SetMailAddress(own.Address());
  const int32_t interval = int32_t(state.range(0));
  for (int i = 0; i < tEventGenerator::kPulseListCapacity; ++i)
    generator.AddPulseUpdate(interval, sink.Address());
  int64_t pulses = 0;
  for (auto _ : state) {
    generator.ProcessInterval();
    pulses += Drain(sink);
    Drain(own);
  }
  for (int i = 0; i < tEventGenerator::kPulseListCapacity; ++i)
    generator.RemovePulseUpdate(interval, sink.Address());
  generator.SetMailAddress(before);
  state.counters["pulses/tick"] = double(pulses) / double(state.iterations());
}
BENCHMARK(BM_ProcessIntervalWith50Pulses)->Arg(5)->Arg(1000);

class tBenchWindow : public tWindow {
public:
  explicit tBenchWindow(const int32_t* events) : tWindow(tWindowCreationRecord{}) {
    InterestList = events;
    InterestCount = 3;
  }
  void OnEvent(int32_t event) override { benchmark::DoNotOptimize(++calls); }
  int64_t calls = 0;
};

// NotifyEvent to 45 listeners that all take the event (one redraw request),
// or that all list other events.
void BM_NotifyEventTo45Listeners(benchmark::State& state) {
  ThreadsStarted = 1;
  static const int32_t kListed[] = {3, 9, 7};
  static const int32_t kOthers[] = {3, 9, 8};
  std::vector<tRef<tBenchWindow>> windows;
  for (int i = 0; i < tEventListeners::kListenerCapacity; ++i) {
    windows.push_back(tRef<tBenchWindow>::New(state.range(0) ? kListed : kOthers));
    windows.back()->Open();
  }
  for (auto _ : state) tEventGenerator::NotifyEvent(7);
  state.counters["calls"] =
      benchmark::Counter(double(windows[0]->calls * int64_t(windows.size())), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NotifyEventTo45Listeners)->Arg(1)->Arg(0);

// A delayed callback of 0 ms: the request posted to the event generator's
// task, the next tick, the callback received by the requesting task. The
// benchmark is the tick thread: it steps the timer until the callback came,
// as the thread does once the task has told it the callback is due.
void BM_PulseRequestToDelivery(benchmark::State& state) {
  ThreadsStarted = 1;
  static bool started = false;
  if (!started) {
    started = true;
    static char stack[1];
    new tTask(32, &EventGeneratorTask, stack, 12000, "EventGenerator");
    AllTasksCreatedEvent.Set();
    while (ComponentServer.PeekPrimaryAddress(kEventGeneratorPackage).IsNone()) std::this_thread::yield();
  }
  // Another benchmark may have lent the event generator's address out.
  EventGenerator().SetMailAddress(ComponentServer.PeekPrimaryAddress(kEventGeneratorPackage));
  tMailbox requester;
  tPackageEventGenerator proxy;
  uint16_t key = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    proxy.RequestDelayedCallback(0, ++key, requester.Address());
    tMessageRef callback;
    for (;;) {
      {
        tKernelLockScope tick;
        tEventGenerator::OnTimer();
      }
      ++steps;
      if (requester.Receive(&callback) == kMailOk && callback && callback->number == kMsgEGDelayedCallback &&
          MessageAs<tMsgEGDelayedCallback>(callback)->key == key)
        break;
      std::this_thread::yield();
    }
  }
  state.counters["timer steps"] = double(steps) / double(state.iterations());
}
BENCHMARK(BM_PulseRequestToDelivery)->UseRealTime();

}  // namespace
