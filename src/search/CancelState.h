#pragma once
// What stops a search that nobody waits for any more: the selection flag,
// one mark per cancellable family and the newest stale tide and current
// request numbers. A cancel stores a fresh sequence number in its family's
// mark; a search of the family posted before that (its own number not above
// the threshold) does not run to its end.
//
// Written by the requesters' threads and read by the "DataSearch" task and
// the synchronous searches without a lock: every field is one atomic store,
// and a search sees a cancel at its next check.

#include <atomic>
#include <cstdint>

struct tSearchCancelMark {
  std::atomic<uint32_t> Threshold{0};
  std::atomic<bool> Cancelled{false};
  // A threshold drawn at least once: the counter's first number is 0, which
  // would otherwise read as posted before a cancel that never came.
  std::atomic<bool> Drawn{false};
  // Moves on with every cancel: the chart walk stops once it changed.
  std::atomic<int32_t> Count{0};

  // Draws a new threshold and sets the cancelled flag.
  void Cancel();
  // At a search's start: false when the request was posted before the last
  // cancel; otherwise the flag is cleared and the search runs.
  bool Begin(uint32_t sequence);
  // Inside a running search: a cancel came after it started.
  bool IsCancelled() const { return Cancelled.load(std::memory_order_relaxed); }
};

extern std::atomic<bool> SelectionCancelFlag;
// Moves on with every cancel of the selections: the chart renderer's hit
// test watches for a change of it, as its other searches watch their marks.
extern std::atomic<int32_t> SelectionCancelCount;
// Sets the selection flag and moves the count on.
void CancelSelections();
extern tSearchCancelMark NearestSearchCancelMark;
extern tSearchCancelMark TidesCurrentsSearchCancelMark;
extern tSearchCancelMark AlphabeticSearchListCancelMark;
extern tSearchCancelMark MatchingCitiesCancelMark;
extern tSearchCancelMark MatchingRoadsCancelMark;
extern tSearchCancelMark AlphabeticRoadListCancelMark;
extern tSearchCancelMark AlphabeticStateListCancelMark;
extern tSearchCancelMark AlphabeticCityListCancelMark;
// Tide and current requests numbered at or below these are stale; 0 makes
// none stale.
extern std::atomic<uint16_t> TideRequestSequence;
extern std::atomic<uint16_t> CurrentRequestSequence;

// A tide or current request's number against its stale mark. The
// requester's 16-bit count wraps, so numbers compare as serial numbers: one
// less than half the range ahead of the mark is newer.
bool IsStaleStationRequest(uint16_t sequence, uint16_t staleMark);
