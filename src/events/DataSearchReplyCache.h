#pragma once
// The data search reply cache. Windows cannot wait for the data search,
// whose searches take seconds: they ask here, the request is posted with
// the event generator's mailbox as the reply address and a key, and the
// window is told by an event once the answer to its newest request of that
// kind is in. Answers to older requests are dropped. The window then reads
// the result members here, under the event generator's lock.
//
// Guarded by the event generator's lock: requests come from the windows'
// task, replies on the event generator's task. Events go out after the
// lock is left.

#include <cstdint>
#include <vector>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "search/SearchRecords.h"

class tEventGenerator;

// The chart page's panes.
inline constexpr int32_t kSearchWindowSlots = 4;

// What one request kind keeps: its pending flag, the key its answer must
// carry and whether an answer came.
struct tReplyRecord {
  bool Pending = false;
  int16_t Key = 0;
  bool Answered = false;
};

struct tMapFeatureResult : tReplyRecord {
  uint8_t Found = 0;
  tResourceID Feature;
  tString Texts[3];
  int32_t FeatureKind = 0;
  int32_t Value = 0;
};

struct tSlotSelection : tReplyRecord {
  uint8_t Found = 0;
  int16_t Slot = -1;
};

struct tTrailSelection : tSlotSelection {
  tMercatorPoint Point;
};

// The highway-exit chain of a map feature that is an exit.
struct tExitChain {
  int16_t Key = 0;
  bool InformationAnswered = false;
  tExitLocation Exit;
  tTextPairKey Highway;
  tExitInformation Information;
};

struct tNearestResult : tReplyRecord {
  tNearestList List;
};

class tDataSearchReplyCache {
public:
  explicit tDataSearchReplyCache(tEventGenerator& owner) : owner_(owner) {}

  void SetReplyAddress(tMailAddress address);
  // Chart page settings 0..3 back to their first view mode (mode 0).
  void ResetChartViewModes();

  // Requests: each answers whether the post succeeded. A failed post
  // leaves the kind pending and its key advanced.
  bool FindSelectedMapFeature(int16_t slot, const tSelectionQuery& query);
  bool FindSelectedWaypoint(int16_t slot, const tSelectionQuery& query);
  bool FindSelectedTrail(int16_t slot, const tSelectionQuery& query);
  bool NearestSearch(const tNearestQuery& query);
  bool NearestTidesCurrentsSearch(const tTidesCurrentsQuery& query);
  bool CreateRouteFromTrail(int16_t trail);
  bool SortWaypointList(const tWaypointSort& list);
  bool CalculateTotalRouteDistance(int16_t route);
  bool SaveNamedUserData(const tUserDataTransfer& transfer);
  bool LoadNamedUserData(const tUserDataTransfer& transfer);
  bool GetTideInformation(const tStationQuery& query);
  bool GetCurrentInformation(const tStationQuery& query);

  void CancelSelection(int16_t slot);
  void ClearWaypointSelection(int16_t slot);
  void ClearRouteSelection(int16_t slot);
  void ClearTrailSelection(int16_t slot);
  void ClearWaypointSearch();
  void CancelNearestSearch();
  void CancelNearestTidesCurrentsSearch();

  // One data search reply (package 5).
  void OnReply(int16_t number, const tMessageRef& message);

  // Results, read under the event generator's lock.
  tMapFeatureResult MapFeature[kSearchWindowSlots];
  tExitChain Exits[kSearchWindowSlots];
  tSlotSelection Waypoint[kSearchWindowSlots];
  tSlotSelection Route[kSearchWindowSlots];
  tTrailSelection Trail[kSearchWindowSlots];
  tNearestResult Nearest;
  tNearestResult NearestTidesCurrents;
  tReplyRecord RouteFromTrail;
  std::vector<tMercatorPoint> RouteFromTrailPoints;
  tReplyRecord Sort;
  tWaypointSort SortedList;
  tReplyRecord TotalDistance;
  double RouteDistance = 0.0;
  int16_t RouteDistanceSlot = -1;
  tTideInformation Tide;
  tCurrentInformation Current;
  int32_t SaveProgress = 0;
  int32_t SaveResult = 0;
  int32_t LoadProgress = 0;
  int32_t LoadResult = 0;

private:
  template <class tMsg, class tPayload>
  bool PostKeyed(int16_t key, const tPayload& query, uint32_t mark = 0);
  template <class tRecord, class tMsg>
  bool RequestPerWindow(tRecord (&records)[kSearchWindowSlots], int16_t& counter, int16_t slot,
                        const tSelectionQuery& query);
  template <class tMsg, class tPayload>
  bool RequestSingle(tReplyRecord& record, const tPayload& query);
  bool RequestNearest(tNearestResult& record, tMessageRef request);

  // Each answers the event to raise, 0 for none; called under the lock.
  int32_t OnMapFeature(const tMsgDRMapFeatureSelected& reply);
  int32_t OnFoundExit(const tMsgDRFoundExitFromMapFeature& reply);
  int32_t OnExitInformation(const tMsgDRFoundExitInformation& reply);
  int32_t OnWaypoint(const tMsgDRWaypointSelected& reply);
  int32_t OnRoute(const tMsgDRRouteSelected& reply);
  int32_t OnTrail(const tMsgDRTrailSelected& reply);
  int32_t OnNearestList(const tMsgDRNearestList& reply);
  int32_t OnReplyLocked(int16_t number, const tMessageRef& message);

  tEventGenerator& owner_;
  tMailAddress address_;
  int16_t mapFeatureCounter_ = 0;
  int16_t waypointCounter_ = 0;
  int16_t trailCounter_ = 0;
  int16_t exitCounter_ = 0;
  // Both nearest searches are answered by one message number: their keys
  // come from one counter, so a key names one kind.
  int16_t nearestCounter_ = 0;
  uint16_t tideSequence_ = 0;
  uint16_t currentSequence_ = 0;
};
