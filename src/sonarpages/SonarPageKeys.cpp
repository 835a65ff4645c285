// The sonar chart page's keys: zoom levels, the zoom window under the up
// and down arrows, the cursor under the left and right arrows, EXIT, and
// the automatic range that moves the zoom window by itself.

#include <algorithm>
#include <cmath>

#include "device/ModelTable.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "sonarpages/SonarPageMath.h"
#include "sonarpages/WndSonarSonar.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int16_t kKeyStepStart = 4;
constexpr int16_t kKeyStepLimit = 80;
constexpr int32_t kKeyStepDivisor = 4;
// The scroll bar takes the bottom rows while the chart scrolls.
constexpr int32_t kScrollBarRows = 20;
constexpr int32_t kCursorRowMargin = 20;
// The hidden page: group 3 in variant 5.
constexpr int32_t kHiddenPageMode = 3;
constexpr int32_t kHiddenPageEntry = 5;

// The automatic-range question.
constexpr int32_t kQuestionTitlePhrase = 1475;
constexpr int32_t kQuestionTextPhrase = 1576;
constexpr int32_t kQuestionIcon = 74;
constexpr int32_t kQuestionYesPhrase = 1408;
constexpr int32_t kQuestionNoPhrase = 1409;

}  // namespace

// Speeds up a held arrow key: KeyStep grows by one per call up to 80, and a quarter of it is the
// step. From the start value 4 the first four calls give 1, the fifth gives 2, and the limit gives
// 20. The arrow handlers put KeyStep back to 4 on release.
void tWndSonarSonar::ArrowStep(int32_t& step) {
  step = std::max(1, KeyStep / kKeyStepDivisor);
  KeyStep = int16_t(std::min<int32_t>(KeyStep + 1, kKeyStepLimit));
}

void tWndSonarSonar::OnZoomInKey(bool pressed) {
  if (!pressed) {
    FlutterGiven = 0;
    return;
  }
  if (GetEffectiveZoomLevel() >= HighestZoomLevel) {
    FlutterKeyOnce();
    return;
  }
  // A split zoom page shows level 1 even when 0 is stored. Without this lift the increment would
  // only reach 1 and the zoomed pane would stay as it was.
  if (IsSplitZoom() && View.ZoomLevel == 0) View.ZoomLevel = 1;
  ++View.ZoomLevel;
  CreateChartViews();
  StoreView();
  Redraw();
}

void tWndSonarSonar::OnZoomOutKey(bool pressed) {
  if (!pressed) {
    FlutterGiven = 0;
    return;
  }
  // Split zoom pages stop at level 1, the others at 0.
  const int32_t lowest = IsSplitZoom() ? 2 : 1;
  if (PageOptions.FullRangeOnly || GetEffectiveZoomLevel() < lowest) {
    FlutterKeyOnce();
    return;
  }
  --View.ZoomLevel;
  CreateChartViews();
  StoreView();
  Redraw();
}

// With no zoom window to move, the key flutters instead of asking. Otherwise this opens the
// question and leaves Range.AutoRange as it is. KeyStep restarts, so a key held meanwhile does not
// keep accelerating.
void tWndSonarSonar::AskToStopAutomaticRange() {
  KeyStep = kKeyStepStart;
  if (GetEffectiveZoomLevel() < 1 || PageOptions.FullRangeOnly) {
    FlutterKeyOnce();
    return;
  }
  if (Question) return;  // one question at a time
  const tString buttons[kPopupButtonSlots] = {PhraseText(kQuestionYesPhrase), PhraseText(kQuestionNoPhrase),
                                              tString(), tString()};
  const tString helps[kPopupButtonSlots];
  Question =
      NewChildWindow<tWndPopupBox>(this, PhraseText(kQuestionTitlePhrase), PhraseText(kQuestionTextPhrase),
                                   kQuestionIcon, 0, true, int16_t(1), buttons, false, false, helps);
}

// rows is counted in rows of the level the arrows act on. Under automatic range the window is not
// moved by hand, since FollowBottom would shift it again.
void tWndSonarSonar::MoveZoomWindowBy(int32_t rows, bool up) {
  if (Range.AutoRange) {
    AskToStopAutomaticRange();
    return;
  }
  const int32_t level = ArrowZoomLevel(View.ZoomLevel, WindowId(), PageOptions.FullRangeOnly);
  if (!MoveZoomWindow(View.ZoomOffsets, level, rows, ViewRows, up)) {
    FlutterKeyOnce();
    return;
  }
  FlutterGiven = 0;
  engine_->DrawChart(Views[0], View.ZoomOffsets[level]);
  // Both dual channel panes show the same level and need the same first row. The second pane of a
  // split zoom page shows the full range, so it is not redrawn.
  if (WindowId() == kSonarPageDualChannel) engine_->DrawChart(Views[1], View.ZoomOffsets[level]);
}

void tWndSonarSonar::OnUpKey(bool pressed) {
  if (!ChartReady) {
    if (pressed) FlutterKeyOnce();
    return;
  }
  ExitCount = 0;
  if (!pressed) {
    FlutterGiven = 0;
    KeyStep = kKeyStepStart;
    return;
  }
  int32_t s = 0;
  ArrowStep(s);
  if (View.CursorMode) {
    if (View.CursorRow < 1) {
      MoveZoomWindowBy(s, true);
    } else {
      // The cursor uses up the step first and the zoom window takes the rest: row 2 with a step of
      // 5 gives -3, so the window moves up 3 rows and the cursor stops at 0.
      const int32_t row = View.CursorRow - s;
      if (row < 0) MoveZoomWindowBy(-row, true);
      View.CursorRow = int16_t(std::max(row, 0));
    }
  } else if (GetEffectiveZoomLevel() < 1) {
    FlutterKeyOnce();
  } else {
    MoveZoomWindowBy(s, true);
  }
  StoreView();
  Redraw();
}

void tWndSonarSonar::OnDownKey(bool pressed) {
  if (!ChartReady) {
    if (pressed) FlutterKeyOnce();
    return;
  }
  ExitCount = 0;
  if (!pressed) {
    FlutterGiven = 0;
    KeyStep = kKeyStepStart;
    return;
  }
  int32_t s = 0;
  ArrowStep(s);
  if (View.CursorMode) {
    const int32_t b = RangeFlag ? kScrollBarRows : 0;
    // The last row a step can take the cursor to: 470 of 471 chart rows, or 450 while the scroll
    // bar is there. The excess moves the window, as in OnUpKey.
    const int32_t last = ChartRows - b - 1;
    if (View.CursorRow < last) {
      const int32_t row = View.CursorRow + s;
      if (row > last) MoveZoomWindowBy(row - last, false);
      View.CursorRow = int16_t(std::min(row, last));
    } else {
      MoveZoomWindowBy(s, false);
    }
  } else if (GetEffectiveZoomLevel() < 1) {
    FlutterKeyOnce();
  } else {
    MoveZoomWindowBy(s, false);
  }
  StoreView();
  Redraw();
}

// CursorColumn counts from the right, so LEFT raises it and RIGHT lowers it; it starts in the
// middle of the first pane. Clearing PendingScroll drops a scroll left from before.
void tWndSonarSonar::EnterCursorMode() {
  for (const tResourceID& view : Views)
    if (view.IsSet()) engine_->ScrollChartToNewest(view);
  engine_->SetViewFlag(GetSonarViewIndex(), 1);
  View.CursorMode = true;
  View.CursorColumn = ChartWidths[0] / 2;
  View.CursorRow = int16_t((Height - kCursorRowMargin) / 2);
  View.PendingScroll = 0;
  StoreView();
}

void tWndSonarSonar::LeaveCursorMode() {
  engine_->SetViewFlag(GetSonarViewIndex(), 0);
  View.CursorMode = false;
  StoreView();
}

void tWndSonarSonar::OnLeftKey(bool pressed) {
  if (!pressed) {
    FlutterGiven = 0;
    KeyStep = kKeyStepStart;
    if (View.CursorMode) return;
  }
  if (!View.CursorMode) {
    EnterCursorMode();
  } else {
    int32_t s = 0;
    ArrowStep(s);
    View.CursorColumn += s;
    if (View.CursorColumn > HighestCursorColumn) {
      View.CursorColumn = HighestCursorColumn;
      if (ScrollState == -1) FlutterKeyOnce();
    }
    // Takes the whole step even when the cursor stops at the edge: at column 298 of 300 a step of
    // 5 leaves the cursor at 300 and adds 5 here.
    View.PendingScroll += s;
  }
  Redraw();
  StoreView();
}

void tWndSonarSonar::OnRightKey(bool pressed) {
  if (!pressed) {
    FlutterGiven = 0;
    KeyStep = kKeyStepStart;
    if (View.CursorMode) return;
  }
  if (View.CursorMode || ScrollState == 1) {
    // Without the cursor only a press reaches here: the view already shows
    // the newest columns and RIGHT stays outside cursor mode.
    if (!pressed) return;
    int32_t s = 0;
    ArrowStep(s);
    View.CursorColumn -= s;
    if (View.CursorColumn < 0) {
      View.CursorColumn = 0;
      if (ScrollState == 1) {
        FlutterKeyOnce();
        if (View.CursorMode) LeaveCursorMode();
      }
    }
    View.PendingScroll -= s;
  } else {
    EnterCursorMode();
  }
  Redraw();
  // LeaveCursorMode may have stored the view already, but PendingScroll changes after that, so the
  // view is stored again.
  StoreView();
}

void tWndSonarSonar::OnExitKey(bool pressed) {
  if (pressed) {
    FlutterGiven = 0;
    return;
  }
  if (View.CursorMode) {
    ExitCount = 0;
    FlutterGiven = 0;
    LeaveCursorMode();
    Redraw();
    return;
  }
  // Counts EXIT releases outside cursor mode. The up and down keys, and an EXIT that ends cursor
  // mode, set it back to 0. The equality test below opens the page at exactly one count, not at
  // later ones.
  ++ExitCount;
  if (GetProductBrand() == 0 && ExitCount == kSonarHiddenPageExitCount)
    tInterfaceGroupManager().OpenGroup(kHiddenPageMode, kHiddenPageEntry);
  FlutterKeyOnce();
}

void tWndSonarSonar::FollowBottom(int32_t level) {
  if (!ChartReady || !CurrentDepthValid || !(Span != 0.0f)) return;
  // The depth as a fraction of the range: 30 with a TopValue of 0 and a Span of 60 gives 0.5. The
  // offsets of all levels follow it, though only the given level is drawn.
  const double t = (double(CurrentDepth) - TopValue) / Span;
  FollowBottomOffsets(View.ZoomOffsets, t, ChartRows / 5, ViewRows);
  level = std::clamp(level, 0, kSonarZoomLevels - 1);
  engine_->DrawChart(Views[0], View.ZoomOffsets[level]);
  if (WindowId() == kSonarPageDualChannel) engine_->DrawChart(Views[1], View.ZoomOffsets[level]);
  StoreView();
}
