#include "storage/flash/FlashProgrammer.h"

#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Task.h"
#include "storage/flash/Device.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FileWrite.h"
#include "storage/flash/FlashMessages.h"
#include "storage/flash/FlashStore.h"

tMsgFLInternalCopyFile::tMsgFLInternalCopyFile() = default;
tMsgFLInternalCopyFile::~tMsgFLInternalCopyFile() = default;

namespace {

constexpr int32_t kCopyUpdateInterval = 32768;

template <class tReply, class... tArgs>
void Reply(const tMessageRef& request, tArgs... args) {
  const tMailAddress address = MessageAs<tCertifiedMessage>(request)->replyAddress;
  MailboxTable.Send(address, tRef<tReply>::New(args...));
}

bool IsUsableDevice(tFlashStore& store, int32_t deviceIndex) {
  return deviceIndex >= 0 && deviceIndex < store.DeviceCount && store.Devices[deviceIndex]->IsReady();
}

void FlushJob(tFlashStore& store, const tMessageRef& job) {
  const int32_t fileId = MessageAs<tMsgFLFlushFile>(job)->FileId;
  int16_t deviceIndex = -1;
  int32_t fileIndex = -1;
  if (!store.FindFileById(fileId, &deviceIndex, &fileIndex)) return;
  // The stream stays listed while it reopens, and the flash task reads a
  // listed writer's file id under the device lock (a write request looks
  // its writer up): the reopen, which sets that id again, holds it too.
  tLockScope deviceLock(DeviceLock);
  tRef<tFileWrite> stream;
  if (store.FindOpenWriter(fileIndex, fileId, &stream) < 0) return;
  stream->Reopen();
}

// Format and format in the maker's layout.
template <class tRequest, class tReturn>
void FormatJob(tFlashStore& store, const tMessageRef& job, bool quarvell) {
  auto* request = MessageAs<tRequest>(job);
  int32_t result = kDeviceBusy;
  {
    tLockScope deviceLock(DeviceLock);
    if (IsUsableDevice(store, request->DeviceIndex)) {
      tDevice& device = *store.Devices[request->DeviceIndex];
      result = quarvell ? device.FormatQuarvell(request->VolumeName) : device.Format(request->VolumeName);
      if (result == kDeviceDone) {
        tLockScope storeLock(store.StoreLock);
        store.ForgetDeviceFiles(request->DeviceIndex, true);
        store.NotifyFilesChanged();
      }
    }
  }
  Reply<tReturn>(job, result);
}

void EraseJob(tFlashStore& store, const tMessageRef& job) {
  const int32_t result = store.EraseFileNow(MessageAs<tMsgFLEraseFile>(job)->FileId);
  Reply<tMsgFLEraseFileReturn>(job, result);
}

int32_t WriteDataJob(tFlashStore& store, const tMessageRef& job) {
  auto* request = MessageAs<tMsgFLWriteFileData>(job);
  int16_t deviceIndex = -1;
  int32_t fileIndex = -1;
  if (!store.FindFileById(request->FileId, &deviceIndex, &fileIndex)) return kDeviceBusy;
  tRef<tFileWrite> stream;
  if (store.FindOpenWriter(fileIndex, request->FileId, &stream) < 0) return kDeviceBusy;
  const uint8_t* bytes = request->Data.Bytes();
  for (int32_t i = 0; i < request->Data.Length(); ++i) stream->WriteUInt8(bytes[i]);
  const int32_t result = stream->State;
  if (result != tFileWrite::kStateOpen) {
    // A stream that lost its file takes no more data.
    tLockScope deviceLock(DeviceLock);
    int32_t position = store.FindOpenWriter(fileIndex, request->FileId, nullptr);
    if (position >= 0) store.OpenWriters.RemoveAt(&position);
  }
  return result;
}

void CloseJob(tFlashStore& store, const tMessageRef& job) {
  const int32_t fileId = MessageAs<tMsgFLCloseFile>(job)->FileId;
  int16_t deviceIndex = -1;
  int32_t fileIndex = -1;
  int32_t result = kDeviceBusy;
  if (store.FindFileById(fileId, &deviceIndex, &fileIndex)) {
    tRef<tFileWrite> stream;
    {
      tLockScope deviceLock(DeviceLock);
      int32_t position = store.FindOpenWriter(fileIndex, fileId, &stream);
      if (position >= 0) store.OpenWriters.RemoveAt(&position);
    }
    if (stream) {
      result = stream->State;
      // The last block or the replacement of the final name can still be
      // refused: such a file is not saved and must not be answered as done.
      if (stream->Close() == tFileWrite::kStateFailed && result == tFileWrite::kStateOpen)
        result = tFileWrite::kStateFailed;
    }
    store.NotifyFilesChanged();
  }
  Reply<tMsgFLFileClosed>(job, fileId, result);
}

void RenameFileJob(tFlashStore& store, const tMessageRef& job) {
  auto* request = MessageAs<tMsgFLRenameFile>(job);
  Reply<tMsgFLRenameFileReturn>(job, store.RenameFileNow(request->FileId, request->NewName));
}

void RenameDeviceJob(tFlashStore& store, const tMessageRef& job) {
  auto* request = MessageAs<tMsgFLRenameDevice>(job);
  int32_t result = kDeviceBusy;
  {
    tLockScope deviceLock(DeviceLock);
    if (IsUsableDevice(store, request->DeviceIndex)) {
      tString name = request->VolumeName;
      name.ToUpper();
      result = store.Devices[request->DeviceIndex]->Rename(name);
      if (result == kDeviceDone) {
        tLockScope storeLock(store.StoreLock);
        store.NotifyNewDeviceReady(request->DeviceIndex);
      }
    }
  }
  Reply<tMsgFLRenameDeviceReturn>(job, result);
}

void CopyJob(tFlashStore& store, const tMessageRef& job) {
  auto* request = MessageAs<tMsgFLInternalCopyFile>(job);
  tFileWrite& destination = *request->Destination;
  tFileRead& source = *request->Source;
  const int32_t fileId = destination.FileId;
  const int32_t total = source.FileSize;
  int32_t done = 0;
  bool failed = false;
  while (done < total) {
    // A destination that refused a block or lost its device (the card was
    // pulled) takes nothing more: the copy ends here as failed.
    if (destination.State != tFileWrite::kStateOpen) {
      failed = true;
      break;
    }
    if (done < total - 4) {
      uint32_t word = 0;
      source.ReadUInt32(word);
      destination.WriteUInt32(word);
      done += 4;
    } else {
      uint8_t byte = 0;
      source.ReadUInt8(byte);
      destination.WriteUInt8(byte);
      done += 1;
    }
    if (done % kCopyUpdateInterval == 0) SendCopyUpdate(fileId, done, total, request->ProgressAddress);
  }
  if (destination.State != tFileWrite::kStateOpen) failed = true;
  // The last notice comes once the file is complete under its name, so that
  // whoever sees the full count can use the file.
  if (destination.Close() != tFileWrite::kStateClosed) failed = true;
  source.Close();
  if (failed) {
    done = done >= total ? total - 1 : done;
    if (done < 0) done = 0;
  }
  // The file the copy replaced keeps its content when the copy failed;
  // otherwise its listing (old size, same name) would stand beside the new
  // one, and erasing it would delete the copy.
  if (!failed && request->ReplacedFileId >= 0) store.ForgetFileRecord(request->ReplacedFileId);
  SendCopyUpdate(fileId, done, total, request->ProgressAddress);
  store.NotifyFilesChanged();
  request->Destination.Clear();
  request->Source.Clear();
}

// Runs one job; the write-data job's result, 0 after any other.
int32_t RunJob(tFlashStore& store, const tMessageRef& job) {
  switch (job->number) {
    case kMsgFLFlushFile: FlushJob(store, job); break;
    case kMsgFLFormatDevice:
      FormatJob<tMsgFLFormatDevice, tMsgFLFormatDeviceReturn>(store, job, false);
      break;
    case kMsgFLFormatDeviceQuarvell:
      FormatJob<tMsgFLFormatDeviceQuarvell, tMsgFLFormatDeviceQuarvellReturn>(store, job, true);
      break;
    case kMsgFLEraseFile: EraseJob(store, job); break;
    case kMsgFLWriteFileData: return WriteDataJob(store, job);
    case kMsgFLCloseFile: CloseJob(store, job); break;
    case kMsgFLRenameFile: RenameFileJob(store, job); break;
    case kMsgFLRenameDevice: RenameDeviceJob(store, job); break;
    case kMsgFLInternalCopyFile: CopyJob(store, job); break;
    default: break;
  }
  return 0;
}

}  // namespace

int32_t tFlashStore::RenameFileNow(int32_t fileId, const tString& newName) {
  tLockScope deviceLock(DeviceLock);
  int16_t deviceIndex = -1;
  int32_t fileIndex = -1;
  if (!FindFileById(fileId, &deviceIndex, &fileIndex) || !IsUsableDevice(*this, deviceIndex))
    return kDeviceFailed;
  const int32_t result = Devices[deviceIndex]->RenameFile(fileIndex, newName);
  if (result == kDeviceDone) NotifyFilesChanged();
  return result;
}

tString PlainFileName(const tString& path) {
  int32_t start = 0;
  for (int32_t i = 0; i < path.Length(); ++i) {
    const uint16_t code = path.CodeAt(i);
    if (code == '/' || code == '\\') start = i + 1;
  }
  if (start == 0) return path;
  if (start >= path.Length()) return tString();
  return path.SubString(start, path.Length() - 1);
}

void SendCopyUpdate(int32_t destinationFileId, int32_t bytesDone, int32_t totalBytes,
                    tMailAddress progressAddress) {
  MailboxTable.Send(progressAddress,
                    tRef<tMsgFLCopyFileUpdate>::New(destinationFileId, bytesDone, totalBytes));
}

void tFlashStore::QueueJob(const tMessageRef& request) {
  {
    tLockScope lock(StoreLock);
    Jobs.PushBack(request);
  }
  ProgrammerWake.Set();
}

int32_t tFlashStore::JobCount() {
  tLockScope lock(StoreLock);
  return Jobs.Count();
}

int32_t tFlashStore::CopyFile(int32_t sourceFileId, int32_t destinationDevice, tMailAddress progressAddress,
                              int32_t* destinationFileId) {
  if (destinationFileId) *destinationFileId = -1;
  tFlashFileInfo info;
  if (GetFileInfoById(sourceFileId, info) != 0) return 3;
  tRef<tFileRead> source;
  if (!AllocateFileRead(source, 1)) return 3;
  if (!source->Open(sourceFileId, true) || source->AtEnd()) return 3;

  uint8_t ready = 0;
  uint8_t mounted = 0;
  int64_t capacity = 0;
  int64_t used = 0;
  if (GetDeviceInfoFields(destinationDevice, nullptr, &ready, &mounted, &capacity, &used, nullptr, nullptr) ||
      ready == 0)
    return 1;
  if (mounted == 0) return 2;
  if (capacity - used < info.Size) return 4;

  // The file list reports the source's whole path; the copy is made in the
  // destination's folder under the source's own name.
  const tString name = PlainFileName(info.Name);
  // A file of that name on the destination is replaced when the copy
  // completes, unless it is being written or is the source itself.
  int32_t replaced = -1;
  if (!tFileRead::FindFileIdByName(destinationDevice, name, &replaced)) replaced = -1;
  if (replaced >= 0 && (replaced == sourceFileId || IsFileBusy(replaced))) return 5;
  tRef<tFileWrite> destination;
  if (!AllocateFileWrite(destination, 1)) return 5;
  if (destination->Open(destinationDevice, name, info.FileStamp, info.FileFlags, info.FileKind, info.Size,
                        nullptr) != kDeviceDone)
    return 5;
  if (destinationFileId) *destinationFileId = destination->FileId;

  tRef<tMsgFLInternalCopyFile> job = tRef<tMsgFLInternalCopyFile>::New();
  if (!job) {
    destination->Close();
    return 5;
  }
  job->Destination = destination;
  job->Source = source;
  job->ProgressAddress = progressAddress;
  job->ReplacedFileId = replaced;
  QueueJob(job);
  return 0;
}

void tFlashStore::ReleaseDeferredAcks(int32_t result) {
  tLockScope lock(StoreLock);
  if (Jobs.Count() > kJobsBeforeHoldBack || DeferredAcks.Count() == 0) return;
  tRef<tDeferredAck> ack;
  for (DeferredAcks.PopFront(ack); ack; DeferredAcks.PopFront(ack))
    MailboxTable.Send(ack->ReplyAddress, tRef<tMsgFLFileDataWritten>::New(ack->FileId, result));
}

bool tFlashStore::RunNextJob() {
  tMessageRef job;
  {
    tLockScope lock(StoreLock);
    Jobs.PopFront(job);
    if (!job) return false;
    JobRunning = 1;
  }
  const int32_t result = RunJob(*this, job);
  job.Clear();
  {
    tLockScope lock(StoreLock);
    ReleaseDeferredAcks(result);
    JobRunning = 0;
  }
  return true;
}

void tFlashStore::RunJobs() {
  ProgrammerStarted = 1;
  TaskStartedEvent.Set();
  for (;;) {
    ProgrammerWake.WaitAndReset();
    if (IsShuttingDown()) StopTaskForShutdown();
    while (RunNextJob()) {}
  }
}

void FlashProgrammerTaskEntry(void* argument) {
  (void)argument;
  GetFlashStore().RunJobs();
}
