#pragma once
// The flash package's state object: the device table, the package-wide file
// table that gives every file of every device a file id, the writers that
// flash requests opened, the three subscriber lists for notices, the job
// queue of the "FlashProgrammer" task, and the card poll that mounts and
// unmounts devices.
//
// Thread ownership: queries run on the caller's thread. The device lock
// guards every device and the open-writers list, a listed writer's file id
// included (the flash task reads it; the programmer reopens a listed stream
// only under the lock); the store lock guards the file table, the job and
// acknowledgement queues and the subscriber lists.
// Lock order: the device lock, then the store lock, then the kernel lock.
// The flash task runs the poll and the quick requests, the programmer task
// the jobs (FlashTask.h, FlashProgrammer.h).

#include <atomic>
#include <cstdint>
#include <vector>

#include "kernel/CriticalSection.h"
#include "kernel/Event.h"
#include "kernel/KeyedList.h"
#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"
#include "kernel/RefQueue.h"
#include "storage/flash/Cache.h"
#include "storage/flash/FlashInfo.h"

class tDevice;
class tString;
class tFileWrite;

// The flash device lock (number 9500).
extern tCriticalSection DeviceLock;

class tFlashStore {
public:
  static constexpr int32_t kDeviceSlots = 5;
  static constexpr int16_t kListCapacity = 10;
  // Write acknowledgements are held back while more jobs than this wait.
  static constexpr int32_t kJobsBeforeHoldBack = 5;

  struct tFileRecord {
    int32_t FileId = -1;
    int16_t DeviceIndex = -1;  // -1: a free record
    int32_t FileIndex = -1;    // index in the device's file table
    uint8_t Busy = 0;          // 1 while a write stream holds the file
  };

  // A write acknowledgement held back by the flow control.
  struct tDeferredAck {
    tMailAddress ReplyAddress;
    int32_t FileId = -1;
    tRef<tDeferredAck> next;
    tRef<tDeferredAck> previous;
  };

  enum tSubscriberList : int32_t {
    kFileSubscribers = 0,
    kDeviceReadySubscribers = 1,
    kDeviceRemovedSubscribers = 2
  };

  tFlashStore();
  ~tFlashStore();
  tFlashStore(const tFlashStore&) = delete;
  tFlashStore& operator=(const tFlashStore&) = delete;

  // The device at index, or an empty handle.
  tRef<tDevice> GetDevice(int32_t deviceIndex);

  // Queries. Those answering bool answer the error flag: true for a bad
  // index, with the outputs untouched.
  int32_t GetDeviceCount(int16_t* count);
  bool GetDeviceKind(int32_t deviceIndex, int32_t* kind);
  bool GetDeviceName(int32_t deviceIndex, tString& name);
  bool GetDeviceInfo(int32_t deviceIndex, tFlashDeviceInfo& info);
  // As GetDeviceInfo, but used := capacity when the device is full; callers
  // take capacity - used as the free space.
  bool GetDeviceInfoFields(int32_t deviceIndex, int32_t* kind, uint8_t* ready, uint8_t* mounted,
                           int64_t* capacity, int64_t* used, int32_t* unitSize, int16_t* maxFileCount);
  int32_t GetFileCount(int16_t* count);
  // Files the device holds beyond its file table, as its last scan found.
  bool GetUnlistedFileCount(int32_t deviceIndex, int32_t* count);
  // A host handle on the file with this id, as its device listed it (the
  // caller closes it); -1 when there is no such file or it cannot be opened.
  int32_t OpenHostFile(int32_t fileId);
  // The listed file at a position among the files present on a device.
  bool GetFileInfo(int32_t position, tFlashFileInfo& info);
  // 1 when no record has the id, else 0.
  int32_t GetFileInfoById(int32_t fileId, tFlashFileInfo& info);

  // Table position of the file, or -1.
  int32_t FindFileEntry(int32_t fileId, int16_t* deviceIndex, int32_t* fileIndex);
  bool FindFileById(int32_t fileId, int16_t* deviceIndex, int32_t* fileIndex);
  bool IsFileBusy(int32_t fileId);
  void SetFileBusy(int32_t fileId, bool busy);
  // Creates the file on the device and gives it a new id, marked busy.
  int32_t CreateFile(int32_t deviceIndex, const tString& name, int32_t stamp, int32_t flags, int32_t kind,
                     int32_t size, int32_t* fileIndex);
  // Drops the file's record from the list without touching its device (a
  // file that another one replaced under its name); false when none.
  bool ForgetFileRecord(int32_t fileId);
  void RegisterDeviceFiles(int32_t deviceIndex);
  void ForgetDeviceFiles(int32_t deviceIndex, bool notify);

  // Notices to the subscribers; sending failures are ignored.
  void NotifyFilesChanged();
  void NotifyNewDeviceReady(int32_t deviceIndex);
  void NotifyDeviceRemoved(int32_t deviceIndex);
  // Subscriptions (the proxy's forms). Subscribe of the files list tells a
  // new subscriber at once when the files have been listed; of the
  // device-ready list, once for every ready device in device order.
  bool Subscribe(tSubscriberList list, int32_t key, tMailAddress address);
  void Unsubscribe(tSubscriberList list, int32_t key, tMailAddress address);
  // While set the card poll does nothing (the card test pages).
  void SetTestFlag(uint8_t flag);

  // The card poll: removal, then detection and numbering of new devices.
  void PingDevices();
  // The tick thread's once-a-second hook: asks the flash task to poll.
  void PollDevices();
  // The shutdown flush: waits a bounded time for the programmer's jobs,
  // closes every request-opened writer (its file complete under its final
  // name) and flushes every ready device.
  void FlushDevices();
  // The erase of a file by id: 2 no such file, 1 busy, else the device's
  // result. The programmer's erase job, and the proxy's erase while no flash
  // task runs.
  int32_t EraseFileNow(int32_t fileId);
  // The rename of a file by id: 2 no such file or device not ready, else
  // the device's result. The programmer's rename job, and the proxy's
  // rename while no flash task runs.
  int32_t RenameFileNow(int32_t fileId, const tString& newName);
  // The flash task's start: the first cache table, then the first poll.
  void Start();
  // Back to the state of a new store: fresh devices (read from the folder
  // slots then set), no files, no subscribers, queued jobs or open writers,
  // nothing listed, no flash task's mailbox. Only while neither flash task
  // runs.
  void ResetForTest();

  // The flash task's mailbox; {-1, 0} until the task has built it.
  void SetFlashTaskAddress(tMailAddress address);
  tMailAddress GetFlashTaskAddress();

  // Job queue of the programmer (FlashProgrammer.cpp).
  void QueueJob(const tMessageRef& request);
  int32_t JobCount();
  // Starts a copy on the programmer: 0 started, 1 destination not ready,
  // 2 not mounted, 3 source not found or unreadable, 4 not enough room,
  // 5 destination file not created.
  int32_t CopyFile(int32_t sourceFileId, int32_t destinationDevice, tMailAddress progressAddress,
                   int32_t* destinationFileId);
  // Runs the first queued job and releases held-back acknowledgements; false
  // when the queue was empty.
  bool RunNextJob();
  // The programmer task's loop; never returns.
  [[noreturn]] void RunJobs();
  // Store lock held.
  void ReleaseDeferredAcks(int32_t result);

  // The open-writers entry of the file (device lock held): its position, or
  // -1. The stream is handed out when wanted.
  int32_t FindOpenWriter(int32_t fileIndex, int32_t fileId, tRef<tFileWrite>* stream);

  tCache Cache;
  tRef<tDevice> Devices[kDeviceSlots];
  int32_t Presence[kDeviceSlots] = {};
  int32_t DeviceCount = 0;
  // Set after the card-access image was drawn; the group manager clears it
  // at each screen composition.
  std::atomic<uint8_t> CardImageShown{0};
  std::vector<tFileRecord> Files;
  int32_t NextFileId = 0;
  tEvent ProgrammerWake;
  tRefQueue<tMessage> Jobs;
  tRefQueue<tDeferredAck> DeferredAcks;
  tCriticalSection StoreLock{9501, "ComponentServer"};
  tKeyedList FileSubscribers{kListCapacity};
  tKeyedList DeviceReadySubscribers{kListCapacity};
  tKeyedList DeviceRemovedSubscribers{kListCapacity};
  // {key = file index on its device, the requester's reply address, the
  // tFileWrite} of the files opened by tMsgFLOpenFileForWrite.
  tKeyedList OpenWriters{kListCapacity};
  uint8_t PollingSuspended = 0;
  uint8_t FilesListed = 0;
  tFlashMapFolders MapFolders;
  // 1 while the programmer runs a job (read by the shutdown flush).
  std::atomic<uint8_t> JobRunning{0};
  std::atomic<uint8_t> ProgrammerStarted{0};

private:
  // The first free record, else a new one at the end.
  int32_t ReserveRecord();
  void FillFileInfo(int32_t position, tFlashFileInfo& info);
  tKeyedList& ListOf(tSubscriberList list);

  tMailAddress flashTaskAddress_;  // kernel lock
};

// The one state object, made at the first call (the flash task's start).
tFlashStore& GetFlashStore();
// The state object if it has been made, else null: for the shutdown path,
// which must not make it (a flash package that never started has nothing to
// flush).
tFlashStore* ExistingFlashStore();
