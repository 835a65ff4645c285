#pragma once
// The records the NMEA 2000 stack shares with the code above it: the
// message buffer, the receive handler record, the source descriptor, the
// product information record, the identifier layout and the result codes.
//
// The application owns the records it hands to the stack (handler records,
// source descriptors, product information) and keeps them in place for the
// life of the stack; the stack writes into the descriptors.

#include <cstddef>
#include <cstdint>

struct N2kMsg;

// Result codes of the stack (16-bit, returned sign-extended).
enum : int16_t {
  kN2kOk = 0,
  kN2kNotInitialised = -64,
  kN2kNoBuffer = -65,
  kN2kBadArgument = -66,
  kN2kBadOpenPort = -67,
  kN2kBadPort = -68,
  kN2kNothingReceived = -70,
  kN2kBadSource = -71,
  kN2kTransferUnderWay = -250,  // a multi-packet send's result word while it runs
  kN2kTransferFailed = -253,    // a multi-packet send failed or was aborted
  kN2kNoAddress = -254,
  kN2kClaiming = -255,
};

// Buffer kinds and their data sizes.
enum : uint8_t {
  kN2kSingleFrame = 1,
  kN2kFastPacket = 2,
  kN2kMultiPacket = 3,
};
inline constexpr size_t kN2kSingleFrameSize = 8;
inline constexpr size_t kN2kFastPacketSize = 223;
inline constexpr size_t kN2kMultiPacketSize = 500;

// Addresses with a meaning of their own.
inline constexpr uint8_t kN2kLastAddress = 251;  // the highest address a device may claim
inline constexpr uint8_t kN2kCannotClaim = 254;  // null address of a device without one
inline constexpr uint8_t kN2kGlobal = 255;       // every device; also "claim in progress"
inline constexpr uint8_t kN2kNoSource = 255;     // source index: none, or a broadcast reception

// PGNs the stack handles itself.
inline constexpr uint32_t kPgnIsoAcknowledgement = 59392;
inline constexpr uint32_t kPgnIsoRequest = 59904;
inline constexpr uint32_t kPgnTransportData = 60160;
inline constexpr uint32_t kPgnTransportConnection = 60416;
inline constexpr uint32_t kPgnAddressClaim = 60928;
inline constexpr uint32_t kPgnCommandedAddress = 65240;
inline constexpr uint32_t kPgnGroupFunction = 126208;

// A message buffer from one of the stack's pools.
struct N2kMsg {
  uint8_t Priority = 0;
  // The 17-bit PGN field; a PDU1 PGN carries the destination in its low byte.
  uint32_t Pgn = 0;
  // Received: the sender's address; multi-packet sends: the peer's address.
  uint8_t Source = 0;
  // Received: the sender's NAME in the address table, or null.
  const uint8_t* Device = nullptr;
  // Sends: the unit's sending source; transport receptions: the source it
  // was addressed to (255 = broadcast).
  uint8_t SourceIndex = 0;
  uint16_t Length = 0;
  uint8_t* Data = nullptr;
  // Received: the receive handlers still to call.
  struct N2kReceiveHandler* Handlers = nullptr;
  uint8_t Port = 0;
  uint8_t Kind = 0;
  N2kMsg* Next = nullptr;
  // Fast packet: the sequence counter (0..3 received; 0..7 sent), the length
  // the first frame announced, and the bytes sent so far.
  uint8_t Sequence = 0;
  uint8_t ExpectedLength = 0;
  uint8_t Sent = 0;
  // Fast packet and multi-packet: ticks until the next action or time-out.
  uint16_t Timer = 0;
  // Multi-packet: where a send reports its outcome, the transfer state, the
  // data packets sent or received, and the packets the last clear to send
  // still allows.
  int16_t* Result = nullptr;
  uint8_t State = 0;
  uint8_t PacketCounter = 0;
  uint8_t Window = 0;
};

// A receive handler, owned by the registering code and linked by the stack.
struct N2kReceiveHandler {
  uint8_t SourceIndex = 0;  // 0 or 1: called while that source is open and active
  void (*Callback)(N2kMsg* message) = nullptr;
  uint32_t Word = 0;  // the owner's; the stack never reads it
  N2kReceiveHandler* Next = nullptr;
};

// The 12-byte record the application passes when it opens a source.
struct N2kSourceDescriptor {
  uint8_t ChangeFlags = 0;  // set by the stack: see kN2kChanged*
  uint8_t Port = 0;
  uint8_t SourceIndex = 0;
  uint8_t Address = 0;  // preferred address; the stack writes the claimed one back
  uint8_t Name[8] = {};
};
static_assert(sizeof(N2kSourceDescriptor) == 12);

enum : uint8_t {
  kN2kChangedAddress = 0x02,
  kN2kChangedUniqueNumber = 0x04,
  kN2kChangedInstanceLower = 0x08,
  kN2kChangedInstanceUpper = 0x10,
  kN2kChangedSystemInstance = 0x20,
};

// Product information, the byte layout of PGN 126996 (134 bytes).
struct N2kProductInfo {
  uint16_t Version = 0;
  uint16_t ProductCode = 0;
  char ModelId[32] = {};
  char SoftwareVersion[32] = {};
  char ModelVersion[32] = {};
  char SerialCode[32] = {};
  uint8_t CertificationLevel = 0;
  uint8_t LoadEquivalency = 0;
};
static_assert(sizeof(N2kProductInfo) == 134);

// The 29-bit identifier: priority in bits 26..28, the PGN field in 8..24,
// the source address in 0..7.
inline constexpr uint32_t N2kPgnField(uint32_t identifier) { return (identifier >> 8) & 0x1FFFF; }
inline constexpr uint8_t N2kIdentifierSource(uint32_t identifier) { return identifier & 0xFF; }
inline constexpr uint8_t N2kIdentifierPriority(uint32_t identifier) { return (identifier >> 26) & 7; }
// PDU1 (the low byte is a destination) when the PDU format is below 240.
inline constexpr bool N2kIsPdu1(uint32_t pgnField) { return ((pgnField >> 8) & 0xFF) < 240; }
inline constexpr uint8_t N2kDestination(uint32_t pgnField) {
  return N2kIsPdu1(pgnField) ? pgnField & 0xFF : kN2kGlobal;
}
inline constexpr uint32_t N2kPgnOfField(uint32_t pgnField) {
  return N2kIsPdu1(pgnField) ? pgnField & 0x1FF00 : pgnField & 0x1FFFF;
}
inline constexpr uint32_t N2kMakeIdentifier(uint8_t priority, uint32_t pgnField, uint8_t source) {
  return (static_cast<uint32_t>(priority & 7) << 26) | ((pgnField & 0x1FFFF) << 8) | source;
}
// The PGN field of a PGN sent to a destination (PDU2 PGNs ignore it).
inline constexpr uint32_t N2kPgnTo(uint32_t pgn, uint8_t destination) {
  return N2kIsPdu1(pgn) ? (pgn & 0x1FF00) | destination : pgn;
}

// NAME fields (64 bits, least significant byte first).
struct N2kNameFields {
  uint32_t UniqueNumber;      // bits 0..20
  uint16_t ManufacturerCode;  // 21..31
  uint8_t InstanceLower;      // 32..34
  uint8_t InstanceUpper;      // 35..39
  uint8_t Function;           // 40..47
  uint8_t DeviceClass;        // 49..55
  uint8_t SystemInstance;     // 56..59
  uint8_t IndustryGroup;      // 60..62
  uint8_t SelfConfigurable;   // 63
};
uint64_t N2kNameValue(const uint8_t name[8]);
void N2kNameBytes(uint64_t value, uint8_t name[8]);
N2kNameFields N2kSplitName(const uint8_t name[8]);
void N2kJoinName(const N2kNameFields& fields, uint8_t name[8]);
