#pragma once
// The address search: a house number placed on the road features filed
// under a road name in the libraries' road-name tables, with the points 2 m
// and 20 m beside the road; and the pieces the road lists and intersections
// share with it: the road feature's record, its address records, the place
// test and the postal code.
//
// Thread ownership: the "DataSearch" task, under a shared hold of the
// library lock for the whole search.

#include <cstdint>
#include <vector>

#include "database/da5/LineAttributes.h"
#include "kernel/MercatorPoint.h"
#include "search/DataSearchMessages.h"
#include "search/RoadNameTable.h"

// The most matches a reply carries; one more sets its more flag.
inline constexpr int32_t kAddressMatchLimit = 20;

// Reads a road feature's record (the definition's prototype filled from
// the record at the feature-record base + offset). False without a line
// definition or when the record lies outside the file.
bool ReadRoadFeature(tRoadNameTable& table, int16_t definition, int32_t offset, tLineAttributes& road);

// An address record: the postal text and the place's four texts.
struct tFeatureAddress {
  tNameKey Places;
  tString Text;
};
tFeatureAddress ReadAddressRecord(tRoadNameTable& table, int32_t index);
// The address the road lists show: the second side's record, else the
// single one, else none.
tFeatureAddress ReadFeatureAddress(tRoadNameTable& table, const tLineAttributes& road);

// The place records of a reference against the requested names.
bool PlaceNamesMatch(tRoadNameTable& table, int32_t place1, int32_t place2, const tNameKey& names);

// Padded on the left with '0' to five units; longer texts unchanged.
tString PaddedPostalCode(const tString& text);

// Both sides of an address range, decoded from the range before.
struct tAddressSides {
  int64_t From[2] = {};
  int64_t To[2] = {};
  bool Parity[2] = {};  // the side holds only numbers of its from's parity
  bool Addresses = false;
};
tAddressSides DecodeAddressRange(const tShapeRecord& range, int64_t previousFirstTo,
                                 int64_t previousSecondTo);
// The side can hold number h.
bool SideUsable(const tAddressSides& sides, int32_t side, int64_t h);

// The position of a number on a range: the point on the road, and the
// points 2 m and 20 m aside on the given side (0 first, left of the
// stored direction; 1 second).
struct tRangePlacement {
  tMercatorPoint OnRoad;
  tMercatorPoint Near;  // 2 m
  tMercatorPoint Far;   // 20 m
};
// points: the feature's stored points (point 0 absolute), first..last the
// range's points (first is its start), start the start's map position.
tRangePlacement PositionOnAddressRange(const tMercatorPoint* points, int32_t first, int32_t last,
                                       tMercatorPoint start, int32_t scale, int64_t h0, int64_t length,
                                       int64_t from, int64_t to, int32_t side);

// The matches of one request: at most 21, the 21st only setting the more
// flag.
std::vector<tAddressMatch> FindAddressMatches(int32_t houseNumber, const tTextPairKey& road,
                                              const tNameKey& places, const tString& areaText);
// The lists of requests 38 and 36, in the order found.
std::vector<tRoadListItem> BuildRoadList(const tTextPairKey& road, const tPlaceKey& place);
std::vector<tIntersectionItem> BuildIntersectionList(const tString& firstRoad, const tString& secondRoad,
                                                     const tPlaceKey& place);
// Request 63.
void FindAddress(const tMsgDRFindAddress& request);
// Requests 38 and 36.
void CreateRoadList(const tMsgDRCreateRoadList& request);
void CreateIntersectionList(const tMsgDRCreateIntersectionList& request);
