/*
 * Puts TCP, SocketCAN and loaded libraries behind the same table of C function pointers. Those
 * functions take no object, so the TCP and SocketCAN ones look up their connection through the
 * transport active on the calling thread, and outside a stack they find none. The connection
 * itself is opened by the transport beforehand; opening a channel here only checks that it is
 * there. For a loaded library the table is filled with the library's own functions instead.
 */
#include "n2k/stack/CanDrivers.h"

#include <cstring>

#include "n2k/stack/CanTransport.h"

namespace {

// TCP: every frame one 12-byte record; most operations mean nothing here.

CanStatus TcpNothing(CanHandle) { return kCanOk; }
// As the TCP bus-off entry this result goes back to the caller of BusOnOff, which does not store
// it as the transport's status.
CanStatus TcpNotImplemented(CanHandle) { return kCanNotImplemented; }
// Has to answer kCanOk: OpenChannel takes this result as the transport's status, and an error
// would block every later read and write.
CanStatus TcpSetBusParams(CanHandle, long, unsigned, unsigned, unsigned, unsigned, unsigned) {
  return kCanOk;
}
void TcpInitialize() {}
unsigned short TcpVersion() { return 0; }
CanStatus TcpErrorText(CanStatus, char*, unsigned) { return kCanNotImplemented; }
CanStatus TcpStatistics(CanHandle, void*, size_t) { return kCanNotImplemented; }
// Leaves the counters untouched. GetBusStatistics turns this answer into kCanOk and reports zero
// errors.
CanStatus TcpErrorCounters(CanHandle, unsigned*, unsigned*, unsigned*) { return kCanNotImplemented; }

tCanTcpLink* ActiveLink() {
  tCanTransport* transport = tCanTransport::Active();
  return transport != nullptr ? &transport->Tcp() : nullptr;
}

CanStatus TcpClose(CanHandle) {
  if (tCanTcpLink* link = ActiveLink()) link->Close();
  return kCanOk;
}

// ConnectTcp has already made the connection, so there is only one channel, handle 0, and the
// requested number is ignored.
CanHandle TcpOpenChannel(int, int) {
  tCanTcpLink* link = ActiveLink();
  return link != nullptr && link->IsOpen() ? 0 : kCanNoSocket;
}

// Full and broken links get different answers: kCanBufferFull means the frame may be tried again
// later, kCanNoSocket that the connection failed.
CanStatus TcpWrite(CanHandle, long identifier, void* data, unsigned, unsigned) {
  tCanTcpLink* link = ActiveLink();
  if (link == nullptr || !link->IsOpen()) return kCanNotImplemented;
  // The record always carries eight data bytes; the length is not sent.
  uint8_t record[kCanRecordSize];
  PackCanRecord(static_cast<uint32_t>(identifier), static_cast<const uint8_t*>(data), record);
  switch (link->SendRecord(record)) {
    case tCanSend::Sent: return kCanOk;
    case tCanSend::Full: return kCanBufferFull;
    case tCanSend::Broken: break;
  }
  return kCanNoSocket;
}

CanStatus TcpRead(CanHandle, long* identifier, void* data, unsigned* length, unsigned* flags,
                  unsigned long*) {
  tCanTcpLink* link = ActiveLink();
  if (link == nullptr || !link->IsOpen()) return kCanNoSocket;
  uint8_t record[kCanRecordSize];
  // Every outcome but a complete record reads as no message, and the output arguments stay
  // unwritten.
  if (link->ReceiveRecord(record) != tCanReceive::Record) return kCanNoMessage;
  uint32_t id = 0;
  UnpackCanRecord(record, id, static_cast<uint8_t*>(data));
  *identifier = static_cast<long>(id);
  *length = kCanRecordSize - 4;
  *flags = kCanExtendedFlag;
  // Active cannot be null here, since ActiveLink has just found a link through it.
  tCanTransport::Active()->CountTcpRecord();
  return kCanOk;
}

// SocketCAN: the host configures the interface (bit rate, up); a frame that
// cannot be queued is reported as not sent.

tSocketCan* ActiveSocket() {
  tCanTransport* transport = tCanTransport::Active();
  return transport != nullptr ? &transport->SocketCan() : nullptr;
}

CanStatus SocketClose(CanHandle) {
  if (tSocketCan* socket = ActiveSocket()) socket->Close();
  return kCanOk;
}

CanHandle SocketOpenChannel(int, int) {
  tSocketCan* socket = ActiveSocket();
  return socket != nullptr && socket->IsOpen() ? 0 : kCanNoSocket;
}

// Maps a frame the socket could not take now to kCanBufferFull and a failed write to kCanNoSocket.
CanStatus SocketWrite(CanHandle, long identifier, void* data, unsigned length, unsigned flags) {
  tSocketCan* socket = ActiveSocket();
  if (socket == nullptr || !socket->IsOpen()) return kCanNoSocket;
  tSocketCanFrame frame;
  frame.Identifier = static_cast<uint32_t>(identifier);
  frame.Extended = (flags & kCanExtendedFlag) != 0;
  frame.Length = static_cast<uint8_t>(length > 8 ? 8 : length);
  // Copies eight bytes whatever the length says, so data must point to at least eight; a length of
  // 3 still reads all of them.
  std::memcpy(frame.Data, data, 8);
  switch (socket->Write(frame)) {
    case tSocketCanResult::Done: return kCanOk;
    case tSocketCanResult::Nothing: return kCanBufferFull;
    case tSocketCanResult::Failed: break;
  }
  return kCanNoSocket;
}

// Passes standard frames on with flag 2 rather than dropping them; tCanTransport::Read then
// discards them, because it accepts only kCanExtendedFlag from a driver.
CanStatus SocketRead(CanHandle, long* identifier, void* data, unsigned* length, unsigned* flags,
                     unsigned long*) {
  tSocketCan* socket = ActiveSocket();
  if (socket == nullptr || !socket->IsOpen()) return kCanNoSocket;
  tSocketCanFrame frame;
  if (socket->Read(frame) != tSocketCanResult::Done) return kCanNoMessage;
  *identifier = static_cast<long>(frame.Identifier);
  std::memcpy(data, frame.Data, 8);
  *length = frame.Length;
  *flags = frame.Extended ? kCanExtendedFlag : 2;  // 2: a standard identifier
  return kCanOk;
}

// Reports bus-off in the same bit that CanLibraryBusOff tests, and 0 when there is no active
// transport.
CanStatus SocketStatus(CanHandle, unsigned long* flags) {
  tSocketCan* socket = ActiveSocket();
  *flags = socket != nullptr && socket->BusOff() ? 2 : 0;
  return kCanOk;
}

}  // namespace

const CanDriverTable& TcpDriverTable() {
  // Built on the first call and shared from then on. It holds no connection, so several transports
  // can copy the same table.
  static const CanDriverTable table = [] {
    CanDriverTable t;
    t.canBusOn = &TcpNothing;
    t.canBusOff = &TcpNotImplemented;
    t.canClose = &TcpClose;
    t.canSetBusParams = &TcpSetBusParams;
    t.canOpenChannel = &TcpOpenChannel;
    t.canInitializeLibrary = &TcpInitialize;
    t.canGetVersion = &TcpVersion;
    t.canGetErrorText = &TcpErrorText;
    t.canWrite = &TcpWrite;
    t.canRead = &TcpRead;
    t.canGetBusStatistics = &TcpStatistics;
    t.canReadErrorCounters = &TcpErrorCounters;
    return t;  // canReadStatus is not used for TCP
  }();
  return table;
}

// Over TCP the bus state is not known here, so reads and writes are never refused for bus-off.
bool TcpBusOff() { return false; }

const CanDriverTable& SocketCanDriverTable() {
  static const CanDriverTable table = [] {
    CanDriverTable t;
    t.canBusOn = &TcpNothing;
    t.canBusOff = &TcpNothing;
    t.canClose = &SocketClose;
    t.canSetBusParams = &TcpSetBusParams;
    t.canOpenChannel = &SocketOpenChannel;
    t.canInitializeLibrary = &TcpInitialize;
    t.canGetVersion = &TcpVersion;
    t.canGetErrorText = &TcpErrorText;
    t.canWrite = &SocketWrite;
    t.canRead = &SocketRead;
    t.canGetBusStatistics = &TcpStatistics;
    t.canReadErrorCounters = &TcpErrorCounters;
    t.canReadStatus = &SocketStatus;
    return t;
  }();
  return table;
}

bool SocketCanBusOff() {
  tSocketCan* socket = ActiveSocket();
  return socket != nullptr && socket->BusOff();
}

namespace {

// F is deduced from the table entry, so the symbol is cast to that entry's type. Nothing checks
// that the library's function really has this signature. A missing symbol leaves the entry null.
template <class F>
bool Fill(const tSharedLibrary& library, const char* name, F& entry) {
  entry = reinterpret_cast<F>(library.Symbol(name));
  return entry != nullptr;
}

}  // namespace

bool FillDriverTable(const tSharedLibrary& library, CanDriverTable& table, bool& canReadStatus) {
  bool complete = true;
  // The &= runs every lookup even after a miss, so each entry ends up either found or null and
  // none keeps an old pointer.
  complete &= Fill(library, "canBusOn", table.canBusOn);
  complete &= Fill(library, "canBusOff", table.canBusOff);
  complete &= Fill(library, "canClose", table.canClose);
  complete &= Fill(library, "canSetBusParams", table.canSetBusParams);
  complete &= Fill(library, "canOpenChannel", table.canOpenChannel);
  complete &= Fill(library, "canInitializeLibrary", table.canInitializeLibrary);
  complete &= Fill(library, "canGetVersion", table.canGetVersion);
  complete &= Fill(library, "canGetErrorText", table.canGetErrorText);
  complete &= Fill(library, "canWrite", table.canWrite);
  complete &= Fill(library, "canRead", table.canRead);
  complete &= Fill(library, "canGetBusStatistics", table.canGetBusStatistics);
  complete &= Fill(library, "canReadErrorCounters", table.canReadErrorCounters);
  // Kept out of the result because the adapter works without it, while OpenCanLibrary insists on
  // it.
  canReadStatus = Fill(library, "canReadStatus", table.canReadStatus);
  return complete;
}

bool AdapterBusOff() {
  tCanTransport* transport = tCanTransport::Active();
  // The counters are read only while the transport's status is good; otherwise the bus does not
  // count as off.
  if (transport == nullptr || transport->Status() != kCanOk) return false;
  const CanDriverTable& table = transport->Table();
  if (table.canReadErrorCounters == nullptr) return false;
  // Starts at 0 because the call's result is not looked at: a driver that writes nothing then
  // reads as not bus-off.
  unsigned transmitErrors = 0;
  table.canReadErrorCounters(transport->Channel(), &transmitErrors, nullptr, nullptr);
  return transmitErrors == 127;
}

bool CanLibraryBusOff() {
  tCanTransport* transport = tCanTransport::Active();
  if (transport == nullptr) return false;
  const CanDriverTable& table = transport->Table();
  if (table.canReadStatus == nullptr) return false;
  unsigned long flags = 0;
  table.canReadStatus(transport->Channel(), &flags);
  // Other bits do not matter: flags 6 gives 2 and means bus-off, flags 5 gives 0 and does not.
  return (flags & 2) != 0;
}
