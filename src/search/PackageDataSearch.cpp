/*
 * Gives callers one proxy for the search task. A request method allocates a message, fills it from
 * its arguments and posts it; its return value tells only how the posting went, and the reply
 * address travels along for the results. Cancel methods and sequence setters skip the mailbox and
 * write shared marks directly. Lookup methods instead call a free function on the caller's thread
 * and, in many cases, reset their outputs when the result is not zero. Recent places are loaded,
 * changed and saved as one list, inside a tRecentPlacesCycle.
 */
#include "search/PackageDataSearch.h"

#include <utility>

#include "kernel/Serialize.h"
#include "kernel/Trace.h"
#include "search/AlphabeticSearchList.h"
#include "search/CancelState.h"
#include "search/FeatureNames.h"
#include "search/HighwayExits.h"
#include "search/NamedRecords.h"
#include "search/RecentPlaces.h"
#include "search/RoadNameTable.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// The wait handed to Send for each request: one second.
constexpr int32_t kPostWaitMs = 1000;

// A request that could not be allocated is not posted; the caller learns it
// from the mail code, as from any other failed post.
template <class tMsg, class tFill>
int PostNew(tPackageDataSearch& proxy, tFill fill) {
  tRef<tMsg> request = tRef<tMsg>::New();
  // fill takes a reference to the message, so it may run only once the allocation is known to have
  // worked.
  if (!request) {
    DebugPrint("DataSearch: a request could not be allocated and was not posted");
    return kMailNoDestination;
  }
  // Filling comes before posting: after the move this function no longer holds the message, and
  // the task may already be reading it. The callers' lambdas capture their arguments by reference,
  // which holds because fill runs here, before the posting method returns, and is not kept.
  fill(*request);
  return proxy.Post(tMessageRef(std::move(request)));
}

// Shared by the waypoint, route, icon and trail selections, whose messages have the same field
// names; the message type alone tells them apart. FindSelectedMapFeature has offsets and a second
// radius as well and so fills its message itself.
template <class tMsg>
int PostSelection(tPackageDataSearch& proxy, int16_t key, int16_t window, const tMercatorPoint& cursor,
                  const tViewport& view, int16_t radius, tMailAddress reply) {
  return PostNew<tMsg>(proxy, [&](tMsg& m) {
    m.key = key;
    m.windowIndex = window;
    m.cursor = cursor;
    m.view = view;
    m.radius = radius;
    m.replyAddress = reply;
  });
}

// Shared by the city and road matches. A message type used here must have a sequenceNumber;
// FindMatchingStates sets none and therefore fills its own message.
template <class tMsg>
int PostMatching(tPackageDataSearch& proxy, uint32_t sequence, int16_t key, int32_t limit,
                 const tString& text, const tResourceID& context, tMailAddress reply) {
  return PostNew<tMsg>(proxy, [&](tMsg& m) {
    m.sequenceNumber = sequence;
    m.key = key;
    m.limit = limit;
    m.text = text;
    m.context = context;
    m.replyAddress = reply;
  });
}

template <class tMsg>
int PostAlphabetic(tPackageDataSearch& proxy, uint32_t sequence, int16_t key, uint8_t forward, int32_t count,
                   const tString& keyText, const tResourceID& context, tMailAddress reply) {
  return PostNew<tMsg>(proxy, [&](tMsg& m) {
    m.sequenceNumber = sequence;
    m.key = key;
    m.forward = forward;
    m.count = count;
    m.keyText = keyText;
    m.context = context;
    m.replyAddress = reply;
  });
}

// Shared by the tide and current requests. The sequence is 16 bits wide, as in
// SetTideRequestSequence and SetCurrentRequestSequence, while the list searches use 32 bits; a
// longer counter would be cut, 65536 becoming 0.
template <class tMsg>
int PostStation(tPackageDataSearch& proxy, const tResourceID& station, int32_t time, int16_t value,
                uint16_t sequence, tMailAddress reply) {
  return PostNew<tMsg>(proxy, [&](tMsg& m) {
    m.station = station;
    m.time = time;
    m.value = value;
    m.sequenceNumber = sequence;
    m.replyAddress = reply;
  });
}

// Both directions of a transfer carry the same two fields, so the message type is the only thing
// that says whether the data was received or is to be sent.
template <class tMsg>
int PostTransfer(tPackageDataSearch& proxy, const tUserDataBuffer& transfer, tMailAddress reply) {
  return PostNew<tMsg>(proxy, [&](tMsg& m) {
    m.transfer = transfer;
    m.replyAddress = reply;
  });
}

}  // namespace

// The one way into the mailbox for the request methods here. An empty reference is answered with
// the code that PostNew gives for a failed allocation and never reaches Send.
int tPackageDataSearch::Post(tMessageRef request) {
  if (!request) return kMailNoDestination;
  return Send(std::move(request), kPostWaitMs);
}

int tPackageDataSearch::FindSelectedMapFeature(int16_t key, int16_t window, const tMercatorPoint& cursor,
                                               const tViewport& view, int16_t offsetX, int16_t offsetY,
                                               int16_t radius, int16_t secondRadius, tMailAddress reply) {
  return PostNew<tMsgDRFindSelectedMapFeature>(*this, [&](tMsgDRFindSelectedMapFeature& m) {
    m.key = key;
    m.windowIndex = window;
    m.cursor = cursor;
    m.view = view;
    m.offsetX = offsetX;
    m.offsetY = offsetY;
    m.radius = radius;
    m.secondRadius = secondRadius;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::FindSelectedWaypoint(int16_t key, int16_t window, const tMercatorPoint& cursor,
                                             const tViewport& view, int16_t radius, tMailAddress reply) {
  return PostSelection<tMsgDRFindSelectedWaypoint>(*this, key, window, cursor, view, radius, reply);
}

int tPackageDataSearch::FindSelectedRoute(int16_t key, int16_t window, const tMercatorPoint& cursor,
                                          const tViewport& view, int16_t radius, tMailAddress reply) {
  return PostSelection<tMsgDRFindSelectedRoute>(*this, key, window, cursor, view, radius, reply);
}

int tPackageDataSearch::FindSelectedIcon(int16_t key, int16_t window, const tMercatorPoint& cursor,
                                         const tViewport& view, int16_t radius, tMailAddress reply) {
  return PostSelection<tMsgDRFindSelectedIcon>(*this, key, window, cursor, view, radius, reply);
}

int tPackageDataSearch::FindSelectedTrail(int16_t key, int16_t window, const tMercatorPoint& cursor,
                                          const tViewport& view, int16_t radius, tMailAddress reply) {
  return PostSelection<tMsgDRFindSelectedTrail>(*this, key, window, cursor, view, radius, reply);
}

int tPackageDataSearch::CalculateTotalRouteDistance(int16_t key, int16_t route, tMailAddress reply) {
  return PostNew<tMsgDRCalculateTotalRouteDistance>(*this, [&](tMsgDRCalculateTotalRouteDistance& m) {
    m.key = key;
    m.route = route;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::CalculateRouteLegLength(int16_t key, int16_t route, int16_t leg, tMailAddress reply) {
  return PostNew<tMsgDRCalculateRouteLegLength>(*this, [&](tMsgDRCalculateRouteLegLength& m) {
    m.key = key;
    m.route = route;
    m.leg = leg;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::SaveUserData(int16_t sections, int16_t device, int32_t creationValue,
                                     tMailAddress reply) {
  return PostNew<tMsgDRSaveUserData>(*this, [&](tMsgDRSaveUserData& m) {
    m.sections = sections;
    m.device = device;
    m.creationValue = creationValue;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::ReceivedUserData(const tUserDataBuffer& transfer, tMailAddress reply) {
  return PostTransfer<tMsgDRReceivedUserData>(*this, transfer, reply);
}

int tPackageDataSearch::SendUserData(const tUserDataBuffer& transfer, tMailAddress reply) {
  return PostTransfer<tMsgDRSendUserData>(*this, transfer, reply);
}

int tPackageDataSearch::LoadUserData(int16_t sections, int16_t device, tMailAddress reply) {
  return PostNew<tMsgDRLoadUserData>(*this, [&](tMsgDRLoadUserData& m) {
    m.sections = sections;
    m.device = device;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::CreateRouteFromTrail(int16_t key, int16_t trail, tMailAddress reply) {
  return PostNew<tMsgDRCreateRouteFromTrail>(*this, [&](tMsgDRCreateRouteFromTrail& m) {
    m.key = key;
    m.trail = trail;
    m.replyAddress = reply;
  });
}

// Carries a key but no sequence number, unlike NearestSearch, so the key and the reply address are
// all that this request gives to tie an answer to it.
int tPackageDataSearch::NearestWaypointSearch(int16_t key, const tLatLon& position, int16_t maximumCount,
                                              tMailAddress reply) {
  return PostNew<tMsgDRNearestWaypointSearch>(*this, [&](tMsgDRNearestWaypointSearch& m) {
    m.key = key;
    m.position = position;
    m.maximumCount = maximumCount;
    m.replyAddress = reply;
  });
}

// The flags, not empty texts, say whether a subcategory or a name is given: without a subcategory
// SearchTableQualifies leaves that text out of the comparison and refuses types marked as named
// only, and without a name AliasedNames looks for no aliases. A name such as "Mar*" is sent as it
// stands; NameRangeOf is what takes the star apart.
int tPackageDataSearch::NearestSearch(uint32_t sequence, int16_t key, int32_t listIndex,
                                      const tString& category, const tString& subcategory,
                                      uint8_t subcategoryFlag, const tString& name, uint8_t nameFlag,
                                      const tLatLon& position, int16_t maximumCount, tMailAddress reply) {
  return PostNew<tMsgDRNearestSearch>(*this, [&](tMsgDRNearestSearch& m) {
    m.sequenceNumber = sequence;
    m.key = key;
    m.listIndex = listIndex;
    m.category = category;
    m.subcategory = subcategory;
    m.subcategoryFlag = subcategoryFlag;
    m.name = name;
    m.nameFlag = nameFlag;
    m.position = position;
    m.maximumCount = maximumCount;
    m.replyAddress = reply;
  });
}

// Tides and currents are separate flags, so one request can carry either or both. The search has
// its own cancel, CancelNearestTidesCurrentsSearch; CancelNearestSearch sets another mark.
int tPackageDataSearch::NearestOrvaneTidesCurrentsSearch(uint32_t sequence, int16_t key, uint8_t tides,
                                                         uint8_t currents, const tLatLon& position,
                                                         int16_t maximumCount, tMailAddress reply) {
  return PostNew<tMsgDRNearestOrvaneTidesCurrentsSearch>(*this,
                                                         [&](tMsgDRNearestOrvaneTidesCurrentsSearch& m) {
                                                           m.sequenceNumber = sequence;
                                                           m.key = key;
                                                           m.tides = tides;
                                                           m.currents = currents;
                                                           m.position = position;
                                                           m.maximumCount = maximumCount;
                                                           m.replyAddress = reply;
                                                         });
}

int tPackageDataSearch::CreateIntersectionList(int16_t key, const tString& firstRoad,
                                               const tString& secondRoad, const tPlaceKey& place,
                                               tMailAddress reply) {
  return PostNew<tMsgDRCreateIntersectionList>(*this, [&](tMsgDRCreateIntersectionList& m) {
    m.key = key;
    m.firstRoad = firstRoad;
    m.secondRoad = secondRoad;
    m.place = place;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::CreateRoadList(int16_t key, const tTextPairKey& road, const tPlaceKey& place,
                                       tMailAddress reply) {
  return PostNew<tMsgDRCreateRoadList>(*this, [&](tMsgDRCreateRoadList& m) {
    m.key = key;
    m.road = road;
    m.place = place;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::FindMatchingStates(int16_t key, int32_t limit, const tString& text,
                                           const tResourceID& context, tMailAddress reply) {
  return PostNew<tMsgDRFindMatchingStates>(*this, [&](tMsgDRFindMatchingStates& m) {
    m.key = key;
    m.limit = limit;
    m.text = text;
    m.context = context;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::FindMatchingCities(uint32_t sequence, int16_t key, int32_t limit, const tString& text,
                                           const tResourceID& state, tMailAddress reply) {
  // The state goes into the context field that the shared helper fills; for FindMatchingRoads the
  // same field holds the city.
  return PostMatching<tMsgDRFindMatchingCities>(*this, sequence, key, limit, text, state, reply);
}

int tPackageDataSearch::FindMatchingRoads(uint32_t sequence, int16_t key, int32_t limit, const tString& text,
                                          const tResourceID& city, tMailAddress reply) {
  return PostMatching<tMsgDRFindMatchingRoads>(*this, sequence, key, limit, text, city, reply);
}

int tPackageDataSearch::CreateAlphabeticRoadList(uint32_t sequence, int16_t key, uint8_t forward,
                                                 int32_t count, const tString& keyText,
                                                 const tResourceID& city, tMailAddress reply) {
  return PostAlphabetic<tMsgDRCreateAlphabeticRoadList>(*this, sequence, key, forward, count, keyText, city,
                                                        reply);
}

int tPackageDataSearch::CreateAlphabeticStateList(uint32_t sequence, int16_t key, uint8_t forward,
                                                  int32_t count, const tString& keyText,
                                                  const tResourceID& context, tMailAddress reply) {
  return PostAlphabetic<tMsgDRCreateAlphabeticStateList>(*this, sequence, key, forward, count, keyText,
                                                         context, reply);
}

int tPackageDataSearch::CreateAlphabeticCityList(uint32_t sequence, int16_t key, uint8_t forward,
                                                 int32_t count, const tString& keyText,
                                                 const tResourceID& state, tMailAddress reply) {
  return PostAlphabetic<tMsgDRCreateAlphabeticCityList>(*this, sequence, key, forward, count, keyText, state,
                                                        reply);
}

int tPackageDataSearch::FindAddress(int16_t key, int32_t number, const tTextPairKey& road,
                                    const tNameKey& places, const tString& areaText, tMailAddress reply) {
  return PostNew<tMsgDRFindAddress>(*this, [&](tMsgDRFindAddress& m) {
    m.key = key;
    m.number = number;
    m.road = road;
    m.places = places;
    m.areaText = areaText;
    m.replyAddress = reply;
  });
}

// The highway is named by library and index together, the same pair that tExitHighwayEntry holds,
// since an index alone would not say in which library to look.
int tPackageDataSearch::GetAlphabeticExitHighwayList(int16_t key, int32_t library, int32_t highway,
                                                     int16_t length, int16_t centrePosition,
                                                     tMailAddress reply) {
  return PostNew<tMsgDR_GetAlphabeticExitHighwayList>(*this, [&](tMsgDR_GetAlphabeticExitHighwayList& m) {
    m.key = key;
    m.library = library;
    m.highway = highway;
    m.length = length;
    m.centrePosition = centrePosition;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::GetExitInformation(int16_t key, const tExitLocation& exit, tMailAddress reply) {
  return PostNew<tMsgDRGetExitInformation>(*this, [&](tMsgDRGetExitInformation& m) {
    m.key = key;
    m.exit = exit;
    m.replyAddress = reply;
  });
}

// The posted form of the question: the answer comes later, to the reply address.
// FindNearestExitHighway calls its lookup directly and has the answer on return.
int tPackageDataSearch::GetNearestExitHighway(int16_t key, const tMercatorPoint& position,
                                              tMailAddress reply) {
  return PostNew<tMsgDR_GetNearestExitHighway>(*this, [&](tMsgDR_GetNearestExitHighway& m) {
    m.key = key;
    m.position = position;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::GetFirstAlphabeticExitHighwayIndex(int16_t key, tMailAddress reply) {
  return PostNew<tMsgDR_GetFirstAlphabeticExitHighwayIndex>(
      *this, [&](tMsgDR_GetFirstAlphabeticExitHighwayIndex& m) {
        m.key = key;
        m.replyAddress = reply;
      });
}

int tPackageDataSearch::GetExitFromMapFeature(int16_t key, const tResourceID& feature, tMailAddress reply) {
  return PostNew<tMsgDRGetExitFromMapFeature>(*this, [&](tMsgDRGetExitFromMapFeature& m) {
    m.key = key;
    m.feature = feature;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::SaveNamedUserData(int16_t sections, int16_t device, const tString& fileName,
                                          int32_t creationValue, int16_t fileVersion, tMailAddress reply) {
  return PostNew<tMsgDRSaveNamedUserData>(*this, [&](tMsgDRSaveNamedUserData& m) {
    m.sections = sections;
    m.device = device;
    m.fileName = fileName;
    m.creationValue = creationValue;
    m.fileVersion = fileVersion;
    m.replyAddress = reply;
  });
}

// The reply address stands before the file id here, whereas the other request methods take it
// last; mind the order when passing arguments.
int tPackageDataSearch::LoadNamedUserData(int16_t sections, int16_t device, const tString& fileName,
                                          tMailAddress reply, int32_t fileId) {
  return PostNew<tMsgDRLoadNamedUserData>(*this, [&](tMsgDRLoadNamedUserData& m) {
    m.sections = sections;
    m.device = device;
    m.fileName = fileName;
    m.fileId = fileId;
    m.replyAddress = reply;
  });
}

// Sets no key, only a sequence number, as the tide and current requests do.
int tPackageDataSearch::GetAlphabeticSearchListAlpha(uint32_t sequence, int32_t listIndex,
                                                     const tString& category, const tString& subcategory,
                                                     uint8_t subcategoryFlag, const tString& keyText,
                                                     uint16_t length, uint16_t before, tMailAddress reply) {
  return PostNew<tMsgDRGetAlphabeticSearchListAlpha>(*this, [&](tMsgDRGetAlphabeticSearchListAlpha& m) {
    m.sequenceNumber = sequence;
    m.listIndex = listIndex;
    m.category = category;
    m.subcategory = subcategory;
    m.subcategoryFlag = subcategoryFlag;
    m.keyText = keyText;
    m.length = length;
    m.before = before;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::GetTideInformation(const tResourceID& station, int32_t time, int16_t value,
                                           uint16_t sequence, tMailAddress reply) {
  return PostStation<tMsgDRGetTideInformation>(*this, station, time, value, sequence, reply);
}

int tPackageDataSearch::GetCurrentInformation(const tResourceID& station, int32_t time, int16_t value,
                                              uint16_t sequence, tMailAddress reply) {
  return PostStation<tMsgDRGetCurrentInformation>(*this, station, time, value, sequence, reply);
}

// In place of NearestSearch's name and nameFlag there is one filter text, to be found within a
// feature's name, and a radiusCap, for which NearestSearch has no field.
int tPackageDataSearch::AlphaNearestSearch(uint32_t sequence, int16_t key, int32_t listIndex,
                                           const tString& category, const tString& subcategory,
                                           uint8_t subcategoryFlag, const tString& filter,
                                           const tLatLon& position, int16_t maximumCount, int32_t radiusCap,
                                           tMailAddress reply) {
  return PostNew<tMsgDRAlphaNearestSearch>(*this, [&](tMsgDRAlphaNearestSearch& m) {
    m.sequenceNumber = sequence;
    m.key = key;
    m.listIndex = listIndex;
    m.category = category;
    m.subcategory = subcategory;
    m.subcategoryFlag = subcategoryFlag;
    m.filter = filter;
    m.position = position;
    m.maximumCount = maximumCount;
    m.radiusCap = radiusCap;
    m.replyAddress = reply;
  });
}

int tPackageDataSearch::SortWaypointList(int16_t key, const tRef<tWaypointListItem>& entries, int16_t count,
                                         int16_t filled, uint8_t byName, tMailAddress reply) {
  return PostNew<tMsgDRSortWaypointList>(*this, [&](tMsgDRSortWaypointList& m) {
    m.key = key;
    m.entries = entries;
    m.count = count;
    m.filled = filled;
    m.byName = byName;
    m.replyAddress = reply;
  });
}

// The cancels act at once on the caller's thread instead of going through the mailbox, where a
// message could wait behind the very search it is meant to end.
void tPackageDataSearch::CancelSelection() { CancelSelections(); }
// A cancelled nearest search posts no final list, so the requester must not wait for one.
void tPackageDataSearch::CancelNearestSearch() { NearestSearchCancelMark.Cancel(); }
void tPackageDataSearch::CancelNearestTidesCurrentsSearch() { TidesCurrentsSearchCancelMark.Cancel(); }
void tPackageDataSearch::CancelAlphabeticSearchList() { AlphabeticSearchListCancelMark.Cancel(); }
// Cities and roads have a mark each, so that cancelling one match leaves a running search for the
// other alone.
void tPackageDataSearch::CancelFindMatchingCities() { MatchingCitiesCancelMark.Cancel(); }
void tPackageDataSearch::CancelFindMatchingRoads() { MatchingRoadsCancelMark.Cancel(); }
void tPackageDataSearch::CancelAlphabeticRoadList() { AlphabeticRoadListCancelMark.Cancel(); }
void tPackageDataSearch::CancelAlphabeticStateList() { AlphabeticStateListCancelMark.Cancel(); }
void tPackageDataSearch::CancelAlphabeticCityList() { AlphabeticCityListCancelMark.Cancel(); }

// Relaxed order does for a number that stands by itself: the store is atomic but makes no earlier
// write of this thread visible to the reader. Data published along with it would need release and
// acquire.
void tPackageDataSearch::SetTideRequestSequence(uint16_t sequence) {
  TideRequestSequence.store(sequence, std::memory_order_relaxed);
}

void tPackageDataSearch::SetCurrentRequestSequence(uint16_t sequence) {
  CurrentRequestSequence.store(sequence, std::memory_order_relaxed);
}

// The list is changed only when the object is read with result 0 and holds at least 2 bytes;
// otherwise it keeps what the caller passed in. Pass an empty list to get an empty one when
// nothing is stored.
void tPackageDataSearch::LoadRecentPlaces(tRecentPlaceList& list) {
  tPackedOptions record;
  int32_t id = kRecentPlacesRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, record) != 0 || record.Size() < 2) return;
  ReadRecentPlaces(record, list);
}

// Writes the given list as the complete record instead of merging it with the stored one. A place
// that was stored after the list was loaded is lost, so a change belongs in one load, change and
// save under a tRecentPlacesCycle.
void tPackageDataSearch::SaveRecentPlaces(const tRecentPlaceList& list) {
  tPackedOptions record;
  WriteRecentPlaces(record, list);
  int32_t id = kRecentPlacesRecord;
  tInterfaceDataStorage().WriteObject(id, 0, record);
}

// Changes the list in memory only; SaveRecentPlaces makes the change last. The :: in the call is
// needed: without it the name would find this member, which takes the same arguments, and the call
// would recurse without end.
void tPackageDataSearch::AddRecentPlace(tRecentPlaceList& list, const tMercatorPoint& position,
                                        const tString& name) {
  ::AddRecentPlace(list, position, name);
}

void tPackageDataSearch::RemoveRecentPlace(tRecentPlaceList& list, const tMercatorPoint& position,
                                           const tString& name) {
  ::RemoveRecentPlace(list, position, name);
}

void tPackageDataSearch::AddRecentPlaceToStore(const tMercatorPoint& position, const tString& name) {
  // Made before the load and destroyed after the save, so the cycle spans the whole read, change
  // and write. Made any later, the load would fall outside it and the save could put back an
  // outdated list.
  tRecentPlacesCycle cycle;
  tRecentPlaceList list;
  LoadRecentPlaces(list);
  AddRecentPlace(list, position, name);
  SaveRecentPlaces(list);
}

void tPackageDataSearch::RemoveRecentPlaceFromStore(const tMercatorPoint& position, const tString& name) {
  // Removal needs the same span as adding, since it too writes back the complete list it loaded.
  tRecentPlacesCycle cycle;
  tRecentPlaceList list;
  LoadRecentPlaces(list);
  RemoveRecentPlace(list, position, name);
  SaveRecentPlaces(list);
}

// Counts the routes that use the waypoint, not the legs, and gives the slot of the first such
// route met. As the walk goes from the last position down, that is the one at the highest
// position: with the waypoint in the routes at positions 0 and 2 of three, count is 2 and route is
// the slot at position 2. The result is always 0, so a count of 0 with route -1 is the sign that
// no route was found to use it.
int32_t tPackageDataSearch::CountRoutesUsingWaypoint(int32_t slot, int16_t& count, int16_t& route) {
  count = 0;
  route = -1;
  tInterfaceDataStorage storage;
  int16_t routes = 0;
  storage.GetRouteCount(routes);
  for (int32_t position = routes - 1; position >= 0; --position) {
    int16_t routeSlot = -1;
    if (storage.GetRouteSlot(position, routeSlot) != 0) continue;
    int16_t legs = 0;
    storage.GetRouteLegCount(routeSlot, legs);
    for (int32_t leg = legs - 1; leg >= 0; --leg) {
      int16_t used = -1;
      // A leg that cannot be read is treated like one with another waypoint, so it never adds to
      // the count.
      if (storage.GetRouteLeg(routeSlot, leg, used) != 0 || used != slot) continue;
      ++count;
      if (route == -1) route = routeSlot;
      // One match is enough: going on would count a route twice if it passes the waypoint twice.
      break;
    }
  }
  return 0;
}

// Runs the lookup on the caller's thread and answers through feature; no message is posted. After
// a failure the id is cleared, so that nothing the lookup may have written is taken for a match.
int32_t tPackageDataSearch::FindFeatureName(const tMercatorPoint& position, const tString& name,
                                            tResourceID& feature) {
  const int32_t result = ::FindFeatureName(position, name, feature);
  if (result != 0) feature = tResourceID();
  return result;
}

int32_t tPackageDataSearch::CountRoadNames(int32_t& count) {
  const int32_t result = ::CountRoadNames(count);
  // A failed count and a true count of none both give 0; only the result tells them apart.
  if (result != 0) count = 0;
  return result;
}

int32_t tPackageDataSearch::GetAlphabeticRoadNamePosition(const tRoadNameEntry& entry, int32_t& position) {
  const int32_t result = ::GetAlphabeticRoadNamePosition(entry.Library, entry.Entry, position);
  if (result != 0) position = 0;
  return result;
}

// On failure entry is emptied rather than left at current. A caller that wants to stay where it
// was must keep current in another variable: with the same object passed for both, the reset would
// wipe the starting point too.
int32_t tPackageDataSearch::StepRoadNameSearchChar(int32_t forward, const tRoadNameEntry& current,
                                                   int32_t cursor, tRoadNameEntry& entry) {
  const int32_t result = ::StepRoadNameSearchChar(forward, current, cursor, entry);
  if (result != 0) entry = {};
  return result;
}

int32_t tPackageDataSearch::FindRoadNameByPair(const tTextPairKey& road, tRoadNameEntry& entry) {
  const int32_t result = ::FindRoadNameByPair(road, entry);
  if (result != 0) entry = {};
  return result;
}

// Takes the text by value so that it can be moved on. Entry comes back as the free function leaves
// it, whatever the result; there is no reset here as in FindRoadNameByPair.
int32_t tPackageDataSearch::FindRoadNameByText(tString text, tRoadNameEntry& entry) {
  return ::FindRoadNameByText(std::move(text), entry);
}

namespace {

// The empty states of the failed queries.
template <class tWindow>
void EmptyWindow(tWindow& list, int16_t& count, int16_t& centre) {
  // The three outputs belong together: a count or centre left over from before would point into a
  // list that is now empty.
  list = tWindow();
  count = 0;
  centre = 0;
}

// The lookup stands as the first argument, so it has run and written its output before this body
// starts; entry is a reference to that same output, and the reset reaches the caller's variable.
// tEntry() gives 0 for an int32_t, so the one template serves counts and positions as well as
// records.
template <class tEntry>
int32_t EmptiedOnFailure(int32_t result, tEntry& entry) {
  if (result != 0) entry = tEntry();
  return result;
}

}  // namespace

int32_t tPackageDataSearch::FindFirstAlphabeticRoadName(tRoadNameEntry& entry) {
  return EmptiedOnFailure(::FindFirstAlphabeticRoadName(entry), entry);
}

// The window is asked for around one entry, named by its library and index. Since three outputs
// are to be reset together, the result is kept and EmptyWindow used in place of EmptiedOnFailure,
// which handles one.
int32_t tPackageDataSearch::BuildAlphabeticRoadNameList(const tRoadNameEntry& centre, int32_t length,
                                                        int32_t centrePosition, tTextPairWindow& list,
                                                        int16_t& count, int16_t& outCentre) {
  const int32_t result = ::BuildAlphabeticRoadNameList(centre.Library, centre.Entry, length, centrePosition,
                                                       list, count, outCentre);
  if (result != 0) EmptyWindow(list, count, outCentre);
  return result;
}

int32_t tPackageDataSearch::CountNamedRecords(int32_t& count) {
  return EmptiedOnFailure(::CountNamedRecords(count), count);
}

int32_t tPackageDataSearch::FindFirstAlphabeticNamedRecord(tNamedRecordEntry& entry) {
  return EmptiedOnFailure(::FindFirstAlphabeticNamedRecord(entry), entry);
}

int32_t tPackageDataSearch::GetAlphabeticNamedRecordPosition(const tNamedRecordEntry& entry,
                                                             int32_t& position) {
  return EmptiedOnFailure(::GetAlphabeticNamedRecordPosition(entry.Library, entry.Record, position),
                          position);
}

int32_t tPackageDataSearch::StepNamedRecordSearchChar(int32_t forward, const tNamedRecordEntry& current,
                                                      int32_t cursor, tNamedRecordEntry& entry) {
  return EmptiedOnFailure(::StepNamedRecordSearchChar(forward, current, cursor, entry), entry);
}

// Takes the same course as BuildAlphabeticRoadNameList, with a tNameKeyWindow; EmptyWindow is a
// template so that both window types can use it.
int32_t tPackageDataSearch::BuildAlphabeticNamedRecordList(const tNamedRecordEntry& centre, int32_t length,
                                                           int32_t centrePosition, tNameKeyWindow& list,
                                                           int16_t& count, int16_t& outCentre) {
  const int32_t result = ::BuildAlphabeticNamedRecordList(centre.Library, centre.Record, length,
                                                          centrePosition, list, count, outCentre);
  if (result != 0) EmptyWindow(list, count, outCentre);
  return result;
}

int32_t tPackageDataSearch::FindNamedRecordByText(const tNameKey& text, tNamedRecordEntry& entry) {
  return EmptiedOnFailure(::FindNamedRecordByText(text, entry), entry);
}

int32_t tPackageDataSearch::CountExitHighways(int32_t& count) {
  return EmptiedOnFailure(::CountExitHighways(count), count);
}

int32_t tPackageDataSearch::FindFirstAlphabeticExitHighway(tExitHighwayEntry& entry) {
  return EmptiedOnFailure(::FindFirstAlphabeticExitHighway(entry), entry);
}

int32_t tPackageDataSearch::GetAlphabeticExitHighwayPosition(const tExitHighwayEntry& entry,
                                                             int32_t& position) {
  return EmptiedOnFailure(::GetAlphabeticExitHighwayPosition(entry.Library, entry.Highway, position),
                          position);
}

// On a non-zero result entry does not fall back to current, so the caller decides whether to stay
// there.
int32_t tPackageDataSearch::StepExitHighwaySearchChar(int32_t forward, const tExitHighwayEntry& current,
                                                      int32_t cursor, tExitHighwayEntry& entry) {
  return EmptiedOnFailure(::StepExitHighwaySearchChar(forward, current, cursor, entry), entry);
}

int32_t tPackageDataSearch::BuildAlphabeticExitHighwayList(const tExitHighwayEntry& centre, int32_t length,
                                                           int32_t centrePosition, tTextPairWindow& list,
                                                           int16_t& count, int16_t& outCentre) {
  const int32_t result = ::BuildAlphabeticExitHighwayList(centre.Library, centre.Highway, length,
                                                          centrePosition, list, count, outCentre);
  if (result != 0) EmptyWindow(list, count, outCentre);
  return result;
}

int32_t tPackageDataSearch::FindExitHighwayByName(const tTextPairKey& highway, tExitHighwayEntry& entry) {
  return EmptiedOnFailure(::FindExitHighwayByName(highway, entry), entry);
}

// The answer is a name key, not a library and index; FindExitHighwayByName turns such a key into
// an entry, and FindNearestExitOnHighway takes it as it is.
int32_t tPackageDataSearch::FindNearestExitHighway(const tMercatorPoint& position, tTextPairKey& highway) {
  return EmptiedOnFailure(::FindNearestExitHighway(position, highway), highway);
}

// Answers in five outputs, which are reset together on failure, so that texts from an earlier exit
// cannot be shown with an empty location. The result is kept in a variable because
// EmptiedOnFailure resets a single output.
int32_t tPackageDataSearch::FindNearestExitOnHighway(const tMercatorPoint& position, bool headingKnown,
                                                     double heading, const tTextPairKey& highway,
                                                     tExitLocation& exit, tString& number, tString& text,
                                                     tString& mileMarker, uint8_t& direction) {
  const int32_t result = ::FindNearestExitOnHighway(position, headingKnown, heading, highway, exit, number,
                                                    text, mileMarker, direction);
  if (result != 0) {
    exit = tExitLocation();
    number = text = mileMarker = tString();
    direction = 0;
  }
  return result;
}

int32_t tPackageDataSearch::ListHighwayExits(const tTextPairKey& highway,
                                             tResultList<tThreeTextItem, int32_t>& list) {
  return EmptiedOnFailure(::ListHighwayExits(highway, list), list);
}

// Only the list is reset on failure; centre and total keep what the free function left in them, so
// read them after a zero result only.
int32_t tPackageDataSearch::BuildHighwayExitWindow(const tExitLocation& exit, int16_t before, int16_t after,
                                                   tResultList<tThreeTextItem, int32_t>& list,
                                                   int16_t& centre, int32_t& total) {
  return EmptiedOnFailure(::BuildHighwayExitWindow(exit, before, after, list, centre, total), list);
}

// Hands everything through: no output is reset here, so on a non-zero result outCount, out and
// moved are as the free function left them. It runs on the caller's thread, unlike
// GetAlphabeticSearchListAlpha, which is posted.
int32_t tPackageDataSearch::ScrollAlphabeticSearchList(int32_t listIndex, const tString& category,
                                                       const tString& subcategory, bool subcategoryFlag,
                                                       int16_t count, const tRef<tAlphaSearchItem>& current,
                                                       int16_t shift, int16_t& outCount,
                                                       tRef<tAlphaSearchItem>& out, int16_t& moved) {
  return ::ScrollAlphabeticSearchList(listIndex, category, subcategory, subcategoryFlag, count, current,
                                      shift, outCount, out, moved);
}

// Cancels the selections and the searches for nearest features, for tide and current stations and
// for the alphabetic search list. The marks for matching cities and roads and for the alphabetic
// road, state and city lists are not set here; those have cancels of their own.
void CancelAllSearches() {
  CancelSelections();
  TidesCurrentsSearchCancelMark.Cancel();
  NearestSearchCancelMark.Cancel();
  AlphabeticSearchListCancelMark.Cancel();
  // Lookups after this start without the features cached before.
  EmptyFeatureLookupCache();
}
