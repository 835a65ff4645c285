#pragma once
// The group manager (package 10): what the unit's screen shows. Its one
// state object holds the open group (up to 30 tiled windows from a stored
// layout of data storage's mode tree), the stack of up to 15 overlays above
// it, the focus, the readiness that gates the first page, the run state and
// the key and redraw bookkeeping. Its task, "GroupManager"
// (GroupManagerTask.h), handles the package's messages one at a time.
//
// Thread ownership: the handlers run on the group manager's task; the
// shell's redraw request, windows that add a built window and the
// NMEA 2000 test hook call in from their own threads. Every operation holds
// the state's recursive lock; an operation that may call a window first
// takes the window factory's window-list lock (4700), which every way into a
// window takes first too, so the order is window list, group manager, window
// lock (4702), kernel lock. The state lock is never held while waiting for
// another task, nor taken by a thread that holds the kernel lock: such a
// redraw request is posted instead. The single values other packages read
// (current mode and entry, key-test mode, alarms allowed, focused index)
// are atomics and need no lock.

#include <atomic>
#include <cstdint>

#include "groups/WindowSlot.h"
#include "kernel/CriticalSection.h"
#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"
#include "kernel/RefQueue.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

class tPackageGraphics;
class tProgress;
class tWindow;
struct tInt32Pair;

inline constexpr int32_t kGroupSlotCount = 30;
inline constexpr int32_t kOverlaySlotCount = 15;
inline constexpr int32_t kScreenWidth = 800;
inline constexpr int32_t kScreenHeight = 480;
// The focused window blinks at this pace during focus selection.
inline constexpr int32_t kSelectionBlinkMs = 500;

// Run states.
enum eRunState : int32_t {
  kStandbyDark = 0,
  kStandbyBrightening = 1,
  kStandbyDimming = 2,
  kStandbyNoBacklight = 3,
  kRunning = 4,
  kShuttingDown = 5,
};

// The delayed callbacks the group manager keeps a key for.
enum eGroupTimer : int32_t {
  kTimerSelectionBlink = 0,
  kTimerKeyRepeat = 1,
  kTimerToolTip = 2,
  kTimerPowerHold = 3,
  kTimerZoomInWait = 4,
  kTimerZoomOutWait = 5,
  kTimerRedraw = 6,
  kGroupTimerCount = 7,
};

// Which slot byte qualifies for focus selection.
enum eSelectionFlag : int32_t {
  kSelectFocusable = 64,
  kSelectReprogrammable = 65,
};

class tGroupManager {
public:
  tGroupManager() = default;
  tGroupManager(const tGroupManager&) = delete;
  tGroupManager& operator=(const tGroupManager&) = delete;

  // The one state object.
  static tGroupManager& Global();

  // Called by class name by the start-up, the shell and other tasks.
  // 0 normal, 1 factory test ("TEST"), 2 display test ("LCDTEST"), 3 sonar
  // test ("TUNINGTEST"); callable before any task exists.
  static void SetStartMode(int32_t mode);
  static int32_t StartMode();
  // Any thread, any locks held. Level 2 asks for a full redraw.
  static void RequestRedraw(int32_t level);
  // The shell's screen-created hook: a screen made after a frame was
  // presented asks the group manager for a whole new one.
  static void RequestWholeScreen();
  // Saves everything and enters shutdown mode: the core of OnShutDown, and
  // what the shell runs itself when no group manager takes its message.
  // Without the kernel lock: the save and the flush take the data-storage
  // and device locks, which come before it.
  static void ShutDown();
  // Every state kept in memory reaches the store: the event generator's
  // and the NMEA 2000 node's, then every setting. Standby and shutdown.
  static void SaveState();

  // The task's side.
  void SetAddress(tMailAddress address);
  tMailAddress Address() const;
  void SubscribeComponents();
  // One message of the loop, by package id and number.
  void Dispatch(const tMessageRef& message);
  // Composes when wanted and handles at most one deferred key or timer;
  // true when the deferred queue was empty.
  bool IdleStep();

  // Handlers of the group manager's own messages (the task's table).
  void OnOpenFirstGroupMessage();
  void OpenGroupFromLayout(int32_t mode, int32_t entry, uint8_t parameter);
  void OpenOverlay(const tInt32Pair& pair, const tDeviceDataIdent& dataSource,
                   const tRef<tAdditionalWindowCreationParameters>& parameters);
  void AddOverlay(const tInt32Pair& pair, const tWindowKey& key, uint8_t fullScreen);
  void OnCloseWindow(const tInt32Pair& pair);
  void OnCloseAllWindows();
  // The simulator keys window {3, 0} is an overlay while the GPS simulator
  // runs on its own: opened when option 23's simulate and free-run flags
  // are set and the window is not there, closed when either is clear (a
  // sonar log's replay feeds the simulator with free-run clear). Nothing
  // before the first page has opened.
  void ShowSimulatorKeysWhileSimulating();
  void SetWindowVisible(const tInt32Pair& pair, uint8_t visible);
  void SetAllWindowsVisible(uint8_t visible);
  void SelectFocusedWindow();
  void SelectWindowForReprogram(int16_t x, int16_t y);
  void OnRequestRedraw(int32_t level);
  void SetSoundOptions(const int32_t (&options)[3]);
  void KeyFlutter();
  void KeyBeep();
  void OnOptionsChanged();
  void SetKeyRepeat(const tInt32Pair& pair, int32_t keyCode, uint8_t on, int32_t intervalMs);
  void AllowDiagonalKeys(const tInt32Pair& pair, uint8_t allow);
  void SetToolTipOptions(uint8_t enabled);
  void OnSetLanguage(int32_t language);
  void SetInitialSetupComplete(uint8_t complete);
  void CycleFocusedWindow();
  void SendBuildContextMenuWindowCommand();
  void SetVoiceFile(const tString& path);
  // Other packages' notices.
  void OnComponentReady(int32_t type, tMailAddress address);
  void OnFlashFilesChanged();
  void OnTick();
  void QueueTimerEvent(uint16_t key);
  void OnTimer(int32_t key);
  // Keys (KeyRouting.cpp): the key server's messages queue the key; the
  // idle step hands queued keys to OnKeyDown / OnKeyUp one per turn.
  void OnKeyDownMessage(int16_t subscriberKey, int32_t code);
  void OnKeyUpMessage(int16_t subscriberKey, int32_t code);
  void ProcessKeyCommand(int32_t command);
  // Composition, standby and shutdown (ScreenComposer.cpp, Standby.cpp).
  void OnRedrawWindow(const tWindowKey& key, int32_t level);
  void OnEnterStandby(uint8_t shutDown);
  void OnExitStandby();
  void OnShutDown();
  void OnUpdateSystemStatus(const tString& text, int32_t value);
  void OnRemoveSystemStatusMessage(const tString& text);

  // Direct operations, on the caller's thread.
  void OpenOverlayDefault(const tInt32Pair& pair,
                          const tRef<tAdditionalWindowCreationParameters>& parameters);
  // kWindowTaken (0) or kWindowRefused (5).
  int32_t AddBuiltWindow(const tRef<tWindow>& window, bool hidden);
  // Fills the page catalogue from the stored modes. Touches no field of the
  // group manager; two rebuilds never interleave.
  static void RebuildGroupCatalogue();
  int16_t GetFocusedWindowIndex() const { return focusedIndex_.load(std::memory_order_relaxed); }
  // Group slots whose focusable byte is set.
  int32_t CountActiveWindows();
  void RequestScreenCopy();
  void OpenStartupWizardOnce();
  // Lets the start-up wizard open once more (the factory reset).
  void ClearStartupWizardGuard();
  int32_t CurrentMode() const { return currentMode_.load(std::memory_order_relaxed); }
  int32_t CurrentEntry() const { return currentEntry_.load(std::memory_order_relaxed); }
  // The NMEA 2000 test hook's write of the current mode.
  void SetCurrentMode(int32_t mode);
  uint8_t KeyTestMode() const { return keyTestMode_.load(std::memory_order_relaxed); }
  void SetKeyTestMode(uint8_t on) { keyTestMode_.store(on, std::memory_order_relaxed); }
  uint8_t AlarmsAllowed() const { return alarmsAllowed_.load(std::memory_order_relaxed); }

  // Inspection (tests, benchmarks); the caller holds no other view of the
  // state while it reads.
  int16_t GroupWindowCount() const { return groupCount_; }
  int16_t OverlayCount() const { return overlayCount_; }
  const tWindowSlot& GroupSlot(int32_t i) const { return group_[i]; }
  const tWindowSlot& OverlaySlot(int32_t i) const { return overlays_[i]; }
  int32_t RedrawLevel() const { return redrawLevel_; }
  uint8_t RedrawPending() const { return redrawPending_; }
  uint8_t FocusSelection() const { return focusSelection_; }
  uint8_t BlinkPhase() const { return blinkPhase_; }
  uint8_t Started() const { return started_; }
  // The first-start windows waiting for their turn, one bit each in the
  // order language list, wizard, time settings.
  uint8_t HeldStartupWindows() const { return heldStartup_; }
  uint8_t ReloadOptionsPending() const { return reloadOptions_; }
  int32_t CurrentLanguage() const { return currentLanguage_; }
  int32_t WindowLanguage() const { return windowLanguage_; }
  uint8_t ToolTipsEnabled() const { return toolTipsEnabled_; }
  uint8_t Simulating() const { return simulating_; }
  void SoundOptions(int32_t (&options)[3]) const;
  int16_t TimerKey(eGroupTimer timer) const { return timerKeys_[timer]; }
  const tResourceID& Screen() const { return screen_; }
  int32_t RunState() const { return runState_; }
  int16_t FadeLevel() const { return fadeLevel_; }
  int16_t SavedBacklight() const { return savedBacklight_; }
  uint8_t ToolTipShown() const { return toolTipShown_; }
  uint8_t KeyDown() const { return keyDown_; }
  int32_t RepeatInterval() const { return repeatInterval_; }
  uint8_t PowerHoldFired() const { return powerHoldFired_; }
  uint8_t BannerShown() const { return bannerShown_; }
  uint32_t CompositionCount() const { return compositions_; }
  const int16_t (&StatusBox() const)[4] { return statusBox_; }
  const tString& StatusText() const { return statusText_; }
  tPackageGraphics* DrawingInterface() const { return graphics_.Get(); }
  // Back to the state of a fresh program.
  void ResetForTest();
  // Tests: calls a window the way the group manager does, under the window
  // list's lock and then its own.
  template <class tCall>
  void CallAsManagerForTest(tCall call) {
    tScope scope(*this);
    call();
  }

private:
  // The locks of an operation that may call a window, in their order: the
  // window factory's window list, then the state's own.
  class tScope {
  public:
    explicit tScope(tGroupManager& manager);

  private:
    tLockScope list_;
    tLockScope state_;
  };

  // Readiness and the first page.
  void OnOpenFirstGroup();
  void OpenFirstGroupByStartMode();
  void ApplyBurnInPortSettings(bool commit);
  void LoadOptions();
  void ApplyDisplayOptions();
  void TellFactoryPackagesReady();

  // Slots.
  void CreateSlotWindow(const tInt32Pair& pair, tShortPair position, tShortPair size,
                        const tDeviceDataIdent& dataSource, tWindowSlot& slot,
                        const tRef<tAdditionalWindowCreationParameters>& parameters);
  void ClearGroup();
  void OpenGroupWindows();
  void SendCommandToSlot(int32_t index, int32_t command);
  // Command 0 to an overlay's window, then its full-screen byte as it laid
  // itself out.
  void OpenOverlayWindow(tWindowSlot& slot);
  void SendCommand(const tWindowSlot& slot, int32_t command);
  void FocusFirstFocusableSlot(bool skipEmpty);
  void BuildFocusedContextMenu();
  // The slot a window of that pair is found in: group slots in order, then
  // overlays from the top; null when none.
  tWindowSlot* FindWindowSlot(const tInt32Pair& pair);

  // Overlays.
  int16_t FindTopOverlay(const tInt32Pair& pair) const;
  bool RefusedInFactoryTest(const tInt32Pair& pair) const;
  // Makes room for a new overlay of that factory group by the alarm-on-top
  // rule and answers the index it takes. A new alarm takes the top alarm's
  // index: the old one is moved into replaced, still on screen, until
  // SettleOverlay knows whether the new one was made.
  int16_t MakeOverlayRoom(int32_t group, bool switchDisplay, tWindowSlot& replaced);
  // Keeps the overlay at index when its window exists and lets the replaced
  // alarm go; else the replaced alarm returns to its place, or the index
  // leaves the stack. True when the new window stays.
  bool SettleOverlay(int16_t index, tWindowSlot& replaced);
  void RemoveOverlay(int32_t index);
  void RestoreDisplayAfterAlarm(const tWindowSlot& slot);
  void StartFocusSelection();

  // The first start's windows (GroupManagerWindows.cpp): the language list, the
  // start-up wizard and the time settings, one at a time in that order.
  // True when the request waits for its turn (another of them is up, or
  // there is no screen yet); the idle step opens the first waiting one once
  // none is up.
  bool HoldStartupWindow(const tInt32Pair& pair);
  void OpenHeldStartupWindow();
  bool StartupWindowOnStack() const;
  // A first-start window below an alarm, and whatever is above it under the
  // alarm, is neither drawn nor given keys until the alarm has gone.
  bool WaitsBehindAlarm(int32_t index) const;
  // Drawn and able to take keys: visible and not waiting behind an alarm.
  bool OverlayShown(int32_t index) const;

  // Screen and redraw bookkeeping.
  void EnsureScreen();
  void SetPaletteColours();
  void MarkDirty();
  void RequestRedrawHere(int32_t level);
  void Compose();
  // Whether a composition now would draw anything the last one did not: a
  // redraw asked for, a dirty window, the status box, or an indication
  // that changed (battery, banner, run state, debug ring).
  bool ScreenChangedSinceComposition() const;
  // The battery flags as the composition draws them (warning, no battery).
  static uint8_t BatteryIndication();
  bool BannerChangeDue(uint32_t now) const;
  void ReloadAllWindows();
  int16_t StartTimer(eGroupTimer timer, int32_t delayMs);
  // Stops a timer before it fires: its callback is taken back.
  void StopTimer(eGroupTimer timer);
  void PlayTone(int16_t frequency, int16_t durationMs, int16_t silenceMs);

  // Keys.
  struct tKeyTarget {
    bool Overlay = false;
    int16_t Index = 0;
  };
  tKeyTarget FindKeyTarget(int32_t command) const;
  // The target's slot; null for a group slot beyond the open group.
  tWindowSlot* TargetSlot(const tKeyTarget& target);
  void ExecuteKeyCommand(int32_t command);
  // A key row's press as it goes out: the overlay that takes it is noted,
  // so that its release, once that pop-up has closed, is not handed to
  // the window below it.
  void ExecuteKeyPress(int32_t row);
  // The release of a key row, unless the overlay that took its press has
  // gone since.
  void ExecuteKeyRelease(int32_t row);
  void DispatchKeyDown(int32_t code);
  void OnKeyDown(int32_t code);
  void OnKeyUp(int32_t code);
  void FireZoomPair();
  void StepFactoryBacklight();
  void OnRepeatTimer();
  // True when the key belonged to one of the key timers.
  bool OnKeyTimer(int32_t key);
  void ClearHeldKeys();

  // Composition.
  void DrawPass();
  void DrawSystemStatus();
  void DrawBattery();
  void DrawBanner();
  // True when a window shown over the page meets the area.
  bool OverlayMeets(const tRect& area) const;
  void DrawStandbyScreen();
  void DrawDebugRing();
  void StandbyFadeStep();

  tCriticalSection lock_{0, "GroupManager"};

  // Fields in the unit's order.
  tMailAddress address_;
  std::atomic<uint8_t> keyTestMode_{0};
  std::atomic<uint8_t> alarmsAllowed_{0};
  int32_t runState_ = kRunning;
  int16_t savedBacklight_ = 0;
  int16_t fadeLevel_ = 0;
  uint32_t fadeStamp_ = 0;
  int32_t windowLanguage_ = 0;
  int32_t currentLanguage_ = 0;
  std::atomic<int32_t> currentEntry_{0};
  std::atomic<int32_t> currentMode_{0};
  int16_t groupCount_ = 0;
  tWindowSlot group_[kGroupSlotCount];
  int16_t overlayCount_ = 0;
  tWindowSlot overlays_[kOverlaySlotCount];
  tRef<tPackageGraphics> graphics_;
  uint8_t menuServerConnected_ = 0;
  uint8_t keyServerConnected_ = 0;
  uint8_t firstGroupRequested_ = 0;
  uint8_t modeServerReady_ = 1;
  // Set by the data storage's notice: before it, an option read would find
  // no record and store its default over the user's.
  uint8_t dataStorageReady_ = 0;
  std::atomic<int16_t> focusedIndex_{-1};
  uint8_t focusSelection_ = 0;
  int32_t selectionFlag_ = 0;
  tResourceID screen_;
  uint8_t blinkPhase_ = 0;
  int16_t focusBeforeReprogramming_ = -1;
  uint8_t toolTipShown_ = 0;
  uint8_t toolTipsEnabled_ = 1;
  int32_t repeatInterval_ = 500;
  uint8_t keyDown_ = 0;
  uint8_t zoomPairFired_ = 0;
  int16_t timerKeys_[kGroupTimerCount] = {-1, -1, -1, -1, -1, -1, -1};
  int16_t nextTimerKey_ = 0;
  int32_t soundOptions_[3] = {257, 0, 1024 * 65536 + 1024};
  int32_t redrawLevel_ = 0;
  uint8_t redrawPending_ = 0;
  // A drawing was asked since the last 1 s pulse (OnTick).
  uint8_t redrawAskedSincePulse_ = 0;
  uint8_t coalescing_ = 0;
  uint8_t allDirty_ = 1;
  uint8_t coveredBefore_ = 1;
  tRefQueue<tMessage> deferred_;
  uint8_t keysHeld_[19] = {};
  // Per key row, while the key is down: the factory's running number of the
  // overlay window that took the press (none when the press went to a page
  // or nowhere).
  struct tPressedOverlay {
    bool Set = false;
    int32_t Sequence = 0;
  };
  tPressedOverlay pressedOverlay_[19];
  int32_t currentKey_ = 0;
  uint8_t powerHoldFired_ = 0;
  uint8_t displayStateBeforeAlarm_ = 0;
  uint8_t reloadOptions_ = 0;
  uint8_t started_ = 0;
  tString statusText_;
  int16_t statusBox_[4] = {};
  tRef<tProgress> statusBar_;
  uint8_t flashReady_ = 0;
  uint8_t simulating_ = 0;
  // The simulator runs on its own (not fed by a sonar log's replay): its
  // keys window steers it.
  uint8_t simulatorSteered_ = 0;
  uint8_t setupComplete_ = 0;
  uint8_t languageWindowShown_ = 0;
  uint8_t heldStartup_ = 0;  // first-start windows waiting their turn (HeldStartupWindows)

  // Program-wide in the unit.
  uint8_t factoryTold_ = 0;                      // packages 9, 6, 10 handed to the window factory
  std::atomic<uint8_t> startupWizardOpened_{0};  // the start-up wizard's once-per-run guard
  uint32_t lastComposition_ = 0;                 // millisecond clock of the last composition
  uint8_t firstPresented_ = 0;                   // the first page reached the screen
  uint8_t bannerShown_ = 0;                      // the simulator banner
  uint32_t bannerStamp_ = 0;                     // millisecond clock of its last change
  // What the last composition drew of the indications that change alone.
  uint8_t composedBattery_ = 0;
  int32_t composedRunState_ = kRunning;
  uint8_t composedSimulating_ = 0;
  uint32_t compositions_ = 0;
};
