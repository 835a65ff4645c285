#pragma once
// The proxy of the navigation package (package 14): the active leg, the
// simulator steering and the NavUpdate subscriptions. Every operation acts
// on the navigation state under its lock.
//
// Built on the caller's stack for the call at hand; any task.

#include <cstdint>

#include "gps/NavigationMessages.h"
#include "kernel/LatLon.h"
#include "kernel/Package.h"

class tPackageNavigation : public tPackage {
public:
  tPackageNavigation() : tPackage(kNavigationPackageId) {}

  // A new leg from origin to destination; with immediate 0 while steering
  // it waits until the simulator has passed the current destination.
  void StartNavigation(const tLatLon& origin, const tLatLon& destination, uint8_t immediate);
  void CancelNavigation();
  void SetNavigationMode(uint8_t steering);
  bool SubscribeNavUpdate(int16_t key, tMailAddress address);
  void UnsubscribeNavUpdate(int16_t key, tMailAddress address);
  void ClearState();
};
