#include "groups/GroupManager.h"

#include <atomic>

#include "diagnostics/PackageTests.h"
#include "kernel/Trace.h"
#include "storage/FlashStore.h"
#include "storage/InterfaceDataStorage.h"

namespace {
std::atomic<int32_t> StartModeValue{0};
std::atomic<tGroupManager::tRedrawHook> RedrawHook{nullptr};
}  // namespace

void tGroupManager::SetStartMode(int32_t mode) { StartModeValue = mode; }

int32_t tGroupManager::StartMode() { return StartModeValue; }

void tGroupManager::RequestRedraw(int32_t level) {
  // A new composition may show the card-access image again.
  GetFlashStore().CardImageShown.store(0, std::memory_order_relaxed);
  if (tRedrawHook hook = RedrawHook.load()) hook(level);
}

void tGroupManager::SetRedrawHook(tRedrawHook hook) { RedrawHook = hook; }

void tGroupManager::ShutDown() {
  DebugPrint("GroupManager: shutdown\n");
  // Nothing changed may be lost: the store gets every setting first.
  tInterfaceDataStorage().SaveAll();
  // The tests package flushes every device and open file, then sets the
  // shutting-down flag.
  EnterShutdownMode(0);
}
