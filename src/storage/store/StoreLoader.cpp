#include "storage/store/StoreLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "kernel/Arena.h"
#include "kernel/KernelLock.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"
#include "storage/store/StoreTrace.h"

namespace {

void (*KeepAliveHook)() = nullptr;

bool TypeSelected(int32_t mask, int32_t type, const uint8_t* record) {
  for (const tEraseSelection& selection : EraseSelections) {
    if (!(mask & selection.Bit)) continue;
    for (int32_t selected : selection.Types) {
      if (selected != type) continue;
      if (type == kRecordSettingsObject) {
        const int16_t id = static_cast<int16_t>(record[4] | record[5] << 8);
        if (id == 85 || id == 86) return false;
      }
      return true;
    }
  }
  return false;
}

// A copy of part of the file that a scan or a collection holds in memory.
class tStoreCopy {
public:
  explicit tStoreCopy(int32_t size) {
    tKernelLockScope kernel;
    bytes_ = static_cast<uint8_t*>(LockedMalloc(static_cast<size_t>(size)));
  }
  ~tStoreCopy() { reset(); }
  tStoreCopy(const tStoreCopy&) = delete;
  tStoreCopy& operator=(const tStoreCopy&) = delete;
  uint8_t* get() const { return bytes_; }
  uint8_t& operator[](size_t i) const { return bytes_[i]; }
  explicit operator bool() const { return bytes_ != nullptr; }
  void reset() {
    if (!bytes_) return;
    tKernelLockScope kernel;
    LockedFree(bytes_);
    bytes_ = nullptr;
  }

private:
  uint8_t* bytes_ = nullptr;
};

// The scan's word-at-a-time look for a byte: whether any byte of v is b.
bool HasByte(uint64_t v, uint8_t b) {
  const uint64_t x = v ^ (0x0101010101010101ull * b);
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

uint64_t Word(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The erased bytes from p on (at most n).
int32_t ErasedRun(const uint8_t* p, int32_t n) {
  int32_t i = 0;
  // Four words a step over the long erased stretches, then one at a time.
  while (i + 32 <= n && (Word(p + i) & Word(p + i + 8) & Word(p + i + 16) & Word(p + i + 24)) == ~uint64_t(0))
    i += 32;
  while (i + 8 <= n && Word(p + i) == ~uint64_t(0)) i += 8;
  while (i < n && p[i] == kErasedByte) ++i;
  return i;
}

// The bytes from p on (at most n) before an erased byte or a record marker.
int32_t GarbageRun(const uint8_t* p, int32_t n) {
  int32_t i = 0;
  while (i + 8 <= n) {
    const uint64_t v = Word(p + i);
    if (HasByte(v, kErasedByte) || HasByte(v, kRecordMarker)) break;
    i += 8;
  }
  while (i < n && p[i] != kErasedByte && p[i] != kRecordMarker) ++i;
  return i;
}

// A record the copy of the file holds whole and intact, checked where it
// lies: its type and length. Anything else goes through ReadRecord, which
// tries the file again and counts the failure.
bool RecordInCopy(const uint8_t* image, int32_t offset, int32_t size, int32_t& type, int32_t& length) {
  const uint8_t* at = image + offset;
  if (offset + 6 > size || at[0] != kRecordMarker || at[1] >= kRecordTypeCount) return false;
  const int32_t payload = at[2] | at[3] << 8;
  if (payload > kMaxRecordPayload || offset + payload + 6 > size) return false;
  const uint16_t stored = static_cast<uint16_t>(at[4 + payload] | at[5 + payload] << 8);
  if (stored != tPersistant::Checksum(at, payload + 4)) return false;
  type = at[1];
  length = payload;
  return true;
}

// The whole file in memory: a scan reads it once and then works on bytes.
bool ReadImage(tPersistant& store, tStoreCopy& image) {
  if (!image) return false;
  if (store.ReadAt(0, image.get(), store.DataStorageSize)) return true;
  image.reset();
  return false;
}

}  // namespace

void SetKeepAliveHook(void (*hook)()) { KeepAliveHook = hook; }

void CallKeepAliveHook() {
  if (KeepAliveHook) KeepAliveHook();
}

void EraseSelected(int32_t mask) {
  tPersistant& store = PersistantStore;
  store.Lock();
  tStoreCopy image(store.DataStorageSize);
  if (ReadImage(store, image)) {
    const int32_t size = store.DataStorageSize;
    store.BlockCopyEnd = image.get() + size;
    for (int32_t at = 0; at < size;) {
      int32_t type = 0, length = 0;
      if (image[static_cast<size_t>(at)] == kRecordMarker &&
          store.ReadRecord(at, type, length, image.get() + at) == 0) {
        if (TypeSelected(mask, type, store.RecordBuffer)) store.DeleteRecord(at);
        at += length + 6;
      } else {
        ++at;
      }
    }
    store.BlockCopyEnd = nullptr;
  }
  store.Unlock();
}

tScanStatistics Scan(tRecordVisitor visitor) {
  tPersistant& store = PersistantStore;
  tScanStatistics statistics;
  store.Lock();
  const int32_t size = store.DataStorageSize;
  store.ObjFailures = 0;
  tStoreCopy image(size);
  if (!ReadImage(store, image)) {
    // Without a readable store nothing may be written: no room at all.
    StoreTrace("DS: Store file cannot be read, nothing is loaded");
    store.NewDataAdd = store.StartDataAdd = 0;
    store.Remaining = 0;
    store.Unlock();
    return statistics;
  }
  store.BlockCopyEnd = image.get() + size;

  // The records' offsets in the order written; grown in large steps, since
  // a full store holds tens of thousands.
  std::vector<int32_t> records;
  records.reserve(static_cast<size_t>(size) / 64);
  int32_t firstData = 0, lastDataEnd = 0, gapLength = 0, gapStart = 0;
  int32_t erasedRun = 0, garbageRun = 0, unitCounter = 0;
  bool seenData = false, erasedAtEnd = false;
  auto candidate = [&](int32_t start, int32_t length) {
    if (length > gapLength) {
      gapLength = length;
      gapStart = start;
    }
  };

  for (int32_t at = 0; at < size;) {
    const uint8_t byte = image[static_cast<size_t>(at)];
    if (byte == kRecordMarker) {
      garbageRun = 0;
      unitCounter = 0;
      int32_t type = 0, length = 0;
      if (RecordInCopy(image.get(), at, size, type, length) ||
          store.ReadRecord(at, type, length, image.get() + at) == 0) {
        records.push_back(at);
        erasedAtEnd = false;
        if (!seenData) {
          firstData = at;
          seenData = true;
        }
        if (erasedRun > kStoreUnit) candidate(lastDataEnd, at - lastDataEnd);
        lastDataEnd = at + length + 6;
        ++statistics.ValObjs;
        erasedRun = 0;
        at += length + 6;
        continue;
      }
    }
    // Runs of erased bytes and of garbage are taken whole, each with the
    // counts its bytes would have made one by one.
    if (byte == kErasedByte) {
      const int32_t run = ErasedRun(image.get() + at, size - at);
      if (garbageRun >= 1 && garbageRun <= 511) {
        erasedRun += garbageRun;
        garbageRun = 0;
      }
      erasedRun += run;
      if (erasedRun >= kStoreUnit) erasedAtEnd = true;
      if (unitCounter > 0) {
        // It counts on to a whole unit and then rests at 0.
        if (unitCounter + run >= kStoreUnit) {
          ++NuNumDeletedObjectsAreas;
          unitCounter = 0;
        } else {
          unitCounter += run;
        }
      }
      at += run;
      continue;
    }
    // Garbage up to the next erased byte or marker (a marker that is no
    // record is garbage itself, and starts the run).
    const int32_t run = 1 + GarbageRun(image.get() + at + 1, size - at - 1);
    store.DeletedBytes += run;
    NuNumDeletedObjectsAreas += (unitCounter + run) / kStoreUnit;
    unitCounter = (unitCounter + run) % kStoreUnit;
    const int32_t before = garbageRun;
    garbageRun += run;
    if (garbageRun >= 512) {
      // From the byte that made the run 512 long, each byte of it counts as
      // data: the first ends the erased stretch before it.
      const int32_t longFrom = before >= 511 ? at : at + (511 - before);
      if (!seenData) {
        firstData = longFrom - std::max(before + 1, 512) + 1;
        seenData = true;
      }
      if (erasedRun > 0) candidate(lastDataEnd, longFrom - lastDataEnd);
      lastDataEnd = at + run;
      erasedRun = 0;
    }
    at += run;
  }
  if (seenData && firstData > 0) candidate(lastDataEnd, size - lastDataEnd + firstData);
  if (erasedAtEnd) candidate(lastDataEnd, size - lastDataEnd);

  // A file without any erased gap is full, not empty.
  int32_t newData = gapStart;
  int32_t startData = gapStart + gapLength;
  if (startData >= size) startData -= size;
  statistics.FreeLength = gapLength;
  const int32_t logStart = gapLength > 0 ? startData : 0;

  if (gapLength >= kEmergencyFreeBytes) {
    startData &= ~(kStoreBlockSize - 1);
    if (newData & (kStoreUnit - 1)) newData = (newData + kStoreUnit - 1) & ~(kStoreUnit - 1);
    if (newData >= size) newData = 0;
    store.NewDataAdd = newData;
    store.StartDataAdd = startData;
    store.Remaining = startData - newData + (newData >= startData ? size : 0);
  } else {
    store.NewDataAdd = newData;
    store.StartDataAdd = startData;
    store.Remaining = 0;
  }

  // Hand the records over oldest first: the data region starts behind the
  // free gap and runs round the end of the file.
  if (visitor) {
    size_t first = 0;
    while (first < records.size() && records[first] < logStart) ++first;
    for (size_t i = 0; i < records.size(); ++i) {
      const int32_t offset = records[(first + i) % records.size()];
      const int32_t type = image[static_cast<size_t>(offset) + 1];
      visitor(offset, type, image.get() + offset);
    }
  }
  store.BlockCopyEnd = nullptr;
  image.reset();

  if (gapLength < kEmergencyFreeBytes) {
    statistics.RanFreeDataStorage = true;
    FreeDataStorage();
  }

  StoreTrace("DS: NewDataAdd: %X", static_cast<unsigned>(store.NewDataAdd));
  StoreTrace("DS: StartDataAdd: %X", static_cast<unsigned>(store.StartDataAdd));
  StoreTrace("DataStorageSize = %i ", static_cast<int>(store.DataStorageSize));
  StoreTrace("DS: Remaining: %i", static_cast<int>(store.Remaining));
  StoreTrace("DS: Deleted Bytes: %i", static_cast<int>(store.DeletedBytes));
  StoreTrace("DS: NuNumDeletedObjectsAreas: %i", static_cast<int>(NuNumDeletedObjectsAreas));
  StoreTrace("DS: InvObjs = %i", static_cast<int>(InvObjs));
  StoreTrace("DS: ValObjs = %i", static_cast<int>(statistics.ValObjs));
  StoreTrace("DS: ObjFailures = %i", static_cast<int>(store.ObjFailures));
  store.Unlock();
  return statistics;
}

void FreeDataStorage() {
  tPersistant& store = PersistantStore;
  StoreTrace("**Not Enough DS: Entering FreeDataStorage()!");
  store.Lock();
  // Gathered whole records with their old offsets; the buffer grows with
  // them, so a record that runs into the next block cannot overrun it.
  std::vector<uint8_t> gathered;
  std::vector<int32_t> oldOffsets;
  tStoreCopy copy(kStoreBlockSize);
  store.Remaining = 0;
  int32_t at = 0;
  for (int32_t block = 0; copy && block < 2 * kStoreBlockSize; block += kStoreBlockSize) {
    if (!store.ReadAt(block, copy.get(), kStoreBlockSize)) memset(copy.get(), kErasedByte, kStoreBlockSize);
    store.BlockCopyEnd = copy.get() + kStoreBlockSize;
    while (at < block + kStoreBlockSize) {
      int32_t type = 0, length = 0;
      const uint8_t* inCopy = copy.get() + (at - block);
      if (*inCopy == kRecordMarker && store.ReadRecord(at, type, length, inCopy) == 0) {
        oldOffsets.push_back(at);
        gathered.insert(gathered.end(), store.RecordBuffer, store.RecordBuffer + length + 6);
        at += length + 6;
      } else {
        ++at;
      }
    }
    store.BlockCopyEnd = nullptr;
    store.EraseBlock(block);
    store.Remaining += kStoreBlockSize;
  }
  copy.reset();
  store.NewDataAdd = 0;
  store.StartDataAdd = 2 * kStoreBlockSize;
  store.Unlock();

  CallKeepAliveHook();
  DataStorage.CompactNow(true);
  CallKeepAliveHook();

  size_t position = 0;
  for (int32_t oldOffset : oldOffsets) {
    const uint8_t* record = gathered.data() + position;
    const int32_t type = record[1];
    const int32_t length = record[2] | record[3] << 8;
    position += static_cast<size_t>(length) + 6;
    store.BeginRecord(type);
    memcpy(store.RecordBuffer, record, static_cast<size_t>(length) + 4);
    store.WritePos = length + 4;
    int32_t newOffset = -1;
    // Every object keeps pointing at its own record: the copy's new place is
    // handed to its owner, and a record without owner is not kept.
    if (store.CommitMovedRecord(newOffset) == 0) {
      store.Lock();
      const bool live = DataStorage.IsRecordLive(newOffset, type, oldOffset);
      store.Unlock();
      if (!live) store.DeleteRecord(newOffset);
    } else {
      StoreTrace("DS: No room to place record %X again", static_cast<unsigned>(oldOffset));
      store.Lock();
      DataStorage.ForgetRecord(type, oldOffset);
      store.Unlock();
    }
  }
}

bool CollectGarbage(tRelinkCallback relink) {
  tPersistant& store = PersistantStore;
  store.Lock();
  const int32_t size = store.DataStorageSize;
  const int64_t threshold = static_cast<int64_t>(size) * 25 / 100;
  if (static_cast<int64_t>(NuNumDeletedObjectsAreas) * kStoreUnit < threshold) {
    store.Unlock();
    return true;
  }
  const int32_t block = store.StartDataAdd & ~(kStoreBlockSize - 1);
  const int32_t blockEnd = block + kStoreBlockSize;
  tStoreCopy copy(kStoreBlockSize);
  if (!copy || !store.ReadAt(block, copy.get(), kStoreBlockSize)) {
    store.Unlock();
    return true;
  }
  if (store.NewDataAdd >= block && store.NewDataAdd < blockEnd) {
    store.DeletedBytes += blockEnd - store.NewDataAdd;
    store.NewDataAdd = blockEnd >= size ? 0 : blockEnd;
  }
  int32_t p = store.StartDataAdd - block;
  while (p < kStoreBlockSize) {
    if (copy[static_cast<size_t>(p)] != kRecordMarker) {
      ++p;
      continue;
    }
    int32_t newOffset = -1, type = 0, length = 0;
    const int32_t result = store.MoveRecord(block + p, newOffset, type, length);
    if (result == 2) {
      store.Unlock();
      return true;
    }
    if (result == 1) {
      ++p;
      continue;
    }
    const bool live = relink ? relink(newOffset, type, block + p) : true;
    store.DeleteRecord(block + p);
    if (!live) store.DeleteRecord(newOffset);
    p += length + 6;
  }
  if (static_cast<int64_t>(NuNumDeletedObjectsAreas) * kStoreUnit >= threshold) {
    store.EraseBlock(block);
    NuNumDeletedObjectsAreas -= 512;
    if (NuNumDeletedObjectsAreas < 0) NuNumDeletedObjectsAreas = 0;
    store.StartDataAdd = blockEnd;
    store.Remaining =
        store.StartDataAdd - store.NewDataAdd + (store.NewDataAdd > store.StartDataAdd ? size : 0);
    if (store.StartDataAdd >= size) store.StartDataAdd = 0;
  }
  store.Unlock();
  return false;
}
