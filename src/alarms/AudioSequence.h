#pragma once
// Tone programs: a doubly linked list of steps (notes, rests, sweeps,
// envelope changes, repeat marks) that the tone engine turns into samples,
// and their stored form in a settings record.
//
// Programs and steps are counted arena objects held through tRef, so the
// alarm list and the engine can share one program while it plays. A
// program is built by one task and not changed once handed to the audio
// package, so the hand-over orders its links before any read (the handles'
// counts are atomic).

#include <cstdint>

#include "kernel/Ref.h"

class tSerialize;

// Step kinds, as stored.
enum eAudioKind : int32_t {
  kAudioNote = 0,
  kAudioRepeatStart = 1,
  kAudioRepeatEnd = 2,
  kAudioEnvelope = 3,
  kAudioSweep = 4,
};
// The stored value that ends a program.
inline constexpr int16_t kAudioProgramEnd = 5;

class tAudioObject {
public:
  explicit tAudioObject(int32_t kind) : Kind(kind) {}
  virtual ~tAudioObject() = default;
  tAudioObject(const tAudioObject&) = delete;
  tAudioObject& operator=(const tAudioObject&) = delete;

  tRef<tAudioObject> Next;      // empty at the last step
  tRef<tAudioObject> Previous;  // empty at the first step
  int32_t Kind;
};

using tAudioStepRef = tRef<tAudioObject>;

// Frequency 0 is a rest.
class tAudioNote : public tAudioObject {
public:
  tAudioNote(int16_t frequency = 0, int16_t duration = 0)
      : tAudioObject(kAudioNote), Frequency(frequency), Duration(duration) {}
  int16_t Frequency;  // Hz
  int16_t Duration;   // ms
};

class tAudioRepeatStart : public tAudioObject {
public:
  tAudioRepeatStart() : tAudioObject(kAudioRepeatStart) {}
};

class tAudioRepeatEnd : public tAudioObject {
public:
  explicit tAudioRepeatEnd(int16_t count = 0) : tAudioObject(kAudioRepeatEnd), Count(count) {}
  int16_t Count;  // -1 for ever
};

// Levels: 1024 is full level at full volume.
class tAudioEnvelope : public tAudioObject {
public:
  tAudioEnvelope(int16_t attack = 0, uint16_t peak = 0, int16_t decay = 0, uint16_t sustain = 0,
                 int16_t release = 0)
      : tAudioObject(kAudioEnvelope),
        Attack(attack),
        Peak(peak),
        Decay(decay),
        Sustain(sustain),
        Release(release) {}
  int16_t Attack;  // ms
  uint16_t Peak;
  int16_t Decay;  // ms
  uint16_t Sustain;
  int16_t Release;  // ms
};

class tAudioSweep : public tAudioObject {
public:
  tAudioSweep(int16_t start = 0, int16_t end = 0, int16_t duration = 0)
      : tAudioObject(kAudioSweep), StartFrequency(start), EndFrequency(end), Duration(duration) {}
  int16_t StartFrequency;  // Hz
  int16_t EndFrequency;    // Hz
  int16_t Duration;        // ms
};

class tAudioSequence {
public:
  tAudioSequence() = default;
  // Unlinks every step, so steps still held elsewhere live on alone.
  ~tAudioSequence();
  tAudioSequence(const tAudioSequence&) = delete;
  tAudioSequence& operator=(const tAudioSequence&) = delete;

  // Makes program hold a new empty program (releasing what it held); false
  // when the arena has no room.
  static bool Create(tRef<tAudioSequence>& program);

  // Links step after the tail.
  void Append(const tAudioStepRef& step);
  // A new step built in the arena and appended; false when there is no room.
  template <class T, class... tArgs>
  bool AppendNew(tArgs... args) {
    tRef<T> step = tRef<T>::New(args...);
    if (!step) return false;
    Append(tAudioStepRef(step));
    return true;
  }

  // The head when step is empty, else the step's next.
  tAudioStepRef NextStep(const tAudioStepRef& step) const;
  // Unlinks all steps from the tail backwards.
  void Clear();

  int32_t Count = 0;
  tAudioStepRef Head;
  tAudioStepRef Tail;
};

using tAudioSequenceRef = tRef<tAudioSequence>;

// Writes every step from the head in the stored form, then the end value.
void WriteAudioProgram(const tAudioSequence& program, tSerialize& stream);

// Reads a stored program into a new program. A stored program comes from
// the settings store, so it is refused (false, program emptied) when it
// holds an unknown kind or ends before the end value; the caller then plays
// its built-in program.
bool ReadAudioProgram(tSerialize& stream, tAudioSequenceRef& program);
