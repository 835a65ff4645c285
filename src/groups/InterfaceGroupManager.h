#pragma once
// The group manager's proxy (package 10), built on the caller's stack for the
// call at hand. A posting method sends one of the group manager's messages
// (groups/GroupManagerMessages.h) and returns at once: a send before the
// group manager has registered is refused by the kernel and dropped, and no
// method reports a result. The option methods read and write the group
// manager's settings objects 44, 64, 71 and 123 in data storage directly;
// AddWindowDirect and ForceFullRedraw call the state object on the caller's
// thread.
//
// A proxy belongs to the thread that built it (its reply mailbox).

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Package.h"
#include "kernel/Ref.h"

class tAdditionalWindowCreationParameters;
class tString;
class tWindow;
struct tDeviceDataIdent;
struct tInt32Pair;
struct tWindowKey;

inline constexpr int32_t kGroupManagerPackageId = 10;

// The group manager's settings objects (slot 0) and their defaults.
inline constexpr int32_t kToolTipOptionId = 44;   // one byte, default 1
inline constexpr int32_t kLanguageOptionId = 64;  // int16
inline constexpr int16_t kLanguageNotChosen = 34;
inline constexpr int32_t kSetupCompleteOptionId = 71;  // one byte, default 0
inline constexpr int32_t kVoiceFileOptionId = 123;     // a text
inline constexpr const char* kDefaultVoiceFile = "A:\\Skins\\English.dat";

// AddWindowDirect's answers.
enum eAddWindowResult : int32_t {
  kWindowTaken = 0,
  kWindowRefused = 5,
};

class tInterfaceGroupManager : public tPackage {
public:
  tInterfaceGroupManager() : tPackage(kGroupManagerPackageId) {}
  ~tInterfaceGroupManager() override = default;

  void OpenFirstGroup();
  void OpenGroup(int32_t mode, int32_t entry);
  // The byte reaches every window of the page at its creation.
  void OpenGroupFlutterSpecified(int32_t mode, int32_t entry, uint8_t parameter);
  // Opens {group, window id} on the overlay stack; the message holds a
  // reference to the parameters.
  void OpenWindow(const tInt32Pair& window);
  void OpenWindow(const tInt32Pair& window, const tRef<tAdditionalWindowCreationParameters>& parameters);
  void OpenDataWindow(const tInt32Pair& window, const tDeviceDataIdent& dataSource);
  // A window built and registered by its parent: its key holds its id.
  void AddWindow(const tInt32Pair& window, const tWindowKey& key, uint8_t fullScreen);
  // Registers a built window and puts it on the overlay stack at once, on
  // the caller's thread: kWindowTaken, or kWindowRefused (mode 14's refused
  // dialogs, a second power window, a full stack, a failed registration).
  int32_t AddWindowDirect(const tRef<tWindow>& window, uint8_t hidden);
  // Closes the topmost overlay of that {group, window id}.
  void CloseWindow(const tInt32Pair& window);
  void CloseAllWindows();
  // The page the screen shows (mode and entry of the mode tree), kept as
  // the group manager opens pages (1000 before the first); the layout edit
  // reads it. Any task.
  static void GetCurrentPage(int32_t& mode, int32_t& entry);
  static void SetCurrentPage(int32_t mode, int32_t entry);
  // The number of the current page's windows that take the focus. Any task.
  static int32_t CountActiveWindows();
  void SetWindowVisible(const tInt32Pair& window, uint8_t visible);
  void SetAllWindowsVisible(uint8_t visible);
  void SelectFocusedWindow();
  void SelectWindowForReprogram(int16_t x, int16_t y);
  // Level 2 redraws the whole screen, 1 a part, 0 the dirty windows.
  void RequestRedraw(int32_t level);
  void SetSoundOptions(const int32_t (&options)[3]);
  // The short refusal tone of a key press nothing takes.
  void KeyFlutter();
  void OptionsChanged();
  // Auto-repeat of a key for that window at the interval (ms), or off.
  void SetKeyRepeat(const tInt32Pair& window, int32_t keyCode, uint8_t on, int32_t intervalMs);
  void AllowDiagonalKeys(const tInt32Pair& window, uint8_t allow);
  void SetToolTipOptions(uint8_t enabled);
  void GetToolTipOptions(uint8_t& enabled);
  void ProcessKeyCommand(int32_t command);
  void ShutDown();
  void EnterStandby(uint8_t shutDown);
  void ExitStandby();
  void SetLanguage(int32_t language);
  // kLanguageNotChosen before a language was chosen.
  void GetLanguage(int32_t& language);
  void SetInitialSetupComplete(uint8_t complete);
  void GetInitialSetupComplete(uint8_t& complete);
  void KeyBeep();
  void CycleFocusedWindow();
  // Redraws the window the factory stamped with that address and number.
  void RedrawWindow(tMailAddress factory, int32_t sequence, int32_t level);
  void SendBuildContextMenuWindowCommand();
  void UpdateSystemStatus(const tString& text, int32_t value);
  void RemoveSystemStatusMessage(const tString& text);
  void SetVoiceFile(const tString& path);
  void GetVoiceFile(tString& path);
  void CycleGroup();
  // The next presented frame is copied for the shell, and the whole screen
  // is redrawn.
  void ForceFullRedraw();
  // While set, every key goes to the window as it is pressed and released,
  // POWER too (the factory key test). Any task.
  static void SetKeyTestMode(uint8_t on);

private:
  void Post(tMessageRef message);
};

class tPackageGroupManager : public tInterfaceGroupManager {
public:
  tPackageGroupManager() = default;
  ~tPackageGroupManager() override = default;

  // Opens the start-up wizard {1, 60} once per run.
  static void OpenStartupWizardOnce();
  // Lets the start-up wizard open once more in this run.
  static void ClearStartupWizardGuard();
};
