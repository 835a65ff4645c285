#pragma once
// The least of the tone programs that their first callers need until the
// sound package is built here: a doubly linked list of counted steps, of
// which only the envelope step exists yet.
//
// A program is built by one task and not changed once handed to the audio
// package; its handles count under the kernel lock.

#include <cstdint>

#include "kernel/Ref.h"

class tAudioObject {
public:
  explicit tAudioObject(int32_t stepKind = 0) : kind(stepKind) {}
  virtual ~tAudioObject() = default;

  tRef<tAudioObject> next;
  tRef<tAudioObject> previous;
  int32_t kind;  // 0 note, 1 repeat start, 2 repeat end, 3 envelope, 4 sweep
};

class tAudioEnvelope : public tAudioObject {
public:
  tAudioEnvelope() : tAudioObject(3) {}

  int16_t attack = 0;  // ms
  uint16_t peak = 0;   // 1024 = full level at full volume
  int16_t decay = 0;   // ms
  uint16_t sustain = 0;
  int16_t release = 0;  // ms
};

class tAudioSequence {
public:
  ~tAudioSequence() { Clear(); }

  // Makes program hold a new empty program.
  static bool Create(tRef<tAudioSequence>& program) { return program.Create(); }
  // Links step after the tail.
  void Append(const tRef<tAudioObject>& step) {
    if (!step) return;
    step->previous = tail;
    step->next = nullptr;
    if (tail)
      tail->next = step;
    else
      head = step;
    tail = step;
    ++count;
  }
  // Unlinks every step from the tail backwards.
  void Clear() {
    while (tail) {
      tRef<tAudioObject> step = tail;
      tail = step->previous;
      step->previous = nullptr;
      step->next = nullptr;
    }
    head = nullptr;
    count = 0;
  }

  int32_t count = 0;
  tRef<tAudioObject> head;
  tRef<tAudioObject> tail;
};
