#pragma once
// The group function (PGN 126208): requests, commands and acknowledgements
// about another PGN, with parameters named by field number. The record in
// which the application hands one to the builder (a transmit registration's
// fill callback) and gets one from the parser.
//
// Plain functions over the caller's records, on the stack's thread.

#include <cstddef>
#include <cstdint>

#include "n2k/stack/N2kTypes.h"

enum : uint8_t {
  kN2kGroupRequest = 0,
  kN2kGroupCommand = 1,
  kN2kGroupAcknowledge = 2,
  kN2kGroupTooLong = 255,  // parsed from a message longer than 223 bytes
};

// Limits of the parameter bytes the builder sends.
inline constexpr uint8_t kN2kGroupRequestParameters = 212;
inline constexpr uint8_t kN2kGroupParameters = 217;  // command and acknowledgement

struct N2kGroupFunction {
  // Build: where it goes; parse: the received message's destination byte.
  uint8_t Destination = kN2kGlobal;
  uint8_t ParameterBytes = 0;  // what follows the function's header in Fields
  uint8_t Function = 0;
  uint8_t Spare = 0;
  uint32_t Pgn = 0;
  // The function's header, then its parameters (offsets below).
  uint8_t Fields[220] = {};
  bool operator==(const N2kGroupFunction&) const = default;
};
static_assert(sizeof(N2kGroupFunction) == 228);
static_assert(offsetof(N2kGroupFunction, Fields) == 8);

// Offsets in Fields, by function.
enum : uint8_t {
  // Request: the message's bytes 4..10, then the pairs of field number and
  // value.
  kN2kRequestInterval = 0,  // 4 bytes; 0xFFFFFFFF leaves it unchanged
  kN2kRequestOffset = 4,    // 2 bytes; 0xFFFF leaves it unchanged
  kN2kRequestPairs = 6,
  kN2kRequestParameters = 7,
  // Command: the priority (low 4 bits), the number of pairs, the pairs.
  kN2kCommandPriority = 0,
  kN2kCommandPairs = 1,
  kN2kCommandParameters = 2,
  // Acknowledgement: the PGN's error code, the interval and priority error
  // code, the number of parameters, then one 4-bit code per parameter (the
  // first in the low half of a byte; an unused last half is 0xF).
  kN2kAcknowledgePgnError = 0,
  kN2kAcknowledgeIntervalError = 1,
  kN2kAcknowledgeCount = 2,
  kN2kAcknowledgeCodes = 3,
};

// Parameter error codes of the acknowledgement, as the stack uses them.
enum : uint8_t {
  kN2kParameterMatched = 0,
  kN2kParameterNotSupported = 1,
  kN2kParameterDiffers = 3,
};

// Builds PGN 126208 from the registration's record (Data). A parameter
// count above its function's limit leaves the message empty.
void N2kFillGroupFunction(N2kTransmitRegistration* registration, N2kMsg* message);
// Unpacks a received PGN 126208. A message shorter than its function's
// header carries no parameters.
void N2kParseGroupFunction(const N2kMsg* message, N2kGroupFunction* record);
