/*
 * Picks the first transport that opens and then sends every bus operation through its driver
 * table. The calls have an order: OpenTransport, OpenChannel, BusOnOff, then reads and writes, and
 * Close at the end. status_ ties them together: once it is not kCanOk, opening a channel, reading
 * and writing return it without reaching the driver. Frames written with echo wait in a small
 * stack that Read empties before it asks the driver. Most bus-off tests find this object through
 * Active, so the calls must come from inside its stack.
 */
#include "n2k/stack/CanTransport.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "n2k/stack/CanDrivers.h"
#include "platform/DebugOutput.h"

namespace {

// Functions the adapter library exports beside the bus operations.
using tDriverCall = int (*)();

// How long the connection to a bus program elsewhere may take at start-up.
constexpr int kTcpConnectTimeoutMs = 1000;

// Where the unit's NMEA 2000 frames go: the line a user needs to find the
// bus the unit is on.
void ReportBus(const std::string& where) { WriteUserOutput(("NMEA 2000: on " + where + "\n").c_str()); }

}  // namespace

tCanTransport::tCanTransport() = default;

// Releases only the library. Close calls the driver through table_, so it has to run before this,
// while the library is still loaded.
tCanTransport::~tCanTransport() { library_.Close(); }

// Only stores the choice; it takes effect at the next OpenTransport, which then tries nothing
// else.
void tCanTransport::PresetDriver(const CanDriverTable& table, CanBusOffTest busOff) {
  presetTable_ = table;
  presetBusOff_ = busOff;
  preset_ = true;
}

// Keeps the pointers, not copies, so both strings must outlive the transport, and they must be set
// before OpenTransport to count.
void tCanTransport::SetLibraryNames(const char* adapter, const char* canLibrary) {
  adapterName_ = adapter;
  canLibraryName_ = canLibrary;
}

CanStatus tCanTransport::OpenTransport() {
  if (preset_) {
    table_ = presetTable_;
    busOffTest_ = presetBusOff_;
    kind_ = 0;
    status_ = kCanOk;
    return status_;
  }
  if (OpenSocketCan()) {
    ReportBus("the SocketCAN interface " + std::string(GetSocketCanInterface()));
    return status_;
  }
  // Set before connecting; if the connection fails, the library attempts below replace both the
  // table and the test.
  table_ = TcpDriverTable();
  busOffTest_ = &TcpBusOff;
  if (ConnectTcp()) {
    kind_ = 1;
    ReportBus("the bus of the bus program at " + std::string(busAddress_));
    return status_;
  }
  // From here on a driver is in use, which makes Read drop frames without the extended flag.
  kind_ = 0;
  if (OpenAdapterLibrary()) {
    ReportBus("the bus of the USB adapter (" + std::string(adapterName_) + ")");
    return status_;
  }
  if (OpenCanLibrary()) {
    ReportBus("the bus the CAN library " + std::string(canLibraryName_) + " drives");
    return status_;
  }
  // Replaces the more specific codes the library attempts left, so callers see one status for
  // having no transport.
  status_ = kCanNoTransport;
  ReportNoTransport();
  return status_;
}

// One line for what was tried: a missing library is the common case here
// (this machine has none unless one is installed), not a fault of its own.
void tCanTransport::ReportNoTransport() {
  // An empty busAddress_ means no address was configured; a filled one means the connection to it
  // failed. The library part says whether neither file could be loaded or one loaded but was of no
  // use.
  std::string text = "NMEA 2000 stays off, no CAN transport: ";
  text += busAddress_[0] != '\0' ? std::string("no bus program at ") + busAddress_ : "no bus program address";
  if (!adapterLoaded_ && !canLibraryLoaded_)
    text += std::string(", neither ") + adapterName_ + " nor " + canLibraryName_ + " can be loaded";
  else
    text += ", no usable CAN library";
  text += "\n";
  WriteUserOutput(text.c_str());
}

bool tCanTransport::OpenSocketCan() {
  const char* name = GetSocketCanInterface();
  // No interface named is the normal case and passes silently; only a named interface that fails
  // to open is reported, and the next transport is then tried.
  if (name == nullptr) return false;
  if (!socketCan_.Open(name)) {
    std::string text =
        "SocketCAN interface " + std::string(name) + ": " + std::strerror(socketCan_.LastError()) + "\n";
    WriteUserOutput(text.c_str());
    return false;
  }
  table_ = SocketCanDriverTable();
  busOffTest_ = &SocketCanBusOff;
  kind_ = 0;
  status_ = kCanOk;
  return true;
}

bool tCanTransport::ConnectTcp() {
  std::string host;
  std::string own;
  uint16_t port = kCanTcpDefaultPort;
  // Cleared first, so that ReportNoTransport does not name an address from an earlier attempt.
  busAddress_[0] = '\0';
  if (!GetCanTcpAddress(host, port, own)) return false;
  // Noted before connecting, so the report can name the address even when the connection fails.
  std::snprintf(busAddress_, sizeof busAddress_, "%s:%u", host.c_str(), unsigned(port));
  std::snprintf(localAddress_, sizeof localAddress_, "%s", own.c_str());
  tcpPort_ = port;
  if (!tcp_.Connect(host.c_str(), port, kTcpConnectTimeoutMs)) return false;
  tcpRecords_ = 0;
  return true;
}

// Needs the bus functions and the three driver calls from one library, and succeeds only when the
// adapter also connects. On failure the library may stay open; OpenCanLibrary closes it.
bool tCanTransport::OpenAdapterLibrary() {
  status_ = kCanOk;
  busOffTest_ = &AdapterBusOff;
  adapterLoaded_ = library_.Open(adapterName_);
  if (!adapterLoaded_) {
    status_ = kCanNoAdapter;
    return false;
  }
  bool readStatus = false;
  // Drops the TCP entries before the table is filled from the library.
  table_ = CanDriverTable();
  if (!FillDriverTable(library_, table_, readStatus)) {
    status_ = kCanAdapterIncomplete;
    WriteUserOutput((std::string(adapterName_) + ": the CAN bus functions are missing\n").c_str());
  } else {
    auto load = reinterpret_cast<tDriverCall>(library_.Symbol("DriverLoad"));
    auto unload = reinterpret_cast<tDriverCall>(library_.Symbol("DriverUnload"));
    auto connect = reinterpret_cast<tDriverCall>(library_.Symbol("DriverUsbConnect"));
    if (load == nullptr || unload == nullptr || connect == nullptr) {
      status_ = kCanAdapterIncomplete;
      WriteUserOutput(
          (std::string(adapterName_) + ": DriverLoad, DriverUnload or DriverUsbConnect is missing\n")
              .c_str());
    } else {
      // The driver is loaded before the USB connection is tried, and unloaded again below when
      // that fails.
      load();
      status_ = connect();
      if (status_ == kCanOk) {
        table_.canGetVersion();
        table_.canInitializeLibrary();
        return true;
      }
      unload();
      WriteUserOutput(
          (std::string(adapterName_) + ": DriverUsbConnect failed; the adapter is probably unplugged\n")
              .c_str());
    }
  }
  return false;
}

// Takes over library_ from the adapter attempt, so that library is closed before the new one is
// opened.
bool tCanTransport::OpenCanLibrary() {
  const bool adapterLoaded = library_.IsOpen();
  library_.Close();
  // The old entries may point into the library just closed and must not be called any more.
  table_ = CanDriverTable();
  if (adapterLoaded) status_ = kCanOk;
  busOffTest_ = &CanLibraryBusOff;
  canLibraryLoaded_ = library_.Open(canLibraryName_);
  if (!canLibraryLoaded_) return false;
  bool readStatus = false;
  // canReadStatus is required here, unlike for the adapter, because CanLibraryBusOff depends on
  // it.
  if (FillDriverTable(library_, table_, readStatus) && readStatus) {
    status_ = kCanOk;
    table_.canGetVersion();
    table_.canInitializeLibrary();
    return true;
  }
  WriteUserOutput((std::string(canLibraryName_) + ": the CAN bus functions are missing\n").c_str());
  library_.Close();
  table_ = CanDriverTable();
  return false;
}

CanStatus tCanTransport::OpenChannel(int32_t channel) {
  if (status_ != kCanOk) return status_;
  // A second open is refused and leaves the first channel as it is.
  if (channelOpened_ != 0) return kCanChannelOpen;
  if (table_.canOpenChannel == nullptr) return kCanNotImplemented;
  const CanHandle handle = table_.canOpenChannel(channel, kCanAcceptVirtual);
  if (handle < 0) {
    // A negative handle is the error code itself; storing it blocks all later use of the
    // transport.
    status_ = handle;
    return status_;
  }
  channel_ = handle;
  // Marked open before the parameters are set, so Close still closes the channel if setting them
  // fails.
  channelOpened_ = kCanChannelOpen;
  status_ = table_.canSetBusParams(handle, bitRate_, 13, 2, 2, 1, 0);
  return status_;
}

CanStatus tCanTransport::BusOnOff(uint8_t port, bool on) {
  // Without a working transport there is nothing to switch, and this is not treated as an error.
  if (status_ != kCanOk) return kCanOk;
  if (port != 0) return kCanBadArgument;
  if (table_.canBusOn == nullptr) return kCanNotImplemented;  // no transport chosen yet
  // The result of switching off is not stored, so a driver that cannot do it, such as TCP, stays
  // usable. The result of switching on is stored and can block the transport.
  if (!on) return table_.canBusOff(channel_);
  status_ = table_.canBusOn(channel_);
  return status_;
}

CanStatus tCanTransport::Write(uint8_t port, const CanFrame* frame, uint8_t echo) {
  if (status_ != kCanOk) return status_;
  if (port != 0 || frame == nullptr) return kCanBadArgument;
  if (table_.canWrite == nullptr) return kCanNotImplemented;  // no transport chosen yet
  if (BusIsOff()) {
    // Bus-off also throws away the looped-back frames still waiting.
    loopBackIndex_ = -1;
    return kCanBusOffCode;
  }
  if (echo & 1) {
    // loopBackIndex_ is the newest frame's slot, -1 when empty. With 255 slots the last is 254; at
    // that point the frame is refused and does not reach the driver either.
    if (loopBackIndex_ >= kLoopBackSlots - 1) return kCanBufferFull;
    loopBack_[++loopBackIndex_] = *frame;
  }
  // The driver takes a pointer to writable data, so it gets a copy and the caller's frame stays
  // unchanged.
  CanFrame copy = *frame;
  lastWriteResult_ = table_.canWrite(channel_, static_cast<long>(copy.Identifier), copy.Data,
                                     copy.Length > 8 ? 8 : copy.Length, kCanExtendedFlag);
  // Counts only frames the driver accepted. An echoed frame stays on the loop-back stack even if
  // the driver refused it.
  if (lastWriteResult_ == kCanOk) ++transmitted_;
  return lastWriteResult_;
}

CanStatus tCanTransport::Read(uint8_t port, CanFrame* frame) {
  if (status_ != kCanOk) return status_;
  if (port != 0 || frame == nullptr) return kCanBadArgument;
  if (table_.canRead == nullptr) return kCanNotImplemented;  // no transport chosen yet
  if (BusIsOff()) {
    loopBackIndex_ = -1;
    return kCanBusOffCode;
  }
  if (loopBackIndex_ >= 0) {
    *frame = loopBack_[loopBackIndex_--];
    // Looped-back frames are not added to received_, which counts frames from the driver alone.
    lastReadError_ = kCanOk;
    return kCanOk;
  }
  long identifier = 0;
  uint8_t data[8] = {};
  unsigned length = 0;
  unsigned flags = 0;
  const CanStatus result = table_.canRead(channel_, &identifier, data, &length, &flags, nullptr);
  if (result != kCanOk) {
    lastReadError_ = result;
    return result;
  }
  // The flags must equal kCanExtendedFlag exactly, so a standard frame or one with a further flag
  // is used up and answered as no message. TcpRead sets that flag itself.
  if (kind_ == 0 && flags != kCanExtendedFlag) {
    lastReadError_ = kCanNoMessage;
    return kCanNoMessage;
  }
  ++received_;
  lastReadError_ = kCanOk;
  // Keeps the 29 bits of an extended identifier and clears anything above them.
  frame->Identifier = static_cast<uint32_t>(identifier) & 0x1FFFFFFF;
  // A CAN frame holds at most 8 bytes; the length code's larger values
  // still mean 8.
  const unsigned code = length & 0x0F;
  frame->Length = static_cast<uint8_t>(code > 8 ? 8 : code);
  std::memcpy(frame->Data, data, 8);
  return kCanOk;
}

CanStatus tCanTransport::GetBusStatistics(uint8_t port, CanBusStatistics* statistics) {
  if (port != 0 || statistics == nullptr) return kCanBadArgument;
  *statistics = CanBusStatistics();
  // Filled in before the transport is checked, so the caller gets the frame counts even with an
  // error result.
  statistics->ReceivedFrames = received_;
  statistics->TransmittedFrames = transmitted_;
  // Without a working transport there is no driver to ask: the bus is down.
  if (status_ != kCanOk || table_.canReadErrorCounters == nullptr) {
    statistics->BusOff = 1;
    return status_ != kCanOk ? status_ : kCanNotImplemented;
  }
  unsigned transmitErrors = 0;
  unsigned receiveErrors = 0;
  unsigned overruns = 0;
  CanStatus result = table_.canReadErrorCounters(channel_, &transmitErrors, &receiveErrors, &overruns);
  if (result == kCanOk) {
    statistics->TransmitErrors = transmitErrors;
    statistics->ReceiveErrors = receiveErrors;
    statistics->OverrunCount = static_cast<uint16_t>(overruns);
  } else if (result == kCanNotImplemented) {
    // A driver without error counters, as with TCP and SocketCAN, is no failure: the error fields
    // stay as cleared and the bus-off test still runs.
    result = kCanOk;
  }
  statistics->BusOff = BusIsOff() ? 1 : 0;
  return result;
}

// Resets the frame counters only; tcpRecords_ starts again with the next TCP connection.
CanStatus tCanTransport::ResetCounters() {
  received_ = 0;
  transmitted_ = 0;
  return kCanOk;
}

// The driver's close comes first, while its connection is still open. Clearing channelOpened_
// keeps a second call from closing the channel twice and lets OpenChannel be used again.
void tCanTransport::Close() {
  if (channelOpened_ != 0 && table_.canClose != nullptr) table_.canClose(channel_);
  channelOpened_ = 0;
  tcp_.Close();
  socketCan_.Close();
}
