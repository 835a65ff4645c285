#pragma once
// The tone engine: turns tone programs into 16-bit stereo PCM at 8000
// samples per second, one output buffer per step, and keeps a ring of 20
// buffers queued on the wave output; it also plays ready PCM (voice data).
//
// One global object, AudioEngine. Three parties drive it: callers of the
// audio proxy start and stop programs on their own tasks; the "Audio" task
// sets the volume and plays voice data; "AudioThread" wakes for every
// finished buffer and generates the next step. Every field changes under
// the kernel lock; the operations called from outside also hold the
// engine's own lock, taken before the kernel lock. AudioThread takes only
// the kernel lock. The wave output never takes either, so the engine may
// wait for it under the kernel lock.

#include <cstdint>

#include "alarms/AudioSequence.h"
#include "alarms/WaveData.h"
#include "kernel/CriticalSection.h"
#include "kernel/MailAddress.h"
#include "platform/ManualResetEvent.h"
#include "platform/Thread.h"
#include "platform/WaveOut.h"

struct tSoundOptions;

class tAudioEngine {
public:
  static constexpr int32_t kSlotCount = 20;
  static constexpr int32_t kToneBufferValues = 20000;
  static constexpr int32_t kSampleRate = 8000;
  static constexpr int32_t kFramesPerBlock = 160;
  static constexpr int16_t kBlockMs = 20;
  // One turn of the phase: 360 degrees in 1/1024 degree.
  static constexpr int32_t kFullTurn = 0x5A000;

  // Envelope states.
  enum eEnvelopeState : int32_t {
    kIdle = 0,
    kStart = 1,
    kAttack = 2,
    kDecay = 3,
    kSustain = 4,
    kRelease = 5,
    kProgramEnded = 6,
  };

  explicit tAudioEngine(tWaveOut& output);
  tAudioEngine(const tAudioEngine&) = delete;
  tAudioEngine& operator=(const tAudioEngine&) = delete;

  // Starts a program; id becomes its id, or -1 when refused (no-interrupt 1
  // while a program plays, or while voice data plays).
  void PlayProgram(const tAudioSequenceRef& program, int32_t noInterrupt, int32_t& id);
  // Stops the program when id is the one playing.
  void StopProgram(int32_t id);
  // The volume becomes the options' volume level (1024 full).
  void SetVolume(const tSoundOptions& options);
  // Queues the voice's PCM as one buffer in its own format.
  void PlayWaveData(const tVoiceRecord& voice, int32_t noInterrupt);
  // Marks every idle slot done and starts "AudioThread".
  void StartThread();
  // Where the finished-buffer results go (the Audio task's mailbox).
  void SetTaskAddress(tMailAddress address);
  // When voice data was queued: stops the output and hands the buffers back.
  void StopWaveOutput();
  // Takes and releases the engine's lock: waits until no operation runs.
  void LockedNoOp();
  // Called when the audio record 104 was written; nothing depends on it.
  void OnAudioRecord104Written() {}

  // The work of AudioThread for each finished buffer, on the caller's
  // thread: hands back done slots, refills the ring or closes the device.
  void ProcessDoneBuffers();

  // Read under the kernel lock (tests, diagnostics).
  bool IsPlaying() const { return playing_; }
  bool IsVoicePlaying() const { return voicePlaying_; }
  bool IsDeviceOpen() const { return deviceOpen_; }
  int32_t EnvelopeState() const { return state_; }
  int32_t CurrentId() const { return currentId_; }
  uint16_t Volume() const { return volume_; }
  uint16_t PeakLevel() const { return peakLevel_; }
  uint16_t SustainLevel() const { return sustainLevel_; }

private:
  struct tSlot {
    tWaveHeader Header;
    tRef<uint8_t> Data;  // voice data; empty for tone buffers
  };

  static void AudioThread(void* engine);

  // The interpreter: at most one buffer per call.
  void RunProgram();
  void StartNote(const tAudioNote& note);
  void StartSweep(const tAudioSweep& sweep);
  void ApplyEnvelope(const tAudioEnvelope& envelope);
  bool RepeatGoesBack(const tAudioRepeatEnd& end);
  void FinishRelease();
  // A program that produced no buffer leaves nothing to finish it: idle.
  void EndSilentProgram();

  // Sample generation into tone buffer [ring index]; values written.
  bool StepEnvelope();
  int32_t GenerateTone(int16_t* buffer);
  int32_t GenerateSweep(int16_t* buffer);
  void WriteFrame(int16_t* frame, int64_t& phase, int64_t increment) const;
  uint16_t Scaled(uint16_t nominal) const;

  // Wave output.
  void QueueToneBuffer(int32_t values);
  void WriteToneBuffer(int32_t values);
  bool OpenDevice(const tWaveFormat& format);
  void CloseDevice();
  void StopOutput();
  bool AllSlotsDone() const;
  void PostWaveDataResult();

  tWaveOut& output_;
  // Set by the wave output for every finished buffer; AudioThread waits on it.
  tManualResetEvent doneEvent_;
  tCriticalSection lock_{7000, "ComponentServer"};
  tThread thread_;

  uint16_t volume_ = 1024;
  tAudioSequenceRef program_;
  tAudioStepRef cursor_;
  tAudioStepRef repeatMark_;
  int16_t repeatCounter_ = 0;  // 0 not counting, -1 for ever
  // A note or sweep started since the last repeat start or jump back.
  bool bodyPlayed_ = false;

  int16_t attack_ = 50;
  uint16_t peakLevel_ = 1024;
  uint16_t nominalPeak_ = 1024;
  int16_t decayEnd_ = 50;
  uint16_t sustainLevel_ = 1024;
  uint16_t nominalSustain_ = 1024;
  int16_t release_ = 50;
  int32_t state_ = kIdle;
  uint16_t level_ = 0;
  int16_t slope_ = 0;  // level change per block
  int16_t duration_ = 0;
  uint16_t frequency_ = 0;
  uint16_t sweepStart_ = 0;
  uint16_t sweepEnd_ = 0;
  int16_t elapsed_ = 0;
  int32_t phase_ = 0;

  bool playing_ = false;
  int32_t currentId_ = -1;
  int32_t nextId_ = 0;
  uint32_t buffersProduced_ = 0;

  bool deviceOpen_ = false;
  bool openFailureTraced_ = false;
  tSlot slots_[kSlotCount];
  int32_t ringIndex_ = 0;
  bool waveActive_ = false;
  bool voicePlaying_ = false;
  tMailAddress taskAddress_;
  int32_t sine_[361];  // whole degrees 0..360, 65536 x sin
  int16_t toneBuffers_[kSlotCount][kToneBufferValues];
};

extern tAudioEngine& AudioEngine;
