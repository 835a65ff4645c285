/*
 * Carries the group manager's window operations to the static functions of tPackageWindowFactory
 * through a virtual object that can be exchanged. Callers fetch the object with Current() for each
 * operation, so an installed replacement takes effect from the next call. The object keeps no
 * state of its own.
 */
#include "groups/GroupWindowFactory.h"

#include <atomic>

#include "storage/values/DataIdent.h"
#include "windows/PackageWindowFactory.h"
#include "windows/Window.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

namespace {
tGroupWindowFactory RealFactory;
// Null means that nothing is installed and RealFactory answers.
std::atomic<tGroupWindowFactory*> Installed{nullptr};
}  // namespace

int32_t tGroupWindowFactory::CreateWindow(const tResourceID& parent, const tInt32Pair& pair,
                                          tShortPair position, tShortPair size, int32_t language,
                                          const tDeviceDataIdent& dataSource, tWindowKey& key,
                                          uint8_t& focusable, uint8_t& reprogrammable, uint8_t& fullScreen,
                                          const tRef<tAdditionalWindowCreationParameters>& parameters) {
  return tPackageWindowFactory::CreateWindow(parent, &pair, position, size, language, dataSource, key,
                                             focusable, reprogrammable, fullScreen, parameters);
}

int32_t tGroupWindowFactory::ShowCreatedWindow(const tRef<tWindow>& window, tWindowKey& key) {
  return tPackageWindowFactory::ShowCreatedWindow(window, key);
}

void tGroupWindowFactory::CallWindowMethod(const tResourceID& window, int32_t command, int32_t a, int32_t b) {
  tPackageWindowFactory::CallWindowMethod(window, command, a, b);
}

bool tGroupWindowFactory::WindowCoversScreen(const tResourceID& window, uint8_t& covers) {
  return tPackageWindowFactory::WindowCoversScreen(window, covers);
}

bool tGroupWindowFactory::WindowBounds(const tResourceID& window, tRect& bounds) {
  return tPackageWindowFactory::WindowBounds(window, bounds);
}

void tGroupWindowFactory::StoreDefaultMenus(bool reset) { tPackageWindowFactory::StoreDefaultMenus(reset); }

void tGroupWindowFactory::OnPackageEvent(int32_t packageType, tMailAddress address) {
  tPackageWindowFactory::OnPackageEvent(packageType, address);
}

tGroupWindowFactory& tGroupWindowFactory::Current() {
  // Loaded once into a local, so the test and the use see the same pointer even if Install runs in
  // between. The acquire pairs with the release in Install: a thread that sees the new pointer
  // also sees the factory as it was set up before.
  tGroupWindowFactory* factory = Installed.load(std::memory_order_acquire);
  return factory ? *factory : RealFactory;
}

// Only the pointer is kept, so the caller still owns the factory and must keep it alive until it
// is replaced and calls already under way have returned.
void tGroupWindowFactory::Install(tGroupWindowFactory* factory) {
  Installed.store(factory, std::memory_order_release);
}
