#pragma once
// The recently used places: at most 20, most recent first, kept in settings
// record 102 (slot 0) as an int16 count and per place its name and its
// Mercator position. A caller builds an empty list, loads it, changes it and
// saves it; the data search keeps no copy.
//
// A list belongs to the thread that built it. Two load-change-save cycles on
// different tasks (the navigator adding a goto on the event generator's task,
// the data window removing one on the group manager's) would each save
// their own copy and lose the other's change, so the proxy's cycles run
// under one lock of their own (tRecentPlacesCycle).

#include <cstdint>

#include "database/GrowableArray.h"
#include "search/SearchRecords.h"

class tSerialize;

inline constexpr int32_t kRecentPlacesRecord = 102;
inline constexpr int32_t kMaxRecentPlaces = 20;

class tRecentPlaceList {
public:
  tRecentPlaceList() = default;
  tRecentPlaceList(const tRecentPlaceList&) = delete;
  tRecentPlaceList& operator=(const tRecentPlaceList&) = delete;

  // Room for n entries; the list is unchanged when that cannot be had.
  bool Reserve(int32_t n);
  // Grows by half plus one when full; nothing is inserted when it cannot.
  void InsertAt(const tRecentPlace& entry, int32_t index);
  void RemoveAt(int32_t index);
  // Entry from moves to index to, those between shift one place toward from.
  void MoveEntry(int32_t to, int32_t from);
  void ReleaseEntries();

  int32_t Count() const { return places_.Count; }
  int32_t Capacity() const { return places_.Capacity; }
  const tRecentPlace& At(int32_t index) const { return places_.Elements[index]; }

private:
  tGrowableArray<tRecentPlace> places_;
};

// The first 20 places at most, each with its name and position. The record
// stream holds 4096 bytes: places whose names would not fit are left out
// from the oldest on rather than written torn.
void WriteRecentPlaces(tSerialize& stream, const tRecentPlaceList& list);
// Replaces the list's contents: a count clamped to 20, then the places; a
// place cut short by the end of the stream is not taken.
void ReadRecentPlaces(tSerialize& stream, tRecentPlaceList& list);

// The place moves to the front when an entry has its position and name,
// else it is put first and the 21st falls off.
void AddRecentPlace(tRecentPlaceList& list, const tMercatorPoint& position, const tString& name);
// Removes the first entry with the position and name, if any.
void RemoveRecentPlace(tRecentPlaceList& list, const tMercatorPoint& position, const tString& name);

// Holds the cycle lock for a scope: every load-change-save of the stored
// list runs inside one.
class tRecentPlacesCycle {
public:
  tRecentPlacesCycle();
  ~tRecentPlacesCycle();
  tRecentPlacesCycle(const tRecentPlacesCycle&) = delete;
  tRecentPlacesCycle& operator=(const tRecentPlacesCycle&) = delete;
};
