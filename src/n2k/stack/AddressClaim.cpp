// The address claim of the unit's sources: each claims its preferred
// address with its NAME, defends it against lower NAMEs' claims by moving
// on, follows requests, commanded addresses and NAME changes, and ends at
// 254 when every address was lost.

#include <cstring>

#include "n2k/stack/N2kStack.h"

namespace {

enum : uint8_t {
  kStart = 0,
  kWaiting = 1,
  kClaiming = 2,
  kClaimSent = 3,
  kLost = 4,
  kClaimed = 5,
  kCannotClaimWaiting = 6,
  kAnnouncingCannotClaim = 7,
  kCannotClaim = 8,
  kDefending = 9,
};

// Ticks a sent claim waits for contention before the address counts as ours.
constexpr uint8_t kClaimTicks = 11;

}  // namespace

uint8_t tN2kStack::RandomDelay(tSource& source) {
  source.Random = source.Random * 1103515245u + 12345u;
  return static_cast<uint8_t>((((source.Random >> 16) & 0xFF) * 6) / 256);
}

bool tN2kStack::WinsAgainst(const tSource& source, const uint8_t name[8]) const {
  for (int i = 7; i >= 0; --i)
    if (source.Name[i] != name[i]) return source.Name[i] < name[i];
  return false;
}

bool tN2kStack::SendClaim(uint8_t source) {
  // Echoed, so that the unit's other source sees it; the sender knows its
  // own NAME and ignores the echo.
  return WriteFrom(source, 6, N2kPgnTo(kPgnAddressClaim, kN2kGlobal), sources_[source].Name, 8, 1) == kCanOk;
}

void tN2kStack::DiscardQueuedFrom(uint8_t source) {
  tQueue kept;
  while (N2kMsg* message = transmit_.Pop()) {
    if (message->SourceIndex == source)
      ReleaseBuffer(message);
    else
      kept.Append(message);
  }
  transmit_ = kept;
}

bool tN2kStack::ClaimSettled(uint8_t claimState) {
  return claimState == kClaimed || claimState == kCannotClaim;
}

void tN2kStack::ClaimStep(uint8_t address, uint8_t index, uint8_t port, const CanFrame* frame,
                          uint8_t request) {
  tN2kStackEntry entry(*this);
  if (port != 0 || index > 1 || !(sources_[index].Flags & kSourceActive)) return;
  tSource& source = sources_[index];
  if (address < kN2kGlobal) {
    source.Flags |= kSourceClaiming;
    source.Address = source.FirstAddress = address;
    source.ClaimState = kClaiming;
  } else if (frame != nullptr || request) {
    // A claim heard or a request is an event for the states that wait for
    // one; the others ignore it and act only at the port service's step.
    // Acting on every frame heard would answer each claim of a storm with
    // one of its own.
    const uint8_t state = source.ClaimState;
    const bool heard = frame != nullptr && (state == kClaimSent || state == kClaimed);
    const bool asked = frame == nullptr && (state == kClaimed || state == kCannotClaim);
    if (!heard && !asked) return;
  }
  switch (source.ClaimState) {
    case kStart:
      source.Timer = RandomDelay(source);
      source.ClaimState = kWaiting;
      break;
    case kWaiting:
      if (source.Timer == 0) source.ClaimState = kClaiming;
      break;
    case kClaiming:
      if (SendClaim(index)) {
        source.Timer = kClaimTicks;
        source.ClaimState = kClaimSent;
      } else {
        source.Timer = RandomDelay(source);
        source.ClaimState = kWaiting;
      }
      break;
    case kClaimSent:
      if (frame != nullptr) {
        source.ClaimState = WinsAgainst(source, frame->Data) ? kClaiming : kLost;
      } else if (source.Timer == 0) {
        source.Flags &= ~kSourceClaiming;
        source.ClaimState = kClaimed;
        if (source.Descriptor != nullptr && source.Address != source.Descriptor->Address) {
          source.Descriptor->Address = source.Address;
          source.Descriptor->ChangeFlags |= kN2kChangedAddress;
        }
        source.FirstAddress = source.Address;
      }
      break;
    case kLost:
      DiscardQueuedFrom(index);
      source.Address = source.Address >= kN2kLastAddress ? 0 : source.Address + 1;
      if (source.Address == source.FirstAddress) source.Address = kN2kCannotClaim;
      if (source.Address == kN2kCannotClaim) {
        source.Timer = RandomDelay(source);
        source.Flags &= ~kSourceClaiming;
        source.ClaimState = kCannotClaimWaiting;
      } else {
        source.ClaimState = kClaiming;
      }
      break;
    case kClaimed:
      if (frame != nullptr) {
        if (WinsAgainst(source, frame->Data)) {
          source.ClaimState = kDefending;
        } else {
          source.Flags |= kSourceClaiming;
          source.ClaimState = kLost;
        }
      } else if (request) {
        source.ClaimState = kDefending;
      }
      break;
    case kCannotClaimWaiting:
      if (source.Timer == 0) source.ClaimState = kAnnouncingCannotClaim;
      break;
    case kAnnouncingCannotClaim:
      if (SendClaim(index)) {
        source.ClaimState = kCannotClaim;
      } else {
        source.Timer = RandomDelay(source);
        source.ClaimState = kCannotClaimWaiting;
      }
      break;
    case kCannotClaim:
      if (request) source.ClaimState = kCannotClaimWaiting;
      break;
    case kDefending:
      if (SendClaim(index)) {
        source.ClaimState = kClaimed;
      } else {
        source.Flags |= kSourceClaiming;
        source.Timer = RandomDelay(source);
        source.ClaimState = kWaiting;
      }
      break;
    default: break;
  }
}

void tN2kStack::ActivateSource(uint8_t port, uint8_t index, bool on) {
  tN2kStackEntry entry(*this);
  if (port != 0 || index > 1) return;
  tSource& source = sources_[index];
  if (!on) {
    source.Flags &= ~kSourceActive;
    return;
  }
  if ((source.Flags & kSourceOpen) && !(source.Flags & kSourceActive)) {
    source.Flags |= kSourceActive | kSourceClaiming;
    source.ClaimState = kStart;
  }
}

void tN2kStack::ResendAddressClaim(uint8_t port, uint8_t index) {
  ClaimStep(kN2kGlobal, index, port, nullptr, 1);
}

int16_t tN2kStack::SetDeviceName(uint8_t port, uint8_t index, const uint8_t name[8]) {
  tN2kStackEntry entry(*this);
  if (!initialised_ || name == nullptr) return kN2kBadArgument;
  if (port != 0 || index > 1 || !(sources_[index].Flags & kSourceActive)) return kN2kOk;
  tSource& source = sources_[index];
  const N2kNameFields before = N2kSplitName(source.Name);
  const N2kNameFields after = N2kSplitName(name);
  N2kSourceDescriptor* descriptor = source.Descriptor;
  uint8_t changes = 0;
  if (before.UniqueNumber != after.UniqueNumber) changes |= kN2kChangedUniqueNumber;
  if (before.InstanceLower != after.InstanceLower) changes |= kN2kChangedInstanceLower;
  if (before.InstanceUpper != after.InstanceUpper) changes |= kN2kChangedInstanceUpper;
  if (before.SystemInstance != after.SystemInstance) changes |= kN2kChangedSystemInstance;
  std::memcpy(source.Name, name, 8);
  if (descriptor == nullptr) return kN2kOk;
  descriptor->ChangeFlags |= changes;
  std::memcpy(descriptor->Name, name, 8);
  // Flags the owner has not cleared yet count too: the NAME is announced.
  if (descriptor->ChangeFlags != 0) ClaimStep(kN2kGlobal, index, port, nullptr, 1);
  return kN2kOk;
}

void tN2kStack::ActOnCommandedAddress(const N2kMsg& message) {
  if (N2kPgnOfField(message.Pgn) != kPgnCommandedAddress || message.Length != 9) return;
  const uint8_t address = message.Data[8];
  if (address > kN2kLastAddress) return;
  for (uint8_t i = 0; i < 2; ++i)
    if ((sources_[i].Flags & kSourceActive) && std::memcmp(sources_[i].Name, message.Data, 8) == 0)
      ClaimStep(address, i, 0, nullptr, 0);
}
