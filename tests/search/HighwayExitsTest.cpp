// Highway exits of road libraries written by the chart writer: the exit
// information with its map object, the exit behind a map feature, the
// merged highway lists and their windows, the exit lists of one highway,
// the named-record and road-name queries, and the proxy's empty outputs.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "database/MapFeatures.h"
#include "kernel/Maths.h"
#include "kernel/StartupFlags.h"
#include "search/DataSearchTask.h"
#include "search/HighwayExits.h"
#include "search/NamedRecords.h"
#include "search/PackageDataSearch.h"
#include "search/StreetRig.h"

namespace highway_exits_test {

using namespace street_rig;

// Builds small road libraries in memory, installs them, and checks what the search queries answer
// about highways, exits, named records and road names. RoadsNamed is the base that Highways,
// NorthboundHighway and Places extend, and a library's place in the installed vector is its number
// in requests and replies. Queries take three routes: a request message whose reply comes back to
// the fixture's inbox, a direct call of the search function, and the tPackageDataSearch proxy. All
// of them read one global database, so a test that alters a library in place holds LibraryLock
// exclusively, and the global switches are put back at the end.
tDA5RoadLibraryContents RoadsNamed(const std::vector<std::string>& names) {
  tDA5RoadLibraryContents contents;
  tDA5RoadFeature road;
  road.Definition = kDA5RoadUnaddressed;
  road.Points = {{1000, 1000}, {0, 1000}};
  contents.Features = {road};
  for (const std::string& name : names) contents.Names.push_back({name, "", 0, {{0}}});
  return contents;
}

// A library whose every road name is a highway with one exit.
tDA5RoadLibraryContents Highways(const std::vector<std::string>& names, uint16_t version = 12) {
  // The callers pass names in ascending order, so a highway's index is also its alphabetical rank
  // within its library. The expected indices below rely on that.
  tDA5RoadLibraryContents contents = RoadsNamed(names);
  contents.Version = version;
  for (size_t i = 0; i < names.size(); ++i) {
    tDA5Exit exit;
    exit.Number = std::to_string(i + 1);
    exit.Order = int32_t(i);
    exit.Easting = 1000;
    exit.Northing = 1000 + int32_t(i) * 100;
    // The first field ties the highway to the name of the same index: for {"I-35", "I-44"},
    // highway 1 is I-44 and its one exit has number "2" at northing 1100.
    contents.Highways.push_back({int32_t(i), {exit}});
  }
  return contents;
}

// Both ends are included, and index i holds the letter from + i: of A to T, highway 5 is HF and
// highway 16 is HQ.
std::vector<std::string> Lettered(char from, char to) {
  std::vector<std::string> names;
  for (char c = from; c <= to; ++c) names.push_back(std::string("H") + c);
  return names;
}

// Only the first text is set; the other fields keep what the key's constructor gives them.
tTextPairKey Pair(const char* text) {
  tTextPairKey key;
  key.Text1 = tString(text);
  return key;
}

// Reads the first texts in window order, so that a test can compare the whole list or check its
// sorting.
std::vector<std::string> Names(const tTextPairWindow& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count; ++i) names.push_back(Utf8(list.Items.At(i)->Key.Text1));
  return names;
}

// The request helpers call the dispatcher directly and collect the answer from the inbox before
// they return, so requests follow one another strictly. A helper's result may be null when no
// fitting reply came, which is why the tests assert it before reading from it.
class HighwayExitsTest : public tStreetTest {
protected:
  // The order of the vector matters: its first element becomes library 0, and where two libraries
  // have the same highway, the lower number stands for it in the merged lists.
  void InstallRoadLibraries(const std::vector<tDA5RoadLibraryContents>& roadLibraries,
                            const std::string& prefix = "chart") {
    std::vector<std::vector<uint8_t>> files;
    for (const tDA5RoadLibraryContents& contents : roadLibraries) files.push_back(WriteRoadLibrary(contents));
    Install(files, prefix);
  }
  template <class tRequest>
  void Dispatch(tRef<tRequest> request) {
    // The address has to be set before the dispatch, since the reply is sent to it.
    request->replyAddress = inbox->Address();
    DispatchDataSearchRequest(tMessageRef(request));
  }
  tRef<tMsgDRFoundExitInformation> ExitInformation(int32_t library, int32_t highway, int32_t exit) {
    auto request = tRef<tMsgDRGetExitInformation>::New();
    // The key is the asker's own mark and comes back unchanged in the reply; the first test checks
    // for this 9.
    request->key = 9;
    request->exit = {library, highway, exit};
    Dispatch(request);
    return OnlyReply<tMsgDRFoundExitInformation>();
  }
  // Asks by message for the list that BuildAlphabeticExitHighwayList makes directly. The window
  // test uses both routes, to see that a refused window still gets a reply.
  tRef<tMsgDRHighwayExitListFound> HighwayList(int32_t library, int32_t highway, int16_t length,
                                               int16_t centre) {
    auto request = tRef<tMsgDR_GetAlphabeticExitHighwayList>::New();
    request->library = library;
    request->highway = highway;
    request->length = length;
    request->centrePosition = centre;
    Dispatch(request);
    return OnlyReply<tMsgDRHighwayExitListFound>();
  }
};

TEST_F(HighwayExitsTest, ExitInformationNamesTheExitAndListsItsServices) {
  InstallRoadLibraries({SmallExitLibrary()});
  const tRef<tMsgDRFoundExitInformation> twelve = ExitInformation(0, 0, 0);
  ASSERT_TRUE(twelve);
  EXPECT_EQ(twelve->key, 9);
  // This refers into the message, so twelve must stay held while the later requests are made.
  const tExitInformation& info = twelve->information;
  EXPECT_EQ(Utf8(info.Number), "12A");
  EXPECT_EQ(Utf8(info.Text), "Main St");
  EXPECT_EQ(Utf8(info.MileMarker), "12");
  EXPECT_EQ(info.Kind, 7);
  EXPECT_EQ(info.Position.x, 1000);
  EXPECT_EQ(info.Position.y, 2000);
  // Lodging is no second service: it hangs on the first as a further name, so the count is 1
  // although the exit offers both.
  ASSERT_EQ(info.ServiceCount, 1);
  const tExitListItem& service = *ExitListItemAt(info.Services, 0);
  EXPECT_EQ(Utf8(service.Names), "Fuel Quik Stop");
  EXPECT_EQ(service.Kind, 1);
  EXPECT_EQ(Utf8(service.Caption), "Food");
  ASSERT_EQ(service.FurtherCount, 1);
  EXPECT_EQ(Utf8(*service.FurtherNames.At(0)), "Lodging");

  // The map object: kind 8, named, with the style of the smallest limit.
  const tRef<tDBMapFeature> object = MapFeatureOf(info.Object);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->Kind, int32_t(eMapFeatureKind::kExit));
  EXPECT_EQ(Utf8(object->Name), "Exit 12A");
  const tRef<tDBMapFeature> ownSymbol = MapFeatureOf(ExitInformation(0, 0, 1)->information.Object);
  ASSERT_TRUE(ownSymbol);
  // Exit 12A has no symbol of its own: the near style's icon 0, which is
  // the icon exit 13 names itself.
  EXPECT_EQ(object->Symbol, ownSymbol->Symbol);
  // The equality above would also hold if neither exit had a symbol; this rules that out.
  EXPECT_NE(object->Symbol, kNoMapSymbol);

  // This exit is named by its mile instead of an exit number. It also shows that an exit without
  // services still has a map object.
  const tRef<tMsgDRFoundExitInformation> mile = ExitInformation(0, 1, 0);
  ASSERT_TRUE(mile);
  const tRef<tDBMapFeature> mileObject = MapFeatureOf(mile->information.Object);
  ASSERT_TRUE(mileObject);
  EXPECT_EQ(Utf8(mileObject->Name), "Mile 245");
  EXPECT_EQ(mile->information.ServiceCount, 0);
}

TEST_F(HighwayExitsTest, StaleOrOutOfRangeExitsAnswerEmpty) {
  tDA5RoadLibraryContents contents = SmallExitLibrary();
  // The exit keeps its place but is no longer defined, so the last case, {0, 0, 1}, is within
  // range and must still answer empty.
  contents.Highways[0].Exits[1].Defined = false;
  InstallRoadLibraries({contents});
  // With one library, two highways and two exits on highway 0, each index is tried one past its
  // end and at -1.
  const tExitLocation cases[] = {{1, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {0, -1, 0},
                                 {0, 0, 2}, {0, 0, -1}, {0, 0, 1}};
  for (const tExitLocation& exit : cases) {
    const tRef<tMsgDRFoundExitInformation> reply = ExitInformation(exit.Library, exit.Highway, exit.Exit);
    // An exit that can't be given still gets a reply, so the asker isn't left waiting; emptiness
    // is told by the fields.
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->information.Number.IsEmpty()) << exit.Library << exit.Highway << exit.Exit;
    EXPECT_FALSE(MapFeatureOf(reply->information.Object));
    EXPECT_EQ(reply->information.ServiceCount, 0);
  }
}

TEST_F(HighwayExitsTest, AnExitDefinitionWithoutStylesGivesNoSymbol) {
  tDA5RoadLibraryContents contents = SmallExitLibrary();
  // Exit 12A has no symbol of its own and normally takes the near style's icon. Without styles
  // that fallback is gone, but the object and its name must still be made.
  contents.ExitStyle = false;
  InstallRoadLibraries({contents});
  const tRef<tDBMapFeature> object = MapFeatureOf(ExitInformation(0, 0, 0)->information.Object);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->Symbol, kNoMapSymbol);
  EXPECT_EQ(Utf8(object->Name), "Exit 12A");
}

TEST_F(HighwayExitsTest, ExitFromMapFeatureFindsTheExitBehindAnObject) {
  InstallRoadLibraries({SmallExitLibrary()});
  // A round trip: the object's id is taken from the information of exit {0, 0, 1}, and the query
  // has to lead from the id alone back to those three numbers.
  const tResourceID object = ExitInformation(0, 0, 1)->information.Object;
  auto request = tRef<tMsgDRGetExitFromMapFeature>::New();
  request->key = 4;
  request->feature = object;
  Dispatch(request);
  tRef<tMsgDRFoundExitFromMapFeature> found = OnlyReply<tMsgDRFoundExitFromMapFeature>();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->exit.Library, 0);
  EXPECT_EQ(found->exit.Highway, 0);
  EXPECT_EQ(found->exit.Exit, 1);
  EXPECT_EQ(Utf8(found->highway.Text1), "I-44");

  // A point that is not an exit: empty names.
  tRef<tDBPointFeature> point = tRef<tDBPointFeature>::New();
  tResourceID pointId;
  // The point gets a valid id, so the query can't reject it for being unknown; it has to see that
  // the feature is not an exit.
  ASSERT_EQ(AttachMapFeature(pointId, tRef<tDBMapFeature>(point)), 0);
  auto other = tRef<tMsgDRGetExitFromMapFeature>::New();
  other->feature = pointId;
  Dispatch(other);
  found = OnlyReply<tMsgDRFoundExitFromMapFeature>();
  ASSERT_TRUE(found);
  // Exit 0 is also the index of a real exit, so the empty highway name is what tells that nothing
  // was found.
  EXPECT_TRUE(found->highway.Text1.IsEmpty());
  EXPECT_EQ(found->exit.Exit, 0);
}

TEST_F(HighwayExitsTest, NearestHighwayBeyondEveryRoadAnswersNone) {
  InstallRoadLibraries({SmallExitLibrary()});
  auto request = tRef<tMsgDR_GetNearestExitHighway>::New();
  // Exit 12A stands at 1000, 2000, so this position is tens of millions of units away from it. The
  // answer is status 1 with an empty highway, not the least distant one.
  request->position = {40000000, 40000000};
  Dispatch(request);
  const tRef<tMsgDRNearestExitHighwayFound> reply = OnlyReply<tMsgDRNearestExitHighwayFound>();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 1);
  EXPECT_TRUE(reply->highway.Text1.IsEmpty());
  EXPECT_EQ(reply->highway.Number1, 0);
}

TEST_F(HighwayExitsTest, AHighwayOfTwoLibrariesIsListedOnce) {
  InstallRoadLibraries({Highways({"I-35", "I-44"}), Highways({"I-40", "I-44", "I-70"})});
  const tRef<tMsgDRHighwayExitListFound> reply = HighwayList(0, 0, 10, 0);
  ASSERT_TRUE(reply);
  // The libraries hold 2 + 3 highways, but I-44 is in both and merges into one entry: I-35, I-40,
  // I-44, I-70. The entry carries library 0's place and a Libraries count of 2.
  ASSERT_EQ(reply->highways.Count, 4);
  const tTextPairListItem* i44 = reply->highways.At(2);
  EXPECT_EQ(Utf8(i44->Key.Text1), "I-44");
  EXPECT_EQ(i44->Library, 0);
  EXPECT_EQ(i44->Index, 1);
  EXPECT_EQ(i44->Libraries, 2);
  EXPECT_EQ(Utf8(reply->highways.At(3)->Key.Text1), "I-70");
  // Centred on I-44 itself it is counted in both libraries.
  const tRef<tMsgDRHighwayExitListFound> centred = HighwayList(1, 1, 3, 1);
  ASSERT_TRUE(centred);
  ASSERT_EQ(centred->highways.Count, 3);
  EXPECT_EQ(centred->highways.At(1)->Libraries, 2);
  EXPECT_EQ(Utf8(centred->highways.At(0)->Key.Text1), "I-40");
  EXPECT_EQ(Utf8(centred->highways.At(2)->Key.Text1), "I-70");

  // The later library's I-44 counts the earlier one's; not the other way.
  int32_t position = -1;
  EXPECT_EQ(GetAlphabeticExitHighwayPosition(1, 1, position), 0);
  EXPECT_EQ(position, 3);  // I-35, I-40, I-44 of library 0
  EXPECT_EQ(GetAlphabeticExitHighwayPosition(0, 1, position), 0);
  EXPECT_EQ(position, 2);  // I-35, I-40

  tExitHighwayEntry entry;
  EXPECT_EQ(FindExitHighwayByName(Pair("I-70"), entry), 0);
  EXPECT_EQ(entry.Library, 1);
  EXPECT_EQ(entry.Highway, 2);
  EXPECT_EQ(FindFirstAlphabeticExitHighway(entry), 0);
  EXPECT_EQ(entry.Library, 0);
  EXPECT_EQ(entry.Highway, 0);
  int32_t total = 0;
  EXPECT_EQ(CountExitHighways(total), 0);
  // The count is of entries and not of names: I-44 counts once in each library, giving 2 + 3 = 5
  // where the merged list has 4.
  EXPECT_EQ(total, 5);
}

TEST_F(HighwayExitsTest, TheWindowKeepsItsCentreWhereTheListAllowsIt) {
  InstallRoadLibraries({Highways(Lettered('A', 'T'))});  // HA..HT: 20 highways
  // The first three fields are the request; count and at are the expected length and the centre's
  // index in it. A null first marks a window that must be refused.
  struct tCase {
    int32_t highway;
    int16_t length, centre;
    int16_t count, at;
    const char* first;
  };
  // The centre moves when one side runs short. For highway 16, HQ, only HR, HS and HT follow, so
  // the window fills up from before with HL to HP: nine entries with HQ at 5, though 2 was asked
  // for.
  const tCase cases[] = {
      {1, 10, 2, 10, 1, "HA"},                                 // one entry before the centre
      {16, 10, 2, 9, 5, "HL"},                                 // three after, many before
      {5, 1, 0, 1, 0, "HF"},                                   // the centre alone
      {5, 10, 0, 10, 0, "HF"},                                 // centre first
      {0, 10, 9, 10, 0, "HA"},                                 // nothing before
      {19, 10, 0, 9, 8, "HL"},                                 // nothing after: one short of the length
      {5, 0, 0, 0, 0, nullptr},                                // no length
      {5, 10, 10, 0, 0, nullptr},                              // centre past the end
      {5, 10, -1, 0, 0, nullptr}, {20, 10, 2, 0, 0, nullptr},  // no such highway
  };
  for (const tCase& c : cases) {
    tTextPairWindow list;
    int16_t count = -1, at = -1;
    const int32_t result = BuildAlphabeticExitHighwayList(0, c.highway, c.length, c.centre, list, count, at);
    // A refused window gives result 1 and an empty list, and the same request by message must
    // answer with no highways.
    if (!c.first) {
      EXPECT_EQ(result, 1) << c.highway << " " << c.length << " " << c.centre;
      EXPECT_EQ(list.Count, 0);
      const tRef<tMsgDRHighwayExitListFound> reply = HighwayList(0, c.highway, c.length, c.centre);
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->highways.Count, 0);
      continue;
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ(count, c.count) << c.highway << " " << c.length << " " << c.centre;
    EXPECT_EQ(at, c.at) << c.highway << " " << c.length << " " << c.centre;
    ASSERT_EQ(list.Count, c.count);
    EXPECT_EQ(Names(list)[0], c.first);
    // The entry at the reported position must be the highway asked for; a right count and position
    // alone would not show that.
    EXPECT_EQ(list.Items.At(at)->Index, c.highway);
    // Ascending, one entry each.
    const std::vector<std::string> names = Names(list);
    // Strictly less, so a highway listed twice fails here as well as a wrong order.
    for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]);
  }
}

TEST_F(HighwayExitsTest, NewFormatAndBackgroundRulesChooseTheLibraries) {
  InstallRoadLibraries({Highways({"I-35"}), Highways({"I-10", "I-20"}, 9)});
  int32_t total = 0;
  CountExitHighways(total);
  EXPECT_EQ(total, 1);  // the version-9 library is passed over...
  tExitHighwayEntry entry;
  EXPECT_EQ(FindExitHighwayByName(Pair("I-10"), entry), 1);
  // ...yet its exits can be read.
  const tRef<tMsgDRFoundExitInformation> reply = ExitInformation(1, 0, 0);
  ASSERT_TRUE(reply);
  EXPECT_EQ(Utf8(reply->information.Number), "1");

  {
    // The mark is set on the installed library itself, so the lock is held exclusively. The braces
    // release it before the count below reads the libraries.
    tEventLockExclusive rescan(LibraryLock());
    GetDatabase().Libraries.At(0)->BackgroundMap = 1;
  }
  CountExitHighways(total);
  EXPECT_EQ(total, 1);  // background maps count while nothing excludes them
  DA5BackgroundMapsExcluded.store(1);
  CountExitHighways(total);
  EXPECT_EQ(total, 0);
  // The switch is global and would go on hiding background maps from later tests. The checks
  // before it are EXPECTs, so a failure there does not skip this line.
  DA5BackgroundMapsExcluded.store(0);
}

TEST_F(HighwayExitsTest, TheTryingQueriesAnswerNothingDuringARescan) {
  InstallRoadLibraries({Highways({"I-35"})});
  tPackageDataSearch search;
  int32_t highways = -1, records = -1;
  tExitHighwayEntry entry{3, 3};
  {
    // This thread holds the lock itself, so the proxy's queries have to give up at once; one that
    // waited for the release would hang here.
    tEventLockExclusive rescan(LibraryLock());
    EXPECT_EQ(search.CountExitHighways(highways), 0);
    EXPECT_EQ(search.CountNamedRecords(records), 0);
    // The two counts return 0 with a total of 0, while this search returns 1. The odd starting
    // values, -1 and {3, 3}, show that the outputs are really cleared.
    EXPECT_EQ(search.FindFirstAlphabeticExitHighway(entry), 1);
  }
  EXPECT_EQ(highways, 0);
  EXPECT_EQ(records, 0);
  EXPECT_EQ(entry.Library, 0);
  EXPECT_EQ(entry.Highway, 0);
  EXPECT_EQ(search.CountExitHighways(highways), 0);
  EXPECT_EQ(highways, 1);
}

TEST_F(HighwayExitsTest, SteppingTheTypedCharacterCrossesLibraries) {
  InstallRoadLibraries({Highways({"Alpha", "Delta"}), Highways({"Bravo", "Echo"})});
  tExitHighwayEntry entry{7, 7};
  // A first argument of 1 steps up and 0 steps down. The nearest letter over all libraries wins:
  // from Alpha that is Bravo in library 1, not Delta in Alpha's own library.
  EXPECT_EQ(StepExitHighwaySearchChar(1, {0, 0}, 0, entry), 0);
  EXPECT_EQ(entry.Library, 1);  // A steps to B
  EXPECT_EQ(entry.Highway, 0);
  EXPECT_EQ(StepExitHighwaySearchChar(0, {0, 1}, 0, entry), 0);
  EXPECT_EQ(entry.Library, 1);  // D steps back to B
  EXPECT_EQ(entry.Highway, 0);
}

TEST_F(HighwayExitsTest, AStepWithoutAnAnswerLeavesTheEntry) {
  // The current highway's library is passed over under the new format, and
  // the other has no exit index: no library answers.
  InstallRoadLibraries({RoadsNamed({"Main St"}), Highways({"Alpha"}, 9)});
  tExitHighwayEntry entry{5, 6};
  // The result is 0, the same as for a step that found something; only the untouched {5, 6} shows
  // that there was no answer.
  EXPECT_EQ(StepExitHighwaySearchChar(1, {1, 0}, 0, entry), 0);
  EXPECT_EQ(entry.Library, 5);
  EXPECT_EQ(entry.Highway, 6);
}

// --- Exits of one highway -----------------------------------------------------------

// Exits northwards along x = 1000, 1000 m apart, ordered as they lie.
tDA5RoadLibraryContents NorthboundHighway(int32_t exits, int32_t firstOrder = 0, int32_t step = 10) {
  tDA5RoadLibraryContents contents = RoadsNamed({"I-35"});
  tDA5Highway highway;
  for (int32_t e = 0; e < exits; ++e) {
    tDA5Exit exit;
    exit.Number = std::to_string(firstOrder + e * step);
    exit.Order = firstOrder + e * step;
    exit.Easting = 1000;
    // The position follows the order, at 100 m a unit, so exits of equal order lie at the same
    // place in different libraries. NorthboundHighway(3, 20, 5) puts orders 20, 25 and 30 at
    // 12000, 12500 and 13000.
    exit.Northing = 10000 + (firstOrder + e * step) * 100;
    highway.Exits.push_back(exit);
  }
  contents.Highways = {highway};
  return contents;
}

TEST_F(HighwayExitsTest, TheNearestExitFollowsTheHeading) {
  InstallRoadLibraries({NorthboundHighway(4)});  // exits at northings 10000, 11000, 12000, 13000
  struct tCase {
    int32_t northing;
    bool headingKnown;
    double heading;
    int32_t exit;
    uint8_t direction;
  };
  // Headings are in radians, 0 for north and kPi for south; direction 1 means travelling down the
  // exit order. Both 10900 and 11100 are 100 m from exit 1, so a different answer can only come
  // from the heading. In the fifth case kPi is given but not known, and direction stays 0.
  const tCase cases[] = {
      {11100, true, 0, 2, 0},     // northbound, exit 1 just passed: the next one up
      {10900, true, 0, 1, 0},     // northbound, exit 1 ahead
      {10900, true, kPi, 0, 1},   // southbound, exit 1 already passed: the next one down
      {11100, true, kPi, 1, 1},   // southbound, exit 1 ahead
      {11100, false, kPi, 1, 0},  // no heading: the nearest
      {13100, true, 0, 3, 0},     // past the last: stays the last
  };
  for (const tCase& c : cases) {
    // Starting values of 9 are no valid answer here, so an output left unwritten fails the checks.
    tExitLocation exit{9, 9, 9};
    tString number, text, mile;
    uint8_t direction = 9;
    EXPECT_EQ(FindNearestExitOnHighway({c.northing, 1000}, c.headingKnown, c.heading, Pair("I-35"), exit,
                                       number, text, mile, direction),
              0);
    EXPECT_EQ(exit.Exit, c.exit) << c.northing << " " << c.heading;
    EXPECT_EQ(direction, c.direction) << c.northing << " " << c.heading;
    EXPECT_EQ(Utf8(number), std::to_string(c.exit * 10));
  }
  tExitLocation exit;
  tString number, text, mile;
  uint8_t direction = 0;
  EXPECT_EQ(FindNearestExitOnHighway({0, 0}, false, 0, Pair("I-99"), exit, number, text, mile, direction), 1);
}

TEST_F(HighwayExitsTest, ALoneDefinedExitAnswersAsWithoutAHeading) {
  tDA5RoadLibraryContents contents = NorthboundHighway(3);
  contents.Highways[0].Exits[0].Defined = false;
  // Only exit 1 at 11000 is left. Northbound at 11100 it has been passed, but with no other exit
  // to go on to it is still the answer, with direction 0.
  contents.Highways[0].Exits[2].Defined = false;
  InstallRoadLibraries({contents});
  tExitLocation exit;
  tString number, text, mile;
  uint8_t direction = 9;
  EXPECT_EQ(
      FindNearestExitOnHighway({11100, 1000}, true, 0, Pair("I-35"), exit, number, text, mile, direction), 0);
  EXPECT_EQ(exit.Exit, 1);
  EXPECT_EQ(direction, 0);
}

TEST_F(HighwayExitsTest, AHighwayWithoutDefinedExitsIsFoundWithoutAnExit) {
  tDA5RoadLibraryContents contents = NorthboundHighway(2);
  contents.Highways[0].Exits[0].Defined = false;
  contents.Highways[0].Exits[1].Defined = false;
  InstallRoadLibraries({contents});
  tExitLocation exit;
  tString number, text, mile;
  uint8_t direction = 9;
  // Result 2 means that the highway exists but has no exit to give; a highway that no library has,
  // such as I-99 above, gives 1.
  EXPECT_EQ(
      FindNearestExitOnHighway({11100, 1000}, true, 0, Pair("I-35"), exit, number, text, mile, direction), 2);
}

TEST_F(HighwayExitsTest, ExitListsMergeLibrariesByOrder) {
  // Library 0 has orders 0, 10, 20, 30; library 1 has 20, 25, 30 with an
  // undefined exit at the end, which sorts last.
  tDA5RoadLibraryContents second = NorthboundHighway(3, 20, 5);
  tDA5Exit undefined;
  undefined.Defined = false;
  second.Highways[0].Exits.push_back(undefined);
  InstallRoadLibraries({NorthboundHighway(4), second});
  tResultList<tThreeTextItem, int32_t> list;
  EXPECT_EQ(ListHighwayExits(Pair("I-35"), list), 0);
  // Four exits from each library make eight; orders 20 and 30 occur in both and merge, which
  // leaves six.
  ASSERT_EQ(list.Count, 6);
  const char* expected[] = {"0", "10", "20", "25", "30", ""};
  for (int32_t i = 0; i < list.Count; ++i) EXPECT_EQ(Utf8(list.Items.At(i)->Text1), expected[i]) << i;
  EXPECT_EQ(list.Items.At(2)->Values[0], 0);  // the first library stands for 20
  EXPECT_EQ(list.Items.At(3)->Values[0], 1);
  // Values[0] is the library and Values[2] the exit's index in it. The undefined exit is listed
  // with an empty number, as exit 3 of library 1.
  EXPECT_EQ(list.Items.At(5)->Values[2], 3);

  // The window around order 20 of library 1, two either side.
  int16_t centre = -1;
  int32_t total = 0;
  EXPECT_EQ(BuildHighwayExitWindow({1, 0, 0}, 2, 2, list, centre, total), 0);
  // The total counts the exits of both libraries before merging, 4 + 4, so it can exceed the
  // number of different entries.
  EXPECT_EQ(total, 8);
  ASSERT_EQ(list.Count, 5);
  EXPECT_EQ(centre, 2);
  const char* window[] = {"0", "10", "20", "25", "30"};
  for (int32_t i = 0; i < list.Count; ++i) EXPECT_EQ(Utf8(list.Items.At(i)->Text1), window[i]) << i;
  // Near the start the window begins at 0.
  EXPECT_EQ(BuildHighwayExitWindow({0, 0, 1}, 3, 1, list, centre, total), 0);
  EXPECT_EQ(centre, 1);
  ASSERT_EQ(list.Count, 3);
  EXPECT_EQ(Utf8(list.Items.At(0)->Text1), "0");
  EXPECT_EQ(Utf8(list.Items.At(2)->Text1), "20");
  EXPECT_EQ(BuildHighwayExitWindow({0, 0, 9}, 1, 1, list, centre, total), 1);
  EXPECT_EQ(BuildHighwayExitWindow({0, 3, 0}, 1, 1, list, centre, total), 1);
}

TEST_F(HighwayExitsTest, TheWindowSearchHalvesALongHighway) {
  // A step of 1 makes the number equal to the index, so two either side of exit 137 reads 135 to
  // 139.
  InstallRoadLibraries({NorthboundHighway(200, 0, 1)});
  tResultList<tThreeTextItem, int32_t> list;
  int16_t centre = 0;
  int32_t total = 0;
  ASSERT_EQ(BuildHighwayExitWindow({0, 0, 137}, 2, 2, list, centre, total), 0);
  ASSERT_EQ(list.Count, 5);
  EXPECT_EQ(centre, 2);
  EXPECT_EQ(Utf8(list.Items.At(0)->Text1), "135");
  EXPECT_EQ(Utf8(list.Items.At(2)->Text1), "137");
  EXPECT_EQ(Utf8(list.Items.At(4)->Text1), "139");
}

// --- Named records and road names -----------------------------------------------------

tDA5RoadLibraryContents Places(const std::vector<std::vector<std::string>>& records) {
  tDA5RoadLibraryContents contents = RoadsNamed({"Main St"});
  // Four texts are read from each record with no check of its size, so callers must fill the
  // unused ones with empty strings.
  for (const auto& names : records) contents.Places.push_back({{names[0], names[1], names[2], names[3]}});
  return contents;
}

TEST_F(HighwayExitsTest, NamedRecordListsCountEqualRecordsOnce) {
  InstallRoadLibraries({Places({{"Austin", "", "", ""},
                                {"Boston", "", "", ""},
                                {"Boston", "", "", ""},
                                {"Boston", "", "", ""},
                                {"Dallas", "", "", ""}}),
                        Places({{"Chicago", "", "", ""}, {"Denver", "", "", ""}})});
  int32_t total = 0;
  EXPECT_EQ(CountNamedRecords(total), 0);
  EXPECT_EQ(total, 7);
  tNameKeyWindow list;
  int16_t count = 0, centre = 0;
  // The seven records show as five entries: Austin, Boston with a count of 3, Chicago, Dallas and
  // Denver.
  ASSERT_EQ(BuildAlphabeticNamedRecordList(0, 0, 10, 0, list, count, centre), 0);
  ASSERT_EQ(count, 5);
  EXPECT_EQ(Utf8(list.Items.At(1)->Names.Text1), "Boston");
  EXPECT_EQ(list.Items.At(1)->Count, 3);
  EXPECT_EQ(Utf8(list.Items.At(2)->Names.Text1), "Chicago");
  EXPECT_EQ(list.Items.At(2)->Library, 1);
  // Centred on Boston: the three are its occurrences, listed nowhere else.
  ASSERT_EQ(BuildAlphabeticNamedRecordList(0, 2, 10, 1, list, count, centre), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(centre, 1);
  EXPECT_EQ(list.Items.At(1)->Count, 3);
  EXPECT_EQ(Utf8(list.Items.At(2)->Names.Text1), "Chicago");
  // Centre position -1 becomes first, the length itself last.
  ASSERT_EQ(BuildAlphabeticNamedRecordList(0, 0, 3, -1, list, count, centre), 0);
  EXPECT_EQ(centre, 0);
  EXPECT_EQ(count, 3);
  // The highway list refuses a centre of -1 or of the length itself; this one moves it into range.
  // Denver comes last after Chicago and Dallas, at position 2.
  ASSERT_EQ(BuildAlphabeticNamedRecordList(1, 1, 3, 3, list, count, centre), 0);
  EXPECT_EQ(centre, 2);
  EXPECT_EQ(Utf8(list.Items.At(1)->Names.Text1), "Dallas");

  // A text between records: the smallest record after it over all libraries.
  tNamedRecordEntry entry;
  tNameKey key;
  key.Text1 = tString("Bz");
  // After "Bz" library 0 offers Dallas and library 1 offers Chicago; the smaller is taken, though
  // its library comes later.
  EXPECT_EQ(FindNamedRecordByText(key, entry), 0);
  EXPECT_EQ(entry.Library, 1);
  EXPECT_EQ(entry.Record, 0);
  key.Text1 = tString("Dallas");
  EXPECT_EQ(FindNamedRecordByText(key, entry), 0);
  EXPECT_EQ(entry.Library, 0);
  EXPECT_EQ(entry.Record, 4);
  int32_t position = -1;
  EXPECT_EQ(GetAlphabeticNamedRecordPosition(1, 1, position), 0);
  // Equal records count one by one here: all five of library 0 and Chicago stand before Denver.
  EXPECT_EQ(position, 6);
  EXPECT_EQ(FindFirstAlphabeticNamedRecord(entry), 0);
  EXPECT_EQ(entry.Library, 0);
  EXPECT_EQ(StepNamedRecordSearchChar(1, {0, 0}, 0, entry), 0);
  EXPECT_EQ(entry.Library, 0);
  EXPECT_EQ(entry.Record, 1);
}

TEST_F(HighwayExitsTest, RoadNameListSkipsATableOfOneEntry) {
  // The middle library has a road but no names. It adds nothing to the list yet keeps its number,
  // so Ash is found in library 2.
  InstallRoadLibraries({RoadsNamed({"Elm", "Oak"}), RoadsNamed({}), RoadsNamed({"Ash", "Pine"})});
  tRoadNameEntry entry{7, 7};
  EXPECT_EQ(FindFirstAlphabeticRoadName(entry), 0);
  EXPECT_EQ(entry.Library, 2);
  EXPECT_EQ(entry.Entry, 0);
  tTextPairWindow list;
  int16_t count = 0, centre = 0;
  ASSERT_EQ(BuildAlphabeticRoadNameList(0, 1, 10, 0, list, count, centre), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Ash", "Elm", "Oak", "Pine"}));
  // Oak was asked for at position 0, but only Pine follows it, so the window fills up with Ash and
  // Elm before it.
  EXPECT_EQ(centre, 2);
}

// --- The proxy's empty outputs ---------------------------------------------------------------

TEST_F(HighwayExitsTest, FailedQueriesLeaveEmptyOutputs) {
  // The library has one road name and neither highways nor named records, so the queries below
  // fail for want of data or because their index is too high.
  InstallRoadLibraries({RoadsNamed({"Elm"})});
  tPackageDataSearch search;
  const auto window = [](tTextPairWindow& list, int16_t& count, int16_t& centre) {
    return list.Count == 0 && !list.Items && count == 0 && centre == 0;
  };
  tTextPairWindow pairs;
  int16_t count = 5, centre = 5;
  // The outputs are filled with leftovers before the calls, so one that failed without clearing
  // them would show.
  pairs.Count = 3;
  EXPECT_NE(search.BuildAlphabeticExitHighwayList({0, 4}, 10, 2, pairs, count, centre), 0);
  EXPECT_TRUE(window(pairs, count, centre));
  count = centre = 5;
  EXPECT_NE(search.BuildAlphabeticRoadNameList({0, 9}, 10, 2, pairs, count, centre), 0);
  EXPECT_TRUE(window(pairs, count, centre));
  tNameKeyWindow keys;
  keys.Count = 2;
  count = centre = 5;
  EXPECT_NE(search.BuildAlphabeticNamedRecordList({0, 9}, 10, 2, keys, count, centre), 0);
  EXPECT_EQ(keys.Count, 0);
  EXPECT_EQ(count, 0);

  tExitHighwayEntry highway{3, 3};
  EXPECT_NE(search.FindFirstAlphabeticExitHighway(highway), 0);
  EXPECT_EQ(highway.Library, 0);
  EXPECT_EQ(highway.Highway, 0);
  highway = {3, 3};
  EXPECT_NE(search.FindExitHighwayByName(Pair("I-1"), highway), 0);
  EXPECT_EQ(highway.Highway, 0);
  highway = {3, 3};
  // This is a failure and clears the entry, unlike a step that merely finds no answer, which
  // returns 0 and leaves it alone.
  EXPECT_NE(search.StepExitHighwaySearchChar(1, {0, 5}, 0, highway), 0);
  EXPECT_EQ(highway.Library, 0);
  int32_t position = 7;
  EXPECT_NE(search.GetAlphabeticExitHighwayPosition({0, 5}, position), 0);
  EXPECT_EQ(position, 0);

  tNamedRecordEntry record{3, 3};
  EXPECT_NE(search.FindFirstAlphabeticNamedRecord(record), 0);
  EXPECT_EQ(record.Record, 0);
  record = {3, 3};
  EXPECT_NE(search.StepNamedRecordSearchChar(1, {0, 9}, 0, record), 0);
  EXPECT_EQ(record.Record, 0);
  position = 7;
  EXPECT_NE(search.GetAlphabeticNamedRecordPosition({0, 9}, position), 0);
  EXPECT_EQ(position, 0);
  record = {3, 3};
  EXPECT_NE(search.FindNamedRecordByText(tNameKey{tString("Zed")}, record), 0);
  EXPECT_EQ(record.Library, 0);

  tTextPairKey nearest = Pair("I-9");
  nearest.Number1 = 4;
  EXPECT_NE(search.FindNearestExitHighway({0, 0}, nearest), 0);
  EXPECT_TRUE(nearest.Text1.IsEmpty());
  EXPECT_EQ(nearest.Number1, 0);
  tExitLocation exit{1, 2, 3};
  tString number("1"), text("x"), mile("9");
  uint8_t direction = 1;
  EXPECT_NE(
      search.FindNearestExitOnHighway({0, 0}, false, 0, Pair("I-9"), exit, number, text, mile, direction), 0);
  EXPECT_EQ(exit.Exit, 0);
  EXPECT_TRUE(number.IsEmpty() && text.IsEmpty() && mile.IsEmpty());
  EXPECT_EQ(direction, 0);
  tResultList<tThreeTextItem, int32_t> exits;
  int16_t at = 4;
  int32_t total = 4;
  EXPECT_NE(search.BuildHighwayExitWindow({0, 0, 0}, 1, 1, exits, at, total), 0);
  EXPECT_EQ(exits.Count, 0);
  EXPECT_FALSE(exits.Items);
}

// Queries from two threads while the database replaces its libraries.
TEST_F(HighwayExitsTest, QueriesRunWhileTheLibrariesAreReplaced) {
  InstallRoadLibraries({SmallExitLibrary(), Highways({"I-35", "I-44"})});
  // The caches the readers share are guarded by the kernel lock, which
  // guards nothing until threads are started.
  ThreadsStarted = 1;
  std::atomic<bool> stop{false};
  // The results are ignored because they depend on which library is at index 1 at that moment.
  // Both libraries have at least two highways, so {1, 1} exists in either order. The outputs are
  // local, so the threads share only the database and its caches.
  const auto query = [&] {
    while (!stop.load()) {
      int32_t total = 0;
      CountExitHighways(total);
      tTextPairWindow list;
      int16_t count = 0, centre = 0;
      BuildAlphabeticExitHighwayList(1, 1, 5, 2, list, count, centre);
      tResultList<tThreeTextItem, int32_t> exits;
      ListHighwayExits(Pair("I-44"), exits);
      tExitHighwayEntry entry;
      FindFirstAlphabeticExitHighway(entry);
    }
  };
  std::thread a(query), b(query);
  for (int i = 0; i < 5; ++i) {
    // The lock is taken anew in each round, which lets the readers in between the swaps.
    tEventLockExclusive rescan(LibraryLock());
    std::swap(GetDatabase().Libraries.Libraries[0], GetDatabase().Libraries.Libraries[1]);
  }
  // Has to come before the joins, since the readers loop until they see it.
  stop.store(true);
  a.join();
  b.join();
  // Cleared only after both joins: until then the readers need the kernel lock to work.
  ThreadsStarted = 0;
  int32_t total = 0;
  CountExitHighways(total);
  // Two highways from each library. Five swaps leave the libraries exchanged, but the total does
  // not depend on their order.
  EXPECT_EQ(total, 4);
}

}  // namespace highway_exits_test
