#pragma once
// The event generator's reply caches against test peers: mailboxes of the
// test registered as the plotter, the data search and the sun and moon
// packages take the requests; their answers go through the event
// generator's own mailbox and its dispatch, as on the unit; a window of
// the test listens for the events.

#include <vector>

#include "EventGeneratorFixture.h"
#include "kernel/ComponentServer.h"
#include "kernel/MailboxTable.h"

class ReplyCacheTest : public EventGeneratorTest {
protected:
  static constexpr int32_t kPlotter = 15;
  static constexpr int32_t kDataSearch = 5;
  static constexpr int32_t kSunMoon = 19;

  void SetUp() override {
    EventGeneratorTest::SetUp();
    for (auto* peer : {&plotter, &search, &sunMoon}) {
      *peer = tMailboxRef::New();
      ASSERT_TRUE(*peer);
    }
    ComponentServer.RegisterComponent(kPlotter, kPackagePriority, plotter->Address());
    ComponentServer.RegisterComponent(kDataSearch, kPackagePriority, search->Address());
    ComponentServer.RegisterComponent(kSunMoon, kPackagePriority, sunMoon->Address());
    Generator().FrameTracker.SetMailAddress(own->Address());
    Generator().SunMoon.SetMailAddress(own->Address());
    Generator().ReplyCache.SetReplyAddress(own->Address());
    tTestWindow::Calls().clear();
    listener =
        OpenTestWindow(1, {16, 17, 18, 19, 20, 21, 22, 24, 26, 27, 28, 42, 43, 44, 45, 48, 52, 53, 81});
  }
  void TearDown() override {
    listener->Deactivate();
    EventGeneratorTest::TearDown();
  }

  // The requests a peer received, of one message number.
  template <class tMsg>
  static std::vector<tMessageRef> Requests(tMailbox& peer, int16_t number) {
    std::vector<tMessageRef> found;
    for (tMessageRef& m : Take(peer))
      if (m->number == number) found.push_back(std::move(m));
    return found;
  }
  template <class tMsg>
  static const tMsg& As(const tMessageRef& m) {
    return *MessageAs<tMsg>(m);
  }
  // A peer's answer, delivered through the event generator's mailbox.
  void Deliver(tMessageRef reply) {
    ASSERT_EQ(MailboxTable.Send(own->Address(), std::move(reply), 0), kMailOk);
    DrainOwn();
  }
  // The events the window heard, in order; cleared.
  static std::vector<int32_t> Events() {
    std::vector<int32_t> events;
    for (const auto& call : tTestWindow::Calls()) events.push_back(call.Event);
    tTestWindow::Calls().clear();
    return events;
  }

  tMailboxRef plotter, search, sunMoon;
  tRef<tTestWindow> listener;
};
