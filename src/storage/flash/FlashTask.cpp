/*
 * Runs the message loop of the flash task and routes each request to its handler. FlashTaskEntry
 * receives from its mailbox and hands the message to DispatchFlashMessage, which picks a handler
 * by number from one of two constant tables. Simple handlers pass straight on to the shared flash
 * store, while the open and write handlers also answer the sender. State that outlives a message,
 * such as open writers, queued jobs and held-back answers, lives in that store and is touched here
 * under DeviceLock, with StoreLock added for the queue.
 */
#include "storage/flash/FlashTask.h"

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "platform/Clock.h"
#include "storage/flash/Device.h"
#include "storage/flash/FileWrite.h"
#include "storage/flash/FlashMessages.h"
#include "storage/flash/FlashStore.h"

namespace {

using tHandler = void (*)(const tMessageRef& message);

void PingRequest(const tMessageRef&) { GetFlashStore().PingDevices(); }

void QueueRequest(const tMessageRef& message) { GetFlashStore().QueueJob(message); }

// Checks the device, its free space and the writer list under DeviceLock, opens the stream with
// the lock released, then takes the lock again to record the writer. Every path ends at the single
// reply below, and fileId stays -1 unless the writer was recorded.
void OpenForWriteRequest(const tMessageRef& message) {
  tFlashStore& store = GetFlashStore();
  auto* request = MessageAs<tMsgFLOpenFileForWrite>(message);
  int32_t fileId = -1;
  int32_t result = kDeviceDone;
  DeviceLock.Enter();
  const int32_t deviceIndex = request->DeviceIndex;
  if (deviceIndex < 0 || deviceIndex >= store.DeviceCount || !store.Devices[deviceIndex]->IsReady()) {
    result = kDeviceNotMounted;
  } else if (request->Size > store.Devices[deviceIndex]->FreeBytes) {
    result = kDeviceBusy;
  } else if (store.OpenWriters.Count() >= store.OpenWriters.Capacity()) {
    // No room to keep the writer: refused before a file is made, never
    // answered as opened (only this task adds writers, so the room seen
    // here is still there after the open).
    result = kDeviceBusy;
  } else {
    DeviceLock.Leave();
    tRef<tFileWrite> stream;
    int32_t fileIndex = -1;
    if (!AllocateFileWrite(stream, 1)) {
      result = kDeviceFailed;
    } else {
      result = stream->Open(deviceIndex, request->FileName, request->Stamp, request->Flags, request->FileKind,
                            request->Size, &fileIndex);
    }
    DeviceLock.Enter();
    if (result == kDeviceDone) {
      const int32_t newId = stream->FileId;
      if (store.OpenWriters.Add(fileIndex, request->replyAddress, tAnyRef(stream))) {
        fileId = newId;
      } else {
        // A stream that could not be recorded has no entry for later writes to find, so it is
        // closed again and the sender gets busy with id -1.
        stream->Close();
        result = kDeviceBusy;
      }
    }
  }
  DeviceLock.Leave();
  MailboxTable.Send(request->replyAddress, tRef<tMsgFLOpenFileForWriteReturn>::New(fileId, result));
}

// Queues the whole message as a job and answers at once, or leaves the answer to the store when
// the queue is long. An unknown id, or a file with no open writer, is answered busy and nothing is
// queued.
void WriteDataRequest(const tMessageRef& message) {
  tFlashStore& store = GetFlashStore();
  auto* request = MessageAs<tMsgFLWriteFileData>(message);
  const int32_t fileId = request->FileId;
  const tMailAddress replyAddress = request->replyAddress;
  int16_t deviceIndex = -1;
  int32_t fileIndex = -1;
  if (!store.FindFileById(fileId, &deviceIndex, &fileIndex)) {
    MailboxTable.Send(replyAddress, tRef<tMsgFLFileDataWritten>::New(fileId, kDeviceBusy));
    return;
  }
  bool taken = false;
  bool deferred = false;
  DeviceLock.Enter();
  store.StoreLock.Enter();
  if (store.FindOpenWriter(fileIndex, fileId, nullptr) >= 0) {
    taken = true;
    // A writer faster than the programmer is held back: its answer waits
    // until the queue has drained.
    if (store.Jobs.Count() > store.kJobsBeforeHoldBack - 1) {
      // The count is taken before this block joins the queue: if the limit were 8, a block that
      // finds 7 jobs is answered at once and one that finds 8 is held back.
      tRef<tFlashStore::tDeferredAck> ack = tRef<tFlashStore::tDeferredAck>::New();
      // If no acknowledgement could be made, deferred stays false and the writer is answered
      // below, so it misses the hold-back but is not left without a reply.
      if (ack) {
        ack->ReplyAddress = replyAddress;
        ack->FileId = fileId;
        store.DeferredAcks.PushBack(ack);
        deferred = true;
      }
    }
    store.Jobs.PushBack(message);
    store.ProgrammerWake.Set();
  }
  store.StoreLock.Leave();
  DeviceLock.Leave();
  if (!deferred)
    MailboxTable.Send(replyAddress,
                      tRef<tMsgFLFileDataWritten>::New(fileId, taken ? kDeviceDone : kDeviceBusy));
}

constexpr int32_t kFirstTableSize = 38;
constexpr int32_t kSecondTableSize = 24;

// The array sits in a struct because a function cannot return a bare array. Slots not named here
// stay null, and a message number beyond the table fails to compile.
constexpr auto kFirstTable = [] {
  struct {
    tHandler entries[kFirstTableSize] = {};
  } table;
  table.entries[kMsgFLPingDevices] = &PingRequest;
  table.entries[kMsgFLFlushFile] = &QueueRequest;
  return table;
}();

constexpr auto kSecondTable = [] {
  struct {
    tHandler entries[kSecondTableSize] = {};
  } table;
  table.entries[kMsgFLFormatDevice - kFirstCertifiedNumber] = &QueueRequest;
  table.entries[kMsgFLEraseFile - kFirstCertifiedNumber] = &QueueRequest;
  table.entries[kMsgFLOpenFileForWrite - kFirstCertifiedNumber] = &OpenForWriteRequest;
  table.entries[kMsgFLWriteFileData - kFirstCertifiedNumber] = &WriteDataRequest;
  table.entries[kMsgFLCloseFile - kFirstCertifiedNumber] = &QueueRequest;
  table.entries[kMsgFLRenameFile - kFirstCertifiedNumber] = &QueueRequest;
  table.entries[kMsgFLRenameDevice - kFirstCertifiedNumber] = &QueueRequest;
  table.entries[kMsgFLFormatDeviceQuarvell - kFirstCertifiedNumber] = &QueueRequest;
  return table;
}();

}  // namespace

// Each number is tested against its table's range before indexing: kFirstCertifiedNumber + 23
// reaches the last slot of the second table, while + 24 leaves the handler null and the message is
// dropped.
void DispatchFlashMessage(const tMessageRef& message) {
  if (!message || message->packageId != kFlashPackageId) return;
  const int32_t number = message->number;
  tHandler handler = nullptr;
  if (number >= 0 && number < kFirstTableSize)
    handler = kFirstTable.entries[number];
  else if (number >= kFirstCertifiedNumber && number - kFirstCertifiedNumber < kSecondTableSize)
    handler = kSecondTable.entries[number - kFirstCertifiedNumber];
  if (handler != nullptr) handler(message);
}

// Runs on the tick under the kernel lock, while the "Flash" task may be
// making the store, which takes that lock: the tick only polls a store made
// already, and never waits for the one being made.
void PollFlashDevices() {
  if (tFlashStore* store = ExistingFlashStore()) store->PollDevices();
}

// The store is given the mailbox address before the started event is set, and it starts only after
// all tasks exist. The mailbox is registered last, so requests routed by package id find a started
// store.
void FlashTaskEntry(void* argument) {
  (void)argument;
  tFlashStore& store = GetFlashStore();
  tMailboxRef mailbox = tMailboxRef::New();
  if (mailbox) store.SetFlashTaskAddress(mailbox->Address());
  TaskStartedEvent.Set();
  AllTasksCreatedEvent.Wait();
  store.Start();
  if (mailbox) ComponentServer.RegisterComponent(kFlashPackageId, kPackagePriority, mailbox->Address());
  for (;;) {
    // Once the unit shuts down waits return at once: the task stops.
    if (IsShuttingDown() || !mailbox) StopTaskForShutdown();
    // A failed wait goes back to the top, where the shutdown test is made again before anything is
    // received.
    if (mailbox->Wait() != 0) continue;
    tMessageRef message;
    if (mailbox->Receive(&message) == kMailOk) DispatchFlashMessage(message);
  }
}
