// The group function (PGN 126208): the builder and the parser of the
// application's records, and the stack's own answers: requests about the
// product information, the PGN lists and the NAME, and the refusal of
// group functions nobody here takes.

#include "n2k/stack/GroupFunction.h"

#include <cstring>
#include <iterator>

#include "n2k/stack/N2kStack.h"
#include "n2k/stack/Payload.h"

namespace {

// The message's bytes before the parameters, the record's in Fields, and
// the most parameter bytes sent, by function.
struct tGroupLayout {
  uint8_t Function;
  // For a request 11: the function, three bytes of PGN, four of interval, two of offset and the
  // pair count. The other two functions have one byte and a count after the PGN, which makes 6.
  uint8_t MessageHeader;
  // The byte just before this offset in Fields is the count; the parser relies on that when it
  // clears the count of a short message.
  uint8_t RecordHeader;
  uint8_t Limit;
};
constexpr tGroupLayout kGroupLayouts[] = {
    {kN2kGroupRequest, 11, kN2kRequestParameters, kN2kGroupRequestParameters},
    {kN2kGroupCommand, 6, kN2kCommandParameters, kN2kGroupParameters},
    {kN2kGroupAcknowledge, 6, kN2kAcknowledgeCodes, kN2kGroupParameters},
};

// Null means a function without parameters in the record; both the builder and the parser stop
// early on it.
const tGroupLayout* LayoutOf(uint8_t function) {
  for (const tGroupLayout& layout : kGroupLayouts)
    if (layout.Function == function) return &layout;
  return nullptr;
}

// Byte 4 of an acknowledgement whose request asked for a new interval, and
// of a refusal (no handler: access denied for the PGN and the interval).
constexpr uint8_t kIntervalNotAccepted = 0x30;
// Code 4 in each half: bits 0..3 are for the PGN, bits 4..7 for the interval, as the builder packs
// them too.
constexpr uint8_t kRefusal = 0x44;

// What a field of a request the stack answers is compared with.
enum class eAgainst : uint8_t {
  Nothing,  // not compared: code 1
  Version,
  ProductCode,
  CertificationLevel,
  LoadEquivalency,
  ListKind,
  ManufacturerCode,
  InstanceLower,
  InstanceUpper,
  DeviceFunction,
  DeviceClass,
  SystemInstance,
  IndustryGroup,
};

struct tRequestField {
  uint8_t Field;
  // The width moves the reader on to the next pair, so it must be right even for a field that is
  // not compared; a wrong one would misread all pairs after it.
  uint8_t Bytes;
  eAgainst Against;
  // Applied to the received value only, so that unused upper bits do not matter: 0xFF41 under
  // 0x7FF gives 0x741, which is 1857.
  uint32_t Mask;  // the bits of the value compared
};

constexpr tRequestField kProductInfoFields[] = {
    {1, 2, eAgainst::Version, 0xFFFF},
    {2, 2, eAgainst::ProductCode, 0xFFFF},
    {3, 32, eAgainst::Nothing, 0},
    {4, 32, eAgainst::Nothing, 0},
    {5, 32, eAgainst::Nothing, 0},
    {6, 32, eAgainst::Nothing, 0},
    {7, 1, eAgainst::CertificationLevel, 0xFF},
    {8, 1, eAgainst::LoadEquivalency, 0xFF},
};
constexpr tRequestField kPgnListFields[] = {
    {1, 1, eAgainst::ListKind, 0xFF},
};
constexpr tRequestField kNameFields[] = {
    {1, 3, eAgainst::Nothing, 0},           {2, 2, eAgainst::ManufacturerCode, 0x7FF},
    {3, 1, eAgainst::InstanceLower, 0x07},  {4, 1, eAgainst::InstanceUpper, 0x1F},
    {5, 1, eAgainst::DeviceFunction, 0xFF}, {6, 1, eAgainst::Nothing, 0},
    {7, 1, eAgainst::DeviceClass, 0x7F},    {8, 1, eAgainst::SystemInstance, 0x0F},
    {9, 1, eAgainst::IndustryGroup, 0x07},
};

// The requests the stack answers itself, and their fields; any field not
// listed takes one byte and gives code 1.
struct tAnsweredRequest {
  uint32_t Pgn;
  const tRequestField* Fields;
  size_t Count;
};
constexpr tAnsweredRequest kAnsweredRequests[] = {
    {kPgnProductInformation, kProductInfoFields, std::size(kProductInfoFields)},
    {kPgnPgnList, kPgnListFields, std::size(kPgnListFields)},
    {kPgnAddressClaim, kNameFields, std::size(kNameFields)},
};

// Gives null for anything but a request about one of the PGNs above, so callers can use it as the
// test whether the stack answers the message itself.
const tAnsweredRequest* AnsweredRequestAbout(const tN2kPayload& data) {
  if (data.Byte(0) != kN2kGroupRequest || !data.Has(1, 3)) return nullptr;
  const uint32_t pgn = N2kPgnOfField(data.U24(1));
  for (const tAnsweredRequest& request : kAnsweredRequests)
    if (request.Pgn == pgn) return &request;
  return nullptr;
}

const tRequestField* FieldOf(const tAnsweredRequest& request, uint8_t field) {
  for (size_t i = 0; i < request.Count; ++i)
    if (request.Fields[i].Field == field) return &request.Fields[i];
  return nullptr;
}

// The parameter code of one pair; a list kind asked for is noted.
uint8_t Compare(const tRequestField* row, uint32_t value, const N2kNameFields& name,
                const N2kProductInfo* product, uint8_t& listKind) {
  if (row == nullptr || row->Against == eAgainst::Nothing) return kN2kParameterNotSupported;
  if (row->Against == eAgainst::ListKind) {
    // An unknown kind leaves listKind as the caller set it; the code returned makes the request
    // fail, so no list is sent.
    if (value > 1) return kN2kParameterDiffers;
    listKind = static_cast<uint8_t>(value);
    return kN2kParameterMatched;
  }
  uint32_t expected = 0;
  switch (row->Against) {
    case eAgainst::ManufacturerCode: expected = name.ManufacturerCode; break;
    case eAgainst::InstanceLower: expected = name.InstanceLower; break;
    case eAgainst::InstanceUpper: expected = name.InstanceUpper; break;
    case eAgainst::DeviceFunction: expected = name.Function; break;
    case eAgainst::DeviceClass: expected = name.DeviceClass; break;
    case eAgainst::SystemInstance: expected = name.SystemInstance; break;
    case eAgainst::IndustryGroup: expected = name.IndustryGroup; break;
    default:
      // Without product information the remaining kinds cannot be compared, and the request fails
      // instead of matching zeros.
      if (product == nullptr) return kN2kParameterNotSupported;
      expected = row->Against == eAgainst::Version              ? product->Version
                 : row->Against == eAgainst::ProductCode        ? product->ProductCode
                 : row->Against == eAgainst::CertificationLevel ? product->CertificationLevel
                                                                : product->LoadEquivalency;
      break;
  }
  return (value & row->Mask) == expected ? kN2kParameterMatched : kN2kParameterDiffers;
}

// Writes the i-th 4-bit code of an acknowledgement (the bytes start 0xFF).
void PutCode(uint8_t* codes, int i, uint8_t code) {
  uint8_t& byte = codes[i / 2];
  byte = (i % 2 == 0) ? static_cast<uint8_t>((byte & 0xF0) | code)
                      : static_cast<uint8_t>((byte & 0x0F) | code << 4);
}

}  // namespace

// The registration's Data must point to an N2kGroupFunction, as the cast is not checked.
void N2kFillGroupFunction(N2kTransmitRegistration* registration, N2kMsg* message) {
  const auto* record = static_cast<const N2kGroupFunction*>(registration->Data);
  message->Priority = 3;
  message->Pgn = N2kPgnTo(kPgnGroupFunction, record->Destination);
  uint8_t* out = message->Data;
  out[0] = record->Function;
  N2kPutValue(out + 1, record->Pgn, 3);
  message->Length = 3;
  const tGroupLayout* layout = LayoutOf(record->Function);
  if (layout == nullptr) return;
  const size_t length = layout->MessageHeader + record->ParameterBytes;
  // Both limits are tested before anything is copied: the function's own and the room in this
  // message's buffer. A record that exceeds either leaves a message of length 0.
  if (record->ParameterBytes > layout->Limit || length > N2kCapacity(*message)) {
    message->Length = 0;
    return;
  }
  const uint8_t* fields = record->Fields;
  switch (record->Function) {
    case kN2kGroupRequest: std::memcpy(out + 4, fields, 7); break;
    case kN2kGroupCommand:
      // The priority has four bits; the reserved upper four are sent as ones.
      out[4] = static_cast<uint8_t>((fields[kN2kCommandPriority] & 0x0F) | 0xF0);
      out[5] = fields[kN2kCommandPairs];
      break;
    default:
      out[4] = static_cast<uint8_t>((fields[kN2kAcknowledgePgnError] & 0x0F) |
                                    (fields[kN2kAcknowledgeIntervalError] & 0x0F) << 4);
      out[5] = fields[kN2kAcknowledgeCount];
      break;
  }
  std::memcpy(out + layout->MessageHeader, fields + layout->RecordHeader, record->ParameterBytes);
  message->Length = static_cast<uint16_t>(length);
}

void N2kParseGroupFunction(const N2kMsg* message, N2kGroupFunction* record) {
  if (message == nullptr || record == nullptr) return;
  // Only Function, ParameterBytes and Pgn are set here; the other members keep what they held, so
  // the caller must look at Function first.
  if (message->Length > kN2kFastPacketSize) {
    record->Function = kN2kGroupTooLong;
    record->ParameterBytes = 4;
    record->Pgn = 0;
    return;
  }
  const tN2kPayload data(*message);
  record->Destination = N2kDestination(message->Pgn);
  record->Function = data.Byte(0);
  record->Spare = 0;
  record->ParameterBytes = 0;
  const tGroupLayout* layout = LayoutOf(record->Function);
  record->Pgn = layout != nullptr && data.Has(1, 3) ? data.U24(1) : 0;
  if (layout == nullptr) return;
  uint8_t* fields = record->Fields;
  switch (record->Function) {
    case kN2kGroupRequest:
      for (int i = 0; i < 7; ++i) fields[i] = data.Byte(4 + i);
      break;
    case kN2kGroupCommand:
      fields[kN2kCommandPriority] = data.Byte(4) & 0x0F;
      fields[kN2kCommandPairs] = data.Byte(5);
      break;
    default:
      fields[kN2kAcknowledgePgnError] = data.Byte(4) & 0x0F;
      fields[kN2kAcknowledgeIntervalError] = data.Byte(4) >> 4;
      fields[kN2kAcknowledgeCount] = data.Byte(5);
      break;
  }
  // Shorter than its header: no parameters, and no count that promises some.
  if (!data.Has(0, layout->MessageHeader)) {
    fields[layout->RecordHeader - 1] = 0;
    return;
  }
  // Everything after the header counts as parameters, whatever the count byte says. A fast packet
  // of 223 bytes leaves at most 217, which fits the byte.
  record->ParameterBytes = static_cast<uint8_t>(data.Length() - layout->MessageHeader);
  std::memcpy(fields + layout->RecordHeader, data.Data() + layout->MessageHeader, record->ParameterBytes);
}

// Takes over the reply: QueueFastPacket queues the buffer or releases it on an error, so the
// caller must not touch it afterwards. The result is not passed on, and a reply that cannot be
// queued is dropped.
void tN2kStack::QueueGroupReply(uint8_t source, uint8_t requester, N2kMsg* reply) {
  reply->Priority = 3;
  reply->Pgn = N2kPgnTo(kPgnGroupFunction, requester);
  reply->SourceIndex = source;
  // Always a fast packet: a request that came by the transport protocol
  // still holds the one multi-packet buffer while it is answered.
  uint8_t* counter = sources_[source].GroupFunctionCounter;
  QueueFastPacket(&reply, counter != nullptr ? counter : &sources_[source].SequenceCounter);
}

void tN2kStack::RefuseGroupFunction(const N2kMsg& message, uint8_t source) {
  N2kMsg* reply = nullptr;
  // The address is tested first, so no buffer is taken that would have to be given back.
  if (!HasAddress(source) || TakeBuffer(kN2kFastPacket, &reply) != kN2kOk) return;
  const tN2kPayload data(message);
  reply->Data[0] = kN2kGroupAcknowledge;
  for (int i = 1; i <= 3; ++i) reply->Data[i] = data.Byte(i);  // the PGN, echoed
  reply->Data[4] = kRefusal;
  reply->Data[5] = 255;
  reply->Length = 6;
  QueueGroupReply(source, message.Source, reply);
}

// Checks the request pair by pair, acknowledges it if it was addressed to this source, and sends
// the data asked for only when every pair matched; true means that last step was reached. With
// onlyWhenFailed a successful request gets no acknowledgement, since the data itself is the
// answer.
bool tN2kStack::AnswerGroupRequest(const N2kMsg& message, uint8_t source, bool onlyWhenFailed) {
  const tSource& s = sources_[source];
  if ((s.Flags & (kSourceOpen | kSourceActive)) != (kSourceOpen | kSourceActive)) return false;
  const tN2kPayload data(message);
  const tAnsweredRequest* request = AnsweredRequestAbout(data);
  const uint8_t destination = N2kDestination(message.Pgn);
  const bool addressed = destination != kN2kGlobal;
  // Byte 10 holds the pair count, so at least 11 bytes are needed. A global request passes without
  // an address test and is never acknowledged.
  if (request == nullptr || (addressed && !(HasAddress(source) && s.Address == destination)) ||
      data.Length() <= 10)
    return false;

  // The stack changes no intervals: the interval must be all ones and each offset byte 0xFF or 0.
  // An interval field of 1000 therefore fails the request even if all pairs match.
  bool failed = data.U32(4) != 0xFFFFFFFF || (data.Byte(8) != 0xFF && data.Byte(8) != 0) ||
                (data.Byte(9) != 0xFF && data.Byte(9) != 0);
  N2kMsg* ack = nullptr;
  // If no buffer is free, ack stays null and the request is still checked and answered, just
  // without an acknowledgement.
  if (addressed && TakeBuffer(kN2kFastPacket, &ack) == kN2kOk) {
    std::memset(ack->Data, 0xFF, kN2kFastPacketSize);
    ack->Data[0] = kN2kGroupAcknowledge;
    N2kPutValue(ack->Data + 1, request->Pgn, 3);
    // Set before the pairs are read, because failed also covers their mismatches later and this
    // byte reports the interval alone.
    ack->Data[4] = failed ? kIntervalNotAccepted : 0;
  }
  const uint8_t pairs = data.Byte(10);
  const N2kNameFields name = N2kSplitName(s.Name);
  uint8_t listKind = kBothLists;
  size_t at = 11;
  for (int i = 0; i < pairs; ++i) {
    // A pair that runs past the message's end fails the request.
    uint8_t code = kN2kParameterNotSupported;
    if (data.Has(at, 1)) {
      const tRequestField* row = FieldOf(*request, data.Byte(at));
      const size_t bytes = row != nullptr ? row->Bytes : 1;
      if (data.Has(at + 1, bytes)) {
        // The fields wider than four bytes are the 32-byte texts, which are not compared, so the 0
        // is never looked at.
        const uint32_t value = bytes <= 4 ? static_cast<uint32_t>(data.Value(at + 1, bytes)) : 0;
        code = Compare(row, value, name, s.Product, listKind);
        at += 1 + bytes;
      } else {
        // Moving to the end makes the remaining pairs fail as well: if the second of three is cut
        // off, the second and third both get code 1.
        at = data.Length();
      }
    }
    if (code != kN2kParameterMatched) failed = true;
    if (ack != nullptr) PutCode(ack->Data + 6, i, code);
  }
  if (ack != nullptr) {
    ack->Data[5] = pairs;
    // Two codes share a byte, rounded up: 3 pairs give 6 + 2 = 8 bytes, and the most, 255, give
    // 134, which a fast packet holds.
    ack->Length = static_cast<uint16_t>(6 + (pairs + 1) / 2);
    // The buffer must leave here one way or the other, queued or released, or the shared pool
    // would lose it.
    if (HasAddress(source) && (!onlyWhenFailed || failed))
      QueueGroupReply(source, message.Source, ack);
    else
      ReleaseBuffer(ack);
  }
  if (failed) return false;
  switch (request->Pgn) {
    case kPgnProductInformation: AnswerRequestFor(source, kPgnProductInformation); break;
    case kPgnPgnList: SendPgnLists(source, message.Source, listKind); break;
    // The NAME is the only PGN left of the three in kAnsweredRequests; a row added there needs a
    // case here, or it would be answered with a claim.
    default: ClaimStep(kN2kGlobal, source, 0, nullptr, 1); break;
  }
  return true;
}

// ReceiveFastPacket calls this as soon as a message is complete, before it is queued in received_.
// With kN2kNoSource both sources are tried, and AnswerGroupRequest turns away the one not
// addressed.
void tN2kStack::CheckNameRequest(const N2kMsg& message, uint8_t source) {
  if (N2kPgnOfField(message.Pgn) != kPgnGroupFunction) return;
  const tAnsweredRequest* request = AnsweredRequestAbout(tN2kPayload(message));
  if (request == nullptr || request->Pgn != kPgnAddressClaim) return;
  for (uint8_t s = 0; s < 2; ++s)
    if (source == kN2kNoSource || source == s) AnswerGroupRequest(message, s, true);
}

bool tN2kStack::HandleGroupFunction(const N2kMsg& message) {
  const tN2kPayload data(message);
  const tAnsweredRequest* request = AnsweredRequestAbout(data);
  const uint8_t destination = N2kDestination(message.Pgn);
  // The stack's own answers are no refusal: only what the application would
  // have to take is refused when it registered no handler.
  if (destination != kN2kGlobal && request == nullptr && data.Byte(0) != kN2kGroupAcknowledge) {
    const uint8_t source = SourceIndexOfAddress(0, destination);
    // A refusal does not count as handled: the function still returns false below.
    if (source != kN2kNoSource && !(sources_[source].Flags & kSourceGroupFunctionHandler))
      RefuseGroupFunction(message, source);
  }
  if (request == nullptr) return false;
  // A request about the NAME was answered when it was complete.
  if (request->Pgn != kPgnAddressClaim)
    for (uint8_t s = 0; s < 2; ++s) AnswerGroupRequest(message, s, false);
  // True says that the request was the stack's to answer, not that it succeeded.
  return true;
}
