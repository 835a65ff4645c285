#include "search/PackageDataSearch.h"

#include "kernel/Time.h"
#include "storage/datastorage/InterfaceDataStorage.h"

int32_t tPackageDataSearch::CountRoutesUsingWaypoint(int32_t slot, int16_t& count, int16_t& route) {
  count = 0;
  route = -1;
  tInterfaceDataStorage storage;
  int16_t routes = 0;
  storage.GetRouteCount(routes);
  for (int32_t position = routes - 1; position >= 0; --position) {
    int16_t routeSlot = -1;
    if (storage.GetRouteSlot(position, routeSlot) != 0) continue;
    int16_t legs = 0;
    storage.GetRouteLegCount(routeSlot, legs);
    for (int32_t leg = legs - 1; leg >= 0; --leg) {
      int16_t used = -1;
      if (storage.GetRouteLeg(routeSlot, leg, used) != 0 || used != slot) continue;
      ++count;
      if (route == -1) route = routeSlot;
      break;
    }
  }
  return 0;
}

namespace {
constexpr int32_t kPostWaitMs = 1000;
}

tDataSearchMarks& DataSearchMarks() {
  static tDataSearchMarks marks;
  return marks;
}

int tPackageDataSearch::Post(tMessageRef request) {
  if (!request) return kMailNoDestination;
  return Send(std::move(request), kPostWaitMs);
}

void tPackageDataSearch::CancelSelection() { DataSearchMarks().Selection.store(NextSequenceNumber()); }
void tPackageDataSearch::CancelNearestSearch() { DataSearchMarks().Nearest.store(NextSequenceNumber()); }
void tPackageDataSearch::CancelNearestTidesCurrentsSearch() {
  DataSearchMarks().NearestTidesCurrents.store(NextSequenceNumber());
}
void tPackageDataSearch::SetTideRequestSequence(uint16_t sequence) { DataSearchMarks().Tide.store(sequence); }
void tPackageDataSearch::SetCurrentRequestSequence(uint16_t sequence) {
  DataSearchMarks().Current.store(sequence);
}

int32_t tPackageDataSearch::FindFeatureName(int32_t, tString& name, tResourceID& feature) {
  name.Clear();
  feature = tResourceID();
  return 1;
}

void CancelAllSearches() {
  tPackageDataSearch search;
  search.CancelSelection();
  search.CancelNearestSearch();
  search.CancelNearestTidesCurrentsSearch();
}
