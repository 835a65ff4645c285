/*
 * Creates the one event generator on first use and gives it its mail address, its start-up
 * subscriptions, its reset to defaults and its saving at shutdown. The address has to be set
 * before the subscriptions are made, because they pass it on to the component server and to the
 * sub-objects. The lock is recursive, so a method that holds it may call another that takes it
 * again. Getters such as Core and Startup hand out copies made under that lock, which may be out
 * of date as soon as the caller has them.
 */
#include "events/EventGenerator.h"

#include <algorithm>
#include <utility>

#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "events/Messages.h"
#include "events/PackageEventGenerator.h"
#include "gps/PackageSerialServer.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/ComponentServer.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "search/PackageDataSearch.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

// The component types whose registrations the start-up follows, in the
// order of the subscriptions.
constexpr int32_t kFollowedComponentTypes[] = {6, 3, 22, 9, 18, 4, 5, 17, 14, 7, 8};

constexpr int32_t kLanguagePhrase = 524;

}  // namespace

int32_t tEventGenerator::ChosenLanguage() {
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  return language == kLanguageNotChosen ? 0 : language;
}

namespace {

// Never destroyed: tasks may still use it while the process ends. Only
// ResetForTest replaces it, under the kernel lock the tick thread holds.
tEventGenerator*& GeneratorSlot() {
  // The slot is the pointer itself, handed out by reference, so that a test can put another object
  // in its place.
  static tEventGenerator* generator = new tEventGenerator;
  return generator;
}

}  // namespace

tEventGenerator& EventGenerator() { return *GeneratorSlot(); }

void tEventGenerator::ResetForTest() {
  tEventGenerator*& slot = GeneratorSlot();
  tEventGenerator* fresh = new tEventGenerator;
  tEventGenerator* old = nullptr;
  {
    // The swap and the timer's reset share one hold of the kernel lock, so the tick thread cannot
    // meet the new object with the old timer counts.
    tKernelLockScope kernel;
    old = slot;
    slot = fresh;
    ResetTimerSideForTest();
  }
  // The screen's drawing interface ends with the object that made it.
  if (old->graphics_ && ScreenGraphics == old->graphics_.Get()) ScreenGraphics = nullptr;
  delete old;
}

tEventGenerator::tEventGenerator() {
  // The unit's own sources are always there.
  SourceTable.Active = 1;
}

tEventGenerator::~tEventGenerator() = default;

tDataSourceEntry* tEventGenerator::SourceEntry(int32_t deviceClass) {
  switch (deviceClass) {
    case 1: return &SonarData.DepthSource;
    case 2: return &SonarData.TemperatureSource;
    case 3: return &SerialData.Source;
    default: return nullptr;
  }
}

void tEventGenerator::SetMailAddress(tMailAddress address) {
  tLockScope lock(Lock);
  // Taken inside the generator's lock; with both held for the write, a reader needs only one of
  // them: MailAddress takes the kernel lock, SubscribeBroadcasts the other.
  tKernelLockScope kernel;
  address_ = address;
}

tMailAddress tEventGenerator::MailAddress() const {
  tKernelLockScope kernel;
  return address_;
}

void tEventGenerator::SubscribeBroadcasts() {
  tLockScope lock(Lock);
  for (int32_t type : kFollowedComponentTypes) ComponentServer.SubscribeToComponent(type, address_);
  FrameTracker.SetMailAddress(address_);
  SunMoon.SetMailAddress(address_);
  const int32_t language = ChosenLanguage();
  SetLanguage(language);
  SerialData.LanguagePhrase = tString(GetPhrase(kLanguagePhrase, language));
}

void tEventGenerator::DeleteUnusedWaypoints() {
  tInterfaceDataStorage storage;
  tPackageDataSearch search;
  int16_t count = 0;
  storage.GetWaypointCount(count);
  // Runs from the last position down, so that a deletion which closes up the list cannot shift a
  // position still to be visited. With a count of 0 the loop starts at -1 and does nothing.
  for (int32_t position = count - 1; position >= 0; --position) {
    int16_t slot = -1;
    tWaypointRecord record;
    // A waypoint that cannot be read is kept, as its kind is unknown.
    if (storage.GetWaypointSlot(position, slot) != 0 || storage.GetWaypoint(slot, record) != 0) continue;
    // A user's waypoint stays whether or not a route uses it; only route
    // points and chart targets left without a route go.
    if (record.Kind == 0) continue;
    int16_t routes = 0, route = -1;
    search.CountRoutesUsingWaypoint(slot, routes, route);
    if (routes != 0) continue;
    {
      // Navigation hears of the deletion while the record still exists; the lock is left again
      // before the storage call.
      tLockScope lock(Lock);
      Navigation.WaypointDeleted(slot);
    }
    storage.DeleteWaypoint(slot);
  }
}

// Reads each settings record and writes it back unchanged: the write is what matters here, not a
// new value.
void tEventGenerator::ReapplySerialSettings() {
  tPackageSerialServer serial;
  tSerialPortSettings ports;
  serial.ReadPortSettings(ports);
  serial.WritePortSettings(ports);
  tNmeaOutputSettings output;
  serial.ReadNMEAOutputSettings(output);
  serial.WriteNMEAOutputSettings(output);
}

void tEventGenerator::ResetToDefaults() {
  // Entered by hand because only the loading needs one unbroken hold; the steps after Leave take
  // the lock themselves where they need it.
  Lock.Enter();
  SonarData.LoadSettings();
  Navigation.LoadSettings();
  tPackageAudio audio;
  tSoundOptions sound;
  audio.LoadSoundOptions(sound);
  audio.SaveSoundOptions(sound);
  tAudioRecord104 record104;
  audio.ReadOption104(record104);
  audio.WriteOption104(record104);
  Lock.Leave();

  SonarData.ApplySetupSettings();
  Navigation.ApplyGpsSettings();
  ReplyCache.ResetChartViewModes();
  ReapplySerialSettings();
  DeleteUnusedWaypoints();
  {
    tLockScope lock(Lock);
    Navigation.TrailRecorder.Reset();
  }
  Navigation.NotifyNavigationChanged();
}

// Takes over only the distance log and the running seconds; the other members of CoreRecord keep
// their present values.
void tEventGenerator::LoadCoreSettings() {
  tEventGeneratorCore stored;
  tPackageEventGenerator().LoadSettings86(stored);
  tLockScope lock(Lock);
  CoreRecord.DistanceLog = stored.DistanceLog;
  CoreRecord.RunningSeconds = stored.RunningSeconds;
}

void tEventGenerator::SaveCoreSettings() {
  tEventGeneratorCore copy;
  {
    tLockScope lock(Lock);
    copy = CoreRecord;
  }
  tPackageEventGenerator().SaveSettings86(copy);
}

void tEventGenerator::SaveStateForShutdown() {
  tLockScope lock(Lock);
  SaveCoreSettings();
  Navigation.TrailRecorder.Flush();
  // A stop still waiting for the sonar's next column would never complete.
  SonarData.Logger.StopNow(true);
}

int32_t tEventGenerator::BusyLevel() const {
  tLockScope lock(Lock);
  return busyLevel_;
}

int32_t tEventGenerator::PulseCount() const {
  tLockScope lock(Lock);
  return pulses_.Count();
}

int32_t tEventGenerator::ListenerCount() const {
  tLockScope lock(Lock);
  return listenerCount_;
}

bool tEventGenerator::BlinkPhase() const {
  tLockScope lock(Lock);
  return blinkPhase_;
}

tEventGeneratorCore tEventGenerator::Core() const {
  tLockScope lock(Lock);
  return CoreRecord;
}

tStartupFlags tEventGenerator::Startup() const {
  tLockScope lock(Lock);
  return startup_;
}

// The count returned can exceed kStartupLogSize, so a caller must limit it before using it to
// index steps.
int32_t tEventGenerator::StartupLog(uint8_t steps[kStartupLogSize]) const {
  tLockScope lock(Lock);
  std::copy(startupLog_, startupLog_ + kStartupLogSize, steps);
  return startupLogCount_;
}

tRef<tPackageGraphics> tEventGenerator::DrawingInterface() const {
  tLockScope lock(Lock);
  return graphics_;
}

// Goes on counting when the log is full: after 70 steps the first 64 are kept and the count is 70.
void tEventGenerator::LogStep(eStartupStep step) {
  if (startupLogCount_ < kStartupLogSize) startupLog_[startupLogCount_] = step;
  ++startupLogCount_;
}

// An empty message is dropped silently, and the caller is not told whether a message was sent.
void tEventGenerator::Post(tMailAddress to, tMessageRef message) {
  if (message) MailboxTable.Send(to, std::move(message), kEventGeneratorPostWait);
}
