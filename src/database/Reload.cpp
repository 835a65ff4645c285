// The rescan: every library, and everything built from the libraries, made
// again while no drawing and no reader runs.

#include "database/Database.h"
#include "events/PackageEventGenerator.h"
#include "gps/PackageGPS.h"
#include "groups/InterfaceGroupManager.h"
#include "search/PackageDataSearch.h"

namespace {
// The event the chart windows redraw on.
constexpr int32_t kChartsChangedEvent = 50;
}  // namespace

void tDatabase::Reload() {
  AbortAllDrawJobs();
  CancelAllSearches();
  LoadChartOptions();
  for (tCriticalSection& slot : ViewSlotLocks) slot.Enter();
  {
    tEventLockExclusive libraries(LibraryLock());
    for (int32_t slot = 0; slot < kViewSlotCount; ++slot) {
      VisibleRegionCount[slot] = 0;
      VisibleRegions[slot].Clear();
      ViewFlags[slot].ViewPrepared.store(0);
      ViewFlags[slot].RegionsCover.store(0);
    }
    ScanChartLibraries();
    RegisterLayerKinds();
    BuildOverlayCategories();
    ScanOv2Folder();
  }
  for (tCriticalSection& slot : ViewSlotLocks) slot.Leave();
  tInterfaceGroupManager().SendBuildContextMenuWindowCommand();
  tPackageEventGenerator().PostRedrawEvent(kChartsChangedEvent);
  tPackageGPS().EnsureLastPosition();
}
