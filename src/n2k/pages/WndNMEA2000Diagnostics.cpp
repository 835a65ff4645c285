/*
 * Shows the state, error and frame counters and load of the CAN bus as rows of caption and value
 * labels. Each draw first checks whether a refresh is due; if so, the counters are read under the
 * host lock and written into the value labels before the window is painted. The load comes from
 * the frames counted since the previous refresh, so LastRefresh and FrameTotal carry over from one
 * to the next. The base class does the reading and updating, and the page creates the labels and
 * the close button.
 */
#include "n2k/pages/WndNMEA2000Diagnostics.h"

#include "graphics/PackageGraphics.h"
#include "kernel/Phrase.h"
#include "n2k/Vekt2k.h"
#include "n2k/pages/PageCommon.h"
#include "n2k/stack/N2kApi.h"
#include "windows/Button.h"
#include "windows/Label.h"

using namespace n2kpages;

namespace {

constexpr int32_t kDiagnosticsTitlePhrase = 1617;
constexpr int32_t kBusUpPhrase = 1961;
constexpr int32_t kClosePhrase = 1397;
// One phrase per row, in the order in which Refresh fills them: the bus state first, seven
// counters, the load last.
constexpr int32_t kDiagnosticsCaptionPhrases[tWndVekt2kDiagnostics::kRowCount] = {
    1747, 1827, 1828, 1825, 1848, 1753, 1826, 1849, 1746};
enum eRow : int32_t { kBusState = 0, kLoadRow = 8 };
constexpr int16_t kFirstRowOffset = 21;
constexpr int16_t kRowGap = 2;
constexpr int32_t kValueAlignment = 2;
constexpr int16_t kButtonWidth = 100;
constexpr int16_t kButtonHeight = 40;
// Frames a second that make one percent of a 250 kbit/s bus.
constexpr double kFramesPerPercent = 16.67;

tString LoadText(double percent) {
  tString text(percent, 1);
  text.AppendChar('%');
  return text;
}

}  // namespace

// Scales the frames to one second, then to percent: 500 frames in 1000 ms give 500 / 16.67, shown
// as 30.0%, and the same number in 2000 ms gives 15.0%. A zero time returns 0 instead of dividing
// by it.
double BusLoadPercent(uint32_t frames, uint32_t elapsedMs) {
  if (elapsedMs == 0) return 0.0;
  return double(frames) * (1000.0 / double(elapsedMs)) / kFramesPerPercent;
}

// --- the generic window

tWndVekt2kDiagnostics::tWndVekt2kDiagnostics(tWindow* parent, const tInt32Pair& id, int16_t x, int16_t y,
                                             int16_t width, int16_t height)
    : tWindow(parent, id, x, y, width, height, false, true) {
  Focusable = 1;
  Controls = controls_;
  ControlCount = 0;  // the labels come with CreateControls
  Focus = -1;
  // The stack's clock is read under the host lock. Starting from now puts the first refresh one
  // full interval after construction.
  tNmea2000HostScope host;
  LastRefresh = CanGetTimeMs();
}

tWndVekt2kDiagnostics::~tWndVekt2kDiagnostics() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

void tWndVekt2kDiagnostics::CreateControls() { Node = GetNmea2000Node(); }

void tWndVekt2kDiagnostics::OnOpen() { Title = GetTitle(); }

// Closes on the release of the key, not on the press, and returns true for both.
bool tWndVekt2kDiagnostics::OnEnterKey(bool pressed) {
  if (!pressed) Close();
  return true;
}

// Captions and values alternate in controls_, so row 8 has its caption at 16 and its value at 17.
// Gives null for a row out of range or a label not created yet, which callers must check.
tLabel* tWndVekt2kDiagnostics::ValueLabel(int32_t row) const {
  return row >= 0 && row < kRowCount ? dynamic_cast<tLabel*>(controls_[2 * row + 1].Get()) : nullptr;
}

const tString& tWndVekt2kDiagnostics::ValueText(int32_t row) const {
  // Static, because the function returns a reference that must outlive the call.
  static const tString kNone;
  const tLabel* label = ValueLabel(row);
  return label ? label->Caption : kNone;
}

void tWndVekt2kDiagnostics::RefreshIfDue() {
  CanBusStatistics statistics;
  uint32_t counter = 0, now = 0;
  {
    // The scope ends before Refresh, so the lock covers reading the clock and counters together
    // but not the label updates.
    tNmea2000HostScope host;
    now = CanGetTimeMs();
    if (now - LastRefresh <= kRefreshMs) return;
    CanGetBusStatistics(0, &statistics);
    counter = N2kGetFastPacketErrors(0);
  }
  Refresh(statistics, counter, now);
}

// Works only on the figures passed in and tests the interval itself, so a direct call too soon
// after the last one changes nothing.
void tWndVekt2kDiagnostics::Refresh(const CanBusStatistics& statistics, uint32_t portCounter, uint32_t now) {
  const uint32_t elapsed = now - LastRefresh;
  if (elapsed <= kRefreshMs) return;
  auto set = [this](int32_t row, const tString& text) {
    if (tLabel* label = ValueLabel(row)) label->SetCaption(text, false);
  };
  LastRefresh = now;
  // With the bus off only the state and load rows change; the counter rows keep their last
  // figures.
  if (statistics.BusOff != 0) {
    set(kBusState, PhraseText(kBusDownPhrase, Language));
    set(kLoadRow, LoadText(0.0));
    return;
  }
  // Received and transmitted frames both take up bus time, so the load counts their sum.
  const uint32_t total = statistics.ReceivedFrames + statistics.TransmittedFrames;
  // Counters cleared since the last refresh: nothing can be said of this
  // second, so it counts no frames rather than a negative load.
  const uint32_t frames = total >= FrameTotal ? total - FrameTotal : 0;
  // A lower total also becomes the new base, so the load recovers at the following refresh: totals
  // of 1200, 50 and 250 count 0 frames for the second and 200 for the third.
  FrameTotal = total;
  set(kBusState, PhraseText(kBusUpPhrase, Language));
  // These must stay in the order of caption rows 1 to 7, as the loop below writes numbers[row - 1]
  // into each row.
  const uint32_t numbers[] = {statistics.OverrunCount,     statistics.Reserved2, statistics.ReceiveErrors,
                              statistics.TransmitErrors,   portCounter,          statistics.ReceivedFrames,
                              statistics.TransmittedFrames};
  for (int32_t row = 1; row <= 7; ++row) set(row, tString(numbers[row - 1], false));
  set(kLoadRow, LoadText(BusLoadPercent(frames, elapsed)));
}

void tWndVekt2kDiagnostics::Draw() {
  // Before the window's own draw, so new figures appear in this same pass.
  RefreshIfDue();
  tWindow::Draw();
}

// --- the page

tWndNMEA2000Diagnostics::tWndNMEA2000Diagnostics(tWindow* parent)
    : tWndVekt2kDiagnostics(parent, kDiagnosticsId, 200, 80, 400, 320) {}

tString tWndNMEA2000Diagnostics::GetTitle() { return PhraseText(kDiagnosticsTitlePhrase, Language); }

void tWndNMEA2000Diagnostics::CreateControls() {
  tWndVekt2kDiagnostics::CreateControls();
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  tInterfaceGraphics().GetFontMetrics(kListFont, lineHeight, topOffset, pixelSize, outline);
  // Half the width inside the margins, rounded down: an inner width of 381 gives two columns of
  // 190.
  const int32_t column = (Right - X + 1 - 2 * kMargin) / 2;
  int32_t y = Y + kFirstRowOffset + kMargin;
  for (int32_t row = 0; row < kRowCount; ++row, y += lineHeight + kRowGap) {
    tRef<tLabel> caption =
        tRef<tLabel>::New(PackPoint(X + kMargin, y), PackPoint(column, lineHeight), Graphics);
    tRef<tLabel> value =
        tRef<tLabel>::New(PackPoint(X + kMargin + column, y), PackPoint(column, lineHeight), Graphics);
    // Returning here or at the button below leaves ControlCount as it was; it is raised only at
    // the end, once the whole set exists.
    if (!caption || !value) return;
    tString text = PhraseText(kDiagnosticsCaptionPhrases[row], Language);
    text.AppendChar(':');
    caption->SetCaption(text, false);
    value->Alignment = kValueAlignment;
    // Stands until the first refresh: the bus counts as down and the other rows show a dash rather
    // than a figure that was not measured.
    value->SetCaption(row == kBusState ? PhraseText(kBusDownPhrase, Language) : tString("-"), false);
    controls_[2 * row] = tRef<tControl>(caption);
    controls_[2 * row + 1] = tRef<tControl>(value);
  }
  tRef<tButton> close =
      tRef<tButton>::New(PackPoint(Right - kMargin - kButtonWidth, Bottom - kMargin - kButtonHeight),
                         PackPoint(kButtonWidth, kButtonHeight), Graphics);
  if (!close) return;
  close->SetCaption(PhraseText(kClosePhrase, Language), false);
  // Set on the button itself, as the window's Focus stays at -1. The Enter key is handled by the
  // window's OnEnterKey.
  close->SetFocus(true);
  controls_[kCloseButton] = tRef<tControl>(close);
  ControlCount = kLabelCount + 1;
}

void tWndNMEA2000Diagnostics::Draw() {
  tWndVekt2kDiagnostics::Draw();
  const tRef<tControl>& close = controls_[kCloseButton];
  // The button is missing if CreateControls stopped early. Otherwise it is drawn once more, after
  // the window and clipped to its frame, with the graphics state restored afterwards.
  if (!close || !Graphics) return;
  Graphics->SaveState();
  Graphics->SetClipRect(tRect{X, Y, Right, Bottom});
  close->Draw(true);
  Graphics->RestoreState();
}
