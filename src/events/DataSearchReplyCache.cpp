#include "events/DataSearchReplyCache.h"

#include "chartpages/MapSettings.h"
#include "events/EventGenerator.h"
#include "kernel/Time.h"
#include "search/PackageDataSearch.h"

namespace {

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

void Answer(tReplyRecord& record, bool keepPending = false) {
  record.Pending = keepPending;
  record.Answered = true;
}

}  // namespace

void tDataSearchReplyCache::SetReplyAddress(tMailAddress address) {
  tLockScope lock(owner_.Lock);
  address_ = address;
}

void tDataSearchReplyCache::ResetChartViewModes() {
  for (int32_t instance = 0; instance < kChartViewInstances; ++instance) {
    tMapSettings settings;
    if (!GetMapSettings(instance, settings)) continue;
    settings.Mode = 0;
    PutMapSettings(instance, settings);
  }
}

template <class tMsg, class tPayload>
bool tDataSearchReplyCache::PostKeyed(int16_t key, const tPayload& query, uint32_t mark) {
  tRef<tMsg> message = tRef<tMsg>::New(key, query, address_, mark);
  if (!message) return false;
  return tPackageDataSearch().Post(tMessageRef(std::move(message))) == kMailOk;
}

template <class tRecord, class tMsg>
bool tDataSearchReplyCache::RequestPerWindow(tRecord (&records)[kSearchWindowSlots], int16_t& counter,
                                             int16_t slot, const tSelectionQuery& query) {
  if (!ValidSlot(slot)) return false;
  tLockScope lock(owner_.Lock);
  const int16_t key = ++counter;
  const bool posted = PostKeyed<tMsg>(key, query);
  records[slot].Key = key;
  records[slot].Pending = true;
  return posted;
}

template <class tMsg, class tPayload>
bool tDataSearchReplyCache::RequestSingle(tReplyRecord& record, const tPayload& query) {
  tLockScope lock(owner_.Lock);
  ++record.Key;
  record.Pending = true;
  return PostKeyed<tMsg>(record.Key, query);
}

bool tDataSearchReplyCache::FindSelectedMapFeature(int16_t slot, const tSelectionQuery& query) {
  return RequestPerWindow<tMapFeatureResult, tMsgDRFindSelectedMapFeature>(MapFeature, mapFeatureCounter_,
                                                                           slot, query);
}

bool tDataSearchReplyCache::FindSelectedWaypoint(int16_t slot, const tSelectionQuery& query) {
  return RequestPerWindow<tSlotSelection, tMsgDRFindSelectedWaypoint>(Waypoint, waypointCounter_, slot,
                                                                      query);
}

bool tDataSearchReplyCache::FindSelectedTrail(int16_t slot, const tSelectionQuery& query) {
  return RequestPerWindow<tTrailSelection, tMsgDRFindSelectedTrail>(Trail, trailCounter_, slot, query);
}

bool tDataSearchReplyCache::NearestSearch(const tNearestQuery& query) {
  tLockScope lock(owner_.Lock);
  const int16_t key = ++nearestCounter_;
  Nearest.Key = key;
  Nearest.Pending = true;
  const uint32_t mark = uint32_t(NextSequenceNumber());
  if (!query.Name.IsEmpty() && !query.NameFlag) {
    tNearestQuery alpha = query;
    alpha.MaximumCount = kAlphaMaximumCount;
    alpha.RadiusCap = kAlphaRadiusCap;
    return PostKeyed<tMsgDRAlphaNearestSearch>(key, alpha, mark);
  }
  return PostKeyed<tMsgDRNearestSearch>(key, query, mark);
}

bool tDataSearchReplyCache::NearestTidesCurrentsSearch(const tTidesCurrentsQuery& query) {
  tLockScope lock(owner_.Lock);
  const int16_t key = ++nearestCounter_;
  NearestTidesCurrents.Key = key;
  NearestTidesCurrents.Pending = true;
  return PostKeyed<tMsgDRNearestOrvaneTidesCurrentsSearch>(key, query, uint32_t(NextSequenceNumber()));
}

bool tDataSearchReplyCache::CreateRouteFromTrail(int16_t trail) {
  return RequestSingle<tMsgDRCreateRouteFromTrail>(RouteFromTrail, tRouteSlotQuery{trail});
}

bool tDataSearchReplyCache::SortWaypointList(const tWaypointSort& list) {
  return RequestSingle<tMsgDRSortWaypointList>(Sort, list);
}

bool tDataSearchReplyCache::CalculateTotalRouteDistance(int16_t route) {
  return RequestSingle<tMsgDRCalculateTotalRouteDistance>(TotalDistance, tRouteSlotQuery{route});
}

bool tDataSearchReplyCache::SaveNamedUserData(const tUserDataTransfer& transfer) {
  tLockScope lock(owner_.Lock);
  return PostKeyed<tMsgDRSaveNamedUserData>(0, transfer);
}

bool tDataSearchReplyCache::LoadNamedUserData(const tUserDataTransfer& transfer) {
  tLockScope lock(owner_.Lock);
  return PostKeyed<tMsgDRLoadNamedUserData>(0, transfer);
}

bool tDataSearchReplyCache::GetTideInformation(const tStationQuery& query) {
  tLockScope lock(owner_.Lock);
  // An older computation still running stops: its answer would be dropped.
  tPackageDataSearch().SetTideRequestSequence(tideSequence_);
  ++tideSequence_;
  return PostKeyed<tMsgDRGetTideInformation>(int16_t(tideSequence_), query);
}

bool tDataSearchReplyCache::GetCurrentInformation(const tStationQuery& query) {
  tLockScope lock(owner_.Lock);
  tPackageDataSearch().SetCurrentRequestSequence(currentSequence_);
  ++currentSequence_;
  return PostKeyed<tMsgDRGetCurrentInformation>(int16_t(currentSequence_), query);
}

void tDataSearchReplyCache::CancelSelection(int16_t slot) {
  tLockScope lock(owner_.Lock);
  if (ValidSlot(slot) && MapFeature[slot].Pending) {
    MapFeature[slot].Pending = false;
    MapFeature[slot].Found = 0;
  }
  tPackageDataSearch().CancelSelection();
}

void tDataSearchReplyCache::ClearWaypointSelection(int16_t slot) {
  tLockScope lock(owner_.Lock);
  if (!ValidSlot(slot)) return;
  Waypoint[slot].Pending = false;
  Waypoint[slot].Found = 0;
}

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

void tDataSearchReplyCache::ClearWaypointSearch() {
  tLockScope lock(owner_.Lock);
  Sort.Pending = false;
  Sort.Answered = false;
}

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
  if (event != 0) tEventGenerator::NotifyEvent(event);
}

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
      chain.Key = ++exitCounter_;
      chain.InformationAnswered = false;
      PostKeyed<tMsgDRGetExitFromMapFeature>(chain.Key, reply.feature);
      return 0;  // told once the exit's information is in
    }
    return kEventMapFeature;
  }
  return 0;
}

int32_t tDataSearchReplyCache::OnFoundExit(const tMsgDRFoundExitFromMapFeature& reply) {
  bool matched = false;
  for (tExitChain& chain : Exits) {
    if (chain.Key != reply.key || chain.Key == 0) continue;
    matched = true;
    chain.Exit = reply.exit;
    chain.Highway = reply.highway;
    chain.Key = ++exitCounter_;
    PostKeyed<tMsgDRGetExitInformation>(chain.Key, reply.exit);
  }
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
    route.Key = reply.key;
    Answer(route);
    route.Found = reply.found;
    route.Slot = reply.route;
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
  record->List.Final = reply.final != 0;
  record->List.Items = reply.entries;
  return record == &Nearest ? kEventNearest : kEventNearestTidesCurrents;
}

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
      RouteFromTrailPoints = reply.points;
      return kEventRouteFromTrail;
    }
    case kMsgDRSortWaypointList: {
      const auto& reply = *MessageAs<tMsgDRSortWaypointList>(m);
      if (!Matches(Sort, reply.key)) return 0;
      Answer(Sort);
      SortedList = reply.query;
      return kEventSorted;
    }
    case kMsgDRTotalRouteDistance: {
      const auto& reply = *MessageAs<tMsgDRTotalRouteDistance>(m);
      if (!Matches(TotalDistance, reply.key)) return 0;
      Answer(TotalDistance);
      RouteDistance = reply.length;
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
    default: return 0;
  }
}
