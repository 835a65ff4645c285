#pragma once
// The event generator's messages (package 22) and the entry of its pulse
// list. Numbers without a class are free; classes 2 to 10 exist with their
// numbers, but nothing sends or handles them.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/Serialize.h"

inline constexpr int32_t kEventGeneratorPackage = 22;

enum : int16_t {
  kMsgEGDelayedCallback = 0,
  kMsgEGAlarmAcknowledged = 1,
  kMsgEGEvent100MilliSec = 2,
  kMsgEGLog200MilliSecEvent = 3,
  kMsgEGOneSecondEvent = 4,
  kMsgEGCyclePage = 5,
  kMsgEGEventTackGybe = 6,
  kMsgEGEventCancelTackGybe = 7,
  kMsgEGEventTackGybeConfirmed = 8,
  kMsgEGAutopilotNavConfirm = 9,
  kMsgEGAutopilotCloseNavConfirm = 10,
  kMsgEGAteCommand = 11,
  kMsgEGPulseEvent = 12,
  kMsgEGProcessInterval = 13,
  kMsgEGRequestPulseUpdate = 16,
  kMsgEGCancelPulseUpdate = 17,
  kMsgEGRequestDelayedCallback = 18,
  kMsgEGCancelDelayedCallback = 19,
  kMsgEGNavigateRoute = 32,
  kMsgEGRedrawEvent = 59,
  kMsgEGSetDemoMode = 61,
};

// The wait argument of every post of the package; it matters only for
// certified requests, which the package has none of.
inline constexpr int32_t kEventGeneratorPostWait = 1000;

template <int16_t Number>
class tMsgEGEmpty : public tMessage {
public:
  tMsgEGEmpty() : tMessage(kEventGeneratorPackage, Number) {}
};

class tMsgEGDelayedCallback : public tMessage {
public:
  explicit tMsgEGDelayedCallback(uint16_t callbackKey = 0)
      : tMessage(kEventGeneratorPackage, kMsgEGDelayedCallback), key(callbackKey) {}
  uint16_t key;
};

class tMsgEGAlarmAcknowledged : public tMessage {
public:
  explicit tMsgEGAlarmAcknowledged(int32_t alarmNumber = 0)
      : tMessage(kEventGeneratorPackage, kMsgEGAlarmAcknowledged), alarm(alarmNumber) {}
  int32_t alarm;
};

using tMsgEGEvent100MilliSec = tMsgEGEmpty<kMsgEGEvent100MilliSec>;
using tMsgEGLog200MilliSecEvent = tMsgEGEmpty<kMsgEGLog200MilliSecEvent>;
using tMsgEGOneSecondEvent = tMsgEGEmpty<kMsgEGOneSecondEvent>;
using tMsgEGCyclePage = tMsgEGEmpty<kMsgEGCyclePage>;
using tMsgEGEventTackGybe = tMsgEGEmpty<kMsgEGEventTackGybe>;
using tMsgEGEventCancelTackGybe = tMsgEGEmpty<kMsgEGEventCancelTackGybe>;
using tMsgEGEventTackGybeConfirmed = tMsgEGEmpty<kMsgEGEventTackGybeConfirmed>;
using tMsgEGAutopilotNavConfirm = tMsgEGEmpty<kMsgEGAutopilotNavConfirm>;
using tMsgEGAutopilotCloseNavConfirm = tMsgEGEmpty<kMsgEGAutopilotCloseNavConfirm>;
using tMsgEGAteCommand = tMsgEGEmpty<kMsgEGAteCommand>;

// The timer's ticks: the 5 ms steps since its last post (steps in which
// nothing was due are posted together with the next one that has work) and
// the timer's step count after them, which ties the task's tick count to the
// timer's.
class tMsgEGProcessInterval : public tMessage {
public:
  tMsgEGProcessInterval() : tMessage(kEventGeneratorPackage, kMsgEGProcessInterval) {}
  tMsgEGProcessInterval(uint32_t stepCount, uint32_t timerStep)
      : tMessage(kEventGeneratorPackage, kMsgEGProcessInterval),
        steps(stepCount),
        through(timerStep),
        fromTimer(true) {}
  uint32_t steps = 1;
  uint32_t through = 0;
  bool fromTimer = false;
};

class tMsgEGPulseEvent : public tMessage {
public:
  explicit tMsgEGPulseEvent(int32_t intervalMs = 0)
      : tMessage(kEventGeneratorPackage, kMsgEGPulseEvent), interval(intervalMs) {}
  int32_t interval;
};

// Requests and cancels of pulses (16, 17): the interval as asked for and the
// requester's mailbox.
template <int16_t Number>
class tMsgEGPulseRequest : public tMessage {
public:
  explicit tMsgEGPulseRequest(int32_t intervalMs = 0, tMailAddress from = {})
      : tMessage(kEventGeneratorPackage, Number), interval(intervalMs), requester(from) {}
  int32_t interval;
  tMailAddress requester;
};
using tMsgEGRequestPulseUpdate = tMsgEGPulseRequest<kMsgEGRequestPulseUpdate>;
using tMsgEGCancelPulseUpdate = tMsgEGPulseRequest<kMsgEGCancelPulseUpdate>;

class tMsgEGRequestDelayedCallback : public tMessage {
public:
  explicit tMsgEGRequestDelayedCallback(int32_t delayMs = 0, uint16_t callbackKey = 0, tMailAddress from = {})
      : tMessage(kEventGeneratorPackage, kMsgEGRequestDelayedCallback),
        delay(delayMs),
        key(callbackKey),
        requester(from) {}
  int32_t delay;
  uint16_t key;
  tMailAddress requester;
};

class tMsgEGCancelDelayedCallback : public tMessage {
public:
  explicit tMsgEGCancelDelayedCallback(uint16_t callbackKey = 0, tMailAddress from = {})
      : tMessage(kEventGeneratorPackage, kMsgEGCancelDelayedCallback), key(callbackKey), requester(from) {}
  uint16_t key;
  tMailAddress requester;
};

class tMsgEGNavigateRoute : public tMessage {
public:
  tMsgEGNavigateRoute(int16_t routeSlot = 0, int16_t legIndex = 0, uint8_t a = 0, uint8_t b = 0,
                      uint8_t c = 0)
      : tMessage(kEventGeneratorPackage, kMsgEGNavigateRoute),
        route(routeSlot),
        leg(legIndex),
        first(a),
        second(b),
        third(c) {}
  int16_t route;
  int16_t leg;
  // Passed through to the route start unchanged.
  uint8_t first;
  uint8_t second;
  uint8_t third;
};

class tMsgEGRedrawEvent : public tMessage {
public:
  explicit tMsgEGRedrawEvent(int32_t eventNumber = 0)
      : tMessage(kEventGeneratorPackage, kMsgEGRedrawEvent), event(eventNumber) {}
  int32_t event;
};

class tMsgEGSetDemoMode : public tMessage {
public:
  explicit tMsgEGSetDemoMode(int32_t on = 0)
      : tMessage(kEventGeneratorPackage, kMsgEGSetDemoMode), mode(on) {}
  int32_t mode;
};

// An entry of the pulse list: a pulse (interval above 0, in ms) or a
// one-shot delayed callback (interval 0), and the tick it is due at.
class tUpdateInfo : public tInfo {
public:
  tUpdateInfo(int32_t intervalMs = 0, uint32_t due = 0) : interval(intervalMs), dueTick(due) {}
  int32_t interval;
  uint32_t dueTick;
};
