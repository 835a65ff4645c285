#pragma once
// The navigation package's one state object: the active leg (the main
// course) refreshed from every fix and published as NavUpdate, and the
// steering of the built-in simulator along a leg.
//
// Thread ownership: the fix handler runs on the "Initialization" thread,
// the proxy's operations on their callers' threads; all hold the state's
// recursive lock (6000). Lock order: navigation, then data storage, then
// GPS.

#include <cstdint>

#include "gps/CourseLine.h"
#include "gps/GPSFix.h"
#include "kernel/CriticalSection.h"
#include "kernel/KeyedList.h"
#include "kernel/LatLon.h"
#include "kernel/MailAddress.h"

inline constexpr int16_t kNavUpdateSubscriberCapacity = 20;

class tNavigationState {
public:
  tNavigationState();
  tNavigationState(const tNavigationState&) = delete;
  tNavigationState& operator=(const tNavigationState&) = delete;
  // Tests: replaces the package's state (NavigationPackageState) by a fresh
  // one. No task may run, and no one may keep a reference to the old object.
  static void ResetForTest();

  void SetAddress(tMailAddress address);
  tMailAddress Address();

  // tMsgGPGPSUpdate.
  void OnFix(const tGPSFix& fix);
  void StartNavigation(const tLatLon& origin, const tLatLon& destination, uint8_t immediate);
  void CancelNavigation();
  void SetNavigationMode(uint8_t steering);
  bool SubscribeNavUpdate(int16_t key, tMailAddress address);
  void UnsubscribeNavUpdate(int16_t key, tMailAddress address);
  void UnsubscribeAll(tMailAddress address);
  void ClearState();

  // Read under the lock (pages, tests).
  bool IsNavigating();
  bool IsSteering();
  bool HasPendingLeg();

private:
  void Broadcast();
  void SetSteeringLeg(const tLatLon& origin, const tLatLon& destination, uint8_t immediate);
  void SteeringStep(const tLatLon& position);
  void WriteSimulatorCourse(double bearing);

  tCriticalSection lock_{6000, "ComponentServer"};
  tLatLon pendingOrigin_;
  tLatLon pendingDestination_;
  uint8_t pending_ = 0;
  uint8_t steering_ = 0;
  tCourseLine steeringCourse_;
  uint8_t navigating_ = 0;
  tCourseLine mainCourse_;
  tMailAddress address_{-1, 0};
  tKeyedList subscribers_{kNavUpdateSubscriberCapacity};
  uint8_t haveFix_ = 0;
  tGPSFix lastFix_;
};

tNavigationState& NavigationPackageState();
