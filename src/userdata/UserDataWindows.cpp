#include "userdata/UserDataWindows.h"

#include "events/PackageEventGenerator.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/NewWaypoint.h"
#include "windows/Window.h"

namespace {
constexpr int32_t kUserDataChangedEvent = 49;
constexpr int32_t kNewWaypointStoredEvent = 77;
}  // namespace

int32_t tWndGPSEditWaypoint::Open(tWindow* parent, int32_t slot, const tWaypointRecord& record, bool) {
  int32_t result = 0;
  if (slot < 0) {
    int16_t stored = -1;
    tWaypointRecord completed;
    result = StoreNewWaypoint(parent ? parent->Language : 0, record.Position, record.Elevation, record.Depth,
                              stored, completed);
    if (result == 0) {
      tPackageEventGenerator::SetLastStoredWaypoint(stored);
      if (parent) parent->OnEvent(kNewWaypointStoredEvent);
    }
  } else {
    result = tInterfaceDataStorage().StoreWaypoint(slot, record);
  }
  if (result == 0) tPackageEventGenerator().PostRedrawEvent(kUserDataChangedEvent);
  return result;
}

void tWndGPSWaypointData::Open(tWindow*, int32_t) {}
void tWndGPSWaypointData::OpenFeature(tWindow*, const tString&, const tResourceID&) {}
void tWndGPSEditRoute::Open(tWindow*, int32_t) {}
void tWndGPSEditTrail::Open(tWindow*, int32_t) {}
