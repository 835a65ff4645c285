#pragma once
// The data search package's messages (package 5) that the event
// generator's reply cache posts and receives. Requests carry the
// requester's key (and a cancel mark where the search can be cancelled) and
// end with the reply address; replies start with the request's key, except
// the user-data progress (no key) and the tide and current answers (the
// request's sequence number instead).
// LEAST VERSION: the requests' parameters travel as one record each.
//
// Values; built by the poster, read by the receiver.

#include <cstdint>
#include <vector>

#include "kernel/LatLon.h"
#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Message.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "plotter/Viewport.h"
#include "search/SearchRecords.h"

inline constexpr int32_t kDataSearchPackage = 5;

enum : int16_t {
  kMsgDRFindSelectedMapFeature = 0,
  kMsgDRMapFeatureSelected = 1,
  kMsgDRFindSelectedWaypoint = 2,
  kMsgDRWaypointSelected = 3,
  kMsgDRRouteSelected = 5,
  kMsgDRCalculateTotalRouteDistance = 10,
  kMsgDRTotalRouteDistance = 11,
  kMsgDRSaveUserDataUpdate = 14,
  kMsgDRSaveUserDataDone = 15,
  kMsgDRLoadUserDataUpdate = 19,
  kMsgDRLoadUserDataDone = 20,
  kMsgDRCreateRouteFromTrail = 22,
  kMsgDRRouteCreatedFromTrail = 23,
  kMsgDRNearestSearch = 26,
  kMsgDRNearestOrvaneTidesCurrentsSearch = 27,
  kMsgDRNearestList = 28,
  kMsgDRGetExitInformation = 74,
  kMsgDRGetExitFromMapFeature = 81,
  kMsgDRFoundExitInformation = 82,
  kMsgDRFoundExitFromMapFeature = 83,
  kMsgDRSaveNamedUserData = 85,
  kMsgDRLoadNamedUserData = 86,
  kMsgDRGetTideInformation = 94,
  kMsgDRTideInformation = 95,
  kMsgDRGetCurrentInformation = 97,
  kMsgDRCurrentInformation = 98,
  kMsgDRFindSelectedTrail = 100,
  kMsgDRTrailSelected = 101,
  kMsgDRAlphaNearestSearch = 104,
  kMsgDRSortWaypointList = 105,
};

// A selection at the cursor of a chart window.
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
  int32_t RadiusCap = 0;  // the alphabetic form only, nautical miles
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
  int32_t CreationValue = 0;
  int16_t FileVersion = 3;
};

struct tStationQuery {
  tResourceID Station;
  int32_t Time = 0;  // seconds since 2000-01-01 00:00
  int16_t Value = 0;
};

struct tWaypointSort {
  std::vector<tWaypointListItem> Entries;
  int16_t Count = 0;
  int16_t Filled = 0;
  uint8_t ByName = 0;
};

// A request of a keyed kind: key, cancel mark, parameters, reply address.
template <int16_t Number, class tPayload>
class tMsgDRRequest : public tMessage {
public:
  tMsgDRRequest(int16_t requestKey, const tPayload& parameters, tMailAddress reply, uint32_t mark = 0)
      : tMessage(kDataSearchPackage, Number),
        sequenceNumber(mark),
        key(requestKey),
        query(parameters),
        replyAddress(reply) {}
  uint32_t sequenceNumber;
  int16_t key;
  tPayload query;
  tMailAddress replyAddress;
};

struct tRouteSlotQuery {
  int16_t Slot = -1;
};

using tMsgDRFindSelectedMapFeature = tMsgDRRequest<kMsgDRFindSelectedMapFeature, tSelectionQuery>;
using tMsgDRFindSelectedWaypoint = tMsgDRRequest<kMsgDRFindSelectedWaypoint, tSelectionQuery>;
using tMsgDRFindSelectedTrail = tMsgDRRequest<kMsgDRFindSelectedTrail, tSelectionQuery>;
using tMsgDRNearestSearch = tMsgDRRequest<kMsgDRNearestSearch, tNearestQuery>;
using tMsgDRAlphaNearestSearch = tMsgDRRequest<kMsgDRAlphaNearestSearch, tNearestQuery>;
using tMsgDRNearestOrvaneTidesCurrentsSearch =
    tMsgDRRequest<kMsgDRNearestOrvaneTidesCurrentsSearch, tTidesCurrentsQuery>;
using tMsgDRCreateRouteFromTrail = tMsgDRRequest<kMsgDRCreateRouteFromTrail, tRouteSlotQuery>;
using tMsgDRCalculateTotalRouteDistance = tMsgDRRequest<kMsgDRCalculateTotalRouteDistance, tRouteSlotQuery>;
using tMsgDRSaveNamedUserData = tMsgDRRequest<kMsgDRSaveNamedUserData, tUserDataTransfer>;
using tMsgDRLoadNamedUserData = tMsgDRRequest<kMsgDRLoadNamedUserData, tUserDataTransfer>;
using tMsgDRGetTideInformation = tMsgDRRequest<kMsgDRGetTideInformation, tStationQuery>;
using tMsgDRGetCurrentInformation = tMsgDRRequest<kMsgDRGetCurrentInformation, tStationQuery>;
using tMsgDRGetExitFromMapFeature = tMsgDRRequest<kMsgDRGetExitFromMapFeature, tResourceID>;
using tMsgDRGetExitInformation = tMsgDRRequest<kMsgDRGetExitInformation, tExitLocation>;
// The sort comes back as the same message, sorted.
using tMsgDRSortWaypointList = tMsgDRRequest<kMsgDRSortWaypointList, tWaypointSort>;

class tMsgDRMapFeatureSelected : public tMessage {
public:
  explicit tMsgDRMapFeatureSelected(int16_t k = 0)
      : tMessage(kDataSearchPackage, kMsgDRMapFeatureSelected), key(k) {}
  int16_t key;
  uint8_t found = 0;
  tResourceID feature;
  tString texts[3];
  int32_t featureKind = 15;  // 8: a highway exit
  int32_t value = 1;
};

class tMsgDRWaypointSelected : public tMessage {
public:
  explicit tMsgDRWaypointSelected(int16_t k = 0)
      : tMessage(kDataSearchPackage, kMsgDRWaypointSelected), key(k) {}
  int16_t key;
  uint8_t found = 0;
  int16_t waypoint = -1;
};

class tMsgDRRouteSelected : public tMessage {
public:
  explicit tMsgDRRouteSelected(int16_t k = 0) : tMessage(kDataSearchPackage, kMsgDRRouteSelected), key(k) {}
  int16_t key;
  uint8_t found = 0;
  int16_t route = -1;
  int16_t waypoint = -1;
  uint8_t byLine = 0;
};

class tMsgDRTrailSelected : public tMessage {
public:
  explicit tMsgDRTrailSelected(int16_t k = 0) : tMessage(kDataSearchPackage, kMsgDRTrailSelected), key(k) {}
  int16_t key;
  uint8_t found = 0;
  int16_t trail = -1;
  tMercatorPoint point;
};

class tMsgDRNearestList : public tMessage {
public:
  explicit tMsgDRNearestList(int16_t k = 0) : tMessage(kDataSearchPackage, kMsgDRNearestList), key(k) {}
  int16_t key;
  uint8_t final = 0;
  std::vector<tNearestListItem> entries;
};

class tMsgDRRouteCreatedFromTrail : public tMessage {
public:
  explicit tMsgDRRouteCreatedFromTrail(int16_t k = 0)
      : tMessage(kDataSearchPackage, kMsgDRRouteCreatedFromTrail), key(k) {}
  int16_t key;
  std::vector<tMercatorPoint> points;
};

class tMsgDRTotalRouteDistance : public tMessage {
public:
  explicit tMsgDRTotalRouteDistance(int16_t k = 0)
      : tMessage(kDataSearchPackage, kMsgDRTotalRouteDistance), key(k) {}
  int16_t key;
  double length = 0.0;  // nautical miles
  int16_t route = -1;
};

// User-data progress (percent) and results carry no key.
template <int16_t Number, class tValue>
class tMsgDRTransferNotice : public tMessage {
public:
  explicit tMsgDRTransferNotice(tValue v = 0) : tMessage(kDataSearchPackage, Number), value(v) {}
  tValue value;
};
using tMsgDRSaveUserDataUpdate = tMsgDRTransferNotice<kMsgDRSaveUserDataUpdate, int16_t>;
using tMsgDRSaveUserDataDone = tMsgDRTransferNotice<kMsgDRSaveUserDataDone, int32_t>;
using tMsgDRLoadUserDataUpdate = tMsgDRTransferNotice<kMsgDRLoadUserDataUpdate, int16_t>;
using tMsgDRLoadUserDataDone = tMsgDRTransferNotice<kMsgDRLoadUserDataDone, int32_t>;

template <int16_t Number, class tInformation>
class tMsgDRStationInformation : public tMessage {
public:
  explicit tMsgDRStationInformation(uint16_t sequence = 0)
      : tMessage(kDataSearchPackage, Number), sequenceNumber(sequence) {}
  tInformation information;
  uint16_t sequenceNumber;
};
using tMsgDRTideInformation = tMsgDRStationInformation<kMsgDRTideInformation, tTideInformation>;
using tMsgDRCurrentInformation = tMsgDRStationInformation<kMsgDRCurrentInformation, tCurrentInformation>;

class tMsgDRFoundExitFromMapFeature : public tMessage {
public:
  explicit tMsgDRFoundExitFromMapFeature(int16_t k = 0)
      : tMessage(kDataSearchPackage, kMsgDRFoundExitFromMapFeature), key(k) {}
  int16_t key;
  tExitLocation exit;
  tTextPairKey highway;
};

class tMsgDRFoundExitInformation : public tMessage {
public:
  explicit tMsgDRFoundExitInformation(int16_t k = 0)
      : tMessage(kDataSearchPackage, kMsgDRFoundExitInformation), key(k) {}
  int16_t key;
  tExitInformation information;
};
