#pragma once
// The event generator's messages (package 22) that other packages post or
// receive.
//
// LEAST VERSION, until the event generator is built here: the timing
// messages (delayed callbacks and pulses) and their requests. The stand-in
// task takes the requests and sends nothing back yet.

#include <cstdint>

#include "events/PackageEventGenerator.h"
#include "kernel/MailAddress.h"
#include "kernel/Message.h"

enum eEventGeneratorMessage : int16_t {
  kMsgEGDelayedCallback = 0,
  kMsgEGPulseEvent = 12,
  kMsgEGRequestPulseUpdate = 16,
  kMsgEGCancelPulseUpdate = 17,
  kMsgEGRequestDelayedCallback = 18,
};

// A one-shot callback fell due: the key its requester chose.
class tMsgEGDelayedCallback : public tMessage {
public:
  explicit tMsgEGDelayedCallback(uint16_t key = 0)
      : tMessage(kEventGeneratorPackageId, kMsgEGDelayedCallback), Key(key) {}
  uint16_t Key;
};

// A pulse of the requested interval.
class tMsgEGPulseEvent : public tMessage {
public:
  explicit tMsgEGPulseEvent(int32_t interval = 0)
      : tMessage(kEventGeneratorPackageId, kMsgEGPulseEvent), Interval(interval) {}
  int32_t Interval;
};

template <int16_t Number>
class tMsgEGPulseRequest : public tMessage {
public:
  tMsgEGPulseRequest() : tMessage(kEventGeneratorPackageId, Number) {}
  int32_t Interval = 0;
  tMailAddress Requester;
};
using tMsgEGRequestPulseUpdate = tMsgEGPulseRequest<kMsgEGRequestPulseUpdate>;
using tMsgEGCancelPulseUpdate = tMsgEGPulseRequest<kMsgEGCancelPulseUpdate>;

class tMsgEGRequestDelayedCallback : public tMessage {
public:
  tMsgEGRequestDelayedCallback() : tMessage(kEventGeneratorPackageId, kMsgEGRequestDelayedCallback) {}
  int32_t Delay = 0;
  uint16_t Key = 0;
  tMailAddress Requester;
};
