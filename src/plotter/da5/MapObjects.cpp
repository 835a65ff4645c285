// Single map objects drawn for a page (a route point made from a chart
// feature, the selected feature's highlight) and the selected features a
// layer leaves to the page.

#include "database/Database.h"
#include "database/MapFeatures.h"
#include "database/da5/DA5Library.h"
#include "gps/GPSState.h"
#include "plotter/da5/MapDrawJob.h"
#include "tides/TidePrediction.h"

namespace {

// Draws a single map object on the current page and gathers the selected features lying near the
// view. Both methods resolve an id to a feature and ask PositionOf for its place, so a feature
// without one is passed over silently. DrawMapObject then projects that place, tilts it, shifts it
// by the caller's offset and branches on the feature's kind to an icon with label, a tide station
// or a current arrow. CollectHighlightedFeatures draws nothing and only refills the job's
// Highlighted list.
constexpr int32_t kHaloSlot = 16;
constexpr int32_t kHaloColour = 70;

// The position of a feature that has one.
bool PositionOf(const tDBMapFeature& feature, tMercatorPoint& position) {
  // The class is tested at run time, so position is written only when one of the three casts
  // succeeds and stays untouched on false.
  if (const auto* point = dynamic_cast<const tDBPointFeature*>(&feature)) {
    position = point->Position;
    return true;
  }
  if (const auto* tide = dynamic_cast<const tDBTideFeature*>(&feature)) {
    position = tide->Station.Position;
    return true;
  }
  if (const auto* current = dynamic_cast<const tDBCurrentFeature*>(&feature)) {
    position = current->Station.Position;
    return true;
  }
  return false;
}

}  // namespace

void tMapDrawJob::DrawMapObject(const tResourceID& object, tScreenPoint offset, int32_t extra) {
  if (Aborted || !Graphics || Viewport.IsEmpty()) return;
  const tRef<tDBMapFeature> feature = MapFeatureOf(object);
  if (!feature) return;
  Units = GetUnitOptions();
  tMercatorPoint position;
  tScreenPoint screen;
  if (!PositionOf(*feature, position) || !Viewport.ContainsPoint(position, screen)) return;
  tScreenPoint32 tilted{screen.x, screen.y};
  // The tilt works on 32-bit coordinates; the offset is added after it, so it shifts by whole
  // screen units however far the view is tilted.
  if (!Viewport.FlatToPerspective(tilted)) return;
  const tScreenPoint at{static_cast<int16_t>(tilted.x + offset.x), static_cast<int16_t>(tilted.y + offset.y)};
  const int32_t kind = feature->Kind;
  if (kind == int32_t(eMapFeatureKind::kPoint) || kind == int32_t(eMapFeatureKind::kExit)) {
    // The cast is unchecked: it relies on these two kinds belonging only to tDBPointFeature
    // objects.
    const auto& point = static_cast<const tDBPointFeature&>(*feature);
    tPackageGraphics& g = *Graphics;
    // Paired with RestoreState below; a return added between the two would leave the image set and
    // halo colour changed.
    g.SaveState();
    g.SelectImageSet(kLibraryIconImageSet);
    tPointStyleHeader style;
    style.Style = point.Style;
    const tPointText text = SetupPointText(nullptr, 0, style);
    g.SetColour(kHaloSlot, kHaloColour);
    if (point.Symbol != kNoSymbol) g.DrawImage(at.x, at.y, point.Symbol, true, extra != 0);
    // An exit gets its icon alone; only kPoint goes on to a label, and only with a style that has
    // text and a name that is not empty.
    if (kind == int32_t(eMapFeatureKind::kPoint) && text.HasText && !point.Name.IsEmpty()) {
      // The viewport belongs to the job, so the old value must go back after the label.
      const uint8_t perspective = Viewport.perspective;
      Viewport.perspective = 0;  // drawn here, not collected
      DrawPointLabel(point.Name, style, at, text.Flags, false, 0);
      Viewport.perspective = perspective;
    }
    g.RestoreState();
    return;
  }
  // Stations predict on standard time: the clock less daylight saving.
  tGPSState& gps = GetGPSState();
  // A clock of 50400 with an offset of 3600 asks for the prediction at 46800.
  const int32_t time = gps.GetTimeSeconds() - gps.GetDstOffset();
  if (kind == int32_t(eMapFeatureKind::kTide)) {
    tTideValue value;
    value.Known =
        ComputeTideHeightAtTime(StationTablesOf(static_cast<const tDBTideFeature&>(*feature).Station), time,
                                value.Height, value.Low, value.High);
    DrawTideStation(at, value, 1);
  } else if (kind == int32_t(eMapFeatureKind::kCurrent)) {
    tCurrentValue value;
    // Filled because the call requires them, then dropped: the arrow uses only speed and
    // direction.
    double slack = 0, maximum = 0;
    value.Known =
        ComputeCurrentAtTime(StationTablesOf(static_cast<const tDBCurrentFeature&>(*feature).Station), time,
                             value.Speed, value.Direction, slack, maximum);
    DrawCurrentArrow(at, value, extra != 0);
  }
}

void tDatabase::CollectHighlightedFeatures(tMapDrawJob& job) {
  // Emptied first, so a repeated call does not list a feature twice.
  job.Highlighted.Clear();
  for (int32_t i = 0; i < SelectedFeatureCount && SelectedFeatures; ++i) {
    const tResourceID& id = SelectedFeatures[i];
    const tRef<tDBMapFeature> feature = MapFeatureOf(id);
    tMercatorPoint position;
    if (!feature || !PositionOf(*feature, position)) continue;
    // Changes the local copy only. It must come before the test, since nearBounds is compared in
    // coordinates relative to the viewport's origin; the edges count as inside.
    MakeRelative(position, job.Viewport.origin);
    const tMercatorRect& near = job.Viewport.nearBounds;
    if (position.y >= near.y1 && position.y <= near.y2 && position.x >= near.x1 && position.x <= near.x2)
      job.Highlighted.Add(id);
  }
}
