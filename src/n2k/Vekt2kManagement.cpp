// The node's network management: the handlers that keep the device list
// and the data-source table from the claims and product information of the
// other devices, the acknowledgement of group functions addressed to the
// unit and the NAME commands it carries out, the makers' command messages
// the device proxies fill, and the NAME changes written back into record
// 168.
//
// The handlers run inside the stack step on the "Vekt2k" task under the
// NMEA 2000 host lock; the sends take that lock themselves, so that a page
// filling a buffer never races the step that sends it.

#include <cstring>
#include <iterator>

#include "kernel/Time.h"

#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kSignals.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/Payload.h"

namespace {

constexpr uint32_t kPgn65287 = 65287;
constexpr uint32_t kPgn65290 = 65290;
constexpr uint32_t kPgn65293 = 65293;
constexpr uint32_t kPgn128267 = 128267;
constexpr uint32_t kPgn130828 = 130828;
constexpr uint16_t kCommandMaker = 140;

// Acknowledgement codes the node writes.
constexpr uint8_t kAckNotSupported = 4;
constexpr uint8_t kAckPriorityNotChanged = 3;
constexpr uint8_t kAckNoParameters = 255;
constexpr uint8_t kLeavePriority = 8;

// The fields a NAME command may name, and the value bytes of each.
constexpr int kNameFieldFirst = 1;
constexpr int kNameFieldLast = 10;
int ValueBytesOfField(int field) { return field == 1 ? 3 : field == 2 ? 2 : 1; }

// The node's transmit records, in the order they are registered.
struct tTransmitRow {
  uint32_t Pgn;
  uint8_t Kind;
  void (*Fill)(N2kTransmitRegistration*, N2kMsg*);
};
// RegisterManagement pairs these rows by index with its records array, so a row added, removed or
// moved here needs the same change there; otherwise a fill function would be given another
// message's buffer.
constexpr tTransmitRow kTransmitRows[] = {
    {kPgnGroupFunction, kN2kFastPacket, &N2kFillGroupFunction},
    {kPgn65293, kN2kSingleFrame, &N2kFillPgn65293},
    {kPgn65287, kN2kSingleFrame, &N2kFillPgn65287},
    {kPgn130828, kN2kFastPacket, &N2kFillPgn130828},
    {kPgn65290, kN2kSingleFrame, &N2kFillPgn65290},
};

void Notify(int32_t id, const tVekt2kName& sender, const void* data, size_t size) {
  const tDeviceName name{sender.Low, sender.High};
  if (tVekt2kSignals* signals = GetNmea2000Signals()) signals->Emit(id, &name, data, size);
}

tVekt2kName SenderName(const N2kMsg& message) {
  return message.Device != nullptr ? tVekt2kName::Of(N2kNameValue(message.Device)) : tVekt2kName();
}

}  // namespace

void tVekt2k::RegisterManagement() {
  // All ones also sets each buffer's destination byte to the value SendIfPending takes as nothing
  // pending, so a send before a proxy has filled its buffer does nothing.
  std::memset(command65293_, 0xFF, sizeof command65293_);
  std::memset(command65287_, 0xFF, sizeof command65287_);
  std::memset(command65290_, 0xFF, sizeof command65290_);
  record130828_.Target = 0xFF;
  void* records[] = {&groupReply_, command65293_, command65287_, &record130828_, command65290_};
  for (size_t i = 0; i < std::size(kTransmitRows); ++i) {
    N2kTransmitRegistration& r = transmits_[i];
    r = N2kTransmitRegistration();
    r.Port = 0;
    r.SourceIndex = 0;
    r.Data = records[i];
    r.Fill = kTransmitRows[i].Fill;
    r.Kind = kTransmitRows[i].Kind;
    r.Pgn = kTransmitRows[i].Pgn;
    r.Interval = kN2kIntervalRefused;  // sent on the node's demand only
    transmitHandles_[i] = RegisterTransmit(&r);
  }
  RegisterReceive(kPgnAddressClaim, kN2kSingleFrame, &tVekt2k::OnAddressClaim, 0);
  RegisterReceive(kPgnProductInformation, kN2kMultiPacket, &tVekt2k::OnProductInformation, 0);
  RegisterReceive(kPgnGroupFunction, kN2kMultiPacket, &tVekt2k::OnGroupFunction, 0);
  RegisterReceive(kPgn65293, kN2kSingleFrame, &tVekt2k::On65293, 0);
  RegisterReceive(kPgn128267, kN2kSingleFrame, &tVekt2k::OnDepth, 0);
}

// Receive handlers.

void tVekt2k::OnAddressClaim(N2kMsg* message) {
  tVekt2k* node = GetNmea2000Node();
  // A claim carries the sender's eight-byte NAME; a shorter one cannot name a device and is
  // ignored.
  if (node == nullptr || message->Length < 8) return;
  const tVekt2kName name = tVekt2kName::Of(N2kNameValue(message->Data));
  const uint8_t address = message->Source;
  // Both branches enter the claim into the data-source table; only a true result from the list can
  // also lead to a product information request.
  if (node->deviceList_->OnAddressClaim(name, address)) {
    node->EnterDataSource(name, address, true);
    const uint32_t now = GetMilliseconds();
    // Unsigned subtraction keeps the spacing right when the millisecond count wraps: from
    // 0xFFFFFFF0 to 0x10 it gives 32. A claim that comes too early sends no request and leaves the
    // mark alone, so a burst of claims cannot push the next request back.
    if (now - node->lastProductRequest_ > kProductRequestSpacingMs) {
      N2kSendIsoRequest(0, 0, kPgnProductInformation, address);
      node->lastProductRequest_ = now;
    }
  } else {
    node->EnterDataSource(name, address, true);
  }
  if (node->claimWait_ != 0 && node->claimWaitAddress_ == address)
    PostNmea2000RedrawEvent(kAddressClaimAwaitedEvent);
  Notify(kSignalAddressClaim, name, &address, 1);
}

void tVekt2k::OnProductInformation(N2kMsg* message) {
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr || message->Device == nullptr) return;
  // A message cut short would list the device by what was never sent: the
  // last whole answer stays, and a device without one stays to be asked
  // again by the poll.
  if (message->Length < sizeof(N2kProductInfo)) return;
  N2kProductInfo product;
  N2kParseProductInfo(message, &product);
  node->deviceList_->SetProductInfo(SenderName(*message), product);
}

void tVekt2k::OnGroupFunction(N2kMsg* message) {
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr) return;
  N2kGroupFunction function;
  N2kParseGroupFunction(message, &function);
  const bool aboutClaim = N2kPgnOfField(function.Pgn) == kPgnAddressClaim;
  // The second test covers a unit without a usable address: if its own address lies above
  // kN2kLastAddress, a message sent to that same value is not taken as addressed to it.
  const bool toUs = function.Destination == node->GetOwnAddress(0) && function.Destination <= kN2kLastAddress;
  switch (function.Function) {
    case kN2kGroupRequest:
    case kN2kGroupCommand:
      // Requests and commands sent to everyone or to another node get no answer, not even a
      // refusal.
      if (!toUs) return;
      if (function.Function == kN2kGroupCommand && aboutClaim)
        node->OnNameCommand(*message, function);
      else
        node->AcknowledgeUnsupported(*message, function);
      return;
    case kN2kGroupAcknowledge:
      if (aboutClaim)
        Notify(kSignalNameCommandAcknowledged, SenderName(*message), &function, sizeof function);
      return;
    default: return;
  }
}

void tVekt2k::AcknowledgeUnsupported(const N2kMsg& message, const N2kGroupFunction& request) {
  // Resetting the shared reply first keeps the codes of an earlier answer out of this one. Setting
  // Pgn marks it as pending for SendGroupFunctionReply.
  groupReply_ = N2kGroupFunction();
  groupReply_.Destination = message.Source;
  groupReply_.Function = kN2kGroupAcknowledge;
  groupReply_.Pgn = request.Pgn;
  groupReply_.Fields[kN2kAcknowledgePgnError] = kAckNotSupported;
  groupReply_.Fields[kN2kAcknowledgeIntervalError] = kAckNotSupported;
  groupReply_.Fields[kN2kAcknowledgeCount] = kAckNoParameters;
  SendGroupFunctionReply(0);
}

// Answers a command on the unit's NAME. The pairs are checked first, then applied to a split copy
// of the NAME, which is joined and set once at the end; the reply carries one four-bit code per
// pair, in the command's order.
void tVekt2k::OnNameCommand(const N2kMsg& message, const N2kGroupFunction& command) {
  groupReply_ = N2kGroupFunction();
  groupReply_.Destination = message.Source;
  groupReply_.Function = kN2kGroupAcknowledge;
  groupReply_.Pgn = kPgnAddressClaim;
  groupReply_.Fields[kN2kAcknowledgePgnError] = 0;
  groupReply_.Fields[kN2kAcknowledgeIntervalError] =
      command.Fields[kN2kCommandPriority] == kLeavePriority ? 0 : kAckPriorityNotChanged;

  // The pairs are checked whole before any is applied: a field number
  // outside 1..10, or a pair that runs past the message, refuses them all.
  const int pairs = command.Fields[kN2kCommandPairs];
  const uint8_t* parameters = command.Fields + kN2kCommandParameters;
  const int available = command.ParameterBytes;
  bool valid = true;
  // Each pair is a field number followed by its value bytes. With 3, 5, 1, a, b, c there are six
  // bytes: the first pair ends at 2, the second needs 1 + 3 more and ends at 6, which just fits.
  for (int i = 0, at = 0; i < pairs && valid; ++i) {
    // At the end of the bytes the number becomes 0, which fails the range test, so nothing past
    // the parameters is read.
    const int field = at < available ? parameters[at] : 0;
    valid =
        field >= kNameFieldFirst && field <= kNameFieldLast && at + 1 + ValueBytesOfField(field) <= available;
    at += 1 + ValueBytesOfField(field);
  }
  if (!valid) {
    groupReply_.Fields[kN2kAcknowledgePgnError] = kAckNotSupported;
    groupReply_.Fields[kN2kAcknowledgeCount] = kAckNoParameters;
    SendGroupFunctionReply(0);
    return;
  }

  N2kNameFields name = N2kSplitName(ownSource_.Name);
  bool changed = false;
  uint8_t* codes = groupReply_.Fields + kN2kAcknowledgeCodes;
  for (int i = 0, at = 0; i < pairs; ++i) {
    const int field = parameters[at];
    const uint8_t value = parameters[at + 1];
    uint8_t code = 0;
    switch (field) {
      // The masks hold a value to its field's width: 0x0D for field 3 becomes 5.
      case 3: name.InstanceLower = value & 0x07; break;
      case 4: name.InstanceUpper = value & 0x1F; break;
      case 8: name.SystemInstance = value & 0x0F; break;
      // A valid field that cannot be changed is refused by its own code; the other pairs of the
      // command still take effect.
      default: code = kAckNotSupported; break;
    }
    changed = changed || code == 0;
    // Two codes share a byte, the first pair in the low half: codes 0 and 4 give 0x40.
    codes[i / 2] = i % 2 == 0 ? code : static_cast<uint8_t>(codes[i / 2] | code << 4);
    at += 1 + ValueBytesOfField(field);
  }
  // An odd count leaves the last high half unused and fills it with ones: codes 0, 4, 0 become
  // 0x40, 0xF0, and (3 + 1) / 2 gives the two bytes.
  if (pairs % 2 != 0) codes[pairs / 2] |= 0xF0;
  groupReply_.Fields[kN2kAcknowledgeCount] = static_cast<uint8_t>(pairs);
  groupReply_.ParameterBytes = static_cast<uint8_t>((pairs + 1) / 2);
  if (changed) {
    uint8_t bytes[8];
    N2kJoinName(name, bytes);
    N2kSetDeviceName(0, 0, bytes);
  }
  SendGroupFunctionReply(0);
}

void tVekt2k::On65293(N2kMsg* message) {
  // Makers share the proprietary numbers, so the same PGN from another maker may carry different
  // fields and must not be parsed as this one.
  if (N2kManufacturerCode(message) != kCommandMaker) return;
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr || message->Device == nullptr) return;
  const tVekt2kName sender = SenderName(*message);
  if (node->deviceList_->Find(sender) == nullptr) return;
  N2kPgn65293 fields;
  N2kParsePgn65293(message, &fields);
  Notify(kSignal65293, sender, &fields, sizeof fields);
}

void tVekt2k::OnDepth(N2kMsg* message) {
  tVekt2k* node = GetNmea2000Node();
  if (node == nullptr || message->Device == nullptr) return;
  const tVekt2kName sender = SenderName(*message);
  if (node->deviceList_->Find(sender) == nullptr) return;
  N2kWaterDepth depth;
  N2kParsePgn128267(message, &depth);
  Notify(kSignalDepth, sender, &depth, sizeof depth);
}

// Sends.

void tVekt2k::SendIfPending(uint8_t& destination, uint32_t pgn) {
  // The lock spans the test, the send and the reset, so a page cannot fill the buffer in between
  // and lose its command. The reset happens whatever the stack returns: one fill means at most one
  // send. As the global address stands for nothing pending, these buffers cannot broadcast.
  LockNmea2000Host();
  if (destination != kN2kGlobal) {
    N2kTransmitRegistered(0, 0, pgn, 0);
    destination = kN2kGlobal;
  }
  UnlockNmea2000Host();
}

// Each buffer's destination byte: 255 when nothing is pending.
void tVekt2k::SendCommand65293() { SendIfPending(command65293_[0], kPgn65293); }
void tVekt2k::SendCommand65287() { SendIfPending(command65287_[4], kPgn65287); }
void tVekt2k::SendCommand65290() { SendIfPending(command65290_[1], kPgn65290); }
void tVekt2k::Send130828() { SendIfPending(record130828_.Target, kPgn130828); }

void tVekt2k::SendGroupFunctionReply(int32_t source) {
  if (source != 0) return;
  LockNmea2000Host();
  // A non-zero Pgn marks the reply as pending; clearing it keeps a second call from sending the
  // same answer again.
  if (groupReply_.Pgn != 0) {
    N2kTransmitRegistered(0, 0, kPgnGroupFunction, 0);
    groupReply_.Pgn = 0;
  }
  UnlockNmea2000Host();
}

// NAME changes.

void tVekt2k::ProcessOwnNameChanges() {
  LockNmea2000Host();
  // A reference, so that each flag cleared below is cleared in ownSource_ itself and its change is
  // not stored again by the next call.
  uint8_t& flags = ownSource_.ChangeFlags;
  if (flags == 0) {
    UnlockNmea2000Host();
    return;
  }
  const N2kNameFields name = N2kSplitName(ownSource_.Name);
  tVekt2kSourceSettings& own = settings_.Sources[0];
  bool nameChanged = false;
  if (flags & kN2kChangedAddress) {
    // An address change alone is only stored; the own list entry is rebuilt further down for NAME
    // changes.
    own.PreferredAddress = GetOwnAddress(0);
    flags &= static_cast<uint8_t>(~kN2kChangedAddress);
  }
  if (flags & (kN2kChangedInstanceLower | kN2kChangedInstanceUpper)) {
    // The lower part fills bits 0 to 2 and the upper part the bits above: lower 5 and upper 2 give
    // 5 + 16 = 21.
    own.DeviceInstance = static_cast<uint8_t>(name.InstanceLower | name.InstanceUpper << 3);
    flags &= static_cast<uint8_t>(~(kN2kChangedInstanceLower | kN2kChangedInstanceUpper));
    nameChanged = true;
  }
  if (flags & kN2kChangedSystemInstance) {
    own.SystemInstance = name.SystemInstance & 0x0F;
    flags &= static_cast<uint8_t>(~kN2kChangedSystemInstance);
    nameChanged = true;
  }
  // The unique number is not copied into the settings; its change only makes the own entry be
  // rebuilt.
  if (flags & kN2kChangedUniqueNumber) {
    flags &= static_cast<uint8_t>(~kN2kChangedUniqueNumber);
    nameChanged = true;
  }
  SaveSettings();
  if (nameChanged) {
    const tVekt2kName now = tVekt2kName::Of(GetOwnName(0));
    // Written before the list takes productInfo_, so that the rebuilt entry gets the serial code
    // written here.
    WriteSerialCode(brand_, static_cast<int32_t>(serialNumber_), productInfo_.SerialCode);
    deviceList_->ReplaceOwnNode(now, GetOwnAddress(0), productInfo_);
    EnterDataSource(now, GetOwnAddress(0), true);
  }
  UnlockNmea2000Host();
}
