// The tone engine's interpreter and sample generation (AudioEngine.h); all
// of it runs under the kernel lock.

#include "alarms/AudioEngine.h"

namespace {

// A level change per block for reaching level in ms milliseconds.
int16_t Slope(int32_t level, int16_t ms) { return static_cast<int16_t>(level * 20 / ms); }

// Phase increment per frame for a frequency.
int64_t Increment(uint16_t frequency) {
  return static_cast<int64_t>(frequency) * tAudioEngine::kFullTurn / tAudioEngine::kSampleRate;
}

// Brings the phase back into one turn. Increments of the unit's programs
// stay below one turn and never go negative, so for them this is the single
// subtraction the unit makes; stored programs may step further either way.
void WrapPhase(int64_t& phase) {
  if (phase > tAudioEngine::kFullTurn)
    phase %= tAudioEngine::kFullTurn;
  else if (phase < 0)
    phase = phase % tAudioEngine::kFullTurn + tAudioEngine::kFullTurn;
}

}  // namespace

uint16_t tAudioEngine::Scaled(uint16_t nominal) const {
  return static_cast<uint16_t>(static_cast<uint32_t>(nominal) * volume_ >> 10);
}

void tAudioEngine::WriteFrame(int16_t* frame, int64_t& phase, int64_t increment) const {
  const int64_t s = sine_[phase >> 10];
  // Level 0 still multiplies by -1: the unit's silence keeps a small residue.
  const int64_t product = s * (static_cast<int32_t>(level_) - 1) * 16;
  const int16_t value = static_cast<int16_t>(static_cast<uint16_t>((product >> 16) & 0xFFFF));
  frame[0] = value;
  frame[1] = value;
  phase += increment;
  WrapPhase(phase);
}

bool tAudioEngine::StepEnvelope() {
  bool done = false;
  for (;;) {
    switch (state_) {
      case kStart:
        state_ = kAttack;
        if (attack_ > 0) slope_ = Slope(peakLevel_, attack_);
        continue;
      case kAttack:
        if (elapsed_ < attack_) {
          level_ = static_cast<uint16_t>(level_ + slope_);
          return false;
        }
        state_ = kDecay;
        level_ = peakLevel_;
        if (elapsed_ < decayEnd_) {
          slope_ = static_cast<int16_t>((peakLevel_ - sustainLevel_) * 20 / (decayEnd_ - attack_));
          return false;
        }
        continue;
      case kDecay:
        if (elapsed_ < decayEnd_) {
          level_ = static_cast<uint16_t>(level_ - slope_);
          return false;
        }
        state_ = kSustain;
        level_ = sustainLevel_;
        if (duration_ > 0) return false;
        continue;
      case kSustain:
      case kProgramEnded:
        if (elapsed_ < duration_) return false;
        done = state_ == kSustain;
        elapsed_ = 0;
        state_ = kRelease;
        if (release_ > 0) {
          slope_ = Slope(sustainLevel_, release_);
          return done;
        }
        continue;
      case kRelease:
        if (elapsed_ >= release_) {
          state_ = kIdle;
          level_ = 0;
          return true;
        }
        level_ = level_ > slope_ ? static_cast<uint16_t>(level_ - slope_) : 0;
        return done;
      default: return false;
    }
  }
}

int32_t tAudioEngine::GenerateTone(int16_t* buffer) {
  const int64_t increment = Increment(frequency_);
  if (StepEnvelope()) return 0;
  int64_t phase = phase_;
  int32_t values = 0;
  while (values + 2 <= kToneBufferValues) {
    int32_t frames = (kToneBufferValues - values) / 2;
    if (frames > kFramesPerBlock) frames = kFramesPerBlock;
    for (int32_t i = 0; i < frames; ++i, values += 2) WriteFrame(buffer + values, phase, increment);
    elapsed_ = static_cast<int16_t>(elapsed_ + kBlockMs);
    // Done here means the note reached its release or the release its end.
    if (StepEnvelope()) break;
  }
  phase_ = static_cast<int32_t>(phase);
  return values;
}

int32_t tAudioEngine::GenerateSweep(int16_t* buffer) {
  // A sweep of no length plays nothing (its increment step would divide by 0).
  if (duration_ == 0) return 0;
  int64_t increment = Increment(sweepStart_);
  const int64_t change = (static_cast<int64_t>(sweepEnd_ - sweepStart_) * 360000 /
                          (static_cast<int64_t>(duration_) * kSampleRate)) *
                         1024 / kSampleRate;
  if (StepEnvelope()) return 0;
  int64_t phase = phase_;
  int32_t values = 0;
  int32_t framesInBlock = 0;
  while (values + 2 <= kToneBufferValues) {
    WriteFrame(buffer + values, phase, increment);
    values += 2;
    increment += change;
    if (++framesInBlock == kFramesPerBlock) {
      framesInBlock = 0;
      elapsed_ = static_cast<int16_t>(elapsed_ + kBlockMs);
      if (StepEnvelope()) break;
    }
  }
  phase_ = static_cast<int32_t>(phase);
  return values;
}

void tAudioEngine::StartNote(const tAudioNote& note) {
  elapsed_ = 0;
  duration_ = note.Duration;
  state_ = kStart;
  if (note.Frequency != 0) {
    phase_ = 0;
    level_ = 0;
    frequency_ = static_cast<uint16_t>(note.Frequency);
  } else {
    // A rest: the level left by the previous note decays with the slope in
    // force for the rest's length, at the same frequency and phase.
    state_ = kRelease;
    elapsed_ = static_cast<int16_t>(release_ - duration_);
  }
  QueueToneBuffer(GenerateTone(toneBuffers_[ringIndex_]));
}

void tAudioEngine::StartSweep(const tAudioSweep& sweep) {
  elapsed_ = 0;
  level_ = 0;
  duration_ = sweep.Duration;
  state_ = kStart;
  sweepStart_ = static_cast<uint16_t>(sweep.StartFrequency);
  sweepEnd_ = static_cast<uint16_t>(sweep.EndFrequency);
  frequency_ = sweepStart_;
  QueueToneBuffer(GenerateSweep(toneBuffers_[ringIndex_]));
}

void tAudioEngine::ApplyEnvelope(const tAudioEnvelope& envelope) {
  attack_ = envelope.Attack;
  nominalPeak_ = envelope.Peak;
  peakLevel_ = Scaled(nominalPeak_);
  decayEnd_ = static_cast<int16_t>(envelope.Decay + attack_);
  nominalSustain_ = envelope.Sustain;
  sustainLevel_ = Scaled(nominalSustain_);
  release_ = envelope.Release;
}

// Counts n >= 2 play the repeated part n times; -1, 0 and 1 for ever.
bool tAudioEngine::RepeatGoesBack(const tAudioRepeatEnd& end) {
  if (repeatCounter_ == 0) {
    repeatCounter_ = end.Count;
    if (end.Count != -1) repeatCounter_ = static_cast<int16_t>(end.Count - 1);
    return true;
  }
  if (repeatCounter_ == -1) return true;
  --repeatCounter_;
  return repeatCounter_ > 0;
}

void tAudioEngine::RunProgram() {
  if (!cursor_) {
    if (state_ == kProgramEnded) FinishRelease();
    state_ = kIdle;
    level_ = 0;
    return;
  }
  for (;;) {
    tAudioObject* step = cursor_.Get();
    bool produced = false;
    switch (step->Kind) {
      case kAudioNote:
        StartNote(*static_cast<tAudioNote*>(step));
        produced = true;
        break;
      case kAudioSweep:
        StartSweep(*static_cast<tAudioSweep*>(step));
        produced = true;
        break;
      case kAudioRepeatStart:
        repeatMark_ = cursor_;
        repeatCounter_ = 0;
        bodyPlayed_ = false;
        break;
      case kAudioRepeatEnd:
        if (RepeatGoesBack(*static_cast<tAudioRepeatEnd*>(step))) {
          // Going back over a part that plays nothing would never produce a
          // buffer: the program ends there instead.
          if (!bodyPlayed_) {
            cursor_ = nullptr;
            state_ = kProgramEnded;
            return;
          }
          bodyPlayed_ = false;
          cursor_ = repeatMark_;  // empty: the program's head comes next
        }
        break;
      case kAudioEnvelope: ApplyEnvelope(*static_cast<tAudioEnvelope*>(step)); break;
      default: break;
    }
    if (produced) bodyPlayed_ = true;
    cursor_ = program_ ? program_->NextStep(cursor_) : tAudioStepRef();
    if (!cursor_) {
      state_ = kProgramEnded;
      return;
    }
    if (produced) return;
  }
}

void tAudioEngine::FinishRelease() {
  duration_ = 0;
  elapsed_ = 0;
  const int32_t values = GenerateTone(toneBuffers_[ringIndex_]);
  if (values > 0) {
    QueueToneBuffer(values);
    return;
  }
  state_ = kIdle;
  ProcessDoneBuffers();
}

void tAudioEngine::EndSilentProgram() {
  state_ = kIdle;
  level_ = 0;
  playing_ = false;
  cursor_ = nullptr;
  program_ = nullptr;
  repeatMark_ = nullptr;
}
