/*
 * Moves bytes between callers and host serial devices through one thread per open port. Open puts
 * the port in its slot, then Start lets the thread open the device and reports the outcome.
 * QueueSend copies bytes into a request at the queue's tail; RunLoop writes the request at the
 * head and removes it once it should be out, while Wake counts delays down. The thread needs the
 * kernel lock to leave, so waiting for its end must happen without that lock.
 */
#include "kernel/ComPort.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "kernel/KernelLock.h"
#include "kernel/Tick.h"
#include "kernel/Trace.h"
#include "platform/Clock.h"

constinit tSerial Serial;

namespace {

bool IndexInRange(int16_t index) { return index >= 0 && index < kComPortCount; }

// Ten bit times per byte (start, eight data bits, stop), plus a millisecond.
uint32_t TransmitMilliseconds(int32_t length, int32_t baudRate) {
  if (baudRate <= 0) return 1;
  // 17 bytes at 9600 baud give 170000 / 9600 = 17, plus 1, so 18 ms. The product is 64 bits wide
  // because length * 10000 passes the int32_t range from 214749 bytes on.
  return static_cast<uint32_t>(static_cast<int64_t>(length) * 10 * 1000 / baudRate + 1);
}

constexpr uint32_t kSettleByteWaitMs = 20;

}  // namespace

// ----------------------------------------------------------------- tDataLink

void tDataLink::Reset() {
  EnterKernelLock();
  value_ = 0;
  closing_.store(0, std::memory_order_release);
  users_ = 0;
  LeaveKernelLock();
}

// The flag goes up before the users are counted. The wait comes after the lock is released because
// a departing port thread takes the lock to remove itself, and the last one sets idle_.
void tDataLink::Close() {
  closing_.store(1, std::memory_order_release);
  EnterKernelLock();
  const bool running = users_ > 0;
  LeaveKernelLock();
  if (running) idle_.Wait();
}

void tDataLink::AddUserLocked() {
  if (users_++ == 0) idle_.Reset();
}

void tDataLink::RemoveUserLocked() {
  if (users_ > 0 && --users_ == 0) idle_.Set();
}

// ------------------------------------------------------------------ tComPort

tComPort::tComPort(int16_t index, int32_t baudRate) : baudRate_(baudRate), index_(index) {
  if (Serial.IsClosing()) return;
  EnterKernelLock();
  Serial.AddUserLocked();
  LeaveKernelLock();
  char name[16];
  std::snprintf(name, sizeof name, "ComPort %d", static_cast<int>(index));
  if (!thread_.Start(name, tThreadPriority::Normal, &tComPort::ThreadEntry, this)) {
    TellUser("ComPort %d: no thread", static_cast<int>(index));
    EnterKernelLock();
    Serial.RemoveUserLocked();
    LeaveKernelLock();
    stopped_.Set();
    return;
  }
  threadRunning_ = true;
  // By the time started_ is set the thread holds its own handle, so the creator may drop the port
  // from here on.
  started_.Wait();
}

tComPort::~tComPort() {
  EnterKernelLock();
  current_ = nullptr;
  queue_.Clear();
  LeaveKernelLock();
}

// Callback and context are stored before go_ releases the thread, so the first received block
// finds them. RunLoop clears stopping_ before it sets opened_, or keeps it at 1 on failure.
bool tComPort::Start(tReceiveCallback callback, void* context) {
  EnterKernelLock();
  callback_ = callback;
  context_ = context;
  LeaveKernelLock();
  // No thread (the link was closing): nothing will ever open the device.
  if (!threadRunning_) return false;
  go_.Set();
  opened_.Wait();
  EnterKernelLock();
  const bool open = stopping_ == 0;
  LeaveKernelLock();
  return open;
}

int32_t tComPort::QueuedRequests() const {
  tKernelLockScope lock;
  return queue_.Count();
}

int32_t tComPort::Countdown() const {
  tKernelLockScope lock;
  return countdown_;
}

void tComPort::ThreadEntry(void* argument) {
  tComPort* raw = static_cast<tComPort*>(argument);
  // The thread's own handle keeps the port alive until the thread leaves.
  tRef<tComPort> self(raw);
  raw->started_.Set();
  raw->go_.Wait();
  raw->RunLoop();
  EnterKernelLock();
  raw->stopped_.Set();
  // The slot may hold a different port when two threads opened the same index at once; only this
  // port's own entry is cleared.
  if (Serial.ports_[raw->index_].Get() == raw) Serial.ports_[raw->index_] = nullptr;
  Serial.RemoveUserLocked();
  LeaveKernelLock();
  self = nullptr;
}

void tComPort::RunLoop() {
  // A port without a device stops at once; the opener's wait ends.
  auto giveUp = [this] {
    EnterKernelLock();
    stopping_ = 1;
    LeaveKernelLock();
    opened_.Set();
  };
  char path[256];
  if (!GetSerialDevicePath(index_, path, sizeof path)) {
    DebugPrint("COM%d: no device configured", index_ + 1);
    giveUp();
    return;
  }
  if (!device_.Open(path)) {
    TellUser("COM%d: cannot open %s: %s", index_ + 1, path, std::strerror(device_.LastError()));
    giveUp();
    return;
  }
  EnterKernelLock();
  const int32_t rate = baudRate_;
  LeaveKernelLock();
  ApplyBaudRate(rate);

  EnterKernelLock();
  stopping_ = 0;
  opened_.Set();
  while (stopping_ == 0) {
    // Reset, stop check and wakeFlag_ check share one hold of the lock. A Set that comes after it
    // ends the wait below; resetting any later could wipe out a wake-up that had not been acted
    // on.
    wake_.Reset();
    // With every byte handed over, the wait stands in for the transmitter's
    // empty event: it ends when the bytes should be out.
    int timeout = -1;
    bool watchOutput = false;
    if (writing_) {
      if (written_ < current_->length && !writeFailed_) {
        watchOutput = true;
      } else {
        // The signed difference stays right when the 32-bit clock wraps. With 5 of a request's 18
        // ms gone, left is 13 and the wait lasts at most 13 ms.
        const int32_t left = static_cast<int32_t>(busyUntil_ - MonotonicMilliseconds());
        timeout = device_.OutputQueued() == 0 || left <= 0 ? 0 : left;
      }
    }
    if (wakeFlag_) timeout = 0;
    LeaveKernelLock();

    const unsigned seen = WaitSerialEvents(device_, !hungUp_, watchOutput, wake_, timeout);
    if ((seen & kSerialHangup) && !hungUp_) {
      hungUp_ = true;
      TellUser("COM%d: device hung up", index_ + 1);
    }
    if (seen & kSerialReadable) Receive();
    if (writing_ && written_ < current_->length && !writeFailed_) ContinueWrite();

    EnterKernelLock();
    const uint32_t now = MonotonicMilliseconds();
    if (writing_) {
      const bool handedOver = written_ >= current_->length || writeFailed_;
      // The time limit keeps the queue moving even if the device goes on reporting queued output.
      const bool drained = device_.OutputQueued() == 0 || static_cast<int32_t>(now - busyUntil_) >= 0;
      if (handedOver && drained) {
        writing_ = 0;
        // A request the device refused is dropped rather than retried for
        // ever; the failure was traced.
        if (queue_.Head() == current_) {
          tRef<tSendRequest> done;
          queue_.PopFront(done);
        }
        current_ = nullptr;
      }
    }
    wakeFlag_ = 0;
    if (!writing_ && !queue_.IsEmpty()) {
      const tRef<tSendRequest>& front = queue_.Head();
      // A request without delay goes out now, as does one that finds the countdown at 0. A running
      // countdown is left alone, so wake-ups for received bytes do not restart it.
      if (front->delay <= 0 || countdown_ == 0) {
        WriteFrontLocked();
      } else if (countdown_ == kNoCountdown) {
        countdown_ = front->delay;
        RescheduleTick();  // the tick may sleep past the delay's end
      }
    }
  }
  LeaveKernelLock();
  device_.Close();
}

// The request stays at the head of the queue while it is written, so it still counts towards
// kSendQueueLimit; RunLoop pops it afterwards.
void tComPort::WriteFrontLocked() {
  current_ = queue_.Head();
  countdown_ = queue_.Count() > 1 ? 0 : kNoCountdown;
  if (countdown_ == 0) RescheduleTick();
  written_ = 0;
  writeFailed_ = false;
  const int32_t rate = current_->baudRate;
  const int32_t length = current_->length;
  writing_ = 1;
  LeaveKernelLock();
  ApplyBaudRate(rate);
  // Taken after ApplyBaudRate, which can spend about 20 ms on its settling byte; an earlier start
  // would end the estimate too soon.
  busyUntil_ = MonotonicMilliseconds() + TransmitMilliseconds(length, rate);
  ContinueWrite();
  EnterKernelLock();
}

void tComPort::ContinueWrite() {
  // Only this thread touches the request being written.
  const int32_t length = current_->length;
  if (written_ >= length) return;
  const long n = device_.Write(current_->data.Get() + written_, static_cast<size_t>(length - written_));
  if (n < 0) {
    writeFailed_ = true;
    DebugPrint("COM%d: write failed: %s", index_ + 1, std::strerror(device_.LastError()));
    return;
  }
  written_ += static_cast<int32_t>(n);
}

void tComPort::ApplyBaudRate(int32_t rate) {
  if (rate == deviceBaud_.load(std::memory_order_relaxed)) return;
  if (!device_.SetBaudRate(rate)) TellUser("COM%d: cannot set %ld baud", index_ + 1, static_cast<long>(rate));
  // Stored even if the device refused the rate, so the attempt and its message are not repeated
  // for each request at that rate.
  deviceBaud_.store(rate, std::memory_order_relaxed);
  // One zero byte at the new rate lets the far end's receiver settle.
  const uint8_t zero = 0;
  if (device_.Write(&zero, 1) == 1) {
    for (uint32_t waited = 0; waited < kSettleByteWaitMs && device_.OutputQueued() > 0; ++waited) {
      SleepMilliseconds(1);
    }
  }
}

void tComPort::Receive() {
  tRef<uint8_t> bytes;
  if (!bytes.Allocate(kReceiveBlockSize)) return;
  const long n = device_.Read(bytes.Get(), kReceiveBlockSize);
  if (n <= 0) return;
  EnterKernelLock();
  if (callback_ != nullptr) callback_(bytes, static_cast<int32_t>(n), context_);
  LeaveKernelLock();
}

bool tComPort::QueueSend(const void* bytes, int32_t length, int16_t delay) {
  if (length < 0 || (bytes == nullptr && length > 0)) return false;
  EnterKernelLock();
  if (stopping_ != 0 || queue_.Count() >= kSendQueueLimit) {
    LeaveKernelLock();
    return false;
  }
  tRef<tSendRequest> request = tRef<tSendRequest>::New();
  if (!request || !request->data.Allocate(length)) {
    LeaveKernelLock();
    return false;
  }
  request->delay = delay;
  request->baudRate = baudRate_;
  request->length = length;
  if (length > 0) std::memcpy(request->data.Get(), bytes, static_cast<size_t>(length));
  queue_.PushBack(request);
  // Only a request that finds the queue empty needs to wake the thread; later ones are seen when
  // the one before them is finished.
  if (queue_.Count() == 1) {
    wakeFlag_ = 1;
    wake_.Set();
  }
  LeaveKernelLock();
  return true;
}

// The lock is held across both QueueSend calls, so no other request slips between the zeros. Going
// from 9600 to 19200, the 17 zeros carry 9600 and the last one 19200, because QueueSend records
// baudRate_ as it stands.
void tComPort::SetBaudRate(int32_t baudRate, bool settle) {
  if (baudRate <= 0) return;
  EnterKernelLock();
  if (baudRate != baudRate_) {
    static const uint8_t zeros[kSettleZeroBytes] = {};
    if (settle) QueueSend(zeros, kSettleZeroBytes, 0);
    baudRate_ = baudRate;
    if (settle) QueueSend(zeros, 1, kSettleDelayTicks);
  }
  LeaveKernelLock();
}

uint32_t tComPort::TicksUntilWake() const {
  // A countdown of n wakes the thread on the tick after n more.
  return countdown_ == kNoCountdown ? UINT32_MAX : uint32_t(countdown_ < 0 ? 0 : countdown_) + 1;
}

// A countdown of 20 takes twenty calls to reach 0, and the twenty-first sets the flag, hence the +
// 1 in TicksUntilWake. At 0 it wakes the thread on each tick until a write resets the countdown.
void tComPort::Wake() {
  if (countdown_ == kNoCountdown) return;
  if (countdown_ > 0) {
    --countdown_;
    return;
  }
  wakeFlag_ = 1;
  wake_.Set();
}

void tComPort::Close() {
  EnterKernelLock();
  if (stopping_ != 0) {
    LeaveKernelLock();
    return;
  }
  stopping_ = 1;
  wake_.Set();
  tRef<tComPort> keep(this);
  LeaveKernelLock();
  WaitStopped();
}

// Call it without the kernel lock. wake_ is set again every 50 ms, so a thread still waiting in
// its loop gets another chance to see stopping_.
void tComPort::WaitStopped() {
  if (!threadRunning_) return;
  while (!stopped_.WaitFor(50)) wake_.Set();
}

// ------------------------------------------------------------------- tSerial

tRef<tComPort> tSerial::Port(int16_t index) {
  if (!IndexInRange(index)) return {};
  EnterKernelLock();
  tRef<tComPort> port = ports_[index];
  LeaveKernelLock();
  return port;
}

bool tSerial::Open(int16_t index, int32_t baudRate, tReceiveCallback callback, void* context) {
  if (!IndexInRange(index) || baudRate <= 0) return false;
  if (tRef<tComPort> open = Port(index)) {
    open->SetBaudRate(baudRate, true);
    return false;
  }
  tRef<tComPort> port = tRef<tComPort>::New(index, baudRate);
  if (!port) return false;
  EnterKernelLock();
  if (ports_[index]) {
    // Another thread opened the port meanwhile: that one stays.
    tRef<tComPort> other = ports_[index];
    LeaveKernelLock();
    // The unused port's thread is waiting on go_, so it must be started before Close can end it.
    port->Start(nullptr, nullptr);
    port->Close();
    other->SetBaudRate(baudRate, true);
    return false;
  }
  ports_[index] = port;
  LeaveKernelLock();
  if (!port->Start(callback, context)) {
    // A port that cannot be opened is reported as such; its thread empties
    // the slot as it leaves.
    port->WaitStopped();
    EnterKernelLock();
    // Needed when no thread was started, since then ThreadEntry never empties the slot.
    if (ports_[index] == port) ports_[index] = nullptr;
    LeaveKernelLock();
    return false;
  }
  return true;
}

bool tSerial::Send(int16_t index, const void* bytes, int32_t length) {
  tRef<tComPort> port = Port(index);
  return port && port->QueueSend(bytes, length, 0);
}

void tSerial::SetBaudRate(int16_t index, int32_t baudRate, bool settle) {
  if (tRef<tComPort> port = Port(index)) port->SetBaudRate(baudRate, settle);
}

void tSerial::Close(int16_t index) {
  if (tRef<tComPort> port = Port(index)) port->Close();
}

void tSerial::CloseAll() {
  for (int16_t i = 0; i < kComPortCount; ++i) Close(i);
  // The qualified call matters: a plain Close() is the override, which would lead straight back
  // here.
  tDataLink::Close();
}

uint32_t tSerial::TicksUntilWake() {
  uint32_t ticks = UINT32_MAX;
  for (tRef<tComPort>& port : ports_)
    if (port) ticks = std::min(ticks, port->TicksUntilWake());
  return ticks;
}

void tSerial::Tick() {
  EnterKernelLock();
  for (tRef<tComPort>& port : ports_) {
    if (port) port->Wake();
  }
  LeaveKernelLock();
}
