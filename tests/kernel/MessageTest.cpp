/*
 * Checks sending through the mailbox table: which destinations and reply addresses it refuses, who
 * holds a message afterwards, and when a certified send returns. TestMessagesAlive counts the live
 * test messages, so a handle that was not let go shows up as a count above zero.
 */
#include <memory>
#include <vector>

#include "MessagingFixture.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"

namespace {
using MessageTest = MessagingTest;
}

TEST_F(MessageTest, SendToDeadDestinationsFails) {
  tMailbox live;     // slot 0, generation 0
  tMailbox retired;  // slot 1
  // Taken before Reset, so it still names slot 1 once that slot is empty.
  const tMailAddress retiredAddress = retired.Address();
  retired.Reset();  // slot 1 empty now
  struct {
    const char* what;
    tMailAddress to;
  } const cases[] = {
      {"slot past the table", {100, 0}},
      {"no address", {-1, 0}},
      {"negative slot", {-32768, 0}},
      {"empty slot", retiredAddress},
      {"occupied slot, wrong generation", {live.Address().slot, int16_t(live.Address().generation + 7)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MailboxTable.Send(c.to, MakeMessage()), kMailNoDestination) << c.what;
    EXPECT_EQ(TestMessagesAlive, 0) << c.what << ": the send releases the message";
  }
  // A live destination does not help an empty handle, and this failed send is still the one
  // remembered as the last destination.
  EXPECT_EQ(MailboxTable.Send(live.Address(), tMessageRef()), kMailNoDestination);
  EXPECT_EQ(live.QueueCount(), 0);
  EXPECT_EQ(MailboxTable.LastDestination(), live.Address());
}

TEST_F(MessageTest, SendMovesTheHandleAndStampsTheSlot) {
  tMailbox box;
  tMessageRef kept = MakeMessage(77, 3, 42);
  ASSERT_EQ(MailboxTable.Send(box.Address(), kept), kMailOk);  // a counted copy goes
  EXPECT_EQ(kept->targetSlot, box.Address().slot);
  tMessageRef received;
  ASSERT_EQ(box.Receive(&received), kMailOk);
  EXPECT_EQ(received.Get(), kept.Get());
  // kept and received are the two; a handle still in the queue would make it three.
  EXPECT_EQ(HandleCountOf(CountedBlockOf(kept.Get())), 2);  // the queue let go
  EXPECT_EQ(MessageAs<tTestMessage>(received)->payload, 42);
  kept = nullptr;
  received = nullptr;
  EXPECT_EQ(TestMessagesAlive, 0);
}

TEST_F(MessageTest, CertifiedRequestNeedsLiveReplyAddress) {
  tMailbox destination;
  tMailAddress cleared;
  {
    tMailbox reply;
    cleared = reply.Address();
  }
  const tMailAddress replies[] = {cleared, kNoMailAddress, {100, 0}};
  for (tMailAddress replyAddress : replies) {
    auto request = tRef<tTestRequest>::New();
    request->replyAddress = replyAddress;
    // The request is moved in, so a refusal leaves no handle here and the message is destroyed.
    EXPECT_EQ(MailboxTable.Send(destination.Address(), tMessageRef(std::move(request))), kMailNoReplyAddress);
  }
  EXPECT_EQ(destination.QueueCount(), 0);
  EXPECT_EQ(TestMessagesAlive, 0);
}

TEST_F(MessageTest, CertifiedSendBlocksUntilTheReply) {
  tMailbox server;
  tMailbox replyBox;
  // The server needs its own thread, because the certified send below blocks this one until the
  // reply arrives; the fixture's watchdog ends the process if it never does.
  std::thread serving([&] {
    ASSERT_EQ(server.Wait(), kMailOk);
    tMessageRef request;
    ASSERT_EQ(server.Receive(&request), kMailOk);
    auto* certified = MessageAs<tCertifiedMessage>(request);
    EXPECT_EQ(MailboxTable.Send(certified->replyAddress, MakeMessage(77, 2)), kMailOk);
  });
  auto request = tRef<tTestRequest>::New();
  request->replyAddress = replyBox.Address();
  EXPECT_EQ(MailboxTable.Send(server.Address(), tMessageRef(std::move(request))), kMailOk);
  // The send returned only because the reply is queued.
  EXPECT_EQ(replyBox.QueueCount(), 1);
  serving.join();
}

TEST_F(MessageTest, ArrayOfMessagesDestroyedElementByElement) {
  tRef<tTestMessage> messages;
  ASSERT_TRUE(messages.Create(3));
  EXPECT_EQ(TestMessagesAlive, 3);
  // One handle holds all three elements, so clearing it has to run three destructors.
  messages = nullptr;
  EXPECT_EQ(TestMessagesAlive, 0);
}
