/*
 * Passes sun and moon requests to the calculation package and publishes the answers, matching the
 * two by sequence number. A request raises the kind's Sequence, and Posted keeps the number last
 * sent. An answer equal to Sequence is published and followed by the event; one equal to Posted
 * alone makes Send post the latest query.
 */
#include "events/SunMoonCache.h"

#include "events/EventGenerator.h"
#include "kernel/Time.h"
#include "tides/PackageSunMoon.h"

namespace {
constexpr int32_t kEventSunMoon = 24;

int Post(bool moon, int16_t sequence, const tSunMoonQuery& query, tMailAddress reply) {
  tPackageSunMoon proxy;
  return moon ? RequestMoonCalculation(proxy, sequence, query, reply)
              : RequestSunCalculation(proxy, sequence, query, reply);
}
}  // namespace

void tSunMoonCache::SetMailAddress(tMailAddress address) {
  tLockScope lock(owner_.Lock);
  address_ = address;
}

void tSunMoonCache::RequestCalculation(const tSunMoonQuery& query) {
  Request(moon_, Moon.Valid, query, true);
}

void tSunMoonCache::RequestSunCalculation(const tSunMoonQuery& query) {
  Request(sun_, Sun.Valid, query, false);
}

bool tSunMoonCache::Request(tKind& kind, bool& valid, const tSunMoonQuery& query, bool moon) {
  tLockScope lock(owner_.Lock);
  // The old times stay in the result but stop counting as valid until an answer to the newest
  // request arrives.
  valid = false;
  kind.Latest = query;
  if (kind.Sequence == 0) {
    kind.Sequence = 1;
    return Send(kind, moon);
  }
  // Zero means nothing outstanding, so a counter that wraps round to it moves on to 1.
  if (++kind.Sequence == 0) kind.Sequence = 1;
  // Unsigned subtraction stays right when the clock wraps: posted at 4294967000 and read at 500
  // gives 796 ms. True here means the query is kept, not yet posted.
  if (GetMilliseconds() - kind.PostedAt < kSunMoonAnswerTimeoutMs) return true;
  // The calculation in flight was never answered: this one replaces it.
  return Send(kind, moon);
}

bool tSunMoonCache::Send(tKind& kind, bool moon) {
  kind.Posted = kind.Sequence;
  kind.PostedAt = GetMilliseconds();
  if (Post(moon, kind.Sequence, kind.Latest, address_) == kMailOk) return true;
  // Nothing will answer a request that was never queued: waiting for it
  // would shut this kind off for the rest of the run.
  kind.Sequence = 0;
  return false;
}

void tSunMoonCache::OnOlderAnswer(tKind& kind, int16_t sequence, bool moon) {
  // Request 1 is in flight when request 2 arrives, so Sequence is 2 and Posted 1. Answer 1 lands
  // here and sends the newest query as number 2, whose answer is then published.
  if (sequence == kind.Posted) Send(kind, moon);
}

void tSunMoonCache::OnAnswer(int16_t number, const tMessageRef& message) {
  if (number == kMsgSMSunInformation) {
    const auto* answer = MessageAs<tMsgSMSunInformation>(message);
    OnSunInformation(answer->requestNumber, *answer);
  } else if (number == kMsgSMMoonInformation) {
    const auto* answer = MessageAs<tMsgSMMoonInformation>(message);
    OnMoonInformation(answer->requestNumber, *answer);
  }
}

void tSunMoonCache::OnSunInformation(int16_t sequence, const tMsgSMSunInformation& answer) {
  {
    tLockScope lock(owner_.Lock);
    if (sun_.Sequence == 0) return;  // nothing asked: a duplicate
    if (sequence != sun_.Sequence) {
      OnOlderAnswer(sun_, sequence, false);
      return;
    }
    Sun.Rise = answer.rise;
    Sun.Set = answer.set;
    Sun.Flags = answer.flags;
    Sun.Valid = true;
    sun_.Sequence = 0;
  }
  tEventGenerator::NotifyEvent(kEventSunMoon);
}

void tSunMoonCache::OnMoonInformation(int16_t sequence, const tMsgSMMoonInformation& answer) {
  {
    tLockScope lock(owner_.Lock);
    if (moon_.Sequence == 0) return;
    if (sequence != moon_.Sequence) {
      OnOlderAnswer(moon_, sequence, true);
      return;
    }
    Moon.Rise = answer.rise;
    Moon.Set = answer.set;
    Moon.IlluminatedFraction = answer.illuminatedFraction;
    Moon.Waxing = answer.waxing ? 1 : 0;
    Moon.Flags = answer.flags;
    Moon.Valid = true;
    moon_.Sequence = 0;
  }
  tEventGenerator::NotifyEvent(kEventSunMoon);
}
