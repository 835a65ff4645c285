#pragma once
// The active-alarm list: the alarms raised and not yet acknowledged,
// cleared or timed out, larger priority first and, among equal priorities,
// the older first. Its first record is the alarm the unit shows and sounds;
// whenever the first record changes the list starts that alarm's tone and
// asks the group manager for the alarm window {2, 0}, or, once empty, stops
// the tone and closes the window.
//
// One global object (AlarmList()). Every task that raises, clears or
// acknowledges alarms calls it directly; its recursive lock (6300) guards
// every field. Lock order: the list, then the tone engine, then the kernel
// lock. The lock is left around the request for a timed removal (a post to
// the event generator).

#include <cstdint>
#include <vector>

#include "alarms/AudioSequence.h"
#include "images/SkinImage.h"
#include "kernel/CriticalSection.h"
#include "kernel/MailAddress.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

class tAlarmOutputs;

// One listed alarm; shared through tRef with the alarm window while it
// opens.
struct tAlarmRecord {
  int32_t Id = 0;           // the alarm number
  int32_t NoInterrupt = 0;  // handed to the engine with the tone
  int16_t Priority = 0;
  tAudioSequenceRef Program;  // may be empty
  tString Text;               // empty: a beep-only alarm
  tSkinImage Image;           // shown in place of the text when loaded
  uint16_t Key = 0;           // names the record for its timed removal
};

using tAlarmRecordRef = tRef<tAlarmRecord>;

// The alarm window's resource id.
inline constexpr int32_t kAlarmWindowGroup = 2;
inline constexpr int32_t kAlarmWindowId = 0;

class tAlarmList {
public:
  tAlarmList();
  tAlarmList(const tAlarmList&) = delete;
  tAlarmList& operator=(const tAlarmList&) = delete;

  // Lists the alarm (see the insert rules in the source) and, when it became
  // first, shows and sounds it. A display time above 0 asks for its removal
  // after that many seconds; 0, or an empty text, removes it at once (its
  // tone plays on).
  void AddAlarm(int32_t id, int16_t priority, const tAudioSequenceRef& program, int32_t noInterrupt,
                const tString& text, const tString& imageName, int32_t displayTime);
  // Removes the first record of the id; unless quiet the acknowledgement of
  // the id is posted, listed or not.
  void ClearAlarm(int32_t id, bool quiet);
  // The due timed removal: nothing when no record has the key any more.
  void RemoveAlarmByKey(uint16_t key);
  void AcknowledgeFirstAlarm();
  // Re-evaluates the tone and the window from the first record.
  void Refresh();
  // Forgets every record: no refresh, no acknowledgement.
  void Clear();
  // Every field back to its start value (tests that share a process).
  void ResetForTest();

  // Alarm raising on or off (off for every command-line test mode).
  static void Enable(bool enabled);
  static bool Enabled();

  // A new reference to the first record; empty when the list is empty.
  tAlarmRecordRef First();
  // Alarm numbers from the first record on (tests, diagnostics).
  std::vector<int32_t> Ids();
  int32_t PlayId();
  bool WindowOpen();

  void SetTaskAddress(tMailAddress address);
  tMailAddress TaskAddress();
  // The outputs in use; the unit's own unless a test put others in.
  void SetOutputs(tAlarmOutputs* outputs);

  tCriticalSection& Lock() { return lock_; }

private:
  // Both under the lock; true when the first record changed.
  bool Insert(const tAlarmRecordRef& record);
  bool RemoveFirstWhere(bool (*match)(const tAlarmRecord&, int32_t), int32_t value);
  tAlarmRecordRef Head() const;

  tMailAddress taskAddress_;
  std::vector<tAlarmRecordRef> records_;
  uint16_t sequence_ = 0;
  bool windowOpen_ = false;
  bool enabled_ = true;
  tCriticalSection lock_{6300, "ComponentServer"};
  int32_t playId_ = -1;
  tAlarmOutputs* outputs_;
};

// The one list, built at its first use.
tAlarmList& AlarmList();
