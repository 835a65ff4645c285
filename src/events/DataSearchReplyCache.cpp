/*
 * Sends searches to the data search and keeps the latest answer of each kind for the event
 * generator. A request stamps its record with a fresh key and marks it pending; OnReply later
 * matches the answer by that key, stores it and yields an event number, which is announced after
 * the lock is released. Tide and current requests use sequence numbers instead, and user data
 * transfers are not matched at all. Requests and replies both take the owner's lock, so a record
 * is complete before its answer can be handled.
 */
#include "events/DataSearchReplyCache.h"

#include "events/EventGenerator.h"
#include "kernel/Time.h"
#include "plotter/MapSettings.h"
#include "search/PackageDataSearch.h"

namespace {

// Zero is not among these numbers: the reply handlers return it when there is no event to
// announce.
enum : int32_t {
  kEventMapFeature = 19,
  kEventWaypoint = 20,
  kEventRoute = 21,
  kEventTrail = 22,
  kEventNearest = 26,
  kEventNearestTidesCurrents = 27,
  kEventRouteFromTrail = 28,
  kEventLoadProgress = 42,
  kEventLoadDone = 43,
  kEventSaveProgress = 44,
  kEventSaveDone = 45,
  kEventTotalDistance = 48,
  kEventTide = 52,
  kEventCurrent = 53,
  kEventSorted = 81,
};

// A feature of this kind is a highway exit: its exit is looked up first.
constexpr int32_t kHighwayExitKind = 8;
// The alphabetic nearest search reaches at most this far (30 statute miles,
// in nautical miles) and lists at most this many.
constexpr int32_t kAlphaRadiusCap = 26;
constexpr int16_t kAlphaMaximumCount = 1000;

bool ValidSlot(int16_t slot) { return slot >= 0 && slot < kSearchWindowSlots; }

// A reply matches a record that is pending with the reply's key.
bool Matches(const tReplyRecord& record, int16_t key) { return record.Pending && record.Key == key; }

// Once pending is off, a repeated reply with the same key no longer matches. Searches that answer
// several times pass keepPending to stay open for the next reply.
void Answer(tReplyRecord& record, bool keepPending = false) {
  record.Pending = keepPending;
  record.Answered = true;
}

}  // namespace

// Requests pass this address along as the place for their answer, so it has to be set before the
// first search is sent.
void tDataSearchReplyCache::SetReplyAddress(tMailAddress address) {
  tLockScope lock(owner_.Lock);
  address_ = address;
}

// Instances whose settings cannot be read are skipped; for the others only the mode changes and
// the remaining fields are written back as read.
void tDataSearchReplyCache::ResetChartViewModes() {
  for (int32_t instance = 0; instance < kChartViewInstances; ++instance) {
    tMapSettings settings;
    if (!GetMapSettings(instance, settings)) continue;
    settings.mode = 0;
    PutMapSettings(instance, settings);
  }
}

// Expects the caller to hold the lock. All windows of one kind draw from the same counter, so two
// slots do not share a recent key, and a new search in a slot makes the previous one's answer
// stale: if slot 0 holds key 5, slot 1 gets 6 and a repeat in slot 0 gets 7, a late reply with key
// 5 matches no record. An invalid slot gives -1 and leaves the counter alone.
template <class tRecord>
int16_t tDataSearchReplyCache::NextWindowKey(tRecord (&records)[kSearchWindowSlots], int16_t& counter,
                                             int16_t slot) {
  if (!ValidSlot(slot)) return -1;
  const int16_t key = ++counter;
  records[slot].Key = key;
  records[slot].Pending = true;
  return key;
}

// For kinds with a single record the key counts up in the record itself, so only the latest
// request can be answered. The lock must be held.
int16_t tDataSearchReplyCache::NextSingleKey(tReplyRecord& record) {
  ++record.Key;
  record.Pending = true;
  return record.Key;
}

// The key is stored before the request is sent, and the lock is kept until after it, so even an
// immediate reply finds the record ready. False means a bad slot or a request the mail system did
// not accept.
bool tDataSearchReplyCache::FindSelectedMapFeature(int16_t slot, const tSelectionQuery& q) {
  tLockScope lock(owner_.Lock);
  const int16_t key = NextWindowKey(MapFeature, mapFeatureCounter_, slot);
  if (key < 0) return false;
  return tPackageDataSearch().FindSelectedMapFeature(key, q.WindowIndex, q.Cursor, q.View, q.OffsetX,
                                                     q.OffsetY, q.Radius, q.SecondRadius,
                                                     address_) == kMailOk;
}

// The key given here can also bring a route: OnRoute accepts a route reply that carries the slot's
// pending waypoint key.
bool tDataSearchReplyCache::FindSelectedWaypoint(int16_t slot, const tSelectionQuery& q) {
  tLockScope lock(owner_.Lock);
  const int16_t key = NextWindowKey(Waypoint, waypointCounter_, slot);
  if (key < 0) return false;
  return tPackageDataSearch().FindSelectedWaypoint(key, q.WindowIndex, q.Cursor, q.View, q.Radius,
                                                   address_) == kMailOk;
}

bool tDataSearchReplyCache::FindSelectedTrail(int16_t slot, const tSelectionQuery& q) {
  tLockScope lock(owner_.Lock);
  const int16_t key = NextWindowKey(Trail, trailCounter_, slot);
  if (key < 0) return false;
  return tPackageDataSearch().FindSelectedTrail(key, q.WindowIndex, q.Cursor, q.View, q.Radius, address_) ==
         kMailOk;
}

// The key comes from a counter shared with the tides and currents search. Both kinds are answered
// by the same list message, so their keys must differ for OnNearestList to tell them apart.
bool tDataSearchReplyCache::NearestSearch(const tNearestQuery& q) {
  tLockScope lock(owner_.Lock);
  const int16_t key = ++nearestCounter_;
  Nearest.Key = key;
  Nearest.Pending = true;
  const uint32_t sequence = uint32_t(NextSequenceNumber());
  // A name without NameFlag selects the alphabetic search, which works with the fixed count and
  // radius limits and does not use the query's MaximumCount.
  if (!q.Name.IsEmpty() && !q.NameFlag)
    return tPackageDataSearch().AlphaNearestSearch(sequence, key, q.ListIndex, q.Category, q.Subcategory,
                                                   q.SubcategoryFlag, q.Name, q.Position, kAlphaMaximumCount,
                                                   kAlphaRadiusCap, address_) == kMailOk;
  return tPackageDataSearch().NearestSearch(sequence, key, q.ListIndex, q.Category, q.Subcategory,
                                            q.SubcategoryFlag, q.Name, q.NameFlag, q.Position, q.MaximumCount,
                                            address_) == kMailOk;
}

// Draws from nearestCounter_ as NearestSearch does; a separate counter could give both records the
// same key, and the list would then go to the wrong one.
bool tDataSearchReplyCache::NearestTidesCurrentsSearch(const tTidesCurrentsQuery& q) {
  tLockScope lock(owner_.Lock);
  const int16_t key = ++nearestCounter_;
  NearestTidesCurrents.Key = key;
  NearestTidesCurrents.Pending = true;
  return tPackageDataSearch().NearestOrvaneTidesCurrentsSearch(uint32_t(NextSequenceNumber()), key, q.Tides,
                                                               q.Currents, q.Position, q.MaximumCount,
                                                               address_) == kMailOk;
}

bool tDataSearchReplyCache::CreateRouteFromTrail(int16_t trail) {
  tLockScope lock(owner_.Lock);
  return tPackageDataSearch().CreateRouteFromTrail(NextSingleKey(RouteFromTrail), trail, address_) == kMailOk;
}

bool tDataSearchReplyCache::SortWaypointList(const tWaypointSort& list) {
  tLockScope lock(owner_.Lock);
  return tPackageDataSearch().SortWaypointList(NextSingleKey(Sort), list.Entries, list.Count, list.Filled,
                                               list.ByName, address_) == kMailOk;
}

bool tDataSearchReplyCache::CalculateTotalRouteDistance(int16_t route) {
  tLockScope lock(owner_.Lock);
  return tPackageDataSearch().CalculateTotalRouteDistance(NextSingleKey(TotalDistance), route, address_) ==
         kMailOk;
}

// No key is taken for saving or loading: the progress and done replies are stored as they arrive,
// without being matched to a request.
bool tDataSearchReplyCache::SaveNamedUserData(const tUserDataTransfer& t) {
  tLockScope lock(owner_.Lock);
  return tPackageDataSearch().SaveNamedUserData(t.Sections, t.Device, t.FileName, t.CreationValue,
                                                t.FileVersion, address_) == kMailOk;
}

bool tDataSearchReplyCache::LoadNamedUserData(const tUserDataTransfer& t) {
  tLockScope lock(owner_.Lock);
  return tPackageDataSearch().LoadNamedUserData(t.Sections, t.Device, t.FileName, address_, t.FileId) ==
         kMailOk;
}

bool tDataSearchReplyCache::GetTideInformation(const tStationQuery& q) {
  tLockScope lock(owner_.Lock);
  // An older computation still waiting is dropped: its answer would be.
  tPackageDataSearch search;
  // The old number is passed on before the counter moves. With tideSequence_ at 4, the search is
  // told 4 and the new request carries 5, so a reply still numbered 4 is dropped in OnReplyLocked.
  search.SetTideRequestSequence(tideSequence_);
  ++tideSequence_;
  return search.GetTideInformation(q.Station, q.Time, q.Value, tideSequence_, address_) == kMailOk;
}

bool tDataSearchReplyCache::GetCurrentInformation(const tStationQuery& q) {
  tLockScope lock(owner_.Lock);
  tPackageDataSearch search;
  // Same order as for tides, but with a counter of its own, so a new current request does not
  // outdate a tide request.
  search.SetCurrentRequestSequence(currentSequence_);
  ++currentSequence_;
  return search.GetCurrentInformation(q.Station, q.Time, q.Value, currentSequence_, address_) == kMailOk;
}

// The request stays pending: the stopped search still answers (with what it
// found before the stop), and the page waiting for that answer must be told,
// or it waits for ever and never searches under its cursor again.
void tDataSearchReplyCache::CancelSelection(int16_t slot) {
  tLockScope lock(owner_.Lock);
  // Only a slot still waiting loses its old result; a finished answer stays readable. The cancel
  // below takes no slot and is sent even when the slot is invalid.
  if (ValidSlot(slot) && MapFeature[slot].Pending) MapFeature[slot].Found = 0;
  tPackageDataSearch().CancelSelection();
}

// With pending off, a late waypoint reply is dropped, and so is a route reply that would have
// matched through this waypoint's key.
void tDataSearchReplyCache::ClearWaypointSelection(int16_t slot) {
  tLockScope lock(owner_.Lock);
  if (!ValidSlot(slot)) return;
  Waypoint[slot].Pending = false;
  Waypoint[slot].Found = 0;
}

// Does not touch the waypoint record of the slot: while that one is pending, a route reply with
// its key can still fill this record again.
void tDataSearchReplyCache::ClearRouteSelection(int16_t slot) {
  tLockScope lock(owner_.Lock);
  if (!ValidSlot(slot)) return;
  Route[slot].Pending = false;
  Route[slot].Found = 0;
}

void tDataSearchReplyCache::ClearTrailSelection(int16_t slot) {
  tLockScope lock(owner_.Lock);
  if (!ValidSlot(slot)) return;
  Trail[slot].Pending = false;
  Trail[slot].Found = 0;
}

// Acts on the sort request, not on the waypoint selections of the windows. A late sort reply no
// longer matches; the list sorted last stays in SortedList.
void tDataSearchReplyCache::ClearWaypointSearch() {
  tLockScope lock(owner_.Lock);
  Sort.Pending = false;
  Sort.Answered = false;
}

// Pending has to be cleared by hand because list replies leave it set; otherwise lists already on
// their way would still be taken in after the cancel.
void tDataSearchReplyCache::CancelNearestSearch() {
  tLockScope lock(owner_.Lock);
  Nearest.Pending = false;
  Nearest.Answered = false;
  tPackageDataSearch().CancelNearestSearch();
}

void tDataSearchReplyCache::CancelNearestTidesCurrentsSearch() {
  tLockScope lock(owner_.Lock);
  NearestTidesCurrents.Pending = false;
  NearestTidesCurrents.Answered = false;
  tPackageDataSearch().CancelNearestTidesCurrentsSearch();
}

void tDataSearchReplyCache::OnReply(int16_t number, const tMessageRef& message) {
  if (!message) return;
  int32_t event = 0;
  {
    tLockScope lock(owner_.Lock);
    event = OnReplyLocked(number, message);
  }
  // Called after the lock scope has closed, so whoever handles the event can take the lock to read
  // the result.
  if (event != 0) tEventGenerator::NotifyEvent(event);
}

// The result is stored and announced even when nothing was found, so the waiting page learns that
// its search is over. A highway exit is the exception: its event waits for two further lookups.
int32_t tDataSearchReplyCache::OnMapFeature(const tMsgDRMapFeatureSelected& reply) {
  for (int16_t slot = 0; slot < kSearchWindowSlots; ++slot) {
    tMapFeatureResult& r = MapFeature[slot];
    if (!Matches(r, reply.key)) continue;
    Answer(r);
    r.Found = reply.found;
    r.Feature = reply.feature;
    for (int i = 0; i < 3; ++i) r.Texts[i] = reply.texts[i];
    r.FeatureKind = reply.featureKind;
    r.Value = reply.value;
    if (reply.found && reply.featureKind == kHighwayExitKind) {
      tExitChain& chain = Exits[slot];
      // Starts the chain: this key goes with the exit lookup, OnFoundExit replaces it for the
      // information lookup, and OnExitInformation ends with the event. Clearing the flag keeps
      // information from an earlier exit from passing as this one's.
      chain.Key = ++exitCounter_;
      chain.InformationAnswered = false;
      tPackageDataSearch().GetExitFromMapFeature(chain.Key, reply.feature, address_);
      return 0;  // told once the exit's information is in
    }
    return kEventMapFeature;
  }
  return 0;
}

int32_t tDataSearchReplyCache::OnFoundExit(const tMsgDRFoundExitFromMapFeature& reply) {
  bool matched = false;
  for (tExitChain& chain : Exits) {
    // A chain whose key is 0 takes no reply, even one that carries key 0.
    if (chain.Key != reply.key || chain.Key == 0) continue;
    matched = true;
    chain.Exit = reply.exit;
    chain.Highway = reply.highway;
    // The second lookup gets a new key, so a repeat of the first reply cannot match this chain and
    // start the lookup again.
    chain.Key = ++exitCounter_;
    tPackageDataSearch().GetExitInformation(chain.Key, reply.exit, address_);
  }
  // With a match the event is held back, since the exit's information is still to come.
  return matched ? 0 : kEventMapFeature;
}

int32_t tDataSearchReplyCache::OnExitInformation(const tMsgDRFoundExitInformation& reply) {
  for (tExitChain& chain : Exits) {
    if (chain.Key != reply.key || chain.Key == 0) continue;
    chain.InformationAnswered = true;
    chain.Information = reply.information;
  }
  return kEventMapFeature;
}

// Clears pending on the one record that matched, so the same answer is not announced twice; a
// reply to a replaced search returns 0.
int32_t tDataSearchReplyCache::OnWaypoint(const tMsgDRWaypointSelected& reply) {
  for (tSlotSelection& r : Waypoint) {
    if (!Matches(r, reply.key)) continue;
    Answer(r);
    r.Found = reply.found;
    r.Slot = reply.waypoint;
    return kEventWaypoint;
  }
  return 0;
}

int32_t tDataSearchReplyCache::OnRoute(const tMsgDRRouteSelected& reply) {
  // A waypoint request is answered by the route first when the point is on
  // a route; its own answer follows, so the waypoint stays pending.
  for (int16_t slot = 0; slot < kSearchWindowSlots; ++slot) {
    tSlotSelection& route = Route[slot];
    if (!Matches(route, reply.key) && !Matches(Waypoint[slot], reply.key)) continue;
    // The route record takes over the reply's key, which may be the waypoint's. If waypoint key 12
    // is pending and a route reply carries 12, the route record ends with key 12, answered, while
    // the waypoint still waits for its own reply.
    route.Key = reply.key;
    Answer(route);
    route.Found = reply.found;
    route.Slot = reply.route;
    // The route is stored either way, but only a reply marked byLine raises an event.
    return reply.byLine ? kEventRoute : 0;
  }
  return 0;
}

int32_t tDataSearchReplyCache::OnTrail(const tMsgDRTrailSelected& reply) {
  for (tTrailSelection& r : Trail) {
    if (!Matches(r, reply.key)) continue;
    Answer(r);
    r.Found = reply.found;
    r.Slot = reply.trail;
    r.Point = reply.point;
    return kEventTrail;
  }
  return 0;
}

int32_t tDataSearchReplyCache::OnNearestList(const tMsgDRNearestList& reply) {
  // Later lists of a search replace the earlier ones: the kind stays pending.
  tNearestResult* record = Matches(Nearest, reply.key)                ? &Nearest
                           : Matches(NearestTidesCurrents, reply.key) ? &NearestTidesCurrents
                                                                      : nullptr;
  if (record == nullptr) return 0;
  Answer(*record, true);
  // The list is taken over by reference: the array is the search's own.
  record->List.Count = reply.entries ? reply.count : 0;
  record->List.Value = reply.final;
  record->List.Items = reply.entries;
  return record == &Nearest ? kEventNearest : kEventNearestTidesCurrents;
}

// Runs under the lock taken by OnReply and returns the event to announce, or 0. The number alone
// decides which type the message is read as, so the two must agree.
int32_t tDataSearchReplyCache::OnReplyLocked(int16_t number, const tMessageRef& m) {
  switch (number) {
    case kMsgDRMapFeatureSelected: return OnMapFeature(*MessageAs<tMsgDRMapFeatureSelected>(m));
    case kMsgDRFoundExitFromMapFeature: return OnFoundExit(*MessageAs<tMsgDRFoundExitFromMapFeature>(m));
    case kMsgDRFoundExitInformation: return OnExitInformation(*MessageAs<tMsgDRFoundExitInformation>(m));
    case kMsgDRWaypointSelected: return OnWaypoint(*MessageAs<tMsgDRWaypointSelected>(m));
    case kMsgDRRouteSelected: return OnRoute(*MessageAs<tMsgDRRouteSelected>(m));
    case kMsgDRTrailSelected: return OnTrail(*MessageAs<tMsgDRTrailSelected>(m));
    case kMsgDRNearestList: return OnNearestList(*MessageAs<tMsgDRNearestList>(m));
    case kMsgDRRouteCreatedFromTrail: {
      const auto& reply = *MessageAs<tMsgDRRouteCreatedFromTrail>(m);
      if (!Matches(RouteFromTrail, reply.key)) return 0;
      Answer(RouteFromTrail);
      // As with the nearest list, the count is kept only when the points are there.
      RouteFromTrailPoints.Count = reply.points.Items ? reply.points.Count : 0;
      RouteFromTrailPoints.Items = reply.points.Items;
      return kEventRouteFromTrail;
    }
    case kMsgDRSortWaypointList: {
      const auto& reply = *MessageAs<tMsgDRSortWaypointList>(m);
      if (!Matches(Sort, reply.key)) return 0;
      Answer(Sort);
      SortedList.Entries = reply.entries;
      SortedList.Count = reply.count;
      SortedList.Filled = reply.filled;
      SortedList.ByName = reply.byName;
      return kEventSorted;
    }
    case kMsgDRTotalRouteDistance: {
      const auto& reply = *MessageAs<tMsgDRTotalRouteDistance>(m);
      if (!Matches(TotalDistance, reply.key)) return 0;
      Answer(TotalDistance);
      RouteDistance = reply.length;
      // Kept beside the length so that a reader can check which route the distance belongs to.
      RouteDistanceSlot = reply.route;
      return kEventTotalDistance;
    }
    case kMsgDRSaveUserDataUpdate:
      SaveProgress = MessageAs<tMsgDRSaveUserDataUpdate>(m)->value;
      return kEventSaveProgress;
    case kMsgDRSaveUserDataDone:
      SaveResult = MessageAs<tMsgDRSaveUserDataDone>(m)->value;
      return kEventSaveDone;
    case kMsgDRLoadUserDataUpdate:
      LoadProgress = MessageAs<tMsgDRLoadUserDataUpdate>(m)->value;
      return kEventLoadProgress;
    case kMsgDRLoadUserDataDone:
      LoadResult = MessageAs<tMsgDRLoadUserDataDone>(m)->value;
      return kEventLoadDone;
    case kMsgDRTideInformation: {
      const auto& reply = *MessageAs<tMsgDRTideInformation>(m);
      // Only the newest request's number is accepted: after requests 5 and 6, the answer to 5 is
      // ignored and the stored tide stays as it was.
      if (reply.sequenceNumber != tideSequence_) return 0;
      Tide = reply.information;
      return kEventTide;
    }
    case kMsgDRCurrentInformation: {
      const auto& reply = *MessageAs<tMsgDRCurrentInformation>(m);
      if (reply.sequenceNumber != currentSequence_) return 0;
      Current = reply.information;
      return kEventCurrent;
    }
    // Messages with other numbers change nothing here and raise no event.
    default: return 0;
  }
}
