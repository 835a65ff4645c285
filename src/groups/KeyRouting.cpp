// The group manager's keys: the key table, the window a command goes to,
// the pairing of the zoom keys, the power key, key repeat, keys held
// together (diagonal keys) and the key timers. Every timing runs through the
// event generator's delayed callbacks, so a test drives it on its own clock.
//
// Runs on the group manager's task under the state's lock (tScope).

#include "diagnostics/PackageTests.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManager.h"
#include "groups/KeyServer.h"
#include "groups/KeyServerMessages.h"
#include "kernel/KernelLock.h"
#include "kernel/Trace.h"
#include "storage/store/Persistant.h"
#include "windows/DefaultMenus.h"
#include "windows/Window.h"

namespace {

struct tKeyTableRow {
  int32_t KeyCode;
  int32_t PressCommand;
  int32_t ReleaseCommand;
};

// Searched from row 0; the all-zero rows never match, since a search for
// code 0 stops at row 0.
constexpr tKeyTableRow kKeyTable[19] = {
    {kKeyUpArrow, 1, 2},
    {kKeyDownArrow, 3, 4},
    {kKeyLeftArrow, 5, 6},
    {kKeyRightArrow, 7, 8},
    {kKeyMenu, 17, 18},
    {kKeyExit, 11, 12},
    {kKeyEnter, 9, 10},
    {kKeyZoomOut, 23, 24},
    {kKeyZoomIn, 21, 22},
    {kKeyPages, 15, 16},
    {kKeyWaypoint, 13, 14},
    {kKeyPower, 27, 28},
    {kKeyAux, 29, 30},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
};
constexpr int32_t kKeyRows = int32_t(sizeof kKeyTable / sizeof kKeyTable[0]);

constexpr int32_t kZoomPairPress = 25;
constexpr int32_t kZoomPairRelease = 26;
constexpr int32_t kPowerHoldMs = 1000;
constexpr int32_t kZoomWaitMs = 300;
constexpr int32_t kFirstRepeatMs = 500;
constexpr int32_t kToolTipMs = 3000;
// The linked sonar panes of a page move together under the arrow keys.
constexpr int32_t kFirstLinkedPane = 1000;
constexpr int32_t kLastLinkedPane = 1011;
constexpr tInt32Pair kPowerWindow{kGroupDialogs, 58};
// Factory-test backlight steps.
constexpr int16_t kBacklightHigh = 10;
constexpr int16_t kBacklightLow = 5;

int32_t FindKeyRow(int32_t code) {
  for (int32_t row = 0; row < kKeyRows; ++row)
    if (kKeyTable[row].KeyCode == code) return row;
  return -1;
}

// Commands the alarm window takes: ENTER, EXIT and PAGES.
bool AlarmTakes(int32_t command) { return (command >= 9 && command <= 12) || command == 15 || command == 16; }

// Commands the simulator-keys window takes: the arrows and EXIT.
bool SimulatorKeysTake(int32_t command) {
  return (command >= 1 && command <= 8) || command == 11 || command == 12;
}

bool IsArrowCommand(int32_t command) { return command >= 1 && command <= 8; }

bool IsLinkedPane(const tWindowSlot& slot) {
  return slot.Group == kGroupPages && slot.WindowId >= kFirstLinkedPane && slot.WindowId <= kLastLinkedPane;
}

}  // namespace

// --- Messages ---------------------------------------------------------------------

void tGroupManager::OnKeyDownMessage(int16_t, int32_t code) {
  tScope scope(*this);
  if (runState_ != kRunning || groupCount_ == 0) return;
  // Acted on only once the mailbox is empty, after every message before it.
  tRef<tMsgKYKeyDown> key = tRef<tMsgKYKeyDown>::New(int16_t(0), code);
  if (key) deferred_.PushBack(tMessageRef(std::move(key)));
}

void tGroupManager::OnKeyUpMessage(int16_t, int32_t code) {
  tScope scope(*this);
  if (runState_ != kRunning) {
    OnExitStandby();
    return;
  }
  if (groupCount_ == 0) return;
  tRef<tMsgKYKeyUp> key = tRef<tMsgKYKeyUp>::New(int16_t(0), code);
  if (key) deferred_.PushBack(tMessageRef(std::move(key)));
}

void tGroupManager::ProcessKeyCommand(int32_t command) {
  tScope scope(*this);
  ExecuteKeyCommand(command);
}

// --- Targets ----------------------------------------------------------------------

tGroupManager::tKeyTarget tGroupManager::FindKeyTarget(int32_t command) const {
  for (int16_t i = int16_t(overlayCount_ - 1); i >= 0; --i) {
    const tWindowSlot& slot = overlays_[i];
    if (!OverlayShown(i)) continue;
    if (slot.Group == kGroupAlarm && !AlarmTakes(command)) continue;
    if (slot.Group != kGroupSimulatorKeys || SimulatorKeysTake(command)) return {true, i};
    break;  // the simulator keys end the search for any other command
  }
  const int16_t focused = GetFocusedWindowIndex();
  return {false, focused < 0 ? int16_t(0) : focused};
}

tWindowSlot* tGroupManager::TargetSlot(const tKeyTarget& target) {
  if (target.Overlay) return target.Index < overlayCount_ ? &overlays_[target.Index] : nullptr;
  return target.Index < groupCount_ ? &group_[target.Index] : nullptr;
}

void tGroupManager::ExecuteKeyPress(int32_t row) {
  const int32_t press = kKeyTable[row].PressCommand;
  const tKeyTarget target = FindKeyTarget(press);
  const tWindowSlot* slot = target.Overlay ? TargetSlot(target) : nullptr;
  pressedOverlay_[row] = {};
  if (slot && slot->WindowExists()) pressedOverlay_[row] = {true, slot->Holder->Key.Sequence};
  ExecuteKeyCommand(press);
}

void tGroupManager::ExecuteKeyRelease(int32_t row) {
  const tPressedOverlay pressedBy = pressedOverlay_[row];
  pressedOverlay_[row] = {};
  // A pop-up that acts on the press (the alarm window) may be gone by the
  // release: the release was its too, and the window now on top never had
  // the press (an alarm's ENTER would untick the menu line below it, its
  // EXIT close the menu).
  if (pressedBy.Set) {
    bool shown = false;
    for (int32_t i = 0; i < overlayCount_ && !shown; ++i)
      shown = overlays_[i].WindowExists() && overlays_[i].Holder->Key.Sequence == pressedBy.Sequence;
    if (!shown) return;
  }
  ExecuteKeyCommand(kKeyTable[row].ReleaseCommand);
}

void tGroupManager::ExecuteKeyCommand(int32_t command) {
  const tKeyTarget target = FindKeyTarget(command);
  tWindowSlot* slot = TargetSlot(target);
  if (!slot) return;
  if (target.Overlay || slot->Group != kGroupPages) {
    SendCommand(*slot, command);
    return;
  }
  if (IsArrowCommand(command) && IsLinkedPane(*slot))
    for (int32_t i = 0; i < groupCount_; ++i)
      if (i != target.Index && IsLinkedPane(group_[i])) SendCommandToSlot(i, command);
  SendCommandToSlot(target.Index, command);
}

// --- Key down ---------------------------------------------------------------------

void tGroupManager::OnKeyDown(int32_t code) {
  if (toolTipShown_) RequestRedrawHere(2);
  toolTipShown_ = 0;
  StopTimer(kTimerToolTip);
  if (KeyTestMode() && groupCount_ != 0) {
    // The key test shows every key as it is: no hold timer (a held POWER
    // must not shut the unit down), no zoom pairing, no diagonal rule.
    KeyBeep();
    const int32_t row = FindKeyRow(code);
    if (row < 0) return;
    keysHeld_[row] = 1;
    keyDown_ = 1;
    ExecuteKeyCommand(kKeyTable[row].PressCommand);
    return;
  }
  if (code == kKeyPower) {
    StartTimer(kTimerPowerHold, kPowerHoldMs);
    ExecuteKeyCommand(kKeyTable[FindKeyRow(kKeyPower)].PressCommand);
  } else if (code == kKeyPages) {
    ClearTraceLines();
  }
  if (groupCount_ == 0) {
    KeyFlutter();
    return;
  }
  KeyBeep();
  bool anyHeld = false;
  for (uint8_t held : keysHeld_) anyHeld = anyHeld || held;
  if (!anyHeld) currentKey_ = code;
  if (KeyTestMode()) {
    DispatchKeyDown(code);
    return;
  }
  if (code == kKeyZoomIn || code == kKeyZoomOut) {
    const bool zoomIn = code == kKeyZoomIn;
    const int32_t other = FindKeyRow(zoomIn ? kKeyZoomOut : kKeyZoomIn);
    if (keysHeld_[other])
      FireZoomPair();
    else
      StartTimer(zoomIn ? kTimerZoomInWait : kTimerZoomOutWait, kZoomWaitMs);
    keysHeld_[FindKeyRow(code)] = 1;
    return;
  }
  DispatchKeyDown(code);
}

void tGroupManager::FireZoomPair() {
  if (CurrentMode() == kFactoryTestMode) {
    // The factory test's way to hand the unit over blank.
    PersistantStore.EraseAll();
    tPackageTests::PrepareShutdown();
  } else {
    ExecuteKeyCommand(kZoomPairPress);
  }
  zoomPairFired_ = 1;
  StopTimer(kTimerZoomInWait);
  StopTimer(kTimerZoomOutWait);
}

void tGroupManager::DispatchKeyDown(int32_t code) {
  const int32_t row = FindKeyRow(code);
  if (row < 0) return;
  keysHeld_[row] = 1;
  const int32_t press = kKeyTable[row].PressCommand;
  tWindowSlot* slot = TargetSlot(FindKeyTarget(press));
  if (!keyDown_ && slot) {
    if (const tKeyRepeatEntry* entry = slot->FindKeyRepeat(code)) {
      StartTimer(kTimerKeyRepeat, kFirstRepeatMs);
      repeatInterval_ = entry->IntervalMs;
    }
  }
  keyDown_ = 1;
  // A key pressed while another is held reaches a window only when the
  // window allows diagonal keys. POWER's press went out in OnKeyDown.
  if (code == kKeyPower) return;
  if ((slot && slot->DiagonalKeys) || code == currentKey_) ExecuteKeyPress(row);
}

// --- Key up -----------------------------------------------------------------------

void tGroupManager::StepFactoryBacklight() {
  tInterfaceGraphics graphics;
  uint8_t on = 0;
  graphics.GetDisplayEnabled(on);
  tDisplaySettings display;
  graphics.LoadDisplaySettings(display);
  if (on && display.Brightness <= 0) {
    graphics.SetDisplayEnabled(0, 1);
    return;
  }
  display.Brightness = !on ? kBacklightHigh : display.Brightness > kBacklightLow ? kBacklightLow : 0;
  graphics.SetDisplayEnabled(1, 1);
  graphics.SaveDisplaySettings(display, 0);
}

void tGroupManager::OnKeyUp(int32_t code) {
  if (KeyTestMode() && groupCount_ != 0) {
    const int32_t row = FindKeyRow(code);
    if (row < 0) return;
    keysHeld_[row] = 0;
    ExecuteKeyCommand(kKeyTable[row].ReleaseCommand);
    bool anyHeld = false;
    for (uint8_t held : keysHeld_) anyHeld = anyHeld || held;
    if (!anyHeld) keyDown_ = 0;
    return;
  }
  if (code == kKeyPower) {
    if (!powerHoldFired_ && screen_.IsSet()) {
      if (CurrentMode() == kFactoryTestMode)
        StepFactoryBacklight();
      else
        OpenOverlayDefault(kPowerWindow, nullptr);
    }
    RequestRedrawHere(2);
    StopTimer(kTimerPowerHold);
    ExecuteKeyCommand(kKeyTable[FindKeyRow(kKeyPower)].ReleaseCommand);
  }
  if (groupCount_ == 0) return;
  const int32_t row = FindKeyRow(code);
  if (row >= 0) {
    keysHeld_[row] = 0;
    const bool zoomInHeld = keysHeld_[FindKeyRow(kKeyZoomIn)];
    const bool zoomOutHeld = keysHeld_[FindKeyRow(kKeyZoomOut)];
    if (zoomPairFired_) {
      if (!zoomInHeld && !zoomOutHeld) {
        ExecuteKeyCommand(kZoomPairRelease);
        zoomPairFired_ = 0;
      }
    } else {
      if (code == kKeyZoomIn) {
        StopTimer(kTimerZoomInWait);
        ExecuteKeyCommand(kKeyTable[row].PressCommand);
      } else if (code == kKeyZoomOut) {
        StopTimer(kTimerZoomOutWait);
        ExecuteKeyCommand(kKeyTable[row].PressCommand);
      }
      if (code != kKeyPower) ExecuteKeyRelease(row);
    }
  }
  for (int32_t held = 0; held < kKeyRows; ++held) {
    if (!keysHeld_[held]) continue;
    currentKey_ = kKeyTable[held].KeyCode;
    const int32_t press = kKeyTable[held].PressCommand;
    const tWindowSlot* slot = TargetSlot(FindKeyTarget(press));
    if (slot && slot->DiagonalKeys) ExecuteKeyCommand(press);
    return;
  }
  keyDown_ = 0;
  StopTimer(kTimerKeyRepeat);
  repeatInterval_ = kFirstRepeatMs;
  if (toolTipsEnabled_) StartTimer(kTimerToolTip, kToolTipMs);
}

void tGroupManager::ClearHeldKeys() {
  for (uint8_t& held : keysHeld_) held = 0;
  for (tPressedOverlay& overlay : pressedOverlay_) overlay = {};
}

// --- Key timers -------------------------------------------------------------------

void tGroupManager::OnRepeatTimer() {
  const int32_t row = FindKeyRow(currentKey_);
  if (row < 0) return;
  // The interval a window asked for for this key, when it has an entry.
  auto repeatsNow = [this](int32_t r, const tWindowSlot* slot) {
    const tKeyRepeatEntry* entry = slot ? slot->FindKeyRepeat(kKeyTable[r].KeyCode) : nullptr;
    return entry && entry->IntervalMs == repeatInterval_;
  };
  bool executed = false;
  const tWindowSlot* target = TargetSlot(FindKeyTarget(kKeyTable[row].PressCommand));
  if (target && target->DiagonalKeys) {
    for (int32_t r = 0; r < kKeyRows; ++r) {
      if (!keysHeld_[r]) continue;
      if (!repeatsNow(r, TargetSlot(FindKeyTarget(kKeyTable[r].PressCommand)))) continue;
      ExecuteKeyCommand(kKeyTable[r].PressCommand);
      executed = true;
    }
  } else if (keysHeld_[row] && repeatsNow(row, target)) {
    ExecuteKeyCommand(kKeyTable[row].PressCommand);
    executed = true;
  }
  if (executed) StartTimer(kTimerKeyRepeat, repeatInterval_);
}

bool tGroupManager::OnKeyTimer(int32_t key) {
  if (key == timerKeys_[kTimerKeyRepeat]) {
    timerKeys_[kTimerKeyRepeat] = -1;
    OnRepeatTimer();
  } else if (key == timerKeys_[kTimerPowerHold]) {
    timerKeys_[kTimerPowerHold] = -1;
    // The next idle step shuts the unit down.
    powerHoldFired_ = 1;
  } else if (key == timerKeys_[kTimerZoomInWait]) {
    timerKeys_[kTimerZoomInWait] = -1;
    DispatchKeyDown(kKeyZoomIn);
  } else if (key == timerKeys_[kTimerZoomOutWait]) {
    timerKeys_[kTimerZoomOutWait] = -1;
    DispatchKeyDown(kKeyZoomOut);
  } else if (key == timerKeys_[kTimerToolTip]) {
    timerKeys_[kTimerToolTip] = -1;
    if (!focusSelection_) {
      toolTipShown_ = 1;
      RequestRedrawHere(2);
    }
  } else {
    return false;
  }
  return true;
}
