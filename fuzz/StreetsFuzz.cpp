// Road charts over outside bytes. The first byte picks what the rest is:
// 0, a whole ".bin" street index, walked through the six place requests
// from the states down to the roads; 1 to 3, a section of a road library
// behind a valid container (its road-name entries with the road features,
// its place records, its address entries), searched for addresses, road
// lists, intersections and through the road-name queries.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DA5FuzzLibrary.h"
#include "da5/DA5StreetWriter.h"
#include "database/Database.h"
#include "database/EventLock.h"
#include "kernel/Mailbox.h"
#include "search/AddressSearch.h"
#include "search/DataSearchMessages.h"
#include "search/RoadNameTable.h"
#include "search/StreetIndex.h"
#include "storage/flash/FileRead.h"

namespace {

// Matches the signature SetOpener takes; the number is ignored, so whichever file is asked for,
// the stream opens on the bytes FuzzLibraryFile holds.
bool OpenStreetIndex(int32_t, tFileRead& stream) { return FuzzLibraryFile().Open(stream); }

// The first entry's id of the latest reply, or an empty id.
template <class tReply>
tResourceID FirstId(tMailbox& inbox) {
  // The loop empties the mailbox rather than stopping at the first match, so a later reply with
  // entries overwrites an earlier one. Messages of another type or with a count of 0 are dropped
  // and leave the id as it was.
  tResourceID id;
  while (inbox.QueueCount() > 0) {
    tMessageRef message;
    inbox.Receive(&message);
    const tReply* reply = MessageAs<tReply>(message);
    if (reply && reply->count > 0) id = reply->entries.At(0)->Feature;
  }
  return id;
}

template <class tRequest>
tRef<tRequest> ListOf(tMailbox& inbox, bool forward, const char* key, const tResourceID& context) {
  // A failed allocation comes back as an empty reference, which the callers test in their if
  // before using the list.
  tRef<tRequest> request = tRef<tRequest>::New();
  if (!request) return request;
  request->forward = forward ? 1 : 0;
  request->count = 3;
  request->keyText = tString(key);
  request->context = context;
  request->replyAddress = inbox.Address();
  return request;
}

// Each level's reply supplies the context of the next: the state id narrows the cities, the city
// id the roads. When a level finds nothing, the walk goes on with an empty id, so the lower
// requests run on that too.
void WalkIndex(tMailbox& inbox) {
  tMsgDRFindMatchingStates states;
  states.limit = 4;
  states.replyAddress = inbox.Address();
  FindMatchingStates(states);
  const tResourceID state = FirstId<tMsgDRMatchingStatesFound>(inbox);
  states.text = tString("Colorado T");
  FindMatchingStates(states);
  for (bool forward : {true, false}) {
    if (auto list = ListOf<tMsgDRCreateAlphabeticStateList>(inbox, forward, "Ca", {}))
      CreateAlphabeticStateList(*list);
    if (auto list = ListOf<tMsgDRCreateAlphabeticCityList>(inbox, forward, "B", state))
      CreateAlphabeticCityList(*list);
  }
  // Replies to the second state request and to the lists have not been read by FirstId, so they
  // are cleared before the city request.
  DrainFuzzInbox(inbox);
  tRef<tMsgDRFindMatchingCities> cities = tRef<tMsgDRFindMatchingCities>::New();
  if (!cities) return;
  cities->limit = 4;
  cities->context = state;
  cities->replyAddress = inbox.Address();
  FindMatchingCities(*cities);
  const tResourceID city = FirstId<tMsgDRMatchingCitiesFound>(inbox);
  tRef<tMsgDRFindMatchingRoads> roads = tRef<tMsgDRFindMatchingRoads>::New();
  if (!roads) return;
  roads->limit = 4;
  roads->text = tString("B");
  roads->context = city;
  roads->replyAddress = inbox.Address();
  FindMatchingRoads(*roads);
  if (auto list = ListOf<tMsgDRCreateAlphabeticRoadList>(inbox, false, "C", city))
    CreateAlphabeticRoadList(*list);
  DrainFuzzInbox(inbox);
  (void)LookUpNamedRecord(tString("Carolina"));
}

// Results are discarded: the input passes if every query returns, whatever it finds.
void SearchRoads() {
  tTextPairKey main;
  main.Text1 = tString("Main St");
  for (int32_t number : {25, 26, 151, 3000}) (void)FindAddressMatches(number, main, tNameKey(), tString());
  tNameKey tulsa;
  tulsa.Text1 = tString("Tulsa");
  (void)FindAddressMatches(40, main, tulsa, tString("OK"));
  // The lists are built both with this key, which has both wildcard flags set, and with a default
  // one.
  tPlaceKey any;
  any.AnyPlace = any.AnyPostalCode = 1;
  (void)BuildRoadList(main, any);
  (void)BuildRoadList(main, tPlaceKey());
  (void)BuildIntersectionList(tString("Main St"), tString("First Ave"), any);
  (void)BuildIntersectionList(tString("First Ave"), tString("Main St"), tPlaceKey());
  int32_t count = 0;
  (void)CountRoadNames(count);
  tRoadNameEntry entry;
  (void)FindRoadNameByText(tString("M"), entry);
  (void)StepRoadNameSearchChar(1, {0, 0}, 0, entry);
  (void)StepRoadNameSearchChar(0, {0, 1}, 1, entry);
  (void)GetAlphabeticRoadNamePosition(0, 1, count);
  (void)FindRoadNameByPair(main, entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The mailbox outlives a single input, so WalkIndex must not leave replies behind for the next
  // one.
  static tMailboxRef inbox = tMailboxRef::New();
  if (!inbox) return 0;
  tDatabase& database = GetDatabase();
  const uint8_t mode = data[0] % 4;
  if (mode == 0) {
    if (!FuzzLibraryFile().Hold(std::vector<uint8_t>(data + 1, data + size))) return 0;
    uint32_t offset = 0;
    // These four bytes are also the start of the held index, so the input chooses its own data
    // offset. The size of 5 counts the mode byte; anything shorter keeps offset 0.
    if (size >= 5) std::memcpy(&offset, data + 1, 4);
    tStreetIndex::SetOpener(OpenStreetIndex);
    {
      // The inner block ends the exclusive hold before WalkIndex starts.
      tEventLockExclusive libraries(LibraryLock());
      database.BaseMap.FileId = 0;
      database.BaseMap.DataOffset = offset;
    }
    WalkIndex(*inbox);
    {
      tEventLockExclusive libraries(LibraryLock());
      // The base map is reset before the held bytes are released, so it no longer carries this
      // input's offset.
      database.BaseMap = tBaseMapFile();
    }
    FuzzLibraryFile().Release();
    return 0;
  }
  constexpr eDA5Section kSections[] = {kStreetIndex, kNameRecords, kAddressEntries};
  tDA5FileSpec spec = MakeRoadLibrary(SmallRoadLibrary());
  // Only the chosen section is replaced, the others keep the small library's contents. A first
  // byte of 6 gives mode 2 and so kNameRecords; an input of one byte leaves the section empty.
  spec.Sections[kSections[mode - 1]].Data.assign(data + 1, data + size);
  if (!FuzzLibraryFile().Hold(WriteDA5File(spec))) return 0;
  if (!InstallFuzzLibrary()) {
    // Removal also follows a failed install, so the next input does not start with remains of this
    // one.
    RemoveFuzzLibraries();
    return 0;
  }
  SearchRoads();
  RemoveFuzzLibraries();
  return 0;
}
