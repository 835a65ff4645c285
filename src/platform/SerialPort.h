#pragma once
// Serial devices on termios, the wake event of a port thread, and the map
// from the unit's COM ports to host device paths.
//
// A tSerialPort and its tWakeEvent belong to one port thread; only
// tWakeEvent::Set may be called from any thread.

#include <cstddef>
#include <cstdint>

class tSerialPort {
public:
  tSerialPort() = default;
  ~tSerialPort();
  tSerialPort(const tSerialPort&) = delete;
  tSerialPort& operator=(const tSerialPort&) = delete;

  // Opens a terminal device for exclusive use, raw 8N1, no flow control, no
  // modem control, non-blocking. False (with LastError) when the path cannot
  // be opened or is not a terminal.
  bool Open(const char* path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Handle() const { return fd_; }
  int LastError() const { return lastError_; }

  // A rate outside the standard table is set as a custom rate (termios2);
  // false when the device refuses the rate.
  bool SetBaudRate(int32_t baud);

  // Bytes the device accepted (0 when its buffer is full), -1 on a failure.
  long Write(const void* data, size_t length);
  // Bytes read (0 when nothing waits), -1 on a failure or hang-up.
  long Read(void* data, size_t capacity);
  // Bytes still queued for the transmitter, 0 when it is empty or the device
  // cannot tell (a pseudo-terminal).
  long OutputQueued() const;

private:
  int fd_ = -1;
  int lastError_ = 0;
};

// Manual-reset event that a poll() can wait on beside a device.
class tWakeEvent {
public:
  tWakeEvent();
  ~tWakeEvent();
  tWakeEvent(const tWakeEvent&) = delete;
  tWakeEvent& operator=(const tWakeEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  int Handle() const { return fd_; }

private:
  int fd_ = -1;
};

enum : unsigned {
  kSerialReadable = 1u,  // bytes wait to be read
  kSerialWritable = 2u,  // the device takes more bytes
  kSerialHangup = 4u,    // the device is gone or in error
  kSerialWoken = 8u,     // the wake event is set
};

// Blocks until the device or the wake event has something to report, or the
// time-out (milliseconds, -1 for none) passes; answers the kSerial* bits seen.
// A port that is not open, or whose input is ignored, is left out of the wait.
unsigned WaitSerialEvents(const tSerialPort& port, bool watchInput, bool watchOutput, const tWakeEvent& wake,
                          int timeoutMs);

// Which host device stands for COM1..COM4 (index 0..3). The paths come from
// the keys COM1..COM4 of the section [SERIAL PORTS] of the program's ".ini"
// file (LoadSerialDevicePaths, at start-up); the environment variables
// EMU_COM1..EMU_COM4 override them. A port with no path stays closed. A null
// or empty path unmaps the port.
void LoadSerialDevicePaths(const char* iniPath);
void SetSerialDevicePath(int index, const char* path);
// Forgets every mapping and reads the environment again at the next use:
// the state of a new process, for tests that run one after another.
void ResetSerialDevicePathsForTest();
// Copies the path into out (zero-terminated); false when the port is unmapped,
// the index is outside 0..3, or the path does not fit.
bool GetSerialDevicePath(int index, char* out, size_t size);
