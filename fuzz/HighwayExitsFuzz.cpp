// Highway exits over outside bytes behind a valid road-library container.
// The first byte picks the section the rest replaces: 0 the exit index, 1
// the road-name section (road names, exit records and their attributes), 2
// the named records. The five exit requests and the highway, exit-list,
// named-record and road-name queries then run over it.

#include <cstddef>
#include <cstdint>

#include "DA5FuzzLibrary.h"
#include "da5/DA5StreetWriter.h"
#include "database/MapFeatures.h"
#include "search/DataSearchMessages.h"
#include "search/HighwayExits.h"
#include "search/NamedRecords.h"

namespace {

// Calls the request handlers directly, with the inbox as the reply address. The exit replies are
// read back because the map feature in one of them feeds the reverse lookup that follows the loop.
void RunRequests(tMailbox& inbox) {
  tResourceID object;
  for (int32_t h = 0; h < 3; ++h)
    for (int32_t e = 0; e < 3; ++e) {
      tMsgDRGetExitInformation information;
      information.exit = {0, h, e};
      information.replyAddress = inbox.Address();
      GetExitInformation(information);
      // Emptied after each request, so replies don't pile up over the nine passes. The last object
      // that MapFeatureOf accepts is kept.
      while (inbox.QueueCount() > 0) {
        tMessageRef message;
        inbox.Receive(&message);
        const auto* reply = MessageAs<tMsgDRFoundExitInformation>(message);
        if (reply && MapFeatureOf(reply->information.Object)) object = reply->information.Object;
      }
    }
  tMsgDRGetExitFromMapFeature fromFeature;
  // If no reply carried a map feature, this is still the default-constructed object, and the
  // request runs with it all the same.
  fromFeature.feature = object;
  fromFeature.replyAddress = inbox.Address();
  FindExitFromMapFeature(fromFeature);
  tMsgDR_GetAlphabeticExitHighwayList list;
  list.length = 5;
  list.centrePosition = 2;
  list.replyAddress = inbox.Address();
  GetAlphabeticExitHighwayList(list);
  tMsgDR_GetFirstAlphabeticExitHighwayIndex first;
  first.replyAddress = inbox.Address();
  GetFirstAlphabeticExitHighwayIndex(first);
  tMsgDR_GetNearestExitHighway nearest;
  nearest.position = {2000, 1000};
  nearest.replyAddress = inbox.Address();
  GetNearestExitHighway(nearest);
  // The inbox outlives this input, so replies to the requests after the loop must not be left for
  // the next one.
  DrainFuzzInbox(inbox);
}

// Results are discarded because arbitrary section bytes may make a query fail or find nothing;
// what counts is that none crashes. The output variables are shared, so a later query may start
// with what an earlier one left.
void RunQueries() {
  int32_t count = 0;
  (void)CountExitHighways(count);
  tExitHighwayEntry highway;
  (void)FindFirstAlphabeticExitHighway(highway);
  (void)GetAlphabeticExitHighwayPosition(0, 1, count);
  (void)StepExitHighwaySearchChar(1, {0, 0}, 0, highway);
  (void)StepExitHighwaySearchChar(0, {0, 1}, 1, highway);
  // One key serves the lookup by name, the nearest exit and the exit list.
  tTextPairKey i44;
  i44.Text1 = tString("I-44");
  (void)FindExitHighwayByName(i44, highway);
  tExitLocation exit;
  tString number, text, mile;
  uint8_t direction = 0;
  (void)FindNearestExitOnHighway({2500, 1000}, true, 1.0, i44, exit, number, text, mile, direction);
  tResultList<tThreeTextItem, int32_t> exits;
  (void)ListHighwayExits(i44, exits);
  int16_t centre = 0;
  (void)BuildHighwayExitWindow({0, 0, 1}, 2, 2, exits, centre, count);
  tTextPairWindow window;
  int16_t length = 0;
  (void)BuildAlphabeticRoadNameList(0, 0, 4, 1, window, length, centre);
  tRoadNameEntry road;
  (void)FindFirstAlphabeticRoadName(road);
  (void)CountNamedRecords(count);
  tNamedRecordEntry record;
  (void)FindFirstAlphabeticNamedRecord(record);
  (void)GetAlphabeticNamedRecordPosition(0, 1, count);
  (void)StepNamedRecordSearchChar(1, {0, 0}, 0, record);
  tNameKeyWindow names;
  (void)BuildAlphabeticNamedRecordList(0, 1, 4, 1, names, length, centre);
  tNameKey austin;
  // The first of the places put into the library below, unless the input has replaced the named
  // records.
  austin.Text1 = tString("Austin");
  (void)FindNamedRecordByText(austin, record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // One mailbox serves all inputs, so it is made only once.
  static tMailboxRef inbox = tMailboxRef::New();
  if (!inbox) return 0;
  // The order is the input format: a first byte of 7 gives 7 % 3 = 1, the road names. Reordering
  // changes what saved inputs mean.
  constexpr eDA5Section kSections[] = {kExitIndex, kStreetIndex, kNameRecords};
  tDA5RoadLibraryContents library = SmallExitLibrary();
  library.Places = {{{"Austin", "", "Travis", "TX"}}, {{"Tulsa", "", "Tulsa County", "OK"}}};
  tDA5FileSpec contents = MakeRoadLibrary(library);
  // Only this section's bytes change, and before the file is written, so the container is built
  // around them. A one-byte input leaves the section empty.
  contents.Sections[kSections[data[0] % 3]].Data.assign(data + 1, data + size);
  if (!FuzzLibraryFile().Hold(WriteDA5File(contents))) return 0;
  if (!InstallFuzzLibrary()) {
    // Cleans up after a failed install too, so nothing of it carries over to the next input.
    RemoveFuzzLibraries();
    return 0;
  }
  RunRequests(*inbox);
  RunQueries();
  // Must follow both runs, which read the installed library.
  RemoveFuzzLibraries();
  return 0;
}
