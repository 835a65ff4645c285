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

#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "search/ResultLists.h"
#include "search/SearchRecords.h"

class tEventGenerator;

// The chart page's panes.
inline constexpr int32_t kSearchWindowSlots = 4;

// What the windows ask for; the cache adds the key, the sequence number and
// its own reply address.
struct tSelectionQuery {
  int16_t WindowIndex = 0;
  tMercatorPoint Cursor;
  tViewport View;
  int16_t OffsetX = 0;
  int16_t OffsetY = 0;
  int16_t Radius = 0;
  int16_t SecondRadius = 0;  // map features only
};

struct tNearestQuery {
  int32_t ListIndex = 0;
  tString Category;
  tString Subcategory;
  uint8_t SubcategoryFlag = 0;
  tString Name;
  uint8_t NameFlag = 0;
  tLatLon Position;
  int16_t MaximumCount = 0;
};

struct tTidesCurrentsQuery {
  uint8_t Tides = 1;
  uint8_t Currents = 1;
  tLatLon Position;
  int16_t MaximumCount = 0;
};

struct tUserDataTransfer {
  int16_t Sections = 0;
  int16_t Device = 0;
  tString FileName;
  int32_t FileId = -1;  // load: the listed file by its flash file id (-1: by its name)
  int32_t CreationValue = 0;
  int16_t FileVersion = 3;
};

struct tStationQuery {
  tResourceID Station;
  int32_t Time = 0;  // seconds since 2000-01-01 00:00
  int16_t Value = 0;
};

// A waypoint list to sort: room for Count entries; the answer tells how
// many positions were scanned (Count) and how many entries were filled.
struct tWaypointSort {
  tRef<tWaypointListItem> Entries;
  int16_t Count = 0;
  int16_t Filled = 0;
  uint8_t ByName = 0;
};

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

// The newest list of a search: its holder (Value is the final flag) keeps
// the reply's array by reference.
struct tNearestResult : tReplyRecord {
  tNearestList List;
  bool Final() const { return List.Value != 0; }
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
  tPositionArray RouteFromTrailPoints;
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
  // The key for a request of one window's kind, its record marked pending;
  // -1 for a slot outside the panes.
  template <class tRecord>
  int16_t NextWindowKey(tRecord (&records)[kSearchWindowSlots], int16_t& counter, int16_t slot);
  int16_t NextSingleKey(tReplyRecord& record);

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
