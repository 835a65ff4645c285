#pragma once
// The body every threaded package task shares: its mailbox, the start-up
// handshake with the task table, the registration with the component server
// and the loop that hands each message to the package.

#include <cstdint>
#include <functional>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"

struct tPackageTaskSteps {
  int32_t PackageId = 0;
  // With the mailbox's address, before the task reports itself started.
  std::function<void(tMailAddress)> OwnAddress;
  // Once every task exists, before the package is registered (subscriptions,
  // layer kinds ...).
  std::function<void()> BeforeRegistering;
  // After the registration, before the first message is taken.
  std::function<void()> AfterRegistering;
  // Each message taken; the task releases it afterwards.
  std::function<void(const tMessageRef&)> Handle;
};

// A task that starts while the unit shuts down makes no mailbox and calls
// none of the steps but AfterRegistering; once the unit shuts down the task
// stops (StopTaskForShutdown).
[[noreturn]] void RunPackageTask(const tPackageTaskSteps& steps);
