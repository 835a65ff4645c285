#pragma once
// The storage card watcher: follows the flash package's device and file
// notices. Not built yet: the notices are dropped.
//
// Guarded by the event generator's lock.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"

class tStorageWatcher {
public:
  // Subscribes address to the flash package's notices.
  void SetMailAddress(tMailAddress address) {}
  // One flash notice (package 7).
  void OnFlashNotice(int16_t number, const tMessageRef& message) {}
};
