/*
 * Takes a package task through start-up in a fixed order and then feeds received messages, one at
 * a time, to the package's Handle step.
 */
#include "kernel/PackageTask.h"

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "platform/Clock.h"

void RunPackageTask(const tPackageTaskSteps& steps) {
  tMailboxRef mailbox;
  if (!IsShuttingDown()) mailbox = tMailboxRef::New();
  if (mailbox && steps.OwnAddress) steps.OwnAddress(mailbox->Address());
  TaskStartedEvent.Set();
  AllTasksCreatedEvent.Wait();
  if (mailbox) {
    if (steps.BeforeRegistering) steps.BeforeRegistering();
    ComponentServer.RegisterComponent(steps.PackageId, kPackagePriority, mailbox->Address());
  }
  if (steps.AfterRegistering) steps.AfterRegistering();
  tMessageRef message;
  for (;;) {
    if (IsShuttingDown() || !mailbox) StopTaskForShutdown();
    // A failed wait or receive goes back to the loop's top, so shutdown is tested again before the
    // next wait.
    if (mailbox->Wait() != 0 || mailbox->Receive(&message) != kMailOk || !message) continue;
    if (steps.Handle) steps.Handle(message);
    message.Clear();
  }
}
