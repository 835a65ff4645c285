#pragma once
// Raising an alarm by its number (0..89): the product's capability gates,
// its tone program (stored, built-in in the chosen tone style, or silent),
// the alarms it supersedes, its text and its display time (halved in demo
// mode), then the active-alarm list.
//
// Any task, on the caller's thread; takes the event generator's lock for
// the sound options, then the alarm list's lock. A number outside 0..89 is
// refused with a trace.

#include <cstdint>

#include "kernel/Ref.h"

class tAudioSequence;
class tString;

// text is appended to the alarm's own text when not empty; imageName names
// a skin image shown in place of the text when it loads.
void RaiseAlarm(int32_t number, const tString& text, const tString& imageName);
void RaiseAlarmEx(int32_t number, const tString& text);
void RaiseAlarmWithText(int32_t number);

// The language index; 34 (none chosen) becomes 0 and gives false.
bool GetChosenLanguage(int32_t& index);

// program becomes a new program of the number's built-in steps for the tone
// style (a style outside 0..2 plays style 0, a number outside 0..89 row 0);
// empty when the arena has no room.
void BuildAlarmToneProgram(int32_t number, int32_t style, tRef<tAudioSequence>& program);
