#pragma once
// The sun and moon package's proxy (package 19), built on the caller's
// stack: posts a calculation, whose answer goes to the reply address.
//
// Any thread; the post waits at most 1000 ms for room in the mailbox.

#include <cstdint>

#include "kernel/Package.h"
#include "tides/SunMoonMessages.h"

class tPackageSunMoon : public tPackage {
public:
  tPackageSunMoon() : tPackage(kSunMoonPackageId) {}
};

// Both answer the mail code of the post (kMailOk when it was queued).
int RequestSunCalculation(tPackageSunMoon& proxy, int16_t number, const tSunMoonQuery& query,
                          tMailAddress reply);
int RequestMoonCalculation(tPackageSunMoon& proxy, int16_t number, const tSunMoonQuery& query,
                           tMailAddress reply);
