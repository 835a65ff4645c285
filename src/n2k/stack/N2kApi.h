#pragma once
// The NMEA 2000 stack's operations as free functions. Each acts on the stack
// the calling thread is inside (a receive handler's call acts on the stack
// that called it), else on the program's stack (tN2kStack::Process). Every
// call into the program's stack is made under the NMEA 2000 host lock, the
// NMEA 2000 task's as any other thread's (the stack's guard checks it).

#include <cstddef>
#include <cstdint>

#include "n2k/stack/CanTypes.h"
#include "n2k/stack/N2kTypes.h"

class tN2kStack;
tN2kStack& ActiveN2kStack();

// The CAN layer.
CanStatus CanOpenTransport();
CanStatus CanOpenChannel(int32_t channel);
CanStatus CanBusOnOff(uint8_t port, bool on);
CanStatus CanWrite(uint8_t port, const CanFrame* frame, uint8_t echo);
CanStatus CanRead(uint8_t port, CanFrame* frame);
CanStatus CanGetBusStatistics(uint8_t port, CanBusStatistics* statistics);
CanStatus CanResetCounters();
void CanSetTimeHook(uint32_t (*hook)());
uint32_t CanGetTimeMs();

// The stack core.
void N2kInit();
int16_t N2kSetProductInfo(N2kSourceDescriptor* descriptor, const N2kProductInfo* product, uint8_t active);
uint8_t N2kSetMainSource(uint8_t port, uint8_t source);
uint8_t N2kGetMainSource(uint8_t port);
int16_t N2kSetDeviceName(uint8_t port, uint8_t source, const uint8_t name[8]);
void N2kRegisterReceive(uint8_t port, uint32_t pgn, uint8_t kind, N2kReceiveHandler* handler);
uint8_t N2kSourceIndexOfAddress(uint8_t port, uint8_t address);
uint8_t N2kGetClaimedAddress(uint8_t port, uint8_t source);
uint8_t N2kPortBusOff(uint8_t port);
void N2kResetFastPacketErrors(uint8_t port);
uint32_t N2kGetFastPacketErrors(uint8_t port);
void N2kTimerTick();
void N2kBusCheck();
void N2kDispatchReceived();

// The address claim.
void N2kClaimStep(uint8_t address, uint8_t source, uint8_t port, const CanFrame* frame, uint8_t request);
void N2kActivateSource(uint8_t port, uint8_t source, bool on);
void N2kResendAddressClaim(uint8_t port, uint8_t source);
int16_t N2kSendIsoRequest(uint8_t port, uint8_t source, uint32_t pgn, uint8_t destination);

// Transmit registrations, requests and the product information.
int16_t N2kRegisterTransmit(N2kTransmitRegistration* registration);
int16_t N2kTransmitRegistered(uint8_t port, uint8_t source, uint32_t pgn, uint8_t n);
int16_t N2kTransmitRegisteredFirst(uint8_t port, uint8_t source, uint32_t pgn);
void N2kTransmitTick(uint8_t port);
uint8_t N2kCurrentPort();
uint8_t N2kCurrentSource();
// The fill callback of a source's product information registration (its
// Data is the N2kProductInfo): texts padded with blanks, never their NUL.
void N2kFillProductInfo(N2kTransmitRegistration* registration, N2kMsg* message);
// Unpacks a received PGN 126996; what the message is too short for stays
// blank (texts empty, numbers all ones).
void N2kParseProductInfo(const N2kMsg* message, N2kProductInfo* info);
// Copies up to size - 1 characters (to a NUL), then a NUL; the characters
// copied. A size of 0 writes nothing.
size_t N2kCopyText(char* out, const char* in, size_t size);

// Buffers (see tN2kStack).
int16_t N2kTakeBuffer(uint8_t kind, N2kMsg** message);
void N2kReleaseBuffer(N2kMsg* message);
int16_t N2kQueueSingleFrame(N2kMsg** message);
int16_t N2kQueueFastPacket(N2kMsg** message, uint8_t* sequenceCounter);
int16_t N2kQueueMultiPacket(uint8_t port, N2kMsg** message, uint8_t destination, int16_t* result);
int16_t N2kTakeReceived(N2kMsg** message);
