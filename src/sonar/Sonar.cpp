// The "Sonar" task: its mailbox, the start of the package object and the
// requests the proxy posts to it.

#include "sonar/Sonar.h"

#include "kernel/ComponentServer.h"
#include "kernel/Event.h"
#include "kernel/Mailbox.h"
#include "kernel/PackageStandIn.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "platform/Clock.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarMessages.h"

tEvent SonarStartEvent;

void tSonar::SetOwnAddress(tMailAddress address) {
  tLockScope lock(lock_);
  ownAddress_ = address;
  stub_.SetOwnAddress(address);
}

tMailAddress tSonar::OwnAddress() {
  tLockScope lock(lock_);
  return ownAddress_;
}

void tSonar::Initialise() {
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  SetSetupIndex(setup, true);
  tSonarChannelSelection channels;
  sonar.ReadSetting5(setup, channels);
  ApplyChannelSelection(setup, channels, false);
  for (int16_t entry = 0; entry < kSonarChartSlotCount; ++entry) {
    tSonarGainSettings gain;
    sonar.ReadSetting6(entry, int16_t(setup), gain);
    ApplyGainSettings(setup, entry, gain, false);
    tSonarPaletteScale scale;
    sonar.ReadSetting94(entry, int16_t(setup), scale);
    ApplyPaletteScale(setup, entry, scale);
  }
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  SetChartSettings(setup, chart, true);
  tSonarPaletteChoice palettes;
  sonar.ReadSetting12(setup, palettes);
  ApplyPaletteSelection(setup, palettes);
  tSonarTestOptions test;
  sonar.ReadSetting16(test);
  SetTestOptions(test);
  tSonarSetupNames names;
  sonar.ReadSetting109(names);
  SetSetupNames(names);
  RefreshChartState();
}

void tSonar::HandleMessage(const tMessageRef& message) {
  if (!message || message->packageId != kSonarPackageId) return;
  switch (message->number) {
    case kMsgSNSetSonarServerOptions: {
      tLockScope lock(lock_);
      stub_.SetOptions(MessageAs<tMsgSNSetSonarServerOptions>(message)->Flag);
      break;
    }
    case kMsgSNSetStandbyMode: {
      tLockScope lock(lock_);
      sonarRunning_ = MessageAs<tMsgSNSetStandbyMode>(message)->Standby != 0 ? 0 : 1;
      break;
    }
    default: break;
  }
}

void tSonar::SimulatorTick() {}

void tSonar::SonarTask(void*) {
  tSonar& sonar = Sonar();
  // A task that starts while the unit shuts down makes no mailbox.
  tMailboxRef mailbox;
  if (!IsShuttingDown()) mailbox = tMailboxRef::New();
  if (mailbox) sonar.SetOwnAddress(mailbox->Address());
  TaskStartedEvent.Set();
  AllTasksCreatedEvent.Wait();
  if (mailbox) ComponentServer.RegisterComponent(kSonarPackageId, kPackagePriority, mailbox->Address());
  // The records are read once data storage holds the stored ones: the event
  // generator's start-up, which the registration above lets go on, tells
  // when.
  SonarStartEvent.Wait();
  sonar.Initialise();
  tMessageRef message;
  for (;;) {
    if (IsShuttingDown() || !mailbox) {
      SleepMilliseconds(50);
      continue;
    }
    if (mailbox->Wait() != 0 || mailbox->Receive(&message) != kMailOk || !message) continue;
    sonar.HandleMessage(message);
    message.Clear();
  }
}

// The "SonarMaster" task works for the "Sonar" task's package and registers
// nothing of its own. The "SonarSPI" task is the module link's
// (module/SonarSPITask.cpp).
void SonarMasterTask(void*) { RunPackageTaskStandIn(0); }
