// The flash package's state: mounting, the card poll and its notices, the
// subscriptions and the direct queries of the proxy.

#include "storage/flash/FlashPackageTestFixture.h"

#include <memory>

#include "kernel/String.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"
#include "storage/flash/PosixDevice.h"

namespace {

using FlashStoreTest = FlashPackageFixture;

// Both subscriptions are made before Start, so the notices of the first mount can be observed. The
// devices report ready in index order, and one list notice follows for all three files together.
TEST_F(FlashStoreTest, StartMountsTheDevicesInOrderWithTheirNotices) {
  tFlashTestFolder::WriteFile(demo_ + "a.slg", "demo");
  tFlashTestFolder::WriteFile(maps_ + "b.lcm", "map");
  InsertCard();
  tFlashTestFolder::WriteFile(card_ + "c.usr", "card");
  tMailbox listener;
  tInterfaceFlash flash;
  // The key given here comes back in each notice, which lets one mailbox serve several
  // subscriptions.
  flash.SubscribeDevices(5, listener.Address());
  flash.Subscribe(6, listener.Address());
  EXPECT_TRUE(Drain(listener).empty()) << "nothing is ready or listed yet";

  GetFlashStore().Start();

  const std::vector<tMessageRef> notices = Drain(listener);
  EXPECT_EQ(Describe(notices), "ready:0 ready:1 ready:2 ready:3 files");
  for (const tMessageRef& notice : notices) {
    if (notice->number == kMsgFLNewDeviceReady) {
      EXPECT_EQ(MessageAs<tMsgFLNewDeviceReady>(notice)->Key, 5);
    } else {
      EXPECT_EQ(MessageAs<tMsgFLFlashFilesChanged>(notice)->Key, 6);
    }
  }
  int16_t count = 0;
  EXPECT_EQ(flash.GetFileCount(&count), 0);
  EXPECT_EQ(count, 3);
}

TEST_F(FlashStoreTest, WithoutACardThreeDevicesMountAndOneListNoticeGoesOut) {
  tMailbox listener;
  tInterfaceFlash flash;
  flash.Subscribe(1, listener.Address());
  GetFlashStore().Start();
  // The test writes no files, yet the first poll still sends its one list notice.
  EXPECT_EQ(Describe(Drain(listener)), "files");
  int16_t devices = 0;
  flash.GetDeviceCount(&devices);
  EXPECT_EQ(devices, 4) << "the card slot stays in the table";
  // Both outputs start with values other than the expected ones, so the checks prove that they
  // were written. The query itself succeeds for a slot that is not ready.
  uint8_t ready = 1;
  int32_t kind = -1;
  EXPECT_EQ(flash.GetDeviceInfo(3, &kind, &ready, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(ready, 0);
}

TEST_F(FlashStoreTest, TheCardComesAndGoesWithNoticesInOrderAndFreshIds) {
  tFlashTestFolder::WriteFile(demo_ + "a.slg", "demo");
  tFlashStore& store = GetFlashStore();
  tMailbox listener;
  tInterfaceFlash flash;
  store.Start();
  const int32_t demoId = FileIdOf("a.slg");
  ASSERT_GE(demoId, 0);
  flash.Subscribe(1, listener.Address());
  flash.SubscribeDevices(2, listener.Address());
  flash.SubscribeDeviceRemoved(3, listener.Address());
  // Subscribing after Start brings immediate notices about what is already there; they are dropped
  // so that the next check sees only the card's arrival.
  Drain(listener);

  InsertCard();
  tFlashTestFolder::WriteFile(card_ + "x.usr", "x");
  tFlashTestFolder::WriteFile(card_ + "y.gpx", "y");
  // PingDevices polls on the calling thread, so its notices are in the mailbox when it returns.
  // Two new files still cause a single list notice.
  store.PingDevices();
  EXPECT_EQ(Describe(Drain(listener)), "ready:3 files");
  const int32_t cardId = FileIdOf("x.usr");
  EXPECT_GT(cardId, demoId) << "card files get ids above every earlier id";

  RemoveCard();
  store.PingDevices();
  // Leaving reverses the order of arriving: the files go from the list before the device is
  // reported as removed. A listener told of the removal therefore finds none of the card's files
  // listed any more.
  EXPECT_EQ(Describe(Drain(listener)), "files removed:3");
  tFlashFileInfo info;
  EXPECT_NE(flash.GetFileInfoById(cardId, info), 0) << "its ids are gone";
  EXPECT_EQ(flash.GetFileInfoById(demoId, info), 0) << "the folder devices keep theirs";

  InsertCard();
  tFlashTestFolder::WriteFile(card_ + "x.usr", "x");
  store.PingDevices();
  EXPECT_EQ(Describe(Drain(listener)), "ready:3 files");
  // The same name on a returning card gets a new id, so an id held from before the removal cannot
  // come to mean another file.
  EXPECT_GT(FileIdOf("x.usr"), cardId) << "ids are never reused";

  // An empty card leaves without a list notice.
  RemoveCard();
  store.PingDevices();
  InsertCard();
  store.PingDevices();
  // Drops the notices of the card with x.usr leaving and of the empty card arriving, so only the
  // last removal is checked.
  Drain(listener);
  RemoveCard();
  store.PingDevices();
  EXPECT_EQ(Describe(Drain(listener)), "removed:3");
}

TEST_F(FlashStoreTest, WhilePollingIsSuspendedTheCardChangesNothing) {
  InsertCard();
  tFlashStore& store = GetFlashStore();
  store.Start();
  tMailbox listener;
  tInterfaceFlash flash;
  flash.SubscribeDeviceRemoved(1, listener.Address());
  // While the flag is 1 a poll leaves the state alone, so the card still counts as ready after its
  // removal. The change is not lost: the first poll after the flag returns to 0 reports it.
  flash.SetTestFlag(1);
  RemoveCard();
  store.PingDevices();
  EXPECT_TRUE(store.Devices[3]->IsReady());
  EXPECT_TRUE(Drain(listener).empty());
  flash.SetTestFlag(0);
  store.PingDevices();
  EXPECT_FALSE(store.Devices[3]->IsReady());
  EXPECT_EQ(Describe(Drain(listener)), "removed:3");
}

TEST_F(FlashStoreTest, NewSubscribersHearOfWhatIsThereAlready) {
  tMailbox early;
  tInterfaceFlash flash;
  flash.Subscribe(9, early.Address());
  EXPECT_TRUE(Drain(early).empty()) << "nothing is listed before the first poll";

  InsertCard();
  GetFlashStore().Start();
  tMailbox late;
  // The immediate notices follow the order of these calls, files first and then the ready devices.
  // Subscribing to removals brings nothing at once.
  flash.Subscribe(4, late.Address());
  flash.SubscribeDevices(7, late.Address());
  flash.SubscribeDeviceRemoved(8, late.Address());
  const std::vector<tMessageRef> notices = Drain(late);
  EXPECT_EQ(Describe(notices), "files ready:0 ready:1 ready:2 ready:3");
  EXPECT_EQ(MessageAs<tMsgFLFlashFilesChanged>(notices[0])->Key, 4);

  // Unsubscribed lists hear nothing more.
  flash.Unsubscribe(4, late.Address());
  // The subscription to ready devices with key 7 stays in place, but a card that leaves sends no
  // ready notice, so silence is still expected.
  flash.UnsubscribeDeviceRemoved(8, late.Address());
  RemoveCard();
  GetFlashStore().PingDevices();
  EXPECT_TRUE(Drain(late).empty());
}

TEST_F(FlashStoreTest, AFullSubscriberListDropsTheNewEntry) {
  GetFlashStore().Start();
  tInterfaceFlash flash;
  std::vector<std::unique_ptr<tMailbox>> boxes;
  for (int i = 0; i < 11; ++i) {
    // Held by pointer, so growth of the vector never moves a mailbox that is already subscribed.
    boxes.push_back(std::make_unique<tMailbox>());
    flash.Subscribe(i, boxes.back()->Address());
  }
  // The list holds ten entries, so the subscriber with index 10 is left out. It gets no first
  // notice either, while the one with index 9 gets its usual one.
  EXPECT_EQ(GetFlashStore().FileSubscribers.Count(), 10);
  EXPECT_EQ(Drain(*boxes[10]).size(), 0u);
  EXPECT_EQ(Drain(*boxes[9]).size(), 1u);
}

TEST_F(FlashStoreTest, QueriesAnswerTheFailureValuesForBadIndexes) {
  tFlashTestFolder::WriteFile(demo_ + "one.txt", "12345");
  InsertCard();
  GetFlashStore().Start();
  tInterfaceFlash flash;

  int32_t kind = 0;
  EXPECT_EQ(flash.GetDeviceKind(3, &kind), 0);
  EXPECT_EQ(kind, 3);
  EXPECT_NE(flash.GetDeviceKind(4, &kind), 0);
  // A failed query overwrites its output, so a caller that ignores the result does not go on with
  // the kind of the device asked before.
  EXPECT_EQ(kind, -1);

  tString name("x");
  EXPECT_EQ(flash.GetDeviceName(3, name), 0);
  EXPECT_STREQ(name.ToUtf8().Get(), "Card slot 0");
  EXPECT_NE(flash.GetDeviceName(-1, name), 0);
  // The successful call left "Card slot 0" in the string, so an empty name shows that the failure
  // cleared it.
  EXPECT_TRUE(name.IsEmpty());

  int16_t count = 0;
  flash.GetFileCount(&count);
  ASSERT_EQ(count, 1);
  tFlashFileInfo info;
  EXPECT_EQ(flash.GetFileInfo(0, info), 0);
  EXPECT_EQ(info.Size, 5);
  EXPECT_EQ(info.FileKind, 4);
  EXPECT_EQ(info.DeviceIndex, 0);
  // Valid indexes run from 0 to count - 1, which makes count itself the first bad one.
  EXPECT_NE(flash.GetFileInfo(count, info), 0);
  EXPECT_EQ(static_cast<int32_t>(info.FileId), -1);
  EXPECT_EQ(info.DeviceIndex, -1);
  EXPECT_EQ(info.Size, 0);

  int64_t capacity = 1;
  int64_t used = 1;
  uint8_t ready = 0;
  int16_t maxFiles = 0;
  ASSERT_EQ(flash.GetDeviceInfo(3, &kind, &ready, nullptr, &capacity, &used, nullptr, &maxFiles), 0);
  EXPECT_EQ(ready, 1);
  if (kind == 3) {
    EXPECT_GT(capacity, 0) << "the card reports its host volume's size";
    EXPECT_EQ(capacity % 512, 0);
  } else {
    EXPECT_EQ(capacity, 0) << "other folder devices have no unit count";
  }
  EXPECT_EQ(capacity - used, GetFlashStore().Devices[3]->FreeBytes) << "capacity - used is the free space";
  EXPECT_EQ(maxFiles, 1024);
  // The outputs still hold the card's values from the call above, so the checks below prove that
  // the failure resets them.
  EXPECT_NE(flash.GetDeviceInfo(7, &kind, &ready, nullptr, &capacity, &used, nullptr, &maxFiles), 0);
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(capacity, 0);
  EXPECT_EQ(maxFiles, 0);

  tFlashDeviceInfo record;
  EXPECT_EQ(flash.GetDeviceInfoRecord(0, record), 0);
  EXPECT_EQ(record.DeviceKind, 0);
  EXPECT_EQ(record.Ready, 1);
  EXPECT_NE(flash.GetDeviceInfoRecord(5, record), 0);
  EXPECT_EQ(record.DeviceKind, -1);
}

TEST_F(FlashStoreTest, ReadFileRangeCutsAtTheEndOfTheFile) {
  // The pattern repeats every 251 bytes, so a read that is off by 256 or 512 bytes would not
  // match.
  const std::string bytes = tFlashTestFolder::Pattern(3000);
  tFlashTestFolder::WriteFile(demo_ + "log.slg", bytes);
  GetFlashStore().Start();
  tInterfaceFlash flash;
  const int32_t id = FileIdOf("log.slg");
  tByteBlock data;
  ASSERT_EQ(flash.ReadFileRange(id, 1000, 600, data), 0);
  ASSERT_EQ(data.Length(), 600);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Bytes()), 600), bytes.substr(1000, 600));
  // 2900 + 600 would end at 3500, so only the 100 bytes up to 3000 come back, and the short read
  // still counts as success.
  ASSERT_EQ(flash.ReadFileRange(id, 2900, 600, data), 0);
  EXPECT_EQ(data.Length(), 100);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Bytes()), 100), bytes.substr(2900));
  // An offset equal to the size is an error with its own code, not an empty success. The block
  // held 100 bytes before, so length 0 shows that it was cleared.
  EXPECT_EQ(flash.ReadFileRange(id, 3000, 10, data), 4);
  EXPECT_EQ(data.Length(), 0);
  EXPECT_EQ(flash.ReadFileRange(12345, 0, 10, data), 1);
}

// Needs neither folders nor the store, hence no fixture. Senders and receivers tell messages apart
// by package and number, so a changed number breaks their agreement even though everything still
// compiles.
TEST(FlashMessagesTest, MessagesCarryPackageNumberAndFieldsInOrder) {
  tRef<tMsgFLFormatDevice> format = tRef<tMsgFLFormatDevice>::New();
  EXPECT_EQ(format->packageId, 7);
  EXPECT_EQ(format->number, 10004);
  EXPECT_TRUE(format->VolumeName.IsEmpty());
  EXPECT_EQ(format->replyAddress, kNoMailAddress);
  EXPECT_TRUE(format->IsCertified());

  // The arguments fill the fields in order, the key first and then the device index. Both have the
  // same type, so the compiler would not notice a swap.
  tRef<tMsgFLNewDeviceReady> ready = tRef<tMsgFLNewDeviceReady>::New(int16_t{5}, int16_t{3});
  EXPECT_EQ(ready->number, 18);
  EXPECT_EQ(ready->Key, 5);
  EXPECT_EQ(ready->DeviceIndex, 3);
  EXPECT_FALSE(ready->IsCertified());

  EXPECT_EQ(tRef<tMsgFLCopyFileUpdate>::New(1, 2, 3)->number, 28);
  EXPECT_EQ(tRef<tMsgFLInternalCopyFile>::New()->number, 10016);
  EXPECT_EQ(tRef<tMsgFLFormatDeviceQuarvellReturn>::New(4)->Result, 4);
}

}  // namespace
