#pragma once
// The sun and moon calculation cache: the tide page asks here and is told
// with event 24 when the answer to its latest request is in. At most one
// calculation per kind is outstanding; requests made meanwhile are kept
// (the newest replaces the older) and sent when the outstanding answer
// comes back.
//
// Guarded by the event generator's lock; answers are handled on the event
// generator's task, requests come from the pages' task. The event goes out
// after the lock is left.

#include <cstdint>

#include "kernel/DateTime.h"
#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "tides/SunMoonMessages.h"

class tEventGenerator;

struct tSunResult {
  bool Valid = false;
  tDateTime Rise;
  tDateTime Set;
  int16_t Flags = 0;
};

struct tMoonResult {
  bool Valid = false;
  tDateTime Rise;
  tDateTime Set;
  double IlluminatedFraction = 0.0;
  int32_t Waxing = 0;
  int16_t Flags = 0;
};

class tSunMoonCache {
public:
  explicit tSunMoonCache(tEventGenerator& owner) : owner_(owner) {}

  // A moon calculation (the tide page's request).
  void RequestCalculation(const tSunMoonQuery& query);
  void RequestSunCalculation(const tSunMoonQuery& query);
  void SetMailAddress(tMailAddress address);
  // One sun or moon answer (package 19).
  void OnAnswer(int16_t number, const tMessageRef& message);
  void OnSunInformation(int16_t sequence, const tMsgSMSunInformation& answer);
  void OnMoonInformation(int16_t sequence, const tMsgSMMoonInformation& answer);

  // Read under the event generator's lock.
  tSunResult Sun;
  tMoonResult Moon;

private:
  // One kind's request state: 0 = nothing outstanding.
  struct tKind {
    int16_t Sequence = 0;
    tSunMoonQuery Latest;
  };
  bool Request(tKind& kind, bool& valid, const tSunMoonQuery& query, bool moon);
  // After a stale answer: the newest request goes out under the current
  // sequence.
  void Resend(tKind& kind, bool moon);

  tEventGenerator& owner_;
  tKind sun_;
  tKind moon_;
  tMailAddress address_;
};
