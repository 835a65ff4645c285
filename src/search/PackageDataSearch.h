#pragma once
// The data search package's proxy (package 5). LEAST VERSION until the data
// search is built here: the synchronous count of the routes that use a
// waypoint, the post of a request, and the cancel marks (kept; nothing
// searches yet to read them).
//
// Built on the caller's stack; runs in the caller's thread (the count
// through the DataStorage proxy; the marks are atomic).

#include <atomic>
#include <cstdint>

#include "kernel/Message.h"
#include "kernel/Package.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"

inline constexpr int32_t kDataSearchPackageId = kDataSearchPackage;

// The latest cancel marks; a running search of a kind with a lower mark stops.
struct tDataSearchMarks {
  std::atomic<int32_t> Selection{0};
  std::atomic<int32_t> Nearest{0};
  std::atomic<int32_t> NearestTidesCurrents{0};
  std::atomic<uint16_t> Tide{0};
  std::atomic<uint16_t> Current{0};
};
tDataSearchMarks& DataSearchMarks();

class tPackageDataSearch : public tPackage {
public:
  tPackageDataSearch() : tPackage(kDataSearchPackageId) {}

  // The number of routes with a leg on the waypoint slot (each route counts
  // once) and the slot of the one latest in the route list (-1 for none).
  // Always 0.
  int32_t CountRoutesUsingWaypoint(int32_t slot, int16_t& count, int16_t& route);

  // Queues a request for the package; the mail code of the post.
  int Post(tMessageRef request);

  // Cancel marks: each takes a fresh sequence number, except the tide and
  // current ones, which take the requester's count.
  void CancelSelection();
  void CancelNearestSearch();
  void CancelNearestTidesCurrentsSearch();
  void SetTideRequestSequence(uint16_t sequence);
  void SetCurrentRequestSequence(uint16_t sequence);

  // The chart feature a waypoint was made from, by the waypoint's feature
  // reference: 0 with its name and id when found.
  // LEAST VERSION: no feature is named until the data search is built here.
  int32_t FindFeatureName(int32_t reference, tString& name, tResourceID& feature);
};

// Raises the cancel mark of every running search (the chart rescan's
// first step).
void CancelAllSearches();
