/*
 * Settles by sequence numbers whether a search was posted before the last cancel of its family:
 * Cancel draws a new threshold, and Begin compares a request with it.
 */
#include "search/CancelState.h"

#include "kernel/Time.h"

std::atomic<bool> SelectionCancelFlag{false};
std::atomic<int32_t> SelectionCancelCount{0};
tSearchCancelMark NearestSearchCancelMark;
tSearchCancelMark TidesCurrentsSearchCancelMark;
tSearchCancelMark AlphabeticSearchListCancelMark;
tSearchCancelMark MatchingCitiesCancelMark;
tSearchCancelMark MatchingRoadsCancelMark;
tSearchCancelMark AlphabeticRoadListCancelMark;
tSearchCancelMark AlphabeticStateListCancelMark;
tSearchCancelMark AlphabeticCityListCancelMark;
std::atomic<uint16_t> TideRequestSequence{0};
std::atomic<uint16_t> CurrentRequestSequence{0};

void CancelSelections() {
  SelectionCancelFlag.store(true, std::memory_order_relaxed);
  SelectionCancelCount.fetch_add(1, std::memory_order_relaxed);
}

void tSearchCancelMark::Cancel() {
  Threshold.store(uint32_t(NextSequenceNumber()), std::memory_order_relaxed);
  Drawn.store(true, std::memory_order_relaxed);
  Cancelled.store(true, std::memory_order_relaxed);
  Count.fetch_add(1, std::memory_order_relaxed);
}

bool tSearchCancelMark::Begin(uint32_t sequence) {
  // An equal number is refused too; only a higher one passes and clears the flag.
  if (Drawn.load(std::memory_order_relaxed) && sequence <= Threshold.load(std::memory_order_relaxed))
    return false;
  Cancelled.store(false, std::memory_order_relaxed);
  return true;
}

bool IsStaleStationRequest(uint16_t sequence, uint16_t staleMark) {
  // The signed 16-bit difference carries across the wrap: against mark 65534, sequence 2 gives 4
  // and is newer, while 65530 gives -4 and is stale.
  return staleMark != 0 && int16_t(uint16_t(sequence - staleMark)) <= 0;
}
