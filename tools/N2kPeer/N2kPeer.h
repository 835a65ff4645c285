#pragma once
// A scripted device on the bus: its own stack claims an address with the
// script's NAME, answers requests for its product information (the stack
// does that for any source that has one) and, once it holds an address,
// sends the script's messages when they fall due. Its answers go out on
// request (the stack answers from a registration of its own), and a maker's
// instance command addressed to it renames it and claims again; what else
// others send only reaches its address table.
//
// One thread drives it (Step); the stack is the peer's alone.

#include <cstdint>
#include <string>
#include <vector>

#include "PeerScript.h"
#include "n2k/stack/N2kStack.h"

class tN2kPeer {
public:
  explicit tN2kPeer(const tPeerScript& script);
  ~tN2kPeer();
  tN2kPeer(const tN2kPeer&) = delete;
  tN2kPeer& operator=(const tN2kPeer&) = delete;

  // The peer's stack: a test attaches it to the in-process bus before Start.
  tN2kStack& Stack() { return stack_; }
  // Opens the transport and starts the claim; the clock is the stack's (ms).
  void Start(uint32_t (*clock)());
  // One step of the stack (about every 10 ms) and the messages due.
  void Step();
  // The claimed address; 254 or 255 while it has none.
  uint8_t Address();
  // Messages handed to the stack so far.
  uint32_t SentCount() const { return sent_; }

private:
  struct tPlan {
    const tPeerMessage* Message;
    uint32_t Due;
    bool Done;
    uint8_t Sequence;
  };
  void Send(tPlan& plan);
  // The receive handler of the instance commands (static: the stack calls a
  // plain function); the peer is the one whose stack runs.
  static void OnInstanceCommand(N2kMsg* message);
  void TakeInstanceCommand(const N2kMsg& message);

  tPeerScript script_;
  tN2kStack stack_;
  N2kSourceDescriptor descriptor_;
  uint32_t (*clock_)() = nullptr;
  std::vector<tPlan> plans_;
  std::vector<N2kTransmitRegistration> answers_;
  std::vector<N2kReceiveHandler> commandHandlers_;
  bool claimed_ = false;
  uint32_t sent_ = 0;
};
