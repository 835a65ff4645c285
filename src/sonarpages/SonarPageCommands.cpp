// The sonar chart page's events, its context menu, the answer of the
// automatic-range question and the waypoint at the cursor.

#include <algorithm>
#include <cmath>

#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "gps/Positions.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/LatLon.h"
#include "sonarpages/SonarPageMath.h"
#include "sonarpages/WndSonarSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/NewWaypoint.h"
#include "userdata/ResourceEvent.h"
#include "userdata/UserDataWindows.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kMenuLineKind = 4;
constexpr int32_t kSeparator = 35;
constexpr int32_t kChannelsRecord = 5;
constexpr int32_t kRangeRecord = 7;
// Goes into a waypoint's depth when the sounder has no valid depth to give.
constexpr float kNoWaypointDepth = 99999.0f;

// The message box of a waypoint without a column position.
constexpr int32_t kNoPositionTitle = 1444;
constexpr int32_t kNoPositionText = 451;
constexpr int32_t kNoPositionIcon = 73;
constexpr int32_t kNoPositionTimeoutMs = 3000;
constexpr int32_t kOkPhrase = 683;

// The mode indexes in which the conventional page offers line 10312.
bool OffersSplitLine(int32_t mode) {
  for (int32_t m : {3, 5, 6, 9, 10, 11, 12})
    if (mode == m) return true;
  return false;
}

}  // namespace

void tWndSonarSonar::OnEvent(int32_t event) {
  switch (event) {
    case kSonarEventRangeChanged: {
      // The new range must be read first, since the depth scale and the midpoint depend on it. For
      // 0 to 60 the midpoint is 30.
      engine_->ReadChart(Setup, Range);
      RangeFlag = Range.ScrollChart;
      UpdateDepthScale();
      const float mid = Range.UpperLimit + (Range.LowerLimit - Range.UpperLimit) * 0.5f;
      // Needs the old midpoint as well as the new one, so MidLimit may change only afterwards. A
      // zero or non-finite midpoint is not kept, which leaves the last usable one for the next
      // rescale.
      RescaleZoomOffsets(View.ZoomOffsets, MidLimit, mid, ViewRows);
      if (std::isfinite(mid) && mid != 0.0f) MidLimit = mid;
      CreateChartViews();
      break;
    }
    case kSonarEventPageOptions:
      ReadSonarViewSettings(PageKind, View);
      ReadSonarPageOptions(PageKind, PageOptions);
      break;
    case kSonarEventMarkWaypoint:
      // Only the page the menu was opened on: the one last painted with
      // its decorations.
      if (PaintFlags[1] != 0 && ProductHasChart()) MarkWaypointAtCursor();
      break;
    case kSonarEventSendCursorPosition: SendCursorColumnPosition(); break;
    case kSonarEventCreateViews:
      // Views that already exist are left alone; a range change rebuilds them through its own
      // case.
      if (!ChartReady) CreateChartViews();
      break;
    case kSonarEventWaypointStored:
      engine_->AddWaypointMark(Views[0], View.CursorMode ? View.CursorColumn : DrawCount,
                               tPackageEventGenerator::GetLastStoredWaypoint());
      break;
    default: break;  // 1 and 3 only bring the redraw that follows them
  }
}

void tWndSonarSonar::OnDialogResult(int32_t result) {
  // Only the automatic-range question's Yes acts: the OK of the no-position
  // box and of the waypoint editor's notices over the page answers 1 too.
  const bool asked = bool(Question);
  // The question is forgotten before the answer is examined, so each one is answered at most once
  // and a later result of 1 from another box does nothing.
  Question = tRef<tWindow>();
  if (!asked || result != 1) return;
  tInterfaceDataStorage storage;
  // Both channel blocks are read again because they are written back as a pair; changing one must
  // not restore an outdated copy of the other.
  engine_->ReadChannels(Setup, Channels[0], Channels[1]);
  tSonarChannelBlock& block = Channels[IsDownLookingView() ? 1 : 0];
  ChannelsInUse = block;
  // Channels are written and committed only if automatic range was still on, whereas the chart
  // range below is written in either case.
  if (block.AutoRange) {
    block.AutoRange = false;
    ChannelsInUse = block;
    engine_->WriteChannels(Setup, Channels[0], Channels[1]);
    int32_t id = kChannelsRecord;
    storage.CommitObject(id, Setup);
  }
  engine_->ReadChart(Setup, Range);
  Range.AutoRange = false;
  engine_->WriteChart(Setup, Range);
  int32_t id = kRangeRecord;
  storage.CommitObject(id, Setup);
  // Announced last, after the commits, so that whoever responds finds the new settings in storage.
  tInterfaceGroupManager().OptionsChanged();
}

bool tWndSonarSonar::OnEnterKey(bool pressed) {
  // Acts when the key is released. The press is reported as handled too, so both halves of the
  // keystroke stay with this page.
  if (!pressed && ProductHasChart()) MarkWaypointAtCursor();
  return true;
}

// Builds the record from the cursor's column and row in cursor mode, otherwise from the current
// fix and depth. The column's flag then decides between opening the editor and showing the
// no-position box.
void tWndSonarSonar::MarkWaypointAtCursor() {
  tSonarColumnInfo column;
  engine_->GetColumnInfo(Views[0], View.CursorColumn, column);
  tWaypointRecord record;
  record.CreationTime = WaypointCreationTimeNow();
  if (View.CursorMode) {
    record.Position = {column.Y, column.X};
    const int32_t e = GetEffectiveZoomLevel();
    // Each zoom level doubles the rows that the whole span covers. With 480 rows, a span of 60 and
    // level 1, levelRows is 960 and the screen shows 30. An offset of 240 adds 15, so the last
    // row, 479, lies at 45 below TopValue. The max keeps a one-row chart from dividing by zero.
    const double levelRows = double(ChartRows) * double(1 << e);
    const double depth = View.ZoomOffsets[e] * Span / levelRows + TopValue +
                         View.CursorRow * (ChartRows * Span / levelRows) / std::max(1, ChartRows - 1);
    // The store keeps feet; the page works in the user's depth unit.
    record.Depth = float(depth / DepthFactor());
  } else {
    {
      // The inner block releases the generator's lock before the engine is asked for the depth.
      // Without a valid fix the position keeps its initial value.
      tEventGenerator& generator = EventGenerator();
      tLockScope lock(generator.Lock);
      const tGPSFix& fix = generator.Navigation.Current.Fix;
      if (fix.Valid != 0 || fix.PositionValid != 0)
        record.Position = LatLonToMercator({fix.Latitude, fix.Longitude});
    }
    float feet = 0.0f;
    bool valid = false;
    engine_->GetDepth(feet, valid);
    record.Depth = valid ? feet : kNoWaypointDepth;
  }
  if (column.Flag != 0) {
    DrawCount = 0;
    tWaypointWindows::OpenEditor(this, -1, record, View.CursorMode);
    return;
  }
  // All four slots must be supplied, but only the first has a text, so OK is the one labelled
  // button.
  const tString buttons[kPopupButtonSlots] = {PhraseText(kOkPhrase), tString(), tString(), tString()};
  const tString helps[kPopupButtonSlots];
  NewChildWindow<tWndPopupBox>(this, PhraseText(kNoPositionTitle), PhraseText(kNoPositionText),
                               kNoPositionIcon, kNoPositionTimeoutMs, true, int16_t(1), buttons, false, false,
                               helps);
}

void tWndSonarSonar::SendCursorColumnPosition() {
  tSonarColumnInfo column;
  // A column the chart holds no sounding for has no position to go to.
  if (engine_->GetColumnInfo(Views[0], View.CursorColumn, column) < 0 || column.Flag == 0) return;
  // The column's Y comes first, in the same order as the waypoint's position above.
  GotoMercatorPosition({column.Y, column.X});
}

// Rebuilds the menu for the page's present state: the old entries are cleared, the conditions
// gathered, then the lines added by ascending position. The gaps between positions leave room for
// lines that appear only in some states.
void tWndSonarSonar::ShowContextMenu() {
  if (DataBoxes) {
    DataBoxes->Area = {X, Y, Right, Bottom};
    PublishEditedDataOverlays(DataBoxes);
  }
  tMenuServer::ClearEntries();
  tSonarColumnInfo column;
  const bool columnValid =
      engine_->GetColumnInfo(Views[0], View.CursorColumn, column) >= 0 && column.Flag != 0;
  bool navigating = false;
  {
    tEventGenerator& generator = EventGenerator();
    // Held just long enough to copy the flag, and released before any menu entry is added.
    tLockScope lock(generator.Lock);
    navigating = generator.Navigation.Navigating;
  }
  const bool chart = ProductHasChart() != 0;
  const bool down = IsDownLookingView();
  const bool cursor = View.CursorMode;
  auto add = [](int32_t item, int32_t position) {
    tMenuServer::AddEntry({kMenuLineKind, item}, int16_t(position));
  };
  if (cursor) add(10328, 200);
  const bool navigationLine = chart && navigating;
  if (navigationLine) add(2013, 210);
  // The separator needs at least one line above it, so it appears only when the cursor or the
  // navigation line was added.
  if (navigationLine || cursor) add(kSeparator, 220);
  if (chart) add(10334, 230);
  if (chart && cursor && columnValid) add(10335, 240);
  if (chart) add(kSeparator, 250);
  // Down-looking views swap in their own lines at shared positions, here and at 290; 270 and 310
  // are left out for them, and 275 and 319 are theirs alone.
  add(down ? 10338 : 10308, 260);
  if (!down) add(10300, 270);
  if (down) add(10343, 275);
  add(10301, 280);
  add(down ? 10339 : 10309, 290);
  add(10307, 300);
  if (!down) add(10310, 310);
  // Needs all three: a view that is not down-looking, the range's LastFlag and one of the listed
  // modes.
  if (!down && Range.LastFlag && OffersSplitLine(ModeIndex)) add(10312, 315);
  if (down) add(10311, 319);
  add(10302, 320);
  add(10303, 330);
  add(kSeparator, 350);
  add(36, 360);
  add(kSeparator, 370);
  add(38, 390);
}
