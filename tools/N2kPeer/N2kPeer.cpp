/*
 * Plays a parsed script through a stack of its own. The constructor makes a plan for each scripted
 * message, Start registers the answers and command handlers, and Step runs the stack and then
 * sends what is due while an address is held. Plans and answer registrations point into the peer's
 * own copy of the script, so its lists must not change afterwards. The process-wide list of peers
 * is there because the receive callback gets only a message and must find its peer by the active
 * stack.
 */
#include "N2kPeer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "n2k/stack/N2kApi.h"

namespace {

// The peers of the process, for the receive handler to find its own.
std::mutex PeersLock;
std::vector<tN2kPeer*> Peers;

// Copies the answer the registration points at. The size is not checked here: it rests on the
// parser, which refuses an answer longer than one frame.
void FillAnswer(N2kTransmitRegistration* registration, N2kMsg* message) {
  const auto* answer = static_cast<const tPeerMessage*>(registration->Data);
  message->Priority = answer->Priority;
  message->Pgn = answer->Pgn;
  message->Length = static_cast<uint16_t>(answer->Bytes.size());
  std::memcpy(message->Data, answer->Bytes.data(), answer->Bytes.size());
}

}  // namespace

tN2kPeer::tN2kPeer(const tPeerScript& script) : script_(script) {
  for (const tPeerMessage& message : script_.Messages) plans_.push_back({&message, 0, false, 0});
  // Sized once: the stack keeps pointers to the registrations and handlers.
  answers_.resize(script_.Answers.size());
  commandHandlers_.resize(script_.InstanceCommands.size());
  const std::lock_guard<std::mutex> lock(PeersLock);
  Peers.push_back(this);
}

tN2kPeer::~tN2kPeer() {
  const std::lock_guard<std::mutex> lock(PeersLock);
  Peers.erase(std::remove(Peers.begin(), Peers.end(), this), Peers.end());
}

void tN2kPeer::OnInstanceCommand(N2kMsg* message) {
  tN2kPeer* peer = nullptr;
  {
    const std::lock_guard<std::mutex> lock(PeersLock);
    for (tN2kPeer* p : Peers)
      if (&p->stack_ == &ActiveN2kStack()) peer = p;
  }
  if (peer != nullptr && message != nullptr) peer->TakeInstanceCommand(*message);
}

void tN2kPeer::TakeInstanceCommand(const N2kMsg& message) {
  // Maker 140 (0x8C, 0x80), command 0 (set instance), this address, value.
  constexpr uint8_t kSetInstance = 0;
  if (message.Length < 5 || message.Data[0] != 0x8C || message.Data[1] != 0x80) return;
  // The PGNs a script may name for this command go to everyone, so the addressee stands in the
  // data and each peer compares it with its own address.
  if (message.Data[2] != kSetInstance || message.Data[3] != Address()) return;
  const uint8_t instance = message.Data[4];
  // The NAME holds the instance in two parts: 19 gives lower 3 and upper 2 (2 * 8 + 3).
  script_.Name.InstanceLower = instance & 7;
  script_.Name.InstanceUpper = static_cast<uint8_t>(instance >> 3);
  uint8_t name[8];
  N2kJoinName(script_.Name, name);
  stack_.SetDeviceName(0, 0, name);
}

void tN2kPeer::Start(uint32_t (*clock)()) {
  clock_ = clock;
  stack_.CanSetTimeHook(clock);
  stack_.Init();
  descriptor_.Address = script_.Address;
  N2kJoinName(script_.Name, descriptor_.Name);
  stack_.SetProductInfo(&descriptor_, &script_.Product, 1);
  for (size_t i = 0; i < answers_.size(); ++i) {
    N2kTransmitRegistration& r = answers_[i];
    r = N2kTransmitRegistration();
    r.Port = 0;
    r.SourceIndex = 0;
    r.Data = &script_.Answers[i];
    r.Fill = &FillAnswer;
    r.Kind = kN2kSingleFrame;
    r.Pgn = script_.Answers[i].Pgn;
    r.Interval = kN2kIntervalOnRequest;
    stack_.RegisterTransmit(&r);
  }
  for (size_t i = 0; i < commandHandlers_.size(); ++i) {
    commandHandlers_[i] = N2kReceiveHandler();
    commandHandlers_[i].Callback = &tN2kPeer::OnInstanceCommand;
    stack_.RegisterReceive(0, script_.InstanceCommands[i], kN2kSingleFrame, &commandHandlers_[i]);
  }
}

uint8_t tN2kPeer::Address() { return stack_.GetClaimedAddress(0, 0); }

void tN2kPeer::Step() {
  stack_.TimerTick();
  stack_.BusCheck();
  // Clearing claimed_ makes the next claim restart every plan, so messages meant to go once after
  // the claim go out again.
  if (Address() > kN2kLastAddress) {
    claimed_ = false;
    return;
  }
  const uint32_t now = clock_();
  if (!claimed_) {
    // Every plan counts from the claim (again after a lost address).
    claimed_ = true;
    for (tPlan& plan : plans_) {
      plan.Due = now + (plan.Message->Repeats ? 0 : plan.Message->Milliseconds);
      plan.Done = false;
    }
  }
  for (tPlan& plan : plans_) {
    // The signed difference keeps the order when the clock wraps: with Due at 4294967291 and now
    // at 5 it is 10, so the message is due.
    if (plan.Done || static_cast<int32_t>(now - plan.Due) < 0) continue;
    Send(plan);
    // With a period of 100, Due at 1000 and now at 1350, one message goes out, Due moves to 1100
    // and is then pulled up to 1350; the next step sends once more and the period runs on from
    // 1350.
    if (plan.Message->Repeats)
      plan.Due += plan.Message->Milliseconds;
    else
      plan.Done = true;
    // A peer that fell behind (a stopped process) skips what it missed.
    if (static_cast<int32_t>(now - plan.Due) > 0) plan.Due = now;
  }
}

void tN2kPeer::Send(tPlan& plan) {
  const tPeerMessage& message = *plan.Message;
  const uint8_t kind = message.IsFastPacket() ? kN2kFastPacket : kN2kSingleFrame;
  N2kMsg* buffer = nullptr;
  if (stack_.TakeBuffer(kind, &buffer) != kN2kOk) return;
  buffer->SourceIndex = 0;
  buffer->Priority = message.Priority;
  buffer->Pgn = N2kPgnTo(message.Pgn, kN2kGlobal);
  buffer->Length = static_cast<uint16_t>(message.Bytes.size());
  std::memcpy(buffer->Data, message.Bytes.data(), message.Bytes.size());
  // Each plan keeps its own sequence counter for its fast packets. Only messages the stack has
  // queued count in sent_.
  const int16_t queued = kind == kN2kFastPacket ? stack_.QueueFastPacket(&buffer, &plan.Sequence)
                                                : stack_.QueueSingleFrame(&buffer);
  if (queued == kN2kOk) ++sent_;
}
