#pragma once
// Builders of the built-in tone steps, for the tables of the alarm
// definitions and the composed melodies. Included by those tables only.

#include "alarms/AlarmDefinitions.h"

constexpr tAlarmToneStep Note(int16_t hz, int16_t ms) { return {0, hz, 0, ms, 0}; }
constexpr tAlarmToneStep Rest(int16_t ms) { return {0, 0, 0, ms, 0}; }
constexpr tAlarmToneStep Sweep(int16_t from, int16_t to, int16_t ms) { return {4, from, to, ms, 0}; }
constexpr tAlarmToneStep RepeatStart() { return {1, 0, 0, 0, 0}; }
constexpr tAlarmToneStep RepeatForever() { return {2, 0, 0, 0, -1}; }
constexpr tAlarmToneStep End() { return {kToneStepEnd, 0, 0, 0, 0}; }

// The seven composed melodies (style 2 of rows 0, 1, 2, 14/16, 15, 17 and
// 23..25), each repeated for ever.
extern const tAlarmToneStep kT3[];
extern const tAlarmToneStep kT6[];
extern const tAlarmToneStep kT9[];
extern const tAlarmToneStep kT26[];
extern const tAlarmToneStep kT29[];
extern const tAlarmToneStep kT32[];
extern const tAlarmToneStep kT36[];
