// The "Flash" task's quick requests and the flow control of write requests,
// driven through its dispatch on the test's own thread, and the requests of
// the proxies served by the two running tasks.

#include "storage/flash/FlashPackageTestFixture.h"

#include "kernel/ByteBlock.h"
#include "kernel/MailboxTable.h"
#include "kernel/String.h"
#include "storage/flash/FileWrite.h"
#include "storage/flash/PackageFlash.h"

namespace {

// Most tests start no tasks: DispatchFlashMessage handles a request on the test's thread, and
// queued jobs wait until RunNextJob is called. That makes JobCount exact at every step. Tests that
// go through tPackageFlash start the real tasks, or a thread in their place, because its calls
// wait for a reply.
class FlashTaskTest : public FlashPackageFixture {
protected:
  void SetUp() override {
    FlashPackageFixture::SetUp();
    InsertCard();
  }

  // Dispatches an open-for-write request as the flash task would; the
  // reply lands in the test's mailbox.
  tRef<tMsgFLOpenFileForWriteReturn> OpenByRequest(const char* name, int32_t size = 100) {
    tRef<tMsgFLOpenFileForWrite> request = tRef<tMsgFLOpenFileForWrite>::New();
    request->DeviceIndex = 3;
    request->Size = size;
    request->FileName = tString(name);
    request->FileKind = 4;
    request->replyAddress = replies_.Address();
    DispatchFlashMessage(request);
    tMessageRef reply;
    EXPECT_EQ(replies_.Receive(&reply), kMailOk);
    // A missing or wrong reply gives a null reference, so callers must test the result before they
    // read its fields.
    if (!reply || reply->number != kMsgFLOpenFileForWriteReturn) return {};
    return tRef<tMsgFLOpenFileForWriteReturn>(MessageAs<tMsgFLOpenFileForWriteReturn>(reply));
  }

  // Returns without looking for the acknowledgement, since it may be held back. Acks collects
  // whatever has arrived.
  void DispatchWrite(int32_t fileId, const std::string& bytes) {
    tRef<tMsgFLWriteFileData> request =
        tRef<tMsgFLWriteFileData>::New(fileId, tByteBlock(bytes.data(), static_cast<int32_t>(bytes.size())));
    request->replyAddress = replies_.Address();
    DispatchFlashMessage(request);
  }

  // The write acknowledgements waiting in the test's mailbox.
  std::vector<int32_t> Acks() {
    // Each call empties the mailbox, so the result covers only the answers since the previous
    // call, in order of arrival. A message of another kind fails the test.
    std::vector<int32_t> results;
    for (const tMessageRef& message : Drain(replies_)) {
      EXPECT_EQ(message->number, kMsgFLFileDataWritten);
      results.push_back(MessageAs<tMsgFLFileDataWritten>(message)->Result);
    }
    return results;
  }

  tMailbox replies_;
};

TEST_F(FlashTaskTest, AnOpenLargerThanTheCardsFreeSpaceIsRefused) {
  GetFlashStore().Start();
  // One byte less than the request below needs, which tests the limit exactly.
  GetFlashStore().Devices[3]->FreeBytes = 1000;
  tRef<tMsgFLOpenFileForWriteReturn> reply = OpenByRequest("big.txt", 1001);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Result, 1);
  EXPECT_EQ(reply->FileId, -1);

  RemoveCard();
  GetFlashStore().PingDevices();
  reply = OpenByRequest("other.txt", 10);
  ASSERT_TRUE(reply);
  // Result 4 separates a device that is not ready from the 1 given for too little space.
  EXPECT_EQ(reply->Result, 4) << "not ready after the card left";
}

TEST_F(FlashTaskTest, AWriteForAFileNoWriterHoldsAnswersOneAtOnce) {
  tFlashTestFolder::WriteFile(card_ + "plain.txt", "abc");
  GetFlashStore().Start();
  // This file is listed but was never opened for writing, and the next id belongs to no file. Both
  // get the same answer, and neither leaves a job behind.
  DispatchWrite(FileIdOf("plain.txt"), "xyz");
  DispatchWrite(98765, "xyz");
  EXPECT_EQ(Acks(), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(GetFlashStore().JobCount(), 0);
}

TEST_F(FlashTaskTest, WriteAcknowledgementsAreHeldBackWhileTheQueueIsLong) {
  tFlashStore& store = GetFlashStore();
  store.Start();
  tRef<tMsgFLOpenFileForWriteReturn> opened = OpenByRequest("log.txt");
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->Result, 0);
  const int32_t id = opened->FileId;

  // Five requests find at most four jobs waiting and are answered at once;
  // the next two find five and wait.
  std::string expected;
  // Nothing runs the queue during the loop, so request i finds exactly i jobs waiting. The
  // different seeds would expose chunks written in the wrong order.
  for (int i = 0; i < 7; ++i) {
    const std::string chunk = tFlashTestFolder::Pattern(3000, i);
    expected += chunk;
    DispatchWrite(id, chunk);
  }
  EXPECT_EQ(Acks(), (std::vector<int32_t>(5, 0)));
  EXPECT_EQ(store.JobCount(), 7);

  ASSERT_TRUE(store.RunNextJob());
  EXPECT_TRUE(Acks().empty()) << "six jobs still wait";
  // By now all seven writes are acknowledged although five jobs have not run. An acknowledgement
  // of 0 thus means that the data was accepted, not that it is on the card.
  ASSERT_TRUE(store.RunNextJob());
  EXPECT_EQ(Acks(), (std::vector<int32_t>{0, 0})) << "five wait: both held-back answers go out, oldest first";
  // Running the remaining five jobs must bring no second answer for a write that was already
  // acknowledged.
  while (store.RunNextJob()) {}
  EXPECT_TRUE(Acks().empty());

  tRef<tMsgFLCloseFile> close = tRef<tMsgFLCloseFile>::New(id);
  close->replyAddress = replies_.Address();
  // The close is queued as a job like the writes, so its answer comes only once that job has run,
  // behind all data queued earlier.
  DispatchFlashMessage(close);
  ASSERT_TRUE(store.RunNextJob());
  std::vector<tMessageRef> closed = Drain(replies_);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(MessageAs<tMsgFLFileClosed>(closed[0])->FileId, id);
  EXPECT_EQ(MessageAs<tMsgFLFileClosed>(closed[0])->Result, 0);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "log.txt"), expected);
}

TEST_F(FlashTaskTest, AnEleventhRequestOpenedWriterIsRefusedNotReportedAsOpen) {
  GetFlashStore().Start();
  // Ten writers may be open at once. None of them is closed here, so f10.txt finds no place.
  for (int i = 0; i < 10; ++i) {
    tRef<tMsgFLOpenFileForWriteReturn> reply = OpenByRequest(("f" + std::to_string(i) + ".txt").c_str());
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->Result, 0) << i;
  }
  tRef<tMsgFLOpenFileForWriteReturn> eleventh = OpenByRequest("f10.txt");
  ASSERT_TRUE(eleventh);
  EXPECT_EQ(eleventh->Result, 1);
  EXPECT_EQ(eleventh->FileId, -1);
  EXPECT_EQ(FileIdOf("f10.txt"), -1) << "no file is made for a writer that cannot be kept";
  EXPECT_FALSE(std::filesystem::exists(card_ + "f10.txt"));
}

TEST_F(FlashTaskTest, OtherPackagesAndUnknownNumbersAreIgnored) {
  GetFlashStore().Start();
  // A known request type with a foreign package id, so the package check alone must stop it. The
  // two messages after it carry the right package but numbers the task does not handle.
  tRef<tMsgFLEraseFile> foreign = tRef<tMsgFLEraseFile>::New(0);
  foreign->packageId = 6;
  DispatchFlashMessage(foreign);
  tRef<tCertifiedMessage> unknown = tRef<tCertifiedMessage>::New(7, int16_t{10023});
  DispatchFlashMessage(unknown);
  tRef<tMessage> plain = tRef<tMessage>::New(7, int16_t{37});
  DispatchFlashMessage(plain);
  EXPECT_EQ(GetFlashStore().JobCount(), 0);
}

// The requests of the proxies, served by the running tasks.
TEST_F(FlashTaskTest, RequestsThroughTheProxyAreServedByTheTasks) {
  // Both files are in place before the tasks start, so the first mount lists them and FileIdOf
  // finds them.
  tFlashTestFolder::WriteFile(card_ + "old.txt", "old");
  tFlashTestFolder::WriteFile(demo_ + "demo.slg", "demo");
  StartFlashTasks();
  tPackageFlash flash;
  ASSERT_TRUE(flash.IsConnected());

  int32_t id = -1;
  ASSERT_EQ(flash.OpenFileForWrite(3, 10, tString("new.txt"), 0, 0, 4, &id), 0);
  ASSERT_GE(id, 0);
  // The refusal lasts only as long as the writer: the erase further down succeeds on a file that
  // nobody is writing.
  EXPECT_EQ(flash.EraseFile(id), 1) << "a file a writer holds is not erased";
  const std::string first = tFlashTestFolder::Pattern(9000, 1);
  const std::string second = tFlashTestFolder::Pattern(500, 2);
  EXPECT_EQ(flash.WriteFileData(id, tByteBlock(first.data(), static_cast<int32_t>(first.size()))), 0);
  // A flush between two writes must neither lose nor reorder data. The file has to hold the 9000
  // bytes followed by the 500.
  flash.FlushFile(id);
  EXPECT_EQ(flash.WriteFileData(id, tByteBlock(second.data(), static_cast<int32_t>(second.size()))), 0);
  EXPECT_EQ(flash.CloseFile(id), 0);
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "new.txt"), first + second);
  EXPECT_EQ(flash.WriteFileData(id, tByteBlock("x", 1)), 1) << "a closed file takes no more data";
  EXPECT_EQ(flash.CloseFile(id), 1);

  EXPECT_EQ(flash.RenameFile(FileIdOf("old.txt"), tString("renamed.txt")), 0);
  EXPECT_TRUE(std::filesystem::exists(card_ + "renamed.txt"));
  // A name that would lead out of the device's folder is refused with its own code, apart from the
  // 2 for an unknown file id.
  EXPECT_EQ(flash.RenameFile(FileIdOf("renamed.txt"), tString("../escape.txt")), 5);
  EXPECT_EQ(flash.RenameFile(4242, tString("x.txt")), 2);

  const int32_t renamed = FileIdOf("renamed.txt");
  EXPECT_EQ(flash.EraseFile(renamed), 0);
  EXPECT_FALSE(std::filesystem::exists(card_ + "renamed.txt"));
  // The id left the list with the file, so a second erase answers as for an unknown file.
  EXPECT_EQ(flash.EraseFile(renamed), 2);

  // The folder devices support neither formatting nor renaming.
  EXPECT_EQ(flash.FormatDevice(0, tString("VOL")), 3);
  // Each kind of request has its own code for an unsupported operation: 3 for formatting, 4 here
  // and 2 for renaming. Device 9 does not exist and answers 1.
  EXPECT_EQ(flash.FormatDeviceQuarvell(0, tString("VOL")), 4);
  EXPECT_EQ(flash.RenameDevice(0, tString("vol")), 2);
  EXPECT_EQ(flash.FormatDevice(9, tString("VOL")), 1);
  // A refused format must leave both the file and its listing untouched.
  EXPECT_EQ(tFlashTestFolder::ReadFile(demo_ + "demo.slg"), "demo");
  EXPECT_GE(FileIdOf("demo.slg"), 0);
}

TEST_F(FlashTaskTest, TheTickPollFindsTheCardThroughTheFlashTask) {
  // The set-up inserted a card. It is taken out before the tasks start, so the first mount finds
  // three devices and the later arrival is a real change.
  RemoveCard();
  StartFlashTasks();
  tMailbox listener;
  tInterfaceFlash flash;
  flash.SubscribeDevices(1, listener.Address());
  flash.SubscribeDeviceRemoved(2, listener.Address());
  EXPECT_EQ(Describe(Drain(listener)), "ready:0 ready:1 ready:2");
  InsertCard();
  PollFlashDevices();
  // The poll runs on the flash task, so the notice may not be there yet when PollFlashDevices
  // returns. Next waits for it, where Drain could come too early.
  tMessageRef notice = Next(listener);
  ASSERT_TRUE(notice);
  EXPECT_EQ(Describe({notice}), "ready:3");
  RemoveCard();
  PollFlashDevices();
  notice = Next(listener);
  ASSERT_TRUE(notice);
  EXPECT_EQ(Describe({notice}), "removed:3");
}

// A stand-in flash package that answers every write with another file id.
TEST_F(FlashTaskTest, AWriteReplyNamingAnotherFileAnswersThree) {
  // Set by hand because this test does not start the flash tasks.
  ThreadsStarted = 1;
  tMailboxRef fake = tMailboxRef::New();
  // Registering the mailbox under the flash package's id brings the proxy's requests to the thread
  // below.
  ComponentServer.RegisterComponent(kFlashPackageId, kPackagePriority, fake->Address());
  // WriteFileData blocks until it is answered, so the reply must come from another thread. The
  // capture by value gives that thread its own reference to the mailbox.
  std::thread server([fake] {
    tMessageRef request = Next(*fake);
    if (!request) return;
    auto* write = MessageAs<tMsgFLWriteFileData>(request);
    // The reply names file 6 for a request about file 5 but carries result 0. Judged by the result
    // alone it would pass as success, so the 3 shows that the proxy compares the ids.
    MailboxTable.Send(write->replyAddress, tRef<tMsgFLFileDataWritten>::New(write->FileId + 1, 0));
  });
  tPackageFlash flash;
  EXPECT_EQ(flash.WriteFileData(5, tByteBlock("ab", 2)), 3);
  // A std::thread that is still joinable when destroyed ends the whole program.
  server.join();
}

}  // namespace
