#pragma once
// The flash package's storage device: lists its files, reads and writes them
// in fixed units, creates, erases and renames files, reports its free space
// and tells whether its medium is present.
//
// Thread ownership: the device fields change only under the flash device
// lock (FlashStore.h), which every caller of a device operation holds; Read
// and Write below, and the folder device's NoteHostFile, take it
// themselves. Host calls (open, read, sync, close, free space) run without
// the kernel lock: a slow card holds up only the flash package's own users.

#include <cstdint>

#include "kernel/Ref.h"

class tString;
struct tFlashDeviceInfo;

// Device kinds and their display names; only the card is writable and only
// the card comes and goes.
inline constexpr int32_t kDeviceKindDemoFiles = 0;
inline constexpr int32_t kDeviceKindTembraMaps = 1;
inline constexpr int32_t kDeviceKindOrvaneMaps = 2;
inline constexpr int32_t kDeviceKindCard = 3;

struct tDeviceKindEntry {
  int32_t Kind;
  const char* DisplayName;
  const char* (*Folder)();  // the paths.ini accessor of the kind's folder
  bool Writable;
};

// Rows 0..3 by kind; any other kind is "Unknown device" with no folder.
extern const tDeviceKindEntry kDeviceKindTable[4];
inline constexpr const char* kUnknownDeviceName = "Unknown device";

// Device results.
inline constexpr int32_t kDeviceDone = 0;
inline constexpr int32_t kDeviceBusy = 1;
inline constexpr int32_t kDeviceFailed = 2;
inline constexpr int32_t kDeviceReadOnly = 3;
inline constexpr int32_t kDeviceNotMounted = 4;
inline constexpr int32_t kDeviceNameRejected = 5;

// The card among the devices (the first argument is unused by every caller).
bool IsCardDeviceKind(int32_t unused, int32_t kind);

class tDevice {
public:
  tDevice(int16_t instance, int16_t deviceNumber);
  virtual ~tDevice();
  tDevice(const tDevice&) = delete;
  tDevice& operator=(const tDevice&) = delete;

  virtual void Scan() = 0;
  virtual bool SupportsCache() = 0;
  virtual void Flush() {}
  virtual void Reset() {}
  virtual bool IsValidFileIndex(int32_t fileIndex) = 0;
  virtual bool NoteHostFile(const tString& fileName, int32_t hostHandle, int32_t flag) { return false; }
  virtual bool NoteHostFileDone(int32_t hostHandle) { return true; }
  virtual int32_t IsNameRejected(const tString& name) { return 0; }
  virtual int32_t GetFileSize(int32_t fileIndex) = 0;
  virtual int16_t GetFileFlags(int32_t fileIndex) = 0;
  virtual int32_t GetFileKind(int32_t fileIndex) = 0;
  virtual tString& GetFileName(tString& out, int32_t fileIndex) = 0;
  virtual int32_t GetFileStamp(int32_t fileIndex) = 0;
  virtual tString& GetName(tString& out) = 0;
  virtual int32_t Format(const tString& volumeName) = 0;
  virtual int32_t FormatQuarvell(const tString& volumeName) { return kDeviceNotMounted; }
  virtual int32_t Rename(const tString& newName) = 0;
  virtual int32_t EraseFile(int32_t fileIndex) = 0;
  virtual int32_t RenameFile(int32_t fileIndex, const tString& newName) = 0;
  virtual int32_t CreateFile(int32_t fileId, const tString& name, int32_t stamp, int32_t flags, int32_t kind,
                             int32_t size, int32_t* fileIndex) = 0;
  virtual bool IsWriteAccepted(int32_t fileIndex) = 0;
  virtual int32_t GetWriteBlockSize() = 0;
  virtual bool CanOpenForRead(int32_t fileIndex) { return true; }
  virtual void EndRead(int32_t fileIndex) {}
  virtual bool CanAppend(int32_t fileIndex) { return true; }
  virtual void CloseFile(int32_t fileIndex, int32_t finalSize) {}
  virtual void SpareNotify(int32_t) {}
  virtual bool IsFileTagValid(int32_t fileIndex, int32_t tag) = 0;
  virtual void SetFileTag(int32_t fileIndex, int32_t tag) = 0;
  virtual int32_t GetFileTag(int32_t fileIndex) = 0;
  virtual int32_t SpareQuery(int32_t) { return 0; }
  // One unit of the file at offset, or null; the bytes stay valid until the
  // device's next ReadUnit.
  virtual const uint8_t* ReadUnit(int32_t fileIndex, int32_t offset) = 0;
  // Cached reads that go on where the last one of the file ended read this
  // much at once (a multiple of the cache's block, above it), so that the
  // blocks after come from the cache; 0 when the device reads no further
  // than asked.
  virtual int32_t ReadAheadSize() const { return 0; }
  // ReadAheadSize() bytes of the file at offset (a multiple of that size),
  // or null; valid until the device's next read.
  virtual const uint8_t* ReadAhead(int32_t fileIndex, int32_t offset) { return nullptr; }
  virtual void WriteUnit(int32_t fileIndex, int32_t offset, const uint8_t* data) = 0;
  virtual void PollAbsent() {}
  virtual bool IsPresent() = 0;
  virtual int32_t GetPresence() = 0;
  virtual tFlashDeviceInfo& FillDeviceDetails(tFlashDeviceInfo& info);
  virtual int32_t* SpareOut(int32_t* out) {
    *out = 1;
    return out;
  }
  virtual int32_t GetUnitSize() { return UnitSize; }
  // Files the medium holds beyond what the file table could list.
  virtual int32_t GetUnlistedFileCount() { return 0; }
  // A host handle of its own on a listed file, for a reader that walks the
  // host file itself (its caller closes it); -1 where the device keeps no
  // host files or the file cannot be opened as it was listed.
  virtual int32_t OpenHostFile(int32_t fileIndex) { return -1; }

  // Every read of device file data: the bytes from offset to the end of the
  // unit that holds it (a 512-byte cache block with useCache), behind the
  // prefix bytes when there are some. With offsetInBlock given and no prefix,
  // a cached block is handed out whole and shared, with the offset in it.
  // False (outputs unchanged) when the device read failed.
  bool Read(int32_t fileIndex, int32_t offset, const uint8_t* prefix, int32_t prefixLength,
            tRef<uint8_t>& outBuffer, int32_t& outLength, bool useCache, int32_t* offsetInBlock);
  // Writes length bytes at offset in whole units, emptying the cache blocks
  // they touch first.
  void Write(int32_t fileIndex, int32_t offset, const uint8_t* data, int32_t length);

  // Locked forms: the device lock around the virtual call.
  int32_t LockedGetFileSize(int32_t fileIndex);
  bool LockedIsFileTagValid(int32_t fileIndex, int32_t tag);
  bool LockedCanOpenForRead(int32_t fileIndex);
  void LockedEndRead(int32_t fileIndex);
  bool LockedCanAppend(int32_t fileIndex);
  void LockedCloseFile(int32_t fileIndex, int32_t finalSize);
  int32_t LockedGetWriteBlockSize();
  int32_t LockedGetFileTag(int32_t fileIndex);
  bool LockedIsWriteAccepted(int32_t fileIndex);

  bool IsReady() const { return ReadyFlag != 0; }

  int16_t MaxFileCount = 0;
  int64_t FreeBytes = 0;
  int16_t Instance = 0;
  int32_t UnitCount = 0;
  int32_t UnitSize = 0;
  int16_t DeviceNumber = 0;
  uint8_t FullFlag = 0;
  uint8_t ReadyFlag = 0;
  uint8_t MountedFlag = 0;

protected:
  tRef<uint8_t> unitBuffer_;  // one unit; ReadUnit answers a pointer into it

private:
  // The file and the end of the last cached read (device lock).
  int32_t lastCachedFile_ = -1;
  int32_t lastCachedEnd_ = -1;
};
