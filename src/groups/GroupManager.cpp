// The group manager's state: readiness, the first page and its start modes,
// options and language.

#include "groups/GroupManager.h"

#include <atomic>

#include "alarms/InterfaceAlarms.h"
#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "chartlib/NavSettings.h"
#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "events/Messages.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "gps/PackageSerialServer.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "groups/GroupWindowFactory.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/KeyServer.h"
#include "groups/MenuServer.h"
#include "kernel/ComponentServer.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Phrase.h"
#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kParams.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/PackageFlash.h"
#include "windows/DefaultMenus.h"
#include "windows/Progress.h"
#include "windows/Window.h"
#include "windows/WindowFactory.h"

namespace {

// The packages whose registration the group manager follows, in the order
// it subscribes to them.
enum ePackageType : int32_t {
  kDataStoragePackage = 6,
  kFlashPackage = 7,
  kGraphicsPackage = 9,
  kKeyServerPackage = 11,
  kModeServerPackage = 12,
  kMenuServerPackage = 13,
};
constexpr int32_t kSubscribedPackages[] = {kKeyServerPackage,  kDataStoragePackage,    kMenuServerPackage,
                                           kModeServerPackage, kEventGeneratorPackage, kFlashPackage};

constexpr int32_t kTickIntervalMs = 1000;
// The serial server's port settings record.
constexpr int32_t kSerialPortSettingsId = 20;
constexpr int16_t kKeyServerSubscriberKey = 0;
constexpr int32_t kFlashSubscriberKey = 0;

// Start modes.
enum eStartMode : int32_t {
  kStartNormal = 0,
  kStartFactoryTest = 1,
  kStartDisplayTest = 2,
  kStartSonarTest = 3,
};

// Windows the first page opens besides the page.
constexpr tInt32Pair kLanguageWindow{kGroupDialogs, 10};
constexpr tInt32Pair kDisplayTestWindow{kGroupDialogs, 13};
constexpr tInt32Pair kStartupWizard{kGroupDialogs, 60};
constexpr tInt32Pair kSonarTestWindow{kGroupDialogs, 1005};

// The burn-in test page.
constexpr int32_t kBurnInMode = 1;
constexpr int32_t kBurnInEntry = 2;
// 57600 baud.
constexpr int32_t kBurnInBaudIndex = 6;
constexpr int16_t kFactoryTestBrightness = 10;

void CommitOption(int32_t id) {
  int32_t object = id;
  tInterfaceDataStorage().CommitObject(object, 0);
}

}  // namespace

tGroupManager& tGroupManager::Global() {
  // Lives for the whole run: no static destructor may take windows away
  // while a task still uses them.
  static tGroupManager* manager = new tGroupManager;
  return *manager;
}

tGroupManager::tScope::tScope(tGroupManager& manager)
    : list_(tWindowFactory::Global().WindowListLock), state_(manager.lock_) {}

// --- Called by class name ----------------------------------------------------

void tGroupManager::SetStartMode(int32_t mode) { ::SetStartMode(mode); }

int32_t tGroupManager::StartMode() { return GetStartMode(); }

void tGroupManager::RequestRedraw(int32_t level) {
  tGroupManager& manager = Global();
  if (KernelLockHeldByMe()) {
    // The task takes the kernel lock while it holds the state lock, so
    // waiting for the state lock here could deadlock: the request travels
    // as the group manager's own message.
    tRef<tMsgGMRequestRedraw> message = tRef<tMsgGMRequestRedraw>::New();
    if (!message) return;
    message->Level = level;
    MailboxTable.Send(manager.address_, tMessageRef(std::move(message)), 1000);
    return;
  }
  tLockScope lock(manager.lock_);
  manager.RequestRedrawHere(level);
}

void tGroupManager::ShutDown() {
  // One save at a time: the shell's fallback calls this when the group
  // manager is slow to end, and a second save queued behind the first would
  // only hold the shell's thread, which then could not end the process when
  // the signal watch forces it.
  static std::atomic<bool> saving{false};
  if (saving.exchange(true)) {
    DebugPrint("GroupManager: shutdown already under way\n");
    return;
  }
  struct tSaved {
    ~tSaved() { saving.store(false); }
  } saved;
  DebugPrint("GroupManager: shutdown\n");
  // Nothing changed may be lost.
  SaveState();
  // The tests package flushes every device and open file, then sets the
  // shutting-down flag.
  tPackageTests::PrepareShutdown();
}

void tGroupManager::SaveState() {
  tPackageEventGenerator().SaveStateForShutdown();
  if (tVekt2k* node = GetNmea2000Node()) node->SaveStateForShutdown();
  tInterfaceDataStorage().SaveAll();
}

// --- The task's side -----------------------------------------------------------

void tGroupManager::SetAddress(tMailAddress address) {
  tKernelLockScope lock;
  address_ = address;
}

tMailAddress tGroupManager::Address() const {
  tKernelLockScope lock;
  return address_;
}

void tGroupManager::SubscribeComponents() {
  const tMailAddress address = Address();
  for (int32_t type : kSubscribedPackages) ComponentServer.SubscribeToComponent(type, address);
}

// --- Readiness and the first page ------------------------------------------------

void tGroupManager::OnComponentReady(int32_t type, tMailAddress address) {
  tScope scope(*this);
  switch (type) {
    case kDataStoragePackage:
      OnOptionsChanged();
      dataStorageReady_ = 1;
      break;
    case kFlashPackage:
      // The flash package answers at once with its file-list notice.
      tInterfaceFlash().Subscribe(kFlashSubscriberKey, address_);
      break;
    case kKeyServerPackage:
      if (keyServerConnected_) GetKeyServer().Unsubscribe(kKeyServerSubscriberKey, address_);
      GetKeyServer().Subscribe(kKeyServerSubscriberKey, address_);
      keyServerConnected_ = 1;
      break;
    case kModeServerPackage: modeServerReady_ = 1; break;
    case kMenuServerPackage: menuServerConnected_ = 1; break;
    case kEventGeneratorPackage:
      tPackageEventGenerator().RequestPulseUpdate(kTickIntervalMs, address_);
      break;
    default: break;
  }
  // The mode server's flag starts set: this runs at the data storage's
  // notice, once its records are loaded.
  if (!factoryTold_ && modeServerReady_ && dataStorageReady_) {
    factoryTold_ = 1;
    TellFactoryPackagesReady();
  }
  OnOpenFirstGroup();
}

void tGroupManager::TellFactoryPackagesReady() {
  tGroupWindowFactory& factory = tGroupWindowFactory::Current();
  factory.OnPackageEvent(kGraphicsPackage, ComponentServer.PeekPrimaryAddress(kGraphicsPackage));
  factory.OnPackageEvent(kDataStoragePackage, ComponentServer.PeekPrimaryAddress(kDataStoragePackage));
  factory.OnPackageEvent(kGroupManagerPackageId, address_);
}

void tGroupManager::OnFlashFilesChanged() {
  tScope scope(*this);
  flashReady_ = 1;
  OnOpenFirstGroup();
}

void tGroupManager::OnOpenFirstGroupMessage() {
  tScope scope(*this);
  firstGroupRequested_ = 1;
  OnOpenFirstGroup();
}

void tGroupManager::OnOpenFirstGroup() {
  if (!flashReady_ || !firstGroupRequested_ || !modeServerReady_ || !dataStorageReady_) return;
  // Cleared first: the opening below tries this again, and one request
  // opens one page.
  started_ = 1;
  firstGroupRequested_ = 0;
  ClearGroup();
  EnsureScreen();
  RebuildGroupCatalogue();
  OnCloseAllWindows();
  uint8_t startOption = 0;
  tPackageTests::ReadSetting154(startOption);
  if (startOption) SetStartMode(kStartFactoryTest);
  OpenFirstGroupByStartMode();
  ShowSimulatorKeysWhileSimulating();
}

void tGroupManager::ApplyBurnInPortSettings(bool commit) {
  tPackageSerialServer serial;
  tSerialPortSettings ports;
  serial.ReadPortSettings(ports);
  ports.Port0Baud = kBurnInBaudIndex;
  ports.NmeaOutputOn = 1;
  ports.ExternalGpsA = 0;
  ports.NmeaInputOn = 1;
  ports.BinaryBeacon = 0;
  ports.TextBeacon = 0;
  ports.Flag9 = 0;
  serial.WritePortSettings(ports);
  if (commit) CommitOption(kSerialPortSettingsId);
}

namespace {

void SilenceNmeaOutput() {
  tPackageSerialServer serial;
  tNmeaOutputSettings output;
  serial.ReadNMEAOutputSettings(output);
  output.SentenceMask = 0;
  serial.WriteNMEAOutputSettings(output);
}

// The stored current mode and its current entry (0 and 0 when none).
void ReadCurrentGroup(int32_t& mode, int32_t& entry) {
  tInterfaceDataStorage storage;
  mode = 0;
  entry = 0;
  if (storage.GetCurrentMode(mode) != 0) mode = 0;
  if (storage.GetModeCurrentEntry(mode, entry) != 0) entry = 0;
}

void WriteCurrentGroup(int32_t mode, int32_t entry) {
  tInterfaceDataStorage storage;
  storage.SetCurrentMode(mode);
  storage.SetModeCurrentEntry(mode, entry);
}

}  // namespace

void tGroupManager::OpenFirstGroupByStartMode() {
  const int32_t startMode = StartMode();
  int32_t mode = 0, entry = 0;
  if (startMode == kStartFactoryTest) {
    tInterfaceGraphics graphics;
    tDisplaySettings display;
    graphics.LoadDisplaySettings(display);
    display.Brightness = kFactoryTestBrightness;
    graphics.SaveDisplaySettings(display, 0);
    tPackageTests::WriteSetting154(0);
    CommitOption(kTestsStartOptionId);
    tPackageTests::WriteBurnInMode(1);
    CommitOption(kBurnInModeOptionId);
    tGroupWindowFactory::Current().StoreDefaultMenus(true);
    tPackageEventGenerator().SaveDemoMode(false);
    SilenceNmeaOutput();
    ApplyBurnInPortSettings(true);
    // The factory test must not become the page the next normal start
    // opens: the user's page is written back after it.
    ReadCurrentGroup(mode, entry);
    LoadOptions();
    OpenGroupFromLayout(kFactoryTestMode, 0, 0);
    WriteCurrentGroup(mode, entry);
    return;
  }
  if (startMode == kStartNormal) {
    uint8_t burnIn = 0;
    tPackageTests::ReadBurnInMode(burnIn);
    if (burnIn && ProductHasGps()) {
      ApplyBurnInPortSettings(false);
      SilenceNmeaOutput();
    }
    ReadCurrentGroup(mode, entry);
    LoadOptions();
    if (burnIn) {
      mode = kBurnInMode;
      entry = kBurnInEntry;
    }
    OpenGroupFromLayout(mode, entry, 0);
    alarmsAllowed_.store(1, std::memory_order_relaxed);
    tInterfaceAlarms::Refresh();
    return;
  }
  ReadCurrentGroup(mode, entry);
  LoadOptions();
  OpenGroupFromLayout(mode, entry, 0);
  if (startMode == kStartDisplayTest) OpenOverlayDefault(kDisplayTestWindow, nullptr);
  if (startMode == kStartSonarTest) OpenOverlayDefault(kSonarTestWindow, nullptr);
}

// --- Options and language ----------------------------------------------------------

namespace {

// The chart library's code of each of the unit's languages it lists; the
// chart texts of every other language are English.
const char* ChartLanguageCode(int32_t language) {
  switch (language) {
    case 2: return "FR";
    case 3: return "ES";
    case 4: return "DE";
    case 5: return "IT";
    case 6: return "DA";
    case 7: return "SV";
    case 8: return "NL";
    case 9: return "FI";
    case 11: return "NO";
    case 12: return "PT";
    default: return "EN";
  }
}

// The unit's language becomes the phrase language and, as the clock feeds
// the chart library its UTC offset, the language of the chart library's
// object texts.
void ApplyLanguage(int32_t language) {
  ::SetLanguage(language);
  GetOrvaneSettings().SetLanguageCode(ChartLanguageCode(language));
}

}  // namespace

void tGroupManager::LoadOptions() {
  tSoundOptions sound;
  tPackageAudio().LoadSoundOptions(sound);
  sound.ToWords(soundOptions_);
  tInterfaceGroupManager proxy;
  proxy.GetToolTipOptions(toolTipsEnabled_);
  int32_t stored = 0;
  proxy.GetLanguage(stored);
  const int32_t language = stored == kLanguageNotChosen ? 0 : stored;
  windowLanguage_ = language;
  currentLanguage_ = language;
  ApplyLanguage(language);
  if (stored == kLanguageNotChosen) {
    uint8_t burnIn = 0;
    tPackageTests::ReadBurnInMode(burnIn);
    if (!languageWindowShown_ && StartMode() == kStartNormal && !burnIn) {
      languageWindowShown_ = 1;
      DebugPrint("GroupManager: no language chosen; the language list opens\n");
      OpenOverlayDefault(kLanguageWindow, nullptr);
    }
    return;
  }
  if (startupWizardOpened_) return;
  proxy.GetInitialSetupComplete(setupComplete_);
  if (!setupComplete_) OpenStartupWizardOnce();
}

void tGroupManager::OpenStartupWizardOnce() {
  // Posted: the language page asks from under the window lock, which comes
  // after the group manager's.
  if (startupWizardOpened_.exchange(1)) return;
  tInterfaceGroupManager().OpenWindow(kStartupWizard);
}

void tGroupManager::ClearStartupWizardGuard() { startupWizardOpened_ = 0; }

void tGroupManager::OnOptionsChanged() {
  tScope scope(*this);
  if (graphics_) {
    // At once, without coalescing.
    MarkDirty();
    redrawLevel_ = 2;
    redrawPending_ = 1;
    redrawAskedSincePulse_ = 1;
  }
  reloadOptions_ = 1;
  RefreshUnitOptions();
  ApplyDisplayOptions();
  tSimulatorSettings simulator;
  tPackageGPS().ReadSimulatorSettings(simulator);
  const uint8_t wasSteered = simulatorSteered_;
  simulating_ = simulator.Simulate ? 1 : 0;
  simulatorSteered_ = simulator.Simulate && simulator.FreeRun ? 1 : 0;
  if (simulatorSteered_ != wasSteered) ShowSimulatorKeysWhileSimulating();
  if (GetVekt2kHost().IsStarted()) GetNmea2000Params().PublishChanges();
}

void tGroupManager::ApplyDisplayOptions() {
  // Writing the records back applies them.
  tInterfaceGraphics graphics;
  tDisplaySettings display;
  graphics.LoadDisplaySettings(display);
  graphics.SaveDisplaySettings(display, 0);
  tCustomColourMap colours;
  graphics.LoadCustomColourMap(colours);
  graphics.SaveCustomColourMap(colours);
}

void tGroupManager::OnSetLanguage(int32_t language) {
  tScope scope(*this);
  if (language == currentLanguage_) return;
  if (language == kLanguageNotChosen) language = 0;
  currentLanguage_ = language;
  windowLanguage_ = language;
  ApplyLanguage(language);
  tMenuServer::CloseAllMenus();
  tGroupWindowFactory::Current().StoreDefaultMenus(true);
  // The first-page opening rebuilds the screen in the new language.
  tInterfaceGroupManager().OpenFirstGroup();
  if (GetVekt2kHost().IsStarted()) GetNmea2000Params().PublishChanges();
}

void tGroupManager::SetInitialSetupComplete(uint8_t complete) {
  tScope scope(*this);
  if (complete == setupComplete_) return;
  setupComplete_ = complete;
  CommitOption(kSetupCompleteOptionId);
}

void tGroupManager::SetVoiceFile(const tString&) { CommitOption(kVoiceFileOptionId); }

void tGroupManager::SetSoundOptions(const int32_t (&options)[3]) {
  tScope scope(*this);
  for (int i = 0; i < 3; ++i) soundOptions_[i] = options[i];
}

void tGroupManager::SoundOptions(int32_t (&options)[3]) const {
  for (int i = 0; i < 3; ++i) options[i] = soundOptions_[i];
}

void tGroupManager::SetToolTipOptions(uint8_t enabled) {
  tScope scope(*this);
  toolTipsEnabled_ = enabled;
}

void tGroupManager::SetCurrentMode(int32_t mode) {
  tScope scope(*this);
  currentMode_.store(mode, std::memory_order_relaxed);
  tInterfaceGroupManager::SetCurrentPage(mode, currentEntry_.load(std::memory_order_relaxed));
}

void tGroupManager::OnTick() {
  tScope scope(*this);
  // The pulse keeps the screen drawn at least once a second; a drawing asked
  // since the last pulse does that already, and a second one out of step
  // with it would only cost a composition more.
  if (started_ && !redrawAskedSincePulse_) RequestRedrawHere(0);
  redrawAskedSincePulse_ = 0;
}

void tGroupManager::ResetForTest() {
  tScope scope(*this);
  for (tWindowSlot& slot : group_) slot = tWindowSlot();
  for (tWindowSlot& slot : overlays_) slot = tWindowSlot();
  deferred_.Clear();
  graphics_ = nullptr;
  screen_ = tResourceID();
  statusText_ = tString();
  address_ = tMailAddress();
  keyTestMode_ = 0;
  alarmsAllowed_ = 0;
  runState_ = kRunning;
  savedBacklight_ = fadeLevel_ = 0;
  fadeStamp_ = 0;
  windowLanguage_ = currentLanguage_ = 0;
  currentEntry_ = 0;
  currentMode_ = 0;
  groupCount_ = overlayCount_ = 0;
  menuServerConnected_ = keyServerConnected_ = firstGroupRequested_ = 0;
  modeServerReady_ = 1;
  dataStorageReady_ = 0;
  focusedIndex_ = -1;
  focusSelection_ = 0;
  selectionFlag_ = 0;
  blinkPhase_ = 0;
  focusBeforeReprogramming_ = -1;
  toolTipShown_ = 0;
  toolTipsEnabled_ = 1;
  repeatInterval_ = 500;
  keyDown_ = zoomPairFired_ = 0;
  for (int16_t& key : timerKeys_) key = -1;
  nextTimerKey_ = 0;
  soundOptions_[0] = 257;
  soundOptions_[1] = 0;
  soundOptions_[2] = 1024 * 65536 + 1024;
  redrawLevel_ = 0;
  statusBar_ = nullptr;
  bannerShown_ = firstPresented_ = 0;
  bannerStamp_ = 0;
  redrawPending_ = coalescing_ = redrawAskedSincePulse_ = 0;
  allDirty_ = coveredBefore_ = 1;
  for (uint8_t& held : keysHeld_) held = 0;
  currentKey_ = 0;
  powerHoldFired_ = displayStateBeforeAlarm_ = reloadOptions_ = started_ = 0;
  for (int16_t& value : statusBox_) value = 0;
  flashReady_ = simulating_ = simulatorSteered_ = setupComplete_ = languageWindowShown_ = heldStartup_ = 0;
  factoryTold_ = 0;
  startupWizardOpened_ = 0;
  lastComposition_ = 0;
  composedBattery_ = composedSimulating_ = 0;
  composedRunState_ = kRunning;
}
