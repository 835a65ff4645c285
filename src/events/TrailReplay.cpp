// The trail replay of the trails page: once a second the next point of the
// chosen trail becomes the GPS package's position, with the course and speed
// of the step that led to it; the trail starts again after its last point.
// On the event generator's task, under its lock.

#include <algorithm>
#include <cmath>

#include "events/EventGenerator.h"
#include "events/GPSKV.h"
#include "gps/CourseLine.h"
#include "gps/PackageGPS.h"
#include "gps/Positions.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kReplayWindow = 100;
constexpr int32_t kTicksPerStep = 200;  // one step a second
// Moving the window never takes more steps than this; a store that keeps
// answering inconsistently ends the step rather than the task.
constexpr int32_t kWindowMovesPerStep = 8;

double InitialBearing(const tLatLon& from, const tLatLon& to) {
  const double dLon = to.longitude - from.longitude;
  const double y = std::sin(dLon) * std::cos(to.latitude);
  const double x = std::cos(from.latitude) * std::sin(to.latitude) -
                   std::sin(from.latitude) * std::cos(to.latitude) * std::cos(dLon);
  const double bearing = std::atan2(y, x);
  return bearing < 0.0 ? bearing + 2.0 * M_PI : bearing;
}

}  // namespace

void tGPSKV::SetTrailPageSlot(int16_t slot) {
  tLockScope lock(EventGenerator().Lock);
  TrailPageSlot = slot;
  ReplayBase = ReplayStep = 0;
  ReplayCountdown = 0;
  ReplayWindow.SetCount(0);
}

void tGPSKV::TrailReplayTick() {
  tLockScope lock(EventGenerator().Lock);
  if (TrailPageSlot < 0) return;
  if (ReplayCountdown-- >= 1) return;
  ReplayCountdown = kTicksPerStep;
  ReplayTrailStep();
}

bool tGPSKV::LoadReplayWindow() {
  const int32_t count = ReplayWindow.GetCount();
  if (ReplayBase < ReplayStep)
    ReplayBase += count;
  else if (ReplayBase > kReplayWindow - 1)
    ReplayBase -= kReplayWindow;
  tInterfaceDataStorage storage;
  int16_t total = 0;
  const bool counted = storage.GetTrailPointCount(TrailPageSlot, total) == 0;
  const int32_t wanted = std::min(kReplayWindow, int32_t(total) - ReplayBase);
  const bool loaded =
      counted && wanted > 0 && storage.GetTrailPoints(TrailPageSlot, ReplayBase, wanted, ReplayWindow) == 0;
  if (loaded && ReplayWindow.GetCount() > 0) return true;
  ReplayWindow.SetCount(0);
  if (ReplayBase == 0) {
    TrailPageSlot = -1;
    return false;
  }
  ReplayBase = ReplayStep = 0;
  return true;
}

void tGPSKV::ReplayTrailStep() {
  for (int32_t moves = 0; ReplayStep - ReplayBase >= ReplayWindow.GetCount() || ReplayBase > ReplayStep;
       ++moves) {
    if (moves == kWindowMovesPerStep || !LoadReplayWindow()) return;
  }
  const tLatLon point = MercatorToLatLon(ReplayWindow.PointAt(ReplayStep - ReplayBase));
  double course = 0.0, speed = 0.0;
  if (ReplayStep > 0) {
    course = InitialBearing(ReplayPrevious, point);
    speed = std::fabs(GreatCircleDistanceNm(ReplayPrevious.latitude, ReplayPrevious.longitude, point.latitude,
                                            point.longitude) *
                      3600.0);
  }
  ReplayPrevious = point;
  ++ReplayStep;
  tPackageGPS().StoreLastPosition(point, 1, float(course), float(speed), 0.0f, 0);
}
