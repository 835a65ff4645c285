// The built-in tone programs: the composed melodies keep their stated
// shape, every pitch lies on the scale, and the builder turns the table's
// steps into a tone program.

#include "alarms/AlarmDefinitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "alarms/AudioSequence.h"
#include "alarms/RaiseAlarm.h"

namespace {

// Programs are numbered from 1 and the table from 0, so Program(3) reads entry 2.
const tAlarmToneStep* Program(int32_t t) { return BuiltInTonePrograms[t - 1]; }

// Each melody must be one endless loop: a repeat start, an unbroken run of notes, a repeat end and
// the end mark. The run is counted and summed up, then compared with the expected row.
TEST(AlarmDefinitionsTest, TheMelodiesHaveTheirNotesRestsLengthsAndPitches) {
  struct tMelody {
    int32_t t;
    int32_t notes, rests, totalMs;
    std::set<int32_t> pitches;
    std::set<int32_t> lengths;  // empty: any length in [shortest, longest]
    int32_t shortest, longest;
  } melodies[] = {
      {3, 59, 5, 26358, {287, 304, 323, 342, 384, 406, 512, 574, 609, 683, 767}, {}, 128, 4352},
      {6,
       178,
       1,
       26624,
       {215, 256, 287, 323, 342, 384, 431, 483, 512, 574, 645, 683, 767, 861},
       {128, 2048},
       128,
       2048},
      {9, 65, 3, 16512, {192, 256, 287, 323, 342, 384}, {128, 256, 384, 512}, 128, 512},
      {26,
       112,
       19,
       46080,
       {256, 287, 323, 342, 384, 431, 483, 512, 574, 645, 683, 767, 861, 1024},
       {},
       128,
       2048},
      {29,
       388,
       68,
       59520,
       {287, 304, 323, 342, 362, 384, 431, 456, 483, 512, 542, 574, 609, 724, 767},
       {128, 256, 512, 1024},
       128,
       1024},
      {32, 58, 7, 33792, {256, 287, 323, 342, 362, 384, 431, 483, 512, 574, 645}, {}, 128, 2048},
      {36, 79, 0, 16384, {287, 304, 362, 384, 431, 483, 512, 574, 609, 645}, {128, 256, 768, 896}, 128, 896},
  };
  for (const tMelody& m : melodies) {
    const tAlarmToneStep* step = Program(m.t);
    ASSERT_EQ(step[0].Kind, kAudioRepeatStart) << m.t;
    // The count starts behind the repeat start. The loop stops at the first step that is not a
    // note, so the repeat end expected next also proves that nothing else stands between the
    // notes.
    int32_t notes = 0, rests = 0, total = 0, i = 1;
    std::set<int32_t> pitches, lengths;
    for (; step[i].Kind == kAudioNote; ++i) {
      ++notes;
      total += step[i].C;
      lengths.insert(step[i].C);
      // A rest is a note of pitch 0. It counts among the notes and adds to the total time, but
      // stays out of the pitches: program 3 has 59 notes, of which 5 are rests and 54 sound.
      if (step[i].A == 0)
        ++rests;
      else
        pitches.insert(step[i].A);
    }
    EXPECT_EQ(step[i].Kind, kAudioRepeatEnd) << m.t;
    EXPECT_EQ(step[i].D, -1) << m.t;
    EXPECT_EQ(step[i + 1].Kind, kToneStepEnd) << m.t;
    EXPECT_EQ(notes, m.notes) << m.t;
    EXPECT_EQ(rests, m.rests) << m.t;
    EXPECT_EQ(total, m.totalMs) << m.t;
    EXPECT_EQ(pitches, m.pitches) << m.t;
    // The set is sorted, so its first and last elements are the shortest and longest lengths.
    EXPECT_EQ(*lengths.begin(), m.shortest) << m.t;
    EXPECT_EQ(*lengths.rbegin(), m.longest) << m.t;
    if (!m.lengths.empty()) {
      EXPECT_EQ(lengths, m.lengths) << m.t;
    }
  }
}

TEST(AlarmDefinitionsTest, EveryPitchButTheNetworkSignalLiesOnTheScaleOf256Hz) {
  // The bound leaves out the program whose number equals the count.
  for (int32_t t = 1; t < kBuiltInToneProgramCount; ++t)
    for (const tAlarmToneStep* step = Program(t); step->Kind != kToneStepEnd; ++step) {
      std::vector<int32_t> pitches;
      // Rests are skipped because the logarithm of 0 has no place on the scale. A sweep is checked
      // at both of its ends.
      if (step->Kind == kAudioNote && step->A != 0) pitches = {step->A};
      if (step->Kind == kAudioSweep) pitches = {step->A, step->B};
      for (int32_t hz : pitches) {
        // The pitch is rounded to the nearest semitone and converted back. For 384 Hz this gives
        // 7.02, rounded to 7, which is about 383.6 Hz. The tolerance of 1 Hz allows for the
        // table's whole numbers.
        const double semitones = 12.0 * std::log2(hz / 256.0);
        const double onScale = 256.0 * std::pow(2.0, std::round(semitones) / 12.0);
        EXPECT_LE(std::fabs(hz - onScale), 1.0) << "T" << t << " " << hz;
      }
    }
}

TEST(AlarmDefinitionsTest, TheBuilderCopiesNotesSweepsAndRepeatsAndFallsBackToRowZero) {
  // Row 15, style 0: [ 512/50 574/50 645/50 683/50 rest 200 ]*.
  tAudioSequenceRef program;
  BuildAlarmToneProgram(15, 0, program);
  ASSERT_TRUE(program);
  std::vector<int32_t> kinds, values;
  for (tAudioStepRef step = program->Head; step; step = step->Next) {
    kinds.push_back(step->Kind);
    // The kind decides which step type the cast may assume, so it must be tested first.
    if (step->Kind == kAudioNote) values.push_back(static_cast<const tAudioNote&>(*step).Frequency);
    if (step->Kind == kAudioRepeatEnd) values.push_back(static_cast<const tAudioRepeatEnd&>(*step).Count);
  }
  EXPECT_EQ(kinds, (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 2}));
  // The 0 is the rest, and the -1 is the count of the endless repeat.
  EXPECT_EQ(values, (std::vector<int32_t>{512, 574, 645, 683, 0, -1}));
  // Row 1, style 1: one sweep in a repeat.
  BuildAlarmToneProgram(1, 1, program);
  // Stops the test unless there are exactly three steps, as the cast below relies on the middle
  // one being the sweep.
  ASSERT_EQ(program->Count, 3);
  const auto& sweep = static_cast<const tAudioSweep&>(*program->Head->Next);
  EXPECT_EQ(sweep.StartFrequency, 256);
  EXPECT_EQ(sweep.EndFrequency, 1534);
  EXPECT_EQ(sweep.Duration, 512);
  // Outside the table: row 0, whose first note is 683 Hz.
  BuildAlarmToneProgram(90, 0, program);
  // The head is the repeat start, so the first note is the step after it. The same variable held
  // the sweep program before, so this also shows that the builder replaced it.
  EXPECT_EQ(static_cast<const tAudioNote&>(*program->Head->Next).Frequency, 683);
}

}  // namespace
