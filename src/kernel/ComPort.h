#pragma once
// The unit's serial ports COM1..COM4 (index 0..3) on host serial devices.
// One global tSerial holds the open ports; each open port has a thread that
// hands received bytes to a callback and writes queued send requests one at
// a time. The 5 ms tick paces the writes, so a request can wait a number of
// ticks before it goes out (used after a baud-rate change).
//
// Port state is guarded by the kernel lock; the port thread leaves it for
// every blocking call and around each write. The device itself belongs to the
// port thread alone. tSerial::Send may be called from any thread; Tick is
// called by the tick thread under the kernel lock.

#include <atomic>
#include <cstdint>

#include "kernel/Ref.h"
#include "kernel/RefQueue.h"
#include "platform/ManualResetEvent.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"

inline constexpr int16_t kComPortCount = 4;
inline constexpr int32_t kSendQueueLimit = 40;
inline constexpr int32_t kReceiveBlockSize = 1500;
inline constexpr int32_t kNoCountdown = 0x7fffffff;
// After a baud-rate change: zeros sent at the old rate, and the ticks the
// first byte at the new rate waits.
inline constexpr int32_t kSettleZeroBytes = 17;
inline constexpr int16_t kSettleDelayTicks = 20;

// Called on the port thread, under the kernel lock, with the received bytes.
using tReceiveCallback = void (*)(const tRef<uint8_t>& bytes, int32_t count, void* context);

// A link whose users are port threads; closing waits until they have left.
class tDataLink {
public:
  constexpr tDataLink() = default;
  virtual ~tDataLink() = default;
  tDataLink(const tDataLink&) = delete;
  tDataLink& operator=(const tDataLink&) = delete;

  virtual void Reset();
  // Marks the link closing and waits, without the kernel lock, until no port
  // thread runs any more.
  virtual void Close();

  bool IsClosing() const { return closing_.load(std::memory_order_acquire) != 0; }
  int16_t UserCount() const { return users_; }

protected:
  friend class tComPort;
  void AddUserLocked();
  void RemoveUserLocked();

  int16_t value_ = 0;
  std::atomic<int16_t> closing_{0};
  int16_t users_ = 0;  // kernel lock
  tManualResetEvent idle_;
};

struct tSendRequest {
  int16_t delay = 0;     // ticks of 5 ms before the request may go out
  int32_t baudRate = 0;  // the port's rate when the request was queued
  int32_t reserved = 0;
  int32_t length = 0;
  tRef<uint8_t> data;
  tRef<tSendRequest> next;
  tRef<tSendRequest> previous;
};

class tComPort {
public:
  // Starts the port thread (unless the link is closing) and returns once it
  // runs; the device is opened by Start.
  tComPort(int16_t index, int32_t baudRate);
  ~tComPort();
  tComPort(const tComPort&) = delete;
  tComPort& operator=(const tComPort&) = delete;

  // Lets the thread open the device; true when it did.
  bool Start(tReceiveCallback callback, void* context);
  // False when stopping, the queue is full or the bytes are not valid.
  bool QueueSend(const void* bytes, int32_t length, int16_t delay);
  void SetBaudRate(int32_t baudRate, bool settle);
  // One tick; kernel lock held.
  void Wake();
  // Ticks until Wake next has work (the countdown ends); kernel lock held.
  uint32_t TicksUntilWake() const;
  // Stops the thread and waits until it has left.
  void Close();
  // Waits until the thread has left (it has been told to stop, or failed).
  void WaitStopped();

  int16_t Index() const { return index_; }
  int32_t BaudRate() const { return baudRate_; }
  int32_t DeviceBaudRate() const { return deviceBaud_.load(std::memory_order_relaxed); }
  // Both read under the kernel lock, which the port's thread holds while it
  // changes them.
  int32_t QueuedRequests() const;
  int32_t Countdown() const;
  bool IsStopping() const { return stopping_ != 0; }

private:
  static void ThreadEntry(void* port);
  void RunLoop();
  // Writes the front request; entered and left with the kernel lock held,
  // which it leaves around the device calls.
  void WriteFrontLocked();
  void ContinueWrite();
  void ApplyBaudRate(int32_t rate);
  void Receive();

  int32_t baudRate_;
  uint8_t stopping_ = 1;
  tRefQueue<tSendRequest> queue_;
  uint8_t writing_ = 0;  // a write is under way
  uint8_t wakeFlag_ = 0;
  uint32_t busyUntil_ = 0;
  int32_t countdown_ = kNoCountdown;
  tReceiveCallback callback_ = nullptr;
  void* context_ = nullptr;
  std::atomic<int32_t> deviceBaud_{0};
  int16_t index_;
  bool threadRunning_ = false;
  bool hungUp_ = false;
  // The front request while it is written: bytes handed to the device so far.
  tRef<tSendRequest> current_;
  int32_t written_ = 0;
  bool writeFailed_ = false;

  tSerialPort device_;
  tThread thread_;
  tManualResetEvent started_;
  tManualResetEvent go_;
  tManualResetEvent opened_;
  tManualResetEvent stopped_;
  tWakeEvent wake_;
};

class tSerial : public tDataLink {
public:
  constexpr tSerial() = default;

  // Opens the port and starts its thread; true when the device opened. An
  // open port only changes its rate (with settling) and answers false.
  bool Open(int16_t index, int32_t baudRate, tReceiveCallback callback, void* context);
  // Queues the bytes with no delay; false when the port is closed or
  // stopping, its queue is full, or the index is outside 0..3.
  bool Send(int16_t index, const void* bytes, int32_t length);
  void SetBaudRate(int16_t index, int32_t baudRate, bool settle);
  void Close(int16_t index);
  // Closes every port, then marks the link closing: no port opens after it.
  void CloseAll();
  void Close() override { CloseAll(); }
  // Every pass of the tick thread, under the kernel lock.
  void Tick();
  // Ticks until the next with work for a port (a write waiting for its
  // delay); under the kernel lock.
  uint32_t TicksUntilWake();

  // The open port at index (empty when closed).
  tRef<tComPort> Port(int16_t index);

private:
  friend class tComPort;
  tRef<tComPort> ports_[kComPortCount];
};

extern tSerial Serial;
