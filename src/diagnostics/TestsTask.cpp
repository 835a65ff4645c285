#include "diagnostics/TestsTask.h"

#include "diagnostics/PackageTests.h"
#include "diagnostics/TestsData.h"
#include "events/Messages.h"
#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/Mailbox.h"

namespace {
// The package's own mailbox; lives as long as the process.
tMailboxRef TestsMailbox;
}  // namespace

void TestsTaskMessageHandler(tMessageRef* message) {
  if (message == nullptr || !*message) return;
  const tMessageRef& m = *message;
  if (m->packageId == kEventGeneratorPackage && m->number == kMsgEGPulseEvent) {
    TestsData().OnPulse();
  } else if (m->packageId == kComponentServerPackageId && m->number == kMsgCPNewPrimaryComponent &&
             MessageAs<tMsgCPNewPrimaryComponent>(m)->type == kEventGeneratorPackage) {
    TestsData().OnComponentEvent();
  }
  // Messages of the package itself have no handlers: it defines none.
}

void TestsTask(void* registrationRecord) {
  auto* record = static_cast<tRegistrationRecord*>(registrationRecord);
  TestsMailbox = tMailboxRef::New();
  if (!TestsMailbox || TestsMailbox->Address().IsNone()) return;
  const tMailAddress address = TestsMailbox->Address();
  // Joined to the shared mailbox before the subscription: an event
  // generator already registered answers it at once, and that answer must
  // reach the callback.
  if (record && record->sharedMailbox) TestsMailbox->Redirect(record->sharedMailbox->Address());
  TestsData().RegisterWithEventGenerator(address);
  ComponentServer.RegisterComponent(kTestsPackageId, kPackagePriority, address);
  if (record) {
    record->slot = address.slot;
    record->callback = &TestsTaskMessageHandler;
  }
}
