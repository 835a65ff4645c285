#pragma once
// The nearest searches of the "DataSearch" task: the stored waypoints
// nearest a position (request 24), the named chart features of a category
// with the points of interest and the entries of the libraries' search
// tables (26), the features whose names contain a text (104) and the chart
// library's tide and current stations (27). Requests 26 and 104 post
// partial lists while they run, the first no earlier than 250 ms after the
// start and then at most one per 500 ms, and a final list unless
// cancelled.
//
// Thread ownership: the one tNearestSearchState belongs to the "DataSearch"
// task (or to the thread of a test that calls the searches directly); the
// cancel marks are atomics written by the requesters.

#include <cstdint>
#include <vector>

#include "kernel/LatLon.h"
#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/String.h"
#include "search/SearchEntries.h"
#include "search/SearchRecords.h"

class tDBMapFeature;
class tMsgDRNearestWaypointSearch;
class tMsgDRNearestSearch;
class tMsgDRAlphaNearestSearch;
class tMsgDRNearestOrvaneTidesCurrentsSearch;

// Where list positions may lie once the list is full: northings and
// eastings relative to the centre's (wrapped), bounds included.
struct tPruningRect {
  int32_t NorthMin = 0, EastMin = 0, NorthMax = 0, EastMax = 0;
};

// The circumference of the Mercator sphere in nautical miles: the radius
// beyond which a search need not look while its list has room.
inline constexpr double kWholeEarthMiles = 21566.225701943844;
// Points of interest looked at, at most.
inline constexpr int32_t kMostPointsOfInterest = 10000;

struct tNearestSearchState {
  uint16_t Key = 0;
  tMailAddress Reply;
  int16_t Maximum = 0;
  int16_t Count = 0;
  std::vector<tNearestListItem> Items;
  std::vector<tMercatorPoint> Positions;
  std::vector<tSearchEntryRef> Entries;  // NearestSearch only
  bool HasEntries = false;
  tMercatorPoint Centre;
  tLatLon CentreLatLon;
  int32_t ListIndex = 0;
  // The search-table entry being walked.
  int16_t Library = -1;
  int32_t ListFormat = 0;
  int32_t ListOffset = 0;
  int32_t EntryStart = 0;
  int32_t Step = 0;
  tPruningRect Pruning;
  uint32_t ProgressTime = 0;
  bool Filter = false;
  tString FilterText;  // upper case
  int32_t Language = 0;
};

// The searches; each posts its replies to the request's reply address.
void NearestWaypointSearch(const tMsgDRNearestWaypointSearch& request);
void NearestSearch(const tMsgDRNearestSearch& request);
void AlphaNearestSearch(const tMsgDRAlphaNearestSearch& request);
void NearestOrvaneTidesCurrentsSearch(const tMsgDRNearestOrvaneTidesCurrentsSearch& request);

// The task's one state (tests read the pruning rectangle).
tNearestSearchState& NearestSearchState();

// The pruning rectangle around a latitude for a radius in nautical miles;
// at a pole every longitude is inside.
tPruningRect PruningRectAround(double latitude, double radiusMiles);
