// The group manager's screen and timing bookkeeping: the screen canvas and
// its drawing interface, redraw requests, the idle step, the delayed
// callbacks and the key sounds. The composition itself is in
// ScreenComposer.cpp.

#include "alarms/AudioSequence.h"
#include "alarms/PackageAudio.h"
#include "device/ScreenPresent.h"
#include "events/Messages.h"
#include "events/PackageEventGenerator.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManager.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/KeyServerMessages.h"
#include "groups/MenuServer.h"
#include "kernel/Time.h"
#include "windows/Window.h"

namespace {

// Screen colour slot to colour index of the current theme.
struct tPaletteColour {
  int32_t Slot;
  int32_t Index;
};
constexpr tPaletteColour kPaletteColours[] = {{7, 1},   {6, 2},   {9, 3},   {8, 4},   {5, 6},
                                              {11, 10}, {10, 9},  {1, 7},   {2, 5},   {3, 15},
                                              {4, 16},  {12, 13}, {13, 14}, {14, 17}, {15, 18}};

constexpr int32_t kCoalescingMs = 200;
constexpr uint32_t kIdleCompositionMs = 2000;
// Partial redraws over this many overlays wait for the coalescing timer.
constexpr int16_t kPartialRedrawOverlays = 4;

// Key sounds: {silence ms, frequency Hz, duration ms}.
struct tKeyTone {
  int16_t SilenceMs;
  int16_t Frequency;
  int16_t DurationMs;
};
constexpr tKeyTone kKeyBeep{10, 2048, 50};
constexpr tKeyTone kKeyFlutter{0, 384, 200};
constexpr tKeyTone kQuiet{1, 0, 0};

}  // namespace

// --- Screen -----------------------------------------------------------------------

void tGroupManager::RequestWholeScreen() { tInterfaceGroupManager().RequestRedraw(2); }

void tGroupManager::EnsureScreen() {
  if (graphics_) return;
  graphics_ = tRef<tPackageGraphics>::New();
  if (!graphics_) return;
  // A screen made by the shell after a frame was presented asks for a whole
  // new one: the first page is never left unseen.
  SetScreenCreatedHook(&tGroupManager::RequestWholeScreen);
  ApplyDisplayOptions();
  tInterfaceGraphics graphics;
  graphics.SetDisplayEnabled(1, 1);
  int32_t mode = kCanvasOwnPixels;
  graphics.CreateCanvas({int16_t(kScreenWidth), int16_t(kScreenHeight)}, 0, mode, 0, screen_);
  graphics_->SetTarget(screen_);
}

void tGroupManager::SetPaletteColours() {
  EnsureScreen();
  if (!graphics_) return;
  for (const tPaletteColour& colour : kPaletteColours) graphics_->SetColour(colour.Slot, colour.Index);
  graphics_->SelectImageSet(0);
}

void tGroupManager::RequestScreenCopy() {
  ::RequestScreenCopy();
  RequestRedraw(2);
}

// --- Redraw requests ------------------------------------------------------------------

void tGroupManager::MarkDirty() {
  if (groupCount_ == 1 && GetFocusedWindowIndex() == 0 && overlayCount_ == 0)
    group_[0].Dirty = 1;
  else
    allDirty_ = 1;
}

void tGroupManager::RequestRedrawHere(int32_t level) {
  MarkDirty();
  redrawAskedSincePulse_ = 1;
  const bool pending2 = redrawPending_ && redrawLevel_ == 2;
  const bool pending1 = redrawPending_ && redrawLevel_ == 1;
  redrawPending_ = 1;
  if (level == 2 || pending2) {
    redrawLevel_ = 2;
  } else if ((level == 1 && overlayCount_ < kPartialRedrawOverlays) || pending1) {
    redrawLevel_ = 1;
  } else {
    redrawLevel_ = 0;
    if (!coalescing_) {
      coalescing_ = 1;
      StartTimer(kTimerRedraw, kCoalescingMs);
    }
  }
}

void tGroupManager::OnRequestRedraw(int32_t level) {
  tScope scope(*this);
  RequestRedrawHere(level);
}

void tGroupManager::ReloadAllWindows() {
  for (int32_t i = 0; i < groupCount_; ++i) SendCommand(group_[i], kCommandOptionsChanged);
  for (int32_t i = 0; i < overlayCount_; ++i) SendCommand(overlays_[i], kCommandOptionsChanged);
  OnOpenFirstGroup();
  if (groupCount_ > 0) BuildFocusedContextMenu();
}

// --- The idle step and timers -------------------------------------------------------

bool tGroupManager::IdleStep() {
  tScope scope(*this);
  // Once every message has been handled: a window that closed and asked for
  // the next one has had both requests seen.
  OpenHeldStartupWindow();
  if (redrawPending_ && (redrawLevel_ == 2 || (redrawLevel_ == 1 && deferred_.IsEmpty()))) Compose();
  const bool empty = deferred_.IsEmpty();
  if (!empty) {
    tMessageRef item;
    deferred_.PopFront(item);
    if (item && item->packageId == kEventGeneratorPackage && item->number == kMsgEGDelayedCallback)
      OnTimer(int16_t(MessageAs<tMsgEGDelayedCallback>(item)->key));
    else if (item && item->packageId == kKeyServerPackageId && item->number == kMsgKYKeyDown)
      OnKeyDown(MessageAs<tMsgKYKeyDown>(item)->KeyCode);
    else if (item && item->packageId == kKeyServerPackageId && item->number == kMsgKYKeyUp)
      OnKeyUp(MessageAs<tMsgKYKeyUp>(item)->KeyCode);
  }
  if (empty && redrawLevel_ == 0 && GetMilliseconds() - lastComposition_ >= kIdleCompositionMs) {
    // An unchanged screen is neither drawn nor presented again; the check
    // comes round as the composition would have.
    if (ScreenChangedSinceComposition())
      Compose();
    else
      lastComposition_ = GetMilliseconds();
  }
  if (powerHoldFired_) OnShutDown();
  StandbyFadeStep();
  return empty;
}

void tGroupManager::QueueTimerEvent(uint16_t key) {
  tScope scope(*this);
  // Handled only once the mailbox is empty, after every message before it.
  tRef<tMsgEGDelayedCallback> timer = tRef<tMsgEGDelayedCallback>::New(key);
  if (timer) deferred_.PushBack(tMessageRef(std::move(timer)));
}

int16_t tGroupManager::StartTimer(eGroupTimer timer, int32_t delayMs) {
  StopTimer(timer);
  // -1 never names a pending callback: the counter skips 0xFFFF.
  const uint16_t key = uint16_t(nextTimerKey_);
  nextTimerKey_ = int16_t(key == 0xFFFE ? 0 : key + 1);
  timerKeys_[timer] = int16_t(key);
  tPackageEventGenerator().RequestDelayedCallback(delayMs, key, address_);
  return int16_t(key);
}

// The callback is taken back, not only forgotten: left waiting, those of
// every key press (tool tip, repeat) would fill the event generator's bounded
// list, which then refuses the next ones, the redraw's among them.
void tGroupManager::StopTimer(eGroupTimer timer) {
  if (timerKeys_[timer] == -1) return;
  tPackageEventGenerator().CancelDelayedCallback(uint16_t(timerKeys_[timer]), address_);
  timerKeys_[timer] = -1;
}

void tGroupManager::OnTimer(int32_t key) {
  tScope scope(*this);
  if (key == -1) return;
  if (key == timerKeys_[kTimerSelectionBlink]) {
    timerKeys_[kTimerSelectionBlink] = -1;
    if (!focusSelection_) return;
    blinkPhase_ = blinkPhase_ ? 0 : 1;
    StartTimer(kTimerSelectionBlink, kSelectionBlinkMs);
    RequestRedrawHere(1);
  } else if (key == timerKeys_[kTimerRedraw]) {
    Compose();
  } else {
    OnKeyTimer(key);
  }
}

// --- Key sounds ---------------------------------------------------------------------

void tGroupManager::PlayTone(int16_t frequency, int16_t durationMs, int16_t silenceMs) {
  tAudioSequenceRef program;
  if (!tAudioSequence::Create(program)) return;
  if (silenceMs > 0 && !program->AppendNew<tAudioNote>(int16_t(0), silenceMs)) return;
  if (frequency > 0 && !program->AppendNew<tAudioNote>(frequency, durationMs)) return;
  int32_t id = -1;
  tPackageAudio().PlaySequence(program, 0, id);
}

void tGroupManager::KeyBeep() {
  tScope scope(*this);
  const tKeyTone& tone = (soundOptions_[0] & 0xFF) ? kKeyBeep : kQuiet;
  PlayTone(tone.Frequency, tone.DurationMs, tone.SilenceMs);
}

void tGroupManager::KeyFlutter() {
  tScope scope(*this);
  const tKeyTone& tone = (soundOptions_[0] & 0xFF00) ? kKeyFlutter : kQuiet;
  PlayTone(tone.Frequency, tone.DurationMs, tone.SilenceMs);
}
