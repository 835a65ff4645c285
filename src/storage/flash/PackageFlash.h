#pragma once
// The flash package's proxies (package 7), built on the client's stack.
//
// The queries and subscriptions are direct calls on the package's state
// object under its locks, on the caller's thread; they never wait for the
// flash task. The requests that change devices or files are certified
// requests that block the caller until the flash task (or its programmer,
// for long jobs) replies. A proxy belongs to the thread that built it.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Package.h"

class tString;
class tByteBlock;
struct tFlashFileInfo;
struct tFlashDeviceInfo;

class tInterfaceFlash : public tPackage {
public:
  tInterfaceFlash();
  ~tInterfaceFlash() override;

  // Direct queries: 0 on success; on failure nonzero with the outputs set to
  // the failure values (-1 for kinds and ids, 0 or empty for the rest).
  int32_t GetDeviceCount(int16_t* count);
  int32_t GetDeviceInfo(int32_t deviceIndex, int32_t* kind, uint8_t* ready, uint8_t* mounted,
                        int64_t* capacity, int64_t* used, int32_t* unitSize, int16_t* maxFileCount);
  int32_t GetDeviceKind(int32_t deviceIndex, int32_t* kind);
  int32_t GetDeviceName(int32_t deviceIndex, tString& name);
  int32_t GetFileCount(int16_t* count);
  // Files a device holds beyond what its file table lists (0 on failure).
  int32_t GetUnlistedFileCount(int32_t deviceIndex, int32_t* count);
  // A host handle on a listed file, reached by the bytes its device listed
  // (the caller closes it); -1 when it cannot be opened.
  int32_t OpenHostFile(int32_t fileId);
  // The listed file at a position (positions count only the files present
  // on a device).
  int32_t GetFileInfo(int32_t position, tFlashFileInfo& info);
  int32_t GetFileInfoById(int32_t fileId, tFlashFileInfo& info);
  int32_t GetDeviceInfoRecord(int32_t deviceIndex, tFlashDeviceInfo& info);
  // The bytes of a file from offset, the length cut at the file's end:
  // 1 when the file cannot be opened, 4 when nothing lies at or after offset.
  int32_t ReadFileRange(int32_t fileId, int32_t offset, int32_t length, tByteBlock& data);
  // Suspends (nonzero) or resumes the card poll.
  void SetTestFlag(uint8_t flag);
  // The card-image byte: set once the card-access image is drawn (answers
  // what it was before), cleared at each screen composition.
  uint8_t SetCardImageShown();
  void ClearCardImageShown();
  // Flushes every storage device with unsaved data (the shutdown step),
  // under the device and store locks.
  void FlushDevices();
  // Starts a copy on the programmer; progress goes to progressAddress as
  // tMsgFLCopyFileUpdate. 0 started, 1 destination not ready, 2 not mounted,
  // 3 source not found or unreadable, 4 not enough room, 5 destination file
  // not created.
  int32_t CopyFile(int32_t sourceFileId, int32_t destinationDevice, tMailAddress progressAddress,
                   int32_t* newFileId);
  void Nop() {}

  // Subscriptions; the key comes back in every notice. A full list (10)
  // drops the new entry.
  void Subscribe(int32_t key, tMailAddress address);
  void Unsubscribe(int32_t key, tMailAddress address);
  void SubscribeDevices(int32_t key, tMailAddress address);
  void UnsubscribeDevices(int32_t key, tMailAddress address);
  void SubscribeDeviceRemoved(int32_t key, tMailAddress address);
  void UnsubscribeDeviceRemoved(int32_t key, tMailAddress address);

  // Opens a file for writing by request; the new id in *fileId (-1 on
  // failure). The send code when the request could not be delivered.
  int32_t OpenFileForWrite(int32_t deviceIndex, int32_t size, const tString& name, int32_t stamp,
                           int32_t flags, int32_t kind, int32_t* fileId);
  // Asks for the open file's partial block to be written out; no answer.
  void FlushFile(int32_t fileId);
};

class tPackageFlash : public tInterfaceFlash {
public:
  tPackageFlash() = default;
  ~tPackageFlash() override;

  // Each answers the reply's result, or the send code when the request
  // could not be delivered.
  int32_t FormatDevice(int32_t deviceIndex, const tString& volumeName);
  // 0 erased, 1 the file is open for writing, 2 no such file or the delete
  // failed, 3 the device is read-only. While no flash task runs (early
  // start-up, single-threaded tools and tests) the erase runs on the
  // caller's thread under the same locks, with the same results.
  int32_t EraseFile(int32_t fileId);
  // 0 renamed, 2 no such file, 3 read-only, 5 refused (a name with a
  // folder) or failed; runs on the caller's thread while no flash task runs,
  // as the erase does.
  int32_t RenameFile(int32_t fileId, const tString& newName);
  int32_t RenameDevice(int32_t deviceIndex, const tString& newName);
  int32_t FormatDeviceQuarvell(int32_t deviceIndex, const tString& volumeName);
  // 3 when the reply names another file.
  int32_t WriteFileData(int32_t fileId, const tByteBlock& data);
  int32_t CloseFile(int32_t fileId);
};
