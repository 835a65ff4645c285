// The GPS package's hot paths: one fix input delivered as far as the
// navigation package's NavUpdate (with 20 fix subscribers), and one epoch
// (the time sent to 20 subscribers).

#include <benchmark/benchmark.h>

#include <vector>

#include "gps/GPSState.h"
#include "gps/NavigationMessages.h"
#include "gps/NavigationState.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"

namespace {

constexpr int32_t kStart = 770558400;  // 2024-06-01 12:00 UTC
constexpr int kSubscribers = 20;

void Drain(tMailboxRef& box) {
  tMessageRef message;
  while (box->Receive(&message) == 0) {}
}

// SetPosition (an NMEA 2000 position) runs the fix update, which sends the
// fix to 20 subscribers; one of them is the navigation package, whose fix
// handler computes the leg and sends the NavUpdate that is received here.
void BM_FixInputToNavUpdate(benchmark::State& run) {
  ThreadsStarted = 1;
  tGPSState state(kStart);
  tMailboxRef navigationBox = tMailboxRef::New();
  tMailboxRef navUpdates = tMailboxRef::New();
  std::vector<tMailboxRef> others;
  state.SubscribeFix(0, navigationBox->Address());
  for (int i = 1; i < kSubscribers; ++i) {
    others.push_back(tMailboxRef::New());
    state.SubscribeFix(static_cast<int16_t>(i), others.back()->Address());
  }
  tNavigationState& navigation = NavigationPackageState();
  navigation.SubscribeNavUpdate(1, navUpdates->Address());
  navigation.StartNavigation({0.63, -1.67}, {0.64, -1.66}, 1);
  int32_t latitude = 361000000;
  for (auto _ : run) {
    state.SetPosition(latitude, -959000000);
    latitude += 10;
    tMessageRef fix;
    if (navigationBox->Receive(&fix) != 0) run.SkipWithError("no fix");
    navigation.OnFix(MessageAs<tMsgGPGPSUpdate>(fix)->Fix);
    tMessageRef update;
    if (navUpdates->Receive(&update) != 0) run.SkipWithError("no NavUpdate");
    benchmark::DoNotOptimize(MessageAs<tMsgNVNavUpdate>(update)->CrossTrackError);
    for (tMailboxRef& box : others) Drain(box);
  }
}
BENCHMARK(BM_FixInputToNavUpdate);

void BM_Epoch(benchmark::State& run) {
  ThreadsStarted = 1;
  tGPSState state(kStart);
  std::vector<tMailboxRef> boxes;
  for (int i = 0; i < kSubscribers; ++i) {
    boxes.push_back(tMailboxRef::New());
    state.SubscribeTime(static_cast<int16_t>(i), boxes.back()->Address());
  }
  int32_t second = kStart;
  for (auto _ : run) {
    state.OnNewUTCTime(++second);
    for (tMailboxRef& box : boxes) Drain(box);
  }
}
BENCHMARK(BM_Epoch);

}  // namespace
