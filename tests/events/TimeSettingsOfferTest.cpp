// The time settings offered by the first real fix that brings a date: once
// a run, and not while the unit runs its burn-in, nor when the clock was
// set by hand, nor for a fix before the receiver knows the date.

#include <gtest/gtest.h>

#include <functional>

#include "NavigationFixture.h"
#include "diagnostics/PackageTests.h"
#include "gps/GPSState.h"
#include "gps/PackageGPS.h"
#include "groups/GroupManagerMessages.h"

namespace {

class TimeSettingsOfferTest : public NavigationTest {
protected:
  static void SetUtcYear(int16_t year) {
    tLockScope lock(EventGenerator().Lock);
    Nav().UtcDate.Year = year;
  }
  // The time settings windows asked of the group manager since the last call.
  int Offers() {
    int offers = 0;
    for (const tMessageRef& message : Take(*groupManager))
      if (message->number == kMsgGMOpenWindow) {
        const tInt32Pair pair = MessageAs<tMsgGMOpenWindow>(message)->Pair();
        offers += pair.First == 1 && pair.Second == 2057;
      }
    return offers;
  }
};

TEST_F(TimeSettingsOfferTest, TheFirstDatedRealFixOffersTheTimeSettingsOnceARun) {
  SetUtcYear(2024);
  Nav().OnNavigationRecord(Fix(50.0, 1.0));
  EXPECT_EQ(Offers(), 1);
  Nav().OnNavigationRecord(Fix(50.1, 1.0));
  // Lost and found again: still the same run.
  Nav().OnNavigationRecord(Fix(50.1, 1.0, true, false, 0, true));
  Nav().OnNavigationRecord(Fix(50.2, 1.0));
  EXPECT_EQ(Offers(), 0);
}

TEST_F(TimeSettingsOfferTest, NothingIsOfferedWhenAConditionFails) {
  const struct {
    const char* Case;
    std::function<void()> Prepare;
    tNavRecord Record;
  } cases[] = {
      {"burn-in", [] { tPackageTests::WriteBurnInMode(true); }, Fix(50.0, 1.0)},
      {"clock set by hand",
       [] {
         tDateTime local;
         local.FromSeconds(GetGPSState().ClockSeconds() + 3600);
         tPackageGPS().SetClock(local);
       },
       Fix(50.0, 1.0)},
      {"no date yet", [] { SetUtcYear(2001); }, Fix(50.0, 1.0)},
      {"simulated fix", [] {}, Fix(50.0, 1.0, true, false, 0, true)},
      {"no position", [] {}, Fix(50.0, 1.0, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TearDown();
    SetUp();
    {
      // A new run: the navigation state is the process's one.
      tLockScope lock(EventGenerator().Lock);
      Nav().TimeSettingsOffered = false;
      Nav().Current = tNavRecord();
    }
    SetUtcYear(2024);
    c.Prepare();
    Offers();
    Nav().OnNavigationRecord(c.Record);
    EXPECT_EQ(Offers(), 0);
  }
}

}  // namespace
