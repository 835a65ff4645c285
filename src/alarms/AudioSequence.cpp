/*
 * Keeps a tone program as a doubly linked list of counted steps and turns it into a flat run of
 * 16-bit values and back. In the stream each step is its kind followed by that kind's fields, and
 * an end mark closes the program. No lengths are stored, so writer and reader must agree on every
 * kind's field order.
 */
#include "alarms/AudioSequence.h"

#include <utility>

#include "kernel/Serialize.h"

tAudioSequence::~tAudioSequence() { Clear(); }

bool tAudioSequence::Create(tRef<tAudioSequence>& program) {
  program = tRef<tAudioSequence>::New();
  return !program.IsEmpty();
}

// Overwrites both links of the step, so the step must not already be in a list. A null step is
// ignored and not counted.
void tAudioSequence::Append(const tAudioStepRef& step) {
  if (!step) return;
  step->Previous = Tail;
  step->Next = nullptr;
  if (Tail)
    Tail->Next = step;
  else
    Head = step;
  Tail = step;
  ++Count;
}

// Null stands for the place before the first step, so it yields the head; the last step yields
// null.
tAudioStepRef tAudioSequence::NextStep(const tAudioStepRef& step) const { return step ? step->Next : Head; }

void tAudioSequence::Clear() {
  // The links hold each other both ways; cutting them from the tail lets
  // every step go once nobody else holds it.
  tAudioStepRef step = Tail;
  while (step) {
    // Takes hold of the previous step before the current one is let go, or the walk would lose its
    // way back.
    tAudioStepRef previous = std::move(step->Previous);
    step->Next = nullptr;
    step = std::move(previous);
  }
  Head = nullptr;
  Tail = nullptr;
  Count = 0;
}

void WriteAudioProgram(const tAudioSequence& program, tSerialize& stream) {
  for (tAudioObject* step = program.Head.Get(); step != nullptr; step = step->Next.Get()) {
    stream.WriteInt16(static_cast<int16_t>(step->Kind));
    // A new kind with fields needs a case here and one in ReadStep, with the fields in the same
    // order.
    switch (step->Kind) {
      case kAudioNote: {
        const auto* note = static_cast<const tAudioNote*>(step);
        stream.WriteInt16(note->Frequency).WriteInt16(note->Duration);
        break;
      }
      case kAudioRepeatEnd: stream.WriteInt16(static_cast<const tAudioRepeatEnd*>(step)->Count); break;
      case kAudioEnvelope: {
        const auto* envelope = static_cast<const tAudioEnvelope*>(step);
        stream.WriteInt16(envelope->Attack)
            .WriteUInt16(envelope->Peak)
            .WriteInt16(envelope->Decay)
            .WriteUInt16(envelope->Sustain)
            .WriteInt16(envelope->Release);
        break;
      }
      case kAudioSweep: {
        const auto* sweep = static_cast<const tAudioSweep*>(step);
        stream.WriteInt16(sweep->StartFrequency).WriteInt16(sweep->EndFrequency).WriteInt16(sweep->Duration);
        break;
      }
      default: break;  // a repeat start has no fields
    }
  }
  // Written even for an empty program, which reads back as a program without steps.
  stream.WriteInt16(kAudioProgramEnd);
}

namespace {

// Every stored value is 16 bits; false once the record's data has ended.
class tStoredValues {
public:
  explicit tStoredValues(tSerialize& stream) : stream_(stream) {}

  template <class T>
  bool Read(T& value) {
    uint8_t bytes[2];
    // A single leftover byte counts as the end of the data, and value keeps what it had.
    if (stream_.ReadBytes(bytes, 2) != 2) return false;
    // Low byte first: 0x34, 0x12 gives 0x1234, and 0xFF, 0xFF read into an int16_t gives -1, the
    // repeat count for ever.
    value = static_cast<T>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
    return true;
  }
  template <class T, class... tMore>
  bool Read(T& value, tMore&... more) {
    // Reads in argument order and stops at the first value that is missing.
    return Read(value) && Read(more...);
  }

private:
  tSerialize& stream_;
};

// Reads the fields of one step of kind; null when the data ends first.
tAudioStepRef ReadStep(tStoredValues& in, int16_t kind) {
  switch (kind) {
    case kAudioNote: {
      tRef<tAudioNote> note = tRef<tAudioNote>::New();
      if (!note || !in.Read(note->Frequency, note->Duration)) return nullptr;
      return tAudioStepRef(std::move(note));
    }
    case kAudioRepeatStart: return tAudioStepRef(tRef<tAudioRepeatStart>::New());
    case kAudioRepeatEnd: {
      tRef<tAudioRepeatEnd> end = tRef<tAudioRepeatEnd>::New();
      if (!end || !in.Read(end->Count)) return nullptr;
      return tAudioStepRef(std::move(end));
    }
    case kAudioEnvelope: {
      tRef<tAudioEnvelope> e = tRef<tAudioEnvelope>::New();
      if (!e || !in.Read(e->Attack, e->Peak, e->Decay, e->Sustain, e->Release)) return nullptr;
      return tAudioStepRef(std::move(e));
    }
    case kAudioSweep: {
      tRef<tAudioSweep> sweep = tRef<tAudioSweep>::New();
      if (!sweep || !in.Read(sweep->StartFrequency, sweep->EndFrequency, sweep->Duration)) return nullptr;
      return tAudioStepRef(std::move(sweep));
    }
    default: return nullptr;  // the stream cannot be resynchronised
  }
}

}  // namespace

bool ReadAudioProgram(tSerialize& stream, tAudioSequenceRef& program) {
  if (!tAudioSequence::Create(program)) return false;
  tStoredValues in(stream);
  for (;;) {
    int16_t kind = 0;
    if (!in.Read(kind)) break;
    // The end mark is the only way to succeed. A stream holding one note and then nothing fails at
    // the next kind, and the note is dropped with the program.
    if (kind == kAudioProgramEnd) return true;
    tAudioStepRef step = ReadStep(in, kind);
    if (!step) break;
    program->Append(step);
  }
  program = nullptr;
  return false;
}
