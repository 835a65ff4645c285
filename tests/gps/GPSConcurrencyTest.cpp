#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "GPSTestSupport.h"
#include "kernel/KernelLock.h"
#include "kernel/MessagingFixture.h"

namespace {

const int32_t kGPSConcurrencyStart = SecondsOf(2024, 6, 1, 12, 0, 0);

using GPSConcurrencyTest = GPSTest;

tGNSSPositionData DatedInput(int32_t utcSeconds) {
  tGNSSPositionData data;
  data.Days = static_cast<uint16_t>(10957 + utcSeconds / 86400);
  data.TimeOfDay = static_cast<uint32_t>(utcSeconds % 86400) * 10000u;
  data.Latitude = 361000000000000000;
  data.Longitude = -959000000000000000;
  data.Method = 1;
  data.Dilution = 120;
  return data;
}

// The tick on its own thread, fix inputs from two more (one slewing the
// clock forward, one back), and the epoch on a fourth, as the
// "Initialization" thread runs it: every posted second arrives once, in
// order.
TEST_F(GPSConcurrencyTest, TickInputsAndEpochOnFourThreads) {
  tWatchdog watchdog(100);
  tGPSState state(kGPSConcurrencyStart);
  state.SetAddress(Box());
  tMailboxRef sink = tMailboxRef::New();
  ASSERT_TRUE(state.SubscribeFix(1, sink->Address()));
  ASSERT_TRUE(state.SubscribeTime(2, sink->Address()));
  state.SyncClockToFix(DateTimeOf(kGPSConcurrencyStart), 1, 0);

  std::atomic<bool> ticking{true};
  std::atomic<bool> done{false};
  std::atomic<int32_t> published{0};
  std::atomic<int32_t> inputsDone[2] = {0, 0};
  // Each input thread gives one fix a second, as a receiver does, while the
  // tick runs through the second half of the second; a fix time is thus
  // never older than that half, so it slews the clock and never sets it.
  std::thread tick([&] {
    for (int32_t second = 1; second <= 200; ++second) {
      for (int i = 0; i < 200; ++i) {
        tKernelLockScope kernel;  // as the tick thread calls it
        state.ClockTick(5);
        if (i == 100) published = second;
      }
      while (inputsDone[0] < second || inputsDone[1] < second) std::this_thread::yield();
    }
    ticking = false;
  });
  auto inputs = [&](int32_t which, int32_t offset) {
    for (int32_t second = 1;; ++second) {
      while (published < second && ticking) std::this_thread::yield();
      if (published < second) break;
      state.SetGNSSPositionData(DatedInput(state.ClockSeconds() + offset));
      tN2kSatellitesInView record;
      record.Count = 3;
      state.SetSatellitesInView(record);
      inputsDone[which] = second;
    }
  };
  std::thread ahead(inputs, 0, 1);
  std::thread behind(inputs, 1, 0);

  std::vector<int32_t> seconds;
  std::thread epoch([&] {
    tMessageRef message;
    for (;;) {
      const bool last = done;
      while (box_->Receive(&message) == 0) {
        const int32_t second = MessageAs<tMsgGPNewUTCTime>(message)->Seconds;
        seconds.push_back(second);
        state.OnNewUTCTime(second);
      }
      if (last) break;
      std::this_thread::yield();
    }
  });
  tick.join();
  ahead.join();
  behind.join();
  done = true;
  epoch.join();

  ASSERT_GT(seconds.size(), 150u);
  EXPECT_EQ(seconds.front(), kGPSConcurrencyStart);
  for (size_t i = 1; i < seconds.size(); ++i) {
    ASSERT_EQ(seconds[i], seconds[i - 1] + 1) << i;
  }
  EXPECT_EQ(seconds.back(), state.ClockSeconds());
  tMessageRef message;
  int32_t times = 0;
  while (sink->Receive(&message) == 0) times += message->number == kMsgGPTimeUpdate;
  EXPECT_EQ(times, static_cast<int32_t>(seconds.size()));
}

// The receiver's set-up pauses two seconds between its strings; the state's
// readers (the GPS pages ask whether a fix came) must not wait for it, and
// the start position lands once the pause is over.
TEST_F(GPSConcurrencyTest, ReadersAreNotHeldUpByTheReceiversSetUpPause) {
  static std::atomic<int32_t> pausing{0};
  static std::atomic<int32_t> release{0};
  pausing = 0;
  release = 0;
  tGPSState state(kGPSConcurrencyStart);
  state.SetReceiverPause([](uint32_t) {
    pausing = 1;
    while (release.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  std::thread setUp([&] { state.SetInitialPosition({0.5, -0.25}, 0.0); });
  while (pausing.load() == 0) std::this_thread::yield();

  std::atomic<int32_t> answered{0};
  std::thread reader([&] {
    (void)state.HasReceivedFix();
    (void)state.GetPublishedFix();
    answered = 1;
  });
  // Generous: a reader blocked by the pause would never answer before the
  // release below.
  for (int i = 0; i < 5000 && answered.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(answered.load(), 1) << "a reader waited for the receiver's pause";
  release = 1;
  reader.join();
  setUp.join();
  const tGPSFix fix = state.GetPublishedFix();
  EXPECT_DOUBLE_EQ(fix.Latitude, 0.5);
  EXPECT_DOUBLE_EQ(fix.Longitude, -0.25);
  EXPECT_EQ(fix.PositionValid, 0);
}

}  // namespace
