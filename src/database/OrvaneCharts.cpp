// The Orvane chart objects of the database: the claim that gives them to
// one activity at a time, their close, the view they are asked to cover and
// the raster part a view shows, and the information requests about their
// features.

#include <algorithm>
#include <limits>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavDraw.h"
#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/OrvaneHelpers.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

constexpr float kDetailScale = 1000.0f;
constexpr float kOrvaneScaleLimit = 1350.0f;

int32_t Saturate(int64_t value) {
  return int32_t(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::atomic<uint8_t> OrvaneDemoChartFlag{0};

// --- the claim

bool tDatabase::ApplyOrvaneClaim(int32_t requested) {
  bool accepted = false;
  switch (OrvaneClaim) {
    case kOrvaneClosed:
      accepted =
          requested == kOrvaneClosed || requested == kOrvaneOutlinesOrSetUp || requested == kOrvaneOptions;
      if (accepted) OrvaneClaim = requested;
      break;
    case kOrvaneOutlinesOrSetUp:
    case kOrvaneMapDrawing:
      if (requested != kOrvaneFree) break;
      OrvaneClaim = kOrvaneFree;
      if (DeferredClose) {
        // The close asked for meanwhile is carried out now; the release
        // answers refused. Waiters are woken all the same: the objects are
        // closed, which they may claim.
        CloseOrvaneObjects();
        OrvaneFree.Set();
        return false;
      }
      accepted = true;
      break;
    case kOrvaneFree:
      accepted = true;
      OrvaneClaim = requested;
      break;
    case kOrvanePointQuery:
      accepted = requested == kOrvaneFree;
      if (accepted) OrvaneClaim = requested;
      break;
    case kOrvaneOptions:
      accepted = requested == kOrvaneFree || requested == kOrvaneClosed;
      if (accepted) OrvaneClaim = requested;
      break;
    default: break;
  }
  if (accepted && requested == kOrvaneFree) OrvaneFree.Set();
  return accepted;
}

bool tDatabase::RequestOrvaneState(int32_t requested, uint8_t take, uint8_t release) {
  const bool keeps = take && !release;
  const bool enters = take != release;
  if (enters) DrawingLock.Enter();
  const bool accepted = ApplyOrvaneClaim(requested);
  // Enter-and-leave, the lock an earlier request kept, and a refused
  // request's own entry are left here.
  if ((!take && release) || (take && release) || (keeps && !accepted)) DrawingLock.Leave();
  return accepted;
}

void tDatabase::DeleteOrvaneObjects() {
  tLockScope lock(DrawingLock);  // readers look at the pointers under it before they claim
  delete OrvaneDraw;
  OrvaneDraw = nullptr;
  if (OrvaneDataSet) {
    // The chart cache keeps a set's files, slots and record for every data
    // set that opened it; each change of the chart options makes a new data
    // set, so the old one gives its sets back, or they pile up for as long
    // as the unit runs.
    Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
    for (const int32_t chart : OrvaneDataSet->ChartIndices()) cache.CloseChart(*OrvaneDataSet, chart);
  }
  delete OrvaneDataSet;
  OrvaneDataSet = nullptr;
}

void tDatabase::CloseOrvaneObjects() {
  tLockScope lock(DrawingLock);
  if (OrvaneClaim == kOrvaneClosed) return;
  if (OrvaneClaim != kOrvaneFree) {
    DeferredClose = 1;
    return;
  }
  OrvaneClaim = kOrvaneClosed;
  // A set-up of the chart library's own still reads the data set.
  if (!OrvaneDataSet || !OrvaneDataSet->Busy) DeleteOrvaneObjects();
  DeferredClose = 0;
}

// --- views

int32_t tDatabase::SetOrvaneView(tMapDrawJob& job, int32_t drawKind) {
  const tViewport& view = job.Viewport;
  Orvane::NavDraw* draw = nullptr;
  {
    tLockScope lock(DrawingLock);
    draw = OrvaneDraw;
  }
  if (!draw || view.IsEmpty()) return 0;
  const double dy = (Orvane::kRasterHeight - view.screenSize.second) * 0.5 / view.pixelsPerMetreY;
  const double dx = (Orvane::kRasterWidth - view.screenSize.first) * 0.5 / view.pixelsPerMetreX;
  const tMercatorPoint first{Saturate(int64_t(view.origin.y) - int64_t(dy)),
                             Saturate(int64_t(view.origin.x) - int64_t(dx))};
  const tMercatorPoint second{Saturate(int64_t(view.farCorner.y) + int64_t(dy)),
                              Saturate(int64_t(view.farCorner.x) + int64_t(dx))};
  Orvane::NavGeoPoint a, b;
  ToOrvanePosition(first, a);
  ToOrvanePosition(second, b);
  const uint8_t detail = !OrvaneDemoChartFlag.load() && view.groundMetresPerPixel > kDetailScale ? 1 : 0;
  return draw->SetView(a.X, a.Y, b.X, b.Y, drawKind, detail);
}

uint8_t tDatabase::UseOrvaneCharts(tMapDrawJob& job, int16_t viewSlot) {
  if (!IsViewSlot(viewSlot)) return 0;
  LoadOrvaneDrawSettings(viewSlot);
  {
    tLockScope lock(DrawingLock);
    if (!OrvaneDataSet || !OrvaneDraw || OrvaneDataSet->Busy) return 0;
  }
  // The view is chosen in the draw context, which a set-up, a query or the
  // options may be using: without the claim the slot keeps its last answer.
  if (!RequestOrvaneState(kOrvaneMapDrawing, 0, 1)) return OrvaneDecision[viewSlot].load();
  const int32_t covering = SetOrvaneView(job, viewSlot);
  RequestOrvaneState(kOrvaneFree, 0, 1);
  const bool atScale = OrvaneDemoChartFlag.load() || job.Viewport.groundMetresPerPixel <= kOrvaneScaleLimit;
  const uint8_t use = covering > 0 && atScale ? 1 : 0;
  OrvaneDecision[viewSlot].store(use);
  return use;
}

bool tDatabase::GetLayerEntries(std::vector<Orvane::NavLayerEntry>& entries) {
  tLockScope lock(DrawingLock);
  if (!OrvaneDraw) return false;
  OrvaneDraw->GetLayerStates(entries);
  return true;
}

void tDatabase::SetOrvaneDataSetOption(uint8_t option) {
  // Frames and set-ups read the option while they hold the objects, without
  // the drawing lock: it changes only under a claim of its own.
  if (!ClaimForPointQuery()) return;
  if (OrvaneDraw) OrvaneDraw->SetDataSetOption(option);
  RequestOrvaneState(kOrvaneFree, 1, 1);
}

void tDatabase::GetViewRasterRect(tViewRasterRect& rect, const tMapDrawJob& job) {
  const tViewport& view = job.Viewport;
  rect.Width = view.screenSize.first;
  rect.Height = view.screenSize.second;
  tMercatorPoint anchor = view.rotationCentre;
  MakeAbsolute(anchor, view.origin);
  const tScreenPoint screen = view.WorldToScreen(anchor);
  rect.AnchorX = screen.x;
  rect.AnchorY = int16_t(rect.Height - screen.y - 1);
  // The library pixel of the same place, so that both chart formats line
  // up; the draw context's fixed anchor while it has no view.
  int32_t rasterX = Orvane::kRasterWidth / 2, rasterY = Orvane::kRasterHeight / 2;
  {
    tLockScope lock(DrawingLock);
    if (OrvaneDraw) {
      rasterX = OrvaneDraw->RasterAnchorX, rasterY = OrvaneDraw->RasterAnchorY;
      Orvane::NavGeoPoint place;
      Orvane::NavFinePoint pixel;
      ToOrvanePosition(anchor, place);
      if (OrvaneDraw->View().Valid()) {
        OrvaneDraw->View().WorldToPixel(place, pixel);
        rasterX = pixel.X, rasterY = pixel.Y;
      }
    }
  }
  rect.SourceX = rasterX - rect.AnchorX;
  rect.SourceY = rasterY - rect.AnchorY;
  rect.DestinationX = rect.DestinationY = 0;
  if (rect.SourceX < 0) {
    rect.DestinationX = -rect.SourceX;
    rect.Width -= rect.DestinationX;
    rect.SourceX = 0;
  }
  if (rect.SourceY < 0) {
    rect.DestinationY = -rect.SourceY;
    rect.Height -= rect.DestinationY;
    rect.SourceY = 0;
  }
  if (rect.SourceX + rect.Width > Orvane::kRasterWidth) rect.Width = Orvane::kRasterWidth - rect.SourceX;
  if (rect.SourceY + rect.Height > Orvane::kRasterHeight) rect.Height = Orvane::kRasterHeight - rect.SourceY;
}
