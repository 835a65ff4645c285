// Message round trips between task threads, certified requests through a
// package proxy, and the cost of building a proxy.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/Message.h"
#include "kernel/Package.h"
#include "kernel/StartupFlags.h"

namespace {

constexpr int32_t kBenchPackage = 31;
constexpr int16_t kStop = 1;
constexpr int16_t kPing = 2;
constexpr int16_t kRequest = 10002;
constexpr int16_t kReply = 3;

class tPing : public tMessage {
public:
  tPing(int16_t number = kPing) : tMessage(kBenchPackage, number) {}
};

class tRequest : public tCertifiedMessage {
public:
  tRequest() : tCertifiedMessage(kBenchPackage, kRequest) {}
};

// A task that answers pings to `replyTo` and certified requests to their
// reply address, until told to stop.
class tEchoTask {
public:
  // Returns only once the task's thread has stored address_. Run() writes address_ before it sets
  // ready_, so the caller can use Address() at once without a lock.
  explicit tEchoTask(tMailAddress replyTo) : replyTo_(replyTo) {
    thread_ = std::thread([this] { Run(); });
    while (!ready_.load()) std::this_thread::yield();
  }
  // The stop message ends Run()'s loop, and the join has to follow it: destroying a std::thread
  // that is still joinable terminates the program.
  ~tEchoTask() {
    MailboxTable.Send(address_, tMessageRef(tRef<tPing>::New(kStop)));
    thread_.join();
  }
  tMailAddress Address() const { return address_; }

private:
  void Run() {
    tMailbox mailbox;
    address_ = mailbox.Address();
    ready_ = true;
    for (;;) {
      // A failed wait or receive goes back to waiting, so only kStop ends the task.
      if (mailbox.Wait() != 0) continue;
      tMessageRef message;
      if (mailbox.Receive(&message) != 0) continue;
      if (message->number == kStop) return;
      if (message->number == kPing) {
        // The received message itself is sent back, so a ping round trip creates one message, not
        // two.
        MailboxTable.Send(replyTo_, std::move(message));
      } else {
        // Whatever is neither kStop nor kPing is taken for a certified message, so a new plain
        // message number needs its own branch above this one.
        const tMailAddress to = MessageAs<tCertifiedMessage>(message)->replyAddress;
        MailboxTable.Send(to, tMessageRef(tRef<tPing>::New(kReply)));
      }
    }
  }

  tMailAddress replyTo_;
  tMailAddress address_;
  std::atomic<bool> ready_{false};
  std::thread thread_;
};

// Sorts the caller's samples in place and picks by index. With 1000 samples the median is element
// 500 and p99 element 990; with a single sample both are element 0.
void ReportLatencies(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_MessageRoundTrip(benchmark::State& state) {
  ThreadsStarted = 1;
  tMailbox mine;
  // Declared after `mine`, so it is destroyed first: the echo thread has ended before the mailbox
  // it replies to goes away.
  tEchoTask echo(mine.Address());
  std::vector<double> micros;
  // Room for 65536 samples up front. A later reallocation would miss the sample, whose time is
  // taken before push_back runs, but would count in the benchmark's own time.
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    MailboxTable.Send(echo.Address(), tMessageRef(tRef<tPing>::New()));
    mine.Wait();
    tMessageRef back;
    mine.Receive(&back);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  ReportLatencies(state, micros);
}
// Real time, because part of the round trip runs on the echo thread, which this thread's CPU time
// would leave out.
BENCHMARK(BM_MessageRoundTrip)->UseRealTime();

void BM_CertifiedRoundTrip(benchmark::State& state) {
  ThreadsStarted = 1;
  // No ping address is needed: this task gets certified requests only and answers each at the
  // request's own replyAddress.
  tEchoTask server(kNoMailAddress);
  ComponentServer.RegisterComponent(kBenchPackage, kPackagePriority, server.Address());
  tPackage proxy(kBenchPackage);
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    tMessageRef reply;
    if (proxy.SendAndWait(tRef<tCertifiedMessage>(tRef<tRequest>::New()), kReply, &reply, 1000) != 0) {
      state.SkipWithError("certified request failed");
      break;
    }
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  ReportLatencies(state, micros);
}
BENCHMARK(BM_CertifiedRoundTrip)->UseRealTime();

// A proxy per call: one registration and one unregistration of its mailbox.
void BM_ProxyBuild(benchmark::State& state) {
  ThreadsStarted = 1;
  for (auto _ : state) {
    tPackage proxy(kBenchPackage);
    benchmark::DoNotOptimize(proxy.GetAddress());
  }
}
BENCHMARK(BM_ProxyBuild);

void BM_SendReceiveSameThread(benchmark::State& state) {
  ThreadsStarted = 1;
  tMailbox box;
  for (auto _ : state) {
    MailboxTable.Send(box.Address(), tMessageRef(tRef<tPing>::New()));
    // No Wait() here: Send() has already returned on this same thread, so no thread switch is
    // measured.
    tMessageRef message;
    box.Receive(&message);
  }
}
BENCHMARK(BM_SendReceiveSameThread);

}  // namespace
