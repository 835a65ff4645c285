// The sonar chart page's life: construction, opening, the option load, its
// chart views and the depth scale's values. The keys are in
// SonarPageKeys.cpp, events, menu and waypoints in SonarPageCommands.cpp,
// the drawing in SonarPageDrawing.cpp.

#include "sonarpages/WndSonarSonar.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "gps/Grids.h"
#include "graphics/ImageStore.h"
#include "groups/GroupManager.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/KeyCode.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"
#include "sonar/SonarTables.h"
#include "sonarpages/SonarPageMath.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataIdent.h"

namespace {

constexpr int32_t kStatusIconImage = 382;
// A window up to this height counts as zoomed in OnOpen and uses the half-height row count.
constexpr int16_t kHalfHeightWindow = 241;
// Rows of the window that the chart does not use: a height of 480 leaves 471.
constexpr int16_t kChartRowsMargin = 9;

}  // namespace

// Shared by all sonar pages. The first slot holds a second blink entry until MakeChartViews
// succeeds and puts the chart update event there; the blink event itself stays listed in the third
// slot.
int32_t tWndSonarSonar::SonarPageEventList[7] = {kSonarEventBlink,
                                                 kSonarEventCreateViews,
                                                 kSonarEventBlink,
                                                 kSonarEventRangeChanged,
                                                 kSonarEventPageOptions,
                                                 kSonarEventMarkWaypoint,
                                                 kSonarEventSendCursorPosition};

tWndSonarSonar::tWndSonarSonar(const tWindowCreationRecord& record, int32_t pageKind)
    : tWindow(record), engine_(MakeSonarPageEngine()) {
  InterestList = SonarPageEventList;
  InterestCount = int16_t(std::size(SonarPageEventList));
  Focusable = 1;
  PageKind = pageKind;
  if (WindowId() == kSonarPageDualChannel) {
    // The dual-channel page starts from the current channels, written back
    // as they are so the package applies them.
    Setup = engine_->ReadSetup();
    engine_->ReadChannels(Setup, Channels[0], Channels[1]);
    // Channels[0] is the conventional selection and Channels[1] the imaging one.
    ChannelsInUse = Channels[pageKind == kSonarPageKindImaging ? 1 : 0];
    engine_->WriteChannels(Setup, Channels[0], Channels[1]);
  }
}

tWndSonarSonar::~tWndSonarSonar() = default;

tRef<tWindow> tWndConventionalSonar::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndConventionalSonar>::New(record));
}

tRef<tWindow> tWndPlumbeamSonar::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndPlumbeamSonar>::New(record));
}

bool tWndSonarSonar::IsSplitZoom() const { return IsSplitZoomWindow(WindowId()); }
bool tWndSonarSonar::IsTwoPane() const { return IsTwoPaneWindow(WindowId()); }

tString tWndSonarSonar::PhraseText(int32_t id) const { return tString(GetPhrase(id, Language)); }

// Multiplying feet by this gives the user's depth unit.
float tWndSonarSonar::DepthFactor() const {
  const int32_t selector = Units.S[kDepthSelector];
  return float(DepthUnitsPerFoot(selector));
}

// The level actually used can differ from the stored View.ZoomLevel, because the window and the
// full-range option also count.
int32_t tWndSonarSonar::GetEffectiveZoomLevel() const {
  return EffectiveZoomLevel(View.ZoomLevel, WindowId(), PageOptions.FullRangeOnly);
}

void tWndSonarSonar::StoreView() const { WriteSonarViewSettings(PageKind, View); }

void tWndSonarSonar::OnOpen() {
  engine_->SetZoomed(Height <= kHalfHeightWindow, GetSonarViewIndex());
  ChartRows = int16_t(Height - kChartRowsMargin);
  DrawCount = 0;
  ViewRows = kSonarViewRows;
  // Overrides both row counts set above, so it has to come after them.
  if (engine_->GetZoomed()) ViewRows = ChartRows = kSonarHalfViewRows;
  KeyStep = 4;
  int16_t iconWidth = 0, iconHeight = 0;
  GetImageSize(0, kStatusIconImage, iconWidth, iconHeight);
  StatusIconSize = iconWidth;
  Setup = engine_->ReadSetup();
  tSonarPaletteChoice palettes;
  engine_->ReadPalettes(Setup, palettes);
  // Writes back the palettes just read, this time with the view type of this page.
  engine_->WritePalettes(Setup, palettes, IsDownLookingView());
  engine_->SetDualChannelMode(WindowId() == kSonarPageDualChannel);
}

// Reloads everything the page takes from settings, in order of dependence: the setup selects the
// channels and the range, and the channels, view and page options must be in place before the
// chart views are made.
void tWndSonarSonar::OnOptionsChanged() {
  // 1, 2.
  Setup = engine_->ReadSetup();
  LoadUnitOptions(Units);
  tInterfaceDataStorage storage;
  ModeIndex = 0;
  ModeKind = 0;
  storage.GetCurrentMode(ModeIndex);
  storage.GetModeCurrentEntry(ModeIndex, ModeKind);
  // 3.
  LoadDataBoxes();
  // 4, 5.
  engine_->ReadChannels(Setup, Channels[0], Channels[1]);
  ChannelsInUse = Channels[IsDownLookingView() ? 1 : 0];
  engine_->ReadChart(Setup, Range);
  RangeFlag = Range.ScrollChart;
  // Halfway between the limits: 10 and 50 give 30.
  MidLimit = Range.UpperLimit + (Range.LowerLimit - Range.UpperLimit) * 0.5f;
  // 6..8.
  ReadSonarViewSettings(PageKind, View);
  ReadSonarPageOptions(PageKind, PageOptions);
  tPackageEventGenerator().LoadSonarLogging(Logging);
  tSonarChartSource source;
  engine_->ReadSource(source);
  Replay = source.Replay;
  // 9, 10.
  CreateChartViews();
  // Needs both the units and the range loaded above.
  UpdateDepthScale();
  HighestZoomLevel = kSonarHighestZoomLevel;
  ReplayStopped = engine_->IsReplayStopped();
  // 11.
  ReadPositionFormatSettings(PositionFormat);
  FormatKindToGridIndex(PositionFormat.Kind, &PositionGrid);
  // 12: the page sits where the mode's stored layout puts the focused window.
  ModeEntryWindow = false;
  const int32_t focused = tGroupManager::Global().GetFocusedWindowIndex();
  tInt32Pair id;
  tShortPair position, size;
  tDeviceDataIdent dataSource;
  int32_t mode = ModeIndex, entry = ModeKind;
  // A return of 0 means an entry was found. The flag is set only when the stored position equals
  // this window's X and Y exactly.
  if (storage.GetModeEntryWindow(mode, entry, focused, id, position, size, dataSource) == 0)
    ModeEntryWindow = position.first == X && position.second == Y;
}

// Lets go of the question window and both chart views. OnOptionsChanged asks for new views through
// CreateChartViews.
void tWndSonarSonar::OnDeactivate() {
  Question = tRef<tWindow>();
  for (tResourceID& view : Views) view = tResourceID();
  ChartReady = false;
  if (DataBoxes) WithdrawEditedDataOverlays(DataBoxes.Get());
}

// The array is created once and reused by later option loads. If it cannot be created, no overlays
// are loaded and later code has to test DataBoxes.
void tWndSonarSonar::LoadDataBoxes() {
  if (!DataBoxes) DataBoxes = tRef<tDataBoxOptionsArray>::New();
  if (!DataBoxes) return;
  LoadDataOverlays(*DataBoxes, GetDataOverlaySetIndex());
  SetDataOverlaysShown(ReadDataOverlaysShown());
  SetDataOverlayContext(Overlay, Language, Graphics);
}

// Arrow keys repeat ten times as often as the zoom keys, 20 against 200.
void tWndSonarSonar::EnableKeyRepeat() {
  tInterfaceGroupManager manager;
  constexpr int32_t kArrowRepeatMs = 20, kZoomRepeatMs = 200;
  for (int32_t key : {kKeyLeftArrow, kKeyRightArrow, kKeyUpArrow, kKeyDownArrow})
    manager.SetKeyRepeat(ResourceId, key, 1, kArrowRepeatMs);
  for (int32_t key : {kKeyZoomOut, kKeyZoomIn}) manager.SetKeyRepeat(ResourceId, key, 1, kZoomRepeatMs);
  manager.AllowDiagonalKeys(ResourceId, 1);
}

void tWndSonarSonar::CreateChartViews() {
  // 1: a page that has not drawn yet makes them in its first draw.
  ViewsPending = true;
  // The request stays in ViewsPending until the first draw has happened.
  if (!DrawnOnce) return;
  MakeChartViews();
}

// Replaces both chart views while keeping the columns each pane was showing. The old column range
// has to be read before the old view is dropped.
void tWndSonarSonar::MakeChartViews() {
  ViewsPending = true;
  // 2: what each view showed, then the views go.
  int32_t newest[2] = {-1, -1}, oldest[2] = {-1, -1};
  for (int32_t pane = 0; pane < 2; ++pane) {
    // The pair -1, -1 means there is nothing to carry over, either because the pane had no view or
    // because its range could not be read.
    if (Views[pane].IsSet() && !engine_->GetViewWindow(Views[pane], newest[pane], oldest[pane]))
      newest[pane] = oldest[pane] = -1;
    Views[pane] = tResourceID();
  }
  // 3.
  const tSonarViewKinds kinds = SonarViewKinds(ChannelsInUse.PrimaryChannel, ChannelsInUse.SecondaryChannel);
  // 4.
  if (WindowId() != LastWindowId) {
    // A page that now has another window id starts without zoom, except in the split zoom windows,
    // which keep their level. This comes before the layout below, which is computed from the zoom
    // level.
    if (!IsSplitZoom()) {
      View.ZoomLevel = 0;
      StoreView();
    }
    engine_->SetViewFlag(GetSonarViewIndex(), 0);
    View.CursorMode = false;
    StoreView();
    LastWindowId = WindowId();
  }
  // 5.
  const tSonarViewLayout layout =
      SonarViewLayout(WindowId(), Width, Height, GetEffectiveZoomLevel(), View.ZoomOffsets, kinds,
                      ChannelsInUse.PrimaryChannel, ChannelsInUse.SecondaryChannel);
  HighestCursorColumn = layout.HighestCursorColumn;
  bool made = true;
  for (int32_t pane = 0; pane < 2; ++pane) {
    const tSonarViewRequest& r = layout.Views[pane];
    // Skipped panes keep the empty id set above.
    if (!r.Used) continue;
    engine_->CreateChart({r.Width, r.Height}, r.Level, r.Offset, r.ViewKind, r.Channel, IsDownLookingView(),
                         Views[pane]);
    // One failed view is enough to leave the chart not ready.
    made = made && Views[pane].IsSet();
  }
  // 6.
  ChartReady = made;
  // Clears the request on failure too, so views are not asked for again until the next call that
  // sets ViewsPending.
  if (!made) {
    ViewsPending = false;
    return;
  }
  ViewsPending = false;
  SonarPageEventList[0] = kSonarEventChartUpdate;
  // 7: each new view shows what the old one did (a new one the newest
  // columns; a frozen view would otherwise show none), from its zoom
  // window's first row.
  for (int32_t pane = 0; pane < 2; ++pane) {
    if (!Views[pane].IsSet()) continue;
    if (newest[pane] >= 0 && oldest[pane] >= 0)
      engine_->SetViewWindow(Views[pane], newest[pane], oldest[pane]);
    else
      engine_->ScrollChartToNewest(Views[pane]);
    engine_->DrawChart(Views[pane], layout.Views[pane].Offset);
  }
}

// Works out the depths at the top and bottom of the scale in the user's unit, keel offset
// included. The view covers only the upper half of the stored range. With limits 0 and 40 feet,
// offset 2 and factor 1, the middle is 20, so the top reads 2 and the bottom 2 plus 20 times
// kSonarViewRows over kSonarChartRows.
void tWndSonarSonar::UpdateDepthScale() {
  const float f = DepthFactor();
  float offset = 0.0f;
  {
    // The lock is held just long enough to copy the offset.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    offset = generator.SonarData.Installation.KeelOffset;
  }
  // The scale uses a checked copy; Range itself is not replaced.
  const tSonarChartSettings range = Range.Checked();
  const float upper = range.UpperLimit;
  const float mid = upper + (range.LowerLimit - upper) * 0.5f;
  TopValue = (offset + upper) * f;
  BottomValue = (offset + upper + (mid - upper) * float(kSonarViewRows) / float(kSonarChartRows)) * f;
  Span = BottomValue - TopValue;
}

// CurrentDepth is set even when the reading is invalid, so test CurrentDepthValid before using it.
// No keel offset is added here, unlike in UpdateDepthScale.
void tWndSonarSonar::UpdateDepthValues() {
  const float f = DepthFactor();
  float feet = 0.0f;
  bool valid = false;
  engine_->GetDepth(feet, valid);
  CurrentDepth = feet * f;
  CurrentDepthValid = valid;
  tEventGenerator& generator = EventGenerator();
  // Taken after the depth is read, so both alarm band limits are copied under one lock and belong
  // together.
  tLockScope lock(generator.Lock);
  BandTop = generator.SonarData.Alarms.BandTop * f;
  BandBottom = generator.SonarData.Alarms.BandBottom * f;
}
