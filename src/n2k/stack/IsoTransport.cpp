// The ISO transport protocol: messages of up to 500 bytes in data packets
// of 7 bytes (PGN 60160), announced to everybody (broadcast announce) or
// sent to one peer under its flow control (request to send, clear to send,
// end-of-message acknowledgement) with connection management (PGN 60416).
// Every transfer uses the port's one multi-packet buffer.

#include <cstring>

#include "n2k/stack/N2kStack.h"

namespace {

// Control byte, the first data byte of a connection management frame; it decides how bytes 1 to 4
// are read, while bytes 5 to 7 hold the PGN.
enum : uint8_t {
  kRequestToSend = 16,
  kClearToSend = 17,
  kEndOfMessage = 19,
  kBroadcastAnnounce = 32,
  kAbort = 255,
};

// Transfer states.
enum : uint8_t {
  // A send begins in kNotStarted and then moves between kSending and the two waiting states. A
  // connection reception alternates between kClearToSendDue and kReceiving; a broadcast reception
  // stays in kReceiving.
  kNotStarted = 0,
  kSending = 1,
  kClearToSendDue = 2,
  kReceiving = 3,
  kWaitingForClearToSend = 4,
  kWaitingForAcknowledgement = 5,
};

// Ticks: between broadcast packets, between received packets, for a clear
// to send or an acknowledgement, and after a peer held the transfer.
constexpr uint16_t kBroadcastGapTicks = 3;
constexpr uint16_t kPacketTicks = 11;
constexpr uint16_t kResponseTicks = 51;
constexpr uint16_t kHoldTicks = 23;

// Low byte first, cut to 17 bits: the bytes 0x10, 0xF0, 0xFD give 0xFDF010, masked to 0x1F010.
uint32_t PgnFieldOf(const uint8_t* bytes) {
  return (bytes[0] | (bytes[1] << 8) | (static_cast<uint32_t>(bytes[2]) << 16)) & 0x1FFFF;
}

void PutPgnField(uint8_t* bytes, uint32_t field) {
  bytes[0] = field & 0xFF;
  bytes[1] = (field >> 8) & 0xFF;
  bytes[2] = (field >> 16) & 0xFF;
}

// Connection management names a PDU1 PGN with its destination byte 0: the
// frame's own identifier says who it is for.
uint32_t ManagementPgn(uint32_t field) { return N2kIsPdu1(field) ? field & 0x1FF00 : field; }

// Compares through N2kPgnOfField because management frames carry a PDU1 PGN with destination byte
// 0, so the raw fields can differ for the same PGN.
bool SamePgn(uint32_t a, uint32_t b) { return N2kPgnOfField(a) == N2kPgnOfField(b); }

// Rounds up without overshooting at multiples of 7: 14 bytes give 2 packets, 15 give 3, 500 give
// 72. An empty message still takes one packet.
int PacketsOf(uint16_t length) { return length == 0 ? 1 : (length - 1) / 7 + 1; }

}  // namespace

// Returns the first match. In connectionSends_ Source holds the peer, so there the search is by
// peer address.
N2kMsg* tN2kStack::FindBySource(N2kMsg* list, uint8_t address) {
  for (; list != nullptr; list = list->Next)
    if (list->Source == address) return list;
  return nullptr;
}

// Walks the links themselves, so inserting at the head needs no special case. Equal addresses go
// behind those already queued, which makes FindBySource return the oldest.
void tN2kStack::InsertSorted(N2kMsg** list, N2kMsg* message) {
  while (*list != nullptr && (*list)->Source <= message->Source) list = &(*list)->Next;
  message->Next = *list;
  *list = message;
}

// Clears Next so that the message can join another queue; code that walks a list must therefore
// read Next before calling this. A message that is not in the list is left alone.
void tN2kStack::Unlink(N2kMsg** list, N2kMsg* message) {
  for (; *list != nullptr; list = &(*list)->Next) {
    if (*list == message) {
      *list = message->Next;
      message->Next = nullptr;
      return;
    }
  }
}

// Takes over the buffer as soon as both pointers are non-null: the caller's pointer is cleared,
// and the buffer is released here if the message is refused. Sending happens later, in
// StepTransport.
int16_t tN2kStack::QueueMultiPacket(uint8_t port, N2kMsg** message, uint8_t destination, int16_t* result) {
  tN2kStackEntry entry(*this);
  if (message == nullptr || *message == nullptr) return kN2kBadArgument;
  N2kMsg* queued = *message;
  *message = nullptr;
  const uint8_t source = queued->SourceIndex;
  int16_t code = kN2kOk;
  // The order matters: source is checked against 1 before it indexes sources_, and a source that
  // is still claiming gets kN2kClaiming before its address is looked at.
  if (port != 0)
    code = kN2kBadPort;
  else if (queued->Kind != kN2kMultiPacket || queued->Length > kN2kMultiPacketSize || source > 1 ||
           !(sources_[source].Flags & kSourceActive) ||
           (destination > kN2kLastAddress && destination != kN2kGlobal))
    code = kN2kBadArgument;
  else if (sources_[source].Flags & kSourceClaiming)
    code = kN2kClaiming;
  else if (sources_[source].Address == kN2kCannotClaim)
    code = kN2kNoAddress;
  if (code != kN2kOk) {
    ReleaseBuffer(queued);
    return code;
  }
  // FinishSend writes through this pointer when the transfer ends, so the caller's variable must
  // live until then. A refused message leaves it untouched.
  queued->Result = result;
  if (result != nullptr) *result = kN2kTransferUnderWay;
  queued->State = kNotStarted;
  queued->Timer = 0;
  queued->PacketCounter = 0;
  queued->Window = 0;
  if (destination == kN2kGlobal) {
    broadcastSends_.Append(queued);
  } else {
    queued->Source = destination;  // the peer
    InsertSorted(&connectionSends_, queued);
  }
  return kN2kOk;
}

// Returns false when the source has no address or the driver refuses the frame. Nothing is kept
// for a retry; that is up to the caller.
bool tN2kStack::SendConnectionFrame(uint8_t source, uint8_t peer, uint8_t control, const uint8_t bytes[4],
                                    uint32_t pgnField) {
  if (!HasAddress(source)) return false;
  uint8_t data[8] = {control, bytes[0], bytes[1], bytes[2], bytes[3]};
  PutPgnField(data + 5, pgnField);
  return WriteFrom(source, 6, N2kPgnTo(kPgnTransportConnection, peer), data, 8) == kCanOk;
}

// Leaves PacketCounter alone, so a caller that advances it only on success repeats the same packet
// after a failure. With Length 20 and PacketCounter 2 it sends number 3 from offset 14: 6 bytes,
// then one 0xFF of padding.
bool tN2kStack::SendDataPacket(N2kMsg* message, uint8_t destination) {
  if (!HasAddress(message->SourceIndex)) return false;
  const int number = message->PacketCounter + 1;
  const int offset = (number - 1) * 7;
  uint8_t data[8];
  std::memset(data, 0xFF, sizeof data);
  data[0] = static_cast<uint8_t>(number);
  const int count = message->Length - offset < 7 ? message->Length - offset : 7;
  if (count > 0) std::memcpy(data + 1, message->Data + offset, static_cast<size_t>(count));
  return WriteFrom(message->SourceIndex, 6, N2kPgnTo(kPgnTransportData, destination), data, 8) == kCanOk;
}

bool tN2kStack::SendClearToSend(N2kMsg* message) {
  const uint8_t granted = message->PacketCounter * 7 <= message->Length ? 2 : 1;
  // Set even when the frame cannot go out; the reception then stays in kClearToSendDue, and a
  // later attempt sets it again.
  message->Window = granted;
  const uint8_t bytes[4] = {granted, static_cast<uint8_t>(message->PacketCounter + 1), 0xFF, 0xFF};
  return SendConnectionFrame(message->SourceIndex, message->Source, kClearToSend, bytes,
                             ManagementPgn(message->Pgn));
}

void tN2kStack::SendAbort(uint8_t source, uint8_t peer, uint32_t pgnField) {
  const uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  SendConnectionFrame(source, peer, kAbort, bytes, ManagementPgn(pgnField));
}

// Returns true when this packet completes the message. The caller must already have matched the
// packet number with PacketCounter + 1, since the offset comes from the counter and not from the
// frame. With Length 20, PacketCounter 2 stores 6 bytes at offset 14 and ends the message, as 21
// >= 20.
bool tN2kStack::StoreDataPacket(N2kMsg* message, const CanFrame& frame) {
  // Only what the announced length leaves room for: never past the buffer.
  const int offset = message->PacketCounter * 7;
  const int count = message->Length - offset < 7 ? message->Length - offset : 7;
  if (count > 0) std::memcpy(message->Data + offset, frame.Data + 1, static_cast<size_t>(count));
  return offset + 7 >= message->Length;
}

// A null list stands for the broadcast queue. The message goes back to the pool here, so the
// caller must not touch it afterwards.
void tN2kStack::FinishSend(N2kMsg* message, N2kMsg** list, int16_t result) {
  if (message->Result != nullptr) *message->Result = result;
  if (list != nullptr)
    Unlink(list, message);
  else
    broadcastSends_.Pop();  // a broadcast send is always the head of its queue
  ReleaseBuffer(message);
}

void tN2kStack::CompleteReception(N2kMsg* message, N2kMsg** list) {
  // Has to come first, because the message can only be linked into received_ once it has left its
  // reception list.
  Unlink(list, message);
  // Only a message announced to everybody can command an address; one from a connection is just
  // queued.
  if (list == &broadcastReceptions_) ActOnCommandedAddress(*message);
  CheckNameRequest(*message, list == &broadcastReceptions_ ? kN2kNoSource : message->SourceIndex);
  received_.Append(message);
}

// An announcement counts only when sent to the global address. Any other control byte has to reach
// an address of one of our own sources, and unknown control bytes are ignored.
void tN2kStack::ReceiveTransportConnection(const CanFrame& frame) {
  const uint8_t destination = N2kDestination(N2kPgnField(frame.Identifier));
  const uint8_t control = frame.Data[0];
  if (control == kBroadcastAnnounce) {
    if (destination == kN2kGlobal) ReceiveBroadcastAnnounce(frame);
    return;
  }
  const uint8_t source = SourceIndexOfAddress(0, destination);
  if (source == kN2kNoSource) return;
  if (control == kRequestToSend)
    ReceiveRequestToSend(frame, source);
  else if (control == kClearToSend || control == kEndOfMessage || control == kAbort)
    ReceiveSenderReply(frame, source);
}

// There is one broadcast reception per sender: a new announcement reuses the buffer of an
// unfinished one and starts again at packet 1.
void tN2kStack::ReceiveBroadcastAnnounce(const CanFrame& frame) {
  const uint8_t sender = N2kIdentifierSource(frame.Identifier);
  const uint16_t length = static_cast<uint16_t>(frame.Data[1] | (frame.Data[2] << 8));
  const uint32_t field = PgnFieldOf(frame.Data + 5);
  N2kMsg* reception = FindBySource(broadcastReceptions_, sender);
  // An unwanted announcement still ends the sender's earlier reception; otherwise the packets that
  // follow could be stored in the wrong message.
  if (!IsHandled(N2kPgnOfField(field), kN2kNoSource) || length > kN2kMultiPacketSize) {
    if (reception != nullptr) {
      Unlink(&broadcastReceptions_, reception);
      ReleaseBuffer(reception);
    }
    return;
  }
  if (reception == nullptr) {
    // Without a buffer the announcement is ignored, and its data packets later find no reception
    // and are dropped.
    if (TakeBuffer(kN2kMultiPacket, &reception) != kN2kOk) return;
    reception->Source = sender;
    InsertSorted(&broadcastReceptions_, reception);
  }
  reception->Priority = N2kIdentifierPriority(frame.Identifier);
  reception->Pgn = N2kIsPdu1(field) ? (field & 0x1FF00) | kN2kGlobal : field;
  reception->SourceIndex = kN2kNoSource;
  reception->Length = length;
  reception->Handlers = HandlersOf(LookUpReceive(N2kPgnOfField(field)));
  reception->PacketCounter = 0;
  reception->State = kReceiving;
  reception->Timer = kPacketTicks;
}

void tN2kStack::ReceiveRequestToSend(const CanFrame& frame, uint8_t source) {
  const uint8_t sender = N2kIdentifierSource(frame.Identifier);
  const uint16_t length = static_cast<uint16_t>(frame.Data[1] | (frame.Data[2] << 8));
  const uint32_t field = PgnFieldOf(frame.Data + 5);
  N2kMsg* existing = FindBySource(connectionReceptions_, sender);
  N2kMsg* reception = existing;
  const bool accepted = IsHandled(N2kPgnOfField(field), source) && length <= kN2kMultiPacketSize;
  // A buffer is taken only for an accepted request from a sender with no reception yet; a repeated
  // request restarts the existing one in its own buffer.
  if (accepted && reception == nullptr && TakeBuffer(kN2kMultiPacket, &reception) == kN2kOk) {
    reception->Source = sender;
    InsertSorted(&connectionReceptions_, reception);
  }
  if (!accepted || reception == nullptr) {
    // The request itself comes back, turned round, with bytes 0..4 set.
    CanFrame abort = frame;
    // Byte 0 becomes 0xFF, which is kAbort, and bytes 5 to 7 keep the PGN exactly as the sender
    // wrote it.
    std::memset(abort.Data, 0xFF, 5);
    WriteFrom(source, N2kIdentifierPriority(frame.Identifier), N2kPgnTo(kPgnTransportConnection, sender),
              abort.Data, 8);
    // The refused request also replaces whatever this sender was sending before, so that reception
    // ends too.
    if (existing != nullptr) {
      Unlink(&connectionReceptions_, existing);
      ReleaseBuffer(existing);
    }
    return;
  }
  reception->Priority = N2kIdentifierPriority(frame.Identifier);
  // A connection is to the source it reached, whatever destination byte the
  // sender wrote in the PGN (a standard sender writes 0): the message reads
  // as addressed to that source, as it would have come in one frame.
  reception->Pgn = N2kIsPdu1(field) ? (field & 0x1FF00) | sources_[source].Address : field;
  reception->SourceIndex = source;
  reception->Length = length;
  reception->Handlers = HandlersOf(LookUpReceive(N2kPgnOfField(field)));
  reception->PacketCounter = 0;
  reception->State = kClearToSendDue;
  reception->Timer = kResponseTicks;  // a clear to send that cannot go out ends it too
  // If this fails, the state stays kClearToSendDue and StepConnectionReceptions tries again on
  // each step until the timer runs out.
  if (SendClearToSend(reception)) {
    reception->Timer = kResponseTicks;
    reception->State = kReceiving;
  }
}

// A reply counts only if peer, own source and PGN all match the queued send.
void tN2kStack::ReceiveSenderReply(const CanFrame& frame, uint8_t source) {
  const uint8_t sender = N2kIdentifierSource(frame.Identifier);
  N2kMsg* send = FindBySource(connectionSends_, sender);
  if (send == nullptr || send->SourceIndex != source || !SamePgn(send->Pgn, PgnFieldOf(frame.Data + 5)))
    return;
  switch (frame.Data[0]) {
    case kClearToSend: {
      if (send->State == kNotStarted) return;
      const uint8_t granted = frame.Data[1];
      const uint8_t next = frame.Data[2];
      // A grant of 0 packets means the peer asks us to hold. The send fails unless another clear
      // to send arrives before kHoldTicks run out.
      if (granted == 0) {
        send->Window = 0;
        send->State = kWaitingForClearToSend;
        send->Timer = kHoldTicks;
        return;
      }
      // Packet 0 does not exist, and nothing lies past the last one.
      if (next == 0 || next > PacketsOf(send->Length) || next > send->PacketCounter + 1) return;
      // PacketCounter counts packets already sent, so asking for packet 3 sets it to 2 and
      // SendDataPacket then sends number 3.
      send->PacketCounter = next - 1;
      send->Window = granted;
      send->State = kSending;
      return;
    }
    case kEndOfMessage:
      // The acknowledgement must repeat the message's length and is ignored until the last packet
      // has gone out.
      if (send->State == kWaitingForAcknowledgement && (frame.Data[1] | (frame.Data[2] << 8)) == send->Length)
        FinishSend(send, &connectionSends_, kN2kOk);
      return;
    case kAbort: FinishSend(send, &connectionSends_, kN2kTransferFailed); return;
    default: return;
  }
}

void tN2kStack::ReceiveTransportData(const CanFrame& frame) {
  const uint8_t destination = N2kDestination(N2kPgnField(frame.Identifier));
  const uint8_t sender = N2kIdentifierSource(frame.Identifier);
  const uint8_t number = frame.Data[0];
  if (destination == kN2kGlobal) {
    N2kMsg* reception = FindBySource(broadcastReceptions_, sender);
    if (reception == nullptr) return;
    if (number != reception->PacketCounter + 1) {  // lost or repeated: dropped without a word
      Unlink(&broadcastReceptions_, reception);
      ReleaseBuffer(reception);
      return;
    }
    if (StoreDataPacket(reception, frame)) {
      CompleteReception(reception, &broadcastReceptions_);
      return;
    }
    ++reception->PacketCounter;
    reception->Timer = kPacketTicks;
    return;
  }
  const uint8_t source = SourceIndexOfAddress(0, destination);
  N2kMsg* reception = FindBySource(connectionReceptions_, sender);
  // A packet sent to our other source must not advance this reception, even when it comes from the
  // same sender.
  if (source == kN2kNoSource || reception == nullptr || reception->SourceIndex != source) return;
  if (number != reception->PacketCounter + 1) {
    // Goes before the release, since the abort needs the reception's PGN.
    SendAbort(source, sender, reception->Pgn);
    Unlink(&connectionReceptions_, reception);
    ReleaseBuffer(reception);
    return;
  }
  if (StoreDataPacket(reception, frame)) {
    // Total length and packet count. The last packet is not in PacketCounter yet, hence the + 1:
    // 20 bytes are acknowledged as 20, 0, 3.
    const uint8_t bytes[4] = {static_cast<uint8_t>(reception->Length & 0xFF),
                              static_cast<uint8_t>(reception->Length >> 8),
                              static_cast<uint8_t>(reception->PacketCounter + 1), 0xFF};
    // Sent while the message is still ours; CompleteReception passes it on. The message is
    // delivered even if this frame cannot go out.
    SendConnectionFrame(source, sender, kEndOfMessage, bytes, ManagementPgn(reception->Pgn));
    CompleteReception(reception, &connectionReceptions_);
    return;
  }
  ++reception->PacketCounter;
  // With a window of 2, the first packet leaves 1 and the next is due within kPacketTicks; the
  // second leaves 0 and a new clear to send is due.
  if (reception->Window > 0) --reception->Window;
  if (reception->Window > 0) {
    reception->Timer = kPacketTicks;
    return;
  }
  // Set before the attempt, so a clear to send that cannot go out now is left for
  // StepConnectionReceptions.
  reception->State = kClearToSendDue;
  reception->Timer = kResponseTicks;
  if (SendClearToSend(reception)) reception->State = kReceiving;
}

// One step writes at most one frame per transfer, and only the head of the broadcast queue
// advances, so broadcasts go out one after another.
void tN2kStack::StepTransport() {
  StepBroadcastSend();
  ExpireBroadcastReceptions();
  StepConnectionSends();
  StepConnectionReceptions();
}

void tN2kStack::StepBroadcastSend() {
  N2kMsg* send = broadcastSends_.Head;
  if (send == nullptr || send->Timer != 0) return;
  if (!HasAddress(send->SourceIndex)) {
    // A send that has not started waits for its source to get an address; one under way fails.
    if (send->State != kNotStarted) FinishSend(send, nullptr, kN2kTransferFailed);
    return;
  }
  if (send->State == kNotStarted) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(send->Length & 0xFF),
                              static_cast<uint8_t>(send->Length >> 8),
                              static_cast<uint8_t>(PacketsOf(send->Length)), 0xFF};
    // An announcement that cannot go out changes nothing, so the next step tries it again.
    if (SendConnectionFrame(send->SourceIndex, kN2kGlobal, kBroadcastAnnounce, bytes,
                            ManagementPgn(send->Pgn))) {
      send->State = kSending;
      send->PacketCounter = 0;
      send->Timer = kBroadcastGapTicks;
    }
    return;
  }
  // A broadcast fails at the first packet that cannot go out, unlike a connection send, which
  // tries the packet again.
  if (!SendDataPacket(send, kN2kGlobal)) {
    FinishSend(send, nullptr, kN2kTransferFailed);
    return;
  }
  ++send->PacketCounter;
  // With Length 20, 14 bytes are out after packet 2 and it goes on; after packet 3, 21 >= 20 ends
  // it. An empty message ends after its one packet.
  if (send->PacketCounter * 7 < send->Length)
    send->Timer = kBroadcastGapTicks;
  else
    FinishSend(send, nullptr, kN2kOk);
}

void tN2kStack::ExpireBroadcastReceptions() {
  N2kMsg* reception = broadcastReceptions_;
  while (reception != nullptr) {
    // Read before Unlink clears it and the buffer is released.
    N2kMsg* next = reception->Next;
    if (reception->Timer == 0) {
      Unlink(&broadcastReceptions_, reception);
      ReleaseBuffer(reception);
    }
    reception = next;
  }
}

void tN2kStack::StepConnectionSends() {
  N2kMsg* send = connectionSends_;
  while (send != nullptr) {
    N2kMsg* next = send->Next;
    if (!HasAddress(send->SourceIndex)) {
      if (send->State != kNotStarted) FinishSend(send, &connectionSends_, kN2kTransferFailed);
    } else if (send->State == kNotStarted) {
      const uint8_t bytes[4] = {static_cast<uint8_t>(send->Length & 0xFF),
                                static_cast<uint8_t>(send->Length >> 8),
                                static_cast<uint8_t>(PacketsOf(send->Length)), 0xFF};
      if (SendConnectionFrame(send->SourceIndex, send->Source, kRequestToSend, bytes,
                              ManagementPgn(send->Pgn))) {
        send->Timer = kResponseTicks;
        send->State = kWaitingForClearToSend;
      }
    } else if (send->State == kSending) {
      // A packet that cannot go out leaves counter and window as they are, so the same packet is
      // tried on the next step.
      if (SendDataPacket(send, send->Source)) {
        ++send->PacketCounter;
        if (send->Window > 0) --send->Window;
        // The last packet ends the window too: nothing is sent past the end.
        if (send->PacketCounter * 7 >= send->Length) {
          send->Timer = kResponseTicks;
          send->State = kWaitingForAcknowledgement;
        } else if (send->Window == 0) {
          send->Timer = kResponseTicks;
          send->State = kWaitingForClearToSend;
        }
      }
    } else if (send->Timer == 0) {
      // The peer sent neither a clear to send nor an acknowledgement in time.
      FinishSend(send, &connectionSends_, kN2kTransferFailed);
    }
    send = next;
  }
}

void tN2kStack::StepConnectionReceptions() {
  N2kMsg* reception = connectionReceptions_;
  while (reception != nullptr) {
    N2kMsg* next = reception->Next;
    if (reception->State == kClearToSendDue) {
      if (SendClearToSend(reception)) {
        reception->Timer = kResponseTicks;
        reception->State = kReceiving;
      } else if (reception->Timer == 0) {
        // The source lost its address for good: nobody can answer the sender.
        Unlink(&connectionReceptions_, reception);
        ReleaseBuffer(reception);
      }
    } else if (reception->State == kReceiving && reception->Timer == 0) {
      // The sender went silent, so it is told before the buffer that holds its address and PGN is
      // released.
      SendAbort(reception->SourceIndex, reception->Source, reception->Pgn);
      Unlink(&connectionReceptions_, reception);
      ReleaseBuffer(reception);
    }
    reception = next;
  }
}
