#pragma once
// Wave output: PCM buffers queued on an output device and handed back one by
// one as they finish. The caller opens the device with a PCM format and an
// event, prepares and writes headers; each header is marked done when the
// device has taken its last byte, and the event is set for every finished
// header. Reset hands every queued header back at once.
//
// tWaveOut is the interface the tone engine drives (tests give it a fake);
// HostWaveOut() is the host's, over SDL2 audio.
//
// Thread ownership: one owner thread (or one lock) makes the calls of an
// open device. The done flags are written by the device's own thread and
// read by anyone; they are atomics. Reset never waits for the owner's locks,
// so an owner may wait for the done flags while holding its own.

#include <atomic>
#include <cstdint>

class tManualResetEvent;

// Results of the wave-output operations.
enum eWaveOutResult : int32_t {
  kWaveOutOk = 0,
  kWaveOutFailed = 1,         // the host refused (see WaveOutErrorText)
  kWaveOutAlreadyOpen = 4,    // a device is open already
  kWaveOutNotOpen = 5,        // no device is open
  kWaveOutNoDevice = 6,       // the host has no usable audio output
  kWaveOutBadFormat = 32,     // not PCM of 8 or 16 bits, 1 or 2 channels
  kWaveOutStillPlaying = 33,  // close while headers are queued
  kWaveOutUnprepared = 34,    // write of a header that was not prepared
};

// Header flags.
enum : uint32_t {
  kWaveHeaderDone = 0x01,
  kWaveHeaderPrepared = 0x02,
  kWaveHeaderQueued = 0x10,
};

// PCM format of an open device.
struct tWaveFormat {
  uint16_t Channels = 2;
  uint32_t SamplesPerSecond = 8000;
  uint32_t AverageBytesPerSecond = 32000;
  uint16_t BlockAlign = 4;
  uint16_t BitsPerSample = 16;
};

// One buffer of samples. Data and Length belong to the caller until Write
// and again once Done is set; the device never writes them.
struct tWaveHeader {
  const void* Data = nullptr;
  uint32_t Length = 0;  // bytes
  std::atomic<uint32_t> Flags{0};
  tWaveHeader* QueueNext = nullptr;  // the device's queue link while queued
};

class tWaveOut {
public:
  virtual ~tWaveOut() = default;

  // Opens the device; doneEvent is set for every finished header.
  virtual int32_t Open(const tWaveFormat& format, tManualResetEvent* doneEvent) = 0;
  virtual int32_t Prepare(tWaveHeader& header) = 0;
  // Queues the header behind the others; clears its done flag.
  virtual int32_t Write(tWaveHeader& header) = 0;
  virtual int32_t Unprepare(tWaveHeader& header) = 0;
  // Stops playing: every queued header is done when Reset returns.
  virtual int32_t Reset() = 0;
  // Refused while headers are queued.
  virtual int32_t Close() = 0;
};

// The host's output. The first open initialises SDL audio for the process; a
// device closed by Close stays open underneath and plays silence for a
// while, so that the next tone of the same format starts without the host's
// set-up time; after kReleaseAfterMs without an open the host device is
// closed as well (SDL's audio thread then ends: a paused SDL device would
// still wake it for every buffer) and the next open makes it again, the
// tone starting at its first sample. A host that refuses its device is not
// asked again for the rest of the run: every open then fails at once.
class tHostWaveOut final : public tWaveOut {
public:
  int32_t Open(const tWaveFormat& format, tManualResetEvent* doneEvent) override;
  int32_t Prepare(tWaveHeader& header) override;
  int32_t Write(tWaveHeader& header) override;
  int32_t Unprepare(tWaveHeader& header) override;
  int32_t Reset() override;
  int32_t Close() override;

  // Headers whose first byte the host has taken (measurements and tests).
  uint64_t HeadersBegun() const { return headersBegun_.load(std::memory_order_acquire); }
  // Bytes handed to the host so far, silence included: where the host's
  // stream stands (a capture file's length).
  uint64_t BytesFilled() const { return bytesFilled_.load(std::memory_order_acquire); }
  // Closes the host device underneath (a capture file is then complete).
  // Only while no device is open.
  void ReleaseHostDevice();
  // Whether the host device underneath is there.
  bool HostDeviceOpen();
  static constexpr uint32_t kReleaseAfterMs = 10000;
  // Tests: the quiet time before the host device is released.
  void SetReleaseAfterMs(uint32_t ms);
  // Tests: as before the first open. Queued headers are handed back, the
  // device is closed and the host's released, the quiet time is the
  // default again, and SDL audio is shut down, so that the next open starts
  // it with the driver the environment then names.
  void ResetForTest();

  // SDL's audio callback; runs on SDL's audio thread.
  void Fill(uint8_t* stream, int length);

private:
  struct tState;
  tState& State();
  // The thread that releases the host device once it was closed long
  // enough; started with the first host device.
  static void ReleaseWhenQuiet(void* self);
  void ReleaseHostDeviceLocked();

  std::atomic<uint64_t> headersBegun_{0};
  std::atomic<uint64_t> bytesFilled_{0};
};

tHostWaveOut& HostWaveOut();

// The text of a result, with the host's own reason where it gave one.
void WaveOutErrorText(int32_t result, char* text, int32_t size);
