/*
 * Sends searches through the event generator's reply cache, takes the requests from the mailbox
 * that stands in for the data search, and delivers hand-made replies to check what is stored and
 * which events are raised. A selection reply is matched by the key of its request, so the tests
 * read that key from the sent message first. Events() returns what was raised since it was last
 * called, so its place between deliveries matters. The last test starts the search task instead
 * and waits for its answers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ReplyCacheFixture.h"
#include "search/DataSearchMessages.h"
#include "search/DataSearchRig.h"
#include "search/DataSearchTask.h"

namespace {

// RequestFeature and FeatureReply are the two halves of one exchange: the key returned by the
// first goes into the second, and a test may deliver it late, twice or out of order.
class DataSearchReplyCacheTest : public ReplyCacheTest {
protected:
  static tDataSearchReplyCache& Cache() { return Generator().ReplyCache; }
  // The key of the one request of that number the search received.
  template <class tMsg>
  int16_t SentKey(int16_t number) {
    // The requests are taken out of the mailbox, so a second request in the same test is again the
    // only one found.
    std::vector<tMessageRef> sent = Requests<tMsg>(*search, number);
    EXPECT_EQ(sent.size(), 1u) << "request " << number;
    // EXPECT_EQ does not end the function, so an empty list must be caught here before back() is
    // called; -1 then stands for no key.
    return sent.empty() ? -1 : As<tMsg>(sent.back()).key;
  }
  int16_t RequestFeature(int16_t slot) {
    EXPECT_TRUE(Cache().FindSelectedMapFeature(slot, tSelectionQuery{}));
    return SentKey<tMsgDRFindSelectedMapFeature>(kMsgDRFindSelectedMapFeature);
  }
  // The kind decides what follows: the default 3 raises the event at once, while 8, a highway
  // exit, first sets off further requests.
  void FeatureReply(int16_t key, const char* text, int32_t kind = 3) {
    tRef<tMsgDRMapFeatureSelected> reply = tRef<tMsgDRMapFeatureSelected>::New(key);
    reply->found = 1;
    reply->texts[0] = tString(text);
    reply->featureKind = kind;
    Deliver(tMessageRef(reply));
  }
  static std::string Text(const tString& text) { return text.ToUtf8().Get(); }
};

TEST_F(DataSearchReplyCacheTest, OnlyTheAnswerToASlotsNewestRequestIsStored) {
  const int16_t first = RequestFeature(0);
  const int16_t second = RequestFeature(0);
  EXPECT_NE(first, second);
  // The second request has taken over the slot, so the first key no longer matches and the reply
  // leaves neither text nor event.
  FeatureReply(first, "old");
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(Cache().MapFeature[0].Answered);
  FeatureReply(second, "new");
  EXPECT_EQ(Events(), std::vector<int32_t>{19});
  EXPECT_EQ(Text(Cache().MapFeature[0].Texts[0]), "new");
  FeatureReply(second, "again");  // a duplicate: nothing pending any more
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Text(Cache().MapFeature[0].Texts[0]), "new");
}

// The page that cancels its search waits for the stopped search's answer
// before it searches again: that answer must still reach it.
TEST_F(DataSearchReplyCacheTest, AStoppedFeatureSearchStillTellsItsAnswer) {
  const int16_t key = RequestFeature(1);
  Cache().CancelSelection(1);
  EXPECT_EQ(Cache().MapFeature[1].Found, 0);
  // Cancelling clears the result but keeps the key pending, unlike a newer request for the slot,
  // so this reply is still accepted.
  FeatureReply(key, "partial");
  EXPECT_EQ(Events(), std::vector<int32_t>{19});
  EXPECT_TRUE(Cache().MapFeature[1].Answered);
}

TEST_F(DataSearchReplyCacheTest, SlotsAreAnsweredApartWithKeysFromOneCounter) {
  const int16_t zero = RequestFeature(0);
  const int16_t two = RequestFeature(2);
  // Slots share the counter, so a key belongs to one slot and the reply need not name the slot.
  EXPECT_EQ(two, zero + 1);
  // Answered in reverse order, to show that the key and not the order of arrival picks the slot.
  FeatureReply(two, "two");
  FeatureReply(zero, "zero");
  EXPECT_EQ(Events(), (std::vector<int32_t>{19, 19}));
  EXPECT_EQ(Text(Cache().MapFeature[0].Texts[0]), "zero");
  EXPECT_EQ(Text(Cache().MapFeature[2].Texts[0]), "two");
  EXPECT_FALSE(Cache().MapFeature[1].Answered);
}

TEST_F(DataSearchReplyCacheTest, AHighwayExitIsToldOnceAfterItsInformation) {
  // Three exchanges lead to one event: the feature reply asks for the exit, the exit found asks
  // for its information, and only that last answer raises 19.
  const int16_t key = RequestFeature(1);
  FeatureReply(key, "exit", 8);
  EXPECT_TRUE(Events().empty());
  const int16_t exitKey = SentKey<tMsgDRGetExitFromMapFeature>(kMsgDRGetExitFromMapFeature);
  tRef<tMsgDRFoundExitFromMapFeature> found = tRef<tMsgDRFoundExitFromMapFeature>::New(exitKey);
  found->exit = {2, 30, 400};
  Deliver(tMessageRef(found));
  EXPECT_TRUE(Events().empty());
  std::vector<tMessageRef> asked = Requests<tMsgDRGetExitInformation>(*search, kMsgDRGetExitInformation);
  ASSERT_EQ(asked.size(), 1u);
  // The exit from the previous reply is passed on into the next request; 400 is its last member.
  EXPECT_EQ(As<tMsgDRGetExitInformation>(asked[0]).exit.Exit, 400);
  tRef<tMsgDRFoundExitInformation> information =
      tRef<tMsgDRFoundExitInformation>::New(As<tMsgDRGetExitInformation>(asked[0]).key);
  information->information.Number = tString("12B");
  Deliver(tMessageRef(information));
  EXPECT_EQ(Events(), std::vector<int32_t>{19});
  EXPECT_TRUE(Cache().Exits[1].InformationAnswered);
  EXPECT_EQ(Text(Cache().Exits[1].Information.Number), "12B");
}

TEST_F(DataSearchReplyCacheTest, ATideAnswerWithAnOlderSequenceIsDropped) {
  ASSERT_TRUE(Cache().GetTideInformation(tStationQuery{}));
  ASSERT_TRUE(Cache().GetTideInformation(tStationQuery{}));
  // The two requests took sequences 1 and 2, so this reply belongs to the replaced one and must
  // not store its station name.
  tRef<tMsgDRTideInformation> old = tRef<tMsgDRTideInformation>::New(uint16_t(1));
  old->information.StationName = tString("old");
  Deliver(tMessageRef(old));
  EXPECT_TRUE(Events().empty());
  tRef<tMsgDRTideInformation> current = tRef<tMsgDRTideInformation>::New(uint16_t(2));
  current->information.StationName = tString("harbour");
  Deliver(tMessageRef(current));
  EXPECT_EQ(Events(), std::vector<int32_t>{52});
  EXPECT_EQ(Text(Cache().Tide.StationName), "harbour");
}

TEST_F(DataSearchReplyCacheTest, NearestListsLandWithTheSearchThatAskedAndKeepReplacing) {
  tNearestQuery query;
  ASSERT_TRUE(Cache().NearestSearch(query));
  ASSERT_TRUE(Cache().NearestTidesCurrentsSearch(tTidesCurrentsQuery{}));
  // Both requests are taken in the order they were asked: the plain search first, the stations
  // second.
  const std::vector<tMessageRef> sent = Take(*search);
  ASSERT_EQ(sent.size(), 2u);
  const int16_t nearest = As<tMsgDRNearestSearch>(sent[0]).key;
  const int16_t stations = As<tMsgDRNearestOrvaneTidesCurrentsSearch>(sent[1]).key;
  EXPECT_NE(nearest, stations);  // one list message answers both kinds
  // The lambda returns void, as ASSERT_TRUE requires; a failed allocation leaves only the lambda,
  // not the test.
  auto list = [&](int16_t key, const char* name, uint8_t final) {
    tRef<tMsgDRNearestList> reply = tRef<tMsgDRNearestList>::New(key);
    reply->final = final;
    ASSERT_TRUE(AllocateNearestListItems(reply->entries, 1));
    reply->count = 1;
    reply->entries[0].Name = tString(name);
    reply->entries[0].Distance = 1.5f;
    Deliver(tMessageRef(reply));
  };
  // The stations were asked last but are answered first; the key alone steers the list to its
  // search and to event 27.
  list(stations, "Station", 1);
  // With final at 0 the search stays pending, so the next list with the same key is accepted too.
  // It replaces this one rather than adding to it, and both raise 26.
  list(nearest, "Marina", 0);
  list(nearest, "Fuel dock", 1);
  EXPECT_EQ(Events(), (std::vector<int32_t>{27, 26, 26}));
  ASSERT_EQ(Cache().NearestTidesCurrents.List.Count, 1);
  EXPECT_EQ(Text(Cache().NearestTidesCurrents.List.Items[0].Name), "Station");
  EXPECT_EQ(Text(Cache().Nearest.List.Items[0].Name), "Fuel dock");
  EXPECT_TRUE(Cache().Nearest.Final());
}

TEST_F(DataSearchReplyCacheTest, ANamedNearestSearchGoesAlphabeticWithItsLimits) {
  tNearestQuery query;
  // The name is what switches the request: without one the same call sends tMsgDRNearestSearch, as
  // in the test above.
  query.Name = tString("Ma");
  ASSERT_TRUE(Cache().NearestSearch(query));
  std::vector<tMessageRef> sent = Requests<tMsgDRAlphaNearestSearch>(*search, kMsgDRAlphaNearestSearch);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(As<tMsgDRAlphaNearestSearch>(sent[0]).maximumCount, 1000);
  EXPECT_EQ(As<tMsgDRAlphaNearestSearch>(sent[0]).radiusCap, 26);
}

TEST_F(DataSearchReplyCacheTest, WaypointRouteAndTrailSelectionsRaiseTheirEvents) {
  ASSERT_TRUE(Cache().FindSelectedWaypoint(3, tSelectionQuery{}));
  // One key serves both replies: the route answer must not use it up, or the waypoint answer after
  // it would be dropped.
  const int16_t key = SentKey<tMsgDRFindSelectedWaypoint>(kMsgDRFindSelectedWaypoint);
  // A route point: the route answers first, then the waypoint.
  tRef<tMsgDRRouteSelected> route = tRef<tMsgDRRouteSelected>::New(key);
  route->found = 1;
  route->route = 4;
  route->byLine = 1;
  Deliver(tMessageRef(route));
  tRef<tMsgDRWaypointSelected> waypoint = tRef<tMsgDRWaypointSelected>::New(key);
  waypoint->found = 1;
  waypoint->waypoint = 17;
  Deliver(tMessageRef(waypoint));
  ASSERT_TRUE(Cache().FindSelectedTrail(3, tSelectionQuery{}));
  tRef<tMsgDRTrailSelected> trail =
      tRef<tMsgDRTrailSelected>::New(SentKey<tMsgDRFindSelectedTrail>(kMsgDRFindSelectedTrail));
  trail->trail = 2;
  Deliver(tMessageRef(trail));
  // The events follow the order of delivery: 21 for the route, 20 for the waypoint, 22 for the
  // trail.
  EXPECT_EQ(Events(), (std::vector<int32_t>{21, 20, 22}));
  EXPECT_EQ(Cache().Route[3].Slot, 4);
  EXPECT_EQ(Cache().Waypoint[3].Slot, 17);
  EXPECT_EQ(Cache().Trail[3].Slot, 2);
}

TEST_F(DataSearchReplyCacheTest, UserDataNoticesNeedNoKey) {
  ASSERT_TRUE(Cache().SaveNamedUserData(tUserDataTransfer{}));
  Deliver(tMessageRef(tRef<tMsgDRSaveUserDataUpdate>::New(int16_t(40))));
  Deliver(tMessageRef(tRef<tMsgDRSaveUserDataDone>::New(0)));
  Deliver(tMessageRef(tRef<tMsgDRLoadUserDataUpdate>::New(int16_t(100))));
  Deliver(tMessageRef(tRef<tMsgDRLoadUserDataDone>::New(5)));
  // Progress and completion have separate events: 44 and 45 for saving, 42 and 43 for loading. The
  // nonzero load result 5 is stored and still raises its event.
  EXPECT_EQ(Events(), (std::vector<int32_t>{44, 45, 42, 43}));
  EXPECT_EQ(Cache().SaveProgress, 40);
  EXPECT_EQ(Cache().LoadProgress, 100);
  EXPECT_EQ(Cache().LoadResult, 5);
}

TEST_F(DataSearchReplyCacheTest, AFailedPostLeavesTheKindPendingAndAnswersFalse) {
  tMailboxRef gone = tMailboxRef::New();
  ComponentServer.RegisterComponent(kDataSearch, kPackagePriority, gone->Address());
  // Letting go of the mailbox after registering it leaves the search registered under an address
  // that no longer receives, so the post fails.
  gone = tMailboxRef();
  EXPECT_FALSE(Cache().CalculateTotalRouteDistance(2));
  // The kind is marked pending and given its key before the post, and the failure takes neither
  // back.
  EXPECT_TRUE(Cache().TotalDistance.Pending);
  EXPECT_EQ(Cache().TotalDistance.Key, 1);
}

TEST_F(DataSearchReplyCacheTest, TheSearchTaskAnswersEveryChainUntilItsSearchesAreBuilt) {
  // From here on the requests are answered by the task, not by the test.
  data_search_rig::StartDataSearchTask();
  tDataSearchReplyCache& cache = Cache();
  const struct {
    const char* What;
    std::function<void()> Ask;
    int32_t Event;
    std::function<bool()> NothingFound;
  } cases[] = {
      {"a map feature", [&] { cache.FindSelectedMapFeature(1, tSelectionQuery{}); }, 19,
       [&] { return cache.MapFeature[1].Answered && !cache.MapFeature[1].Found; }},
      {"a waypoint", [&] { cache.FindSelectedWaypoint(2, tSelectionQuery{}); }, 20,
       [&] { return cache.Waypoint[2].Answered && !cache.Waypoint[2].Found; }},
      {"a trail", [&] { cache.FindSelectedTrail(3, tSelectionQuery{}); }, 22,
       [&] { return cache.Trail[3].Answered && !cache.Trail[3].Found; }},
      {"the nearest", [&] { cache.NearestSearch(tNearestQuery{}); }, 26,
       [&] { return cache.Nearest.Final() && cache.Nearest.List.Count == 0; }},
      {"the nearest by name",
       [&] {
         // A named search goes out as a different request, but its answer comes back through the
         // same list and event 26.
         tNearestQuery named;
         named.Name = tString("Marina");
         cache.NearestSearch(named);
       },
       26, [&] { return cache.Nearest.Final() && cache.Nearest.List.Count == 0; }},
      {"the nearest stations", [&] { cache.NearestTidesCurrentsSearch(tTidesCurrentsQuery{}); }, 27,
       [&] { return cache.NearestTidesCurrents.Final(); }},
      {"a route from a trail", [&] { cache.CreateRouteFromTrail(0); }, 28,
       [&] { return cache.RouteFromTrail.Answered && cache.RouteFromTrailPoints.Count == 0; }},
      {"a tide station", [&] { cache.GetTideInformation(tStationQuery{}); }, 52,
       [&] { return cache.Tide.EventCount == 0 && cache.Tide.PointCount == 0; }},
      {"a current station", [&] { cache.GetCurrentInformation(tStationQuery{}); }, 53,
       [&] { return cache.Current.EventCount == 0 && cache.Current.PointCount == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    c.Ask();
    // The order matters: wait until the answer is in the mailbox, then drain it into the cache,
    // and only then look at the events.
    ASSERT_EQ(own->Wait(), 0);  // the task's answer
    DrainOwn();
    EXPECT_EQ(Events(), std::vector<int32_t>{c.Event});
    // The cache belongs to the generator, so its results are read under the generator's lock,
    // which is released at the end of the pass, before the next case asks.
    tLockScope lock(Generator().Lock);
    EXPECT_TRUE(c.NothingFound());
  }
}

}  // namespace
