// Fast packets: messages of up to 223 bytes in up to 32 frames of one PGN
// from one sender; byte 0 of each frame holds a sequence counter (bits
// 5..7) and the frame counter (bits 0..4), the first frame also the length.
//
// The pool is shared with the unit's own fast packets. Other devices'
// messages may hold all but kFastPacketSendReserve buffers, and one device
// at most kAssembliesPerSender of them; past that the assembly heard from
// longest ago gives way to a new one. Senders that open messages and never
// finish them (a first frame now and again, restarting the same message)
// would otherwise keep every buffer for ever and silence the unit's replies.

#include <cstring>

#include "n2k/stack/N2kStack.h"

namespace {

// An assembly waits this many ticks for its next frame.
constexpr uint16_t kAssemblyTicks = 31;

uint32_t AssemblyKey(const N2kMsg* message) { return message->Pgn * 256 + message->Source; }

// Appends up to count bytes while fewer than the announced length are held;
// never past the buffer.
void Append(N2kMsg* message, const uint8_t* bytes, int count) {
  const int wanted =
      message->ExpectedLength < kN2kFastPacketSize ? message->ExpectedLength : kN2kFastPacketSize;
  const int room = wanted - message->Length;
  const int taken = count < room ? count : room;
  if (taken <= 0) return;
  std::memcpy(message->Data + message->Length, bytes, static_cast<size_t>(taken));
  message->Length = static_cast<uint16_t>(message->Length + taken);
}

}  // namespace

void tN2kStack::ReceiveFastPacket(const CanFrame& frame, int16_t index) {
  const uint32_t field = N2kPgnField(frame.Identifier);
  const uint8_t sender = N2kIdentifierSource(frame.Identifier);
  // Bits 5 and 6 only: senders count 0..7, and 1 and 5 compare equal.
  const uint8_t sequence = (frame.Data[0] >> 5) & 3;
  const uint8_t counter = frame.Data[0] & 0x1F;
  N2kMsg* assembly = assemblies_;
  while (assembly != nullptr && !(assembly->Pgn == field && assembly->Source == sender))
    assembly = assembly->Next;

  if (assembly != nullptr && counter != 0 && assembly->Sequence == sequence) {
    if (counter != (assembly->Length - 6) / 7 + 1) {
      DiscardAssembly(assembly);
      return;
    }
    Append(assembly, frame.Data + 1, 7);
  } else if (counter == 0) {
    if (assembly == nullptr) {
      if (!TakeAssemblyBuffer(sender, &assembly)) return;
      assembly->Priority = N2kIdentifierPriority(frame.Identifier);
      assembly->Pgn = field;
      assembly->Source = sender;
      assembly->Handlers = HandlersOf(index);
      N2kMsg** link = &assemblies_;
      while (*link != nullptr && AssemblyKey(*link) <= AssemblyKey(assembly)) link = &(*link)->Next;
      assembly->Next = *link;
      *link = assembly;
    }
    assembly->Sequence = sequence;
    assembly->ExpectedLength = frame.Data[1];
    assembly->Length = 0;
    Append(assembly, frame.Data + 2, 6);
  } else {
    return;  // the middle of a message whose start was missed
  }

  if (assembly->Length < assembly->ExpectedLength) {
    assembly->Timer = kAssemblyTicks;
    HeardStamp(assembly) = ++assemblyFrames_;
    return;
  }
  Unlink(&assemblies_, assembly);
  CheckNameRequest(*assembly, kN2kNoSource);
  received_.Append(assembly);
}

int tN2kStack::FreeFastBuffersUpTo(int limit) const {
  int free = 0;
  for (const N2kMsg* message = fastFree_; message != nullptr && free < limit; message = message->Next) ++free;
  return free;
}

N2kMsg* tN2kStack::StalestAssembly(int sender) const {
  N2kMsg* stalest = nullptr;
  uint32_t stalestAge = 0;
  for (N2kMsg* assembly = assemblies_; assembly != nullptr; assembly = assembly->Next) {
    if (sender >= 0 && assembly->Source != sender) continue;
    // Ages, not stamps, compare: the frame count may wrap.
    const uint32_t age = assemblyFrames_ - assemblyHeard_[assembly - fastHeaders_];
    if (stalest == nullptr || age > stalestAge) {
      stalest = assembly;
      stalestAge = age;
    }
  }
  return stalest;
}

void tN2kStack::DiscardAssembly(N2kMsg* assembly) {
  Unlink(&assemblies_, assembly);
  ReleaseBuffer(assembly);
  ++fastPacketErrors_;
}

bool tN2kStack::TakeAssemblyBuffer(uint8_t sender, N2kMsg** assembly) {
  int open = 0;
  for (const N2kMsg* held = assemblies_; held != nullptr; held = held->Next)
    if (held->Source == sender) ++open;
  if (open >= kAssembliesPerSender) DiscardAssembly(StalestAssembly(sender));
  const int free = FreeFastBuffersUpTo(kFastPacketSendReserve + 1);
  // Below the reserve the unit's own messages hold the rest: nothing for
  // receptions. At it, an open assembly gives its buffer to the new one
  // (complete messages waiting for the dispatch keep theirs).
  if (free < kFastPacketSendReserve) return false;
  if (free == kFastPacketSendReserve) {
    N2kMsg* stalest = StalestAssembly(-1);
    if (stalest == nullptr) return false;
    DiscardAssembly(stalest);
  }
  return TakeBuffer(kN2kFastPacket, assembly) == kN2kOk;
}

void tN2kStack::ExpireAssemblies() {
  N2kMsg** link = &assemblies_;
  while (N2kMsg* assembly = *link) {
    if (assembly->Timer != 0) {
      link = &assembly->Next;
      continue;
    }
    *link = assembly->Next;
    ReleaseBuffer(assembly);
    ++fastPacketErrors_;
  }
}

int16_t tN2kStack::QueueFastPacket(N2kMsg** message, uint8_t* sequenceCounter) {
  tN2kStackEntry entry(*this);
  if (message == nullptr || *message == nullptr) return kN2kBadArgument;
  N2kMsg* queued = *message;
  *message = nullptr;
  const uint8_t source = queued->SourceIndex;
  int16_t result = kN2kOk;
  if (queued->Kind != kN2kFastPacket || sequenceCounter == nullptr || queued->Length > kN2kFastPacketSize ||
      source > 1 || !(sources_[source].Flags & kSourceActive))
    result = kN2kBadArgument;
  else if (sources_[source].Flags & kSourceClaiming)
    result = kN2kClaiming;
  else if (sources_[source].Address == kN2kCannotClaim)
    result = kN2kNoAddress;
  if (result != kN2kOk) {
    ReleaseBuffer(queued);
    return result;
  }
  queued->Sequence = *sequenceCounter & 7;
  *sequenceCounter = (*sequenceCounter + 1) & 7;
  queued->Sent = 0;
  queued->PacketCounter = 0;  // frames sent
  transmit_.Append(queued);
  return kN2kOk;
}

CanStatus tN2kStack::SendFastPacket(N2kMsg* message) {
  if (!HasAddress(message->SourceIndex)) return kCanNoSocket;
  const int frames = message->Length <= 6 ? 1 : 1 + (message->Length - 6 + 6) / 7;
  while (message->PacketCounter < frames) {
    const int n = message->PacketCounter;
    uint8_t data[8];
    std::memset(data, 0xFF, sizeof data);
    data[0] = static_cast<uint8_t>(message->Sequence * 32 + n);
    int offset = 0;
    int count = 0;
    if (n == 0) {
      data[1] = static_cast<uint8_t>(message->Length);
      count = message->Length < 6 ? message->Length : 6;
      std::memcpy(data + 2, message->Data, static_cast<size_t>(count));
    } else {
      offset = 6 + (n - 1) * 7;
      count = message->Length - offset < 7 ? message->Length - offset : 7;
      std::memcpy(data + 1, message->Data + offset, static_cast<size_t>(count));
    }
    const CanStatus result = WriteFrom(message->SourceIndex, message->Priority, message->Pgn, data, 8);
    if (result != kCanOk) return result;  // resumes with this frame next time
    ++message->PacketCounter;
    message->Sent = static_cast<uint8_t>(offset + count);
  }
  return kCanOk;
}
