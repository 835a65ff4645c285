#include "gps/PackageNavigation.h"

#include "gps/NavigationState.h"

void tPackageNavigation::StartNavigation(const tLatLon& origin, const tLatLon& destination,
                                         uint8_t immediate) {
  GetNavigationState().StartNavigation(origin, destination, immediate);
}

void tPackageNavigation::CancelNavigation() { GetNavigationState().CancelNavigation(); }
void tPackageNavigation::SetNavigationMode(uint8_t steering) {
  GetNavigationState().SetNavigationMode(steering);
}

bool tPackageNavigation::SubscribeNavUpdate(int16_t key, tMailAddress address) {
  return GetNavigationState().SubscribeNavUpdate(key, address);
}

void tPackageNavigation::UnsubscribeNavUpdate(int16_t key, tMailAddress address) {
  GetNavigationState().UnsubscribeNavUpdate(key, address);
}

void tPackageNavigation::ClearState() { GetNavigationState().ClearState(); }
