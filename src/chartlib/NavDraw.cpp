/*
 * Chooses the chart cells that a view shows and draws them into a raster, by kind of content.
 * SetView sets the corners and fills the per-list choices; Draw then follows the rotation, takes
 * over the host's settings, clears on request and sweeps the chosen cells. The sweeps share one
 * chart context and one drawing context, which GetCellIndex sets up afresh before a cell is drawn.
 * A drawing failure arrives as an exception, and the cell being drawn at that moment is disabled
 * so that a second attempt can go on without it.
 */
#include "chartlib/NavDraw.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavException.h"
#include "chartlib/NavSettings.h"
#include "chartlib/NavZoom.h"
#include "chartlib/core/NavCellDraw.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavRotation.h"
#include "chartlib/core/NavTransforms.h"
#include "chartlib/core/NavViewTurn.h"

namespace Orvane {

namespace {

// More objects than any cell holds: a cell that keeps answering past it is
// damaged, and its sweep ends there.
constexpr int32_t kMaxCallsPerCell = 1 << 22;
// The view's left edge beyond which it lies near the date line.
constexpr int32_t kNearDateLine = 10019150;
constexpr uint16_t kOutlineColour = 4;
constexpr int32_t kWidenPixels = 64;

// Indexed by cell list: the flag that ActivateComponents receives for that list.
constexpr std::array<uint32_t, kNavCellLists> kListFlags = {1, 2, 4};

// A host value outside low..high becomes the default, so an unknown setting does not reach the
// renderer.
int32_t MappedSelector(int32_t value, int32_t low, int32_t high, int32_t otherwise) {
  return value >= low && value <= high ? value : otherwise;
}

// The renderer's answer as the run takes it: true at the cell's end.
bool CellEnded(uint32_t result, int32_t rendererLine) {
  if (result == kNavNoMoreObjects) return true;
  if (NavIsError(result)) ThrowInternalError(kNavDrawSource, rendererLine, kNavErrorFileAccess);
  return false;
}

// Sums of coordinates are formed in 64 bits and held to the 32-bit range here, so a shift by a
// turn or a widening cannot wrap round.
int32_t Held(int64_t v) { return NavSaturateInt32(v); }

}  // namespace

NavDraw::NavDraw(NavChartDataSet* dataSet, uint8_t simplify, uint8_t widen, int32_t queryLimit,
                 int32_t detailMode)
    : dataSet_(dataSet),
      simplify_(simplify),
      widen_(widen),
      queryLimit_(queryLimit),
      detailMode_(detailMode) {
  // The lists get their full size at once because ChooseCells writes through data() and passes the
  // capacity as the limit. How many entries count is told by counts_, not by size().
  for (std::vector<NavVisibleCell>& list : lists_) list.resize(kNavVisibleCellCapacity);
  // Without a data set the raster takes default dimensions; SetView and the drawing calls then
  // refuse to run.
  const int32_t width = dataSet_ ? dataSet_->RasterWidth() : kRasterWidth;
  const int32_t height = dataSet_ ? dataSet_->RasterHeight() : kRasterHeight;
  settings_ = std::make_unique<NavDrawSettings>(width, height);
  if (settings_->Init() != kNavOk) ThrowInternalError(kNavDrawSource, kNavDrawSetUpLine, kNavErrorOpen);
  view_ = std::make_unique<NavView>(dataSet_, detailMode_);
  layers_ = std::make_unique<NavLayerStates>(dataSet_, *settings_);
  // Takes the raw view pointer, so view_ must already exist here.
  items_ = std::make_unique<NavItemLists>(dataSet_, view_.get());
}

NavDraw::~NavDraw() = default;

// --- options

bool NavDraw::SetIntOption(int32_t outlineMode) {
  if (outlineMode_ == outlineMode) return false;
  outlineMode_ = outlineMode;
  return true;
}

bool NavDraw::SetDataSetOption(uint8_t option) {
  if (!dataSet_) return false;
  if (dataSet_->Option == option) return true;
  dataSet_->Option = option;
  return false;
}

bool NavDraw::SetDisplayFlagA(uint8_t value) {
  if (settings_->Options.DisplayFlagA == value) return false;
  settings_->Options.DisplayFlagA = value;
  return true;
}

bool NavDraw::SetDisplayFlagB(uint8_t value) {
  if (settings_->Options.DisplayFlagB == value) return false;
  settings_->Options.DisplayFlagB = value;
  return true;
}

// Sets the symbol style: 1 for n equal to 1, and 2 for any other n. The role colours are computed
// again even when the style stays the same; the result tells whether it changed.
bool NavDraw::GetDisplayOption(int32_t n) {
  const int32_t style = n == 1 ? 1 : 2;
  const bool changed = settings_->Options.SymbolStyle != style;
  settings_->Options.SymbolStyle = style;
  settings_->ComputeRoleColours();
  return changed;
}

// --- layer states

int32_t NavDraw::GetLayerStates(std::vector<NavLayerEntry>& layers) {
  // Works on the live table, not a copy: the defaults for the chart mode are written to it before
  // the entries are read from it.
  NavLayerStateTable& table = layers_->Table();
  NavCoreDefaultTable(settings_->Options.ChartMode, table.data(), kNavLayerStates);
  for (const NavLayerIndex& layer : kNavLayerIndices) {
    NavLayerEntry entry;
    entry.LayerId = layer.LayerId;
    entry.Indices = {layer.Index};
    NavLayerEntryFromValue(table[static_cast<size_t>(layer.Index)], entry);
    layers.push_back(std::move(entry));
  }
  // Entries are appended, so the count includes whatever the caller's vector held before.
  return static_cast<int32_t>(layers.size());
}

// Indices outside the table are skipped, and where two entries name the same index the later one
// wins. Apply runs once, after the whole table is written.
bool NavDraw::SetLayerStates(const std::vector<NavLayerEntry>& layers) {
  if (layers.empty()) return false;
  NavLayerStateTable& table = layers_->Table();
  for (const NavLayerEntry& entry : layers)
    for (int32_t index : entry.Indices)
      if (index >= 0 && index < kNavLayerStates)
        table[static_cast<size_t>(index)] = NavLayerValueOfState(entry.State);
  layers_->Apply();
  return true;
}

// --- view

int32_t NavDraw::SetView(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t drawKind,
                         uint8_t detailFlag) {
  if (!dataSet_ || dataSet_->Busy != 0) return 0;
  // A right edge left of the left edge means that the view crosses the date line. One corner moves
  // by a turn so that the view's middle stays within half a turn of zero. In degrees, 170 to -175
  // sums to -5 and becomes 170 to 185, while 175 to -170 sums to 5 and becomes -185 to -170.
  if (x2 < x1) {
    if (int64_t{x1} + x2 < 0)
      x2 = Held(int64_t{x2} + kNavTurn);
    else
      x1 = Held(int64_t{x1} - kNavTurn);
  }
  // From here the old choice no longer matches the chart context: a view
  // that is refused leaves nothing to draw.
  counts_ = {0, 0, 0};
  dataSet_->FreeChartContext();
  if (!dataSet_->GetChartContext()) return 0;
  // A fresh chart context has every class on; the layer states hold.
  layers_->Apply();
  try {
    // SetCorners must come first: the choice of cells and the raster's reach are both read from
    // the view's extent.
    if (!view_->SetCorners(NavGeoPoint{x1, y1}, NavGeoPoint{x2, y2}, detailFlag)) return 0;
    if (!ChooseCells(drawKind, NavRasterReach(view_->Extent()))) return 0;
    items_->Empty();
    return counts_[0];
  } catch (const NavInternalError&) {
    counts_ = {0, 0, 0};
    return 0;
  }
}

// Fills the three lists for a reach and remembers kind and reach, so that FollowTurn can choose
// again. List 0 is required: if it fails, the result is false with all counts at zero. Another
// list that fails just stays empty.
bool NavDraw::ChooseCells(int32_t drawKind, const NavCellReach& reach) {
  counts_ = {0, 0, 0};
  chosenKind_ = drawKind;
  reach_ = reach;
  NavChartContext* chart = dataSet_->GetChartContext();
  if (!chart) return false;
  const NavViewExtent& extent = view_->Extent();
  const int32_t level = view_->LevelShift();
  for (int32_t list = 0; list < kNavCellLists; ++list) {
    const NavComponentSummary* summaries = nullptr;
    int32_t count = 0;
    if (!dataSet_->ListCellComponents(list, &reach.Ground, level, summaries, count)) {
      if (list == 0) return false;
      continue;
    }
    // Carries the list's capacity into the selection and the number of chosen cells out of it.
    int32_t chosen = kNavVisibleCellCapacity;
    const int32_t mode = list == 0 || drawKind == kNavDrawPoints ? 3 : 2;
    const uint32_t result = NavCoreSelectVisibleCells(*chart, summaries, count, extent, reach,
                                                      lists_[static_cast<size_t>(list)].data(), chosen, mode);
    if (result != kNavOk) {
      if (list == 0) return false;
      continue;
    }
    counts_[static_cast<size_t>(list)] = chosen;
  }
  return true;
}

// The cells share the raster in unturned pixels, as the view lies. Turned,
// the raster shows near its corners ground beyond its unturned edges: the
// cells are chosen again over the box of the raster turned back, and they
// read what lies there (ReachTurnedGround), so that points and lines in
// the corners are drawn and do not appear only as the view turns. The
// pixel transform stays the view's own.
bool NavDraw::FollowTurn() {
  if (!view_->Valid()) return counts_[0] > 0;
  // TurnedReach reads the rotation record, so the record must be brought up to date first.
  PrepareRotation();
  const NavCellReach reach =
      NavRotationWholeDegrees(settings_->Rotation()) != 0 ? TurnedReach() : NavRasterReach(view_->Extent());
  // An unchanged reach keeps the present choice, so repeated draws at one angle do not select
  // again. Turning back to zero degrees gives the plain raster reach, which differs from the
  // turned one and brings the normal choice back.
  if (NavSameReach(reach, reach_)) return counts_[0] > 0;
  try {
    // The result can be ignored: a failed choice leaves counts_[0] at zero, which the return below
    // reports.
    ChooseCells(chosenKind_, reach);
  } catch (const NavInternalError&) {
    counts_ = {0, 0, 0};
  }
  return counts_[0] > 0;
}

// Turns the four raster corners back and takes the box around them, since the extremes of a turned
// rectangle lie at its corners. An 800 by 600 raster turned 90 degrees about its middle gives x
// 100 to 700 and y -100 to 700, then 98 to 702 and -102 to 702 with the margin.
NavCellReach NavDraw::TurnedReach() const {
  // Turning back rounds within a pixel; two keep clear of it.
  constexpr int32_t kMargin = 2;
  const NavViewExtent& extent = view_->Extent();
  const NavRotationRecord& rotation = settings_->Rotation();
  // Starts inside out, so that the first corner replaces all four sides.
  NavRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const int32_t x : {0, extent.PixelWidth})
    for (const int32_t y : {0, extent.PixelHeight}) {
      int32_t bx = x, by = y;
      NavTurnPoint(rotation, x, y, kNavTurnBack, bx, by);
      box = NavRectUnion(box, NavRect{bx, by, bx, by});
    }
  box = NavRect{box.X0 - kMargin, box.Y0 - kMargin, box.X1 + kMargin, box.Y1 + kMargin};
  return NavPixelReach(extent, box);
}

// The readers skip what lies outside the chart context's view: a turned
// run widens it (as positioned, or as widened) to the reach's ground.
void NavDraw::ReachTurnedGround(NavChartContext& chart) const {
  const NavRect& g = reach_.Ground;
  const NavViewExtent& e = view_->Extent();
  // Equal ground means that the reach adds nothing to the view, and the context stays as
  // positioned.
  if (NavSameRect(g, NavRect{e.X1, e.Y1, e.X2, e.Y2})) return;
  NavFinePoint low, high;
  NavCoreWorldToFine(chart, NavGeoPoint{g.X0, g.Y0}, g.X0, g.X1, low);
  NavCoreWorldToFine(chart, NavGeoPoint{g.X1, g.Y1}, g.X0, g.X1, high);
  // Both rectangles only grow here, so a widened view keeps its extra border.
  chart.ViewRect = NavRectUnion(chart.ViewRect, g);
  NavFinePointPair& f = chart.ViewFine;
  f = NavFinePointPair{std::min(f.X0, low.X), std::min(f.Y0, low.Y), std::max(f.X1, high.X),
                       std::max(f.Y1, high.Y)};
}

// Only stores the values. They take effect when PrepareRotation runs, in the next draw.
void NavDraw::SetViewCentre(int32_t rotationDegrees, int32_t centreX, int32_t centreY) {
  rotation_ = rotationDegrees;
  centreX_ = centreX;
  centreY_ = centreY;
}

int32_t NavDraw::CellCount(int32_t list) const {
  return list >= 0 && list < kNavCellLists ? counts_[static_cast<size_t>(list)] : 0;
}

// The buffer has its full capacity, but only the first CellCount(list) entries belong to the
// present choice. A draw at a new angle may choose again and overwrite them.
const NavVisibleCell* NavDraw::Cells(int32_t list) const {
  return list >= 0 && list < kNavCellLists ? lists_[static_cast<size_t>(list)].data() : nullptr;
}

// The centre is kept in world coordinates and turned into pixels here, because the same place
// falls on another pixel once the view's extent changes.
void NavDraw::PrepareRotation() {
  NavFinePoint centre;
  NavViewExtentToPixel(view_->Extent(), NavGeoPoint{centreX_, centreY_}, centre);
  NavRotationRecord& rotation = settings_->Rotation();
  NavRotationSetCentre(rotation, centre.X, centre.Y);
  NavRotationSetAngle(rotation, static_cast<float>(rotation_));
}

// Makes one chosen cell the current one in the shared chart and drawing contexts and returns its
// file slot, or -1 when the cell is filtered out or cannot be prepared. Callers skip a cell on -1;
// it does not count as a drawing failure.
int32_t NavDraw::GetCellIndex(int32_t list, int32_t column, NavDrawSettings& settings) {
  if (list < 0 || list >= kNavCellLists || !dataSet_ || !settings.Draw) return -1;
  // A negative filter lets every column through; otherwise just the column equal to it is drawn.
  if ((cellFilter_ >= 0 && column != cellFilter_) || column < 0 ||
      column >= counts_[static_cast<size_t>(list)])
    return -1;
  const NavVisibleCell& entry = lists_[static_cast<size_t>(list)][static_cast<size_t>(column)];
  NavChartCache& cache = NavChartCache::Instance();
  const int32_t chartIndex = cache.GetSlotChart(entry.FileSlot);
  if (chartIndex < 0) return -1;
  cache.ActivateComponents(*dataSet_, chartIndex, kListFlags[static_cast<size_t>(list)]);
  // The cell's texts, loaded now so that its sweep finds them keyed.
  if (LoadedTexts(entry.FileSlot) == nullptr) return -1;
  const NavComponentSummary* summary = dataSet_->GetCellSummary(chartIndex, list);
  NavChartContext* chart = dataSet_->GetChartContext();
  if (!summary || !chart) return -1;
  // Set again for each cell because WidenCell enlarges both values in the shared context; without
  // this the growth would add up from cell to cell.
  chart->ViewWidth = settings.Width;
  chart->ViewHeight = settings.Height;
  if (NavCorePositionCell(*chart, *summary, view_->Extent(), entry.CellNumber) != kNavOk) return -1;
  chart->Stream.Slot = summary->Slot;
  PrepareRotation();
  // The transform is made from the positioned context, so it has to follow NavCorePositionCell.
  NavCorePixelTransform(settings.Draw->Transform, *chart, view_->Extent());
  // The drawing context takes its own copy: widening grows the copy, never
  // the entry, so every run over the view draws the same picture.
  settings.Draw->CellRects = entry.Area;
  if (NavRotationWholeDegrees(settings.Rotation()) != 0)
    ReachPastRaster(settings.Draw->CellRects, settings, reach_.Pixels);
  return entry.FileSlot;
}

// The cells share the pixels of their choice's border (the raster, or the
// box a turned raster shows); a turned view may still show, in the
// raster's corners, ground a pixel or so beyond it, which no cell has
// claimed. The edges of a cell's area on that border are no boundary with
// another cell, so they are moved out by the raster's width and height,
// further than any raster pixel turns: the turned raster is then covered
// edge to edge as far as the cells' charts reach, and a cell still keeps
// out of its neighbours' areas.
void NavDraw::ReachPastRaster(NavRectList& rects, const NavDrawSettings& settings, const NavRect& border) {
  const int32_t reach = settings.Width + settings.Height;
  for (int32_t i = 0; i < std::min(rects.Count, kNavCellRectangles); ++i) {
    NavRect& r = rects.Rects[static_cast<size_t>(i)];
    // The outer of border and raster edge is the starting point, so a border that lies inside the
    // raster, such as a turned box starting at x 98, still ends up beyond it.
    if (r.X0 <= border.X0) r.X0 = std::min(border.X0, 0) - reach;
    if (r.Y0 <= border.Y0) r.Y0 = std::min(border.Y0, 0) - reach;
    if (r.X1 >= border.X1) r.X1 = std::max(border.X1, settings.Width) + reach;
    if (r.Y1 >= border.Y1) r.Y1 = std::max(border.Y1, settings.Height) + reach;
  }
}

// --- drawing

bool NavDraw::Draw(int32_t drawKind, uint8_t maskFlag, uint8_t clearFlag) {
  bool drawn = DrawPasses(drawKind, maskFlag, clearFlag);
  if (!drawn) {
    if (clearFlag == 0) return false;
    NavGeoPoint lowerLeft, upperRight;
    if (!view_->GetCorners(lowerLeft, upperRight)) return false;
    if (SetView(lowerLeft.X, lowerLeft.Y, upperRight.X, upperRight.Y, drawKind, 0) <= 0) return false;
    if (!DrawPasses(drawKind, maskFlag, clearFlag)) return false;
  }
  // The item lists are drawn after the cells, so they lie on top of them.
  if (drawKind == kNavDrawPoints) items_->Draw(*settings_->Draw, settings_->Rotation());
  return true;
}

void NavDraw::CopyHostSettings() {
  NavSettings& host = GetOrvaneSettings();
  NavDrawOptions& options = settings_->Options;
  options.DepthUnit =
      MappedSelector(host.GetValue40(), kNavDisplayFeet, kNavDisplayFathoms, kNavDisplayMetres);
  const int32_t scheme = MappedSelector(host.GetValue48(), 2, 3, 1);
  // The role colours depend on the scheme, so they are computed again only when it changes.
  if (scheme != options.ColourScheme) {
    options.ColourScheme = scheme;
    settings_->ComputeRoleColours();
  }
  options.ChartMode = MappedSelector(host.GetValue52(), 3, 5, kNavChartModeNormal);
}

bool NavDraw::ClearRaster(int32_t drawKind) {
  NavRasterContext& raster = settings_->Draw->Raster;
  // Opaque replace mode and a clip of the whole raster make the fill cover every pixel, whatever
  // state an earlier draw left in the context.
  raster.transparent = 0;
  NavRasterSetDrawMode(raster, kNavModeReplace);
  NavRasterSetForeground(raster, drawKind == kNavDrawPoints ? 0 : settings_->Options.Roles[kNavClearRole]);
  NavRasterSetClip(raster, 0, 0, settings_->Width, settings_->Height);
  return NavRasterFillRect(raster, 0, 0, settings_->Width, settings_->Height) == kNavOk;
}

bool NavDraw::DrawPasses(int32_t drawKind, uint8_t maskFlag, uint8_t clearFlag) {
  if (counts_[0] <= 0 || !dataSet_) return false;
  if (!FollowTurn()) return false;
  // Must come before clearing: the clear colour is taken from the role colours, which a new scheme
  // changes.
  CopyHostSettings();
  if (clearFlag == 1 && !ClearRaster(drawKind)) return false;
  try {
    RunKind(drawKind, maskFlag);
  } catch (const NavInternalError& e) {
    // Unwinds in the reverse order of DrawPoints, which simplifies first and masks afterwards.
    // Both steps are needed because the exception skipped the EndMask and Undo calls of the run.
    layers_->RestoreIfMasked();
    layers_->Undo();
    DisableFailingCell(e.Line(), e.Kind());
    return false;
  }
  return true;
}

void NavDraw::RunKind(int32_t drawKind, uint8_t maskFlag) {
  // Cleared first, so that a failure before any cell is reached disables none.
  currentList_ = currentColumn_ = -1;
  if (drawKind == kNavDrawPoints) {
    DrawPoints();
    return;
  }
  // The sea kind goes on to the bracket below after its own passes. Only kNavDrawLinesAndAreas
  // sweeps there; the other kinds that get that far draw nothing in it.
  if (drawKind == kNavDrawSea) DrawSea(maskFlag);
  if (drawKind != 0 && drawKind != 2 && drawKind != kNavDrawSea && drawKind != kNavDrawLinesAndAreas) return;
  // Kinds 0, 2 and 4 lay no mask of their own before this bracket, so none
  // is restored first: a mask saved by an earlier run is no longer true.
  layers_->ApplyMask(eNavSweepMask::LineAndArea);
  if (drawKind == kNavDrawLinesAndAreas)
    Sweep(tSweep{0, kNavLinesNoSlotLine, kNavLinesRendererLine, true, false});
  layers_->EndMask();
}

void NavDraw::DrawSea(uint8_t maskFlag) {
  // One note per cell of list 0, set by the sweep when the renderer leaves 1 in state[2]. Skipped
  // cells keep 0 and get no second pass.
  std::vector<uint8_t> notes(static_cast<size_t>(counts_[0]), 0);
  layers_->ApplyMask(eNavSweepMask::Sea);
  Sweep(tSweep{0, kNavSeaNoSlotLine, kNavSeaRendererLine, false, false}, &notes);
  // The area mask is built after the first sweep has gone through all cells and before any second
  // pass starts.
  if (maskFlag == 1) settings_->BuildAreaMask();
  for (int32_t column = 0; column < counts_[0]; ++column)
    if (notes[static_cast<size_t>(column)] == 1) DrawSecondPass(column);
  layers_->EndMask();
}

void NavDraw::DrawPoints() {
  // Outlines come first, so that the points drawn later cover them.
  if (layers_->Table()[static_cast<size_t>(kNavOutlineLayer)] == 2) DrawChartOutlines();
  if (simplify_ == 1) {
    layers_->Simplify(kNavSimplifyDrawing);
    items_->SetAll(0);
  }
  for (int32_t list = 0; list < kNavCellLists; ++list) {
    layers_->ApplyMask(eNavSweepMask::Point);
    Sweep(tSweep{list, kNavPointsNoSlotLine, kNavPointsRendererLine, false, false});
    layers_->EndMask();
  }
  // A separate round after all point sweeps, so the top objects of one cell are not covered by the
  // points of another. It takes lists 0 and 1 only, and it is the only sweep that may widen cells.
  for (int32_t list = 0; list < 2; ++list) {
    layers_->ApplyMask(eNavSweepMask::Top);
    Sweep(tSweep{list, kNavTopNoSlotLine, kNavTopRendererLine, true, widen_ != 0});
    layers_->EndMask();
  }
  // Matches the Simplify above; it is called whether or not the drawing was simplified.
  layers_->Undo();
}

// The table is loaded only when its key differs from the slot, so repeated sweeps over a cell
// reuse it. Null means that the data set has no table for the slot.
NavTextTable* NavDraw::LoadedTexts(int32_t slot) {
  NavTextTable* texts = dataSet_->GetCellSlot(slot);
  if (texts && texts->Key != slot) {
    // A component without texts still draws; its names are then missing.
    NavCoreInitCell(*texts);
    int32_t count = 0;
    NavCoreLoadCell(*texts, slot, count);
  }
  return texts;
}

void NavDraw::Sweep(const tSweep& sweep, std::vector<uint8_t>* notes) {
  for (int32_t column = 0; column < counts_[static_cast<size_t>(sweep.List)]; ++column) {
    // Recorded before any work on the cell: if an exception leaves this loop, these two values
    // tell DisableFailingCell which cell was at fault. They are reset only when the sweep ends
    // normally.
    currentList_ = sweep.List;
    currentColumn_ = column;
    const int32_t slot = GetCellIndex(sweep.List, column, *settings_);
    if (slot < 0) continue;
    // A widening sweep leaves this to DrawCellObjects, because WidenCell takes its step from the
    // view's width and must see it before the turned ground enlarges it.
    if (!sweep.Widen) ReachTurnedGround(*dataSet_->GetChartContext());
    // Starts at zero for each cell and is carried through all renderer calls for that cell.
    NavCellDrawState state = {0, 0, 0};
    DrawCellObjects(sweep, slot, state);
    if (notes) (*notes)[static_cast<size_t>(column)] = state[2] == 1 ? 1 : 0;
  }
  currentList_ = currentColumn_ = -1;
}

// Calls the renderer until it reports the end of the cell. Missing texts and renderer errors
// throw, each with the sweep's own line value, so that the recorded failure shows which sweep it
// came from.
void NavDraw::DrawCellObjects(const tSweep& sweep, int32_t slot, NavCellDrawState& state) {
  NavChartContext& chart = *dataSet_->GetChartContext();
  const int32_t textSlot = sweep.ChartCellSlot ? chart.Cell.Slot : slot;
  const NavTextTable* texts = LoadedTexts(textSlot);
  if (!texts) ThrowInternalError(kNavDrawSource, sweep.NoSlotLine, kNavErrorFileAccess);
  if (sweep.Widen) {
    WidenCell(chart);
    ReachTurnedGround(chart);
  }
  NavDrawContext& draw = *settings_->Draw;
  // The flag is 1 on the first call, which starts the cell, and 0 on the calls that continue it.
  for (int32_t call = 0; call < kMaxCallsPerCell; ++call)
    if (CellEnded(NavCoreDrawCell(draw, chart, texts, settings_->Options, call == 0 ? 1 : 0, state),
                  sweep.RendererLine))
      return;
}

void NavDraw::DrawSecondPass(int32_t column) {
  currentList_ = 0;
  currentColumn_ = column;
  // The sweep left the shared contexts on its last cell, so this one has to be prepared again.
  if (GetCellIndex(0, column, *settings_) < 0) return;
  NavChartContext& chart = *dataSet_->GetChartContext();
  ReachTurnedGround(chart);
  for (int32_t call = 0; call < kMaxCallsPerCell; ++call) {
    int32_t more = 0;
    if (CellEnded(NavCoreDrawSecondPass(*settings_->Draw, chart, settings_->Options, call == 0 ? 1 : 0, more),
                  kNavSecondPassLine))
      break;
  }
  currentList_ = currentColumn_ = -1;
}

// Grows the view by a border of at least 64 pixels on each side, in ground units, fine units and
// pixels alike, so that the three keep describing the same area.
void NavDraw::WidenCell(NavChartContext& chart) {
  NavRect& v = chart.ViewRect;
  // Rounded down, so the ground border is never too small: 800 pixels give 12 steps, and a view
  // 120000 units wide grows by 10000 where 64 pixels would be 9600. A view under 64 pixels has no
  // step and is left alone, which also avoids a division by zero.
  const int32_t steps = chart.ViewWidth / kWidenPixels;
  if (steps <= 0) return;
  const int64_t d = std::llabs(int64_t{v.X1} - v.X0) / steps;
  v = NavRect{Held(v.X0 - d), Held(v.Y0 - d), Held(v.X1 + d), Held(v.Y1 + d)};
  chart.ViewWidth += 2 * kWidenPixels;
  chart.ViewHeight += 2 * kWidenPixels;
  NavFinePoint lowerLeft, upperRight;
  // v refers to chart.ViewRect, so these are the widened corners. If a conversion fails, the fine
  // corner keeps its earlier value.
  if (!NavIsError(NavCoreWorldToScreen(chart, NavGeoPoint{v.X0, v.Y0}, lowerLeft)))
    chart.ViewFine.X0 = lowerLeft.X, chart.ViewFine.Y0 = lowerLeft.Y;
  if (!NavIsError(NavCoreWorldToScreen(chart, NavGeoPoint{v.X1, v.Y1}, upperRight)))
    chart.ViewFine.X1 = upperRight.X, chart.ViewFine.Y1 = upperRight.Y;
  NavRectList& rects = settings_->Draw->CellRects;
  for (int32_t i = 0; i < rects.Count; ++i) {
    NavRect& r = rects.Rects[static_cast<size_t>(i)];
    r = NavRect{r.X0 - kWidenPixels, r.Y0 - kWidenPixels, r.X1 + kWidenPixels, r.Y1 + kWidenPixels};
  }
}

void NavDraw::DisableFailingCell(int32_t line, int32_t kind) {
  // The failure is recorded even when no cell was current; chart and cell then stay at -1 and
  // nothing is disabled.
  failure_ = NavDrawFailure{line, kind, currentList_, -1, -1};
  if (currentList_ < 0 || currentColumn_ < 0 || currentColumn_ >= counts_[static_cast<size_t>(currentList_)])
    return;
  const NavVisibleCell& entry =
      lists_[static_cast<size_t>(currentList_)][static_cast<size_t>(currentColumn_)];
  NavChartCache& cache = NavChartCache::Instance();
  const int32_t chartIndex = cache.GetSlotChart(entry.FileSlot);
  // The descriptor's own number: a date-line copy carries its cell's.
  int32_t number = entry.CellNumber;
  // The entry's number serves as an index into the summary, so it is checked against Count. A
  // descriptor holding 0xFFFF has no number of its own, and the entry's is kept.
  if (const NavComponentSummary* summary = dataSet_->GetCellSummary(chartIndex, currentList_))
    if (entry.CellNumber < summary->Count && summary->Cells[entry.CellNumber].CellNumber != 0xFFFF)
      number = summary->Cells[entry.CellNumber].CellNumber;
  failure_.ChartIndex = chartIndex;
  failure_.CellNumber = number;
  cache.DisableCell(*dataSet_, chartIndex, currentList_, number);
}

// --- chart outlines

void NavDraw::OutlineRect(NavRect rect) {
  const NavViewExtent& extent = view_->Extent();
  if (NavRectsMeet(reach_.Ground, rect) == 0) return;
  std::array<NavFinePoint, 4> corners;
  const std::array<NavGeoPoint, 4> world = {NavGeoPoint{rect.X0, rect.Y0}, NavGeoPoint{rect.X1, rect.Y0},
                                            NavGeoPoint{rect.X1, rect.Y1}, NavGeoPoint{rect.X0, rect.Y1}};
  for (size_t i = 0; i < corners.size(); ++i) {
    NavViewExtentToPixel(extent, world[i], corners[i]);
    view_->RotatePoint(settings_->Rotation(), corners[i]);
  }
  NavRasterContext& raster = settings_->Draw->Raster;
  NavRasterSetThickLines(raster, 0);
  NavRasterSetForeground(raster, kOutlineColour);
  NavRasterSetDrawMode(raster, kNavModeReplace);
  NavRasterSetClip(raster, 0, 0, settings_->Width, settings_->Height);
  for (size_t i = 0; i < corners.size(); ++i) {
    const NavFinePoint& a = corners[i];
    // The corners run round the rectangle, and the modulo joins the last one to the first.
    const NavFinePoint& b = corners[(i + 1) % corners.size()];
    NavRasterDrawLine(raster, 1, a.X, a.Y, b.X, b.Y);
  }
}

void NavDraw::DrawChartOutlines() {
  if (outlineMode_ == 0 || !dataSet_ || !view_->Valid()) return;
  const NavViewExtent& extent = view_->Extent();
  const NavComponentSummary* summaries = nullptr;
  int32_t count = 0;
  if (!dataSet_->ListCellComponents(0, &reach_.Ground, 0, summaries, count)) return;
  PrepareRotation();
  // Tells on which side of the date line the view lies, and so which way far edges must move to
  // join it.
  const bool east = extent.X1 > 0;
  const bool nearDateLine = extent.X1 < -kNearDateLine || extent.X2 > kNearDateLine;
  // Near the date line each edge moves on its own: for a view on the east side, a cell from 170 to
  // -170 degrees becomes 170 to 190. Elsewhere a rectangle that crosses the line is left out, as
  // it would be drawn inside out.
  const auto place = [&](NavRect r) {
    if (nearDateLine) {
      for (int32_t* x : {&r.X0, &r.X1}) {
        if (east && *x < -kNearDateLine) *x = Held(int64_t{*x} + kNavTurn);
        if (!east && *x > kNearDateLine) *x = Held(int64_t{*x} - kNavTurn);
      }
    } else if (r.X1 < r.X0) {
      return;
    }
    OutlineRect(r);
  };
  for (int32_t s = 0; s < count; ++s) {
    const NavComponentSummary& summary = summaries[s];
    for (int32_t c = 0; summary.Cells && c < summary.Count; ++c) {
      const NavCellDescriptor& cell = summary.Cells[c];
      // Mode 1 keeps cells with a lower zoom limit of 5 to 8, mode 4 those below 5. Other nonzero
      // modes take all cells, and mode 3 adds the extent of each summary.
      if (outlineMode_ == 1 && (cell.LowerZoomLimit < 5 || cell.LowerZoomLimit > 8)) continue;
      if (outlineMode_ == 4 && cell.LowerZoomLimit >= 5) continue;
      place(NavRect{cell.X0, cell.Y0, cell.X1, cell.Y1});
    }
    if (outlineMode_ == 3) place(summary.Extent);
  }
}

}  // namespace Orvane
