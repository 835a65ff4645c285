#pragma once
// The unit's 90 alarm definitions, one row per alarm number (0..89), and
// the built-in tone programs T1..T40 the rows sound in the three tone
// styles (0 plain beeps, 1 sweeps, 2 melodies).
//
// Constant tables; no state, any thread.

#include <cstdint>

inline constexpr int32_t kAlarmCount = 90;
inline constexpr int32_t kToneStyleCount = 3;
inline constexpr int32_t kBuiltInToneProgramCount = 40;
// The tone-record column of a row without a stored program.
inline constexpr int32_t kNoToneRecord = -1;
// The display time of an alarm that stays until it is acknowledged or
// cleared.
inline constexpr int16_t kUntilRemoved = -1;

// One step of a built-in program, as the unit's tables hold it. Kind 0 a
// note (A Hz, 0 a rest; C ms), 1 a repeat start, 2 a repeat end (D the
// count, -1 for ever), 4 a sweep (A to B Hz in C ms), 5 the end.
struct tAlarmToneStep {
  int32_t Kind;
  int16_t A;
  int16_t B;
  int16_t C;
  int16_t D;
};
inline constexpr int32_t kToneStepEnd = 5;

struct tAlarmDefinition {
  int32_t TextPhrase;                     // 0: a beep-only alarm
  int32_t NoInterrupt;                    // 1: sounds only while no tone program plays
  int16_t DisplayTime;                    // s; kUntilRemoved; 0 removed once sounded
  int16_t Priority;                       // larger first
  const tAlarmToneStep* const* Programs;  // styles 0, 1, 2
  int16_t ClearedCount;
  const int32_t* ClearedList;  // cleared whenever this alarm is raised
  int32_t ToneRecord;          // settings object of a stored program, or kNoToneRecord
};

extern const tAlarmDefinition AlarmDefinitions[kAlarmCount];
// T1..T40 at indices 0..39.
extern const tAlarmToneStep* const BuiltInTonePrograms[kBuiltInToneProgramCount];

// The row of an alarm number; row 0 for a number outside 0..89.
const tAlarmDefinition& AlarmDefinitionOf(int32_t number);
inline bool IsAlarmNumber(int32_t number) { return number >= 0 && number < kAlarmCount; }
