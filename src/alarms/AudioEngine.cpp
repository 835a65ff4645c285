#include "alarms/AudioEngine.h"

#include "alarms/AudioMessages.h"
#include "alarms/SoundOptions.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "kernel/Trace.h"
#include "platform/Clock.h"

// Never destroyed: AudioThread and the host's audio thread may still use it
// while static objects go at the end of the process.
tAudioEngine& AudioEngine = *new tAudioEngine(HostWaveOut());

namespace {

constexpr tWaveFormat kToneFormat{2, tAudioEngine::kSampleRate, tAudioEngine::kSampleRate * 4, 4, 16};

// How long StopOutput waits for the output to hand back its buffers after a
// reset; the host's reset hands them back at once.
constexpr int kResetWaitMs = 2000;

}  // namespace

tAudioEngine::tAudioEngine(tWaveOut& output) : output_(output) {
  for (int32_t degrees = 0; degrees <= 360; ++degrees) sine_[degrees] = IntSin(degrees);
  for (tSlot& slot : slots_) slot.Header.Flags.store(kWaveHeaderDone, std::memory_order_relaxed);
}

void tAudioEngine::PlayProgram(const tAudioSequenceRef& program, int32_t noInterrupt, int32_t& id) {
  tLockScope engine(lock_);
  tKernelLockScope kernel;
  if ((noInterrupt == 1 && playing_) || voicePlaying_) {
    id = -1;
    return;
  }
  program_ = program;
  cursor_ = program ? program->Head : tAudioStepRef();
  // A repeat end before any repeat start goes back to this program's head,
  // never into the steps of the program played before.
  repeatMark_ = nullptr;
  repeatCounter_ = 0;
  bodyPlayed_ = false;
  StopOutput();
  playing_ = true;
  // Up to 20 buffers ahead; a program that loops back early primes fewer.
  const uint32_t producedBefore = buffersProduced_;
  for (int i = 0; i < kSlotCount - 1 && cursor_ && cursor_->Next; ++i) RunProgram();
  if (cursor_) RunProgram();
  // Nothing queued means nothing will ever come back to end the program (a
  // program of envelope steps only): it is over now.
  if (buffersProduced_ == producedBefore) EndSilentProgram();
  currentId_ = nextId_;
  id = currentId_;
  nextId_ = static_cast<int32_t>(static_cast<uint32_t>(nextId_) + 1);
  if (nextId_ == -1) nextId_ = 0;
}

void tAudioEngine::StopProgram(int32_t id) {
  tLockScope engine(lock_);
  tKernelLockScope kernel;
  if (id != currentId_ || !playing_) return;
  if (!voicePlaying_) StopOutput();
  playing_ = false;
  level_ = 0;
  state_ = kIdle;
  cursor_ = nullptr;
  program_ = nullptr;
  repeatMark_ = nullptr;
  currentId_ = -1;
}

void tAudioEngine::SetVolume(const tSoundOptions& options) {
  tLockScope engine(lock_);
  tKernelLockScope kernel;
  volume_ = options.VolumeLevel;
  peakLevel_ = Scaled(nominalPeak_);
  sustainLevel_ = Scaled(nominalSustain_);
}

void tAudioEngine::PlayWaveData(const tVoiceRecord& voice, int32_t noInterrupt) {
  tLockScope engine(lock_);
  tKernelLockScope kernel;
  if (voice.Length <= 1 || !voice.Data) return;
  if (noInterrupt == 1 && deviceOpen_) return;
  StopOutput();
  // The device will play the voice's format: a program still under way
  // must not go on into it.
  EndSilentProgram();
  tWaveFormat format;
  format.Channels = static_cast<uint16_t>(voice.Channels);
  format.SamplesPerSecond = static_cast<uint32_t>(voice.SampleRate);
  format.BitsPerSample = static_cast<uint16_t>(voice.BitsPerSample);
  format.BlockAlign = static_cast<uint16_t>(voice.BitsPerSample * voice.Channels / 8);
  format.AverageBytesPerSecond = format.SamplesPerSecond * format.BlockAlign;
  if (!OpenDevice(format)) return;
  tSlot& slot = slots_[ringIndex_];
  slot.Data = voice.Data;
  slot.Header.Data = voice.Data.Get();
  slot.Header.Length = static_cast<uint32_t>(voice.Length);
  slot.Header.Flags.store(0, std::memory_order_release);
  output_.Prepare(slot.Header);
  if (output_.Write(slot.Header) == kWaveOutOk) {
    waveActive_ = true;
    voicePlaying_ = true;
  } else {
    slot.Header.Flags.store(kWaveHeaderDone, std::memory_order_release);
  }
  ringIndex_ = (ringIndex_ + 1) % kSlotCount;
}

void tAudioEngine::StartThread() {
  {
    tKernelLockScope kernel;
    // Slots queued already (a program started before this task ran) stay
    // with the output until it hands them back.
    for (tSlot& slot : slots_) {
      if ((slot.Header.Flags.load(std::memory_order_acquire) & kWaveHeaderQueued) == 0)
        slot.Header.Flags.fetch_or(kWaveHeaderDone, std::memory_order_acq_rel);
    }
  }
  if (!thread_.Start("AudioThread", tThreadPriority::Normal, &AudioThread, this))
    TellUser("Audio: the output thread could not be started");
}

void tAudioEngine::SetTaskAddress(tMailAddress address) {
  tKernelLockScope kernel;
  taskAddress_ = address;
}

void tAudioEngine::StopWaveOutput() {
  tLockScope engine(lock_);
  tKernelLockScope kernel;
  if (!waveActive_) return;
  StopOutput();
  ProcessDoneBuffers();
}

void tAudioEngine::LockedNoOp() {
  lock_.Enter();
  lock_.Leave();
}

void tAudioEngine::AudioThread(void* argument) {
  auto* engine = static_cast<tAudioEngine*>(argument);
  for (;;) {
    engine->doneEvent_.Wait();
    // Reset before looking: a buffer finishing from here on sets it again.
    engine->doneEvent_.Reset();
    engine->ProcessDoneBuffers();
  }
}

void tAudioEngine::ProcessDoneBuffers() {
  tKernelLockScope kernel;
  for (tSlot& slot : slots_) {
    if ((slot.Header.Flags.load(std::memory_order_acquire) & kWaveHeaderDone) == 0) continue;
    if (deviceOpen_) output_.Unprepare(slot.Header);
    slot.Data = nullptr;
    slot.Header.Data = nullptr;
    slot.Header.Length = 0;
  }
  if (slots_[ringIndex_].Header.Flags.load(std::memory_order_acquire) & kWaveHeaderDone) {
    if (state_ != kIdle || cursor_) {
      RunProgram();
    } else if (deviceOpen_ && AllSlotsDone()) {
      CloseDevice();
      playing_ = false;
      waveActive_ = false;
      voicePlaying_ = false;
    }
  }
  PostWaveDataResult();
}

void tAudioEngine::PostWaveDataResult() {
  if (taskAddress_.IsNone()) return;
  tRef<tMsgAUWaveDataResult> result = tRef<tMsgAUWaveDataResult>::New();
  if (result) MailboxTable.Send(taskAddress_, tMessageRef(std::move(result)), 1000);
}

void tAudioEngine::QueueToneBuffer(int32_t values) {
  ++buffersProduced_;
  WriteToneBuffer(values);
}

void tAudioEngine::WriteToneBuffer(int32_t values) {
  tKernelLockScope kernel;
  if (!deviceOpen_ && !OpenDevice(kToneFormat)) return;
  tSlot& slot = slots_[ringIndex_];
  slot.Data = nullptr;
  slot.Header.Data = toneBuffers_[ringIndex_];
  slot.Header.Length = static_cast<uint32_t>(values) * 2;
  slot.Header.Flags.store(0, std::memory_order_release);
  output_.Prepare(slot.Header);
  if (output_.Write(slot.Header) != kWaveOutOk)
    slot.Header.Flags.store(kWaveHeaderDone, std::memory_order_release);
  ringIndex_ = (ringIndex_ + 1) % kSlotCount;
}

bool tAudioEngine::OpenDevice(const tWaveFormat& format) {
  const int32_t result = output_.Open(format, &doneEvent_);
  if (result == kWaveOutOk) {
    deviceOpen_ = true;
    openFailureTraced_ = false;
    return true;
  }
  // Without an output every tone would fail the same way: say it once. A
  // host without any sound output is the user's to know; any other refusal
  // is a trace line.
  if (!openFailureTraced_) {
    char text[1024];
    WaveOutErrorText(result, text, sizeof text);
    if (result == kWaveOutNoDevice)
      TellUser("Sound is off: %s", text);
    else
      DebugPrint("Audio: wave output not opened: %s\n", text);
    openFailureTraced_ = true;
  }
  return false;
}

void tAudioEngine::CloseDevice() {
  if (output_.Close() != kWaveOutOk) {
    output_.Reset();
    output_.Close();
  }
  deviceOpen_ = false;
}

bool tAudioEngine::AllSlotsDone() const {
  for (const tSlot& slot : slots_) {
    if ((slot.Header.Flags.load(std::memory_order_acquire) & kWaveHeaderDone) == 0) return false;
  }
  return true;
}

void tAudioEngine::StopOutput() {
  tKernelLockScope kernel;
  if (!deviceOpen_) return;
  output_.Reset();
  for (int waited = 0; !AllSlotsDone() && waited < kResetWaitMs; ++waited) SleepMilliseconds(1);
  CloseDevice();
  playing_ = false;
  waveActive_ = false;
  voicePlaying_ = false;
}
