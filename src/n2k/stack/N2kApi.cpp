/*
 * Offers the stack as plain functions: apart from ActiveN2kStack(), which picks the stack, they
 * pass their arguments unchanged to one method and hand back its result. Nothing is stored here.
 * The stack is picked anew on every call, so if the active stack changes between two calls, they
 * reach different stacks. A sequence that belongs together, such as taking a buffer, filling it
 * and queueing or releasing it, therefore needs the same stack active throughout.
 */
#include "n2k/stack/N2kApi.h"

#include "n2k/stack/N2kStack.h"

// Falls back to the process-wide stack when none is active, so the result always refers to a stack
// and the functions below need no null check.
tN2kStack& ActiveN2kStack() {
  tN2kStack* active = tN2kStack::Active();
  return active != nullptr ? *active : tN2kStack::Process();
}

CanStatus CanOpenTransport() { return ActiveN2kStack().CanOpenTransport(); }
CanStatus CanOpenChannel(int32_t channel) { return ActiveN2kStack().CanOpenChannel(channel); }
CanStatus CanBusOnOff(uint8_t port, bool on) { return ActiveN2kStack().CanBusOnOff(port, on); }
CanStatus CanWrite(uint8_t port, const CanFrame* frame, uint8_t echo) {
  return ActiveN2kStack().CanWrite(port, frame, echo);
}
CanStatus CanRead(uint8_t port, CanFrame* frame) { return ActiveN2kStack().CanRead(port, frame); }
CanStatus CanGetBusStatistics(uint8_t port, CanBusStatistics* statistics) {
  return ActiveN2kStack().CanGetBusStatistics(port, statistics);
}
CanStatus CanResetCounters() { return ActiveN2kStack().CanResetCounters(); }
void CanSetTimeHook(uint32_t (*hook)()) { ActiveN2kStack().CanSetTimeHook(hook); }
uint32_t CanGetTimeMs() { return ActiveN2kStack().CanGetTimeMs(); }

void N2kInit() { ActiveN2kStack().Init(); }
int16_t N2kSetProductInfo(N2kSourceDescriptor* descriptor, const N2kProductInfo* product, uint8_t active) {
  return ActiveN2kStack().SetProductInfo(descriptor, product, active);
}
uint8_t N2kSetMainSource(uint8_t port, uint8_t source) {
  return ActiveN2kStack().SetMainSource(port, source);
}
uint8_t N2kGetMainSource(uint8_t port) { return ActiveN2kStack().GetMainSource(port); }
int16_t N2kSetDeviceName(uint8_t port, uint8_t source, const uint8_t name[8]) {
  return ActiveN2kStack().SetDeviceName(port, source, name);
}
void N2kRegisterReceive(uint8_t port, uint32_t pgn, uint8_t kind, N2kReceiveHandler* handler) {
  ActiveN2kStack().RegisterReceive(port, pgn, kind, handler);
}
// The answer can be kN2kNoSource, so compare it before using it as a source index; the transport
// drops frames whose destination gives that answer.
uint8_t N2kSourceIndexOfAddress(uint8_t port, uint8_t address) {
  return ActiveN2kStack().SourceIndexOfAddress(port, address);
}
uint8_t N2kGetClaimedAddress(uint8_t port, uint8_t source) {
  return ActiveN2kStack().GetClaimedAddress(port, source);
}
uint8_t N2kPortBusOff(uint8_t port) { return ActiveN2kStack().PortBusOff(port); }
void N2kResetFastPacketErrors(uint8_t port) { ActiveN2kStack().ResetFastPacketErrors(port); }
uint32_t N2kGetFastPacketErrors(uint8_t port) { return ActiveN2kStack().GetFastPacketErrors(port); }
void N2kTimerTick() { ActiveN2kStack().TimerTick(); }
void N2kBusCheck() { ActiveN2kStack().BusCheck(); }
void N2kDispatchReceived() { ActiveN2kStack().DispatchReceived(); }

void N2kClaimStep(uint8_t address, uint8_t source, uint8_t port, const CanFrame* frame, uint8_t request) {
  ActiveN2kStack().ClaimStep(address, source, port, frame, request);
}
void N2kActivateSource(uint8_t port, uint8_t source, bool on) {
  ActiveN2kStack().ActivateSource(port, source, on);
}
void N2kResendAddressClaim(uint8_t port, uint8_t source) {
  ActiveN2kStack().ResendAddressClaim(port, source);
}
int16_t N2kSendIsoRequest(uint8_t port, uint8_t source, uint32_t pgn, uint8_t destination) {
  return ActiveN2kStack().SendIsoRequest(port, source, pgn, destination);
}

int16_t N2kTakeBuffer(uint8_t kind, N2kMsg** message) { return ActiveN2kStack().TakeBuffer(kind, message); }
void N2kReleaseBuffer(N2kMsg* message) { ActiveN2kStack().ReleaseBuffer(message); }
int16_t N2kQueueSingleFrame(N2kMsg** message) { return ActiveN2kStack().QueueSingleFrame(message); }
int16_t N2kQueueFastPacket(N2kMsg** message, uint8_t* sequenceCounter) {
  return ActiveN2kStack().QueueFastPacket(message, sequenceCounter);
}
// Once both pointers are non-null the buffer is no longer the caller's, even when an error comes
// back: the pointer is cleared and a refused message is released. Only port 0 is accepted. A
// non-null result reads kN2kTransferUnderWay until the transfer ends and must stay valid until
// then.
int16_t N2kQueueMultiPacket(uint8_t port, N2kMsg** message, uint8_t destination, int16_t* result) {
  return ActiveN2kStack().QueueMultiPacket(port, message, destination, result);
}
int16_t N2kTakeReceived(N2kMsg** message) { return ActiveN2kStack().TakeReceived(message); }
