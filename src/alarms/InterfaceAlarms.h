#pragma once
// The alarms package's proxy (package 2): thin front ends of the active-alarm
// list, each of which takes the list's lock and calls it on the caller's
// thread. Small on purpose: the window framework and the group manager call
// the alarms through it.
//
// Any task; the list's lock (6300) comes before the tone engine's and the
// kernel lock.

#include <cstdint>

class tAudioSequence;
class tString;
template <class T>
class tRef;

inline constexpr int32_t kAlarmsPackageId = 2;

class tInterfaceAlarms {
public:
  static void AddAlarm(int32_t id, int16_t priority, const tRef<tAudioSequence>& program, int32_t noInterrupt,
                       const tString& text, const tString& imageName, int32_t displayTime);
  // The second argument is not used; unless quiet the acknowledgement of the
  // id is posted.
  static void ClearAlarm(int32_t id, int32_t unused = 0, bool quiet = false);
  // The group manager, once it opened its first page.
  static void Refresh();
  // Removes the first alarm of the list and posts its acknowledgement
  // (enter or exit on a window of the alarm group).
  static void AcknowledgeFirstAlarm();
  static void Clear();
};

class tPackageAlarms : public tInterfaceAlarms {};
