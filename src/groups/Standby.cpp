// The group manager's standby and shutdown: entering standby (the screen
// dark, the backlight fading up and down while the loop runs), leaving it on
// a key release, and the shutdown that saves everything and stops the unit.
//
// Runs on the group manager's task under the state's lock (tScope).

#include "device/DisplayEmulation.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/Time.h"
#include "n2k/Vekt2kEvents.h"
#include "sonar/PackageSonar.h"

namespace {

constexpr uint32_t kDarkMs = 10000;
constexpr uint32_t kFadeStepMs = 75;
// NMEA 2000 events of standby entry and exit.
constexpr int32_t kStandbyEnteredEvent = 68;
constexpr int32_t kStandbyLeftEvent = 69;

void RaiseNetworkEvent(int32_t entry) {
  if (tVekt2kEvents* events = GetNmea2000Events()) events->TriggerEvent(entry, 255, 255, -1);
}

}  // namespace

void tGroupManager::OnEnterStandby(uint8_t shutDown) {
  tScope scope(*this);
  if (runState_ != kRunning) return;
  fadeStamp_ = GetMilliseconds();
  tMenuServer::CloseAllMenus();
  OnCloseAllWindows();
  SaveState();
  ClearHeldKeys();
  if (shutDown) {
    runState_ = kShuttingDown;
  } else {
    tDisplaySettings display;
    tInterfaceGraphics().LoadDisplaySettings(display);
    savedBacklight_ = display.Brightness;
    if (savedBacklight_ < 0) {
      fadeLevel_ = savedBacklight_;
      runState_ = kStandbyNoBacklight;
    } else {
      fadeLevel_ = 0;
      SetLcdBrightness(0);
      runState_ = kStandbyDark;
    }
    tPackageSonar().SetStandbyMode(1);
    RaiseNetworkEvent(kStandbyEnteredEvent);
  }
  Compose();
  if (shutDown) OnShutDown();
}

void tGroupManager::OnExitStandby() {
  tScope scope(*this);
  if (runState_ == kRunning || runState_ == kShuttingDown) return;
  SetLcdBrightness(savedBacklight_);
  tPackageSonar().SetStandbyMode(0);
  RaiseNetworkEvent(kStandbyLeftEvent);
  runState_ = kRunning;
  RequestRedrawHere(2);
}

void tGroupManager::StandbyFadeStep() {
  const uint32_t now = GetMilliseconds();
  const uint32_t since = now - fadeStamp_;
  switch (runState_) {
    case kStandbyDark:
      if (since < kDarkMs) return;
      tInterfaceGraphics().SetDisplayEnabled(1, 0);
      fadeStamp_ = now;
      runState_ = kStandbyBrightening;
      return;
    case kStandbyBrightening:
      if (since < kFadeStepMs) return;
      fadeStamp_ = now;
      SetLcdBrightness(++fadeLevel_);
      if (fadeLevel_ >= savedBacklight_) runState_ = kStandbyDimming;
      return;
    case kStandbyDimming:
      if (since < kFadeStepMs) return;
      fadeStamp_ = now;
      SetLcdBrightness(--fadeLevel_);
      if (fadeLevel_ <= 0) runState_ = kStandbyDark;
      return;
    default: return;
  }
}

void tGroupManager::OnShutDown() {
  tScope scope(*this);
  powerHoldFired_ = 0;
  tMenuServer::CloseAllMenus();
  OnCloseAllWindows();
  ClearHeldKeys();
  ShutDown();
}
