#pragma once
// A second display of the makers on the in-process bus: its own stack with
// the display services, the unit's parameter and event tables, and
// scripted hooks that keep what it hears and answer the values a test
// gives it.

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "NodeOnBus.h"
#include "n2k/Vekt2kEvents.h"
#include "n2k/Vekt2kParamsTable.h"
#include "stack/ServicesFixture.h"

namespace n2ktest {

struct tPeerNotice {
  uint16_t Param;
  uint32_t Value;
  uint8_t Sender;
};
struct tPeerEvent {
  uint32_t Entry;
  uint32_t Value;
  uint8_t Sender;
};

// One peer at a time: the stack's hooks are plain functions.
struct tPeerDisplay {
  static constexpr uint8_t kAddress = 40;
  static inline tPeerDisplay* Current = nullptr;

  tNode Node{7777, kAddress};
  N2kParamEntry Params[kVekt2kParamCount];
  N2kEventEntry Events[kVekt2kEventCount];
  std::map<uint16_t, uint32_t> Values;  // what it reads for each parameter
  std::vector<tPeerNotice> Notices;
  std::vector<tPeerEvent> Heard;
  uint8_t Counters[kVekt2kParamCount];
  uint8_t Share = 1;

  tPeerDisplay() {
    Current = this;
    std::memcpy(Params, kVekt2kParamTable, sizeof Params);
    std::memcpy(Events, kVekt2kEventTable, sizeof Events);
    std::memset(Counters, 255, sizeof Counters);
    tServicesFixture::On(Node, [&] {
      N2kParamsSetHook1([](const N2kParamNotice* n) {
        Current->Notices.push_back({n->ParamIndex, n->Value, n->Sender});
        Current->Values[n->ParamIndex] = n->Value;
      });
      N2kParamsSetHook3([](uint8_t buffer[256], uint16_t p) {
        auto it = Current->Values.find(p);
        if (it != Current->Values.end()) std::memcpy(buffer, &it->second, 4);
      });
      N2kParamsSetReadHook(
          [](uint16_t p) { return p < kVekt2kParamCount ? Current->Counters[p] : uint8_t(255); });
      N2kParamsSetUpdateHook([](uint16_t p, uint8_t c) {
        if (p < kVekt2kParamCount) Current->Counters[p] = c;
      });
      N2kParamsSetHook8([](uint16_t p) {
        const uint8_t flags[4] = {Current->Share, Current->Share, Current->Share, Current->Share};
        return Vekt2kGroupByte(p, flags);
      });
      N2kEventsSetNotifyHook([](const N2kEventNotice* n) {
        Current->Heard.push_back({n->EntryIndex, n->Value, n->Sender});
      });
      N2kEventsSetFilterHook([](uint16_t entry) { return Vekt2kEntryByte(entry, Current->Share); });
      N2kParamsSetTable(Params, kVekt2kParamCount);
      N2kEventsSetTable(Events, kVekt2kEventCount);
      N2kServicesInit();
    });
  }
  ~tPeerDisplay() { Current = nullptr; }

  void Step() {
    Node.Step();
    Node.Stack->Services().Tick();
  }
  // Sets parameter p on every display.
  void Set(uint16_t p, uint32_t value) {
    Values[p] = value;
    tServicesFixture::On(Node, [&] { N2kParamsRequest(p, 255); });
  }
  void Event(uint16_t entry, uint32_t value) {
    tServicesFixture::On(Node, [&] { N2kEventsHandleEntry(entry, 255, 255, value); });
  }
  std::vector<tPeerNotice> NoticesOf(uint16_t p) const {
    std::vector<tPeerNotice> found;
    for (const tPeerNotice& n : Notices)
      if (n.Param == p) found.push_back(n);
    return found;
  }
};

// The unit's node with a peer display beside it.
struct NodeAndPeer : NodeOnBus {
  void SetUp() override {
    NodeOnBus::SetUp();
    if (HasFatalFailure()) return;
    Peer = std::make_unique<tPeerDisplay>();
    Run(400);  // the peer claims and is listed
    Peer->Notices.clear();
    Peer->Heard.clear();
  }
  void TearDown() override {
    Peer.reset();
    NodeOnBus::TearDown();
  }
  // Both stacks, 5 ms a step.
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) {
      Now += 5;
      Node->Step();
      Node->AfterSteps();
      Peer->Step();
    }
  }
  std::unique_ptr<tPeerDisplay> Peer;
};

}  // namespace n2ktest
