/*
 * Draws the objects of one chart cell in one or two passes. NavCoreDrawWholeCell calls
 * NavCoreDrawCell until the objects run out; each call reads one object, tests its visibility and
 * hands it to the point, line or area drawing. Area drawing may set state[2], and only then does a
 * second pass go through the cell again to fill the dredged features. The chart context keeps the
 * place in the cell between calls, so the first call of each pass must ask for the first object.
 */
#include "chartlib/core/NavCellDraw.h"

#include <memory>

#include "chartlib/core/NavAreas.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavLines.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavPoints.h"
#include "chartlib/core/NavVisibility.h"

namespace Orvane {
namespace {

// A class byte: 38 is base class 36 with geometry 2, an area. The constant below is compared with
// a feature's own class instead.
constexpr uint8_t kDepthAreaClass = 38;
constexpr uint8_t kDredgedFeature = 46;
// More objects than any cell holds: a walk past it is a damaged cell.
constexpr int32_t kMaxObjectsPerCell = 1 << 22;

// Collects the feature's edges once and fills them once per layer of its style. The style's kind
// and outlines are not used here.
uint32_t FillDepthArea(NavDrawContext& draw, const NavDrawOptions& options, NavChartContext& chart,
                       NavObjectRecord& object, NavFeatureRecord& feature) {
  NavAreaStyle style;
  uint32_t result = NavCoreAreaStyle(chart, feature, object.ClassByte, &object, style, options);
  if (NavIsError(result)) return result;
  NavAreaFill& fill = *draw.Fill;
  NavRasterContext& c = draw.Raster;
  NavAreaBegin(fill, nullptr);
  result = NavDrawFeatureLines(draw, chart, object, feature, [&](int32_t flag) -> uint32_t {
    if (flag) return kNavOk;
    // Line[0] is halved for the chunk's count, and the data starts at element 1: a Line[0] of 8
    // gives 4.
    return NavAreaAddChunk(fill, draw.Line.data() + 1, draw.Line[0] / 2);
  });
  if (NavIsError(result)) return result;
  const int32_t edges = fill.edgeCount;
  for (int32_t i = 0; i < style.LayerCount; ++i) {
    const NavFillLayer& layer = style.Layers[size_t(i)];
    // Each layer starts from the full edge list with nothing pending or active, whatever the fill
    // before it left in these counts.
    fill.edgeCount = edges;
    fill.nextPending = fill.activeCount = 0;
    NavRasterSetFillStyle(c, kNavModeReplace, 1, layer.Colour, layer.Set, layer.Pattern);
    result = (i == 0 ? NavAreaFillObject : NavAreaFillAgain)(fill, c, layer.Colour, draw.Outlines.data(),
                                                             draw.OutlineCount);
    // Reset before the result is tested, so a failed fill does not leave its style set on the
    // raster context.
    NavRasterResetStyle(c);
    if (NavIsError(result)) return result;
  }
  fill.edgeCount = fill.nextPending = fill.activeCount = 0;
  return kNavOk;
}

// An object record is large (a slot for every attribute code) and the
// loops read one per call: each drawing thread keeps one, whose reader
// clears only the slots the last object set. Nothing of the last object is
// carried over: every other field is read anew, and the run of depth areas
// starts again as in a new record.
NavObjectRecord& CellObjectRecord() {
  thread_local std::unique_ptr<NavObjectRecord> record;
  if (!record) record = std::make_unique<NavObjectRecord>();
  record->DepthAreaRun = 0;
  return *record;
}

}  // namespace

uint32_t NavCoreDrawCell(NavDrawContext& draw, NavChartContext& chart, const NavTextTable* texts,
                         const NavDrawOptions& options, int32_t first, NavCellDrawState& state,
                         NavLabelLists* labels) {
  // state[2] is not cleared here: it gathers over the calls for a cell, so the caller zeroes it
  // before the first.
  state[1] = 0;
  float scale = 0.0f;
  uint32_t result = NavCoreViewScale(chart, scale);
  if (NavIsError(result)) return result;
  NavObjectRecord& object = CellObjectRecord();
  result = NavCoreNextObject(chart, object, first);
  if (NavIsError(result)) return result;
  if (result != kNavOk) return kNavNoMoreObjects;
  const uint8_t classByte = object.ClassByte;
  if (NavCoreIsObjectVisible(chart, options, classByte, scale) != 1) {
    state[0] = NavCoreGeometryKind(classByte);
    return kNavOk;
  }
  switch (NavCoreGeometryKind(classByte)) {
    case 0: result = NavCoreDrawPoint(draw, options, chart, texts, object, labels); break;
    case 1: result = NavCoreDrawLine(draw, options, chart, texts, object); break;
    case 2: result = NavCoreDrawArea(draw, options, chart, object, state[2]); break;
    default: return kNavOk;
  }
  // Results that are no errors, such as kNavNoMoreFeatures, become kNavOk: the caller goes on
  // until it sees kNavNoMoreObjects.
  return NavIsError(result) ? result : kNavOk;
}

uint32_t NavCoreDrawSecondPass(NavDrawContext& draw, NavChartContext& chart, const NavDrawOptions& options,
                               int32_t first, int32_t& more) {
  NavObjectRecord& object = CellObjectRecord();
  uint32_t result = NavCoreNextObject(chart, object, first);
  if (NavIsError(result)) return result;
  if (result != kNavOk) {
    more = 1;
    return kNavNoMoreObjects;
  }
  // Objects of other classes are passed over with kNavOk, which keeps the caller's loop going.
  if (object.ClassByte != kDepthAreaClass) {
    more = 0;
    return kNavOk;
  }
  // FillDepthArea hands these outlines to each fill, so they must be built before the first
  // feature.
  NavDrawBuildOutlines(draw);
  NavFeatureRecord feature;
  for (;;) {
    result = NavCoreNextFeature(chart, object, feature, kNavClipToView | kNavTestBand | kNavAbsolute);
    // The loop's normal way out as well as its error exit: the end of the features comes back as a
    // result other than kNavOk.
    if (result != kNavOk) return result;
    if (feature.FeatureClass != kDredgedFeature) continue;
    result = FillDepthArea(draw, options, chart, object, feature);
    if (NavIsError(result)) return result;
  }
}

uint32_t NavCoreDrawWholeCell(NavDrawContext& draw, NavChartContext& chart, const NavTextTable* texts,
                              const NavDrawOptions& options, NavLabelLists* labels) {
  NavCellDrawState state = {0, 0, 0};
  uint32_t result = kNavOk;
  for (int32_t i = 0; i < kMaxObjectsPerCell; ++i) {
    result = NavCoreDrawCell(draw, chart, texts, options, i == 0 ? 1 : 0, state, labels);
    if (result == kNavNoMoreObjects) break;
    if (NavIsError(result)) return result;
  }
  // The second pass waits until the first has drawn every object, so the dredged fills come after
  // the areas they lie on.
  if (state[2] == 0) return kNavOk;
  for (int32_t i = 0; i < kMaxObjectsPerCell; ++i) {
    int32_t more = 0;
    result = NavCoreDrawSecondPass(draw, chart, options, i == 0 ? 1 : 0, more);
    if (result == kNavNoMoreObjects) break;
    if (NavIsError(result)) return result;
  }
  return kNavOk;
}

}  // namespace Orvane
