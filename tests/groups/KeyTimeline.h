#pragma once
// The group manager on a clock of the test's own: the key server's keys are
// delivered as messages, the delayed callbacks the group manager asks the
// event generator for are kept by a fake scheduler and fall due when the
// test advances the clock, and every key command a window receives is
// recorded with the time it arrived.

#include <algorithm>
#include <vector>

#include "GroupTestSupport.h"
#include "events/Messages.h"
#include "groups/KeyServer.h"
#include "kernel/Time.h"

// One key command a window received.
struct tTimedCommand {
  uint32_t TimeMs;
  int32_t WindowId;
  int32_t Command;
  bool operator==(const tTimedCommand&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const tTimedCommand& c) {
  return out << "{" << c.TimeMs << " ms, window " << c.WindowId << ", command " << c.Command << "}";
}

class KeyTimelineTest : public GroupManagerTest {
protected:
  void SetUp() override {
    NowMs = 1000;
    SetMillisecondSourceForTest(&Now);
    GroupManagerTest::SetUp();
    pending_.clear();
    commands_.clear();
    recorded_ = 0;
    ComponentServer.RegisterComponent(kEventGeneratorPackage, kPackagePriority, EventGenerator.Address());
  }
  void TearDown() override {
    GroupManagerTest::TearDown();
    SetMillisecondSourceForTest(nullptr);
  }

  static uint32_t Now() { return NowMs; }
  // The test's clock, relative to the start of the test.
  static uint32_t Elapsed() { return NowMs - 1000; }

  // Opens the stored page (mode, entry) as the first page and forgets what
  // the opening recorded.
  void OpenPage(int32_t mode, int32_t entry) {
    StoreSettledOptions();
    SetCurrentGroup(mode, entry);
    OpenFirstPage();
    Settle();
    Factory.ClearRecords();
    recorded_ = 0;
    commands_.clear();
  }

  void Down(int32_t code) {
    Deliver(tMessageRef(tRef<tMsgKYKeyDown>::New(int16_t(0), code)));
    Settle();
  }
  void Up(int32_t code) {
    Deliver(tMessageRef(tRef<tMsgKYKeyUp>::New(int16_t(0), code)));
    Settle();
  }
  // Moves the clock on, handing each callback to the group manager when it
  // falls due.
  void Advance(uint32_t ms) {
    const uint32_t end = NowMs + ms;
    for (;;) {
      auto due = std::min_element(pending_.begin(), pending_.end(),
                                  [](const tPending& a, const tPending& b) { return a.Due < b.Due; });
      if (due == pending_.end() || due->Due > end) break;
      const tPending callback = *due;
      pending_.erase(due);
      NowMs = std::max(NowMs, callback.Due);
      Deliver(tMessageRef(tRef<tMsgEGDelayedCallback>::New(callback.Key)));
      Settle();
    }
    NowMs = end;
    Settle();
  }
  // Runs the loop until the mailbox and the deferred queue are empty, and
  // takes the delayed callbacks it asked for.
  void Settle() {
    ServeOwnMessages();
    tMessageRef message;
    while (EventGenerator.Receive(&message) == kMailOk && message) {
      if (message->number == kMsgEGCancelDelayedCallback) {
        const uint16_t key = MessageAs<tMsgEGCancelDelayedCallback>(message)->key;
        std::erase_if(pending_, [&](const tPending& p) { return p.Key == key; });
      }
      if (message->number != kMsgEGRequestDelayedCallback) continue;
      const auto* request = MessageAs<tMsgEGRequestDelayedCallback>(message);
      pending_.push_back({NowMs + uint32_t(request->delay), request->key});
    }
    Record();
  }
  // The key commands (1..30) given to windows since the last call.
  std::vector<tTimedCommand> Commands() {
    Record();
    std::vector<tTimedCommand> taken;
    taken.swap(commands_);
    return taken;
  }

  // The callbacks asked for and neither due nor taken back yet.
  size_t PendingCallbacks() const { return pending_.size(); }

  static inline uint32_t NowMs = 0;
  tMailbox EventGenerator;

private:
  struct tPending {
    uint32_t Due;
    uint16_t Key;
  };
  void Record() {
    for (; recorded_ < Factory.Commands.size(); ++recorded_) {
      const auto& c = Factory.Commands[recorded_];
      if (c.Command >= 1 && c.Command <= 30) commands_.push_back({Elapsed(), c.Pair.Second, c.Command});
    }
  }

  std::vector<tPending> pending_;
  std::vector<tTimedCommand> commands_;
  size_t recorded_ = 0;
};
