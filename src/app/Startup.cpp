#include "app/Startup.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "alarms/AlarmList.h"
#include "app/TaskTable.h"
#include "chartpages/ChartPages.h"
#include "chartpages/GPSPages.h"
#include "chartpages/NavigationPages.h"
#include "chartpages/WndChartDataOptions.h"
#include "database/OrvanePort.h"
#include "device/ModelTable.h"
#include "device/ScreenPresent.h"
#include "diagnostics/DiagnosticPages.h"
#include "diagnostics/TestsData.h"
#include "events/DemoMode.h"
#include "events/EventGenerator.h"
#include "events/NmeaSentenceSink.h"
#include "events/PackageEventGenerator.h"
#include "events/SonarLogSettings.h"
#include "events/StorageWatcher.h"
#include "gps/GPSState.h"
#include "gps/PackageSerialServer.h"
#include "gps/Positions.h"
#include "graphics/CardAccessImage.h"
#include "graphics/GraphicsState.h"
#include "groups/FactoryReset.h"
#include "groups/GroupManager.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/CallbackPackage.h"
#include "kernel/ComPort.h"
#include "kernel/FileNames.h"
#include "kernel/PathsConfig.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/Trace.h"
#include "kernel/UpwardHooks.h"
#include "n2k/Vekt2kMFD.h"
#include "platform/Clock.h"
#include "platform/HostPath.h"
#include "platform/HostVolume.h"
#include "platform/SerialPort.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/ModeWordSource.h"
#include "search/FeatureNames.h"
#include "settings/SettingsPages.h"
#include "settings/WndKeyboard.h"
#include "settings/WndLLInput.h"
#include "sonar/Sonar.h"
#include "sonar/SonarRecords.h"
#include "sonarpages/SonarPages.h"
#include "storage/datastorage/DataStorageTask.h"
#include "storage/flash/FlashTask.h"
#include "storage/flash/PosixDevice.h"
#include "userdata/WaypointDeletion.h"
#include "userdata/pages/WaypointPages.h"
#include "windows/NavigationCommands.h"
#include "windows/PopupTimeout.h"
#include "windows/Window.h"
#include "windows/WndPopupBox.h"

namespace {
struct tTestKeyword {
  const char* text;
  int32_t mode;
};
constexpr tTestKeyword kTestKeywords[] = {{"TEST", 1}, {"LCDTEST", 2}, {"TUNINGTEST", 3}};

// The tasks live until the process ends.
tTask* InitializationTaskObject = nullptr;

void TickPortWake() { Serial.Tick(); }
// Card detection looks once a second, on the GPS clock's new second: the
// tick wakes for that second anyway, and a second of the card's own would
// wake it once more out of step with it.
void TickClockTick(uint32_t elapsedMs) {
  tGPSState& gps = GetGPSState();
  const int32_t before = gps.ClockSeconds();
  gps.ClockTick(static_cast<int32_t>(elapsedMs));
  if (gps.ClockSeconds() > before) PollFlashDevices();
}
void TickAddSample() { TestsData().AddSample(1170, kSampleMains); }

// The steps until a tick call has work: the event generator's next due
// tick, a COM port's write delay, the GPS clock's next second. The sonar
// simulator's call and the tests package's sample wait for nothing: they
// run with the steps slept through.
uint32_t TickStepsUntilDue() {
  uint32_t steps = std::min(tEventGenerator::StepsUntilDue(), Serial.TicksUntilWake());
  // The clock carries a second once it holds more than 1000 ms.
  const int32_t held = GetGPSState().ClockMilliseconds();
  const uint32_t toSecond = held >= 1000 ? 1 : uint32_t(1000 - held) / tTickSchedule::kPeriodMs + 1;
  return std::min(steps, toSecond);
}
}  // namespace

std::vector<int32_t> TestModesIn(const char* commandLine) {
  std::vector<int32_t> modes;
  if (!commandLine) return modes;
  for (const tTestKeyword& keyword : kTestKeywords)
    if (std::strstr(commandLine, keyword.text)) modes.push_back(keyword.mode);
  return modes;
}

void ApplyTestKeywords(const char* commandLine) {
  for (int32_t mode : TestModesIn(commandLine)) {
    tGroupManager::SetStartMode(mode);
    tAlarmList::Enable(false);
  }
}

void ShowCardAccessUnlessDemo() {
  if (EventGenerator().DemoModeFlag.load(std::memory_order_relaxed) == 0) ShowCardAccessImage();
}

const tTickCalls& PackageTickCalls() {
  static const tTickCalls calls = [] {
    tTickCalls c;
    c.portWake = &TickPortWake;
    c.clockTick = &TickClockTick;
    c.every5Ms = &tEventGenerator::OnTimer;
    c.every50Ms = &tSonar::SimulatorTick;
    c.eachPass = &TickAddSample;
    c.stepsUntilDue = &TickStepsUntilDue;
    return c;
  }();
  return calls;
}

namespace {

// What the windows ask of the event generator, which sits above them: the
// pop-up box's time-out (event 0) and the navigation commands. The route
// leg waits for the navigation state; until then a leg cannot be made.
void InstallWindowHooks() {
  SetPopupTimeoutHooks([](int32_t ms) { EventGenerator().ArmTimeoutEvent(ms); },
                       [] { EventGenerator().DisarmTimeoutEvent(); });
  tNavigationCommands navigation;
  navigation.GotoWaypoint = [](int16_t slot) { tPackageEventGenerator().GotoWaypoint(slot); };
  navigation.GotoWaypointFlagged = [](int16_t slot) { tPackageEventGenerator().GotoWaypointFlagged(slot); };
  navigation.GotoPositionNamed = [](const tMercatorPoint& position, const tString&) {
    tPackageEventGenerator().GotoPosition(position);
  };
  navigation.GotoMapFeature = [](const tResourceID& feature) {
    tPackageEventGenerator().GotoMapFeature(feature);
  };
  // A temporary route leg, made on the caller's task as the gotos are.
  navigation.ActivateRoute = [](int16_t slot) { return EventGenerator().Navigation.ActivateRoute(slot); };
  navigation.ActivateRouteWithFlag = [](int16_t slot) {
    return EventGenerator().Navigation.ActivateRouteWithFlag(slot);
  };
  navigation.ReadVesselFix = [](bool& valid, tMercatorPoint& position, int32_t& altitude) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    const tGPSFix& fix = generator.Navigation.Current.Fix;
    valid = fix.Valid != 0 || fix.PositionValid != 0;
    if (valid) position = LatLonToMercator({fix.Latitude, fix.Longitude});
    altitude = fix.AltitudeValid != 0 ? int32_t(fix.Altitude) : 0;
  };
  SetNavigationCommands(navigation);
  // A text edit and a position pair hand their editing to these windows.
  SetKeyboardOpener(&tWndKeyboard::Open);
  SetLLInputOpener(&tWndLLInput::Open);
  // Demo mode's entering and leaving reset the unit as the menu's factory
  // reset does.
  SetFactoryResetHook(&ResetToFactoryDefaults);
  // The page-layout divider arrows blink with the event generator.
  SetBlinkPhaseHook([] { return EventGenerator().BlinkPhase(); });
}

// What the display floors ask of the packages above them: a brightness
// change goes to the other displays through the NMEA 2000 node, a contrast
// change makes the windows redraw (event 49), and a screen the shell makes
// after a frame was presented asks the group manager for a whole new one,
// so the first page is never left unseen.
void InstallDisplayHooks() {
  GraphicsState.Hooks.SendBacklightLevel = &SendNmea2000BacklightLevel;
  GraphicsState.Hooks.PostRedrawEvent = [](int32_t event) {
    tPackageEventGenerator().PostRedrawEvent(event);
  };
  // The group manager installs the same as it makes its screen; here it is
  // there before any task runs.
  SetScreenCreatedHook(&tGroupManager::RequestWholeScreen);
}

// The chart floors' hooks: the renderer's name search behind the data
// search's feature lookups, the sonar's mode word for the renderer, and the
// chart library's copies into the database's layer canvas.
void InstallChartHooks() {
  SetFeatureByNameSearch(&FindMapFeatureByName);
  InstallModeWordSource(&GetSonarModeWord);
  InstallChartRasterHooks();
}

// Where the unit's card is: the folder a user puts charts and files in for
// the unit, and takes its logs and exports from.
void TellWhereTheCardIs() {
  const char* folder = GetCard0Directory();
  if (folder == nullptr || folder[0] == '\0') {
    TellUser("Card: none (paths.ini names no Card0Directory)");
    return;
  }
  const std::string path = TranslateHostPath(folder);
  std::error_code error;
  const std::string shown = std::filesystem::absolute(path, error).lexically_normal().string();
  if (HostFolderReadable(path.c_str()))
    TellUser("Card: the folder %s", shown.c_str());
  else
    TellUser("Card: none in; the folder %s, once made, is the card", shown.c_str());
}

}  // namespace

void InitApplication() {
  ThreadsStarted = 1;
  TellWhereTheCardIs();
  // Which host device each COM port stands for, from the ".ini" beside the
  // executable.
  LoadSerialDevicePaths(IniFileName);
  SetCardAccessHook(&ShowCardAccessUnlessDemo);
  // Data storage's delete-all keeps routes whole through user data's
  // deletion.
  SetWaypointDeletionHook(&DeleteWaypoint);
  RegisterWindowFrameworkClasses();
  RegisterGPSPages();
  RegisterChartPages();
  RegisterNavigationPages();
  RegisterSonarPages();
  RegisterDiagnosticPages();
  RegisterSettingsPages();
  RegisterWaypointPages();
  InstallWindowHooks();
  InstallDisplayHooks();
  InstallChartHooks();
  // Sonar log names carry the card's drive letter.
  MapCardDrive();
  // The chart menu opens the data boxes' options window {1, 22}.
  RegisterChartDataOptionsWindow();
  // The navigation state's sentences go out through the serial server; a
  // card put in opens its window through the group manager.
  SetNmeaSentenceSink([](const tString& sentence) { tPackageSerialServer().SendSentence(sentence); });
  tStorageWatcher::SetOpenWindowHook([](int32_t group, int32_t window) {
    tInterfaceGroupManager().OpenWindow(tInt32Pair{group, window});
  });
  // The GPS state is built here, before the tick that advances its clock,
  // and the event generator with the value lists of the unit's own sources
  // before any task reads them.
  GetGPSState();
  EventGenerator();
  InitializationTaskObject = new tTask(kInitializationPriority, &InitializationTask, nullptr,
                                       kInitializationStackSize, "Initialization");
  if (!StartTickThread(PackageTickCalls())) TellUser("The tick thread could not be created");
}

void CheckUpwardHooks() { UpwardHooksInstalledBy(nullptr); }

void RunTaskTable(const tTaskRow* rows, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    // A unit shut down during start-up starts nothing more: the process is
    // about to end, and a new task would find its package locks inert.
    if (IsShuttingDown()) break;
    const tTaskRow& row = rows[i];
    if (row.stackArea) {
      new tTask(row.priority, row.entry, row.stackArea, row.stackSize, row.name);
      continue;
    }
    if (!SharedMailbox) SharedMailbox = tMailboxRef::New();
    tRegistrationRecord record;
    record.sharedMailbox = SharedMailbox;
    row.entry(&record);
    if (record.slot >= 0 && record.slot < kMailboxSlotCount) CallbackTable[record.slot] = record.callback;
  }
}

bool ServeOneCallbackMessage() {
  if (!SharedMailbox) return false;
  if (SharedMailbox->Wait() != 0) return false;
  tMessageRef message;
  if (SharedMailbox->Receive(&message) != 0 || !message) return false;
  const int16_t slot = message->targetSlot;
  if (slot >= 0 && slot < kMailboxSlotCount && CallbackTable[slot]) CallbackTable[slot](&message);
  return true;
}

void ServeCallbackPackages() {
  if (!SharedMailbox) return;
  for (;;) {
    // Once the unit shuts down every wait returns at once: the callback
    // packages' task stops.
    if (IsShuttingDown()) StopTaskForShutdown();
    ServeOneCallbackMessage();
  }
}

void InitializationTask(void*) {
  GetProductBrand();
  RunTaskTable(TaskTable, kTaskTableRowCount);
  AllTasksCreatedEvent.Set();
  ServeCallbackPackages();
}

void IdleTask(void*) {
  TaskStartedEvent.Set();
  // No other task reaches anything of this one, so it ends instead of
  // sleeping on: the process cannot end before every thread of it has, and
  // on a busy host a thread of idle priority may wait tens of seconds for
  // a turn after the one in which it saw the shutdown.
  while (!IsShuttingDown()) {
    IdleFlag.store(1, std::memory_order_relaxed);
    if (IdleRequested.load(std::memory_order_relaxed) == 1) IdleEvent.Set();
    WaitForNextIdleTurn();
  }
}
