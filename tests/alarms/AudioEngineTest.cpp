#include "alarms/AudioEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "alarms/FakeWaveOut.h"
#include "alarms/SoundOptions.h"
#include "alarms/ToneTestSupport.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/MessagingFixture.h"

namespace {

class AudioEngineTest : public ::testing::Test {
protected:
  // As the device does: one buffer played, then the engine's thread runs.
  void PlayOneBuffer() {
    output_.Finish(1);
    engine_->ProcessDoneBuffers();
  }
  // Plays buffers until the device closes (or rounds run out).
  void PlayUntilClosed(int rounds = 100) {
    for (int i = 0; i < rounds && output_.IsOpen; ++i) PlayOneBuffer();
  }
  int32_t Play(const tAudioSequenceRef& program, int32_t noInterrupt = 0) {
    int32_t id = -2;
    engine_->PlayProgram(program, noInterrupt, id);
    return id;
  }

  tFakeWaveOut output_;
  std::unique_ptr<tAudioEngine> engine_ = std::make_unique<tAudioEngine>(output_);
  tWatchdog watchdog_;
};

TEST_F(AudioEngineTest, ANoteRisesSustainsAndEndsWithAReleaseTail) {
  EXPECT_EQ(Play(tProgram().Note(1024, 128)), 0);
  ASSERT_EQ(output_.Buffers.size(), 1u);
  ASSERT_EQ(output_.Formats.size(), 1u);
  EXPECT_EQ(output_.Formats[0].SamplesPerSecond, 8000u);
  EXPECT_EQ(output_.Formats[0].Channels, 2);
  EXPECT_EQ(output_.Formats[0].BitsPerSample, 16);

  tToneModel model;
  model.Note(1024);
  const std::vector<int16_t> note = model.Blocks({409, 818, 1227, 1024, 1024, 1024, 1024});
  EXPECT_EQ(output_.Buffers[0].size(), 2240u);
  EXPECT_EQ(output_.Buffers[0][0], 0);
  EXPECT_EQ(output_.Buffers[0], note);
  EXPECT_TRUE(engine_->IsPlaying());

  // Once the note has played, the tail decays at the same frequency.
  PlayOneBuffer();
  ASSERT_EQ(output_.Buffers.size(), 2u);
  EXPECT_EQ(output_.Buffers[1], model.Blocks({1024, 615, 206}));

  // The tail's end closes the device and the engine is idle.
  PlayOneBuffer();
  EXPECT_FALSE(output_.IsOpen);
  EXPECT_FALSE(engine_->IsPlaying());
  EXPECT_FALSE(engine_->IsDeviceOpen());
  EXPECT_EQ(engine_->EnvelopeState(), tAudioEngine::kIdle);
}

TEST_F(AudioEngineTest, AShortNoteLastsFourBlocksAndARestDecaysItsLevel) {
  Play(tProgram().Note(1024, 50).Rest(200));
  ASSERT_GE(output_.Buffers.size(), 2u);
  tToneModel model;
  model.Note(1024);
  EXPECT_EQ(output_.Buffers[0], model.Blocks({409, 818, 1227, 1024}));
  // The rest keeps the note's frequency and phase.
  EXPECT_EQ(output_.Buffers[1], model.Blocks({615, 206, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(AudioEngineTest, ALongNoteIsCutAtOneFullBufferAndTheNextStepStartsAfresh) {
  Play(tProgram().Note(1000, 2000).Note(2000, 50));
  ASSERT_EQ(output_.Buffers.size(), 2u);
  EXPECT_EQ(output_.Buffers[0].size(), 20000u);
  tToneModel model;
  model.Note(2000);
  EXPECT_EQ(output_.Buffers[1], model.Blocks({409, 818, 1227, 1024}));
}

TEST_F(AudioEngineTest, TheVolumeScalesTheEnvelopeInForceAndEveryLaterEnvelope) {
  tSoundOptions half;
  half.VolumeLevel = 512;
  engine_->SetVolume(half);
  EXPECT_EQ(engine_->PeakLevel(), 512);
  EXPECT_EQ(engine_->SustainLevel(), 512);

  // The default envelope at half volume; then an envelope step at double
  // level, scaled by the volume in force when the program reaches it.
  Play(tProgram().Note(1024, 128).Envelope(0, 2048, 0, 2048, 0).Note(1024, 20));
  ASSERT_EQ(output_.Buffers.size(), 2u);
  tToneModel model;
  model.Note(1024);
  EXPECT_EQ(output_.Buffers[0], model.Blocks({204, 408, 612, 512, 512, 512, 512}));
  model.Note(1024);
  EXPECT_EQ(output_.Buffers[1], model.Blocks({1024}));
}

TEST_F(AudioEngineTest, ASweepChangesItsIncrementEveryFrame) {
  // 683 to 256 Hz over 1024 ms: the increment falls by 2 a frame.
  Play(tProgram().Sweep(683, 256, 1024));
  ASSERT_EQ(output_.Buffers.size(), 1u);
  tToneModel model;
  model.Sweep(683, -2);
  std::vector<int16_t> expected = model.Blocks({409, 818, 1227});
  for (int i = 3; i < 52; ++i) {
    const std::vector<int16_t> block = model.Blocks({1024});
    expected.insert(expected.end(), block.begin(), block.end());
  }
  EXPECT_EQ(output_.Buffers[0], expected);
}

// Steps of one block (no attack or release) and five blocks tell the
// repeated part from what follows it.
TEST_F(AudioEngineTest, RepeatCountsPlayTheirPartThatOftenOrForEver) {
  struct tCase {
    int Count;
    int Plays;  // -1: for ever
  } cases[] = {{3, 3}, {2, 2}, {1, -1}, {0, -1}, {-1, -1}};
  for (const tCase& c : cases) {
    tFakeWaveOut output;
    auto engine = std::make_unique<tAudioEngine>(output);
    int32_t id = -2;
    engine->PlayProgram(tProgram()
                            .Envelope(0, 1024, 0, 1024, 0)
                            .RepeatStart()
                            .Note(1000, 20)
                            .RepeatEnd(c.Count)
                            .Note(500, 100),
                        0, id);
    for (int i = 0; i < 60 && output.IsOpen; ++i) {
      output.Finish(1);
      engine->ProcessDoneBuffers();
    }
    std::vector<uint32_t> expected;
    if (c.Plays > 0) {
      expected.assign(c.Plays, 320u * 2);
      expected.push_back(1600u * 2);
      EXPECT_EQ(output.ByteLengths, expected) << c.Count;
      EXPECT_FALSE(engine->IsPlaying()) << c.Count;
    } else {
      EXPECT_GE(output.ByteLengths.size(), 60u) << c.Count;
      for (uint32_t length : output.ByteLengths) EXPECT_EQ(length, 320u * 2) << c.Count;
      EXPECT_TRUE(engine->IsPlaying()) << c.Count;
    }
  }
}

TEST_F(AudioEngineTest, ARepeatedLoopPrimesTheRingWithAllTwentyBuffers) {
  Play(tProgram().RepeatStart().Note(1000, 20).RepeatEnd(-1));
  // The loop goes back at once, so priming stops at two; a plain program of
  // 25 notes fills all 20 slots.
  EXPECT_EQ(output_.Buffers.size(), 2u);
  tProgram many;
  for (int i = 0; i < 25; ++i) many.Note(1000, 20);
  Play(many);
  EXPECT_EQ(output_.Queue.size(), 20u);
}

TEST_F(AudioEngineTest, NoInterruptIsRefusedWhileAProgramPlaysAndStaleStopsChangeNothing) {
  const tAudioSequenceRef loop = tProgram().RepeatStart().Note(1000, 100).RepeatEnd(-1);
  EXPECT_EQ(Play(loop), 0);
  const size_t written = output_.Buffers.size();

  EXPECT_EQ(Play(tProgram().Note(2000, 50), 1), -1);
  EXPECT_EQ(output_.Buffers.size(), written);
  EXPECT_EQ(output_.Resets, 0);
  EXPECT_EQ(engine_->CurrentId(), 0);

  // Without no-interrupt the new program replaces the old one at once.
  EXPECT_EQ(Play(tProgram().RepeatStart().Note(2000, 100).RepeatEnd(-1), 0), 1);
  EXPECT_EQ(output_.Resets, 1);
  EXPECT_EQ(output_.Closes, 1);
  EXPECT_EQ(output_.Opens, 2);

  engine_->StopProgram(0);
  EXPECT_TRUE(engine_->IsPlaying());
  EXPECT_TRUE(output_.IsOpen);
  EXPECT_EQ(output_.Resets, 1);

  engine_->StopProgram(1);
  EXPECT_FALSE(engine_->IsPlaying());
  EXPECT_FALSE(output_.IsOpen);
  EXPECT_EQ(engine_->CurrentId(), -1);
  EXPECT_EQ(engine_->EnvelopeState(), tAudioEngine::kIdle);
}

TEST_F(AudioEngineTest, AProgramThatPlaysNothingLeavesTheEngineIdleWithItsEnvelope) {
  // The start-up program: one envelope step (attack 20, decay 20, release
  // 100), silent, shaping every later tone.
  EXPECT_EQ(Play(tProgram().Envelope(20, 1024, 20, 1024, 100), 1), 0);
  EXPECT_TRUE(output_.Buffers.empty());
  EXPECT_FALSE(output_.IsOpen);
  EXPECT_FALSE(engine_->IsPlaying());

  // A later no-interrupt tone is accepted and rises in one block.
  EXPECT_EQ(Play(tProgram().Note(1024, 60), 1), 1);
  ASSERT_EQ(output_.Buffers.size(), 1u);
  tToneModel model;
  model.Note(1024);
  EXPECT_EQ(output_.Buffers[0], model.Blocks({1024, 1024, 1024}));
}

TEST_F(AudioEngineTest, ARepeatOverNothingEndsTheProgramInsteadOfLooping) {
  struct tCase {
    const char* Name;
    tAudioSequenceRef Program;
    size_t Buffers;  // before the release tail
  } cases[] = {
      {"empty program", tProgram(), 0},
      {"empty loop", tProgram().RepeatStart().RepeatEnd(-1), 0},
      {"loop of an envelope", tProgram().RepeatStart().Envelope(0, 1024, 0, 1024, 0).RepeatEnd(1), 0},
      {"repeat end alone", tProgram().Envelope(0, 1024, 0, 1024, 0).RepeatEnd(-1), 0},
      {"note, then an empty loop", tProgram().Note(1000, 20).RepeatStart().RepeatEnd(-1), 1},
  };
  for (const tCase& c : cases) {
    tFakeWaveOut output;
    auto engine = std::make_unique<tAudioEngine>(output);
    int32_t id = -2;
    engine->PlayProgram(c.Program, 1, id);
    EXPECT_EQ(output.Buffers.size(), c.Buffers) << c.Name;
    for (int i = 0; i < 10 && output.IsOpen; ++i) {
      output.Finish(1);
      engine->ProcessDoneBuffers();
    }
    EXPECT_FALSE(engine->IsPlaying()) << c.Name;
    EXPECT_FALSE(output.IsOpen) << c.Name;
  }
}

TEST_F(AudioEngineTest, ASweepOfNoDurationPlaysNothing) {
  Play(tProgram().Sweep(500, 1000, 0).Note(1000, 20));
  ASSERT_EQ(output_.Buffers.size(), 2u);
  EXPECT_TRUE(output_.Buffers[0].empty());
  EXPECT_FALSE(output_.Buffers[1].empty());
}

// Stored programs carry any 16-bit values; each must play within bounds and
// come to an end or loop without hanging.
TEST_F(AudioEngineTest, ExtremeStoredValuesPlayWithinTheBuffer) {
  const tAudioSequenceRef programs[] = {
      tProgram().Note(-1, 32767).Note(32767, -32768).Rest(-32768).Rest(32767),
      tProgram().Envelope(32767, 65535, 32767, 65535, 32767).Note(-32768, 1000).Rest(1000),
      tProgram().Envelope(-32768, 65535, -32768, 0, -32768).Note(5000, 100),
      tProgram().Envelope(1, 65535, 1, 65535, 1).Sweep(-32768, 32767, 1).Sweep(32767, -32768, -1),
      tProgram().Sweep(0, -1, 32767).Sweep(-1, 0, -32768),
      tProgram().RepeatStart().Note(100, 20).RepeatEnd(-32768).RepeatEnd(32767),
  };
  tSoundOptions loud;
  loud.VolumeLevel = 65535;
  for (const tAudioSequenceRef& program : programs) {
    tFakeWaveOut output;
    auto engine = std::make_unique<tAudioEngine>(output);
    engine->SetVolume(loud);
    int32_t id = -2;
    engine->PlayProgram(program, 0, id);
    for (int i = 0; i < 40 && output.IsOpen; ++i) {
      output.Finish(1);
      engine->ProcessDoneBuffers();
    }
    for (uint32_t length : output.ByteLengths) EXPECT_LE(length, 40000u);
  }
}

TEST_F(AudioEngineTest, VoiceDataPlaysInItsOwnFormatAndKeepsProgramsOut) {
  tVoiceRecord voice;
  ASSERT_TRUE(voice.Data.Create(100));
  voice.Length = 1;
  voice.SampleRate = 11025;
  voice.BitsPerSample = 8;
  voice.Channels = 1;
  engine_->PlayWaveData(voice, 0);
  EXPECT_EQ(output_.Opens, 0);  // a byte or less is ignored

  voice.Length = 100;
  engine_->PlayWaveData(voice, 0);
  ASSERT_EQ(output_.Formats.size(), 1u);
  EXPECT_EQ(output_.Formats[0].SamplesPerSecond, 11025u);
  EXPECT_EQ(output_.Formats[0].BitsPerSample, 8);
  EXPECT_EQ(output_.Formats[0].Channels, 1);
  EXPECT_EQ(output_.Formats[0].BlockAlign, 1);
  EXPECT_EQ(output_.Formats[0].AverageBytesPerSecond, 11025u);
  EXPECT_EQ(output_.ByteLengths, std::vector<uint32_t>{100});
  EXPECT_TRUE(engine_->IsVoicePlaying());

  EXPECT_EQ(Play(tProgram().Note(1000, 20)), -1);
  engine_->PlayWaveData(voice, 1);  // no-interrupt while the device is open
  EXPECT_EQ(output_.Opens, 1);

  PlayOneBuffer();
  EXPECT_FALSE(output_.IsOpen);
  EXPECT_FALSE(engine_->IsVoicePlaying());
  EXPECT_EQ(Play(tProgram().Note(1000, 20)), 0);
}

TEST_F(AudioEngineTest, WithoutADeviceTheProgramWaitsForItsNextStart) {
  output_.Refuse = true;
  EXPECT_EQ(Play(tProgram().Note(1000, 20)), 0);
  EXPECT_TRUE(output_.Buffers.empty());
  EXPECT_FALSE(engine_->IsDeviceOpen());
  // Nothing will come back to end it: no-interrupt tones stay refused
  // until a program replaces it or it is stopped.
  EXPECT_EQ(Play(tProgram().Note(1000, 20), 1), -1);
  EXPECT_EQ(Play(tProgram().Note(1000, 20)), 1);
  // Every tone fails alike: the user is told once.
  int traced = 0;
  for (int32_t i = 0; i < kTraceLineCount; ++i)
    traced += std::strstr(TraceRing.lines[i], "Sound is off: no audio output") != nullptr;
  EXPECT_EQ(traced, 1);
  engine_->StopProgram(1);
  output_.Refuse = false;
  EXPECT_EQ(Play(tProgram().Note(1000, 20), 1), 2);
  EXPECT_EQ(output_.Buffers.size(), 1u);
}

}  // namespace
