#pragma once
// The CAN layer of the NMEA 2000 stack: one channel at 250 kbit/s reached
// through one of several interchangeable transports, all driven through one
// driver table, so the layers above never know which is in use. Tried in
// order when the stack starts: SocketCAN (when EMU_N2K_SOCKETCAN names an
// interface), TCP to the bus program (platform/CanTcpLink.h), the USB
// adapter's library and the CAN library, both loaded at run time. Also the
// loop-back stack of frames the stack sends to itself, the frame counters,
// the bus statistics and the stack's millisecond clock.
//
// Belongs to one tN2kStack and is reached only through it: the stack's thread (or
// its lock) owns it.

#include <cstdint>

#include "n2k/stack/CanTypes.h"
#include "platform/CanTcpLink.h"
#include "platform/SharedLibrary.h"
#include "platform/SocketCan.h"

class tCanTransport {
public:
  static constexpr int16_t kLoopBackSlots = 255;

  tCanTransport();
  ~tCanTransport();
  tCanTransport(const tCanTransport&) = delete;
  tCanTransport& operator=(const tCanTransport&) = delete;

  // Chooses, loads and starts a transport; the status of the chosen one.
  CanStatus OpenTransport();
  CanStatus OpenChannel(int32_t channel);
  CanStatus BusOnOff(uint8_t port, bool on);
  // Bit 0 of echo: the frame also goes on the loop-back stack.
  CanStatus Write(uint8_t port, const CanFrame* frame, uint8_t echo);
  // The loop-back stack first (newest first), then the driver.
  CanStatus Read(uint8_t port, CanFrame* frame);
  CanStatus GetBusStatistics(uint8_t port, CanBusStatistics* statistics);
  CanStatus ResetCounters();
  void SetTimeHook(uint32_t (*hook)()) { timeHook_ = hook; }
  bool HasTimeHook() const { return timeHook_ != nullptr; }
  uint32_t GetTimeMs() const { return timeHook_ != nullptr ? timeHook_() : 0; }
  // Closes the channel (the stack's end).
  void Close();

  // Makes OpenTransport take this table as a driver library's, without
  // selecting one (the in-process bus, tests).
  void PresetDriver(const CanDriverTable& table, CanBusOffTest busOff);
  // File names the two libraries are loaded from (a bare name is looked for
  // on the loader's search path).
  void SetLibraryNames(const char* adapter, const char* canLibrary);

  CanStatus Status() const { return status_; }
  // 1 when TCP is in use, 0 for a driver.
  uint8_t Kind() const { return kind_; }
  CanHandle Channel() const { return channel_; }
  uint32_t ReceivedFrames() const { return received_; }
  uint32_t TransmittedFrames() const { return transmitted_; }
  uint16_t TcpRecords() const { return tcpRecords_; }
  const char* LocalAddress() const { return localAddress_; }
  CanStatus LastReadError() const { return lastReadError_; }
  CanStatus LastWriteResult() const { return lastWriteResult_; }
  int16_t LoopBackIndex() const { return loopBackIndex_; }
  // Frames that wait on our side: looped back to the stack, or the tail of
  // a record the socket took in part.
  bool HasWaitingFrames() const { return loopBackIndex_ >= 0 || tcp_.HasPending(); }
  // The socket that becomes readable when a frame arrives (TCP), or -1 when
  // the transport has none to watch.
  int ReceiveHandle() const { return kind_ == 1 && tcp_.IsOpen() ? tcp_.Handle() : -1; }

  // The connections behind the TCP and SocketCAN tables.
  tCanTcpLink& Tcp() { return tcp_; }
  tSocketCan& SocketCan() { return socketCan_; }
  void CountTcpRecord() { ++tcpRecords_; }
  const CanDriverTable& Table() const { return table_; }

  // The transport of the stack the calling thread is inside, or null.
  static tCanTransport* Active();

private:
  bool ConnectTcp();
  bool OpenSocketCan();
  bool OpenAdapterLibrary();
  bool OpenCanLibrary();
  void ReportNoTransport();
  bool BusIsOff() const { return busOffTest_ != nullptr && busOffTest_(); }

  CanDriverTable table_;
  CanBusOffTest busOffTest_ = nullptr;
  CanDriverTable presetTable_;
  CanBusOffTest presetBusOff_ = nullptr;
  bool preset_ = false;
  const char* adapterName_ = "libDravlinIntf.so";
  const char* canLibraryName_ = "libcanlib.so";

  CanStatus status_ = 0;
  tSharedLibrary library_;
  CanHandle channel_ = -1;
  long bitRate_ = kCanBitRate250k;
  CanStatus channelOpened_ = 0;
  CanStatus lastReadError_ = kCanNoMessage;
  CanStatus lastWriteResult_ = 0;
  int16_t loopBackIndex_ = -1;
  CanFrame loopBack_[kLoopBackSlots];
  uint32_t received_ = 0;
  uint32_t transmitted_ = 0;
  tCanTcpLink tcp_;
  tSocketCan socketCan_;
  uint16_t tcpPort_ = kCanTcpDefaultPort;
  char localAddress_[16] = {};
  // What the last choice tried, for its report: the bus program's address
  // and whether each library could be loaded at all.
  char busAddress_[280] = {};
  bool adapterLoaded_ = false;
  bool canLibraryLoaded_ = false;
  uint16_t tcpRecords_ = 0;
  uint8_t kind_ = 0;
  uint32_t (*timeHook_)() = nullptr;
};
