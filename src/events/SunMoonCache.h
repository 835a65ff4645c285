#pragma once
// The sun and moon calculation cache: one outstanding request per kind.
// Not built yet: the answers are dropped.
//
// Guarded by the event generator's lock.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"

class tSunMoonCache {
public:
  void SetMailAddress(tMailAddress address) {}
  // One sun or moon answer (package 19).
  void OnAnswer(int16_t number, const tMessageRef& message) {}
};
