#include "N2kPeer.h"

#include <cstring>

#include "n2k/stack/N2kApi.h"

tN2kPeer::tN2kPeer(const tPeerScript& script) : script_(script) {
  for (const tPeerMessage& message : script_.Messages) plans_.push_back({&message, 0, false, 0});
}

void tN2kPeer::Start(uint32_t (*clock)()) {
  clock_ = clock;
  stack_.CanSetTimeHook(clock);
  stack_.Init();
  descriptor_.Address = script_.Address;
  N2kJoinName(script_.Name, descriptor_.Name);
  stack_.SetProductInfo(&descriptor_, &script_.Product, 1);
}

uint8_t tN2kPeer::Address() { return stack_.GetClaimedAddress(0, 0); }

void tN2kPeer::Step() {
  stack_.TimerTick();
  stack_.BusCheck();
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
    if (plan.Done || static_cast<int32_t>(now - plan.Due) < 0) continue;
    Send(plan);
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
  const int16_t queued = kind == kN2kFastPacket ? stack_.QueueFastPacket(&buffer, &plan.Sequence)
                                                : stack_.QueueSingleFrame(&buffer);
  if (queued == kN2kOk) ++sent_;
}
