#pragma once
// The data search package's proxy (package 5): the one way other packages
// reach it.
// - Request methods build one request, post it to the "DataSearch" task and
//   return at once with the post's mail code; the reply comes later to the
//   reply address the caller names. Texts, ids and list handles are shared
//   with the caller, not copied.
// - Cancel methods and sequence setters write the cancel state only.
// - Recent places: load, change and save settings record 102.
// - Synchronous queries run their search in the caller's thread.
//
// Built on the caller's stack for one call; runs in the caller's thread.

#include <cstdint>

#include "kernel/Message.h"
#include "kernel/Package.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"

class tRecentPlaceList;
struct tRoadNameEntry;
struct tNamedRecordEntry;
struct tExitHighwayEntry;
struct tTextPairWindow;
struct tNameKeyWindow;
struct tAlphaSearchItem;

inline constexpr int32_t kDataSearchPackageId = kDataSearchPackage;

class tPackageDataSearch : public tPackage {
public:
  tPackageDataSearch() : tPackage(kDataSearchPackageId) {}

  // Requests, arguments in the order of their messages, the reply address
  // last. Each answers the mail code of its post (kMailOk when posted).
  int FindSelectedMapFeature(int16_t key, int16_t window, const tMercatorPoint& cursor, const tViewport& view,
                             int16_t offsetX, int16_t offsetY, int16_t radius, int16_t secondRadius,
                             tMailAddress reply);
  int FindSelectedWaypoint(int16_t key, int16_t window, const tMercatorPoint& cursor, const tViewport& view,
                           int16_t radius, tMailAddress reply);
  int FindSelectedRoute(int16_t key, int16_t window, const tMercatorPoint& cursor, const tViewport& view,
                        int16_t radius, tMailAddress reply);
  int FindSelectedIcon(int16_t key, int16_t window, const tMercatorPoint& cursor, const tViewport& view,
                       int16_t radius, tMailAddress reply);
  int FindSelectedTrail(int16_t key, int16_t window, const tMercatorPoint& cursor, const tViewport& view,
                        int16_t radius, tMailAddress reply);
  int CalculateTotalRouteDistance(int16_t key, int16_t route, tMailAddress reply);
  int CalculateRouteLegLength(int16_t key, int16_t route, int16_t leg, tMailAddress reply);
  int SaveUserData(int16_t sections, int16_t device, int32_t creationValue, tMailAddress reply);
  int ReceivedUserData(const tUserDataBuffer& transfer, tMailAddress reply);
  int SendUserData(const tUserDataBuffer& transfer, tMailAddress reply);
  int LoadUserData(int16_t sections, int16_t device, tMailAddress reply);
  int CreateRouteFromTrail(int16_t key, int16_t trail, tMailAddress reply);
  int NearestWaypointSearch(int16_t key, const tLatLon& position, int16_t maximumCount, tMailAddress reply);
  int NearestSearch(uint32_t sequence, int16_t key, int32_t listIndex, const tString& category,
                    const tString& subcategory, uint8_t subcategoryFlag, const tString& name,
                    uint8_t nameFlag, const tLatLon& position, int16_t maximumCount, tMailAddress reply);
  int NearestOrvaneTidesCurrentsSearch(uint32_t sequence, int16_t key, uint8_t tides, uint8_t currents,
                                       const tLatLon& position, int16_t maximumCount, tMailAddress reply);
  int CreateIntersectionList(int16_t key, const tString& firstRoad, const tString& secondRoad,
                             const tPlaceKey& place, tMailAddress reply);
  int CreateRoadList(int16_t key, const tTextPairKey& road, const tPlaceKey& place, tMailAddress reply);
  int FindMatchingStates(int16_t key, int32_t limit, const tString& text, const tResourceID& context,
                         tMailAddress reply);
  int FindMatchingCities(uint32_t sequence, int16_t key, int32_t limit, const tString& text,
                         const tResourceID& state, tMailAddress reply);
  int FindMatchingRoads(uint32_t sequence, int16_t key, int32_t limit, const tString& text,
                        const tResourceID& city, tMailAddress reply);
  int CreateAlphabeticRoadList(uint32_t sequence, int16_t key, uint8_t forward, int32_t count,
                               const tString& keyText, const tResourceID& city, tMailAddress reply);
  int CreateAlphabeticStateList(uint32_t sequence, int16_t key, uint8_t forward, int32_t count,
                                const tString& keyText, const tResourceID& context, tMailAddress reply);
  int CreateAlphabeticCityList(uint32_t sequence, int16_t key, uint8_t forward, int32_t count,
                               const tString& keyText, const tResourceID& state, tMailAddress reply);
  int FindAddress(int16_t key, int32_t number, const tTextPairKey& road, const tNameKey& places,
                  const tString& areaText, tMailAddress reply);
  int GetAlphabeticExitHighwayList(int16_t key, int32_t library, int32_t highway, int16_t length,
                                   int16_t centrePosition, tMailAddress reply);
  int GetExitInformation(int16_t key, const tExitLocation& exit, tMailAddress reply);
  int GetNearestExitHighway(int16_t key, const tMercatorPoint& position, tMailAddress reply);
  int GetFirstAlphabeticExitHighwayIndex(int16_t key, tMailAddress reply);
  int GetExitFromMapFeature(int16_t key, const tResourceID& feature, tMailAddress reply);
  int SaveNamedUserData(int16_t sections, int16_t device, const tString& fileName, int32_t creationValue,
                        int16_t fileVersion, tMailAddress reply);
  // With a file id (the flash package's, of a listed file) the load reads
  // that file, which must still be the one listed under fileName.
  int LoadNamedUserData(int16_t sections, int16_t device, const tString& fileName, tMailAddress reply,
                        int32_t fileId = -1);
  int GetAlphabeticSearchListAlpha(uint32_t sequence, int32_t listIndex, const tString& category,
                                   const tString& subcategory, uint8_t subcategoryFlag,
                                   const tString& keyText, uint16_t length, uint16_t before,
                                   tMailAddress reply);
  int GetTideInformation(const tResourceID& station, int32_t time, int16_t value, uint16_t sequence,
                         tMailAddress reply);
  int GetCurrentInformation(const tResourceID& station, int32_t time, int16_t value, uint16_t sequence,
                            tMailAddress reply);
  int AlphaNearestSearch(uint32_t sequence, int16_t key, int32_t listIndex, const tString& category,
                         const tString& subcategory, uint8_t subcategoryFlag, const tString& filter,
                         const tLatLon& position, int16_t maximumCount, int32_t radiusCap,
                         tMailAddress reply);
  int SortWaypointList(int16_t key, const tRef<tWaypointListItem>& entries, int16_t count, int16_t filled,
                       uint8_t byName, tMailAddress reply);

  // Cancels: each takes effect at the search's next check.
  void CancelSelection();
  void CancelNearestSearch();
  void CancelNearestTidesCurrentsSearch();
  void CancelAlphabeticSearchList();
  void CancelFindMatchingCities();
  void CancelFindMatchingRoads();
  void CancelAlphabeticRoadList();
  void CancelAlphabeticStateList();
  void CancelAlphabeticCityList();
  // Tide (current) requests numbered sequence or lower that have not
  // started are dropped; 0 drops none.
  void SetTideRequestSequence(uint16_t sequence);
  void SetCurrentRequestSequence(uint16_t sequence);

  // Recent places. Load replaces the list's contents from record 102 and
  // leaves it as it was when the record is missing or unreadable; save
  // writes the first 20. A whole load-change-save runs in one
  // tRecentPlacesCycle (RecentPlaces.h); AddRecentPlaceToStore does so.
  void LoadRecentPlaces(tRecentPlaceList& list);
  void SaveRecentPlaces(const tRecentPlaceList& list);
  void AddRecentPlace(tRecentPlaceList& list, const tMercatorPoint& position, const tString& name);
  void RemoveRecentPlace(tRecentPlaceList& list, const tMercatorPoint& position, const tString& name);
  void AddRecentPlaceToStore(const tMercatorPoint& position, const tString& name);
  void RemoveRecentPlaceFromStore(const tMercatorPoint& position, const tString& name);

  // The number of routes with a leg on the waypoint slot (each route counts
  // once) and the slot of the one latest in the route list (-1 for none).
  // Always 0.
  int32_t CountRoutesUsingWaypoint(int32_t slot, int16_t& count, int16_t& route);

  // The map feature of that name at that position: 0 with its id, or 1 with
  // the id emptied.
  int32_t FindFeatureName(const tMercatorPoint& position, const tString& name, tResourceID& feature);

  // The road-name queries over every eligible library's road-name table
  // (an entry is {library, entry}). On a non-zero result the outputs are
  // emptied: count and position 0, entry {0, 0}; FindRoadNameByText leaves
  // its entry as the search did.
  int32_t CountRoadNames(int32_t& count);
  int32_t GetAlphabeticRoadNamePosition(const tRoadNameEntry& entry, int32_t& position);
  int32_t StepRoadNameSearchChar(int32_t forward, const tRoadNameEntry& current, int32_t cursor,
                                 tRoadNameEntry& entry);
  int32_t FindRoadNameByPair(const tTextPairKey& road, tRoadNameEntry& entry);
  int32_t FindRoadNameByText(tString text, tRoadNameEntry& entry);
  int32_t FindFirstAlphabeticRoadName(tRoadNameEntry& entry);
  int32_t BuildAlphabeticRoadNameList(const tRoadNameEntry& centre, int32_t length, int32_t centrePosition,
                                      tTextPairWindow& list, int16_t& count, int16_t& outCentre);

  // The named-record queries (an entry is {library, record}); emptied the
  // same way on a non-zero result.
  int32_t CountNamedRecords(int32_t& count);
  int32_t FindFirstAlphabeticNamedRecord(tNamedRecordEntry& entry);
  int32_t GetAlphabeticNamedRecordPosition(const tNamedRecordEntry& entry, int32_t& position);
  int32_t StepNamedRecordSearchChar(int32_t forward, const tNamedRecordEntry& current, int32_t cursor,
                                    tNamedRecordEntry& entry);
  int32_t BuildAlphabeticNamedRecordList(const tNamedRecordEntry& centre, int32_t length,
                                         int32_t centrePosition, tNameKeyWindow& list, int16_t& count,
                                         int16_t& outCentre);
  int32_t FindNamedRecordByText(const tNameKey& text, tNamedRecordEntry& entry);

  // The exit-highway queries (an entry is {library, highway}) and the exit
  // lists of one highway; emptied the same way on a non-zero result.
  int32_t CountExitHighways(int32_t& count);
  int32_t FindFirstAlphabeticExitHighway(tExitHighwayEntry& entry);
  int32_t GetAlphabeticExitHighwayPosition(const tExitHighwayEntry& entry, int32_t& position);
  int32_t StepExitHighwaySearchChar(int32_t forward, const tExitHighwayEntry& current, int32_t cursor,
                                    tExitHighwayEntry& entry);
  int32_t BuildAlphabeticExitHighwayList(const tExitHighwayEntry& centre, int32_t length,
                                         int32_t centrePosition, tTextPairWindow& list, int16_t& count,
                                         int16_t& outCentre);
  int32_t FindExitHighwayByName(const tTextPairKey& highway, tExitHighwayEntry& entry);
  int32_t FindNearestExitHighway(const tMercatorPoint& position, tTextPairKey& highway);
  int32_t FindNearestExitOnHighway(const tMercatorPoint& position, bool headingKnown, double heading,
                                   const tTextPairKey& highway, tExitLocation& exit, tString& number,
                                   tString& text, tString& mileMarker, uint8_t& direction);
  int32_t ListHighwayExits(const tTextPairKey& highway, tResultList<tThreeTextItem, int32_t>& list);
  int32_t BuildHighwayExitWindow(const tExitLocation& exit, int16_t before, int16_t after,
                                 tResultList<tThreeTextItem, int32_t>& list, int16_t& centre, int32_t& total);

  // Moves an alphabetic search list's window by shift names (the search
  // leaves its outputs as they are on any result).
  int32_t ScrollAlphabeticSearchList(int32_t listIndex, const tString& category, const tString& subcategory,
                                     bool subcategoryFlag, int16_t count,
                                     const tRef<tAlphaSearchItem>& current, int16_t shift, int16_t& outCount,
                                     tRef<tAlphaSearchItem>& out, int16_t& moved);

  // Posts a request built elsewhere; the mail code of the post.
  int Post(tMessageRef request);
};

// Stops every search the chart libraries feed (the database calls it when
// its libraries change): the selection flag, the nearest, station and
// alphabetic-list marks, and the feature lookup cache emptied.
void CancelAllSearches();
