// The drawing worker of the plotter's own layer kinds: the job queue, the
// worker loop, and the waypoint, icon and highlighted-waypoint layers. The
// grid is in PlotterGrid.cpp, routes and trails in PlotterRoutes.cpp.

#include <algorithm>

#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"
#include "gps/CourseLine.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/MailboxTable.h"
#include "kernel/Phrase.h"
#include "kernel/StartupFlags.h"
#include "kernel/StringNumbers.h"
#include "kernel/Task.h"
#include "kernel/Trace.h"
#include "kernel/UnitFactors.h"
#include "platform/Clock.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"
#include "plotter/Plotter.h"
#include "plotter/PlotterLayers.h"
#include "plotter/PlotterMessages.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/flash/FileRead.h"

namespace {

// The language index whose phrases come from the fallback table.
constexpr int32_t kFallbackLanguageIndex = 34;
constexpr int32_t kWaypointFont = 15;
// Distance in pixels from the symbol to the first text line, and from one text line to the next.
constexpr int32_t kLineStep = 14;
// Used when a symbol is drawn above the text; the other value serves text that stands on the point
// itself.
constexpr uint32_t kTextBelowSymbol = 0x0C01;
constexpr uint32_t kTextOnPoint = 0x0403;

// Page modes that show every route (route building and showing).
bool ModeShowsAllRoutes(int32_t mode) { return mode == 2 || mode == 3 || mode == 8; }

}  // namespace

// The limit itself is excluded: a view exactly at it hides the waypoints.
bool ShowWaypointsAtScale(const tViewport& view) { return view.metresPerPixelX < kUserDataScaleLimit; }
bool ShowAllRoutesAtScale(const tViewport& view) { return view.metresPerPixelX < kUserDataScaleLimit; }
bool ShowTrailsAtScale(const tViewport& view) { return view.metresPerPixelX < kUserDataScaleLimit; }
// Tests the detail limit, the one that also governs waypoint names and distances, not the user
// data limit of the three tests above.
bool ShowHighlightedWaypointsAtScale(const tViewport& view) {
  return view.metresPerPixelX < kDetailScaleLimit;
}

// Stacks symbol, name and distance downwards from the point, and a part that is switched off
// leaves no gap. With all three shown the name is 14 pixels below the symbol and the distance 28;
// without the name the distance moves up to 14. Without flags, or with the position outside the
// view, nothing is drawn.
void DrawWaypointSymbol(const tViewport& view, tPackageGraphics& g, const tWaypointRecord& record,
                        const tWaypointDrawing& how) {
  tScreenPoint screen;
  if (how.flags == nullptr || !view.ContainsPoint(record.Position, screen)) return;
  // The offset packs two signed halves, x in the low 16 bits and y in the high ones: 0x0005FFFE
  // moves the point by -2 and 5. The casts to 16 bits restore the sign.
  tScreenPoint32 point{screen.x + int16_t(how.offset & 0xFFFF), screen.y + int16_t(how.offset >> 16)};
  // The shift is made in the flat picture, before the point is moved to its place in the tilted
  // one; a point with no place there is skipped.
  if (how.perspective && view.perspective && !view.FlatToPerspective(point)) return;
  const uint8_t* flags = how.flags;
  int32_t y = point.y;
  uint32_t textFlags = kTextOnPoint;
  if (flags[kShowWaypointSymbols]) {
    g.DrawImage(point.x, point.y, record.Symbol, true, how.halo);
    y += kLineStep;
    textFlags = kTextBelowSymbol;
  }
  const bool detail = view.metresPerPixelX < kDetailScaleLimit;
  if (flags[kShowWaypointNames] && detail) {
    g.SelectFont(kWaypointFont);
    g.DrawText(point.x, y, record.Name, textFlags, 0);
    y += kLineStep;
  }
  if (flags[kShowWaypointDistance] && detail) {
    const tLatLon at = MercatorToLatLon(record.Position);
    const int32_t unit = how.units.S[kDistanceSelector];
    // Computed in nautical miles and then scaled to the chosen unit, so 10 nautical miles become
    // 18.52 when that unit is the kilometre.
    const double distance =
        GreatCircleDistanceNm(how.reference.latitude, how.reference.longitude, at.latitude, at.longitude) *
        UnitsPerNauticalMile(unit);
    tString text = FormatDoubleClamped(distance, 4, 2);
    text += tString(GetPhrase(DistanceUnitPhrase(unit), how.language));
    g.SelectFont(kWaypointFont);
    g.DrawText(point.x, y, text, textFlags, 0);
  }
}

// The flags are copied because the drawing settings keep a pointer to them; it points into this
// object, so a plain memberwise copy of a painter would still refer to the first one's array. The
// aborted state is passed by value, as it stood when the job began.
tLayerPainter::tLayerPainter(const tViewport& view, tPackageGraphics& g, int16_t viewSlot,
                             const uint8_t (&flags)[kOptions31Size], int32_t language, bool aborted)
    : view_(view), g_(g), viewSlot_(viewSlot), language_(language), aborted_(aborted) {
  std::copy(std::begin(flags), std::end(flags), flags_);
  drawing_.flags = flags_;
  drawing_.language = language;
}

void tLayerPainter::DrawWaypoint(const tWaypointRecord& record) {
  // The distances are measured from the chart pages' current position,
  // loaded once per job when the first one is needed.
  if (flags_[kShowWaypointDistance] && !distanceLoaded_) {
    tLastPosition last;
    tPackageEventGenerator().LoadLastPosition(last);
    drawing_.reference = {last.Latitude, last.Longitude};
    drawing_.units = GetUnitOptions();
    // Set once position and units are both in place; the job's later waypoints reuse them, so one
    // layer does not mix two reference positions or units.
    distanceLoaded_ = true;
  }
  DrawWaypointSymbol(view_, g_, record, drawing_);
}

void tLayerPainter::DrawIcons() {
  if (!flags_[kShowIcons]) return;
  g_.SelectImageSet(0);
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetIconCount(count);
  for (int32_t i = 0; i < count && !aborted_; ++i) {
    tIconRecord icon;
    // The count was read once before the loop, so an entry that can no longer be read is passed
    // over and the rest are still drawn.
    if (storage.GetIcon(i, icon) != 0) continue;
    tScreenPoint screen;
    if (view_.ContainsPoint({icon.y, icon.x}, screen)) g_.DrawImage(screen.x, screen.y, icon.Symbol, true);
  }
}

void tLayerPainter::DrawWaypoints() {
  if (!flags_[kShowWaypoints]) return;
  g_.SetColour(kSlotText, kLayerTextColour);
  g_.SetColour(kLayerOutlineSlot, kLayerOutlineColour);
  g_.SelectImageSet(0);
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetWaypointCount(count);
  for (int32_t i = 0; i < count && !aborted_; ++i) {
    int16_t slot = -1;
    tWaypointRecord record;
    // Two steps: the list index gives a slot, and the slot gives the record. If either fails, only
    // this waypoint is left out.
    if (storage.GetWaypointSlot(i, slot) != 0 || storage.GetWaypoint(slot, record) != 0) continue;
    // This filter belongs to the general layer; highlighted waypoints are drawn whatever their
    // kind.
    if (record.Kind != kListedWaypoint) continue;
    DrawWaypoint(record);
  }
}

// Keeps the slots whose waypoints lie within the view's near bounds, edges included, in their
// given order. A null array selects nothing. It only reads storage and draws nothing, so the
// caller can hold the plotter lock for just this part.
void tLayerPainter::SelectHighlighted(const tViewport& view, const int16_t* slots, int32_t count,
                                      std::vector<int16_t>& selected) {
  selected.clear();
  tInterfaceDataStorage storage;
  const tMercatorRect& near = view.nearBounds;
  for (int32_t i = 0; slots != nullptr && i < count; ++i) {
    tWaypointRecord record;
    if (storage.GetWaypoint(slots[i], record) != 0) continue;
    tMercatorPoint point = record.Position;
    // The bounds are relative to the view's origin, so the position has to be made relative too
    // before the comparison.
    MakeRelative(point, view.origin);
    if (point.y >= near.y1 && point.y <= near.y2 && point.x >= near.x1 && point.x <= near.x2)
      selected.push_back(slots[i]);
  }
}

// Works from slot numbers alone and reads each record again, so it needs neither the shared
// highlight array nor the plotter lock.
void tLayerPainter::DrawHighlighted(const std::vector<int16_t>& selected) {
  g_.SetColour(kSlotText, kLayerTextColour);
  g_.SetColour(kLayerOutlineSlot, kLayerOutlineColour);
  g_.SelectImageSet(0);
  tInterfaceDataStorage storage;
  for (int16_t slot : selected) {
    tWaypointRecord record;
    storage.GetWaypoint(slot, record);
    DrawWaypoint(record);
  }
}

// Takes the job out as a copy, so that drawing runs without the lock and requests and new jobs are
// not held up by it.
bool tPlotter::TakeDrawJob(tDrawJob& job) {
  tLockScope lock(lock_);
  if (jobs_.empty()) return false;
  job = jobs_.front();
  jobs_.pop_front();
  return true;
}

void tPlotter::QueueDrawJob(const tMsgPLDrawLayer& message) {
  {
    tLockScope lock(lock_);
    tDrawJob& job = jobs_.emplace_back();
    job.layerCanvas = message.layerCanvas;
    job.baseCanvas = message.baseCanvas;
    job.viewSlot = message.viewSlot;
    job.view = message.view;
    job.jobId = message.jobId;
    job.layerKind = message.layerKind;
    job.replyAddress = message.replyAddress;
  }
  // Set after the lock is released, so the woken worker does not run straight into it. One signal
  // may stand for several jobs, because the worker empties the queue each time.
  workerEvent_.Set();
}

// Marks the job instead of removing it: the frame waits for an answer to each delivered layer, and
// a removed job would never give one. Only queued jobs are searched; one the worker has already
// taken runs on and answers as usual.
void tPlotter::AbortDrawJob(int16_t jobId, int16_t kind) {
  tLockScope lock(lock_);
  for (tDrawJob& job : jobs_)
    if (job.jobId == jobId && job.layerKind == kind) {
      job.aborted = 1;
      return;
    }
}

void tPlotter::DrawJob(tDrawJob& job) {
  tRef<tPackageGraphics> graphics = tRef<tPackageGraphics>::New();
  // Leaving here draws nothing, but the caller still answers the job, so the frame goes on.
  if (!graphics || graphics->SetTarget(job.layerCanvas) != 0) return;
  uint8_t flags[kOptions31Size];
  tPackagePlotter().ReadOptions31(job.viewSlot, flags);
  int32_t languageIndex = 0;
  tInterfaceGroupManager().GetLanguage(languageIndex);
  const int32_t language = languageIndex == kFallbackLanguageIndex ? 0 : 1;
  const tViewport& view = job.view;
  tLayerPainter painter(view, *graphics, job.viewSlot, flags, language, job.aborted != 0);
  switch (job.layerKind) {
    case kLayerGrid: painter.DrawGrid(); break;
    case kLayerIcons:
      if (view.metresPerPixelX < kDetailScaleLimit) painter.DrawIcons();
      break;
    case kLayerWaypoints:
      if (ShowWaypointsAtScale(view)) painter.DrawWaypoints();
      break;
    case kLayerRoutes: {
      tMapSettings page;
      GetMapSettings(job.viewSlot, page);
      // Routes go to the painter at any scale; scale and page mode only settle the argument. A
      // page in mode 3 still passes true when zoomed out beyond the limit.
      painter.DrawRoutes(ShowAllRoutesAtScale(view) || ModeShowsAllRoutes(page.mode));
      break;
    }
    case kLayerHighlighted:
      if (ShowHighlightedWaypointsAtScale(view)) {
        std::vector<int16_t> selected;
        {
          // The highlight array is shared with whoever set it, so it is read under the lock; the
          // selected slots are then drawn without it.
          tLockScope lock(lock_);
          tLayerPainter::SelectHighlighted(view, highlighted_.slots.Get(), highlighted_.count, selected);
        }
        painter.DrawHighlighted(selected);
      }
      break;
    case kLayerTrails:
      if (ShowTrailsAtScale(view)) painter.DrawTrails(job.baseCanvas);
      break;
    case kLayerImageOverlays:
      if (graphics->GetCanvas()) DrawImageOverlays(view, *graphics->GetCanvas());
      break;
    default: break;
  }
}

// The canvas IDs are dropped before the answer goes out, because the answer lets the plotter move
// on with the frame and this job should not refer to its canvases by then. The flags are 0, so
// these layers add nothing to the frame's flags.
void tPlotter::CompleteDrawJob(tDrawJob& job) {
  job.layerCanvas = tResourceID();
  job.baseCanvas = tResourceID();
  tRef<tMsgPLLayerDone> done = tRef<tMsgPLLayerDone>::New(job.jobId, job.layerKind, uint8_t(0));
  if (!done || MailboxTable.Send(job.replyAddress, tMessageRef(std::move(done)), 1000) != kMailOk)
    DebugPrint("PlotterDrawing: answer of layer %d not delivered\n", int(job.layerKind));
}

// The answer follows the drawing, since the next layer is drawn over this one and may start as
// soon as the answer arrives. Jobs that were aborted or could not be drawn are answered as well.
bool tPlotter::RunOneDrawJob() {
  tDrawJob job;
  if (!TakeDrawJob(job)) return false;
  DrawJob(job);
  CompleteDrawJob(job);
  return true;
}

void tPlotter::DrawingTask(void*) {
  // The worker does not wait for the other tasks: jobs come only once the
  // "Plotter" task runs.
  TaskStartedEvent.Set();
  tPlotter& plotter = Plotter();
  for (;;) {
    if (IsShuttingDown()) StopTaskForShutdown();
    plotter.workerEvent_.WaitAndReset();
    // Checked again after the wait, as the shutdown may have begun while the worker slept.
    if (IsShuttingDown()) StopTaskForShutdown();
    // Runs until the queue is empty, since jobs queued close together may have left only one
    // signal.
    while (plotter.RunOneDrawJob()) {}
  }
}

// A layer already being drawn keeps the list it copied; the new one applies from the next.
void tPlotter::SetImageOverlays(std::vector<tImageOverlay> overlays) {
  tLockScope lock(lock_);
  imageOverlays_ = std::move(overlays);
}

void tPlotter::DrawImageOverlays(const tViewport& view, tCanvas& canvas) const {
  std::vector<tImageOverlay> overlays;
  {
    tLockScope lock(lock_);
    // Copied under the lock so that the files are opened and read without it.
    overlays = imageOverlays_;
  }
  for (const tImageOverlay& overlay : overlays) {
    tFileRead stream;
    // An overlay whose file does not open is skipped, and the ones after it are still drawn.
    if (!stream.Open(overlay.FileId, true)) continue;
    DrawImageOverlay(canvas, view, overlay, stream);
  }
}
