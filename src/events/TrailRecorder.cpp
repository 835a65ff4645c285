/*
 * Turns GPS fixes into the points of the active trail. RecordFix decides by the recording mode
 * whether a position is worth keeping, AddPoint puts it into a batch, and StoreBatch hands the
 * batch to the data storage. Between MarkRedraw and DrawOnFrame the points wait in the batch
 * unless it fills, so that DrawOnFrame can store them and draw the new piece on the finished
 * frame. Changing the trail or switching recording on or off first stores what is waiting, then
 * makes the next fix start an unconnected piece.
 */
#include "events/TrailRecorder.h"

#include <cmath>

#include "events/EventGenerator.h"
#include "events/NavRecord.h"
#include "events/SettingsFields.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "kernel/UnitFactors.h"
#include "plotter/Viewport.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr double kTurnRadians = 0.0872664625997164739;  // 5 degrees
constexpr double kOneFootNm = 0.00016457883369381117;
constexpr double kTwentyMilesNm = 17.37952483806646;  // 20 statute miles
constexpr int32_t kTimeSlackMs = 500;
constexpr int32_t kDefaultTrailPrefixPhrase = 1500;
constexpr uint16_t kDefaultTrailStyleWord = 0xFFFF;
constexpr uint8_t kDefaultTrailStyleByte = 13;

// The recorder shares the event generator's lock. It is recursive, which lets RecordFix call
// AddPoint while holding it.
tCriticalSection& Lock() { return EventGenerator().Lock; }

constexpr int32_t kNewPointsColour = 42;
constexpr int32_t kSecondLineSlot = 17;
constexpr int32_t kSolidLineStyle = 2;
constexpr int32_t kDashedLineStyle = 6;
constexpr int32_t kDotRadius = 3;
constexpr int32_t kDotStyle = 4;

// The new piece of a recorded trail drawn straight onto a finished chart
// frame, so that it shows before the next frame has the stored points.
class tFrameTrailPainter {
public:
  tFrameTrailPainter(const tViewport& view, tPackageGraphics& g) : view_(view), g_(g) {}

  void Dot(const tMercatorPoint& point) {
    tScreenPoint screen;
    if (view_.ContainsPoint(point, screen)) g_.DrawCircle(screen.x, screen.y, kDotRadius, kDotStyle);
  }
  // False when the segment lies outside the view.
  bool Segment(const tMercatorPoint& a, const tMercatorPoint& b, int32_t style) {
    tScreenPoint p, q;
    if (!view_.ClipWorldSegment(a, b, p, q)) return false;
    // A segment that shrinks to one pixel draws nothing but still counts as visible, so the caller
    // adds no dots for it.
    if (!(p == q)) g_.DrawLine(p.x, p.y, q.x, q.y, style, true);
    return true;
  }

private:
  const tViewport& view_;
  tPackageGraphics& g_;
};

void DrawNewTrailPoints(const tViewport& view, const tResourceID& canvas, int16_t trail,
                        const tTrailPoints& batch, bool lastPresent, const tMercatorPoint& last,
                        bool connected) {
  tPackageGraphics g;
  if (g.SetTarget(canvas) != 0) return;
  g.SetColour(kSlotDraw, kNewPointsColour);
  g.SetColour(kSlotFill, kNewPointsColour);
  tInterfaceDataStorage storage;
  uint8_t shown = 0;
  if (storage.GetTrailFlag(trail, shown) != 0 || !shown) return;
  uint16_t pattern = 0xFFFF;
  uint8_t colour = 0;
  storage.GetTrailStyle(trail, pattern, colour);
  int32_t style = kSolidLineStyle;
  if (pattern != 0xFFFF) {
    g.SetLineStyle(int16_t(pattern), 16);
    style = kDashedLineStyle;
  }
  g.SetColourDirect(kSlotDraw, colour);
  g.SetColourDirect(kSlotFill, colour);
  g.SetColourDirect(kSecondLineSlot, 255);
  tFrameTrailPainter painter(view, g);
  const int32_t n = batch.GetCount();
  if (n == 0) return;
  if (lastPresent) {
    // The new piece joins the last stored point to the first new one. If that segment is outside
    // the view, or the two are not connected, the end at the last point is marked with a dot
    // instead.
    if (!connected || !painter.Segment(last, batch.PointAt(0), style)) {
      if (connected) painter.Dot(batch.PointAt(0));
      painter.Dot(last);
    }
  }
  for (int32_t i = 1; i < n; ++i) {
    if (batch.IsConnected(i)) {
      painter.Segment(batch.PointAt(i - 1), batch.PointAt(i), style);
    } else {
      // A gap in the trail is shown by a dot at each side of it.
      painter.Dot(batch.PointAt(i));
      painter.Dot(batch.PointAt(i - 1));
    }
  }
}

// Mercator metres between the points, scaled to the ground at a.
double DistanceNm(const tMercatorPoint& a, const tMercatorPoint& b) {
  const double dx = double(b.x) - double(a.x);
  const double dy = double(b.y) - double(a.y);
  const double latitude = MercatorToLatLon(a).latitude;
  // Mercator stretches distances by 1 / cos(latitude), which the cosine undoes: at 60 degrees,
  // 3704 Mercator metres are 1852 on the ground, or 1 nautical mile.
  return std::hypot(dx, dy) * std::cos(latitude) / kMetresPerNauticalMile;
}

double CourseChange(double a, double b) {
  double d = std::fabs(a - b);
  while (d > 2 * M_PI) d -= 2 * M_PI;
  // Takes the shorter way round, in radians from 0 to pi. Courses 0.05 and 6.25 differ by 6.2,
  // which becomes 0.083, just under the 5-degree limit.
  return d > M_PI ? 2 * M_PI - d : d;
}

int32_t Language() {
  const int32_t language = tEventGenerator::ChosenLanguage();
  return language == 34 ? 0 : language;
}

}  // namespace

tTrailRecorder::tTrailRecorder() : lastRecordedClock_(GetMilliseconds()) { batch_.Resize(kTrailBatchSize); }

void tTrailRecorder::TakeCandidate(double course) {
  // The caller holds the lock. The candidate is the position of the latest valid fix, and the flag
  // keeps one already recorded from being added twice.
  if (!candidateTaken_) AddPoint(candidate_, course, true);
}

void tTrailRecorder::RecordFix(bool continuous, const tNavRecord& record) {
  const tGPSFix& fix = record.Fix;
  tLockScope lock(Lock());
  if (!options_.On || active_ < 0) return;
  connected_ = restart_ == 0 && continuous;
  // When the fixes break off, the last position before the gap is recorded, so the old piece
  // reaches as far as the unit was followed. After a restart this is left out, because the
  // candidate may belong to the trail before.
  if (!connected_ && !candidateTaken_ && restart_ == 0) AddPoint(candidate_, fix.CourseOverGround, true);
  restart_ = 0;
  if (fix.PositionValid == 0) return;
  const tMercatorPoint position = LatLonToMercator(tLatLon{fix.Latitude, fix.Longitude});
  if (!connected_) {
    AddPoint(position, fix.CourseOverGround, false);
  } else {
    switch (options_.Mode) {
      case kTrailRecordAutomatic: {
        candidateTaken_ = false;
        // The point tested and stored is the previous fix, since a turn seen in the new course
        // began there. With a last course of 0.00, a new one of 0.10 and the candidate 30 m (0.016
        // nautical miles) away, the candidate is recorded. The one-foot condition keeps a swinging
        // course at a standstill from adding points, and a straight run still gets a point after
        // 20 miles.
        const double d = DistanceNm(lastRecorded_, candidate_);
        const bool turned = CourseChange(fix.CourseOverGround, lastCourse_) > kTurnRadians && d > kOneFootNm;
        if (turned || d > kTwentyMilesNm) AddPoint(candidate_, fix.CourseOverGround, true);
        break;
      }
      case kTrailRecordByTime:
        // The slack accepts a fix that comes slightly early instead of waiting for the following
        // one: with a 10 s interval and the last point at 50000 ms, a fix counts from 59500 ms.
        if (int64_t(GetMilliseconds()) + kTimeSlackMs >=
            int64_t(options_.TimeInterval) * 1000 + lastRecordedClock_)
          AddPoint(position, fix.CourseOverGround, true);
        break;
      case kTrailRecordByDistance:
        // The interval is compared in nautical miles, straight from the last recorded point and
        // not along the path travelled.
        if (DistanceNm(lastRecorded_, position) > options_.DistanceInterval)
          AddPoint(position, fix.CourseOverGround, true);
        break;
      default: break;
    }
  }
  candidate_ = position;
}

void tTrailRecorder::AddPoint(const tMercatorPoint& point, double course, bool connected) {
  tLockScope lock(Lock());
  candidateTaken_ = true;
  lastRecorded_ = point;
  lastRecordedClock_ = GetMilliseconds();
  lastCourse_ = course;
  int32_t n = batch_.GetCount();
  if (n >= kTrailBatchSize) {
    // The store keeps refusing: the oldest waiting point gives way.
    for (int32_t i = 1; i < n; ++i) {
      // The connected flag moves with its point, so the remaining points keep their joins and
      // gaps.
      batch_.PointAt(i - 1) = batch_.PointAt(i);
      batch_.SetConnected(i - 1, batch_.IsConnected(i));
    }
    --n;
  }
  batch_.PointAt(n) = point;
  batch_.SetConnected(n, connected);
  batch_.SetCountInRoom(n + 1);
  // Without a redraw pending each point is stored at once. A full batch is stored even while one
  // is pending, because it has no room for the next point.
  if (!redrawPending_ || batch_.GetCount() >= kTrailBatchSize) StoreBatch();
}

void tTrailRecorder::StoreBatch() {
  const int32_t n = batch_.GetCount();
  if (n == 0) return;
  if (active_ >= 0 && tInterfaceDataStorage().AddTrailPoints(active_, batch_) != 0) {
    // Kept for the next store rather than lost.
    DebugPrint("Trail %d: %d points not stored yet", int(active_), int(n));
    return;
  }
  // The viewport is set just for the length of DrawOnFrame, so stores made at other times draw
  // nothing.
  if (viewport_ != nullptr && window_.IsSet())
    DrawNewTrailPoints(*viewport_, window_, active_, batch_, lastDrawnPresent_, lastDrawn_, connected_);
  // This moves on with each stored batch, drawn or not, because the next piece has to begin at the
  // last point stored.
  lastDrawn_ = batch_.PointAt(n - 1);
  lastDrawnPresent_ = true;
  batch_.SetCountInRoom(0);
}

void tTrailRecorder::MarkRedraw() {
  tLockScope lock(Lock());
  redrawPending_ = true;
}

void tTrailRecorder::DrawOnFrame(const tViewport* viewport, const tResourceID& window) {
  tLockScope lock(Lock());
  redrawPending_ = false;
  viewport_ = viewport;
  window_ = window;
  StoreBatch();
  // The pointer belongs to the caller's frame, so it is not kept beyond this call.
  viewport_ = nullptr;
  window_ = tResourceID();
}

void tTrailRecorder::SetOptions(const tTrailRecordingSettings& options) {
  tLockScope lock(Lock());
  if (options.On != options_.On) {
    // The old setting is tested before options_ is replaced: recording that is being switched off
    // still gets its last position. A change of mode or interval alone takes effect at the next
    // fix without breaking the trail.
    if (options_.On) TakeCandidate(lastCourse_);
    StoreBatch();
    restart_ = 1;
  }
  options_ = options;
}

void tTrailRecorder::SetActiveTrail(int16_t slot) {
  tLockScope lock(Lock());
  // Reopening runs the whole switch for the trail already active, whereas asking for the active
  // slot by its number does nothing.
  if (slot == kReopenActiveTrail) {
    slot = active_;
  } else if (slot == active_) {
    return;
  }
  bool started = false;
  int16_t position = 0;
  // While recording is on, a slot that the storage cannot find is replaced by a new trail.
  if (slot != -1 && options_.On && tInterfaceDataStorage().GetTrailNumber(slot, position) != 0) {
    slot = StartNewTrail();
    started = true;
  }
  if (!started) TakeCandidate(lastCourse_);
  // StoreBatch writes to active_, so it has to run before the switch; afterwards the old trail's
  // points would go into the new one.
  StoreBatch();
  active_ = slot;
  restart_ = 1;
  int16_t count = 0;
  lastDrawnPresent_ = false;
  // The trail's last stored point becomes the start of the next piece drawn. An empty trail or a
  // failed read leaves no such point.
  if (slot >= 0 && tInterfaceDataStorage().GetTrailPointCount(slot, count) == 0 && count > 0) {
    tTrailPoints last;
    if (tInterfaceDataStorage().GetTrailPoints(slot, count - 1, 1, last) == 0 && last.GetCount() > 0) {
      lastDrawn_ = last.PointAt(0);
      lastDrawnPresent_ = true;
    }
  }
}

// Returns the new slot, or -1 when the storage adds none. It does not change active_; that is left
// to the caller.
int16_t tTrailRecorder::StartNewTrail() {
  tLockScope lock(Lock());
  tInterfaceDataStorage storage;
  int16_t slot = -1;
  if (storage.AddTrail(slot) != 0 || slot < 0) return -1;
  int32_t selector = Language();
  tString name;
  storage.GetNextTrailName(selector, name);
  storage.SetTrailName(slot, name);
  storage.SetTrailPointLimit(slot, kNewTrailPointLimit);
  uint8_t styleByte = kDefaultTrailStyleByte;
  storage.SetTrailStyle(slot, kDefaultTrailStyleWord, styleByte);
  storage.SaveTrail(slot);
  // Stored directly: the record's own hook would switch trails again.
  SaveRecord(kRecordingTrailRecord, slot);
  int32_t id = kRecordingTrailRecord;
  storage.CommitObject(id, 0);
  return slot;
}

void tTrailRecorder::Initialise() {
  int16_t stored = -1;
  LoadRecord(kRecordingTrailRecord, stored, int16_t(-1));
  tLockScope lock(Lock());
  active_ = stored;
  const tString prefix(GetPhrase(kDefaultTrailPrefixPhrase, Language()));
  tInterfaceDataStorage storage;
  for (bool deleted = true; deleted;) {
    deleted = false;
    int16_t count = 0;
    storage.GetTrailCount(count);
    for (int16_t position = 0; position < count && !deleted; ++position) {
      int16_t slot = -1, points = 0;
      tString name;
      if (storage.GetTrailSlot(position, slot) != 0 || slot == active_) continue;
      storage.GetTrailName(slot, name);
      storage.GetTrailPointCount(slot, points);
      // Removes empty trails that still carry a default name, meaning the prefix with something
      // after it; a name equal to the bare prefix stays, and so does the active trail. The scan
      // starts again after each deletion, since the remaining trails may have moved to other
      // positions.
      if (points == 0 && name.Length() > prefix.Length() &&
          name.CommonPrefixLength(prefix) == prefix.Length()) {
        storage.DeleteTrail(slot);
        deleted = true;
      }
    }
  }
  if (active_ < 0) active_ = StartNewTrail();
  SetActiveTrail(kReopenActiveTrail);
  int32_t id = kRecordingTrailRecord;
  // Saved after the reopening, which may have put a new trail in place of the stored one.
  SaveRecord(kRecordingTrailRecord, active_);
  storage.CommitObject(id, 0);
}

// Brings the trail up to the latest position without breaking it: restart_ is untouched, so the
// next continuous fix still connects. Points the storage refuses stay in the batch.
void tTrailRecorder::Flush() {
  tLockScope lock(Lock());
  TakeCandidate(lastCourse_);
  StoreBatch();
}

int16_t tTrailRecorder::GetActiveTrail() const {
  tLockScope lock(Lock());
  return active_;
}

void tTrailRecorder::GetState(tMercatorPoint& lastDrawn, bool& connected, bool& lastDrawnPresent) const {
  // One lock covers the three copies, so they describe the same moment.
  tLockScope lock(Lock());
  lastDrawn = lastDrawn_;
  connected = connected_;
  lastDrawnPresent = lastDrawnPresent_;
}
