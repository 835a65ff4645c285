#include <gtest/gtest.h>

#include <cstdlib>

#include "GPSTestSupport.h"
#include "chartlib/NavSettings.h"
#include "format/UnitRecords.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

const int32_t kStart = SecondsOf(2024, 6, 1, 12, 0, 0);

using GPSClockTest = GPSTest;

// The seconds the clock posted to the package's mailbox.
std::vector<int32_t> PostedSeconds(std::vector<tMessageRef> messages) {
  std::vector<int32_t> seconds;
  for (const tMessageRef& m : messages)
    if (m->packageId == kGPSPackageId && m->number == kMsgGPNewUTCTime)
      seconds.push_back(MessageAs<tMsgGPNewUTCTime>(m)->Seconds);
  return seconds;
}

bool ReadOption22(int32_t& offset, bool& learn) {
  tPackedOptions record;
  int32_t id = 22;
  if (tInterfaceDataStorage().ReadObject(id, 0, record) != 0) return false;
  record.ReadInt32(offset).ReadBool(learn);
  return true;
}

TEST_F(GPSClockTest, FixesSlewTheClockBy50MsAndJumpFrom3Seconds) {
  struct {
    int32_t ahead;        // fix time minus clock, seconds
    uint32_t tickToNext;  // ms after which the clock shows the next second
    int32_t secondsAfterFix;
  } const cases[] = {
      {0, 1001, 0},   // in step: nothing
      {2, 951, 0},    // 2 s ahead: +50 ms
      {1, 951, 0},    // 1 s ahead: +50 ms
      {-2, 1051, 0},  // 2 s behind: -50 ms
      {3, 1001, 3},   // 3 s ahead: set at once
      {-3, 1001, -3},
  };
  for (const auto& c : cases) {
    tGPSState state(kStart);
    state.SyncClockToFix(DateTimeOf(kStart), 1, 0);  // the first fix sets the clock
    ASSERT_EQ(state.ClockSeconds(), kStart);
    state.SyncClockToFix(DateTimeOf(kStart + c.ahead), 1, 0);
    EXPECT_EQ(state.ClockSeconds(), kStart + c.secondsAfterFix) << c.ahead;
    const int32_t before = state.ClockSeconds();
    state.ClockTick(static_cast<int32_t>(c.tickToNext) - 1);
    EXPECT_EQ(state.ClockSeconds(), before) << c.ahead;
    state.ClockTick(1);
    EXPECT_EQ(state.ClockSeconds(), before + 1) << c.ahead;
  }
}

TEST_F(GPSClockTest, InvalidOrUndatedFixesNeitherSetNorSlewTheClock) {
  tGPSState state(kStart);
  state.SyncClockToFix(DateTimeOf(kStart + 100), 0, 0);
  EXPECT_EQ(state.ClockSeconds(), kStart);
  // A receiver without a date: 2000-01-01 and a time of day.
  state.SyncClockToFix(DateTimeOf(3600), 1, 0);
  EXPECT_EQ(state.ClockSeconds(), kStart);
  state.SyncClockToFix(DateTimeOf(kStart + 100), 1, 0);
  EXPECT_EQ(state.ClockSeconds(), kStart + 100);
  state.SyncClockToFix(DateTimeOf(7200), 1, 0);
  EXPECT_EQ(state.ClockSeconds(), kStart + 100);
}

TEST_F(GPSClockTest, ManualLocalTimeLearnsTheOffsetRoundedToAQuarterHour) {
  struct {
    int32_t entered;  // local time entered minus UTC, seconds
    int32_t learned;
  } const cases[] = {
      {5 * 3600 + 7 * 60, 18000},        // 5 h 7 min ahead
      {-(14 * 3600 + 50 * 60), -53100},  // 14 h 50 min behind: 14 h 45 min behind
      {-(15 * 3600 + 10 * 60), 31500},   // 15 h 10 min behind: 8 h 45 min ahead
      {7 * 60, 0},
      {-7 * 60, 0},
      {8 * 60, 900},
      {12 * 3600 + 52 * 60, 12 * 3600 + 45 * 60},
  };
  for (const auto& c : cases) {
    for (bool alreadySet : {true, false}) {
      tGPSState state(kStart);
      if (alreadySet) state.SyncClockToFix(DateTimeOf(kStart), 1, 0);
      state.SetClock(DateTimeOf(kStart + c.entered));
      if (!alreadySet) {
        // The offset entered holds, exact, until the next valid fix.
        EXPECT_EQ(state.GetUtcOffset(), c.entered);
        int32_t offset = 0;
        bool learn = false;
        ASSERT_TRUE(ReadOption22(offset, learn));
        EXPECT_EQ(offset, c.entered);
        EXPECT_TRUE(learn);
        state.SyncClockToFix(DateTimeOf(kStart), 1, 0);
      }
      EXPECT_EQ(state.GetUtcOffset(), c.learned) << c.entered << " set before: " << alreadySet;
      int32_t offset = 0;
      bool learn = true;
      ASSERT_TRUE(ReadOption22(offset, learn));
      EXPECT_EQ(offset, c.learned);
      EXPECT_FALSE(learn);
      // The chart library takes offsets within 13 hours only.
      if (std::abs(c.learned) <= 780 * 60) {
        EXPECT_EQ(GetOrvaneSettings().GetUtcOffset(), c.learned / 60);
      }
      EXPECT_EQ(state.GetManualClockFlag(), 1);
    }
  }
}

TEST_F(GPSClockTest, StoredOffsetAndRuleAreLoadedWhenDataStorageIsReady) {
  tGPSState fresh(kStart, 3600);
  EXPECT_EQ(fresh.GetManualClockFlag(), 0);  // no option 22
  {
    tGPSState state(kStart);
    state.SetClock(DateTimeOf(kStart - 2 * 3600));
  }
  tGPSState state(kStart, 0);
  state.LoadClockSettings();
  EXPECT_EQ(state.GetUtcOffset(), -7200);
  EXPECT_EQ(state.GetManualClockFlag(), 1);
  // The learn flag came back with it: the next valid fix rounds and stores.
  state.SyncClockToFix(DateTimeOf(kStart + 10), 1, 0);
  int32_t offset = 0;
  bool learn = true;
  ASSERT_TRUE(ReadOption22(offset, learn));
  EXPECT_FALSE(learn);
}

TEST_F(GPSClockTest, DaylightSavingRuleZeroFollowsTheYearOfTheClock) {
  struct {
    int32_t region;
    int32_t utc;
    int32_t expected;
  } const cases[] = {
      {0, SecondsOf(2006, 3, 20, 12), 0},     // before the first Sunday of April
      {0, SecondsOf(2007, 3, 20, 12), 3600},  // after the second Sunday of March
      {0, SecondsOf(2006, 10, 31, 12), 0},
      {0, SecondsOf(2007, 10, 31, 12), 3600},  // until the first Sunday of November
      {0, SecondsOf(2007, 7, 1, 12), 3600},
      {26, SecondsOf(2007, 7, 1, 12), 0},
      {1, SecondsOf(2007, 7, 1, 12), 3600},
  };
  for (const auto& c : cases) {
    SaveOptionRecord88(c.region, DefaultOwnDstRule());
    tGPSState state(c.utc, 0);
    state.RefreshClock();
    EXPECT_EQ(state.GetDstOffset(), c.expected) << c.region << " " << c.utc;
    // The epoch's local time carries it.
    state.OnNewUTCTime(c.utc);
    EXPECT_EQ(state.GetTimeSeconds(), c.utc + c.expected);
  }
}

TEST_F(GPSClockTest, EpochBroadcastsUtcAndLocalTimeToEachSubscriberWithItsKey) {
  tGPSState state(kStart, 2 * 3600);
  ASSERT_TRUE(state.SubscribeTime(7, Box()));
  ASSERT_TRUE(state.SubscribeTime(9, Box()));
  state.OnNewUTCTime(kStart + 5);
  std::vector<tMessageRef> keep;
  auto updates = Take<tMsgGPTimeUpdate>(kMsgGPTimeUpdate, keep);
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0]->Key, 7);
  EXPECT_EQ(updates[1]->Key, 9);
  EXPECT_EQ(updates[0]->Utc.ToSeconds(), kStart + 5);
  EXPECT_EQ(updates[0]->Local.ToSeconds(), kStart + 5 + 7200);
  EXPECT_EQ(state.GetLocalDateTime().ToSeconds(), kStart + 5 + 7200);
}

TEST_F(GPSClockTest, OneNewSecondPerSecondOverALongRunWithSlewsAndJumps) {
  tGPSState state(kStart);
  state.SetAddress(Box());
  state.SyncClockToFix(DateTimeOf(kStart), 1, 0);
  std::vector<int32_t> posted = PostedSeconds(Drain());
  ASSERT_EQ(posted, std::vector<int32_t>{kStart});  // the set second, at once

  int32_t jumpedTo = 0;
  size_t jumpIndex = 0;
  for (int32_t tick = 1; tick <= 200 * 60 * 10; ++tick) {  // 10 minutes of 5 ms ticks
    state.ClockTick(5);
    // Fixes every second alternate 1 s and 2 s ahead and behind, landing
    // at every phase of the second.
    if (tick % 203 == 0) {
      const int32_t offsets[] = {1, -1, 2, -2};
      state.SyncClockToFix(DateTimeOf(state.ClockSeconds() + offsets[(tick / 203) % 4]), 1, 0);
    }
    if (tick == 60000) {
      const std::vector<int32_t> before = PostedSeconds(Drain());
      posted.insert(posted.end(), before.begin(), before.end());
      jumpIndex = posted.size();
      jumpedTo = state.ClockSeconds() - 100;  // a jump back
      state.SyncClockToFix(DateTimeOf(jumpedTo), 1, 0);
    }
  }
  const std::vector<int32_t> all = PostedSeconds(Drain());
  posted.insert(posted.end(), all.begin(), all.end());
  ASSERT_GT(posted.size(), 590u);
  ASSERT_LT(jumpIndex, posted.size());
  // Not posted at once: the tick's next second carries the new time.
  EXPECT_EQ(posted[jumpIndex], jumpedTo + 1);
  for (size_t i = 1; i < posted.size(); ++i) {
    if (i == jumpIndex) continue;
    EXPECT_EQ(posted[i], posted[i - 1] + 1) << "at " << i;
  }
  EXPECT_EQ(posted.back(), state.ClockSeconds());
}

// A stream of fixes faster than the receiver's one a second, whose times
// disagree (jumps back and forth, seconds ahead and behind): the clock
// still posts one second per second of the tick, as the jobs the seconds
// pace expect.
TEST_F(GPSClockTest, AFloodOfDisagreeingFixesPostsOneSecondPerSecondOfTheTick) {
  tGPSState state(kStart);
  state.SetAddress(Box());
  state.SyncClockToFix(DateTimeOf(kStart), 1, 0);
  Drain();
  const int32_t offsets[] = {3600, -3600, 2, 1, -1, -2, 5, 1};
  constexpr int32_t kSeconds = 20;
  for (int32_t tick = 0; tick < kSeconds * 200; ++tick) {
    state.ClockTick(5);
    for (int32_t k = 0; k < 8; ++k)
      state.SyncClockToFix(DateTimeOf(state.ClockSeconds() + offsets[(tick + k) % 8]), 1, 0);
  }
  // At most one slew of 50 ms a second: a second more over the run.
  const size_t posted = PostedSeconds(Drain()).size();
  EXPECT_GE(posted, size_t(kSeconds - 1));
  EXPECT_LE(posted, size_t(kSeconds + 1));
}

TEST_F(GPSClockTest, AStalledTickPostsTheMissedSecondsInOrder) {
  tGPSState state(kStart);
  state.SetAddress(Box());
  state.ClockTick(3500);
  EXPECT_EQ(PostedSeconds(Drain()), (std::vector<int32_t>{kStart + 1, kStart + 2, kStart + 3}));
  // A whole minute at once posts only where the clock is now.
  state.ClockTick(60000);
  EXPECT_EQ(PostedSeconds(Drain()), std::vector<int32_t>{kStart + 63});
}

}  // namespace
