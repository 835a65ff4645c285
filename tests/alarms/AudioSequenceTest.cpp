/*
 * Checks the linked list of steps that makes up a tone program, and its stored form: a run of
 * 16-bit values in which each step is a kind number followed by its fields, and a 5 ends the
 * program. Stored turns a program into those values and Read turns values into a program, so the
 * cases can compare, round-trip or damage a record. The last case looks at who still holds a step
 * once its program is released.
 */
#include "alarms/AudioSequence.h"

#include <gtest/gtest.h>

#include <vector>

#include "alarms/ToneTestSupport.h"
#include "kernel/Serialize.h"

namespace {

std::vector<int16_t> Stored(const tAudioSequence& program) {
  tPackedOptions record;
  WriteAudioProgram(program, record);
  std::vector<int16_t> values;
  int16_t v = 0;
  // Stops when fewer than two bytes remain, so a whole value is there for each read.
  while (record.ReadPos + 2 <= record.Size()) {
    record.ReadInt16(v);
    values.push_back(v);
  }
  return values;
}

// cutBytes counts bytes, not values, so an odd number leaves half a value at the end.
bool Read(const std::vector<int16_t>& values, tAudioSequenceRef& program, int32_t cutBytes = 0) {
  tPackedOptions record;
  for (int16_t v : values) record.WriteInt16(v);
  tPackedOptions stored;
  stored.SetContents(record.Bytes(), record.Size() - cutBytes);
  return ReadAudioProgram(stored, program);
}

TEST(AudioSequenceTest, AppendedStepsKeepTheirOrderAndLinks) {
  tProgram program;
  program.Note(1024, 128).Note(1024, 128);
  EXPECT_EQ(program->Count, 2);
  tAudioStepRef first = program->NextStep(nullptr);
  ASSERT_EQ(first, program->Head);
  tAudioStepRef second = program->NextStep(first);
  ASSERT_EQ(second, program->Tail);
  EXPECT_EQ(second->Previous, first);
  EXPECT_TRUE(first->Previous.IsEmpty());
  EXPECT_TRUE(second->Next.IsEmpty());
  EXPECT_EQ(Stored(*program.operator->()), (std::vector<int16_t>{0, 1024, 128, 0, 1024, 128, 5}));
}

TEST(AudioSequenceTest, EveryKindOfStepRoundTripsThroughTheStoredForm) {
  tProgram program;
  program.Envelope(20, 1024, 20, 60000, 100)
      .RepeatStart()
      .Note(1024, 128)
      .Rest(200)
      .Sweep(683, 256, 1024)
      .RepeatEnd(-1);
  const std::vector<int16_t> stored = Stored(*program.operator->());
  // The sustain of 60000 does not fit a signed 16-bit value and is stored as 60000 - 65536 =
  // -5536. The rest is stored as a note (kind 0) of frequency 0.
  EXPECT_EQ(stored, (std::vector<int16_t>{3, 20, 1024, 20, -5536, 100, 1,    0, 1024, 128,
                                          0, 0,  200,  4,  683,   256, 1024, 2, -1,   5}));
  tAudioSequenceRef read;
  ASSERT_TRUE(Read(stored, read));
  ASSERT_EQ(read->Count, 6);
  EXPECT_EQ(Stored(*read), stored);
  const auto* envelope = static_cast<const tAudioEnvelope*>(read->Head.Get());
  EXPECT_EQ(envelope->Sustain, 60000);
  EXPECT_EQ(read->Tail->Previous->Kind, kAudioSweep);
}

TEST(AudioSequenceTest, StoredProgramsThatCannotBeReadAreRefused) {
  // In the fifth row, seven values make 14 bytes; cutting 5 leaves 9, which is the kind, three
  // whole fields and half of the fourth.
  struct tCase {
    const char* Name;
    std::vector<int16_t> Values;
    int32_t CutBytes;
  } cases[] = {
      {"unknown kind", {0, 1000, 20, 6, 5}, 0},
      {"negative kind", {-1, 5}, 0},
      {"no end value", {0, 1000, 20}, 0},
      {"empty record", {}, 0},
      {"cut inside a field", {3, 20, 1024, 20, 1024, 100, 5}, 5},
      {"cut inside the end value", {1, 5}, 1},
  };
  for (const tCase& c : cases) {
    tAudioSequenceRef program;
    EXPECT_FALSE(Read(c.Values, program, c.CutBytes)) << c.Name;
    // Steps read before the fault are not handed out: the caller's reference stays empty.
    EXPECT_TRUE(program.IsEmpty()) << c.Name;
  }
  tAudioSequenceRef program;
  // A lone end value is a valid program without steps, which differs from a refused record by its
  // non-empty reference.
  EXPECT_TRUE(Read({5}, program));
  ASSERT_FALSE(program.IsEmpty());
  EXPECT_EQ(program->Count, 0);
}

TEST(AudioSequenceTest, ReleasingTheProgramKeepsStepsHeldElsewhere) {
  tAudioStepRef held;
  {
    tProgram program;
    program.Note(1000, 20).Note(2000, 30);
    held = program->Tail;
    EXPECT_EQ(HandleCountOf(held.Get()), 3);  // ours, the tail, the link
  }
  // The program is gone: only our handle remains, with its links cut.
  EXPECT_EQ(HandleCountOf(held.Get()), 1);
  // Neighbouring steps refer to each other, so releasing the program has to cut the links as well
  // as drop Head and Tail.
  EXPECT_TRUE(held->Previous.IsEmpty());
  EXPECT_EQ(static_cast<tAudioNote*>(held.Get())->Frequency, 2000);
}

}  // namespace
