/*
 * Turns the devices made at construction into one table of files with ids, and keeps that table in
 * step as cards come and go. PollDevices posts a request, and PingDevices does the work: it drops
 * the records of a changed device, scans what is newly present, numbers its files and tells the
 * subscribers. Queries go from an id or a position through the file table to a device and an index
 * within it. Methods here call one another with the locks already held, so both locks must allow
 * re-entry by the thread that owns them.
 */
#include "storage/flash/FlashStore.h"

#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/String.h"
#include "platform/Clock.h"
#include "storage/flash/Device.h"
#include "storage/flash/FileWrite.h"
#include "storage/flash/FlashMessages.h"
#include "storage/flash/PosixDevice.h"

// constinit has the lock initialised at compile time, so static initialisers in other source files
// can use it whatever their order.
constinit tCriticalSection DeviceLock{9500, "ComponentServer"};

namespace {

// How long the shutdown flush lets the programmer finish its queue.
constexpr uint32_t kShutdownDrainMs = 10000;

}  // namespace

namespace {
std::atomic<tFlashStore*> CreatedStore{nullptr};
}  // namespace

// The static's initialiser runs once even when several threads make the first call together.
// Nothing reached from the tFlashStore constructor may call back here or into FlashCache, because
// re-entering a static's initialisation is undefined.
tFlashStore& GetFlashStore() {
  static tFlashStore* store = [] {
    auto* made = new tFlashStore();  // lives for the whole process
    // Published after the constructor has finished; the release store pairs with the acquire load
    // in ExistingFlashStore, so a thread that sees the pointer also sees a fully built store.
    CreatedStore.store(made, std::memory_order_release);
    return made;
  }();
  return *store;
}

tFlashStore* ExistingFlashStore() { return CreatedStore.load(std::memory_order_acquire); }

// Makes the store if there is none yet, so the shutdown path must go through ExistingFlashStore
// instead.
tCache& FlashCache() { return GetFlashStore().Cache; }

tFlashStore::tFlashStore() {
  // Slots fill from 0 without gaps and the loop stops at the first one that yields no device.
  // Indices 0 to DeviceCount - 1 therefore hold a device, which lets the other methods check an
  // index against DeviceCount and then dereference the slot.
  for (int32_t i = 0; i < kDeviceSlots; ++i) {
    tRef<tDevice> device = CreateDevice(i, static_cast<int16_t>(i));
    if (device.IsEmpty()) break;
    Devices[i] = std::move(device);
    DeviceCount = i + 1;
  }
  RegisterCacheWithArena();
}

tFlashStore::~tFlashStore() = default;

void tFlashStore::ResetForTest() {
  {
    tLockScope devices(DeviceLock);
    tLockScope lock(StoreLock);
    // All slots are emptied before any is refilled, because the second loop may stop early. Going
    // from five devices to two would otherwise leave old devices in slots 2 to 4.
    for (int32_t i = 0; i < kDeviceSlots; ++i) {
      Devices[i] = {};
      Presence[i] = 0;
    }
    DeviceCount = 0;
    for (int32_t i = 0; i < kDeviceSlots; ++i) {
      tRef<tDevice> device = CreateDevice(i, static_cast<int16_t>(i));
      if (device.IsEmpty()) break;
      Devices[i] = std::move(device);
      DeviceCount = i + 1;
    }
    Files.clear();
    NextFileId = 0;
    tRef<tMessage> job;
    // PopFront reports an empty queue by leaving the handle empty, which ends the loop; each
    // earlier pass releases the job popped before it.
    do Jobs.PopFront(job);
    while (job);
    tRef<tDeferredAck> ack;
    do DeferredAcks.PopFront(ack);
    while (ack);
    FileSubscribers.RemoveAll();
    DeviceReadySubscribers.RemoveAll();
    DeviceRemovedSubscribers.RemoveAll();
    OpenWriters.RemoveAll();
    PollingSuspended = 0;
    FilesListed = 0;
    MapFolders = tFlashMapFolders{};
    CardImageShown = 0;
  }
  SetFlashTaskAddress(kNoMailAddress);
  Cache.DropAll();
}

void tFlashStore::Start() {
  Cache.Initialize();
  // Called directly rather than posted through PollDevices, so the devices present have been
  // looked at by the time Start returns.
  PingDevices();
}

tRef<tDevice> tFlashStore::GetDevice(int32_t deviceIndex) {
  if (deviceIndex < 0 || deviceIndex >= DeviceCount) return {};
  return Devices[deviceIndex];
}

void tFlashStore::SetFlashTaskAddress(tMailAddress address) {
  tKernelLockScope lock;
  flashTaskAddress_ = address;
}

tMailAddress tFlashStore::GetFlashTaskAddress() {
  tKernelLockScope lock;
  return flashTaskAddress_;
}

// ---------------------------------------------------------------------------
// Queries.

int32_t tFlashStore::GetDeviceCount(int16_t* count) {
  tLockScope lock(StoreLock);
  if (count) *count = static_cast<int16_t>(DeviceCount);
  return 0;
}

bool tFlashStore::GetDeviceKind(int32_t deviceIndex, int32_t* kind) {
  tLockScope lock(DeviceLock);
  if (deviceIndex < 0 || deviceIndex >= DeviceCount) return true;
  // A device that is not a tPosixDevice has no kind to report and answers -1, which still counts
  // as success.
  const auto* posix = dynamic_cast<const tPosixDevice*>(Devices[deviceIndex].Get());
  if (kind) *kind = posix != nullptr ? posix->GetKind() : -1;
  return false;
}

bool tFlashStore::GetUnlistedFileCount(int32_t deviceIndex, int32_t* count) {
  tLockScope lock(DeviceLock);
  if (deviceIndex < 0 || deviceIndex >= DeviceCount) return true;
  if (count) *count = Devices[deviceIndex]->GetUnlistedFileCount();
  return false;
}

int32_t tFlashStore::OpenHostFile(int32_t fileId) {
  tLockScope lock(DeviceLock);
  int16_t deviceIndex = -1;
  int32_t fileIndex = -1;
  // FindFileById takes and releases the store lock inside the device lock. The index stays good
  // afterwards because the methods here that add, move or drop records hold the device lock as
  // well.
  if (!FindFileById(fileId, &deviceIndex, &fileIndex) || deviceIndex >= DeviceCount || !Devices[deviceIndex])
    return -1;
  return Devices[deviceIndex]->OpenHostFile(fileIndex);
}

bool tFlashStore::GetDeviceName(int32_t deviceIndex, tString& name) {
  tLockScope lock(DeviceLock);
  if (deviceIndex < 0 || deviceIndex >= DeviceCount) {
    // A bad index also empties the name, so text from an earlier call does not survive in it.
    name.Clear();
    return true;
  }
  Devices[deviceIndex]->GetName(name);
  return false;
}

bool tFlashStore::GetDeviceInfo(int32_t deviceIndex, tFlashDeviceInfo& info) {
  tLockScope lock(DeviceLock);
  if (deviceIndex < 0 || deviceIndex >= DeviceCount) return true;
  tDevice& device = *Devices[deviceIndex];
  const auto* posix = dynamic_cast<const tPosixDevice*>(&device);
  info.DeviceKind = posix != nullptr ? posix->GetKind() : -1;
  info.Ready = device.ReadyFlag;
  info.Mounted = device.MountedFlag;
  // Widened before the multiplication, since the product can pass 32 bits: 262144 units of 32768
  // bytes make 8589934592.
  info.Capacity = static_cast<int64_t>(device.UnitSize) * device.UnitCount;
  info.Used = info.Capacity - device.FreeBytes;
  info.UnitSize = device.GetUnitSize();
  info.MaxFileCount = device.MaxFileCount;
  // Details are asked of a ready device only. Otherwise DetailsPresent is 0 and the remaining
  // detail fields keep whatever the caller had in them, so check that flag first.
  if (device.IsReady())
    device.FillDeviceDetails(info);
  else
    info.DetailsPresent = 0;
  return false;
}

bool tFlashStore::GetDeviceInfoFields(int32_t deviceIndex, int32_t* kind, uint8_t* ready, uint8_t* mounted,
                                      int64_t* capacity, int64_t* used, int32_t* unitSize,
                                      int16_t* maxFileCount) {
  tLockScope lock(DeviceLock);
  if (deviceIndex < 0 || deviceIndex >= DeviceCount) return true;
  tDevice& device = *Devices[deviceIndex];
  const auto* posix = dynamic_cast<const tPosixDevice*>(&device);
  const int64_t total = static_cast<int64_t>(device.UnitSize) * device.UnitCount;
  if (kind) *kind = posix != nullptr ? posix->GetKind() : -1;
  if (ready) *ready = device.ReadyFlag;
  if (mounted) *mounted = device.MountedFlag;
  if (capacity) *capacity = total;
  // With a total of 1000 and 300 bytes free this gives 700; with FullFlag set it gives 1000, so a
  // caller computing capacity - used gets 0 even though FreeBytes is still 300.
  if (used) *used = device.FullFlag != 0 ? total : total - device.FreeBytes;
  if (unitSize) *unitSize = device.GetUnitSize();
  if (maxFileCount) *maxFileCount = device.MaxFileCount;
  return false;
}

int32_t tFlashStore::GetFileCount(int16_t* count) {
  tLockScope lock(StoreLock);
  int32_t n = 0;
  for (const tFileRecord& record : Files) {
    if (record.DeviceIndex >= 0 && record.FileIndex >= 0) ++n;
  }
  // Clamped because the output is 16 bits wide: 40000 files are reported as 32767 instead of
  // wrapping to a negative count.
  if (count) *count = static_cast<int16_t>(n > INT16_MAX ? INT16_MAX : n);
  return 0;
}

// The position is a raw index into Files, not the position among present files that GetFileInfo
// accepts. The record must name a device, as its DeviceIndex is used unchecked.
void tFlashStore::FillFileInfo(int32_t position, tFlashFileInfo& info) {
  // Both locks are held by the caller (device lock first), so the record
  // and its device entry are read as one.
  const tFileRecord record = Files[static_cast<size_t>(position)];
  info.FileId = static_cast<uint32_t>(record.FileId);
  info.DeviceIndex = record.DeviceIndex;
  info.Busy = record.Busy;
  tDevice& device = *Devices[record.DeviceIndex];
  info.Size = device.GetFileSize(record.FileIndex);
  info.FileFlags = device.GetFileFlags(record.FileIndex);
  info.FileKind = device.GetFileKind(record.FileIndex);
  device.GetFileName(info.Name, record.FileIndex);
  info.FileStamp = device.GetFileStamp(record.FileIndex);
}

bool tFlashStore::GetFileInfo(int32_t position, tFlashFileInfo& info) {
  // The store lock is never held while the device lock is being taken.
  tLockScope deviceLock(DeviceLock);
  tLockScope storeLock(StoreLock);
  if (position < 0) return true;
  int32_t seen = 0;
  for (size_t i = 0; i < Files.size(); ++i) {
    const tFileRecord& record = Files[i];
    if (record.DeviceIndex < 0 || record.FileIndex < 0) continue;
    // Only records with a device and a file index are counted. With device indices -1, 0, 1 in the
    // table, position 1 skips the first record, counts the second as 0 and stops at the third,
    // passing raw index 2 on. Removals move the last record into the gap, so a position can mean
    // another file after the list changes.
    if (seen++ == position) {
      FillFileInfo(static_cast<int32_t>(i), info);
      return false;
    }
  }
  return true;
}

int32_t tFlashStore::GetFileInfoById(int32_t fileId, tFlashFileInfo& info) {
  tLockScope deviceLock(DeviceLock);
  tLockScope storeLock(StoreLock);
  const int32_t position = FindFileEntry(fileId, nullptr, nullptr);
  if (position < 0) return 1;
  FillFileInfo(position, info);
  return 0;
}

// The position returned is good only while the caller itself holds the store lock, since removals
// move records. On a miss the outputs are left untouched.
int32_t tFlashStore::FindFileEntry(int32_t fileId, int16_t* deviceIndex, int32_t* fileIndex) {
  tLockScope lock(StoreLock);
  for (size_t i = 0; i < Files.size(); ++i) {
    // Free records carry the default id -1, so without the device test a search for id -1 would
    // match one of them.
    if (Files[i].FileId != fileId || Files[i].DeviceIndex < 0) continue;
    if (deviceIndex) *deviceIndex = Files[i].DeviceIndex;
    if (fileIndex) *fileIndex = Files[i].FileIndex;
    return static_cast<int32_t>(i);
  }
  return -1;
}

bool tFlashStore::FindFileById(int32_t fileId, int16_t* deviceIndex, int32_t* fileIndex) {
  return FindFileEntry(fileId, deviceIndex, fileIndex) >= 0;
}

bool tFlashStore::IsFileBusy(int32_t fileId) {
  tLockScope lock(StoreLock);
  for (const tFileRecord& record : Files) {
    if (record.FileId == fileId) return record.Busy != 0;
  }
  return false;
}

// An id that is no longer listed is ignored, so a stream may clear its mark after the file's
// record has gone.
void tFlashStore::SetFileBusy(int32_t fileId, bool busy) {
  tLockScope lock(StoreLock);
  for (tFileRecord& record : Files) {
    if (record.FileId == fileId) {
      record.Busy = busy ? 1 : 0;
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// File table.

int32_t tFlashStore::ReserveRecord() {
  // The store lock must be held. The record stays marked free until the caller fills it, so a
  // second call before that can return the same position.
  for (size_t i = 0; i < Files.size(); ++i) {
    if (Files[i].DeviceIndex == -1) return static_cast<int32_t>(i);
  }
  Files.push_back(tFileRecord{});
  return static_cast<int32_t>(Files.size()) - 1;
}

int32_t tFlashStore::CreateFile(int32_t deviceIndex, const tString& name, int32_t stamp, int32_t flags,
                                int32_t kind, int32_t size, int32_t* fileIndex) {
  if (fileIndex) *fileIndex = -1;
  tLockScope deviceLock(DeviceLock);
  tLockScope storeLock(StoreLock);
  if (deviceIndex < 0 || deviceIndex >= DeviceCount || !Devices[deviceIndex]->IsReady())
    return kDeviceNotMounted;
  const int32_t position = ReserveRecord();
  // The id is used up even if the device refuses the file, so a failed creation leaves a gap in
  // the numbering rather than an id that is handed out twice.
  const int32_t fileId = NextFileId++;
  int32_t index = -1;
  const int32_t result = Devices[deviceIndex]->CreateFile(fileId, name, stamp, flags, kind, size, &index);
  if (result == kDeviceDone) {
    // The file starts out busy, so EraseFileNow refuses it until SetFileBusy clears the mark.
    Files[position] = tFileRecord{fileId, static_cast<int16_t>(deviceIndex), index, 1};
  } else {
    Files.erase(Files.begin() + position);
  }
  if (fileIndex) *fileIndex = index;
  return result;
}

bool tFlashStore::ForgetFileRecord(int32_t fileId) {
  tLockScope deviceLock(DeviceLock);
  tLockScope storeLock(StoreLock);
  const int32_t position = FindFileEntry(fileId, nullptr, nullptr);
  if (position < 0) return false;
  // The last record fills the gap, so removal needs no shifting but the table order changes.
  // Unlike EraseFileNow, this neither drops the cache nor sends a notice; that is left to the
  // caller.
  Files[static_cast<size_t>(position)] = Files.back();
  Files.pop_back();
  return true;
}

void tFlashStore::RegisterDeviceFiles(int32_t deviceIndex) {
  tLockScope deviceLock(DeviceLock);
  tLockScope storeLock(StoreLock);
  if (deviceIndex < 0 || deviceIndex >= DeviceCount) return;
  tDevice& device = *Devices[deviceIndex];
  for (int32_t i = 0; i < device.MaxFileCount; ++i) {
    if (!device.IsValidFileIndex(i)) continue;
    const int32_t position = ReserveRecord();
    // The device is given the same id as the table. If NextFileId is 7 and the valid indices are 0
    // and 2, they become files 7 and 8. Files of a card that is removed and mounted again get new
    // ids, so an id held across a removal finds nothing.
    device.SetFileTag(i, NextFileId);
    Files[position] = tFileRecord{NextFileId, static_cast<int16_t>(deviceIndex), i, 0};
    ++NextFileId;
  }
}

void tFlashStore::ForgetDeviceFiles(int32_t deviceIndex, bool notify) {
  tLockScope deviceLock(DeviceLock);
  tLockScope storeLock(StoreLock);
  bool removed = false;
  for (size_t i = 0; i < Files.size();) {
    if (Files[i].DeviceIndex != deviceIndex) {
      ++i;
      continue;
    }
    // Copied first, because the next line overwrites the record. The loop does not advance after a
    // removal, since the record moved in from the end has yet to be tested: for devices 1, 0, 1
    // and device 1 leaving, slot 0 is examined three times before it holds the record to keep.
    const int32_t fileIndex = Files[i].FileIndex;
    Files[i] = Files.back();
    Files.pop_back();
    removed = true;
    // Its request-opened writer goes with it; the stream, released, finds
    // its file gone and ends as failed.
    for (int32_t k = 0; k < OpenWriters.Count(); ++k) {
      if (OpenWriters.At(k)->key != fileIndex) continue;
      OpenWriters.RemoveAt(&k);
      break;
    }
  }
  if (removed) {
    Cache.DropAll();
    if (notify) NotifyFilesChanged();
  }
}

int32_t tFlashStore::FindOpenWriter(int32_t fileIndex, int32_t fileId, tRef<tFileWrite>* stream) {
  tLockScope lock(DeviceLock);
  for (int32_t k = 0; k < OpenWriters.Count(); ++k) {
    const tKeyedEntry* entry = OpenWriters.At(k);
    if (entry->key != fileIndex) continue;
    auto* writer = entry->object.As<tFileWrite>();
    // The key is an index within one device, so files on two devices can share it; the stream's
    // own id settles which file is meant.
    if (writer == nullptr || writer->FileId != fileId) continue;
    if (stream) *stream = tRef<tFileWrite>(writer);
    return k;
  }
  return -1;
}

int32_t tFlashStore::EraseFileNow(int32_t fileId) {
  tLockScope deviceLock(DeviceLock);
  tLockScope storeLock(StoreLock);
  int16_t deviceIndex = -1;
  int32_t fileIndex = -1;
  const int32_t position = FindFileEntry(fileId, &deviceIndex, &fileIndex);
  if (position < 0) return kDeviceFailed;
  // A file held by a write stream is refused before the device is touched. Both locks stay held
  // from the lookup to the removal, so the position remains valid throughout.
  if (Files[static_cast<size_t>(position)].Busy != 0) return kDeviceBusy;
  const int32_t result = Devices[deviceIndex]->EraseFile(fileIndex);
  // Dropped whatever the result, so a failed erase costs cached data too; the record goes only on
  // success.
  Cache.DropAll();
  if (result == kDeviceDone) {
    Files[static_cast<size_t>(position)] = Files.back();
    Files.pop_back();
    NotifyFilesChanged();
  }
  return result;
}

// ---------------------------------------------------------------------------
// Notices and subscriptions.

tKeyedList& tFlashStore::ListOf(tSubscriberList list) {
  switch (list) {
    case kDeviceReadySubscribers: return DeviceReadySubscribers;
    case kDeviceRemovedSubscribers: return DeviceRemovedSubscribers;
    case kFileSubscribers: break;
  }
  return FileSubscribers;
}

void tFlashStore::NotifyFilesChanged() {
  tLockScope lock(StoreLock);
  // Set even with nobody subscribed, so that a later Subscribe to the files list sends its first
  // notice at once.
  FilesListed = 1;
  for (int32_t i = 0; i < FileSubscribers.Count(); ++i) {
    const tKeyedEntry* entry = FileSubscribers.At(i);
    MailboxTable.Send(entry->address, tRef<tMsgFLFlashFilesChanged>::New(entry->key));
  }
}

namespace {

// Sends the device notice to every subscriber of the list, with its key.
template <typename Notice>
void SendDeviceNotice(const tKeyedList& subscribers, int32_t deviceIndex) {
  // The caller holds the store lock. Keys are stored in 32 bits but sent in 16, so keys on the
  // device lists must fit the 16-bit range.
  for (int32_t i = 0; i < subscribers.Count(); ++i) {
    const tKeyedEntry* entry = subscribers.At(i);
    MailboxTable.Send(entry->address,
                      tRef<Notice>::New(static_cast<int16_t>(entry->key), static_cast<int16_t>(deviceIndex)));
  }
}

}  // namespace

void tFlashStore::NotifyNewDeviceReady(int32_t deviceIndex) {
  tLockScope lock(StoreLock);
  SendDeviceNotice<tMsgFLNewDeviceReady>(DeviceReadySubscribers, deviceIndex);
}

void tFlashStore::NotifyDeviceRemoved(int32_t deviceIndex) {
  tLockScope lock(StoreLock);
  SendDeviceNotice<tMsgFLDeviceRemoved>(DeviceRemovedSubscribers, deviceIndex);
}

bool tFlashStore::Subscribe(tSubscriberList list, int32_t key, tMailAddress address) {
  if (list == kDeviceReadySubscribers) {
    // Adding the subscriber and replaying the ready devices happen under the locks that
    // PingDevices holds for a whole poll. A mount therefore cannot fall between the two and be
    // missed.
    tLockScope deviceLock(DeviceLock);
    tLockScope storeLock(StoreLock);
    if (!DeviceReadySubscribers.Add(key, address)) return false;
    for (int32_t i = 0; i < DeviceCount; ++i) {
      if (!Devices[i]->IsReady()) continue;
      MailboxTable.Send(address,
                        tRef<tMsgFLNewDeviceReady>::New(static_cast<int16_t>(key), static_cast<int16_t>(i)));
    }
    return true;
  }
  tLockScope lock(StoreLock);
  if (!ListOf(list).Add(key, address)) return false;
  if (list == kFileSubscribers && FilesListed != 0)
    MailboxTable.Send(address, tRef<tMsgFLFlashFilesChanged>::New(key));
  return true;
}

void tFlashStore::Unsubscribe(tSubscriberList list, int32_t key, tMailAddress address) {
  tLockScope lock(StoreLock);
  ListOf(list).Remove(key, address);
}

void tFlashStore::SetTestFlag(uint8_t flag) {
  tLockScope deviceLock(DeviceLock);
  tLockScope storeLock(StoreLock);
  // Since the poll holds the same locks from start to end, another thread setting the flag waits
  // for a running poll, and none is under way when it returns.
  PollingSuspended = flag;
}

// ---------------------------------------------------------------------------
// The card poll.

void tFlashStore::PollDevices() {
  const tMailAddress address = GetFlashTaskAddress();
  // Until the flash task has given its mailbox, the tick is simply dropped; a later tick asks
  // again.
  if (address == kNoMailAddress) return;
  MailboxTable.Send(address, tRef<tMsgFLPingDevices>::New());
}

void tFlashStore::PingDevices() {
  tLockScope deviceLock(DeviceLock);
  tLockScope storeLock(StoreLock);
  if (PollingSuspended != 0) return;
  for (int32_t i = 0; i < DeviceCount; ++i) {
    tDevice& device = *Devices[i];
    // A ready device whose presence value differs from the one stored at mounting is treated as
    // removed. A swapped card is thus unmounted here and can be mounted again by the last loop of
    // the same poll.
    if (!device.IsReady() || device.GetPresence() == Presence[i]) continue;
    device.Reset();
    ForgetDeviceFiles(i, true);
    device.ReadyFlag = 0;
    device.MountedFlag = 0;
    device.FreeBytes = 0;
    NotifyDeviceRemoved(i);
  }
  for (int32_t i = 0; i < DeviceCount; ++i) {
    if (!Devices[i]->IsReady()) Devices[i]->PollAbsent();
  }
  bool mounted = false;
  for (int32_t i = 0; i < DeviceCount; ++i) {
    tDevice& device = *Devices[i];
    if (device.IsReady() || !device.IsPresent()) continue;
    device.FullFlag = 0;
    device.Scan();
    if (!device.IsReady()) continue;
    const int32_t presence = device.GetPresence();
    // A device whose presence reads -1 after the scan is not announced or listed. Storing 0 makes
    // the next poll see a difference if it still reads -1, and so take the device through the
    // removal path.
    Presence[i] = presence == -1 ? 0 : presence;
    if (presence == -1) continue;
    // The notice goes out before the files are numbered, but the locks are still held, so a
    // subscriber on another thread that queries the file table waits until they are listed.
    NotifyNewDeviceReady(i);
    RegisterDeviceFiles(i);
    mounted = true;
  }
  // One notice covers all devices mounted in this poll, and it is sent even when a new card holds
  // no files.
  if (mounted) NotifyFilesChanged();
}

// ---------------------------------------------------------------------------
// Shutdown.

void tFlashStore::FlushDevices() {
  // Data already accepted into the queue belongs in its file: the
  // programmer gets a bounded time to finish what it was given.
  if (ProgrammerStarted.load() != 0) {
    const uint32_t start = MonotonicMilliseconds();
    // Waits up to ten seconds, looking every 5 ms, without either lock, since the jobs need them
    // to finish. JobRunning is tested as well because a job taken off the queue no longer counts
    // as waiting.
    while ((JobCount() > 0 || JobRunning.load() != 0) && MonotonicMilliseconds() - start < kShutdownDrainMs)
      SleepMilliseconds(5);
  }
  tLockScope deviceLock(DeviceLock);
  tLockScope storeLock(StoreLock);
  // A request-opened writer still open would lose its last block and leave
  // its file as a partial one: it is closed, so the file is complete under
  // its final name.
  while (OpenWriters.Count() > 0) {
    tRef<tFileWrite> stream;
    // The handle is taken before the entry is removed, so the stream outlives its place in the
    // list and can still be closed.
    if (auto* writer = OpenWriters.At(0)->object.As<tFileWrite>()) stream = tRef<tFileWrite>(writer);
    int32_t first = 0;
    OpenWriters.RemoveAt(&first);
    if (stream) stream->Close();
  }
  for (int32_t i = 0; i < DeviceCount; ++i) {
    // Comes after the writers are closed, so that what closing them wrote is covered by the flush.
    if (Devices[i]->IsReady()) Devices[i]->Flush();
  }
}
