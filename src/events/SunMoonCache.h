#pragma once
// The sun and moon calculation cache: the tide page asks here and is told
// with event 24 when the answer to its latest request is in. At most one
// calculation per kind is outstanding; requests made meanwhile are kept
// (the newest replaces the older) and sent when the outstanding answer
// comes back. A calculation unanswered for kSunMoonAnswerTimeoutMs is given
// up at the next request, which goes out in its place: a lost request never
// shuts its kind off.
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

inline constexpr uint32_t kSunMoonAnswerTimeoutMs = 10000;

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
  // One kind's request state: Sequence 0 = nothing outstanding; Posted is
  // the number of the calculation in flight, sent at PostedAt.
  struct tKind {
    int16_t Sequence = 0;
    int16_t Posted = 0;
    uint32_t PostedAt = 0;
    tSunMoonQuery Latest;
  };
  bool Request(tKind& kind, bool& valid, const tSunMoonQuery& query, bool moon);
  // The newest request goes out under the current sequence; false (and
  // nothing outstanding) when it could not be posted.
  bool Send(tKind& kind, bool moon);
  // An answer that is not the newest: only the one in flight sends the
  // newest request; an abandoned calculation's late answer changes nothing.
  void OnOlderAnswer(tKind& kind, int16_t sequence, bool moon);

  tEventGenerator& owner_;
  tKind sun_;
  tKind moon_;
  tMailAddress address_;
};
