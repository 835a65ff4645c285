/*
 * Forwards each call to the package's single navigation state, which does the locking and the
 * work.
 */
#include "gps/PackageNavigation.h"

#include "gps/NavigationState.h"

void tPackageNavigation::StartNavigation(const tLatLon& origin, const tLatLon& destination,
                                         uint8_t immediate) {
  // The state is looked up on each call and not kept, so a proxy reaches the new object after
  // ResetForTest has replaced the old one.
  NavigationPackageState().StartNavigation(origin, destination, immediate);
}

void tPackageNavigation::CancelNavigation() { NavigationPackageState().CancelNavigation(); }
void tPackageNavigation::SetNavigationMode(uint8_t steering) {
  NavigationPackageState().SetNavigationMode(steering);
}

bool tPackageNavigation::SubscribeNavUpdate(int16_t key, tMailAddress address) {
  return NavigationPackageState().SubscribeNavUpdate(key, address);
}

void tPackageNavigation::UnsubscribeNavUpdate(int16_t key, tMailAddress address) {
  NavigationPackageState().UnsubscribeNavUpdate(key, address);
}

// Ends neither the leg nor the steering; CancelNavigation does that.
void tPackageNavigation::ClearState() { NavigationPackageState().ClearState(); }
