/*
 * Runs the searches asked for by package 5 messages and sends back what they find. The task
 * function hands the package loop a dispatch function, which looks up a handler by message number
 * in a table built at compile time. A handler reads its request, calls the search and either posts
 * the reply itself or leaves the answer to the service it calls, which gets the reply address.
 * Because the handlers run one after another on this task, a long search holds up the requests
 * behind it.
 */
#include "search/DataSearchTask.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

#include "kernel/MailboxTable.h"
#include "kernel/PackageTask.h"
#include "kernel/Trace.h"
#include "search/AddressSearch.h"
#include "search/AlphabeticSearchList.h"
#include "search/CancelState.h"
#include "search/CursorSelection.h"
#include "search/DataSearchMessages.h"
#include "search/HighwayExits.h"
#include "search/NearestSearch.h"
#include "search/RouteFromTrail.h"
#include "search/RouteLengths.h"
#include "search/StationInformation.h"
#include "search/StreetIndex.h"
#include "search/WaypointSorting.h"
#include "userdata/UserDataFiles.h"

namespace {

constexpr int32_t kReplyWait = 1000;
// One more than the highest request number, 105. The table is filled at compile time, so a row
// with a larger number stops the build instead of writing past the end.
constexpr int32_t kFirstTableSlots = 106;
// Covers the 27 numbers from kFirstCertifiedNumber on.
constexpr int32_t kSecondTableSlots = 27;

using tHandler = void (*)(const tMessageRef& message);

// A reply that cannot be allocated is traced and dropped: its requester
// then hears nothing, as from a cancelled search.
template <class tReply, class tFill, class... tArgs>
void PostReply(tMailAddress to, tFill fill, tArgs... args) {
  // The arguments go to the reply's constructor, in most cases just the key.
  tRef<tReply> reply = tRef<tReply>::New(args...);
  if (!reply) {
    DebugPrint("DataSearch: no memory for a reply; dropped");
    return;
  }
  // The fill runs before this function returns, so the callers' lambdas may capture their locals
  // by reference. It must also come before the send, after which the reply belongs to the
  // receiver.
  fill(*reply);
  // Moving the handle leaves this task without a reference to the reply, so nothing may touch it
  // from here on.
  MailboxTable.Send(to, tMessageRef(std::move(reply)), kReplyWait);
}

// The caller must name the class that belongs to the message's number; the table's pairing of
// number and handler takes care of that. The reference lasts no longer than the message, which the
// handler's argument keeps alive.
template <class tRequest>
const tRequest& Request(const tMessageRef& message) {
  return *MessageAs<tRequest>(message);
}

// Deduces the number, so one function serves the four selections with the shared form. The values
// are matched to the query's fields by position: window, cursor, view, radius.
template <int16_t Number>
tCursorQuery QueryOf(const tMsgDRFindSelected<Number>& request) {
  return tCursorQuery{request.windowIndex, request.cursor, request.view, request.radius};
}

// Here the search runs inside the fill, after the reply was allocated, so without memory the
// search is not run at all. The other selections search first.
void HandleMapFeatureSelection(const tMessageRef& message) {
  const auto& request = Request<tMsgDRFindSelectedMapFeature>(message);
  PostReply<tMsgDRMapFeatureSelected>(
      request.replyAddress, [&](tMsgDRMapFeatureSelected& reply) { FindSelectedMapFeature(request, reply); },
      request.key);
}

// A route point, or a waypoint some route uses, is told as a route
// selection first; the waypoint answer always follows.
void HandleWaypointSelection(const tMessageRef& message) {
  const auto& request = Request<tMsgDRFindSelectedWaypoint>(message);
  const tWaypointHit hit = FindSelectedWaypoint(QueryOf(request));
  // Also true for a waypoint that no route point matched; the route reply then goes out with found
  // 0 and the route point at -1.
  if (hit.RouteReplyDue())
    PostReply<tMsgDRRouteSelected>(
        request.replyAddress,
        [&](tMsgDRRouteSelected& reply) {
          reply.found = hit.RoutePointFound ? 1 : 0;
          reply.route = hit.Route;
          reply.waypoint = hit.RoutePoint;
          reply.byLine = 0;
        },
        request.key);
  // Sent even when nothing was hit, with found 0, so the requester can take it as the end of the
  // selection. Both replies carry the same key and are told apart by their number.
  PostReply<tMsgDRWaypointSelected>(
      request.replyAddress,
      [&](tMsgDRWaypointSelected& reply) {
        reply.found = hit.WaypointFound ? 1 : 0;
        reply.waypoint = hit.Waypoint;
      },
      request.key);
}

void HandleRouteSelection(const tMessageRef& message) {
  const auto& request = Request<tMsgDRFindSelectedRoute>(message);
  const tLineHit hit = FindSelectedRoute(QueryOf(request));
  PostReply<tMsgDRRouteSelected>(
      request.replyAddress,
      [&](tMsgDRRouteSelected& reply) {
        reply.found = hit.Found ? 1 : 0;
        // The slot is passed on only with a hit, so the requester gets -1 otherwise, whatever the
        // search left in it.
        reply.route = hit.Found ? hit.Slot : int16_t(-1);
        reply.waypoint = -1;
        // Marks the answer as a hit test on lines, in contrast to the route reply of the waypoint
        // selection.
        reply.byLine = 1;
      },
      request.key);
}

void HandleIconSelection(const tMessageRef& message) {
  const auto& request = Request<tMsgDRFindSelectedIcon>(message);
  const tIconHit hit = FindSelectedIcon(QueryOf(request));
  PostReply<tMsgDRIconSelected>(
      request.replyAddress,
      [&](tMsgDRIconSelected& reply) {
        reply.found = hit.Found ? 1 : 0;
        // Without a hit this is 0, which is a valid index too, so the requester has to look at
        // found.
        reply.icon = hit.Found ? hit.Icon : int16_t(0);
      },
      request.key);
}

void HandleTrailSelection(const tMessageRef& message) {
  const auto& request = Request<tMsgDRFindSelectedTrail>(message);
  const tLineHit hit = FindSelectedTrail(QueryOf(request));
  PostReply<tMsgDRTrailSelected>(
      request.replyAddress,
      [&](tMsgDRTrailSelected& reply) {
        reply.found = hit.Found ? 1 : 0;
        reply.trail = hit.Found ? hit.Slot : int16_t(0);
        // Without a hit the reply keeps the point it was built with.
        if (hit.Found) reply.point = hit.Point;
      },
      request.key);
}

// A route or leg that cannot be read is not answered: its requester must
// not wait for it.
void HandleTotalRouteDistance(const tMessageRef& message) {
  const auto& request = Request<tMsgDRCalculateTotalRouteDistance>(message);
  double length = 0.0;
  // The search reports failure by its result and not by a special length, so a route of length 0
  // is still answered.
  if (!TotalRouteLength(request.route, length)) return;
  PostReply<tMsgDRTotalRouteDistance>(
      request.replyAddress,
      [&](tMsgDRTotalRouteDistance& reply) {
        reply.length = length;
        // Echoed so that the requester can tell which route the length belongs to, even if it
        // asked for several under one key.
        reply.route = request.route;
      },
      request.key);
}

void HandleRouteLegLength(const tMessageRef& message) {
  const auto& request = Request<tMsgDRCalculateRouteLegLength>(message);
  double length = 0.0;
  if (!RouteLegLength(request.route, request.leg, length)) return;
  PostReply<tMsgDRRouteLegLength>(
      request.replyAddress, [&](tMsgDRRouteLegLength& reply) { reply.length = length; }, request.key);
}

// The user-data services answer with their own progress and done messages.
void HandleSaveUserData(const tMessageRef& message) {
  const auto& request = Request<tMsgDRSaveUserData>(message);
  SaveDefaultUserDataFile(request.sections, request.device, request.creationValue, request.replyAddress);
}

void HandleSaveNamedUserData(const tMessageRef& message) {
  const auto& request = Request<tMsgDRSaveNamedUserData>(message);
  // No reply is posted here: the service gets the address and reports there.
  SaveUserDataFile(request.sections, request.device, request.fileName, request.creationValue,
                   request.fileVersion, request.replyAddress);
}

void HandleLoadUserData(const tMessageRef& message) {
  const auto& request = Request<tMsgDRLoadUserData>(message);
  LoadDefaultUserDataFile(request.sections, request.device, request.replyAddress);
}

void HandleLoadNamedUserData(const tMessageRef& message) {
  const auto& request = Request<tMsgDRLoadNamedUserData>(message);
  // The file id comes last, after the reply address, unlike its place in the message.
  LoadUserDataFile(request.sections, request.device, request.fileName, request.replyAddress, request.fileId);
}

void HandleSendUserData(const tMessageRef& message) {
  const auto& request = Request<tMsgDRSendUserData>(message);
  // The request is read-only here, so the service gets a struct of its own; its handle still
  // reaches the sender's buffer, and no bytes are copied.
  tUserDataBuffer transfer = request.transfer;
  SendUserData(transfer, request.replyAddress);
}

void HandleReceivedUserData(const tMessageRef& message) {
  const auto& request = Request<tMsgDRReceivedUserData>(message);
  tUserDataBuffer transfer = request.transfer;
  ReceiveUserData(transfer, request.replyAddress);
}

// The searches take their request as it came.
template <class tRequest, void (*Search)(const tRequest&)>
void HandleSearch(const tMessageRef& message) {
  // The search is a template argument, so each instance is a plain function of the handler type
  // and can stand in the table without a wrapper written by hand. These searches post their own
  // replies.
  Search(Request<tRequest>(message));
}

// The array a request hands over: its elements, as many as were
// allocated; nothing for a handle that holds no arena array.
int32_t ArrayRoom(const tRef<tWaypointListItem>& entries) {
  // Tested before the block header is read, because a handle without a count has no such header to
  // read.
  if (!entries || HandleCountOf(entries.Get()) == 0) return 0;
  const int64_t elements = BlockHeaderOf(entries.Get())->elementCount;
  // A negative element count is taken as a single element. Larger counts are cut to the int32
  // range, so 3000000000 becomes 2147483647.
  return elements < 0 ? 1 : int32_t(std::min<int64_t>(elements, INT32_MAX));
}

void HandleTideInformation(const tMessageRef& message) {
  const auto& request = Request<tMsgDRGetTideInformation>(message);
  // A station request overtaken by a newer one is dropped before the prediction is worked out, and
  // gets no answer. Relaxed order is enough since nothing but the number itself is read; a request
  // overtaken just after this test still runs.
  if (IsStaleStationRequest(request.sequenceNumber, TideRequestSequence.load(std::memory_order_relaxed)))
    return;
  GetTideInformationService(request);
}

void HandleCurrentInformation(const tMessageRef& message) {
  const auto& request = Request<tMsgDRGetCurrentInformation>(message);
  // Currents have their own counter, so asking for a tide does not make a waiting current request
  // stale.
  if (IsStaleStationRequest(request.sequenceNumber, CurrentRequestSequence.load(std::memory_order_relaxed)))
    return;
  GetCurrentInformationService(request);
}

void HandleSortWaypointList(const tMessageRef& message) {
  const auto& request = Request<tMsgDRSortWaypointList>(message);
  // The sort gets the array's real size beside the count asked for, because the count comes from
  // the poster and could be larger than the array.
  const tWaypointSortCounts counts =
      SortWaypointList(request.entries.Get(), ArrayRoom(request.entries), request.count, request.byName != 0);
  // This reply's constructor takes no key, so the fill copies it. The handle copied with it is the
  // poster's own array, now sorted.
  PostReply<tMsgDRSortWaypointList>(request.replyAddress, [&](tMsgDRSortWaypointList& reply) {
    reply.key = request.key;
    reply.entries = request.entries;
    reply.count = counts.Scanned;
    reply.filled = counts.Filled;
    reply.byName = request.byName;
  });
}

// The route's points travel as one array; a trail without points gets a
// count of 0 and no array.
void HandleCreateRouteFromTrail(const tMessageRef& message) {
  const auto& request = Request<tMsgDRCreateRouteFromTrail>(message);
  const std::vector<tMercatorPoint> route = CreateRouteFromTrail(request.trail);
  tRef<tMercatorPoint> points;
  // An empty route skips the allocation and is still answered, while a failed allocation ends here
  // without a reply.
  if (!route.empty() && !points.Allocate(int32_t(route.size()))) {
    DebugPrint("DataSearch: no memory for a route from a trail; dropped");
    return;
  }
  for (size_t i = 0; i < route.size(); ++i) points[ptrdiff_t(i)] = route[i];
  PostReply<tMsgDRRouteCreatedFromTrail>(
      request.replyAddress,
      [&](tMsgDRRouteCreatedFromTrail& reply) {
        reply.points.Count = int16_t(route.size());
        // Copies the handle only; the local one lets go when the handler returns and the reply
        // keeps the array.
        reply.points.Items = points;
      },
      request.key);
}

struct tRow {
  int16_t Number;
  tHandler Handler;
};

// The order of the rows does not matter, as each names its number. Reply numbers have no row. If a
// number stood here twice, the later row would win.
constexpr tRow kRequestRows[] = {
    {kMsgDRFindSelectedMapFeature, &HandleMapFeatureSelection},
    {kMsgDRFindSelectedWaypoint, &HandleWaypointSelection},
    {kMsgDRFindSelectedRoute, &HandleRouteSelection},
    {kMsgDRFindSelectedIcon, &HandleIconSelection},
    {kMsgDRCalculateTotalRouteDistance, &HandleTotalRouteDistance},
    {kMsgDRCalculateRouteLegLength, &HandleRouteLegLength},
    {kMsgDRSaveUserData, &HandleSaveUserData},
    {kMsgDRReceivedUserData, &HandleReceivedUserData},
    {kMsgDRSendUserData, &HandleSendUserData},
    {kMsgDRLoadUserData, &HandleLoadUserData},
    {kMsgDRCreateRouteFromTrail, &HandleCreateRouteFromTrail},
    {kMsgDRNearestWaypointSearch, &HandleSearch<tMsgDRNearestWaypointSearch, NearestWaypointSearch>},
    {kMsgDRNearestSearch, &HandleSearch<tMsgDRNearestSearch, NearestSearch>},
    {kMsgDRNearestOrvaneTidesCurrentsSearch,
     &HandleSearch<tMsgDRNearestOrvaneTidesCurrentsSearch, NearestOrvaneTidesCurrentsSearch>},
    {kMsgDRCreateIntersectionList, &HandleSearch<tMsgDRCreateIntersectionList, CreateIntersectionList>},
    {kMsgDRCreateRoadList, &HandleSearch<tMsgDRCreateRoadList, CreateRoadList>},
    {kMsgDRFindMatchingStates, &HandleSearch<tMsgDRFindMatchingStates, FindMatchingStates>},
    {kMsgDRFindMatchingCities, &HandleSearch<tMsgDRFindMatchingCities, FindMatchingCities>},
    {kMsgDRFindMatchingRoads, &HandleSearch<tMsgDRFindMatchingRoads, FindMatchingRoads>},
    {kMsgDRCreateAlphabeticRoadList, &HandleSearch<tMsgDRCreateAlphabeticRoadList, CreateAlphabeticRoadList>},
    {kMsgDRCreateAlphabeticStateList,
     &HandleSearch<tMsgDRCreateAlphabeticStateList, CreateAlphabeticStateList>},
    {kMsgDRCreateAlphabeticCityList, &HandleSearch<tMsgDRCreateAlphabeticCityList, CreateAlphabeticCityList>},
    {kMsgDRFindAddress, &HandleSearch<tMsgDRFindAddress, FindAddress>},
    {kMsgDR_GetAlphabeticExitHighwayList,
     &HandleSearch<tMsgDR_GetAlphabeticExitHighwayList, GetAlphabeticExitHighwayList>},
    {kMsgDRGetExitInformation, &HandleSearch<tMsgDRGetExitInformation, GetExitInformation>},
    {kMsgDR_GetNearestExitHighway, &HandleSearch<tMsgDR_GetNearestExitHighway, GetNearestExitHighway>},
    {kMsgDR_GetFirstAlphabeticExitHighwayIndex,
     &HandleSearch<tMsgDR_GetFirstAlphabeticExitHighwayIndex, GetFirstAlphabeticExitHighwayIndex>},
    {kMsgDRGetExitFromMapFeature, &HandleSearch<tMsgDRGetExitFromMapFeature, FindExitFromMapFeature>},
    {kMsgDRSaveNamedUserData, &HandleSaveNamedUserData},
    {kMsgDRLoadNamedUserData, &HandleLoadNamedUserData},
    {kMsgDRGetAlphabeticSearchListAlpha,
     &HandleSearch<tMsgDRGetAlphabeticSearchListAlpha, GetAlphabeticSearchListAlpha>},
    {kMsgDRGetTideInformation, &HandleTideInformation},
    {kMsgDRGetCurrentInformation, &HandleCurrentInformation},
    {kMsgDRFindSelectedTrail, &HandleTrailSelection},
    {kMsgDRAlphaNearestSearch, &HandleSearch<tMsgDRAlphaNearestSearch, AlphaNearestSearch>},
    {kMsgDRSortWaypointList, &HandleSortWaypointList},
};
// Makes adding or removing a row a deliberate step: the number here has to change with it. A
// number listed twice is not noticed.
static_assert(std::size(kRequestRows) == 36);

// The braces set all slots to null, which the dispatcher takes as having no handler.
struct tRequestTable {
  std::array<tHandler, kFirstTableSlots> First{};
  std::array<tHandler, kSecondTableSlots> Second{};  // no certified requests
};

constexpr tRequestTable BuildRequestTable() {
  tRequestTable table;
  // Turns the rows into a direct index, so that row 105 lands in slot 105 and a dispatch needs no
  // search.
  for (const tRow& row : kRequestRows) table.First[size_t(row.Number)] = row.Handler;
  return table;
}
constexpr tRequestTable DataSearchRequestTable = BuildRequestTable();

}  // namespace

void DispatchDataSearchRequest(const tMessageRef& message) {
  // Must come first: the number means something only within its own package.
  if (!message || message->packageId != kDataSearchPackage) return;
  const int16_t number = message->number;
  tHandler handler = nullptr;
  // Number 105 takes the last slot of the first table, while 106 is left to the second test. The
  // lower bounds keep a negative number from becoming a huge index in the cast.
  if (number >= 0 && number < kFirstTableSlots)
    handler = DataSearchRequestTable.First[size_t(number)];
  else if (number >= kFirstCertifiedNumber && number < kFirstCertifiedNumber + kSecondTableSlots)
    handler = DataSearchRequestTable.Second[size_t(number - kFirstCertifiedNumber)];
  // Numbers in a gap, reply numbers and those of the still empty second table end here without a
  // trace or an answer.
  if (handler != nullptr) handler(message);
}

// The task's entry function; its argument is not used. Only the package and the dispatch function
// are set, and the loop's other steps keep their defaults.
void DataSearchTask(void*) {
  tPackageTaskSteps steps;
  steps.PackageId = kDataSearchPackage;
  steps.Handle = &DispatchDataSearchRequest;
  RunPackageTask(steps);
}
