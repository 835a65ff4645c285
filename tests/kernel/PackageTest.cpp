/*
 * Runs requests through tPackage, a proxy that finds its peer by package number in the component
 * server and waits for the answer in a reply mailbox of its own. A typical case starts a tServer
 * thread, registers its address, builds the proxy and calls SendAndWait with 20 as the expected
 * reply number. A reply is accepted only when both package and number match. After a wrong reply
 * or a dead peer the reply mailbox moves, so answers still on their way cannot reach a later
 * request.
 */
#include <functional>

#include "MessagingFixture.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/Package.h"

namespace {

constexpr int32_t kPackage = 30;

// A package task on its own thread that answers each request with reply().
class tServer {
public:
  using tReply = std::function<void(const tCertifiedMessage& request)>;
  explicit tServer(tReply reply) : reply_(std::move(reply)) {
    thread_ = std::thread([this] {
      tMailbox mailbox;
      address_ = mailbox.Address();
      // Stored last: once the constructor sees this flag, address_ is visible to its thread as
      // well.
      ready_ = true;
      for (;;) {
        if (mailbox.Wait() != 0) continue;
        tMessageRef message;
        if (mailbox.Receive(&message) != 0) continue;
        // Tested before the cast, because the stop message is a tTestMessage and not a certified
        // one.
        if (message->number == 1) return;  // stop
        reply_(*MessageAs<tCertifiedMessage>(message));
      }
    });
    while (!ready_) std::this_thread::yield();
  }
  ~tServer() {
    // The stop message is not certified, so this send does not wait for an answer; the join then
    // waits until the mailbox on the thread's stack has gone.
    MailboxTable.Send(address_, MakeMessage(kPackage, 1));
    thread_.join();
  }
  tMailAddress Address() const { return address_; }

private:
  tReply reply_;
  std::atomic<bool> ready_{false};
  tMailAddress address_;
  std::thread thread_;
};

void ReplyWith(const tCertifiedMessage& request, int32_t package, int16_t number) {
  // The tests here leave replyAddress unset, so SendAndWait has to fill it in for this to arrive.
  MailboxTable.Send(request.replyAddress, MakeMessage(package, number, 99));
}

class PackageTest : public MessagingTest {};

}  // namespace

TEST_F(PackageTest, ProxyOfUnregisteredTypeIsNotConnected) {
  tPackage proxy(kPackage);
  EXPECT_FALSE(proxy.IsConnected());
  EXPECT_EQ(proxy.GetAddress(), kNoMailAddress);
  tMessageRef reply;
  // The fixture has emptied the registry, so the request fails at once instead of waiting for a
  // reply.
  EXPECT_EQ(proxy.SendAndWait(tRef<tCertifiedMessage>(tRef<tTestRequest>::New()), 20, &reply),
            kMailNoDestination);
  EXPECT_TRUE(reply.IsEmpty());
}

TEST_F(PackageTest, RoundTripThroughTheComponentServer) {
  tServer server([](const tCertifiedMessage& request) { ReplyWith(request, kPackage, 20); });
  ComponentServer.RegisterComponent(kPackage, kPackagePriority, server.Address());
  tPackage proxy(kPackage);
  ASSERT_TRUE(proxy.IsConnected());
  EXPECT_EQ(proxy.GetAddress(), server.Address());
  const tMailAddress replyAddress = proxy.ReplyAddress();
  for (int i = 0; i < 3; ++i) {
    tMessageRef reply;
    ASSERT_EQ(proxy.SendAndWait(tRef<tCertifiedMessage>(tRef<tTestRequest>::New()), 20, &reply, 1000),
              kMailOk);
    EXPECT_EQ(MessageAs<tTestMessage>(reply)->payload, 99);
  }
  EXPECT_EQ(proxy.ReplyAddress(), replyAddress);  // success keeps the address
}

TEST_F(PackageTest, WrongReplyMovesTheReplyMailbox) {
  // One case has the right number from the wrong package, the other the right package with number
  // 21 instead of 20.
  struct {
    int32_t package;
    int16_t number;
  } const wrong[] = {{kPackage + 1, 20}, {kPackage, 21}};
  for (const auto& w : wrong) {
    tServer server([&](const tCertifiedMessage& request) { ReplyWith(request, w.package, w.number); });
    ComponentServer.RegisterComponent(kPackage, kPackagePriority, server.Address());
    tPackage proxy(kPackage);
    const tMailAddress before = proxy.ReplyAddress();
    tMessageRef reply;
    EXPECT_EQ(proxy.SendAndWait(tRef<tCertifiedMessage>(tRef<tTestRequest>::New()), 20, &reply),
              kMailWrongReply);
    EXPECT_TRUE(reply.IsEmpty());
    EXPECT_NE(proxy.ReplyAddress(), before);
    // A late reply to the old address is refused.
    EXPECT_EQ(MailboxTable.Send(before, MakeMessage(kPackage, 20)), kMailNoDestination);
  }
  // Both servers have been joined by now, so no thread still holds a message.
  EXPECT_EQ(TestMessagesAlive, 0);
}

// Certified requests have no time-out of their own: a peer that has gone is
// found by the generation of its address, at once, instead of a hang.
TEST_F(PackageTest, DeadPeerIsDetectedByGeneration) {
  tMailAddress peer;
  {
    tMailbox gone;
    peer = gone.Address();
    // The registry keeps the address after the mailbox has gone, which is why the proxy below
    // still counts as connected.
    ComponentServer.RegisterComponent(kPackage, kPackagePriority, peer);
  }
  tMailbox newcomer;  // may take the same slot under a new generation
  tPackage proxy(kPackage);
  EXPECT_TRUE(proxy.IsConnected());
  const tMailAddress before = proxy.ReplyAddress();
  tMessageRef reply;
  EXPECT_EQ(proxy.SendAndWait(tRef<tCertifiedMessage>(tRef<tTestRequest>::New()), 20, &reply),
            kMailNoDestination);
  EXPECT_NE(proxy.ReplyAddress(), before);
  EXPECT_EQ(newcomer.QueueCount(), 0);
}

TEST_F(PackageTest, SweptTimeoutEndsAnUnansweredRequest) {
  tMailbox silent;  // accepts requests, never answers
  ComponentServer.RegisterComponent(kPackage, kPackagePriority, silent.Address());
  // Has to run before SendAndWait blocks this thread, which cannot sweep while it waits.
  tTimeoutSweeper sweeper;
  tPackage proxy(kPackage);
  tMessageRef reply;
  EXPECT_EQ(proxy.SendAndWait(tRef<tCertifiedMessage>(tRef<tTestRequest>::New()), 20, &reply, 3),
            kMailTimedOut);
  sweeper.Stop();
}

TEST_F(PackageTest, EachLiveProxyHoldsOneSlot) {
  const int16_t before = MailboxTable.NextFreeSlot();
  {
    // The two reply mailboxes take neighbouring slots in order of construction and give them back
    // at the end of the scope.
    tPackage a(kPackage), b(kPackage);
    EXPECT_EQ(a.ReplyAddress().slot, before);
    EXPECT_EQ(b.ReplyAddress().slot, before + 1);
  }
  EXPECT_EQ(MailboxTable.MailboxAt(before), nullptr);
  EXPECT_EQ(MailboxTable.MailboxAt(before + 1), nullptr);
}

TEST_F(PackageTest, StaleReplyNeverAnswersTheNextRequest) {
  // The first request is answered wrongly and then once more; the second
  // must get its own reply, not the left-over one.
  tServer server([](const tCertifiedMessage& request) {
    const int32_t payload = static_cast<const tTestRequest&>(request).payload;
    if (payload == 1) {
      MailboxTable.Send(request.replyAddress, MakeMessage(kPackage, 21, 1));
      // This one would match package 30 and number 20 for the second request if the reply mailbox
      // had stayed; its payload of 1 would then show up against the expected 2.
      MailboxTable.Send(request.replyAddress, MakeMessage(kPackage, 20, 1));
    } else {
      MailboxTable.Send(request.replyAddress, MakeMessage(kPackage, 20, payload));
    }
  });
  ComponentServer.RegisterComponent(kPackage, kPackagePriority, server.Address());
  tPackage proxy(kPackage);
  tMessageRef reply;
  EXPECT_EQ(proxy.SendAndWait(tRef<tCertifiedMessage>(tRef<tTestRequest>::New(kPackage, int16_t(10001), 1)),
                              20, &reply),
            kMailWrongReply);
  ASSERT_EQ(proxy.SendAndWait(tRef<tCertifiedMessage>(tRef<tTestRequest>::New(kPackage, int16_t(10001), 2)),
                              20, &reply),
            kMailOk);
  EXPECT_EQ(MessageAs<tTestMessage>(reply)->payload, 2);
}
