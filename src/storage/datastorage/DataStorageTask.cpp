#include "storage/datastorage/DataStorageTask.h"

#include <atomic>

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/UpwardHooks.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/DataStorageMessages.h"

namespace {

std::atomic<tWaypointDeletionHook> WaypointDeletion{nullptr};
const tUpwardHook WaypointDeletionHookEntry("SetWaypointDeletionHook",
                                            [] { return WaypointDeletion.load() != nullptr; });

using tHandler = void (*)(const tMessageRef& message);

// Deletes every waypoint listed when the message is handled, through the
// waypoint pages' own delete, which first replaces each use in a route by
// a new route point, so every route keeps all its legs.
void DeleteAllWaypointsExceptInRoute(const tMessageRef&) {
  const tWaypointDeletionHook deleteWaypoint = WaypointDeletion.load();
  if (deleteWaypoint == nullptr) return;
  tDataStorageLock lock(DataStorage);
  const int32_t count = DataStorage.WaypointList.GetCount();
  if (count == 0) return;
  // The route points made on the way join the list: only the slots listed
  // now are deleted.
  tGrowArray<int16_t> slots;
  for (int32_t i = 0; i < count; ++i) slots.At(i) = DataStorage.WaypointList[i];
  if (slots.GetCount() < count) return;
  for (int32_t i = 0; i < count; ++i) deleteWaypoint(slots[i], false);
}

void SaveModeTree(const tMessageRef&) { DataStorage.SaveModeList(); }

void ReceiveVoxaMessage(const tMessageRef& message) {
  const auto* voxa = MessageAs<tMsgDSReceiveVoxaMessage>(message);
  DataStorage.ReceiveVoxaMessage(voxa->Data, voxa->Length);
}

struct tHandlerRow {
  int16_t Number;
  tHandler Handler;
};

// The package has no certified requests.
constexpr tHandlerRow MessageHandlers[] = {
    {kMsgDSDeleteAllWaypointsExceptInRoute, &DeleteAllWaypointsExceptInRoute},
    {kMsgDSSaveModeTree, &SaveModeTree},
    {kMsgDSReceiveVoxaMessage, &ReceiveVoxaMessage},
};

}  // namespace

void SetWaypointDeletionHook(tWaypointDeletionHook hook) { WaypointDeletion.store(hook); }

void HandleDataStorageMessage(const tMessageRef& message) {
  if (message.IsEmpty() || message->packageId != kDataStoragePackage) return;
  for (const tHandlerRow& row : MessageHandlers) {
    if (row.Number == message->number) {
      row.Handler(message);
      return;
    }
  }
}

void DataStorageTaskEntry(void* argument) {
  (void)argument;
  tMailboxRef mailbox = tMailboxRef::New();
  MarkDataStorageTaskRunning();
  TaskStartedEvent.Set();
  AllTasksCreatedEvent.Wait();
  // No proxy may find the package before its data is in memory.
  DataStorage.Start();
  MarkDataStorageLoaded();
  if (mailbox.IsEmpty()) return;
  ComponentServer.RegisterComponent(kDataStoragePackage, kPackagePriority, mailbox->Address());
  // After shutdown a wait returns at once and nothing can be taken: the
  // task ends rather than spin.
  while (!IsShuttingDown()) {
    if (mailbox->Wait() != kMailOk) continue;
    tMessageRef message;
    if (mailbox->Receive(&message) != kMailOk) continue;
    HandleDataStorageMessage(message);
  }
}
