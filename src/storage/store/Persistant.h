#pragma once
// The store file: the unit's flash memory, emulated by one file beside the
// executable and used as a log of records.
//
// Layout (little-endian): each record starts on a 256-byte boundary with the
// marker 'Z', a type byte 0..11, a uint16 payload length L <= 4090, the
// payload, and a uint16 check word (one's complement of the byte sum of the
// 4 + L bytes before it). Erased bytes are 0xFF, deleted bytes 0x00. Records
// are appended at NewDataAdd; the oldest data starts at StartDataAdd, always a
// block start; whole 128 KB blocks are reclaimed by the compactor.
//
// Thread ownership: any task. The store lock guards the record buffer, the
// positions and the counters; a record is built between BeginRecord and
// CommitRecord with the lock held throughout; the file calls (writes, syncs,
// read-backs) run under it and never under the kernel lock, so no other task
// waits for the disk. Lock order: the data-storage lock, then the store lock
// (then the kernel lock, which the store itself no longer takes).

#include <cstdint>
#include <vector>

#include "kernel/CriticalSection.h"
#include "kernel/Serialize.h"

constexpr int32_t kStoreFileSize = 0x600000;
constexpr int32_t kStoreBlockSize = 0x20000;
constexpr int32_t kStoreUnit = 256;
constexpr int32_t kRecordBufferSize = 4096;
constexpr int32_t kMaxRecordPayload = 4090;
constexpr int32_t kRecordTypeCount = 12;
constexpr uint8_t kRecordMarker = 'Z';
constexpr uint8_t kErasedByte = 0xFF;
constexpr int32_t kSpaceLowBytes = 0xC0000;

// The record types of the store and the free space that must remain after a
// record of that type is written: user data runs out of room long before the
// settings, modes and layer flags do.
enum eRecordType : int32_t {
  kRecordWaypoint = 0,
  kRecordIcon = 1,
  kRecordRoute = 2,
  kRecordTrailHeader = 3,
  kRecordTrailPoints = 4,
  kRecordMode = 5,
  kRecordModeEntry = 6,
  kRecordSettingsObject = 7,
  kRecordModeList = 8,
  kRecordUnused9 = 9,
  kRecordLayerFlags = 10,
  kRecordUnused11 = 11,
};

struct tRecordReserve {
  int32_t Type;
  int32_t Reserve;
};

constexpr tRecordReserve RecordReserves[kRecordTypeCount] = {
    {kRecordWaypoint, 0x200000},    {kRecordIcon, 0x20000},           {kRecordRoute, 0x80000},
    {kRecordTrailHeader, 0x100000}, {kRecordTrailPoints, 0x100000},   {kRecordMode, 0x40000},
    {kRecordModeEntry, 0x40000},    {kRecordSettingsObject, 0x40000}, {kRecordModeList, 0x40000},
    {kRecordUnused9, 0x40000},      {kRecordLayerFlags, 0x40000},     {kRecordUnused11, 0x80000},
};

class tPersistant : public tSerialize {
public:
  tPersistant();
  ~tPersistant() override;

  // The record buffer never grows: a payload that does not fit is refused at
  // commit.
  bool Refill(uint8_t* endFlag) override;
  bool Flush() override;

  // Where the store lives: the name derived from the executable at start-up
  // unless another was set (tests point it at a file of their own).
  static void SetFileName(const char* path);
  static const char* GetFileName();

  // Opens the store, creating it erased when it is missing. A file shorter
  // than the store is completed with erased bytes. False when the file can be
  // neither opened nor created; the store then refuses every write.
  bool CreateFile();
  void CloseFile();
  bool IsOpen() const { return FileHandle >= 0; }

  void BeginRecord(int32_t type);
  // 0 written (offset set), 1 no room or the record could not be written.
  int32_t CommitRecord(int32_t& offset);
  // The same for a record that already had its place in the store and is
  // only being placed again: like a move, it needs no reserve.
  int32_t CommitMovedRecord(int32_t& offset);

  // The caller holds the store lock. recordInCopy, when given, is the
  // record's first byte inside the block copy a scan holds in memory.
  int32_t ReadRecord(int32_t offset, int32_t& type, int32_t& length, const uint8_t* recordInCopy = nullptr);
  int32_t ReadRecordLocked(int32_t offset, int32_t& type, int32_t& length);
  void Lock() { StoreLock.Enter(); }
  void Unlock() { StoreLock.Leave(); }

  void DeleteRecord(int32_t offset);
  // 0 copied, 1 not a valid record, 2 no room.
  int32_t MoveRecord(int32_t oldOffset, int32_t& newOffset, int32_t& type, int32_t& length);
  void EraseBlock(int32_t blockOffset);
  void EraseAll();

  bool IsSpaceLow();
  float GetUsage();

  // A batch of commits made by one thread: each record's sync waits for the
  // batch's end, which syncs once, and the deletions of the copies those
  // records replace wait until then too, so a power cut never finds the old
  // copy deleted and the new one not yet on the disk. A save of many records
  // then costs one sync instead of one each, which on a loaded disk is the
  // difference between a fraction of a second and minutes. Other threads'
  // commits are unaffected: while one thread's batch is open, another's
  // begin answers false and opens nothing (its commits sync one by one; it
  // must not end a batch). Batches nest; the outermost end answers false
  // when its sync failed (the replaced copies are then kept: the loader
  // takes the newest copy of each record).
  bool BeginSyncBatch();
  bool EndSyncBatch();

  bool WriteAt(int32_t offset, const void* bytes, int32_t count, bool sync = true);
  bool ReadAt(int32_t offset, void* bytes, int32_t count);
  static uint16_t Checksum(const void* bytes, int32_t count);

  // The payload of the record that ReadRecord left in the buffer.
  const uint8_t* RecordBytes() const { return RecordBuffer; }

  // Test hooks: a smaller store (a multiple of the block size, at least four
  // blocks) and a fresh start.
  void SetStoreSize(int32_t size);
  void ResetForTest();

  tCriticalSection StoreLock{9001, "ComponentServer"};
  uint8_t RecordBuffer[kRecordBufferSize];
  // End of the block copy a scan holds in memory; null when no scan runs.
  const uint8_t* BlockCopyEnd = nullptr;
  int FileHandle = -1;
  int32_t StartDataAdd = 0;
  int32_t NewDataAdd = 0;
  int32_t DeletedBytes = 0;
  int32_t Remaining = 0;
  int32_t DataStorageSize = kStoreFileSize;
  int32_t RecordType = 0;
  int32_t ObjFailures = 0;
  // Syncs of the store file's data since start-up.
  int32_t SyncCount = 0;

private:
  bool InBatch() const;
  bool Sync();

  int32_t Commit(int32_t& offset, bool moved);
  // Writes the size bytes of the record buffer at the write position with
  // read-back verification; shared by commits and moves.
  int32_t Append(int32_t size, int32_t reserve, bool isMove, int32_t& offset);
  void ZeroRecord(int32_t offset);

  // The batch, under the store lock: its thread (0 none), depth, whether a
  // sync is owed, and the deletions held back.
  int32_t BatchThread = 0;
  int32_t BatchDepth = 0;
  bool BatchSyncOwed = false;
  std::vector<int32_t> BatchDeletions;
};

extern tPersistant PersistantStore;
// 256-byte units held by deleted records: the compactor's trigger.
extern int32_t NuNumDeletedObjectsAreas;
// Reads that failed twice.
extern int32_t InvObjs;

inline int32_t ReserveOfType(int32_t type) {
  return type >= 0 && type < kRecordTypeCount ? RecordReserves[type].Reserve : 0x200000;
}
