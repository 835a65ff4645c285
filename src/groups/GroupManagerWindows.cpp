// The group manager's windows: the open group's tiles from their stored
// layout, the overlay stack with its alarm-on-top rule, the first start's
// windows one at a time, and commands to slots.

#include "graphics/PackageGraphics.h"
#include "groups/GroupManager.h"
#include "groups/GroupWindowFactory.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/DefaultMenus.h"
#include "windows/Window.h"
#include "windows/WindowFactory.h"

namespace {

constexpr tInt32Pair kEmptyWindow{0, 0};
// Dialogs the factory test refuses, and dialogs that open once.
constexpr tInt32Pair kRefusedInFactoryTest[] = {{kGroupDialogs, 11}, {kGroupDialogs, 2057}};
constexpr tInt32Pair kOpenedOnce[] = {{kGroupDialogs, 10}, {kGroupDialogs, 58}, {kGroupDialogs, 60}};
constexpr tInt32Pair kPowerWindow{kGroupDialogs, 58};
constexpr tInt32Pair kSimulatorKeys{kGroupSimulatorKeys, 0};

bool SamePair(const tInt32Pair& a, const tInt32Pair& b) { return a.First == b.First && a.Second == b.Second; }

// The first start's windows in the order it shows them: the language list,
// the start-up wizard and the time settings that the first fix offers.
constexpr tInt32Pair kStartupWindows[] = {{kGroupDialogs, 10}, {kGroupDialogs, 60}, {kGroupDialogs, 2057}};
constexpr int32_t kStartupWindowCount = int32_t(sizeof kStartupWindows / sizeof kStartupWindows[0]);

int32_t StartupRank(int32_t group, int32_t windowId) {
  for (int32_t rank = 0; rank < kStartupWindowCount; ++rank)
    if (kStartupWindows[rank].First == group && kStartupWindows[rank].Second == windowId) return rank;
  return -1;
}

bool IsStartupWindow(const tWindowSlot& slot) { return StartupRank(slot.Group, slot.WindowId) >= 0; }

}  // namespace

// --- Slots ----------------------------------------------------------------------

void tGroupManager::CreateSlotWindow(const tInt32Pair& pair, tShortPair position, tShortPair size,
                                     const tDeviceDataIdent& dataSource, tWindowSlot& slot,
                                     const tRef<tAdditionalWindowCreationParameters>& parameters) {
  if (!screen_.IsSet()) return;
  slot.Width = size.first;
  slot.Height = size.second;
  slot.X = position.first;
  slot.Y = position.second;
  slot.Empty = SamePair(pair, kEmptyWindow) ? 1 : 0;
  slot.DiagonalKeys = 0;
  if (!slot.Empty) {
    slot.Group = pair.First;
    slot.WindowId = pair.Second;
    slot.DataSource = dataSource;
    slot.Visible = 1;
  }
  slot.Parameters = parameters;
  tRef<tWindowHolder> holder = tRef<tWindowHolder>::New();
  if (!holder) return;
  holder->Group = pair.First;
  holder->WindowId = pair.Second;
  // A window the factory cannot make reports nothing: not focusable.
  uint8_t focusable = 0, reprogrammable = 0, fullScreen = 0;
  const int32_t result = tGroupWindowFactory::Current().CreateWindow(
      screen_, pair, position, size, windowLanguage_, dataSource, holder->Key, focusable, reprogrammable,
      fullScreen, parameters);
  holder->CreationFailed = result != 0 ? 1 : 0;
  slot.Focusable = focusable;
  slot.Reprogrammable = reprogrammable;
  slot.FullScreen = fullScreen;
  slot.Holder = holder;
}

void tGroupManager::ClearGroup() {
  // Slots are emptied whole, so no key-repeat entry or byte of an earlier
  // page reaches the next one.
  for (int32_t i = 0; i < groupCount_; ++i) group_[i] = tWindowSlot();
  groupCount_ = 0;
}

void tGroupManager::SendCommand(const tWindowSlot& slot, int32_t command) {
  if (slot.WindowExists()) tGroupWindowFactory::Current().CallWindowMethod(slot.Window(), command, 0, 0);
}

void tGroupManager::OpenOverlayWindow(tWindowSlot& slot) {
  SendCommand(slot, kCommandOpen);
  // A window built at the screen's size may lay itself out smaller as it
  // opens (message boxes, the alarm window): the byte taken before it
  // opened would hide every window under it and leave stale pixels round it.
  uint8_t covers = 0;
  if (slot.WindowExists() && tGroupWindowFactory::Current().WindowCoversScreen(slot.Window(), covers))
    slot.FullScreen = covers;
}

void tGroupManager::SendCommandToSlot(int32_t index, int32_t command) {
  tWindowSlot& slot = group_[index];
  if (slot.WindowExists()) {
    SendCommand(slot, command);
    return;
  }
  CreateSlotWindow(kEmptyWindow, {slot.X, slot.Y}, {slot.Width, slot.Height}, tDeviceDataIdent(), slot,
                   nullptr);
  SendCommand(slot, kCommandOpen);
  SendCommand(slot, command);
  if (index != GetFocusedWindowIndex()) return;
  FocusFirstFocusableSlot(true);
  int32_t mode = CurrentMode(), entry = CurrentEntry();
  tInterfaceDataStorage().SetModeEntryFocus(mode, entry, GetFocusedWindowIndex());
  RequestRedrawHere(2);
}

void tGroupManager::FocusFirstFocusableSlot(bool skipEmpty) {
  int16_t focus = -1;
  for (int16_t i = 0; i < groupCount_ && focus < 0; ++i)
    if (group_[i].Focusable && !(skipEmpty && group_[i].Empty)) focus = i;
  focusedIndex_.store(focus, std::memory_order_relaxed);
}

tWindowSlot* tGroupManager::FindWindowSlot(const tInt32Pair& pair) {
  for (int32_t i = 0; i < groupCount_; ++i)
    if (group_[i].Holds(pair)) return &group_[i];
  const int16_t overlay = FindTopOverlay(pair);
  return overlay >= 0 ? &overlays_[overlay] : nullptr;
}

// --- Groups ---------------------------------------------------------------------

void tGroupManager::OpenGroupFromLayout(int32_t mode, int32_t entry, uint8_t parameter) {
  tScope scope(*this);
  SetPaletteColours();
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetModeEntryWindowCount(mode, entry, count);
  if (count <= 0) {
    // Storing the defaults anew forgets which page is the current one; when
    // the entry is empty even then, the page on the screen stays current.
    int32_t shownMode = 0, shownEntry = 0;
    const bool shown =
        storage.GetCurrentMode(shownMode) == 0 && storage.GetModeCurrentEntry(shownMode, shownEntry) == 0;
    tGroupWindowFactory::Current().StoreDefaultMenus(true);
    storage.GetModeEntryWindowCount(mode, entry, count);
    if (count <= 0) {
      if (shown) {
        storage.SetCurrentMode(shownMode);
        storage.SetModeCurrentEntry(shownMode, shownEntry);
      }
      return;
    }
  }
  currentMode_.store(mode, std::memory_order_relaxed);
  currentEntry_.store(entry, std::memory_order_relaxed);
  tInterfaceGroupManager::SetCurrentPage(mode, entry);
  storage.SetCurrentMode(mode);
  storage.SetModeCurrentEntry(mode, entry);
  if (count > kGroupSlotCount) count = kGroupSlotCount;
  ClearGroup();
  for (int32_t n = 0; n < count; ++n) {
    tInt32Pair pair;
    tShortPair position, size;
    tDeviceDataIdent dataSource;
    if (storage.GetModeEntryWindow(mode, entry, n, pair, position, size, dataSource) != 0) continue;
    tRef<tAdditionalWindowCreationParameters> parameters(
        tRef<tFlutterSpecifiedAdditionalWindowParameters>::New(parameter));
    CreateSlotWindow(pair, position, size, dataSource, group_[groupCount_], parameters);
    ++groupCount_;
  }
  // The stored focus when it names a focusable slot, else the first
  // focusable one, which becomes the stored focus.
  int16_t stored = -1;
  if (storage.GetModeEntryFocus(mode, entry, stored) == 0 && stored >= 0 && stored < groupCount_ &&
      group_[stored].Focusable) {
    focusedIndex_.store(stored, std::memory_order_relaxed);
  } else {
    FocusFirstFocusableSlot(false);
    if (GetFocusedWindowIndex() >= 0) storage.SetModeEntryFocus(mode, entry, GetFocusedWindowIndex());
  }
  DebugPrint("GroupManager: page %d/%d opened with %d windows\n", int(mode), int(entry), int(groupCount_));
  OpenGroupWindows();
  OnOpenFirstGroup();
  if (groupCount_ > 0) BuildFocusedContextMenu();
  RequestRedrawHere(2);
}

void tGroupManager::OpenGroupWindows() {
  for (int32_t i = 0; i < groupCount_; ++i) {
    tWindowSlot& slot = group_[i];
    if (!slot.WindowExists())
      CreateSlotWindow(kEmptyWindow, {slot.X, slot.Y}, {slot.Width, slot.Height}, tDeviceDataIdent(), slot,
                       nullptr);
    SendCommand(slot, kCommandOpen);
  }
}

void tGroupManager::BuildFocusedContextMenu() {
  tMenuServer::ClearEntries();
  const int16_t focused = GetFocusedWindowIndex();
  SendCommandToSlot(focused < 0 ? 0 : focused, kCommandContextMenu);
}

void tGroupManager::SendBuildContextMenuWindowCommand() {
  tScope scope(*this);
  OnOpenFirstGroup();
  if (groupCount_ > 0) BuildFocusedContextMenu();
}

int32_t tGroupManager::CountActiveWindows() {
  tLockScope lock(lock_);
  int32_t count = 0;
  for (int32_t i = 0; i < groupCount_; ++i) count += group_[i].Focusable ? 1 : 0;
  return count;
}

// --- Overlays -------------------------------------------------------------------

int16_t tGroupManager::FindTopOverlay(const tInt32Pair& pair) const {
  for (int16_t i = int16_t(overlayCount_ - 1); i >= 0; --i)
    if (overlays_[i].Holds(pair)) return i;
  return -1;
}

bool tGroupManager::RefusedInFactoryTest(const tInt32Pair& pair) const {
  if (CurrentMode() != kFactoryTestMode) return false;
  for (const tInt32Pair& refused : kRefusedInFactoryTest)
    if (SamePair(pair, refused)) return true;
  return false;
}

int16_t tGroupManager::MakeOverlayRoom(int32_t group, bool switchDisplay, tWindowSlot& replaced) {
  const int16_t top = int16_t(overlayCount_ - 1);
  if (top >= 0 && overlays_[top].Group == kGroupAlarm) {
    // The alarm keeps the top: a new alarm takes its place, anything else
    // goes below it.
    if (group == kGroupAlarm) {
      replaced = std::move(overlays_[top]);
      overlays_[top] = tWindowSlot();
      return top;
    }
    overlays_[top + 1] = std::move(overlays_[top]);
    overlays_[top] = tWindowSlot();
    ++overlayCount_;
    return top;
  }
  if (group == kGroupAlarm && switchDisplay && CurrentMode() == kFactoryTestMode && screen_.IsSet()) {
    tInterfaceGraphics graphics;
    graphics.GetDisplayEnabled(displayStateBeforeAlarm_);
    graphics.SetDisplayEnabled(1, 1);
  }
  overlays_[overlayCount_] = tWindowSlot();
  return overlayCount_++;
}

bool tGroupManager::SettleOverlay(int16_t index, tWindowSlot& replaced) {
  if (overlays_[index].WindowExists()) {
    // Released once the stack holds the new alarm, as a removed overlay is.
    replaced.Holder.Clear();
    return true;
  }
  if (replaced.Group != kGroupAlarm) {
    RemoveOverlay(index);
    return false;
  }
  // An alarm that could not be made leaves the one on show in place.
  tWindowSlot failed = std::move(overlays_[index]);
  overlays_[index] = std::move(replaced);
  failed.Holder.Clear();
  return false;
}

void tGroupManager::RemoveOverlay(int32_t index) {
  if (index < 0 || index >= overlayCount_) return;
  tWindowSlot removed = std::move(overlays_[index]);
  for (int32_t i = index + 1; i < overlayCount_; ++i) overlays_[i - 1] = std::move(overlays_[i]);
  --overlayCount_;
  overlays_[overlayCount_] = tWindowSlot();
  // The holder goes last, once the stack is whole again: its window may
  // deactivate itself as it goes.
  removed.Holder.Clear();
}

void tGroupManager::RestoreDisplayAfterAlarm(const tWindowSlot& slot) {
  if (slot.Group != kGroupAlarm || CurrentMode() != kFactoryTestMode || !screen_.IsSet()) return;
  tInterfaceGraphics().SetDisplayEnabled(displayStateBeforeAlarm_, 1);
}

void tGroupManager::OpenOverlayDefault(const tInt32Pair& pair,
                                       const tRef<tAdditionalWindowCreationParameters>& parameters) {
  OpenOverlay(pair, tDeviceDataIdent(), parameters);
}

void tGroupManager::OpenOverlay(const tInt32Pair& pair, const tDeviceDataIdent& dataSource,
                                const tRef<tAdditionalWindowCreationParameters>& parameters) {
  tScope scope(*this);
  if (RefusedInFactoryTest(pair)) return;
  for (const tInt32Pair& once : kOpenedOnce)
    if (SamePair(pair, once) && FindTopOverlay(pair) >= 0) return;
  if (HoldStartupWindow(pair)) return;
  if (overlayCount_ < kOverlaySlotCount) {
    tWindowSlot replaced;
    const int16_t index = MakeOverlayRoom(pair.First, true, replaced);
    tWindowSlot& slot = overlays_[index];
    CreateSlotWindow(pair, {0, 0}, {int16_t(kScreenWidth), int16_t(kScreenHeight)}, dataSource, slot,
                     parameters);
    if (slot.WindowExists()) OpenOverlayWindow(slot);
    SettleOverlay(index, replaced);
  }
  RequestRedrawHere(2);
}

void tGroupManager::AddOverlay(const tInt32Pair& pair, const tWindowKey& key, uint8_t fullScreen) {
  tScope scope(*this);
  if (overlayCount_ >= kOverlaySlotCount) {
    DebugPrint("Too many overlaid windows");
    RequestRedrawHere(2);
    return;
  }
  tWindowSlot replaced;
  const int16_t index = MakeOverlayRoom(pair.First, false, replaced);
  tWindowSlot& slot = overlays_[index];
  tRef<tWindowHolder> holder = tRef<tWindowHolder>::New();
  if (holder) {
    holder->Key = key;
    holder->Group = pair.First;
    holder->WindowId = pair.Second;
  }
  slot.Holder = holder;
  slot.Width = int16_t(kScreenWidth);
  slot.Height = int16_t(kScreenHeight);
  slot.Group = pair.First;
  slot.WindowId = pair.Second;
  slot.FullScreen = fullScreen;
  slot.Visible = 1;
  if (slot.WindowExists()) OpenOverlayWindow(slot);
  SettleOverlay(index, replaced);
  RequestRedrawHere(2);
}

int32_t tGroupManager::AddBuiltWindow(const tRef<tWindow>& window, bool hidden) {
  if (!window) return kWindowRefused;
  tScope scope(*this);
  const tInt32Pair pair = window->ResourceId;
  if (RefusedInFactoryTest(pair)) return kWindowRefused;
  if (SamePair(pair, kPowerWindow) && FindTopOverlay(pair) >= 0) return kWindowRefused;
  if (overlayCount_ >= kOverlaySlotCount) return kWindowRefused;
  // Registered before the stack changes, so that a refusal leaves the
  // stack as it was.
  tRef<tWindowHolder> holder = tRef<tWindowHolder>::New();
  if (!holder) return kWindowRefused;
  if (tGroupWindowFactory::Current().ShowCreatedWindow(window, holder->Key) != 0) {
    window->InterestCount = 0;
    return kWindowRefused;
  }
  holder->Group = pair.First;
  holder->WindowId = pair.Second;
  tWindowSlot replaced;
  const int16_t index = MakeOverlayRoom(pair.First, true, replaced);
  tWindowSlot& slot = overlays_[index];
  slot.Holder = holder;
  slot.X = window->X;
  slot.Y = window->Y;
  slot.Width = int16_t(window->Right - window->X + 1);
  slot.Height = int16_t(window->Bottom - window->Y + 1);
  slot.Group = pair.First;
  slot.WindowId = pair.Second;
  slot.Focusable = window->Focusable;
  slot.Reprogrammable = window->SecondFlag;
  slot.FullScreen = window->CoversScreen;
  slot.KeepHidden = hidden ? 1 : 0;
  slot.Visible = hidden ? 0 : 1;
  OpenOverlayWindow(slot);
  return SettleOverlay(index, replaced) ? kWindowTaken : kWindowRefused;
}

void tGroupManager::OnCloseWindow(const tInt32Pair& pair) {
  tScope scope(*this);
  const int16_t index = FindTopOverlay(pair);
  if (index < 0) return;
  RestoreDisplayAfterAlarm(overlays_[index]);
  RemoveOverlay(index);
  RequestRedrawHere(2);
}

void tGroupManager::OnCloseAllWindows() {
  tScope scope(*this);
  while (overlayCount_ > 0) {
    --overlayCount_;
    RestoreDisplayAfterAlarm(overlays_[overlayCount_]);
    tWindowSlot removed = std::move(overlays_[overlayCount_]);
    overlays_[overlayCount_] = tWindowSlot();
  }
}

void tGroupManager::ShowSimulatorKeysWhileSimulating() {
  tScope scope(*this);
  if (!screen_.IsSet() || groupCount_ == 0) return;
  // A simulator that a sonar log's replay feeds goes where the log says:
  // keys would not steer it, and the window would only cover the page's
  // corner (the top of a sonar page's depth scale).
  const bool shown = FindTopOverlay(kSimulatorKeys) >= 0;
  if (simulatorSteered_ && !shown)
    OpenOverlayDefault(kSimulatorKeys, nullptr);
  else if (!simulatorSteered_ && shown)
    OnCloseWindow(kSimulatorKeys);
}

void tGroupManager::SetWindowVisible(const tInt32Pair& pair, uint8_t visible) {
  tScope scope(*this);
  const int16_t index = FindTopOverlay(pair);
  if (index >= 0) overlays_[index].Visible = visible;
  RequestRedrawHere(2);
}

void tGroupManager::SetAllWindowsVisible(uint8_t visible) {
  tScope scope(*this);
  for (int32_t i = 0; i < overlayCount_; ++i)
    if (!overlays_[i].KeepHidden) overlays_[i].Visible = visible;
  RequestRedrawHere(2);
}

// --- The first start's windows -------------------------------------------------
//
// One at a time: the language list, the start-up wizard and the time
// settings come on screen in that order, each once the one before it has
// closed, and none of them shows behind an alarm. A request that comes while
// another of them is up (the first fix usually comes while the language list
// is still open) waits here and is opened by the idle step, so that a window
// that closes and asks for the next one (the language list, the wizard) has
// both requests handled first.

bool tGroupManager::StartupWindowOnStack() const {
  for (int32_t i = 0; i < overlayCount_; ++i)
    if (IsStartupWindow(overlays_[i])) return true;
  return false;
}

bool tGroupManager::HoldStartupWindow(const tInt32Pair& pair) {
  const int32_t rank = StartupRank(pair.First, pair.Second);
  if (rank < 0) return false;
  // Before the first page there is no screen to open it on.
  if (screen_.IsSet() && !StartupWindowOnStack()) return false;
  heldStartup_ = uint8_t(heldStartup_ | 1u << rank);
  return true;
}

void tGroupManager::OpenHeldStartupWindow() {
  if (heldStartup_ == 0 || !screen_.IsSet() || StartupWindowOnStack()) return;
  for (int32_t rank = 0; rank < kStartupWindowCount; ++rank)
    if (heldStartup_ & 1u << rank) {
      heldStartup_ = uint8_t(heldStartup_ & ~(1u << rank));
      OpenOverlayDefault(kStartupWindows[rank], nullptr);
      return;
    }
}

// The alarm keeps the top of the stack, so a window below the top is behind
// it when the top is an alarm. A first-start window there waits, and so
// does what it opened above itself (the wizard's question, a menu).
bool tGroupManager::WaitsBehindAlarm(int32_t index) const {
  const int32_t top = overlayCount_ - 1;
  if (index < 0 || index >= top || overlays_[top].Group != kGroupAlarm) return false;
  for (int32_t i = 0; i <= index; ++i)
    if (IsStartupWindow(overlays_[i])) return true;
  return false;
}

bool tGroupManager::OverlayShown(int32_t index) const {
  return overlays_[index].Visible && !WaitsBehindAlarm(index);
}

// --- Per-window key settings -----------------------------------------------------------

void tGroupManager::SetKeyRepeat(const tInt32Pair& pair, int32_t keyCode, uint8_t on, int32_t intervalMs) {
  tScope scope(*this);
  if (tWindowSlot* slot = FindWindowSlot(pair)) slot->SetKeyRepeat(keyCode, on != 0, intervalMs);
}

void tGroupManager::AllowDiagonalKeys(const tInt32Pair& pair, uint8_t allow) {
  tScope scope(*this);
  if (tWindowSlot* slot = FindWindowSlot(pair)) slot->DiagonalKeys = allow;
}
