// The focus of the open group (cycling and selection) and the rebuild of
// the page catalogue from the stored modes.

#include "diagnostics/PackageTests.h"
#include "groups/GroupManager.h"
#include "groups/MenuServer.h"
#include "groups/ModeServer.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Window.h"

namespace {

// The burn-in pages of mode 1, offered only in burn-in mode.
constexpr int32_t kGroupManagerFocusBurnInMode = 1;
constexpr int32_t kFirstBurnInEntry = 2;
constexpr int32_t kLastBurnInEntry = 3;
// A sort key of -1 keeps a mode or an entry out of the catalogue.
constexpr int16_t kNotListed = -1;

}  // namespace

// Moves the focus to the next focusable window, wrapping past the end. With four windows and the
// focus on 2, the search tries 3, 0, 1 and last 2 itself; from a focus of -1 it begins at 0. An
// empty group skips the loop, so the modulo never divides by zero.
void tGroupManager::CycleFocusedWindow() {
  tScope scope(*this);
  const int16_t focused = GetFocusedWindowIndex();
  int16_t next = -1;
  for (int16_t step = 1; step <= groupCount_ && next < 0; ++step) {
    const int16_t index = int16_t((focused + step) % groupCount_);
    if (group_[index].Focusable) next = index;
  }
  // Coming back to the focused window means no other one can take the focus: the key flutters and
  // nothing is stored or redrawn.
  if (next < 0 || next == focused) {
    KeyFlutter();
    return;
  }
  focusedIndex_.store(next, std::memory_order_relaxed);
  OnOpenFirstGroup();
  BuildFocusedContextMenu();
  int32_t mode = CurrentMode(), entry = CurrentEntry();
  tInterfaceDataStorage().SetModeEntryFocus(mode, entry, next);
  reloadOptions_ = 1;
  RequestRedrawHere(2);
}

void tGroupManager::SelectFocusedWindow() {
  tScope scope(*this);
  selectionFlag_ = kSelectFocusable;
  StartFocusSelection();
}

void tGroupManager::SelectWindowForReprogram(int16_t x, int16_t y) {
  tScope scope(*this);
  // Read before the store below overwrites the focus.
  focusBeforeReprogramming_ = GetFocusedWindowIndex();
  int16_t focus = -1;
  for (int16_t i = 0; i < groupCount_ && focus < 0; ++i)
    if (group_[i].X == x && group_[i].Y == y && group_[i].Reprogrammable) focus = i;
  // With no reprogrammable window at this position the focus becomes -1, which lets
  // StartFocusSelection fall back to the first one that qualifies.
  focusedIndex_.store(focus, std::memory_order_relaxed);
  // Set before the call, which picks its test of the windows by this flag.
  selectionFlag_ = kSelectReprogrammable;
  StartFocusSelection();
}

void tGroupManager::StartFocusSelection() {
  // Every overlay goes but the simulator keys, which keep their order at
  // the bottom of the stack.
  int16_t kept = 0;
  // Compacts in place: with simulator keys at 1 and 3 of four overlays, they move to 0 and 1, and
  // slots 2 and 3 are reset below.
  for (int16_t i = 0; i < overlayCount_; ++i) {
    if (overlays_[i].Group == kGroupSimulatorKeys) {
      if (kept != i) overlays_[kept] = std::move(overlays_[i]);
      ++kept;
    }
  }
  for (int16_t i = kept; i < overlayCount_; ++i) overlays_[i] = tWindowSlot();
  overlayCount_ = kept;

  auto qualifies = [this](const tWindowSlot& slot) {
    return selectionFlag_ == kSelectReprogrammable ? slot.Reprogrammable != 0 : slot.Focusable != 0;
  };
  int32_t qualifying = 0;
  int16_t first = -1;
  for (int16_t i = 0; i < groupCount_; ++i) {
    if (!qualifies(group_[i])) continue;
    if (first < 0) first = i;
    ++qualifying;
  }
  // A focus already set stays, even on a window that does not qualify.
  if (GetFocusedWindowIndex() < 0) focusedIndex_.store(first, std::memory_order_relaxed);
  // Blinking needs a choice of at least two windows; with fewer, only the redraw follows.
  if (qualifying >= 2) {
    focusSelection_ = 1;
    blinkPhase_ = 1;
    // OnTimer restarts this timer at each blink until focusSelection_ is cleared.
    StartTimer(kTimerSelectionBlink, kSelectionBlinkMs);
  }
  RequestRedrawHere(2);
}

void tGroupManager::RebuildGroupCatalogue() {
  // Declared first and so destroyed last, after the catalogue access and the storage.
  tModeServerRebuildScope rebuild;
  tModeServerAccess catalogue;
  tInterfaceDataStorage storage;
  catalogue.Clear();
  int16_t modes = 0;
  storage.GetModeListCount(modes);
  uint8_t burnIn = 0;
  tPackageTests::ReadBurnInMode(burnIn);
  for (int32_t position = 0; position < modes; ++position) {
    int32_t mode = 0;
    if (storage.GetModeListEntry(position, mode) != 0) continue;
    tString name;
    int16_t sortKey = 0;
    uint8_t firstFlag = 0, secondFlag = 0;
    storage.GetMode(mode, name, sortKey, firstFlag, secondFlag);
    // An unlisted mode takes all its entries with it.
    if (sortKey == kNotListed) continue;
    catalogue.AddCategory(mode, name, sortKey, firstFlag, secondFlag);
    int16_t entries = 0;
    storage.GetModeEntryCount(mode, entries);
    for (int32_t index = 0; index < entries; ++index) {
      int32_t entry = 0;
      if (storage.GetModeEntryId(mode, index, entry) != 0) continue;
      tString groupName;
      int16_t groupKey = 0;
      uint8_t unavailable = 0, disabled = 0, third = 0;
      storage.GetModeEntry(mode, entry, groupName, groupKey, unavailable, disabled, third);
      if (mode == kGroupManagerFocusBurnInMode && entry >= kFirstBurnInEntry && entry <= kLastBurnInEntry) {
        // Burn-in mode alone decides for these entries; the stored flags are overwritten either
        // way.
        unavailable = disabled = burnIn ? 0 : 1;
      } else if (disabled) {
        const tCharRef text = groupName.ToUtf8();
        DebugPrint("%s Group is disabled", text.Get());
        // A stored disabled flag is only traced, and the group is added with both flags at 0. One
        // marked unavailable but not disabled keeps its flag.
        unavailable = disabled = 0;
      }
      if (groupKey != kNotListed) catalogue.AddGroup(mode, entry, groupName, groupKey, unavailable, disabled);
    }
  }
}
