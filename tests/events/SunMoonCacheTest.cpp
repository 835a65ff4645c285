/*
 * Tests the cache that asks for sun and moon calculations and keeps their last results. A request
 * takes a number and is posted to the sunMoon mailbox unless one of its kind is still outstanding;
 * an answer carrying the newest number fills the cache and raises event 24. A stale answer or a
 * time-out lets the newest request go out instead. The tests play the package: Requests takes the
 * posted messages out of the mailbox, so a second call shows only what was sent since, and Deliver
 * hands an answer back.
 */
#include <gtest/gtest.h>

#include "ReplyCacheFixture.h"
#include "kernel/Time.h"
#include "tides/SunMoon.h"
#include "tides/SunMoonMessages.h"
#include "tides/SunMoonTask.h"

namespace {

using SunMoonCacheTest = ReplyCacheTest;

// The position is the same throughout, so the UTC offset tells which request a posted message came
// from.
tSunMoonQuery Query(int32_t utcOffset) {
  tSunMoonQuery query;
  query.Position = {6000000, -1000000};
  query.UtcOffset = utcOffset;
  return query;
}

// The number has to be the requestNumber of the calculation being answered, as the cache matches
// on it. The fraction marks which answer ended up in the cache.
tMessageRef MoonAnswer(int16_t number, double fraction) {
  tRef<tMsgSMMoonInformation> answer = tRef<tMsgSMMoonInformation>::New(number);
  answer->illuminatedFraction = fraction;
  return tMessageRef(answer);
}

TEST_F(SunMoonCacheTest, ThreeMoonRequestsRunTwoCalculationsAndTellOnceWithTheLastResult) {
  tSunMoonCache& cache = Generator().SunMoon;
  // The three requests take the numbers 1, 2 and 3, but only the first is posted. Number 2 is
  // overtaken while waiting and never goes out.
  for (int32_t offset : {100, 200, 300}) cache.RequestCalculation(Query(offset));
  std::vector<tMessageRef> sent = Requests<tMsgSMMoonCalculation>(*sunMoon, kMsgSMMoonCalculation);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(As<tMsgSMMoonCalculation>(sent[0]).requestNumber, 1);
  EXPECT_EQ(As<tMsgSMMoonCalculation>(sent[0]).utcOffset, 100);

  // The first answer is stale: the newest request goes out in its place.
  Deliver(MoonAnswer(1, 0.25));
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(cache.Moon.Valid);
  sent = Requests<tMsgSMMoonCalculation>(*sunMoon, kMsgSMMoonCalculation);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(As<tMsgSMMoonCalculation>(sent[0]).requestNumber, 3);
  EXPECT_EQ(As<tMsgSMMoonCalculation>(sent[0]).utcOffset, 300);

  Deliver(MoonAnswer(3, 0.75));
  EXPECT_EQ(Events(), std::vector<int32_t>{24});
  EXPECT_TRUE(cache.Moon.Valid);
  EXPECT_DOUBLE_EQ(cache.Moon.IlluminatedFraction, 0.75);
  // Nothing is outstanding any more: the next request goes out at once.
  cache.RequestCalculation(Query(400));
  EXPECT_EQ(Requests<tMsgSMMoonCalculation>(*sunMoon, kMsgSMMoonCalculation).size(), 1u);
}

TEST_F(SunMoonCacheTest, SunAndMoonAreOutstandingApart) {
  tSunMoonCache& cache = Generator().SunMoon;
  cache.RequestCalculation(Query(0));
  cache.RequestSunCalculation(Query(0));
  EXPECT_EQ(Requests<tMsgSMMoonCalculation>(*sunMoon, kMsgSMMoonCalculation).size(), 1u);
  // The sun answer carries number 1 although a moon request was made before it: each kind counts
  // its own requests.
  tRef<tMsgSMSunInformation> sun = tRef<tMsgSMSunInformation>::New(int16_t(1));
  sun->flags = kSunMoonNoSet;
  Deliver(tMessageRef(sun));
  EXPECT_EQ(Events(), std::vector<int32_t>{24});
  EXPECT_TRUE(cache.Sun.Valid);
  EXPECT_EQ(cache.Sun.Flags, kSunMoonNoSet);
  EXPECT_FALSE(cache.Moon.Valid);
}

TEST_F(SunMoonCacheTest, ARequestThatCouldNotBePostedDoesNotBlockItsKind) {
  tSunMoonCache& cache = Generator().SunMoon;
  // The package's mailbox is gone: the post fails.
  tMailboxRef gone = tMailboxRef::New();
  // Registers the address and then drops the reference to the mailbox, so the component is still
  // known but its address leads nowhere.
  ComponentServer.RegisterComponent(kSunMoon, kPackagePriority, gone->Address());
  gone = tMailboxRef();
  cache.RequestCalculation(Query(0));
  sunMoon = tMailboxRef::New();  // the package is back
  ComponentServer.RegisterComponent(kSunMoon, kPackagePriority, sunMoon->Address());
  cache.RequestCalculation(Query(50));
  std::vector<tMessageRef> sent = Requests<tMsgSMMoonCalculation>(*sunMoon, kMsgSMMoonCalculation);
  ASSERT_EQ(sent.size(), 1u);
  // The failed request used up no number, so this one is 1 again. The offset of 50 shows that it
  // is the second request and not the first sent late.
  EXPECT_EQ(As<tMsgSMMoonCalculation>(sent[0]).requestNumber, 1);
  EXPECT_EQ(As<tMsgSMMoonCalculation>(sent[0]).utcOffset, 50);
}

// Hands out a reference so that a test can move the time on. The value is static and carries over,
// so tests add to it and do not rely on 5000.
uint32_t& Clock() {
  static uint32_t now = 5000;
  return now;
}

// The test's clock for the time of a scope.
struct tClockScope {
  tClockScope() {
    // The lambda reads Clock() at each call, so a later change to it takes effect without setting
    // the source again.
    SetMillisecondSourceForTest([] { return Clock(); });
  }
  // Runs also when an ASSERT leaves the test early, so the test clock does not reach the tests
  // that follow.
  ~tClockScope() { SetMillisecondSourceForTest(nullptr); }
};

TEST_F(SunMoonCacheTest, ACalculationNeverAnsweredIsGivenUpAfterItsTimeOut) {
  const tClockScope clock;
  tSunMoonCache& cache = Generator().SunMoon;
  cache.RequestCalculation(Query(100));  // lost: never answered
  ASSERT_EQ(Requests<tMsgSMMoonCalculation>(*sunMoon, kMsgSMMoonCalculation).size(), 1u);
  // One millisecond short of the limit the request only takes number 2. The wait counts from the
  // first post and is not restarted by it: one more millisecond is enough for the next request to
  // go out.
  Clock() += kSunMoonAnswerTimeoutMs - 1;
  cache.RequestCalculation(Query(200));
  EXPECT_TRUE(Requests<tMsgSMMoonCalculation>(*sunMoon, kMsgSMMoonCalculation).empty()) << "still waiting";
  Clock() += 1;
  cache.RequestCalculation(Query(300));
  std::vector<tMessageRef> sent = Requests<tMsgSMMoonCalculation>(*sunMoon, kMsgSMMoonCalculation);
  ASSERT_EQ(sent.size(), 1u) << "the newest goes out in place of the lost one";
  EXPECT_EQ(As<tMsgSMMoonCalculation>(sent[0]).requestNumber, 3);
  EXPECT_EQ(As<tMsgSMMoonCalculation>(sent[0]).utcOffset, 300);

  // The lost one's late answer sends nothing again and tells nothing.
  Deliver(MoonAnswer(1, 0.25));
  EXPECT_TRUE(Requests<tMsgSMMoonCalculation>(*sunMoon, kMsgSMMoonCalculation).empty());
  EXPECT_TRUE(Events().empty());
  Deliver(MoonAnswer(3, 0.5));
  EXPECT_EQ(Events(), std::vector<int32_t>{24});
  EXPECT_DOUBLE_EQ(cache.Moon.IlluminatedFraction, 0.5);
}

TEST_F(SunMoonCacheTest, ThePackagesAnswerReachesTheCache) {
  tSunMoonCache& cache = Generator().SunMoon;
  cache.RequestSunCalculation(Query(0));
  std::vector<tMessageRef> sent = Requests<tMsgSMSunCalculation>(*sunMoon, kMsgSMSunCalculation);
  ASSERT_EQ(sent.size(), 1u);
  // Runs the package's own answering code on the posted message; DrainOwn then brings the reply to
  // the cache.
  AnswerSunMoonRequest(&sent[0]);
  DrainOwn();
  EXPECT_EQ(Events(), std::vector<int32_t>{24});
  EXPECT_TRUE(cache.Sun.Valid);
  // Computed directly from the same query, so the comparison checks that the fields arrive
  // unchanged, not that the astronomy is right.
  tMsgSMSunInformation expected(0);
  ComputeSunInformation(Query(0), expected);
  EXPECT_EQ(cache.Sun.Flags, expected.flags);
  EXPECT_EQ(cache.Sun.Rise.ToSeconds(), expected.rise.ToSeconds());
  EXPECT_EQ(cache.Sun.Set.ToSeconds(), expected.set.ToSeconds());
}

}  // namespace
