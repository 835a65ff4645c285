#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/Trace.h"

namespace {

using tHandler = void (*)(const tMessageRef& message);

// The server's own messages: nothing in the unit sends any, so every slot is
// empty and an empty slot is never called.
constexpr tHandler kHandlers[13] = {};
constexpr tHandler kCertifiedHandlers[4] = {};

void Dispatch(const tMessageRef& message) {
  if (message->packageId != kComponentServerPackageId) return;
  const int32_t number = message->number;
  tHandler handler = nullptr;
  if (number >= 0 && number < 13)
    handler = kHandlers[number];
  else if (number >= kFirstCertifiedNumber && number < kFirstCertifiedNumber + 4)
    handler = kCertifiedHandlers[number - kFirstCertifiedNumber];
  if (handler != nullptr) handler(message);
}

}  // namespace

void ComponentServerTask(void*) {
  tMailbox mailbox;
  // A line for the unit's developers, not its users: the trace's.
  DebugPrint(
      "#####################     //assert(MailAddress == tMailAddress(COMPONENT_SERVER_MAILBOX_ID)); ");
  TaskStartedEvent.Set();
  AllTasksCreatedEvent.Wait();
  ComponentServer.RegisterComponent(kComponentServerPackageId, kPackagePriority, mailbox.Address());
  for (;;) {
    // The mailbox lives on the stack: the task stops rather than end.
    if (IsShuttingDown()) StopTaskForShutdown();
    if (mailbox.Wait(-1, {}) != 0) continue;
    tMessageRef message;
    if (mailbox.Receive(&message) == 0) Dispatch(message);
  }
}
