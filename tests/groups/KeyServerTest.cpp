// The key server: posts to its two subscribers, the key-pressed mark and
// the key echo sentence.

#include "groups/KeyServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/PackageTests.h"
#include "kernel/Mailbox.h"

namespace {

// One received key post reduced to plain values, so the tests can compare a mailbox's whole
// contents, order included, in a single EXPECT_EQ.
struct tPosted {
  int16_t Subscriber;
  int32_t Number;
  int32_t Code;
  bool operator==(const tPosted&) const = default;
};

// Empties the mailbox as it reads, so a second call returns only what was posted since the first.
std::vector<tPosted> Taken(tMailbox& inbox) {
  std::vector<tPosted> posted;
  tMessageRef message;
  while (inbox.Receive(&message) == kMailOk && message) {
    EXPECT_EQ(message->packageId, kKeyServerPackageId);
    const auto* key = MessageAs<tKeyServerKeyMessage>(message);
    posted.push_back({key->SubscriberKey, message->number, key->KeyCode});
  }
  return posted;
}

TEST(KeyServerTest, EachSubscriberGetsTheKeyUnderItsOwnKeyAndAThirdIsRefused) {
  tKeyServer& server = GetKeyServer();
  // The tests share one server, so each starts by clearing what an earlier one left.
  server.ResetForTest();
  tMailbox first, second;
  server.Subscribe(1, first.Address());
  server.Subscribe(2, first.Address());  // the same mailbox under a second key
  server.Subscribe(3, second.Address());
  EXPECT_EQ(server.SubscriberCount(), 2);
  server.PublishKeyDown(kKeyPower);
  server.PublishKeyUp(kKeyPower);
  EXPECT_EQ(Taken(first),
            (std::vector<tPosted>{
                {1, kMsgKYKeyDown, 11}, {2, kMsgKYKeyDown, 11}, {1, kMsgKYKeyUp, 11}, {2, kMsgKYKeyUp, 11}}));
  EXPECT_TRUE(Taken(second).empty());
  // Removing key 1 frees a place for key 3 but leaves key 2 subscribed, though both used the same
  // mailbox.
  server.Unsubscribe(1, first.Address());
  server.Subscribe(3, second.Address());
  server.PublishKeyUp(kKeyEnter);
  EXPECT_EQ(Taken(first), (std::vector<tPosted>{{2, kMsgKYKeyUp, 6}}));
  EXPECT_EQ(Taken(second), (std::vector<tPosted>{{3, kMsgKYKeyUp, 6}}));
}

TEST(KeyServerTest, WithoutSubscribersOnlyTheKeyPressedMarkIsSet) {
  tKeyServer& server = GetKeyServer();
  server.ResetForTest();
  EXPECT_FALSE(server.TakeKeyPressed());
  server.PublishKeyDown(kKeyMenu);
  EXPECT_TRUE(server.TakeKeyPressed());
  // Taking the mark clears it, so one press is reported once.
  EXPECT_FALSE(server.TakeKeyPressed());
}

TEST(KeyServerTest, AGoneSubscriberDoesNotStopTheOthers) {
  tKeyServer& server = GetKeyServer();
  server.ResetForTest();
  tMailbox kept;
  {
    // Destroyed at the end of the block while still subscribed, so the later publish meets a dead
    // address before it reaches the kept mailbox.
    tMailbox gone;
    server.Subscribe(1, gone.Address());
  }
  server.Subscribe(2, kept.Address());
  server.PublishKeyDown(kKeyExit);
  EXPECT_EQ(Taken(kept), (std::vector<tPosted>{{2, kMsgKYKeyDown, 5}}));
}

TEST(KeyServerTest, EchoSentenceCarriesTheCodeAndItsChecksum) {
  // "PQXVKEY,11": the exclusive-or of its characters is 0x74.
  const struct {
    int32_t Code;
    // The two 1s of "11" cancel, so "PQXVKEY," alone also gives 0x74; "0" makes it 0x74 ^ 0x30 =
    // 0x44, and "13" makes it 0x74 ^ 0x31 ^ 0x33 = 0x76.
    const char* Sentence;
  } cases[] = {{11, "$PQXVKEY,11*74\r\n"}, {0, "$PQXVKEY,0*44\r\n"}, {13, "$PQXVKEY,13*76\r\n"}};
  for (const auto& c : cases) {
    const tCharRef text = FormatKeyEcho(c.Code).ToUtf8();
    EXPECT_EQ(std::string(text.Get()), c.Sentence) << c.Code;
  }
  EXPECT_FALSE(tPackageTests::KeyEchoOn());  // off at start
}

}  // namespace
