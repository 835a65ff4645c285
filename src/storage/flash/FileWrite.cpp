#include "storage/flash/FileWrite.h"

#include <cstring>

#include "kernel/String.h"
#include "storage/flash/Device.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashStore.h"

tFileWrite::tFileWrite() { RefillAlwaysSupplies = 0; }

tFileWrite::~tFileWrite() { Close(); }

bool tFileWrite::Refill(uint8_t* endFlag) {
  if (endFlag) *endFlag = 1;
  return false;
}

bool tFileWrite::DeviceHoldsFile() {
  return !Device.IsEmpty() && FileId >= 0 && Device->LockedIsFileTagValid(FileIndex, FileId);
}

void tFileWrite::WriteOnIntoScratch() {
  scratch_.Create(kScratchSize);
  SetBuffer(scratch_.Get(), scratch_.IsEmpty() ? 0 : kScratchSize);
}

bool tFileWrite::Flush() {
  if (State == kStateOpen && Data == Buffer.Get() && WritePos >= WriteBlockSize && DeviceHoldsFile()) {
    Device->Write(FileIndex, FileOffset, Buffer.Get(), WriteBlockSize);
    if (Device->LockedIsWriteAccepted(FileIndex)) {
      FileOffset += WriteBlockSize;
      const int32_t moved = WritePos - WriteBlockSize;
      if (moved > 0) std::memmove(Buffer.Get(), Buffer.Get() + WriteBlockSize, static_cast<size_t>(moved));
      SetBuffer(Buffer.Get(), WriteBlockSize + kOverhang);
      WritePos = moved;
      return true;
    }
    if (WritePos > WriteBlockSize) WritePos = WriteBlockSize;
    Close();
    State = kStateFailed;
  } else if (State != kStateFailed) {
    State = kStateClosed;
  }
  WriteOnIntoScratch();
  return true;
}

int32_t tFileWrite::Open(int32_t deviceIndex, const tString& name, int32_t stamp, int32_t flags, int32_t kind,
                         int32_t size, int32_t* fileIndex) {
  Close();
  tFlashStore& store = GetFlashStore();
  const int32_t result = store.CreateFile(deviceIndex, name, stamp, flags, kind, size, &FileIndex);
  if (result == kDeviceDone) {
    Device = store.GetDevice(deviceIndex);
    WriteBlockSize = Device->LockedGetWriteBlockSize();
    FileId = Device->LockedGetFileTag(FileIndex);
    if (WriteBlockSize > 0 && Buffer.Create(WriteBlockSize + kOverhang)) {
      SetBuffer(Buffer.Get(), WriteBlockSize + kOverhang);
      State = kStateOpen;
    } else {
      // No memory for the block: the new file is closed empty again.
      Device->LockedCloseFile(FileIndex, 0);
      store.SetFileBusy(FileId, false);
      Device.Clear();
      State = kStateClosed;
      if (fileIndex) *fileIndex = FileIndex;
      return kDeviceFailed;
    }
  } else {
    State = kStateClosed;
  }
  if (fileIndex) *fileIndex = FileIndex;
  return result;
}

int32_t tFileWrite::Close() {
  int32_t finalState = State == kStateFailed ? kStateFailed : kStateClosed;
  if (State == kStateOpen && DeviceHoldsFile()) {
    const int32_t finalSize = FileOffset + WritePos;
    // Past the block: eight zeros force the full block out, and the bytes
    // beyond it begin the next block.
    if (WritePos > WriteBlockSize) {
      for (int i = 0; i < kOverhang; ++i) WriteChar(0);
    }
    // A rejected block inside that flush has closed the stream already.
    if (State == kStateOpen && !Device.IsEmpty()) {
      if (WritePos > 0) {
        std::memset(Buffer.Get() + WritePos, 0, static_cast<size_t>(WriteBlockSize + kOverhang - WritePos));
        Device->Write(FileIndex, FileOffset, Buffer.Get(), WriteBlockSize);
      }
      Device->LockedCloseFile(FileIndex, finalSize);
      if (!Device->LockedIsWriteAccepted(FileIndex)) finalState = kStateFailed;
      GetFlashStore().SetFileBusy(FileId, false);
    } else if (State == kStateFailed) {
      finalState = kStateFailed;
    }
  } else if (State == kStateOpen && !Device.IsEmpty()) {
    // The device no longer holds the file (it was forgotten): nothing of
    // this stream reached it.
    finalState = kStateFailed;
  }
  // The file this one replaced under its name is gone now; after a failed
  // write it keeps its content and its id.
  if (replacedFileId_ >= 0 && finalState == kStateClosed) {
    tFlashStore& store = GetFlashStore();
    store.ForgetFileRecord(replacedFileId_);
    store.NotifyFilesChanged();
  }
  replacedFileId_ = -1;
  Buffer.Clear();
  scratch_.Clear();
  SetBuffer(nullptr, 0);
  Device.Clear();
  FileOffset = 0;
  State = finalState;
  return finalState;
}

bool tFileWrite::OpenForAppend(int32_t fileId) {
  Close();
  FileId = fileId;
  tFlashStore& store = GetFlashStore();
  int16_t deviceIndex = -1;
  bool busyMarked = false;
  if (store.FindFileById(fileId, &deviceIndex, &FileIndex) && !store.IsFileBusy(fileId)) {
    Device = store.GetDevice(deviceIndex);
    if (!Device.IsEmpty() && Device->LockedCanAppend(FileIndex)) {
      store.SetFileBusy(fileId, true);
      busyMarked = true;
      WriteBlockSize = Device->LockedGetWriteBlockSize();
      const int32_t size = Device->LockedGetFileSize(FileIndex);
      bool good = WriteBlockSize > 0 && Buffer.Create(WriteBlockSize + kOverhang);
      const int32_t rest = good ? size % WriteBlockSize : 0;
      // The last partial block is read back, so that it is written whole.
      for (int32_t done = 0; good && done < rest;) {
        tRef<uint8_t> block;
        int32_t length = 0;
        if (!Device->Read(FileIndex, size - rest + done, nullptr, 0, block, length, true, nullptr) ||
            length <= 0) {
          good = false;
          break;
        }
        const int32_t n = length < rest - done ? length : rest - done;
        std::memcpy(Buffer.Get() + done, block.Get(), static_cast<size_t>(n));
        done += n;
      }
      if (good) {
        SetBuffer(Buffer.Get(), WriteBlockSize + kOverhang);
        WritePos = rest;
        FileOffset = size - rest;
        State = kStateOpen;
        return true;
      }
      // The device let go of nothing yet: its copy closes unchanged.
      Device->LockedCloseFile(FileIndex, size);
    }
  }
  if (busyMarked) store.SetFileBusy(fileId, false);
  Buffer.Clear();
  Device.Clear();
  State = kStateClosed;
  return false;
}

bool tFileWrite::OpenByName(int32_t deviceIndex, const tString& name, int32_t stamp, int32_t flags,
                            int32_t kind, bool append) {
  int32_t existing = -1;
  const bool found = tFileRead::FindFileIdByName(deviceIndex, name, &existing);
  if (found && append) return OpenForAppend(existing);
  // A file another stream is writing cannot be replaced.
  if (found && GetFlashStore().IsFileBusy(existing)) return false;
  // The old file is not erased first: the device keeps its content until
  // the new file is complete and replaces it under the name, so no moment
  // leaves neither. The old file's id is retired once that has happened.
  int32_t index = -1;
  if (Open(deviceIndex, name, stamp, flags, kind, 0, &index) != kDeviceDone) return false;
  if (found) replacedFileId_ = existing;
  return true;
}

bool tFileWrite::Reopen() {
  const int32_t fileId = FileId;
  Close();
  return OpenForAppend(fileId);
}

bool AllocateFileWrite(tRef<tFileWrite>& handle, int32_t count) { return handle.Create(count); }
