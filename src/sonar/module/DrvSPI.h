#pragma once
// The sonar module's link, simulated: the module's byte stream is replayed
// from the recording "/data_sonar2.bin" in the card folder, a chunk of
// 4101..5100 bytes ten times a second, as if it had just arrived; what the
// display sends to the module goes to a serial port index the serial
// service does not have, so it goes nowhere.
//
// The replay runs on the "SonarSPI" thread and hands every chunk to the data
// signal's slots (the framer) synchronously.

#include <cstdint>

#include "kernel/Signal.h"
#include "sonar/SonarMessages.h"

// The serial port index the module's frames are sent to.
inline constexpr int16_t kSonarModulePort = 4;

class tDrvSPI : public tSlotHolder {
public:
  // The link's interface state; nothing reports one in this system.
  enum class tSPIInterface : int32_t { Down = 0, Up = 1 };

  static constexpr int32_t kChunkSize = 5100;
  static constexpr int32_t kScratchSize = 16384;
  static constexpr int32_t kTransmitSize = 512;
  static constexpr uint32_t kChunkInterval = 100;  // ms

  tDrvSPI();

  // Replays the data file for ever: after a sleep of the chunk interval,
  // reads up to 5100 - (random % 1000) bytes and emits the data signal with
  // the chunk and the count (0 at the end of the file, which then starts
  // again). Returns at once when the file cannot be opened, and when the
  // unit shuts down.
  void ReadDataFile();
  // Hands the bytes to the serial service for the module's port, which
  // refuses them (false).
  bool Send(const tRangeCellArray& bytes);
  // What the sonar master and the I/O object call on the link; the
  // simulated link has nothing to restart, stop or set.
  void Restart() {}
  void Stop() {}
  void SetOption(int32_t) {}

  // The pause before each chunk; tests and benchmarks make it short.
  void SetChunkInterval(uint32_t ms) { chunkInterval_ = ms; }

  tSignal<tSPIInterface> InterfaceSignal;
  tSignal<> ReadySignal;
  tSignal<> ResetSignal;
  tSignal<const tRangeCellArray&, int32_t> DataSignal;

  // Set to 1 by the sonar I/O object when it wires the link.
  uint8_t Wired = 0;

private:
  tRangeCellArray scratch_;
  uint32_t chunkInterval_ = kChunkInterval;
};

// The process-wide transmit buffer of the link: each link installs a
// 512-byte buffer of its own when it is made (the old one is released).
// Any thread; the handle is copied under the kernel lock.
tRef<uint8_t> SonarLinkTransmitBuffer(int32_t* length = nullptr);

// A further link back-end of the module's family; nothing builds one.
class tSPI_Samsung {
public:
  virtual ~tSPI_Samsung() = default;
  void Open() {}
  void Close() {}
  int32_t Word = -1;
};
