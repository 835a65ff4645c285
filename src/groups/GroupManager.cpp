#include "groups/GroupManager.h"

#include <atomic>

#include "diagnostics/PackageTests.h"
#include "events/PackageEventGenerator.h"
#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/PackageFlash.h"

namespace {
std::atomic<tGroupManager::tRedrawHook> RedrawHook{nullptr};
}  // namespace

void tGroupManager::SetStartMode(int32_t mode) { ::SetStartMode(mode); }

int32_t tGroupManager::StartMode() { return GetStartMode(); }

void tGroupManager::RequestRedraw(int32_t level) {
  // A new composition may show the card-access image again.
  tInterfaceFlash().ClearCardImageShown();
  if (tRedrawHook hook = RedrawHook.load()) hook(level);
}

void tGroupManager::SetRedrawHook(tRedrawHook hook) { RedrawHook = hook; }

void tGroupManager::ShutDown() {
  DebugPrint("GroupManager: shutdown\n");
  // Nothing changed may be lost: the event generator's state first, then
  // every setting reaches the store.
  tPackageEventGenerator().SaveStateForShutdown();
  tInterfaceDataStorage().SaveAll();
  // The tests package flushes every device and open file, then sets the
  // shutting-down flag.
  tPackageTests::PrepareShutdown();
}
