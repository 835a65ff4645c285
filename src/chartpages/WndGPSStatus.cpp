// The GPS status page's life, keys and actions; its drawing is in
// GPSStatusDrawing.cpp.

#include "chartpages/WndGPSStatus.h"

#include <algorithm>

#include "chartpages/GPSPageValues.h"
#include "events/PackageEventGenerator.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "groups/SettingsActions.h"
#include "kernel/Phrase.h"
#include "kernel/Trace.h"
#include "n2k/pages/WndPickDataSources.h"
#include "windows/Button.h"
#include "windows/Label.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kEvents[] = {1, 13, 12};
constexpr int32_t kSignals[] = {kSignalGpsPowerMode};

constexpr int32_t kTitlePhrase = 1396;
constexpr int32_t kClosePhrase = 1397;
constexpr int32_t kTimePhrase = 1100;
constexpr int32_t kSourcePhrase = 971;
constexpr int32_t kPowerSavingPhrase = 1121;
constexpr int32_t kPositionPhrase = 1014;

constexpr int32_t kControlFont = 7;
constexpr int32_t kFrameFont = 15;
constexpr int16_t kMargin = 5;
constexpr int16_t kButtonWidth = 100;
constexpr int16_t kButtonHeight = 32;
// A button's width is its caption's and this much more.
constexpr int16_t kCaptionPadding = 8;

constexpr tInt32Pair kSatelliteList{kGroupDialogs, 2017};
constexpr tInt32Pair kInitialiseWindow{kGroupDialogs, 2018};

// The menu rows {caption, help, kind, action}: kind 2 is a check line.
constexpr tPopupMenuItem kMenuRows[3] = {
    {kSourcePhrase, 1287, 0, 0, tWndGPSStatus::kActionPickSource, 0},
    {kPowerSavingPhrase, 55, 2, 0, tWndGPSStatus::kActionTogglePowerSaving, 0},
    {kTimePhrase, 894, 0, 0, tWndGPSStatus::kActionTimeSettings, 0},
};

// Navigation {up, down, left, right}: the bottom row cycles with LEFT and
// RIGHT; UP and DOWN keep the focus, the frames point at themselves.
constexpr int16_t kNavigation[tWndGPSStatus::kControlCount][4] = {
    {0, 0, 4, 5}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 6, 0}, {5, 5, 0, 6}, {6, 6, 5, 4},
};

}  // namespace

// Both bounds belong to the range: 120 and 138 answer true, 119 and 139 false.
bool IsAugmentationPrn(int16_t prn) { return prn >= 120 && prn <= 138; }

// PositionFormat.Kind starts at -1 as a placeholder; OnOptionsChanged replaces the whole format
// once the language can be used.
tWndGPSStatus::tWndGPSStatus(const tWindowCreationRecord& record) : tWindow(record) {
  Focusable = 1;
  PositionFormat.Kind = -1;
  LoadUnitOptions(Units);
  LoadDateTimeOptions(TimeStyle, DateOrder);
  InterestList = kEvents;
  InterestCount = int16_t(std::size(kEvents));
  // The full-screen page sets its own bounds. Right and Bottom are inclusive, so 0..799 by 0..479
  // is 800 by 480 pixels. A pane keeps the bounds it was created with.
  if (!IsPane()) {
    X = 0;
    Y = 0;
    Right = 799;
    Bottom = 479;
  }
  // HasDevice guards the uses of Device below: without a listed device the power mode is still
  // stored, but no receiver is addressed and no signal is accepted.
  HasDevice = FindSelectedGpsDevice(Device);
}

// Signals are unsubscribed first, so that none is delivered while the page is taken apart.
// Controls points into the member array controls_, which is gone before the base destructor runs,
// so the pointer and the count are cleared here.
tWndGPSStatus::~tWndGPSStatus() {
  Signals.Unsubscribe();
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndGPSStatus::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSStatus>::New(record));
}

tString tWndGPSStatus::PhraseText(int32_t id) const { return tString(GetPhrase(id, Language)); }

// Answers null while the slot holds no check box, for example before CreateControls or when making
// the box failed, so callers test the result.
tCheckBox* tWndGPSStatus::PowerSavingBox() const {
  return dynamic_cast<tCheckBox*>(controls_[kPowerSavingBox].Get());
}

// Lays the bottom row out from right to left: each button's left edge fixes where the next one
// ends, and the check box takes the width that remains. The frames are made hidden, since their
// places are known only when drawing.
void tWndGPSStatus::CreateControls() {
  const int16_t w = Width, h = Height;
  // With Y 0 and a height of 480 the row starts at 443; buttons 32 high end at 474, which leaves
  // kMargin (5) rows below them.
  const int16_t y = int16_t(Y + h - 37);
  // Makes one button whose last column is right and answers its left edge. A width of 0 asks for
  // the caption's measured width plus the padding. The edge is returned even when the button could
  // not be made, so the neighbours keep their places.
  auto button = [&](int16_t index, int32_t phrase, int16_t right, int16_t width) {
    const tString caption = PhraseText(phrase);
    if (width == 0) {
      tShortPair size;
      tInterfaceGraphics().GetTextWidth(kControlFont, caption, false, size);
      width = int16_t(size.first + kCaptionPadding);
    }
    // The right edge is inclusive, hence the + 1: right 794 and width 100 give x 695, covering
    // 695..794.
    const int16_t x = int16_t(right - width + 1);
    tRef<tButton> made = tRef<tButton>::New(PackPoint(x, y), PackPoint(width, kButtonHeight), Graphics);
    if (made) {
      made->SetFont(kControlFont);
      made->SetCaption(caption, false);
    }
    controls_[index] = tRef<tControl>(made);
    return x;
  };
  const int16_t x0 =
      button(kCloseButton, kClosePhrase, int16_t(X + w - 105 + kButtonWidth - 1), kButtonWidth);
  const int16_t x4 = button(kTimeButton, kTimePhrase, int16_t(x0 - kMargin), 0);
  const int16_t x6 = button(kSourceButton, kSourcePhrase, int16_t(x4 - kMargin), 0);

  // The box starts 5 columns inside the window and ends at x6 - 6, so 5 columns stay free before
  // the source button.
  tRef<tCheckBox> box =
      tRef<tCheckBox>::New(PackPoint(X + kMargin, y), PackPoint(x6 - X - 10, kButtonHeight), Graphics);
  if (box) {
    box->SetFont(kControlFont);
    box->SetCaption(PhraseText(kPowerSavingPhrase), false);
    box->BoxAtLeft = 1;
    controls_[kPowerSavingBox] = tRef<tControl>(box);
  }
  // A phrase of 0 makes a frame without a caption; here that is the time frame, which is also the
  // heavy one.
  const int32_t framePhrases[3] = {kTitlePhrase, kPositionPhrase, 0};
  for (int16_t i = 0; i < 3; ++i) {
    // Placed at each draw; made at the window's size so that the caption
    // is measured.
    tRef<tFrame> frame = tRef<tFrame>::New(PackPoint(X, Y), PackPoint(w, h), Graphics);
    if (!frame) continue;
    frame->SetFont(kFrameFont);
    if (framePhrases[i] != 0) frame->SetCaption(PhraseText(framePhrases[i]), false);
    frame->Heavy = i == 2 ? 1 : 0;
    frame->SetVisible(false);
    // Relies on the fix, position and time frames having consecutive indices in eControl, in the
    // order of framePhrases.
    controls_[kFixFrame + i] = tRef<tControl>(frame);
  }
  for (int16_t i = 0; i < kControlCount; ++i)
    std::copy(std::begin(kNavigation[i]), std::end(kNavigation[i]), navigation_[i]);
  Controls = controls_;
  ControlCount = kControlCount;
  Navigation = navigation_;
  Signals.Subscribe(kSignals, int16_t(std::size(kSignals)));
}

void tWndGPSStatus::OnOpen() {
  Title = PhraseText(kTitlePhrase);
  ShowSignalValues = 0;
}

// Reloads what the page caches from the settings, so that later draws format positions, units and
// times by the current choice.
void tWndGPSStatus::OnOptionsChanged() {
  SourceFlag = tPackageGPS().GetSourceFlag();
  LoadUnitOptions(Units);
  LoadDateTimeOptions(TimeStyle, DateOrder);
  PositionFormat = MakePositionFormat(Language);
}

// --- Keys -------------------------------------------------------------------

void tWndGPSStatus::OnUpKey(bool pressed) {
  tWindow::OnUpKey(pressed);
  if (!pressed) return;
  // The counter stops at 3 instead of running on, so it cannot wrap round to 0. Presses one and
  // two return below; the third and every later one open the window.
  if (UpPresses < kHiddenKeyCount) ++UpPresses;
  if (UpPresses < kHiddenKeyCount) return;
  // The window opening over the page takes the keys from here on, so the
  // press's release is given to the focus handling now.
  tWindow::OnUpKey(false);
  tInterfaceGroupManager().OpenWindow(kInitialiseWindow);
}

void tWndGPSStatus::OnDownKey(bool pressed) {
  tWindow::OnDownKey(pressed);
  if (pressed) return;
  // Counting releases means the base class has already handled both halves of the key press when
  // the list opens, so no extra release has to be passed on as in OnUpKey.
  if (DownReleases < kHiddenKeyCount) ++DownReleases;
  if (DownReleases < kHiddenKeyCount) return;
  ShowSignalValues = 1;
  tInterfaceGroupManager().OpenWindow(kSatelliteList);
}

// A pane cannot be closed with this key and only flutters on the press. The full-screen page
// closes on the release, so it receives both halves of the key press.
void tWndGPSStatus::OnExitKey(bool pressed) {
  if (IsPane()) {
    if (pressed) FlutterKey();
    return;
  }
  if (!pressed) Close();
}

// --- Menu, buttons and the check box -------------------------------------------

void tWndGPSStatus::ShowContextMenu() {
  std::copy(std::begin(kMenuRows), std::end(kMenuRows), Menu);
  ShowMenu(Menu, int32_t(std::size(Menu)), 0);
}

// The item is a row number, and the action is looked up in Menu, the copy ShowContextMenu filled.
// Reordering the rows therefore needs no change here.
void tWndGPSStatus::OnMenuCommand(int32_t item, int32_t) {
  if (item < 0 || item >= int32_t(std::size(Menu))) return;
  switch (Menu[item].Value) {
    case kActionPickSource: OpenSourcePicker(); break;
    case kActionTogglePowerSaving: TogglePowerMode(); break;
    case kActionTimeSettings: OpenTimeSettings(); break;
    case kActionClose: Close(); break;
    default: break;
  }
}

// Here the index is a menu row, not one of eControl. Only the power-saving row is a check line;
// its box is given the receiver's state. A control that is no check box casts to null, which
// SetBoxFromDevice ignores.
void tWndGPSStatus::OnButtonPressed(tRef<tControl> control, int32_t index) {
  if (index < 0 || index >= int32_t(std::size(Menu)) || Menu[index].Value != kActionTogglePowerSaving) return;
  SetBoxFromDevice(dynamic_cast<tCheckBox*>(control.Get()));
}

void tWndGPSStatus::OnControlChanged(int32_t index) {
  if (index == kPowerSavingBox) TogglePowerMode();
}

// The check box is absent from this switch because its changes arrive through OnControlChanged.
void tWndGPSStatus::OnControlSelected(int32_t index) {
  switch (index) {
    case kCloseButton: Close(); break;
    case kTimeButton: OpenTimeSettings(); break;
    case kSourceButton: OpenSourcePicker(); break;
    default: break;
  }
}

// The menus are closed before the picker opens, since the picker can be started from a menu row.
void tWndGPSStatus::OpenSourcePicker() {
  tMenuServer::CloseAllMenus();
  NewChildWindow<tWndPickDataSources>(this, uint8_t(1), uint8_t(0));
}

void tWndGPSStatus::OpenTimeSettings() {
  // A missing fix is only traced; the time settings open either way.
  if (!tPackageEventGenerator().IsPositionFixValid()) DebugPrint("NotLocked");
  ::OpenTimeSettings(this, Language);
}

// Shared by the menu row and the page's check box. The stored options change first, then the other
// windows are told, then the receiver, and last the page's own tick is set to match.
void tWndGPSStatus::TogglePowerMode() {
  // Options 68 and 81 flip together, committed.
  TogglePowerSaving();
  // The new state is read back instead of being worked out here, so the receiver and the tick both
  // get what was stored.
  bool on = false;
  tPackageGPS().ReadOption68(on);
  tInterfaceGroupManager().OptionsChanged();
  if (HasDevice)
    if (tGpsCommonProxy* proxy = GetGpsProxy(&Device)) proxy->SetReceiverFlag(&Device, on);
  if (tCheckBox* box = PowerSavingBox()) box->Ticked = on ? 1 : 0;
}

// Without a device or its proxy the box is shown unticked. The flag is read before the request
// goes out, so the tick shows what the proxy answers at this moment.
void tWndGPSStatus::SetBoxFromDevice(tCheckBox* box) {
  if (!box) return;
  bool on = false;
  if (HasDevice)
    if (tGpsCommonProxy* proxy = GetGpsProxy(&Device)) {
      on = proxy->GetReceiverFlag(&Device);
      proxy->RequestReceiverSettings(&Device);
    }
  box->Ticked = on ? 1 : 0;
  box->SetVisible(true);
}

// Empties the inbox in order, so when several power mode signals wait, the last one decides the
// tick.
void tWndGPSStatus::TakeSignals() {
  tVekt2kSignalMessage signal;
  while (Signals.Take(signal)) {
    // Both halves of the sender's name must match, because another receiver on the network can
    // send the same signal.
    if (!HasDevice || signal.Id != kSignalGpsPowerMode || signal.Sender.Low != Device.Name.Low ||
        signal.Sender.High != Device.Name.High)
      continue;
    // Reading byte n needs a size of at least n + 1, so a shorter signal is dropped without
    // touching the tick.
    if (signal.Size <= kGpsPowerModeByte) continue;
    if (tCheckBox* box = PowerSavingBox()) box->Ticked = signal.Data[kGpsPowerModeByte] == 1 ? 1 : 0;
  }
}
