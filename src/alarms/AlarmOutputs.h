#pragma once
// What the alarm list does to the rest of the unit: start and stop the
// alarm tone, open and close the alarm window, ask for the timed removal
// and tell of an acknowledgement, and the group manager's first-page flag
// that lets an alarm show at all. The unit's own outputs go to the audio
// package, the group manager and the event generator; tests put a recorder
// in their place.
//
// Called with the alarm list's lock held, except RequestDelayedCallback;
// an implementation only posts or calls the tone engine, whose lock comes
// after the list's.

#include <cstdint>

#include "alarms/AudioSequence.h"
#include "kernel/MailAddress.h"

class tAlarmOutputs {
public:
  virtual ~tAlarmOutputs() = default;
  virtual bool FirstPageOpened() = 0;
  // id becomes the play id, -1 when the engine refused.
  virtual void PlaySequence(const tAudioSequenceRef& program, int32_t noInterrupt, int32_t& id) = 0;
  virtual void StopSequence(int32_t id) = 0;
  virtual void OpenAlarmWindow() = 0;
  virtual void CloseAlarmWindow() = 0;
  virtual void RequestDelayedCallback(int32_t delayMs, uint16_t key, tMailAddress requester) = 0;
  virtual void PostAcknowledged(int32_t alarm) = 0;
};

// The unit's outputs.
tAlarmOutputs& UnitAlarmOutputs();
