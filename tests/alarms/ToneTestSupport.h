#pragma once
// Shared helpers of the tone tests: a program builder and a model of the
// unit's samples (65536 x sin of the whole-degree phase, scaled by the
// level less one, 160 frames a block, both channels alike).

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "alarms/AudioSequence.h"
#include "kernel/Maths.h"

class tProgram {
public:
  tProgram() { tAudioSequence::Create(program_); }
  tProgram& Note(int frequency, int duration) { return Add<tAudioNote>(frequency, duration); }
  tProgram& Rest(int duration) { return Add<tAudioNote>(0, duration); }
  tProgram& RepeatStart() { return Add<tAudioRepeatStart>(); }
  tProgram& RepeatEnd(int count) { return Add<tAudioRepeatEnd>(count); }
  tProgram& Envelope(int attack, int peak, int decay, int sustain, int release) {
    return Add<tAudioEnvelope>(attack, peak, decay, sustain, release);
  }
  tProgram& Sweep(int start, int end, int duration) { return Add<tAudioSweep>(start, end, duration); }
  operator tAudioSequenceRef() const { return program_; }
  tAudioSequence* operator->() const { return program_.Get(); }

private:
  template <class T, class... tArgs>
  tProgram& Add(tArgs... args) {
    tRef<T> step = tRef<T>::New(args...);
    program_->Append(tAudioStepRef(step));
    return *this;
  }
  tAudioSequenceRef program_;
};

// The samples a tone or sweep should hold; the phase runs on from call to
// call as in the engine.
class tToneModel {
public:
  static constexpr int64_t kTurn = 0x5A000;

  // A note starts at phase 0.
  void Note(uint16_t frequency) {
    phase_ = 0;
    Continue(frequency);
  }
  // A rest or release tail keeps frequency and phase.
  void Continue(uint16_t frequency) {
    increment_ = frequency * kTurn / 8000;
    change_ = 0;
  }
  // A sweep keeps the phase and changes the increment every frame.
  void Sweep(uint16_t start, int64_t change) {
    increment_ = start * kTurn / 8000;
    change_ = change;
  }

  std::vector<int16_t> Blocks(std::initializer_list<int> levels) {
    std::vector<int16_t> values;
    for (int level : levels) {
      for (int i = 0; i < 160; ++i) {
        const int64_t s = IntSin(static_cast<int32_t>(phase_ >> 10));
        const auto v = static_cast<int16_t>(((s * (level - 1)) * 16) >> 16);
        values.push_back(v);
        values.push_back(v);
        phase_ += increment_;
        if (phase_ > kTurn) phase_ -= kTurn;
        increment_ += change_;
      }
    }
    return values;
  }

private:
  int64_t phase_ = 0;
  int64_t increment_ = 0;
  int64_t change_ = 0;
};
