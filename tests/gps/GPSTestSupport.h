#pragma once
// The GPS package's test harness: a fresh store (the option records) and
// package states (GPS, navigation), an injected millisecond clock, live locks,
// and a mailbox that captures the broadcasts a test subscribes it to.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "device/ModelTable.h"
#include "gps/GPSMessages.h"
#include "gps/GPSState.h"
#include "gps/NavigationState.h"
#include "kernel/Mailbox.h"
#include "kernel/Maths.h"
#include "kernel/StartupFlags.h"
#include "kernel/Time.h"
#include "storage/store/StoreTestSupport.h"

inline std::atomic<uint32_t> FakeMilliseconds{0};
inline uint32_t ReadFakeMilliseconds() { return FakeMilliseconds.load(); }

// Seconds since 2000 of a UTC date and time.
inline int32_t SecondsOf(int16_t year, int16_t month, int16_t day, int16_t hour = 0, int16_t minute = 0,
                         int16_t second = 0) {
  tDateTime t;
  t.Year = year;
  t.Month = month;
  t.Day = day;
  t.Hour = hour;
  t.Minute = minute;
  t.Second = second;
  return t.ToSeconds();
}

inline tDateTime DateTimeOf(int32_t seconds) {
  tDateTime t;
  t.FromSeconds(seconds);
  return t;
}

class GPSTest : public StoreTest {
public:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    // A unit of no listed model until the case names one.
    ResetProductForTest("");
    tGPSState::ResetForTest();
    tNavigationState::ResetForTest();
    ThreadsStarted = 1;
    FakeMilliseconds = 500000;
    SetMillisecondSourceForTest(&ReadFakeMilliseconds);
    box_ = tMailboxRef::New();
    ASSERT_TRUE(box_);
  }
  void TearDown() override {
    SetMillisecondSourceForTest(nullptr);
    StoreTest::TearDown();
  }

  static void Advance(uint32_t ms) { FakeMilliseconds += ms; }
  static uint32_t Now() { return GetMilliseconds(); }
  tMailAddress Box() const { return box_->Address(); }

  // Every message waiting in the box, oldest first.
  std::vector<tMessageRef> Drain() {
    std::vector<tMessageRef> messages;
    tMessageRef message;
    while (box_->Receive(&message) == 0) messages.push_back(message);
    return messages;
  }
  template <class T>
  std::vector<T*> Take(int16_t number, std::vector<tMessageRef>& keep) {
    keep = Drain();
    std::vector<T*> found;
    for (const tMessageRef& m : keep)
      if (m->packageId == kGPSPackageId && m->number == number) found.push_back(MessageAs<T>(m));
    return found;
  }

protected:
  tMailboxRef box_;
};
