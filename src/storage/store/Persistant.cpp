#include "storage/store/Persistant.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "kernel/FileNames.h"
#include "platform/HostFileIo.h"
#include "platform/Thread.h"
#include "storage/store/StoreTrace.h"

tPersistant PersistantStore;
int32_t NuNumDeletedObjectsAreas = 0;
int32_t InvObjs = 0;

namespace {

char StoreFileName[4096] = "";

// Zeros for the tail of the file at a wrap and for deleted records.
const uint8_t ZeroBlock[kRecordBufferSize] = {};

int32_t RoundUpToUnit(int32_t value) { return (value + kStoreUnit - 1) & ~(kStoreUnit - 1); }

bool FillErased(int32_t fd, int64_t from, int64_t to) {
  static uint8_t erased[kStoreBlockSize];
  memset(erased, kErasedByte, sizeof erased);
  while (from < to) {
    const int64_t chunk = to - from < kStoreBlockSize ? to - from : kStoreBlockSize;
    if (!HostWriteFileAt(fd, erased, chunk, from)) return false;
    from += chunk;
  }
  return HostSyncFileData(fd) == 0;
}

}  // namespace

tPersistant::tPersistant() { memset(RecordBuffer, 0, sizeof RecordBuffer); }

tPersistant::~tPersistant() { CloseFile(); }

bool tPersistant::Refill(uint8_t* endFlag) {
  if (endFlag) *endFlag = 0;
  return false;
}

bool tPersistant::Flush() { return false; }

void tPersistant::SetFileName(const char* path) {
  if (!path || strlen(path) >= sizeof StoreFileName) {
    StoreFileName[0] = 0;
    return;
  }
  strcpy(StoreFileName, path);
}

// The name derived from the executable at start-up, unless one was set.
const char* tPersistant::GetFileName() { return StoreFileName[0] ? StoreFileName : DatFileName; }

bool tPersistant::CreateFile() {
  if (FileHandle >= 0) return true;
  const char* name = GetFileName();
  if (!name[0]) {
    StoreTrace("DS: No store file name");
    return false;
  }
  // Creating and erasing a new store writes and syncs 6 MB: under the
  // store's own lock, never the kernel lock, so no other task waits for it.
  tLockScope lock(StoreLock);
  if (FileHandle >= 0) return true;
  int32_t fd = HostOpenFile(name, O_RDWR);
  if (fd < 0 && errno == ENOENT) {
    fd = HostOpenFile(name, O_RDWR | O_CREAT | O_EXCL, 0644);
    if (fd >= 0 && !FillErased(fd, 0, DataStorageSize)) {
      StoreTrace("DS: Cannot erase new store file %s: %s", name, strerror(errno));
      HostCloseFile(fd);
      HostRemoveFile(name);
      fd = -1;
    }
  } else if (fd >= 0) {
    // A store cut short (a copy that broke off, a crash while it was first
    // erased) keeps what it holds; the missing part becomes erased space.
    const int64_t length = HostFileLength(fd);
    if (length >= 0 && length < DataStorageSize) {
      StoreTrace("DS: Store file %s is %lld bytes, completing it", name, static_cast<long long>(length));
      if (!FillErased(fd, length, DataStorageSize)) {
        StoreTrace("DS: Cannot complete store file: %s", strerror(errno));
        HostCloseFile(fd);
        fd = -1;
      }
    }
  }
  if (fd < 0) {
    StoreTrace("DS: Cannot open or create store file %s", name);
    return false;
  }
  FileHandle = fd;
  return true;
}

void tPersistant::CloseFile() {
  if (FileHandle < 0) return;
  tLockScope lock(StoreLock);
  HostCloseFile(FileHandle);
  FileHandle = -1;
}

void tPersistant::BeginRecord(int32_t type) {
  StoreLock.Enter();
  SetBuffer(RecordBuffer, kRecordBufferSize);
  WriteUInt8(kRecordMarker);
  WriteUInt8(static_cast<uint8_t>(type));
  WriteUInt16(0);
  RecordType = type;
}

int32_t tPersistant::CommitRecord(int32_t& offset) { return Commit(offset, false); }

int32_t tPersistant::CommitMovedRecord(int32_t& offset) { return Commit(offset, true); }

int32_t tPersistant::Commit(int32_t& offset, bool moved) {
  const int32_t built = WritePos;
  // A writer that ran past the buffer left the stream in its fallback block;
  // such a record is incomplete and must never reach the file.
  if (Data != RecordBuffer || built < 4 || built - 4 > kMaxRecordPayload) {
    StoreTrace("DS: Record of type %i too long, not written", static_cast<int>(RecordType));
    SetBuffer(RecordBuffer, kRecordBufferSize);
    StoreLock.Leave();
    return 1;
  }
  const int32_t length = built - 4;
  RecordBuffer[2] = static_cast<uint8_t>(length);
  RecordBuffer[3] = static_cast<uint8_t>(length >> 8);
  const uint16_t check = Checksum(RecordBuffer, built);
  RecordBuffer[built] = static_cast<uint8_t>(check);
  RecordBuffer[built + 1] = static_cast<uint8_t>(check >> 8);
  const int32_t result = Append(built + 2, moved ? 0 : ReserveOfType(RecordType), false, offset);
  StoreLock.Leave();
  return result;
}

int32_t tPersistant::Append(int32_t size, int32_t reserve, bool isMove, int32_t& offset) {
  if (FileHandle < 0) return isMove ? 2 : 1;
  uint8_t readBack[kRecordBufferSize];
  for (;;) {
    if (NewDataAdd & (kStoreUnit - 1)) NewDataAdd = RoundUpToUnit(NewDataAdd);
    int32_t position = NewDataAdd;
    int32_t end = position + size;
    // A move that wraps leaves the tail behind it as it is (erased).
    int32_t skippedTail = 0;
    if (end >= DataStorageSize) {
      // The tail is free space only while the oldest data lies before it.
      if (StartDataAdd > position) return isMove ? 2 : 1;
      const int32_t tail = DataStorageSize - position;
      if (isMove) {
        skippedTail = tail;
      } else if (tail > 0) {
        for (int32_t done = 0; done < tail;) {
          const int32_t chunk = tail - done < kRecordBufferSize ? tail - done : kRecordBufferSize;
          WriteAt(position + done, ZeroBlock, chunk, false);
          done += chunk;
        }
        Remaining -= tail;
        DeletedBytes += tail;
      }
      // A commit's tail is zeroed and counted once: the write position moves
      // to the start whether or not the record finds room there.
      if (!isMove) NewDataAdd = 0;
      position = 0;
      end = size;
    }
    // The tail a move skips is no longer free, so it cannot count as room:
    // the record must fit before the oldest data, which the collector is
    // about to erase.
    const bool noRoom = isMove ? Remaining - skippedTail <= size : Remaining < size + reserve;
    if (noRoom) return isMove ? 2 : 1;
    Remaining -= skippedTail;

    bool match = WriteAt(position, RecordBuffer, size) && ReadAt(position, readBack, size);
    if (match) match = memcmp(readBack, RecordBuffer, static_cast<size_t>(size)) == 0;
    if (!match) {
      StoreTrace("DS: Write failed - retrying %X", static_cast<unsigned>(position));
      for (int32_t i = 0; i < size; ++i) {
        if (readBack[i] != RecordBuffer[i]) {
          StoreTrace("Buffer[%i]=%X, Readback=%X", static_cast<int>(i), RecordBuffer[i], readBack[i]);
          break;
        }
      }
      WriteAt(position, ZeroBlock, size);
    }
    Remaining -= RoundUpToUnit(size);
    NewDataAdd = end;
    offset = position;
    if (match) return 0;
  }
}

int32_t tPersistant::ReadRecord(int32_t offset, int32_t& type, int32_t& length, const uint8_t* recordInCopy) {
  if (offset < 0 || offset >= DataStorageSize) return 1;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SetBuffer(RecordBuffer, kRecordBufferSize);
    const bool inCopy = attempt == 0 && BlockCopyEnd && recordInCopy && recordInCopy + 4 <= BlockCopyEnd;
    bool valid = false;
    if (inCopy) memcpy(RecordBuffer, recordInCopy, 4);
    valid = inCopy || ReadAt(offset, RecordBuffer, 4);
    uint8_t marker = 0, recordType = 0;
    uint16_t recordLength = 0;
    ReadUInt8(marker).ReadUInt8(recordType).ReadUInt16(recordLength);
    valid = valid && marker == kRecordMarker && recordType < kRecordTypeCount &&
            recordLength <= kMaxRecordPayload && offset + recordLength + 6 <= DataStorageSize;
    if (valid) {
      type = recordType;
      length = recordLength;
      if (inCopy && recordInCopy + recordLength + 6 <= BlockCopyEnd)
        memcpy(RecordBuffer + 4, recordInCopy + 4, recordLength + 2u);
      else
        valid = ReadAt(offset + 4, RecordBuffer + 4, recordLength + 2);
    }
    if (valid) {
      const uint16_t stored =
          static_cast<uint16_t>(RecordBuffer[4 + recordLength] | RecordBuffer[5 + recordLength] << 8);
      valid = stored == Checksum(RecordBuffer, recordLength + 4);
    }
    if (valid) {
      if (attempt == 1) StoreTrace("Object Retry Passed: %X", static_cast<unsigned>(offset));
      ReadPos = 4;
      return 0;
    }
    if (attempt == 0) {
      ++ObjFailures;
      StoreTrace("Object Failed, retrying: %X", static_cast<unsigned>(offset));
    }
  }
  type = 0;
  length = 0;
  ++InvObjs;
  return 1;
}

int32_t tPersistant::ReadRecordLocked(int32_t offset, int32_t& type, int32_t& length) {
  StoreLock.Enter();
  return ReadRecord(offset, type, length);
}

void tPersistant::DeleteRecord(int32_t offset) {
  if (offset == -1) return;
  tLockScope lock(StoreLock);
  if (InBatch()) {
    BatchDeletions.push_back(offset);
    return;
  }
  ZeroRecord(offset);
}

void tPersistant::ZeroRecord(int32_t offset) {
  StoreLock.Enter();
  int32_t type = 0, length = 0;
  if (ReadRecord(offset, type, length) == 0) {
    // Not synced: a deletion lost to a power cut leaves an older duplicate,
    // which the loader resolves to the newest copy.
    WriteAt(offset, ZeroBlock, length + 6, false);
    DeletedBytes += length + 6;
    NuNumDeletedObjectsAreas += (length + 6 + kStoreUnit - 1) / kStoreUnit;
  }
  StoreLock.Leave();
}

int32_t tPersistant::MoveRecord(int32_t oldOffset, int32_t& newOffset, int32_t& type, int32_t& length) {
  StoreLock.Enter();
  int32_t result = 1;
  if (ReadRecord(oldOffset, type, length) == 0) result = Append(length + 6, 0, true, newOffset);
  StoreLock.Leave();
  return result;
}

void tPersistant::EraseBlock(int32_t blockOffset) {
  static uint8_t erased[kStoreBlockSize];
  static bool filled = false;
  if (!filled) {
    memset(erased, kErasedByte, sizeof erased);
    filled = true;
  }
  WriteAt(blockOffset, erased, kStoreBlockSize);
}

void tPersistant::EraseAll() {
  StoreLock.Enter();
  for (int32_t block = 0; block < DataStorageSize; block += kStoreBlockSize) EraseBlock(block);
  StoreLock.Leave();
}

bool tPersistant::IsSpaceLow() {
  StoreLock.Enter();
  const bool low = Remaining + DeletedBytes < kSpaceLowBytes;
  StoreLock.Leave();
  return low;
}

float tPersistant::GetUsage() {
  StoreLock.Enter();
  const int32_t budget = DataStorageSize - DataStorageSize * 25 / 100 - 0x100000;
  float usage = static_cast<float>(DataStorageSize - Remaining) / static_cast<float>(budget);
  StoreLock.Leave();
  if (usage > 1.0f) usage = 1.0f;
  if (usage < 0.0f) usage = 0.0f;
  return usage;
}

// The file calls run under the store lock, which every writer holds from
// the record's start to its verified commit (so writes keep their order and
// each commit has its one sync); the kernel lock is not taken, so a task
// that only allocates or sends never waits for the disk.
bool tPersistant::WriteAt(int32_t offset, const void* bytes, int32_t count, bool sync) {
  tLockScope lock(StoreLock);
  if (FileHandle < 0 || offset < 0 || count < 0 || offset + count > DataStorageSize) return false;
  if (!HostWriteFileAt(FileHandle, bytes, count, offset)) return false;
  if (!sync) return true;
  if (InBatch()) {
    BatchSyncOwed = true;
    return true;
  }
  return Sync();
}

bool tPersistant::Sync() {
  ++SyncCount;
  return HostSyncFileData(FileHandle) == 0;
}

bool tPersistant::InBatch() const { return BatchDepth > 0 && BatchThread == CurrentThreadId(); }

bool tPersistant::BeginSyncBatch() {
  tLockScope lock(StoreLock);
  const int32_t self = CurrentThreadId();
  if (BatchDepth > 0 && BatchThread != self) return false;
  BatchThread = self;
  ++BatchDepth;
  return true;
}

bool tPersistant::EndSyncBatch() {
  tLockScope lock(StoreLock);
  if (!InBatch()) return false;
  if (--BatchDepth > 0) return true;
  BatchThread = 0;
  bool synced = true;
  if (BatchSyncOwed) {
    BatchSyncOwed = false;
    synced = FileHandle >= 0 && Sync();
  }
  std::vector<int32_t> deletions;
  deletions.swap(BatchDeletions);
  if (synced)
    for (int32_t offset : deletions) ZeroRecord(offset);
  return synced;
}

bool tPersistant::ReadAt(int32_t offset, void* bytes, int32_t count) {
  tLockScope lock(StoreLock);
  if (FileHandle < 0 || offset < 0 || count < 0 || offset + count > DataStorageSize) return false;
  return HostReadFileAt(FileHandle, bytes, count, offset);
}

uint16_t tPersistant::Checksum(const void* bytes, int32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  uint32_t sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += p[i];
  return static_cast<uint16_t>(~sum);
}

void tPersistant::SetStoreSize(int32_t size) {
  if (size >= 4 * kStoreBlockSize && size % kStoreBlockSize == 0) DataStorageSize = size;
}

void tPersistant::ResetForTest() {
  CloseFile();
  StartDataAdd = NewDataAdd = DeletedBytes = Remaining = ObjFailures = RecordType = 0;
  DataStorageSize = kStoreFileSize;
  BlockCopyEnd = nullptr;
  NuNumDeletedObjectsAreas = 0;
  InvObjs = 0;
}
