#pragma once
// The records the data search hands out in result arrays, their key records
// and comparators, and the array helpers every result list is made with.
//
// A result array is one arena block held by a tRef: n below 2 gives a
// single element without a count, more gives a counted array (the count in
// the block header), each element constructed. The count of a result
// travels beside its handle; element access has no range check, so readers
// test the count first (a list of count 0 may carry no array at all).
//
// Values owned by the thread that builds them; handles change counts
// atomically, texts are copied.

#include <cstdint>

#include "kernel/LatLon.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

// One entry of a nearest-search list.
struct tNearestListItem {
  tString Name;
  tResourceID Feature;    // empty for a point of interest
  int32_t Value = 0;      // the feature's source word
  int32_t Kind = 0;       // 7 a chart feature, 2 a tide or current station, 0 a point of interest
  int32_t Category = 0;   // icon index; 25 a tide station, 26 a current station
  float Distance = 0.0f;  // nautical miles
  tLatLon Position;
  float Bearing = 0.0f;  // radians, 0..2pi
};

struct tNearestWaypointItem {
  tString Name;
  int32_t Icon = 0;
  int16_t Slot = -1;
  float Distance = 0.0f;  // nautical miles; the list is ordered by it
  float Bearing = 0.0f;
  tLatLon Position;
};

// Names one entry of one library's search table.
struct tSearchEntryReference {
  int32_t Values[4] = {};
};

struct tAlphaSearchItem {
  tString Name;
  tSearchEntryReference Entry;
  tResourceID Feature;
  int32_t SourceWord = 0;
  int32_t KindCode = 0;
  int32_t IconIndex = 0;
  int32_t Merged = 0;    // entries merged into this one
  uint8_t Together = 0;  // 1 when every merged feature lies together
};

// Four names of a place; text 1 is the entry's own name. Ordered by texts
// 1, 4 and 3: text 2 is a display form that takes no part in the order.
struct tNameKey {
  tString Text1;
  tString Text2;
  tString Text3;
  tString Text4;

  bool Equals(const tNameKey& other) const;
  int32_t Compare(const tNameKey& other, bool accents) const;
  // As Compare, but an empty text on either side matches its counterpart.
  int32_t CompareFilled(const tNameKey& other, bool accents) const;
};

struct tNameListItem {
  tNameKey Names;  // the name found, the display name, a short form, unused
  uint8_t Flag1 = 0;
  uint8_t Flag2 = 0;
  tResourceID Feature;
};

struct tNameKeyListItem {
  tNameKey Names;
  int32_t Library = 0;
  int32_t Index = 0;
  int32_t Count = 0;
};

struct tTextPairKey {
  tString Text1;
  tString Text2;
  int32_t Number1 = 0;
  int32_t Number2 = 0;

  bool Equals(const tTextPairKey& other) const;
  int32_t Compare(const tTextPairKey& other, bool accents) const;
};

struct tTextPairListItem {
  tTextPairKey Key;
  int32_t Library = 0;
  int32_t Index = 0;
  int32_t Libraries = 0;  // libraries holding the key
};

struct tRoadListItem {
  tString Text1;
  tString Text2;
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  tNameKey Names;
  tString Text3;
  int32_t Value3 = 0;
  int32_t Value4 = 0;
};

struct tIntersectionItem {
  tString Text1;
  tString Text2;
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  tString Text3;
  tString Text4;
  int32_t Value3 = 0;
  int32_t Value4 = 0;
  tNameKey Names;
  tString Text5;
  int32_t Value5 = 0;
  int32_t Value6 = 0;
};

struct tAddressMatch {
  int32_t HouseNumber = 0;
  int32_t Distance = 0;  // in house numbers
  tString RoadName;
  tString SecondText;
  int32_t Codes[2] = {};
  tNameKey Places;
  tString AddressText;
  tMercatorPoint Sides[2];
};

struct tExitListItem {
  tString Names;
  int32_t Kind = 0;  // only the low byte is written: the service kind
  tString Caption;
  int32_t Icon = 0;
  int32_t FurtherCount = 0;
  tRef<tString> FurtherNames;
};

struct tThreeTextItem {
  int32_t Values[3] = {};
  tString Text1;
  tString Text2;
  tString Text3;
};

struct tThreeTextValueItem : tThreeTextItem {
  int32_t Extra = 0;
};

struct tStringPair {
  tString First;
  tString Second;
};

// One entry of the waypoint page's sorted list.
struct tWaypointListItem {
  tString Name;
  int16_t Slot = -1;      // data storage slot
  int32_t Icon = 0;       // the waypoint's symbol
  double Distance = 0.0;  // from the vessel, in the user's distance unit
  tMercatorPoint Position;
};

struct tRecentPlace {
  tString Name;
  tMercatorPoint Position;
};

// Result arrays: n elements constructed in place of what the handle held
// (one element for n below 2). False, with the handle empty, when the arena
// has no room or the size does not fit.
template <class T>
bool AllocateResults(tRef<T>& array, int32_t n) {
  return array.Allocate(n);
}
// Element index of an array, without a range check.
template <class T>
T* ResultAt(const tRef<T>& array, int32_t index) {
  return array.At(index);
}

inline bool AllocateNearestListItems(tRef<tNearestListItem>& array, int32_t n) {
  return AllocateResults(array, n);
}
inline tNearestListItem* NearestListItemAt(const tRef<tNearestListItem>& array, int32_t index) {
  return ResultAt(array, index);
}
inline tExitListItem* ExitListItemAt(const tRef<tExitListItem>& array, int32_t index) {
  return ResultAt(array, index);
}

// Collation of two whole texts: ignoring case, accents told apart only when
// accents is set; a prefix sorts first. -1, 0, 1.
int32_t CompareSearchTexts(const tString& a, const tString& b, bool accents);
// The first length units of two texts (the Find page's name filter).
int32_t CompareNameTexts(const tString& a, const tString& b, bool accents, int32_t length);

// Finds a key in a sorted list read one entry at a time. Both outputs are
// the equal entry when one compares equal; otherwise the entries just before
// and just after the key, an index outside 0..n-1 carrying an empty record.
// wrap joins the list's ends. The fetch locks what it reads.
template <class tKey>
using tNeighbourFetch = void (*)(void* context, int32_t index, tKey& record);

void FindNeighboursByNameKey(const tNameKey& key, int32_t n, bool wrap, void* context,
                             tNeighbourFetch<tNameKey> fetch, bool accents, int32_t& beforeIndex,
                             tNameKey& before, int32_t& afterIndex, tNameKey& after);
void FindNeighboursByTextPair(const tTextPairKey& key, int32_t n, bool wrap, void* context,
                              tNeighbourFetch<tTextPairKey> fetch, bool accents, int32_t& beforeIndex,
                              tTextPairKey& before, int32_t& afterIndex, tTextPairKey& after);

// Canonical names (First) and their aliases (Second), sorted by alias,
// read by the place and nearest searches. The unit itself adds nothing to
// it; SetNameAliasTable replaces it while no search runs.
struct tNameAliasTable {
  int32_t Count = 0;
  tRef<tStringPair> Pairs;
};
const tNameAliasTable& NameAliasTable();
void SetNameAliasTable(const tNameAliasTable& table);

class tDA5Library;
// The library's name-record size, 0 when any of the six low flag bits is
// set. Takes over the handle it is given.
int32_t LibraryRecordSize(int32_t flags, tRef<tDA5Library> library);
