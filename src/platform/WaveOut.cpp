#include "platform/WaveOut.h"
#include "platform/HostLibraryInit.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/DebugOutput.h"
#include "platform/ManualResetEvent.h"
#include "platform/SharedLibrary.h"
#include "platform/Thread.h"

namespace {

// SDL audio is initialised at the first open; both under
// HostLibraryInitLock.
bool AudioInitTried = false;
bool AudioInitialised = false;

// The host's last reason for a refusal, for WaveOutErrorText.
std::mutex ErrorMutex;
char LastHostError[256] = "";

void RememberHostError(const char* what) {
  std::lock_guard<std::mutex> lock(ErrorMutex);
  std::snprintf(LastHostError, sizeof LastHostError, "%s: %s", what, SDL_GetError());
}

// ALSA's own error lines: a host without a sound card writes eight of them
// to standard error at SDL's first open, where the user is told once in
// words that sound is off instead. They go to the debugger's output, which
// shows them while the trace switch is on. The signature is ALSA's error
// handler's.
void AlsaErrorToTrace(const char* file, int line, const char* function, int error, const char* format, ...) {
  char text[512];
  const int used = std::snprintf(text, sizeof text, "ALSA lib %s:%d:(%s) ", file != nullptr ? file : "", line,
                                 function != nullptr ? function : "");
  if (used >= 0 && static_cast<size_t>(used) < sizeof text && format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, sizeof text - static_cast<size_t>(used), format, args);
    va_end(args);
  }
  WriteDebugOutput(text);
  if (error != 0) {
    WriteDebugOutput(": ");
    WriteDebugOutput(std::strerror(error < 0 ? -error : error));
  }
  WriteDebugOutput("\n");
}

// Hands ALSA's error lines to AlsaErrorToTrace when SDL plays through ALSA
// (linked in, or loaded when SDL looks for it: the same library either way).
// The library stays loaded for the rest of the run, with the handler in it.
void QuietenAlsa() {
  using tAlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using tSetAlsaErrorHandler = int (*)(tAlsaErrorHandler);
  static tSharedLibrary* alsa = new tSharedLibrary;
  if (alsa->IsOpen() || !alsa->Open("libasound.so.2")) return;
  if (auto set = reinterpret_cast<tSetAlsaErrorHandler>(alsa->Symbol("snd_lib_error_set_handler")))
    set(&AlsaErrorToTrace);
}

bool InitialiseAudioOnce() {
  std::lock_guard<std::mutex> starting(HostLibraryInitLock());
  if (!AudioInitTried) {
    AudioInitTried = true;
    QuietenAlsa();
    AudioInitialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!AudioInitialised) RememberHostError("SDL audio");
  }
  return AudioInitialised;
}

// About 16 ms per callback: short enough for a key beep to start at once,
// long enough for the host not to run dry.
uint16_t CallbackFrames(uint32_t rate) {
  uint16_t frames = 64;
  while (frames < rate / 64 && frames < 4096) frames = static_cast<uint16_t>(frames * 2);
  return frames;
}

void SDLCALL FillCallback(void* self, Uint8* stream, int length) {
  static_cast<tHostWaveOut*>(self)->Fill(stream, length);
}

}  // namespace

struct tHostWaveOut::tState {
  // Guards everything below; the audio callback holds it while it copies.
  std::mutex Mutex;
  tWaveHeader* Head = nullptr;
  tWaveHeader* Tail = nullptr;
  uint32_t HeadOffset = 0;  // bytes of Head already taken
  tManualResetEvent* Event = nullptr;
  bool Open = false;
  uint8_t Silence = 0;

  // The host device underneath, guarded by DeviceMutex, which is taken
  // before Mutex and never by the callback (closing waits for it).
  std::mutex DeviceMutex;
  SDL_AudioDeviceID Device = 0;
  tWaveFormat DeviceFormat;
  // Counts every open and close (DeviceMutex); the release thread waits on
  // Change for a close that no open follows.
  uint64_t Uses = 0;
  std::condition_variable Change;
  uint32_t ReleaseAfterMs = tHostWaveOut::kReleaseAfterMs;
  tThread ReleaseThread;
  // The host refused its device once (DeviceMutex): it is not asked again.
  // A host without a sound card refuses every open the same way, and its
  // sound library writes lines of its own at each try (a key beep a
  // second would fill the log).
  bool DeviceRefused = false;
};

// Both live until the process ends: SDL's audio thread may still call in
// while static objects are destroyed.
tHostWaveOut::tState& tHostWaveOut::State() {
  static tState* state = new tState;
  return *state;
}

tHostWaveOut& HostWaveOut() {
  static tHostWaveOut* output = new tHostWaveOut;
  return *output;
}

int32_t tHostWaveOut::Open(const tWaveFormat& format, tManualResetEvent* doneEvent) {
  tState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.Mutex);
    if (s.Open) return kWaveOutAlreadyOpen;
  }
  if ((format.BitsPerSample != 8 && format.BitsPerSample != 16) ||
      (format.Channels != 1 && format.Channels != 2) || format.SamplesPerSecond < 1000 ||
      format.SamplesPerSecond > 192000)
    return kWaveOutBadFormat;
  if (!InitialiseAudioOnce()) return kWaveOutNoDevice;

  std::lock_guard<std::mutex> device(s.DeviceMutex);
  const bool sameFormat = s.Device != 0 && s.DeviceFormat.BitsPerSample == format.BitsPerSample &&
                          s.DeviceFormat.Channels == format.Channels &&
                          s.DeviceFormat.SamplesPerSecond == format.SamplesPerSecond;
  if (!sameFormat) {
    if (s.DeviceRefused) return kWaveOutNoDevice;
    ReleaseHostDeviceLocked();
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.SamplesPerSecond);
    wanted.format = format.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(format.Channels);
    wanted.samples = CallbackFrames(format.SamplesPerSecond);
    wanted.callback = &FillCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the host plays.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
      RememberHostError("SDL audio device");
      s.DeviceRefused = true;
      return kWaveOutNoDevice;
    }
    s.Device = device;
    s.DeviceFormat = format;
    s.Silence = obtained.silence;
    SDL_PauseAudioDevice(device, 0);
    if (!s.ReleaseThread.Started() &&
        !s.ReleaseThread.Start("AudioRelease", tThreadPriority::Normal, &ReleaseWhenQuiet, this))
      s.ReleaseAfterMs = 0;  // no thread to release it: the device stays
  }
  ++s.Uses;
  std::lock_guard<std::mutex> lock(s.Mutex);
  s.Open = true;
  s.Event = doneEvent;
  return kWaveOutOk;
}

int32_t tHostWaveOut::Prepare(tWaveHeader& header) {
  std::lock_guard<std::mutex> lock(State().Mutex);
  if (!State().Open) return kWaveOutNotOpen;
  header.Flags.fetch_or(kWaveHeaderPrepared, std::memory_order_acq_rel);
  return kWaveOutOk;
}

int32_t tHostWaveOut::Write(tWaveHeader& header) {
  tState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  if (!s.Open) return kWaveOutNotOpen;
  const uint32_t flags = header.Flags.load(std::memory_order_acquire);
  if ((flags & kWaveHeaderPrepared) == 0) return kWaveOutUnprepared;
  if (flags & kWaveHeaderQueued) return kWaveOutStillPlaying;
  header.Flags.store((flags & ~kWaveHeaderDone) | kWaveHeaderQueued, std::memory_order_release);
  header.QueueNext = nullptr;
  if (s.Tail)
    s.Tail->QueueNext = &header;
  else
    s.Head = &header;
  s.Tail = &header;
  return kWaveOutOk;
}

int32_t tHostWaveOut::Unprepare(tWaveHeader& header) {
  std::lock_guard<std::mutex> lock(State().Mutex);
  if (!State().Open) return kWaveOutNotOpen;
  if (header.Flags.load(std::memory_order_acquire) & kWaveHeaderQueued) return kWaveOutStillPlaying;
  header.Flags.fetch_and(~kWaveHeaderPrepared, std::memory_order_acq_rel);
  return kWaveOutOk;
}

int32_t tHostWaveOut::Reset() {
  tState& s = State();
  tManualResetEvent* event = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.Mutex);
    if (!s.Open) return kWaveOutNotOpen;
    for (tWaveHeader* h = s.Head; h != nullptr;) {
      tWaveHeader* next = h->QueueNext;
      h->QueueNext = nullptr;
      h->Flags.store((h->Flags.load(std::memory_order_relaxed) & ~kWaveHeaderQueued) | kWaveHeaderDone,
                     std::memory_order_release);
      h = next;
    }
    s.Head = s.Tail = nullptr;
    s.HeadOffset = 0;
    event = s.Event;
  }
  if (event) event->Set();
  return kWaveOutOk;
}

int32_t tHostWaveOut::Close() {
  tState& s = State();
  std::lock_guard<std::mutex> device(s.DeviceMutex);
  {
    std::lock_guard<std::mutex> lock(s.Mutex);
    if (!s.Open) return kWaveOutNotOpen;
    if (s.Head) return kWaveOutStillPlaying;
    s.Open = false;
    s.Event = nullptr;
  }
  ++s.Uses;
  s.Change.notify_all();
  return kWaveOutOk;
}

void tHostWaveOut::ReleaseHostDevice() {
  std::lock_guard<std::mutex> device(State().DeviceMutex);
  ReleaseHostDeviceLocked();
}

void tHostWaveOut::ReleaseHostDeviceLocked() {
  tState& s = State();
  if (s.Device == 0) return;
  {
    std::lock_guard<std::mutex> lock(s.Mutex);
    if (s.Open) return;
  }
  SDL_CloseAudioDevice(s.Device);
  s.Device = 0;
}

bool tHostWaveOut::HostDeviceOpen() {
  std::lock_guard<std::mutex> device(State().DeviceMutex);
  return State().Device != 0;
}

void tHostWaveOut::SetReleaseAfterMs(uint32_t ms) {
  tState& s = State();
  std::lock_guard<std::mutex> device(s.DeviceMutex);
  s.ReleaseAfterMs = ms;
  s.Change.notify_all();
}

void tHostWaveOut::ResetForTest() {
  Reset();
  Close();
  tState& s = State();
  {
    std::lock_guard<std::mutex> device(s.DeviceMutex);
    ReleaseHostDeviceLocked();
    s.DeviceRefused = false;
    s.ReleaseAfterMs = kReleaseAfterMs;
    s.Change.notify_all();
  }
  {
    std::lock_guard<std::mutex> starting(HostLibraryInitLock());
    if (AudioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioInitTried = false;
    AudioInitialised = false;
  }
  {
    std::lock_guard<std::mutex> lock(ErrorMutex);
    LastHostError[0] = '\0';
  }
  headersBegun_ = 0;
  bytesFilled_ = 0;
}

void tHostWaveOut::ReleaseWhenQuiet(void* self) {
  auto* output = static_cast<tHostWaveOut*>(self);
  tState& s = output->State();
  std::unique_lock<std::mutex> device(s.DeviceMutex);
  for (;;) {
    auto closedWithDevice = [&s] {
      std::lock_guard<std::mutex> lock(s.Mutex);
      return s.Device != 0 && !s.Open && s.ReleaseAfterMs != 0;
    };
    s.Change.wait(device, closedWithDevice);
    // Released only when no open (or close) came for the whole quiet time.
    const uint64_t uses = s.Uses;
    const auto quiet = std::chrono::milliseconds(s.ReleaseAfterMs);
    if (s.Change.wait_for(device, quiet, [&s, uses] { return s.Uses != uses || s.Device == 0; })) continue;
    if (closedWithDevice()) output->ReleaseHostDeviceLocked();
  }
}

void tHostWaveOut::Fill(uint8_t* stream, int length) {
  tState& s = State();
  tManualResetEvent* event = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.Mutex);
    bytesFilled_.fetch_add(static_cast<uint64_t>(length > 0 ? length : 0), std::memory_order_acq_rel);
    bool finished = false;
    while (length > 0 && s.Head != nullptr) {
      tWaveHeader* h = s.Head;
      const uint32_t left = h->Length - s.HeadOffset;
      const uint32_t n = left < static_cast<uint32_t>(length) ? left : static_cast<uint32_t>(length);
      if (s.HeadOffset == 0 && n > 0) headersBegun_.fetch_add(1, std::memory_order_acq_rel);
      if (n > 0) std::memcpy(stream, static_cast<const uint8_t*>(h->Data) + s.HeadOffset, n);
      stream += n;
      length -= static_cast<int>(n);
      s.HeadOffset += n;
      if (s.HeadOffset >= h->Length) {
        s.Head = h->QueueNext;
        if (!s.Head) s.Tail = nullptr;
        s.HeadOffset = 0;
        h->QueueNext = nullptr;
        h->Flags.store((h->Flags.load(std::memory_order_relaxed) & ~kWaveHeaderQueued) | kWaveHeaderDone,
                       std::memory_order_release);
        finished = true;
      }
    }
    if (length > 0) std::memset(stream, s.Silence, static_cast<size_t>(length));
    if (finished) event = s.Event;
  }
  if (event) event->Set();
}

void WaveOutErrorText(int32_t result, char* text, int32_t size) {
  if (!text || size <= 0) return;
  const char* meaning = "unknown wave-output result";
  switch (result) {
    case kWaveOutOk: meaning = "no error"; break;
    case kWaveOutFailed: meaning = "the host refused"; break;
    case kWaveOutAlreadyOpen: meaning = "the device is already open"; break;
    case kWaveOutNotOpen: meaning = "no device is open"; break;
    case kWaveOutNoDevice: meaning = "no audio output"; break;
    case kWaveOutBadFormat: meaning = "unsupported wave format"; break;
    case kWaveOutStillPlaying: meaning = "buffers are still playing"; break;
    case kWaveOutUnprepared: meaning = "header not prepared"; break;
  }
  if (result == kWaveOutNoDevice || result == kWaveOutFailed) {
    std::lock_guard<std::mutex> lock(ErrorMutex);
    std::snprintf(text, static_cast<size_t>(size), "%s (%s)", meaning, LastHostError);
  } else {
    std::snprintf(text, static_cast<size_t>(size), "%s", meaning);
  }
}
