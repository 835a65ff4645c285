// States, cities and roads of a street index written by the chart writer:
// typed-text matches, alphabetic windows, the context ids that lead from a
// state to its cities and roads, cancels, the eight-unit names and a file
// whose tables point outside it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/Time.h"
#include "search/CancelState.h"
#include "search/StreetIndex.h"
#include "search/StreetRig.h"

namespace street_index_test {

using namespace street_rig;
using tNames = std::vector<std::string>;

tDA5StreetState State(const std::string& name, uint32_t flags = 0, std::vector<tDA5StreetCity> cities = {}) {
  tDA5StreetState state;
  state.Names[0] = name;
  state.Names[1] = name.substr(0, 2);
  state.Names[2] = name + " state";
  state.Flags = flags;
  state.Cities = std::move(cities);
  return state;
}

// Eleven states in the index's order; two differ only in case and one
// short name of exactly eight units shares them with a longer one.
std::vector<tDA5StreetState> States() {
  return {State("Alabama", 1),
          State("Alaska", 2),
          State("arizona"),
          State("Arizona", 3),
          State("Carolina", 2),
          State("Carolina North", 1),
          State("Colorado", 0,
                {{"Aspen", {}},
                 {"Boulder",
                  {{"Arapahoe Avenue", "Arapahoe Ave"},
                   {"Baseline Road", "Baseline Rd"},
                   {"Broadway", "Broadway"}}},
                 {"Denver", {}}}),
          State("Delaware"),
          State("Florida"),
          State("Georgia"),
          State("Hawaii")};
}

class StreetIndexTest : public tStreetTest {
protected:
  tNames Names(const tRef<tNameListItem>& entries, int32_t count) {
    tNames names;
    for (int32_t i = 0; i < count; ++i) names.push_back(Utf8(entries.At(i)->Names.Text1));
    return names;
  }
  // Request 40: the names, with the more flag.
  tNames MatchStates(const char* text, int32_t limit, uint8_t* more = nullptr) {
    tMsgDRFindMatchingStates request;
    request.key = 9;
    request.limit = limit;
    request.text = tString(text);
    request.replyAddress = inbox->Address();
    FindMatchingStates(request);
    tRef<tMsgDRMatchingStatesFound> reply = OnlyReply<tMsgDRMatchingStatesFound>();
    if (!reply) return {};
    EXPECT_EQ(reply->key, 9);
    if (more) *more = reply->more;
    states_ = reply->entries;
    return Names(reply->entries, reply->count);
  }
  template <class tRequest>
  tRef<tRequest> Request(const char* text, const tResourceID& context, int32_t limit = 10) {
    tRef<tRequest> held = tRef<tRequest>::New();
    tRequest& request = *held;
    request.sequenceNumber = uint32_t(NextSequenceNumber());
    request.key = 4;
    request.limit = limit;
    request.text = tString(text);
    request.context = context;
    request.replyAddress = inbox->Address();
    return held;
  }
  template <class tRequest>
  tRef<tRequest> ListRequest(bool forward, int32_t n, const char* key, const tResourceID& context = {}) {
    tRef<tRequest> held = tRef<tRequest>::New();
    tRequest& request = *held;
    request.sequenceNumber = uint32_t(NextSequenceNumber());
    request.key = 5;
    request.forward = forward ? 1 : 0;
    request.count = n;
    request.keyText = tString(key);
    request.context = context;
    request.replyAddress = inbox->Address();
    return held;
  }
  tResourceID StateId(const char* name) {
    MatchStates(name, 1);
    return states_ && Utf8(states_.At(0)->Names.Text1) == name ? states_.At(0)->Feature : tResourceID();
  }

  tRef<tNameListItem> states_;
};

TEST_F(StreetIndexTest, TypedTextsListTheMatchingStatesWithTheMoreFlag) {
  InstallStreets(States());
  uint8_t more = 0;
  // An empty text: the first L + 1 names. Names that differ only in case
  // are both listed, the one found second first.
  EXPECT_EQ(MatchStates("", 3, &more), (tNames{"Alabama", "Alaska", "Arizona", "arizona"}));
  EXPECT_EQ(more, 1);
  EXPECT_EQ(MatchStates("Al", 5, &more), (tNames{"Alabama", "Alaska"}));
  EXPECT_EQ(more, 0);
  EXPECT_TRUE(MatchStates("Zed", 5, &more).empty());
  EXPECT_EQ(more, 0);
  EXPECT_EQ(MatchStates("ari", 5), (tNames{"Arizona", "arizona"}));
  // The flag bits and the display name of a state.
  MatchStates("Alaska", 5);
  ASSERT_TRUE(states_);
  EXPECT_EQ(states_.At(0)->Flag1, 0);
  EXPECT_EQ(states_.At(0)->Flag2, 1);
  EXPECT_EQ(Utf8(states_.At(0)->Names.Text2), "Alaska");
  EXPECT_TRUE(states_.At(0)->Feature.IsSet());
}

TEST_F(StreetIndexTest, AnEightUnitShortNameIsToldApartByItsFullText) {
  InstallStreets(States());
  EXPECT_EQ(MatchStates("Carolina", 5), (tNames{"Carolina", "Carolina North"}));
  EXPECT_EQ(MatchStates("Carolina N", 5), (tNames{"Carolina North"}));
  EXPECT_EQ(LookUpNamedRecord(tString("Carolina")), 2u);
  EXPECT_EQ(LookUpNamedRecord(tString("Carolina North")), 1u);
  EXPECT_EQ(LookUpNamedRecord(tString("Carolina Sou")), 0u);
  EXPECT_EQ(LookUpNamedRecord(tString()), 0u);
}

TEST_F(StreetIndexTest, AStateLeadsToItsCitiesAndACityToItsRoads) {
  InstallStreets(States());
  const tResourceID colorado = StateId("Colorado");
  ASSERT_TRUE(colorado.IsSet());
  FindMatchingCities(*Request<tMsgDRFindMatchingCities>("B", colorado));
  tRef<tMsgDRMatchingCitiesFound> cities = OnlyReply<tMsgDRMatchingCitiesFound>();
  ASSERT_TRUE(cities);
  ASSERT_EQ(Names(cities->entries, cities->count), (tNames{"Boulder"}));
  FindMatchingRoads(*Request<tMsgDRFindMatchingRoads>("Ba", cities->entries.At(0)->Feature));
  tRef<tMsgDRMatchingRoadsFound> roads = OnlyReply<tMsgDRMatchingRoadsFound>();
  ASSERT_TRUE(roads);
  ASSERT_EQ(roads->count, 1);
  EXPECT_EQ(Utf8(roads->entries.At(0)->Names.Text1), "Baseline Road");
  EXPECT_EQ(Utf8(roads->entries.At(0)->Names.Text2), "Baseline Rd");
  EXPECT_FALSE(roads->entries.At(0)->Feature.IsSet());

  // A context of the wrong level, or naming nothing, gives an empty list.
  FindMatchingRoads(*Request<tMsgDRFindMatchingRoads>("", colorado));
  FindMatchingCities(*Request<tMsgDRFindMatchingCities>("", cities->entries.At(0)->Feature));
  FindMatchingCities(*Request<tMsgDRFindMatchingCities>("", tResourceID()));
  const std::vector<tMessageRef> empty = Replies();
  ASSERT_EQ(empty.size(), 3u);
  EXPECT_EQ(MessageAs<tMsgDRMatchingRoadsFound>(empty[0])->count, 0);
  EXPECT_EQ(MessageAs<tMsgDRMatchingCitiesFound>(empty[1])->count, 0);
  EXPECT_EQ(MessageAs<tMsgDRMatchingCitiesFound>(empty[2])->count, 0);
}

TEST_F(StreetIndexTest, ACancelledCitySearchGetsNoReplyAndALaterOneRuns) {
  InstallStreets(States());
  const tResourceID colorado = StateId("Colorado");
  const auto early = Request<tMsgDRFindMatchingCities>("", colorado);
  MatchingCitiesCancelMark.Cancel();
  FindMatchingCities(*early);
  EXPECT_TRUE(Replies().empty());
  FindMatchingCities(*Request<tMsgDRFindMatchingCities>("", colorado));
  tRef<tMsgDRMatchingCitiesFound> cities = OnlyReply<tMsgDRMatchingCitiesFound>();
  ASSERT_TRUE(cities);
  EXPECT_EQ(Names(cities->entries, cities->count), (tNames{"Aspen", "Boulder", "Denver"}));
  // The alphabetic road list is cancelled the same way.
  const auto list = ListRequest<tMsgDRCreateAlphabeticRoadList>(true, 5, "");
  AlphabeticRoadListCancelMark.Cancel();
  CreateAlphabeticRoadList(*list);
  EXPECT_TRUE(Replies().empty());
}

TEST_F(StreetIndexTest, AlphabeticWindowsReverseAtTheEndsOfTheIndex) {
  InstallStreets(States());
  const auto window = [&](bool forward, int32_t n, const char* key) {
    CreateAlphabeticStateList(*ListRequest<tMsgDRCreateAlphabeticStateList>(forward, n, key));
    tRef<tMsgDRAlphabeticStateListCreated> reply = OnlyReply<tMsgDRAlphabeticStateListCreated>();
    if (reply) states_ = reply->entries;
    return reply ? Names(reply->entries, reply->count) : tNames{};
  };
  // The second-to-last key, forward: two names, then the ones before it.
  EXPECT_EQ(window(true, 5, "Georgia"), (tNames{"Colorado", "Delaware", "Florida", "Georgia", "Hawaii"}));
  // A key before every name, backward: the first five.
  EXPECT_EQ(window(false, 5, "Aa"), (tNames{"Alabama", "Alaska", "Arizona", "arizona", "Carolina"}));
  // From the middle, forward; the states' third text is name 2's short form.
  EXPECT_EQ(window(true, 3, "Col"), (tNames{"Colorado", "Delaware", "Florida"}));
  ASSERT_TRUE(states_);
  EXPECT_EQ(Utf8(states_.At(0)->Names.Text3), "Co");
  EXPECT_TRUE(window(true, 0, "Col").empty());
}

TEST_F(StreetIndexTest, WithoutAnIndexOrWithTablesOutsideTheFileTheListsAreEmpty) {
  // No index at all.
  EXPECT_TRUE(MatchStates("", 5).empty());
  // A state table whose count reaches past the file's end.
  std::vector<uint8_t> bytes = WriteStreetIndexFile(States());
  const int32_t table = StreetIndexTableOffset();
  bytes[size_t(table)] = 0xFF;
  bytes[size_t(table) + 1] = 0xFF;
  Write("streets.bin", bytes);
  const int32_t id = IdOf("streets.bin");
  {
    tEventLockExclusive hold(LibraryLock());
    GetDatabase().BaseMap.FileId = id;
    GetDatabase().BaseMap.DataOffset = uint32_t(table);
  }
  EXPECT_TRUE(MatchStates("", 5).empty());
  EXPECT_EQ(LookUpNamedRecord(tString("Alabama")), 0u);
}

}  // namespace street_index_test
