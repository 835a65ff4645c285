#pragma once
// The data search reply cache: keeps the reply to the newest request of each
// kind. Not built yet: the replies are dropped.
//
// Guarded by the event generator's lock.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"

class tDataSearchReplyCache {
public:
  void SetMailAddress(tMailAddress address) {}
  void ResetChartViewModes() {}
  // One data search reply (package 5).
  void OnReply(int16_t number, const tMessageRef& message) {}
};
