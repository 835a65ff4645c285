/*
 * Posts requests for a sun or a moon calculation to the package's mailbox, both through one
 * template that differs only in the message type.
 */
#include "tides/PackageSunMoon.h"

namespace {
constexpr int32_t kPostWaitMs = 1000;

template <class tMsg>
int Post(tPackageSunMoon& proxy, int16_t number, const tSunMoonQuery& query, tMailAddress reply) {
  tRef<tMsg> message = tRef<tMsg>::New(number, query, reply);
  if (!message) return kMailNoDestination;  // nothing could be posted
  // The reference is moved into Send, so message must not be used after this line.
  return proxy.Send(tMessageRef(std::move(message)), kPostWaitMs);
}
}  // namespace

int RequestSunCalculation(tPackageSunMoon& proxy, int16_t number, const tSunMoonQuery& query,
                          tMailAddress reply) {
  return Post<tMsgSMSunCalculation>(proxy, number, query, reply);
}

int RequestMoonCalculation(tPackageSunMoon& proxy, int16_t number, const tSunMoonQuery& query,
                           tMailAddress reply) {
  return Post<tMsgSMMoonCalculation>(proxy, number, query, reply);
}
