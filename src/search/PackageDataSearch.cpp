#include "search/PackageDataSearch.h"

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
