#pragma once
// The records that cross the CAN layer of the NMEA 2000 stack: the frame,
// the driver table every transport fills (thirteen operations with the
// signatures of the CAN adapter libraries), the bus-off test and the bus
// statistics record, with the layer's result codes.

#include <cstddef>
#include <cstdint>

// One CAN frame; every frame the stack writes carries a 29-bit identifier.
struct CanFrame {
  uint32_t Identifier = 0;  // bits 0..28
  uint8_t Length = 0;       // valid data bytes, 0..8
  uint8_t Data[8] = {};     // bytes beyond Length are don't-care
};

using CanHandle = int32_t;
using CanStatus = int32_t;

// The adapter libraries' flag for a frame with an extended identifier.
inline constexpr unsigned kCanExtendedFlag = 4;
// Flag of canOpenChannel: virtual channels are accepted.
inline constexpr int kCanAcceptVirtual = 8;
// Bus-parameter code of 250 kbit/s.
inline constexpr long kCanBitRate250k = -3;

// The operations in table order, named after the library functions that
// fill them.
struct CanDriverTable {
  CanStatus (*canBusOn)(CanHandle handle) = nullptr;
  CanStatus (*canBusOff)(CanHandle handle) = nullptr;
  CanStatus (*canClose)(CanHandle handle) = nullptr;
  CanStatus (*canSetBusParams)(CanHandle handle, long bitRate, unsigned segment1, unsigned segment2,
                               unsigned jumpWidth, unsigned samples, unsigned syncMode) = nullptr;
  CanHandle (*canOpenChannel)(int channel, int flags) = nullptr;
  void (*canInitializeLibrary)() = nullptr;
  unsigned short (*canGetVersion)() = nullptr;
  CanStatus (*canGetErrorText)(CanStatus code, char* text, unsigned size) = nullptr;
  CanStatus (*canWrite)(CanHandle handle, long identifier, void* data, unsigned length,
                        unsigned flags) = nullptr;
  CanStatus (*canRead)(CanHandle handle, long* identifier, void* data, unsigned* length, unsigned* flags,
                       unsigned long* time) = nullptr;
  CanStatus (*canGetBusStatistics)(CanHandle handle, void* statistics, size_t size) = nullptr;
  CanStatus (*canReadErrorCounters)(CanHandle handle, unsigned* transmitErrors, unsigned* receiveErrors,
                                    unsigned* overruns) = nullptr;
  CanStatus (*canReadStatus)(CanHandle handle, unsigned long* flags) = nullptr;
};

// Answers true while the controller is bus-off.
using CanBusOffTest = bool (*)();

// Filled by CanGetBusStatistics.
struct CanBusStatistics {
  uint8_t BusOff = 0;  // the bus-off test's answer; 1 as well when no transport runs
  uint8_t Reserved1 = 0;
  uint16_t OverrunCount = 0;
  uint16_t Reserved2 = 0;
  uint8_t Reserved3 = 0;
  uint32_t ReceivedFrames = 0;
  uint32_t TransmittedFrames = 0;
  uint32_t TransmitErrors = 0;
  uint32_t ReceiveErrors = 0;
};

// Result codes: the adapter libraries' own, and the layer's.
enum : CanStatus {
  kCanOk = 0,
  kCanBadArgument = -1,
  kCanNoMessage = -2,    // nothing to read, or a frame that is not extended was dropped
  kCanNoSocket = -8,     // TCP: no connection
  kCanBufferFull = -13,  // loop-back stack full, or the connection takes no more: not sent
  kCanNoAdapter = -16,   // the adapter library could not be loaded
  kCanAdapterIncomplete = -17,
  kCanChannelOpen = -19,  // the channel was opened before
  kCanNoTransport = -23,  // no transport could be started
  kCanNotImplemented = -32,
  kCanBusOffCode = -34,  // the controller is bus-off; the loop-back stack was emptied
};
