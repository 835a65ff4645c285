// The "DataSearch" task on its own thread with real mailboxes: the request
// table, the order of the answers, replies to mailboxes that went, and the
// cancel marks as the searches read them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/Arena.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/MessagingFixture.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "search/CancelState.h"
#include "search/DataSearchRig.h"
#include "search/PackageDataSearch.h"

namespace {

class DataSearchTaskTest : public ::testing::Test {
protected:
  void SetUp() override {
    data_search_rig::StartDataSearchTask();
    ResetStationSequences();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }
  void TearDown() override { ResetStationSequences(); }
  // The newest tide and current requests are the process's: a case that
  // moved them on would make the next case's requests stale, unanswered.
  static void ResetStationSequences() {
    tPackageDataSearch().SetTideRequestSequence(0);
    tPackageDataSearch().SetCurrentRequestSequence(0);
  }
  // The next answer in the inbox.
  tMessageRef Next() {
    EXPECT_EQ(inbox->Wait(), 0);
    tMessageRef message;
    inbox->Receive(&message);
    return message;
  }
  // "number/key" of the next answer; the tide, current and keyless answers
  // give their number alone.
  std::string NextAnswer() {
    const tMessageRef m = Next();
    if (!m) return "none";
    std::string text = std::to_string(m->number);
    if (const auto* keyed = dynamic_cast<const tMsgDRKeyed*>(m.Get()))
      text += "/" + std::to_string(keyed->key);
    return text;
  }
  // A request whose answer ends a test's expectations: what was posted
  // before it has been answered once its own answer is in.
  void PostBarrier(int16_t key) {
    tPackageDataSearch().FindSelectedIcon(key, 0, {}, {}, 0, inbox->Address());
  }
  int Waiting() const { return MailboxTable.QueueLength(inbox->Address()); }

  static tMessageRef Bare(int16_t number) { return tMessageRef(tRef<tMsgDR>::New(number)); }

  tWatchdog watchdog;
  tMailboxRef inbox;
};

TEST_F(DataSearchTaskTest, AnswersInTheOrderOfTheRequests) {
  tPackageDataSearch search;
  const tMailAddress to = inbox->Address();
  search.FindSelectedMapFeature(1, 0, {}, {}, 0, 0, 5, 9, to);
  search.FindSelectedWaypoint(2, 0, {}, {}, 5, to);
  search.FindSelectedRoute(3, 0, {}, {}, 5, to);
  search.FindSelectedIcon(4, 0, {}, {}, 5, to);
  search.GetExitInformation(5, {1, 2, 3}, to);
  search.NearestSearch(uint32_t(NextSequenceNumber()), 6, 0, {}, {}, 0, {}, 0, {}, 10, to);
  search.SaveNamedUserData(1, 3, tString("Data.usr"), 0, 3, to);
  search.FindSelectedTrail(7, 0, {}, {}, 5, to);
  EXPECT_EQ(NextAnswer(), "1/1");
  EXPECT_EQ(NextAnswer(), "3/2");
  EXPECT_EQ(NextAnswer(), "5/3");
  EXPECT_EQ(NextAnswer(), "7/4");
  EXPECT_EQ(NextAnswer(), "82/5");
  EXPECT_EQ(NextAnswer(), "28/6");
  EXPECT_EQ(NextAnswer(), "15");
  EXPECT_EQ(NextAnswer(), "101/7");
}

TEST_F(DataSearchTaskTest, EmptyAnswersCarryTheirDefaults) {
  tPackageDataSearch search;
  const tMailAddress to = inbox->Address();
  search.FindSelectedMapFeature(1, 0, {}, {}, 0, 0, 5, 9, to);
  const tMessageRef feature = Next();
  const auto* selected = MessageAs<tMsgDRMapFeatureSelected>(feature);
  EXPECT_EQ(selected->found, 0);
  EXPECT_EQ(selected->featureKind, 15);
  EXPECT_EQ(selected->value, 1);

  search.FindSelectedRoute(2, 0, {}, {}, 5, to);
  const tMessageRef route = Next();
  EXPECT_EQ(MessageAs<tMsgDRRouteSelected>(route)->route, -1);
  EXPECT_EQ(MessageAs<tMsgDRRouteSelected>(route)->byLine, 1);

  tRef<tWaypointListItem> entries;
  ASSERT_TRUE(AllocateResults(entries, 8));
  search.SortWaypointList(4, entries, 8, 0, 1, to);
  const tMessageRef sorted = Next();
  const auto* list = MessageAs<tMsgDRSortWaypointList>(sorted);
  EXPECT_EQ(list->key, 4);
  EXPECT_EQ(list->entries.Get(), entries.Get()) << "the list comes back by reference";
  EXPECT_EQ(list->filled, 0);

  search.LoadNamedUserData(1, 3, tString("Data.usr"), to);
  const tMessageRef done = Next();
  EXPECT_EQ(done->number, kMsgDRLoadUserDataDone);
  EXPECT_NE(MessageAs<tMsgDRLoadUserDataDone>(done)->value, 0) << "nothing is claimed loaded";
}

TEST_F(DataSearchTaskTest, NumbersWithoutAHandlerAreReleasedUnanswered) {
  const int alive = TestMessagesAlive;
  tPackageDataSearch search;
  for (int16_t number : {int16_t(1), int16_t(8), int16_t(-1), int16_t(106)})
    ASSERT_EQ(search.Post(Bare(number)), kMailOk);
  ASSERT_EQ(search.Post(MakeMessage(4, 0)), kMailOk) << "another package's number 0";
  {
    // The second table is empty: a certified request waits in vain for its
    // answer until its time-out.
    tTimeoutSweeper sweeper;
    tMailboxRef replies = tMailboxRef::New();
    for (int16_t number : {int16_t(10000), int16_t(10026)}) {
      tRef<tTestRequest> request = tRef<tTestRequest>::New(kDataSearchPackage, number);
      request->replyAddress = replies->Address();
      EXPECT_EQ(MailboxTable.Send(search.GetAddress(), tCertifiedMessageRef(std::move(request)), 20),
                kMailTimedOut);
    }
  }
  PostBarrier(9);
  EXPECT_EQ(NextAnswer(), "7/9");
  EXPECT_EQ(Waiting(), 0);
  EXPECT_EQ(TestMessagesAlive, alive) << "the foreign message was released";
}

TEST_F(DataSearchTaskTest, AReplyToAMailboxThatWentIsDropped) {
  tMailboxRef gone = tMailboxRef::New();
  const tMailAddress stale = gone->Address();
  gone = tMailboxRef();
  FlushArenaThreadCache();
  tPackageDataSearch search;
  for (int16_t key = 1; key <= 20; ++key) search.FindSelectedWaypoint(key, 0, {}, {}, 5, stale);
  PostBarrier(30);
  EXPECT_EQ(NextAnswer(), "7/30") << "the task served on";
  EXPECT_EQ(Waiting(), 0);
}

// Takes every block the arena can still give, largest first, so that the
// next allocation of any thread that its own cache cannot serve fails. The
// small sizes are asked one by one: the allocator keeps lists of exact
// small sizes that a request of another size does not empty.
std::vector<void*> FillArena() {
  std::vector<void*> blocks;
  FlushArenaThreadCache();
  auto take = [&blocks](size_t size) {
    while (void* block = AllocateBlock(size)) blocks.push_back(block);
  };
  for (size_t size = size_t(1) << 25; size > 8192; size /= 2) take(size);
  for (size_t size = 8192; size > 0; size -= 16) take(size);
  take(0);
  return blocks;
}

// The task writes the trace while the test reads it: read under its lock.
int TraceLinesContaining(const char* text) {
  tKernelLockScope lock;
  int count = 0;
  for (const auto& line : TraceRing.lines) count += std::strstr(line, text) != nullptr ? 1 : 0;
  return count;
}

constexpr const char* kReplyDropped = "DataSearch: no memory for a reply; dropped";

TEST_F(DataSearchTaskTest, WithTheArenaFullRepliesAndRequestsAreDroppedAndTracedAndServiceGoesOn) {
  tPackageDataSearch search;
  // A tide answer is far larger than any block a task keeps cached, so the
  // task's reply must come from the full arena.
  static_assert(sizeof(tMsgDRTideInformation) > 8192);
  tRef<tMsgDRGetTideInformation> request = tRef<tMsgDRGetTideInformation>::New();
  ASSERT_TRUE(request);
  request->sequenceNumber = 1;
  request->replyAddress = inbox->Address();
  // Held here as well: the request's block, released, would make room.
  const tMessageRef held(request);
  std::vector<void*> filler = FillArena();
  ASSERT_EQ(search.Post(held), kMailOk);
  // The trace says when the task gave up on the answer (the watchdog ends a
  // test that waits here in vain).
  while (TraceLinesContaining(kReplyDropped) == 0) std::this_thread::yield();
  // The task's failed allocation gave its cached blocks back: take them too.
  const std::vector<void*> more = FillArena();
  filler.insert(filler.end(), more.begin(), more.end());
  EXPECT_NE(search.FindSelectedWaypoint(1, 0, {}, {}, 5, inbox->Address()), kMailOk)
      << "a request that cannot be allocated is not claimed posted";
  for (void* block : filler) FreeBlock(block);

  PostBarrier(2);
  EXPECT_EQ(NextAnswer(), "7/2") << "neither the tide answer nor the waypoint request came through";
  EXPECT_EQ(Waiting(), 0);
  EXPECT_EQ(TraceLinesContaining("DataSearch: a request could not be allocated and was not posted"), 1);
}

TEST_F(DataSearchTaskTest, ACancelStopsTheRequestsPostedBeforeIt) {
  tPackageDataSearch search;
  const tMailAddress to = inbox->Address();
  const uint32_t early = uint32_t(NextSequenceNumber());
  search.CancelNearestSearch();
  search.CancelFindMatchingCities();
  search.CancelAlphabeticSearchList();
  const uint32_t late = uint32_t(NextSequenceNumber());
  search.NearestSearch(early, 1, 0, {}, {}, 0, {}, 0, {}, 10, to);
  search.AlphaNearestSearch(early, 2, 0, {}, {}, 0, tString("Ma"), {}, 10, 26, to);
  search.FindMatchingCities(early, 3, 10, tString("Sa"), {}, to);
  search.GetAlphabeticSearchListAlpha(early, 0, {}, {}, 0, tString("B"), 10, 2, to);
  search.NearestSearch(late, 4, 0, {}, {}, 0, {}, 0, {}, 10, to);
  search.FindMatchingCities(late, 5, 10, tString("Sa"), {}, to);
  search.GetAlphabeticSearchListAlpha(late, 0, {}, {}, 0, tString("B"), 10, 2, to);
  EXPECT_EQ(MessageAs<tMsgDRAlphabeticSearchListAlpha>(Next())->cancelled, 1)
      << "a cancelled list is answered, empty";
  EXPECT_EQ(NextAnswer(), "28/4");
  EXPECT_EQ(NextAnswer(), "44/5");
  EXPECT_EQ(MessageAs<tMsgDRAlphabeticSearchListAlpha>(Next())->cancelled, 0);
  EXPECT_FALSE(NearestSearchCancelMark.IsCancelled()) << "the search that ran cleared the flag";
}

TEST_F(DataSearchTaskTest, TheFirstSequenceNumberIsNotTakenForCancelled) {
  // A run's first request may carry number 0 while no cancel has come.
  tPackageDataSearch().NearestOrvaneTidesCurrentsSearch(0, 1, 1, 1, {}, 10, inbox->Address());
  EXPECT_EQ(NextAnswer(), "28/1");
}

TEST_F(DataSearchTaskTest, StaleTideAndCurrentRequestsGetNoReply) {
  tPackageDataSearch search;
  const tMailAddress to = inbox->Address();
  search.GetTideInformation({}, 0, 0, 1, to);  // sequence 0 drops nothing
  const tMessageRef first = Next();
  ASSERT_EQ(first->number, kMsgDRTideInformation);
  search.SetTideRequestSequence(3);
  search.SetCurrentRequestSequence(65535);
  search.GetTideInformation({}, 0, 0, 3, to);
  search.GetTideInformation({}, 0, 0, 4, to);
  search.GetCurrentInformation({}, 0, 0, 65535, to);
  search.GetCurrentInformation({}, 0, 0, 0, to);  // after the count wrapped: newer
  const std::vector<std::pair<int16_t, uint16_t>> expected = {{kMsgDRTideInformation, 4},
                                                              {kMsgDRCurrentInformation, 0}};
  for (const auto& [number, sequence] : expected) {
    const tMessageRef m = Next();
    ASSERT_EQ(m->number, number);
    const uint16_t got = number == kMsgDRTideInformation
                             ? MessageAs<tMsgDRTideInformation>(m)->sequenceNumber
                             : MessageAs<tMsgDRCurrentInformation>(m)->sequenceNumber;
    EXPECT_EQ(got, sequence);
  }
  PostBarrier(1);
  EXPECT_EQ(NextAnswer(), "7/1");
}

TEST_F(DataSearchTaskTest, ASelectionAfterACancelRunsAndClearsTheFlag) {
  tPackageDataSearch search;
  search.CancelSelection();
  EXPECT_TRUE(SelectionCancelFlag.load());
  search.FindSelectedWaypoint(1, 0, {}, {}, 5, inbox->Address());
  EXPECT_EQ(NextAnswer(), "3/1");
  EXPECT_FALSE(SelectionCancelFlag.load());
}

}  // namespace
