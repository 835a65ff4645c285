// The event generator's start-up: each step runs once, when the last of the
// packages it needs has registered, whatever order they register in.

#include "alarms/AudioSequence.h"
#include "alarms/PackageAudio.h"
#include "alarms/RaiseAlarm.h"
#include "alarms/SoundOptions.h"
#include "device/ScreenPresent.h"
#include "diagnostics/PackageTests.h"
#include "events/EventGenerator.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManager.h"
#include "kernel/Event.h"
#include "kernel/Phrase.h"
#include "kernel/ResourceID.h"
#include "kernel/StartupFlags.h"
#include "n2k/Vekt2kTask.h"
#include "sonar/Sonar.h"
#include "windows/PackageWindowFactory.h"

namespace {

// Component types (package ids) the start-up follows.
enum : int32_t {
  kAudioType = 3,
  kDatabaseType = 4,
  kDataSearchType = 5,
  kDataStorageType = 6,
  kFlashType = 7,
  kGpsType = 8,
  kGraphicsType = 9,
  kNavigationType = 14,
  kSerialServerType = 17,
  kSonarType = 18,
  kEventGeneratorType = 22,
};

constexpr int32_t kEventPackageRegistered = 57;
constexpr int32_t kNoticeFirstPhrase = 1499;
constexpr int32_t kNoticeSecondPhrase = 1253;

// The start-up tone sets the envelope of every later tone and plays nothing;
// the factory test's is flat.
bool AppendStartupEnvelope(tAudioSequence& program, bool factoryTest) {
  if (factoryTest) return program.AppendNew<tAudioEnvelope>(0, kFullVolume, 0, kFullVolume, 0);
  return program.AppendNew<tAudioEnvelope>(20, kFullVolume, 20, kFullVolume, 100);
}

}  // namespace

void tEventGenerator::HandleStartupProgress(int32_t type, tMailAddress component) {
  Lock.Enter();
  switch (type) {
    case kAudioType: startup_.AudioPending = true; break;
    case kDatabaseType: startup_.WarningPending = true; break;
    case kDataSearchType:
      ReplyCache.SetReplyAddress(address_);
      startup_.DataSearchPending = true;
      startup_.DataSearchReady = true;
      break;
    case kDataStorageType:
      LoadCoreSettings();
      SonarData.LoadSettings();
      SonarData.LoadWaterLog();
      Navigation.RestoreLastPosition();
      Lock.Leave();
      ResetToDefaults();
      LoadBurnInState();
      Lock.Enter();
      LogStep(kStepLoadAndReset);
      startup_.DataStorageReady = true;
      AllowNmea2000Start();
      break;
    case kFlashType: StorageWatcher.Start(address_); break;
    case kGpsType: startup_.GpsPending = true; break;
    case kGraphicsType:
      startup_.GraphicsReady = true;
      MakeDrawingInterface();
      break;
    case kNavigationType: startup_.NavigationPending = true; break;
    case kSerialServerType: startup_.SerialServerPending = true; break;
    case kSonarType: startup_.SonarPending = true; break;
    case kEventGeneratorType: startup_.EventGeneratorPending = true; break;
    default: break;
  }
  RunStartupSteps();
  Lock.Leave();
  NotifyEvent(kEventPackageRegistered);
}

// Under the lock (taken once by the caller), which the steps that call
// other packages' settings services leave around those calls.
void tEventGenerator::RunStartupSteps() {
  // A unit shut down during its start starts nothing more: the package
  // locks are inert from then on, and a package started now would write
  // under none while the shutdown's own drawing and saving read. Each step
  // looks again, since one registration may make several due and a step
  // may take seconds on a loaded host (the sonar's four large canvases):
  // the task is to see the shutdown and stop soon after it.
  const auto due = [](bool ready) { return ready && !IsShuttingDown(); };
  tStartupFlags& s = startup_;
  const tMailAddress own = address_;
  if (due(s.WarningPending && s.DataStorageReady)) {
    s.WarningPending = false;
    ShowStartupWarning();
  }
  if (due(s.AudioPending && s.DataStorageReady)) {
    s.AudioPending = false;
    PlayStartupTone();
  }
  if (due(s.EventGeneratorPending && s.DataStorageReady)) {
    s.EventGeneratorPending = false;
    SonarData.LoadSettings();
    Navigation.LoadSettings();
    Navigation.ApplyGpsSettings();
    LogStep(kStepReloadSettings);
  }
  if (due(s.SonarPending && s.DataStorageReady && s.GraphicsReady)) {
    s.SonarPending = false;
    Lock.Leave();
    SonarData.ApplySonarSettings(own);
    SonarStartEvent.Set();
    Lock.Enter();
    s.SonarStarted = true;
    LogStep(kStepStartSonar);
  }
  if (due(s.SerialServerPending && s.DataStorageReady)) {
    s.SerialServerPending = false;
    Lock.Leave();
    ReapplySerialSettings();
    Lock.Enter();
    s.SerialSettingsApplied = true;
    LogStep(kStepApplySerialSettings);
  }
  if (due(s.GpsPending && s.NavigationPending && s.DataStorageReady && s.DataSearchReady &&
          s.SerialSettingsApplied)) {
    s.GpsPending = false;
    s.NavigationPending = false;
    // The GPS package's calls come before this lock (the GPS state calls
    // into the event generator under its own): the navigation start takes
    // it only for its own steps.
    Lock.Leave();
    Navigation.Start(own);
    Lock.Enter();
    s.NavigationStarted = true;
    LogStep(kStepStartNavigation);
  }
  if (due(s.DataSearchPending && s.DataStorageReady)) {
    s.DataSearchPending = false;
    Lock.Leave();
    Navigation.NotifyNavigationChanged();
    Lock.Enter();
    LogStep(kStepNavigationChanged);
  }
}

// The tests package keeps the burn-in mode and opens this run's record.
void tEventGenerator::LoadBurnInState() {
  uint8_t burnIn = 0;
  tPackageTests::ReadBurnInMode(burnIn);
  tPackageTests::WriteBurnInMode(burnIn != 0);
  tPackageTests::CountTestRecords();
}

void tEventGenerator::PlayStartupTone() {
  tRef<tAudioSequence> program;
  if (!tAudioSequence::Create(program)) return;
  if (!AppendStartupEnvelope(*program, tGroupManager::StartMode() == 1)) return;
  int32_t id = -1;
  tPackageAudio().PlaySequence(program, 0, id);
  LogStep(kStepStartupTone);
}

void tEventGenerator::ShowStartupWarning() {
  uint8_t burnIn = 0;
  tPackageTests::ReadBurnInMode(burnIn);
  const int32_t language = ChosenLanguage();
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  if (settings.SonarFirst != 0 || burnIn != 0) return;
  tString text(GetPhrase(kNoticeFirstPhrase, language));
  text.Append(tString("\n\n"));
  text.Append(tString(GetPhrase(kNoticeSecondPhrase, language)));
  RaiseAlarmEx(kAlarmStartupNotice, text);
  LogStep(kStepStartupWarning);
}

void tEventGenerator::MakeDrawingInterface() {
  // A later registration of the graphics package keeps the interface: other
  // tasks may be drawing through it.
  if (graphics_) return;
  tRef<tPackageGraphics> graphics = tRef<tPackageGraphics>::New();
  if (!graphics) return;
  tResourceID screen;
  int32_t mode = kCanvasWaitForDisplay;
  if (graphics->CreateCanvas({FrameWidth, FrameHeight}, 4, mode, 0, screen) == 0) {
    graphics->SetTarget(screen);
    graphics->SelectImageSet(0);
  }
  graphics_ = graphics;
  ScreenGraphics = graphics_.Get();
  LogStep(kStepDrawingInterface);
}
