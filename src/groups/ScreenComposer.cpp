// The group manager's composition of the screen: which windows draw and
// with which paint command, the indications drawn over them (battery
// warning, simulator banner, standby and shutdown screen, debug ring,
// system status box), and the present of the finished canvas.
//
// Runs on the group manager's task under the state's lock (tScope); a
// window draws into the screen canvas on this thread when given its paint
// command.

#include <cstdio>

#include "device/ScreenPresent.h"
#include "diagnostics/PackageTests.h"
#include "events/PackageEventGenerator.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "groups/GroupManager.h"
#include "groups/GroupWindowFactory.h"
#include "kernel/Arena.h"
#include "kernel/KernelLock.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "storage/flash/PackageFlash.h"
#include "windows/Progress.h"
#include "windows/Window.h"

namespace {

constexpr tRect kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// Text flags of the drawing interface.
enum eComposerTextFlag : uint32_t {
  kCentreX = 0x1,
  kCentreY = 0x2,
  kAlignRight = 0x40,
  kAlignBottom = 0x80,
  kOutline = 0x400,
};

// The drawing interface's colour slots.
constexpr int32_t kSlotDrawing = 0;
constexpr int32_t kSlotOutline = 2;

// Box styles.
constexpr int32_t kBoxFill = 0;
constexpr int32_t kBoxBevel = 4;
constexpr int32_t kBoxBanner = 37;

// The window drawn after the focused one on its page.
constexpr tInt32Pair kDeferredWindow{kGroupPages, 3008};

// Fonts.
constexpr int32_t kBatteryFont = 13;
constexpr int32_t kBannerFont = 7;
constexpr int32_t kStandbyFont = 9;
constexpr int32_t kDebugFont = 13;
constexpr int32_t kStatusFont = 14;
constexpr int32_t kStatusCaptionFont = 3;

// Phrases.
constexpr int32_t kSimulatorBannerPhrase = 1398;
constexpr int32_t kDemoBannerPhrase = 1536;
constexpr int32_t kShutdownTitlePhrase = 1721;
constexpr int32_t kShutdownTextPhrase = 1720;

// The simulator banner shows for 3 s out of every 20.
constexpr uint32_t kBannerShownMs = 3000;
constexpr uint32_t kBannerHiddenMs = 17000;

// The debug ring: two columns of 34 lines, 11 pixels apart.
constexpr int32_t kDebugColumnLines = 34;
constexpr int32_t kDebugLineHeight = 11;

}  // namespace

// --- Composition -----------------------------------------------------------------------

void tGroupManager::Compose() {
  lastComposition_ = GetMilliseconds();
  if (!graphics_) return;
  ++compositions_;
  if (reloadOptions_) {
    LoadOptions();
    SetPaletteColours();
    ReloadAllWindows();
    reloadOptions_ = 0;
  }
  // A new frame covers the card-access image; the next card read shows it
  // again.
  tInterfaceFlash().ClearCardImageShown();
  DrawPass();
  DrawBattery();
  if (runState_ == kRunning) {
    if (simulating_) DrawBanner();
  } else {
    DrawStandbyScreen();
  }
  if (DebugOptions[0].load(std::memory_order_relaxed) || DebugOptions[3].load(std::memory_order_relaxed))
    DrawDebugRing();
  composedBattery_ = BatteryIndication();
  composedRunState_ = runState_;
  composedSimulating_ = simulating_;
  const uint32_t shownBefore = ShownFrameCount();
  graphics_->Present();
  // Only a frame a window shows counts: one presented before the shell made
  // its screen is asked for again when it does.
  if (!firstPresented_ && groupCount_ > 0 && ShownFrameCount() != shownBefore) {
    firstPresented_ = 1;
    DebugPrint("GroupManager: first page presented at %u ms\n", unsigned(GetMilliseconds()));
  }
  redrawLevel_ = 0;
  redrawPending_ = 0;
  coalescing_ = 0;
  timerKeys_[kTimerRedraw] = -1;
}

bool tGroupManager::ScreenChangedSinceComposition() const {
  if (redrawPending_ || allDirty_ || reloadOptions_ || statusBar_) return true;
  for (int32_t i = 0; i < groupCount_; ++i)
    if (group_[i].Dirty) return true;
  for (int32_t i = 0; i < overlayCount_; ++i)
    if (OverlayShown(i) && overlays_[i].Dirty) return true;
  if (runState_ != composedRunState_ || simulating_ != composedSimulating_) return true;
  if (runState_ == kRunning && simulating_ && BannerChangeDue(GetMilliseconds())) return true;
  if (BatteryIndication() != composedBattery_) return true;
  // The debug ring shows the newest trace lines.
  return DebugOptions[0].load(std::memory_order_relaxed) || DebugOptions[3].load(std::memory_order_relaxed);
}

uint8_t tGroupManager::BatteryIndication() {
  uint8_t warning = 0, noBattery = 0;
  tPackageTests::GetBatteryFlags(warning, noBattery);
  return uint8_t((warning ? 1 : 0) | (warning && noBattery ? 2 : 0));
}

bool tGroupManager::BannerChangeDue(uint32_t now) const {
  const uint32_t since = now - bannerStamp_;
  return bannerShown_ ? since > kBannerShownMs : since > kBannerHiddenMs;
}

void tGroupManager::DrawPass() {
  if (!allDirty_ && overlayCount_ > 0) tInterfaceGraphics().SyncDisplay();
  // The top overlay redrawn over an unchanged screen paints only what
  // changed in it, as the focused page window alone does: nothing under it
  // is drawn in this pass and no indication of the last frame lies over it.
  bool drewBelowTop = allDirty_ || composedBattery_ || (composedSimulating_ && bannerShown_) || statusBar_ ||
                      composedRunState_ != kRunning || DebugOptions[0].load(std::memory_order_relaxed) ||
                      DebugOptions[3].load(std::memory_order_relaxed);
  // The scan from the top stops at a visible full-screen overlay.
  int16_t noted = -1;
  bool fullScreen = false;
  for (int16_t i = int16_t(overlayCount_ - 1); i >= 0; --i) {
    if (!OverlayShown(i)) continue;
    noted = i;
    if (overlays_[i].FullScreen) {
      fullScreen = true;
      break;
    }
  }
  if (fullScreen) coveredBefore_ = 1;
  int32_t top = kCommandPaintFocused;
  if (toolTipShown_)
    top =
        allDirty_ || (!fullScreen && coveredBefore_) ? kCommandPaintWithHelp : kCommandPaintWithHelpPainting;

  int16_t firstOverlay = 0;
  if (fullScreen) {
    for (int32_t i = 0; i < groupCount_; ++i) SendCommand(group_[i], kCommandMarkCovered);
    firstOverlay = noted;
  } else {
    const int16_t focused = GetFocusedWindowIndex();
    bool drewOther = false;
    int32_t deferred = -1;
    for (int32_t i = 0; i < groupCount_; ++i) {
      if (i == focused || !(group_[i].Dirty || allDirty_)) continue;
      group_[i].Dirty = 0;
      drewOther = true;
      drewBelowTop = true;
      if (group_[i].Holds(kDeferredWindow))
        deferred = i;
      else
        SendCommand(group_[i], kCommandPaintPlain);
    }
    if (focused >= 0 && focused < groupCount_ && (group_[focused].Dirty || allDirty_)) {
      if (overlayCount_ == 0 && !drewOther && !allDirty_ && !coveredBefore_)
        top = kCommandPaintFocusedPainting;
      group_[focused].Dirty = 0;
      drewBelowTop = true;
      int32_t command = top;
      if (noted >= 0 && overlays_[noted].Group != kGroupSimulatorKeys)
        command = kCommandPaintUnfocused;
      else if (focusSelection_)
        command = blinkPhase_ ? kCommandPaintSelectionOn : kCommandPaintSelectionOff;
      SendCommand(group_[focused], command);
    }
    if (deferred >= 0) SendCommand(group_[deferred], kCommandPaintPlain);
    coveredBefore_ = 0;
  }
  for (int16_t i = firstOverlay; i < overlayCount_;) {
    tWindowSlot& slot = overlays_[i];
    if (!OverlayShown(i) || !(slot.Dirty || allDirty_)) {
      ++i;
      continue;
    }
    if (!slot.WindowExists()) {
      // Its window went: the slot goes and the same index is looked at
      // again.
      RemoveOverlay(i);
      continue;
    }
    slot.Dirty = 0;
    if (i != overlayCount_ - 1)
      SendCommand(slot, kCommandPaintUnfocused);
    else
      SendCommand(slot, top == kCommandPaintFocused && !drewBelowTop ? kCommandPaintFocusedPainting : top);
    drewBelowTop = true;
    ++i;
  }
  DrawSystemStatus();
  allDirty_ = 0;
}

void tGroupManager::DrawSystemStatus() {
  if (!statusBar_) return;
  graphics_->SetClipRect({0, 0, kScreenWidth, kScreenHeight});
  graphics_->DrawBox(statusBox_[0], statusBox_[1], statusBox_[2], statusBox_[3], kBoxBevel);
  graphics_->SelectFont(kStatusFont);
  graphics_->DrawText(statusBox_[0] + 3, statusBox_[1] + 3, statusText_, 0, 0);
  statusBar_->Draw(true);
}

void tGroupManager::DrawBattery() {
  uint8_t warning = 0, noBattery = 0;
  tPackageTests::GetBatteryFlags(warning, noBattery);
  if (!warning) return;
  graphics_->SelectFont(kBatteryFont);
  graphics_->SetClipRect(kWholeScreen);
  graphics_->DrawText(kScreenWidth - 2, 0, tString(noBattery ? "NO BATT" : "LOW BATT"),
                      kAlignRight | kOutline, 0);
}

void tGroupManager::DrawBanner() {
  const uint32_t now = GetMilliseconds();
  if (BannerChangeDue(now)) {
    bannerShown_ = bannerShown_ ? 0 : 1;
    bannerStamp_ = now;
  }
  if (!bannerShown_) return;
  bool demo = false;
  tPackageEventGenerator().LoadDemoMode(demo);
  const tString text(GetPhrase(demo ? kDemoBannerPhrase : kSimulatorBannerPhrase, windowLanguage_));
  graphics_->SelectFont(kBannerFont);
  // The box is filled with its own colour, not with whatever fill the last
  // page left on the screen (a white one hid the white text).
  graphics_->SetColour(kSlotFill, 2);
  graphics_->SetColour(kSlotText, 1);
  tShortPair size{0, 0};
  graphics_->GetTextWidth(kBannerFont, text, false, size);
  const int32_t width = size.first + 20, height = size.second + 10;
  const int32_t left = (kScreenWidth - width) / 2;
  tRect box{int16_t(left), int16_t(kScreenHeight - height), int16_t(left + width - 1),
            int16_t(kScreenHeight - 1)};
  // A dialog keeps its buttons along its bottom edge, and one at the foot
  // of the screen had them hidden under the banner: while an open window
  // reaches down to the banner's place, the banner stands at the top of the
  // screen, where a window has its title and no button. Its frame keeps
  // the open side on the screen's edge.
  const bool atTop = OverlayMeets(box);
  if (atTop) box = {int16_t(left), 0, int16_t(left + width - 1), int16_t(height - 1)};
  graphics_->SetClipRect(box);
  graphics_->DrawBoxRect(box, kBoxFill);
  graphics_->DrawBox(box.x1 + 4, box.y1 + (atTop ? 2 : 4), box.x2 - 4, box.y2 - (atTop ? 4 : 2), kBoxBanner);
  graphics_->DrawText((box.x1 + box.x2 + 1) / 2, (box.y1 + box.y2 + 1) / 2, text, kCentreX | kCentreY, 0);
}

bool tGroupManager::OverlayMeets(const tRect& area) const {
  for (int32_t i = 0; i < overlayCount_; ++i) {
    if (!OverlayShown(i) || !overlays_[i].WindowExists()) continue;
    tRect bounds;
    if (tGroupWindowFactory::Current().WindowBounds(overlays_[i].Window(), bounds) && bounds.Overlaps(area))
      return true;
  }
  return false;
}

void tGroupManager::DrawStandbyScreen() {
  graphics_->SetColour(kSlotText, 7);
  graphics_->SetColour(kSlotDrawing, 6);
  graphics_->SelectFont(kStandbyFont);
  graphics_->SetClipRect(kWholeScreen);
  graphics_->DrawBoxRect(kWholeScreen, kBoxFill);
  tString text;
  if (runState_ == kShuttingDown) {
    text = tString(GetPhrase(kShutdownTitlePhrase, windowLanguage_));
    text.Append(tString("\n"));
    text.Append(tString(GetPhrase(kShutdownTextPhrase, windowLanguage_)));
  } else {
    text = tString("Quarvell");
  }
  graphics_->DrawText(kScreenWidth / 2, kScreenHeight / 2, text, kCentreX | kCentreY, 0);
}

void tGroupManager::DrawDebugRing() {
  graphics_->SetClipRect(kWholeScreen);
  graphics_->SetColourDirect(kSlotDrawing, 0);
  graphics_->SetColourDirect(kSlotText, 0);
  graphics_->SetColourDirect(kSlotOutline, 15);
  graphics_->SelectFont(kDebugFont);
  const uint32_t figuresFlags = kAlignRight | kAlignBottom | kOutline;
  const size_t figures[] = {GetArenaCapacity(), GetArenaPeak(), GetArenaUsage()};
  const int32_t figureRows[] = {475, 463, 451};
  for (int32_t i = 0; i < 3; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%zu", figures[i]);
    graphics_->DrawText(795, figureRows[i], tString(text), figuresFlags, 0);
  }
  // A copy of the lines, so that no trace line is written while the
  // screen is drawn under the kernel lock.
  static char lines[2 * kDebugColumnLines][kTraceLineSize];
  {
    tKernelLockScope lock;
    int32_t index = TraceRing.writeIndex;
    for (int32_t n = 0; n < 2 * kDebugColumnLines; ++n) {
      index = (index + kTraceLineCount - 1) % kTraceLineCount;
      std::snprintf(lines[n], kTraceLineSize, "%s", TraceRing.lines[index]);
    }
  }
  for (int32_t n = 0; n < 2 * kDebugColumnLines; ++n) {
    const int32_t x = n < kDebugColumnLines ? 50 : 450;
    const int32_t y = (n % kDebugColumnLines) * kDebugLineHeight;
    if (lines[n][0]) graphics_->DrawText(x, y, tString(lines[n]), kOutline, 0);
  }
  graphics_->SetColour(kSlotText, 7);
  graphics_->SetColour(kSlotOutline, 8);
}

// --- Redraw of one window --------------------------------------------------------------

void tGroupManager::OnRedrawWindow(const tWindowKey& key, int32_t level) {
  {
    tScope scope(*this);
    if (level == 2 && !(redrawPending_ && redrawLevel_ >= 1) && overlayCount_ > 0) {
      tWindowSlot& top = overlays_[overlayCount_ - 1];
      if (top.Holder && top.Holder->Key.Factory == key.Factory && top.Holder->Key.Sequence == key.Sequence) {
        // The top overlay alone: composed at once without the rest.
        top.Dirty = 1;
        allDirty_ = 0;
        Compose();
        level = 0;
      }
    }
    RequestRedrawHere(level);
  }
}

// --- System status --------------------------------------------------------------------

void tGroupManager::OnUpdateSystemStatus(const tString& text, int32_t value) {
  tScope scope(*this);
  if (!statusBar_) {
    if (!graphics_) return;
    statusText_ = text;
    tShortPair size{0, 0};
    graphics_->GetTextWidth(kStatusFont, text, false, size);
    const int16_t width = size.first, height = int16_t(size.second + 1);
    statusBox_[0] = int16_t(793 - width);
    statusBox_[1] = int16_t(476 - 2 * height);
    statusBox_[2] = int16_t(kScreenWidth - 1);
    statusBox_[3] = int16_t(kScreenHeight - 1);
    const int32_t middle = (statusBox_[1] + statusBox_[3]) / 2;
    const int32_t left = (statusBox_[0] + statusBox_[2] + 1 - width) / 2;
    statusBar_ = tRef<tProgress>::New(PackPoint(left, middle + 1), PackPoint(width, height), graphics_);
    if (statusBar_) {
      statusBar_->SetMinimum(0);
      statusBar_->SetMaximum(100);
      statusBar_->ValueFont = kStatusCaptionFont;
      statusBar_->ValueSuffix = tString("%");
    }
  }
  if (value < -1000) value = -1000;
  if (value > 1000) value = 1000;
  // A second text waits until the first is removed.
  if (statusBar_ && text == statusText_) statusBar_->SetValue(value);
}

void tGroupManager::OnRemoveSystemStatusMessage(const tString& text) {
  tScope scope(*this);
  if (!statusBar_ || !(text == statusText_)) return;
  statusBar_ = nullptr;
  statusText_ = tString();
}
