// Transmit registrations: what each source sends on a schedule, once after
// its address claim, on the application's demand and on other devices' ISO
// requests; the acknowledgements of refused requests and the PGN lists.

#include <algorithm>
#include <climits>
#include <cstring>

#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kStack.h"
#include "n2k/stack/Payload.h"

namespace {

// A source that cannot get an address while the bus is off stops waiting to
// announce itself this long after the start.
constexpr uint32_t kGiveUpAnnouncingMs = 3000;

// What every source sends and takes besides its registrations and handlers;
// the stack itself sends group functions (acknowledgements and refusals).
constexpr uint32_t kTransmitListPgns[] = {kPgnIsoAcknowledgement,  kPgnIsoRequest,   kPgnTransportData,
                                          kPgnTransportConnection, kPgnAddressClaim, kPgnPgnList,
                                          kPgnGroupFunction};
constexpr uint32_t kReceiveListPgns[] = {kPgnIsoAcknowledgement,  kPgnIsoRequest,       kPgnTransportData,
                                         kPgnTransportConnection, kPgnCommandedAddress, kPgnAddressClaim,
                                         kPgnGroupFunction};

// How a request for one PGN of one source ended; 1 and 2 are also the
// control bytes of the acknowledgement that says so.
enum : uint8_t {
  kAnswered = 0,
  kNotRegistered = 1,
  kRefused = 2,
};

// Milliseconds since then, negative while then lies ahead (an offset).
int64_t Since(uint32_t now, uint32_t then) { return static_cast<int32_t>(now - then); }

bool IsPeriodic(uint32_t interval) { return interval >= 1 && interval < kN2kIntervalRefused; }

// Adds a PGN to a list being built unless it is there already or the list
// is full; the list's length grows by three bytes.
void AddToList(N2kMsg& list, uint32_t pgn) {
  for (uint16_t at = 1; at + 3 <= list.Length; at += 3)
    if (tN2kPayload(list).U24(at) == pgn) return;
  if (list.Length + 3u > kN2kFastPacketSize) return;
  N2kPutValue(list.Data + list.Length, pgn, 3);
  list.Length = static_cast<uint16_t>(list.Length + 3);
}

}  // namespace

uint8_t tN2kStack::AddressForSending(uint8_t source) const {
  const tSource& s = sources_[source];
  if (!(s.Flags & kSourceActive)) return kN2kCannotClaim;
  return (s.Flags & kSourceClaiming) ? kN2kGlobal : s.Address;
}

int16_t tN2kStack::RegisterTransmit(N2kTransmitRegistration* registration) {
  tN2kStackEntry entry(*this);
  if (registration == nullptr || registration->Port != 0 || registration->SourceIndex > 1 ||
      !(sources_[registration->SourceIndex].Flags & kSourceOpen))
    return 0;
  const uint8_t source = registration->SourceIndex;
  const uint32_t pgn = registration->Pgn;
  int16_t same = 0;
  N2kTransmitRegistration** link = &transmitList_;
  for (; *link != nullptr && (*link)->Pgn <= pgn; link = &(*link)->Next) {
    if (*link == registration) return same;  // linked already: linking again would loop the list
    if ((*link)->Pgn == pgn && (*link)->SourceIndex == source) ++same;
  }
  for (const N2kTransmitRegistration* later = *link; later != nullptr; later = later->Next)
    if (later == registration) return same;
  const uint32_t now = transport_.GetTimeMs();
  registration->Sequence = 0;
  registration->LastSent = registration->Offset != 0 ? now + registration->Offset : now;
  if (registration->Interval == kN2kIntervalAnnounce) announce_[source] = false;
  registration->Next = *link;
  *link = registration;
  ++transmitCount_;
  // The stack's own group-function replies share the application's counter.
  if (N2kPgnOfField(pgn) == kPgnGroupFunction)
    sources_[source].GroupFunctionCounter = &registration->Sequence;
  return same;
}

N2kTransmitRegistration* tN2kStack::FindRegistration(uint8_t source, uint32_t pgn, int n) {
  for (N2kTransmitRegistration* r = transmitList_; r != nullptr; r = r->Next)
    if (r->SourceIndex == source && N2kPgnOfField(r->Pgn) == pgn && n-- == 0) return r;
  return nullptr;
}

int16_t tN2kStack::SendRegistration(N2kTransmitRegistration& registration) {
  if (registration.Fill == nullptr) return kN2kBadArgument;
  const uint8_t source = registration.SourceIndex;
  const uint8_t address = AddressForSending(source);
  if (registration.PreSend != nullptr) {
    context_ = {registration.Port, source, address};
    registration.PreSend(registration.Pgn);
    context_.Address = kN2kCannotClaim;
  }
  if (address == kN2kCannotClaim || address == kN2kGlobal) return kN2kClaiming;
  N2kMsg* message = nullptr;
  const int16_t taken = TakeBuffer(registration.Kind, &message);
  if (taken != kN2kOk) return taken;
  message->SourceIndex = source;
  message->Port = registration.Port;
  registration.Fill(&registration, message);
  int16_t result = kN2kBadArgument;
  switch (registration.Kind) {
    case kN2kSingleFrame: result = QueueSingleFrame(&message); break;
    case kN2kFastPacket: result = QueueFastPacket(&message, &registration.Sequence); break;
    case kN2kMultiPacket:
      result = QueueMultiPacket(registration.Port, &message, registration.Destination, registration.Result);
      break;
    default: ReleaseBuffer(message); break;
  }
  addressTable_.NoteMessage(address, transport_.GetTimeMs());
  return result;
}

int16_t tN2kStack::TransmitRegistered(uint8_t port, uint8_t source, uint32_t pgn, uint8_t n) {
  tN2kStackEntry entry(*this);
  if (source > 1 || (sources_[source].Flags & (kSourceOpen | kSourceActive)) != (kSourceOpen | kSourceActive))
    return kN2kBadArgument;
  if (port != 0 || transmitList_ == nullptr) return kN2kNoRegistration;
  N2kTransmitRegistration* registration = FindRegistration(source, N2kPgnOfField(pgn), n);
  if (registration == nullptr) return kN2kNoSuchRegistration;
  return SendRegistration(*registration);
}

int32_t tN2kStack::MsUntilPeriodicSend(uint32_t now) {
  int64_t soonest = -1;
  for (N2kTransmitRegistration* r = transmitList_; r != nullptr; r = r->Next) {
    // Only what the transmit pass would send: an announced, live source's.
    const uint8_t s = r->SourceIndex;
    if (r->Fill == nullptr || !IsPeriodic(r->Interval) || s > 1 || !announce_[s] ||
        (sources_[s].Flags & (kSourceOpen | kSourceActive)) != (kSourceOpen | kSourceActive))
      continue;
    const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(r->Interval) - Since(now, r->LastSent));
    if (soonest < 0 || left < soonest) soonest = left;
  }
  return static_cast<int32_t>(std::min<int64_t>(soonest, INT32_MAX));
}

void tN2kStack::TransmitTick(uint8_t port) {
  tN2kStackEntry entry(*this);
  if (port != 0 || !initialised_) return;
  const uint32_t now = transport_.GetTimeMs();
  uint8_t address[2];
  bool announced[2];
  bool live[2];
  for (uint8_t s = 0; s < 2; ++s) {
    address[s] = AddressForSending(s);
    announced[s] = announce_[s];
    live[s] = (sources_[s].Flags & (kSourceOpen | kSourceActive)) == (kSourceOpen | kSourceActive);
  }
  for (N2kTransmitRegistration* r = transmitList_; r != nullptr; r = r->Next) {
    if (r->Fill == nullptr) continue;
    const uint8_t s = r->SourceIndex;
    if (announced[s]) {
      // A send that fails is not repeated early: it comes again after its
      // interval like one that went out.
      if (live[s] && IsPeriodic(r->Interval) &&
          Since(now, r->LastSent) >= static_cast<int64_t>(r->Interval)) {
        SendRegistration(*r);
        r->LastSent = now;
      }
    } else if (address[s] == kN2kCannotClaim || address[s] == kN2kGlobal) {
      if (now - startTime_ >= kGiveUpAnnouncingMs && (portFlags_ & kPortBusOff)) announced[s] = true;
    } else if (r->Interval == kN2kIntervalAnnounce) {
      SendRegistration(*r);
      announced[s] = true;
    }
  }
  announce_[0] = announced[0];
  announce_[1] = announced[1];
}

uint8_t tN2kStack::AnswerRequestFor(uint8_t source, uint32_t pgn) {
  N2kTransmitRegistration* registration = FindRegistration(source, pgn, 0);
  if (registration == nullptr) return kNotRegistered;
  if (registration->Interval == kN2kIntervalRefused) return kRefused;
  SendRegistration(*registration);
  return kAnswered;
}

void tN2kStack::SendAcknowledgement(uint8_t source, uint8_t requester, uint8_t control, uint32_t pgn) {
  N2kMsg* message = nullptr;
  if (TakeBuffer(kN2kSingleFrame, &message) != kN2kOk) return;
  message->Priority = 6;
  message->Pgn = N2kPgnTo(kPgnIsoAcknowledgement, requester);
  message->SourceIndex = source;
  message->Length = 8;
  std::memset(message->Data, 0xFF, 8);
  message->Data[0] = control;
  N2kPutValue(message->Data + 5, pgn, 3);
  QueueSingleFrame(&message);
}

int16_t tN2kStack::SendPgnList(uint8_t source, uint8_t requester, uint8_t list) {
  N2kMsg* message = nullptr;
  const int16_t taken = TakeBuffer(kN2kFastPacket, &message);
  if (taken != kN2kOk) return taken;
  message->Priority = 6;
  message->Pgn = N2kPgnTo(kPgnPgnList, requester);
  message->SourceIndex = source;
  message->Data[0] = list;
  message->Length = 1;
  if (list == kTransmitList) {
    for (uint32_t pgn : kTransmitListPgns) AddToList(*message, pgn);
    for (const N2kTransmitRegistration* r = transmitList_; r != nullptr; r = r->Next)
      if (r->SourceIndex == source) AddToList(*message, N2kPgnOfField(r->Pgn));
  } else {
    for (uint32_t pgn : kReceiveListPgns) AddToList(*message, pgn);
    for (int i = 0; i < receiveCount_; ++i)
      for (const N2kReceiveHandler* h = receiveTable_[i].Handlers; h != nullptr; h = h->Next)
        if (h->SourceIndex == source) AddToList(*message, receiveTable_[i].Pgn);
  }
  return QueueFastPacket(&message, &sources_[source].SequenceCounter);
}

void tN2kStack::SendPgnLists(uint8_t source, uint8_t requester, uint8_t which) {
  if (which != kReceiveList) SendPgnList(source, requester, kTransmitList);
  if (which != kTransmitList) SendPgnList(source, requester, kReceiveList);
}

void tN2kStack::AnswerIsoRequest(const N2kMsg& message) {
  const tN2kPayload data(message);
  if (!data.Has(0, 3)) return;
  const uint32_t asked = N2kPgnOfField(data.U24(0));
  if (asked == kPgnAddressClaim) return;  // the claim answers at reception
  const uint8_t destination = N2kDestination(message.Pgn);
  const uint8_t requester = message.Source;
  uint8_t first = 0;
  uint8_t last = 1;
  if (destination != kN2kGlobal) {
    first = last = SourceIndexOfAddress(0, destination);
    if (first == kN2kNoSource) return;
  }
  for (uint8_t s = first; s <= last; ++s) {
    if (asked == kPgnPgnList) {
      SendPgnLists(s, requester, kBothLists);
      continue;
    }
    const uint8_t outcome = AnswerRequestFor(s, asked);
    // Silence towards everybody: only a request to us alone hears no.
    if (destination != kN2kGlobal && (outcome == kNotRegistered || outcome == kRefused))
      SendAcknowledgement(s, requester, outcome, asked);
  }
}

uint8_t tN2kStack::CurrentPort() {
  tN2kStackEntry entry(*this);
  return context_.Port;
}

uint8_t tN2kStack::CurrentSource() {
  tN2kStackEntry entry(*this);
  return context_.Source;
}

uint8_t tN2kStack::CurrentAddress() {
  tN2kStackEntry entry(*this);
  return context_.Address;
}
