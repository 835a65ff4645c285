#pragma once
// A raw SocketCAN channel on a host CAN interface (can0, vcan0): frames in
// and out, non-blocking, and the controller's bus-off state as the kernel
// reports it in error frames. Hosts without CAN support refuse the socket
// (EAFNOSUPPORT); Open then fails and says so through LastError.
//
// One owner thread at a time.

#include <cstdint>

struct tSocketCanFrame {
  uint32_t Identifier = 0;  // 29 bits when Extended, else 11
  bool Extended = false;
  uint8_t Length = 0;  // 0..8
  uint8_t Data[8] = {};
};

enum class tSocketCanResult {
  Done,     // a frame was read or written
  Nothing,  // nothing to read, or the transmit queue is full
  Failed,   // the channel is closed or broken (LastError)
};

class tSocketCan {
public:
  tSocketCan() = default;
  ~tSocketCan();
  tSocketCan(const tSocketCan&) = delete;
  tSocketCan& operator=(const tSocketCan&) = delete;

  // Binds a raw socket to the interface. False with LastError when the host
  // has no CAN, the interface does not exist or is down.
  bool Open(const char* interfaceName);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Handle() const { return fd_; }
  int LastError() const { return lastError_; }

  tSocketCanResult Write(const tSocketCanFrame& frame);
  // Error frames are taken in here (they update BusOff) and never returned.
  tSocketCanResult Read(tSocketCanFrame& frame);
  bool BusOff() const { return busOff_; }

private:
  int fd_ = -1;
  int lastError_ = 0;
  bool busOff_ = false;
};

// The interface named by EMU_N2K_SOCKETCAN, or null when it is unset or empty.
const char* GetSocketCanInterface();
