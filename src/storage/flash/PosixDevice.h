#pragma once
// The folder-backed storage device: one of the PC folders named in
// "paths.ini" (demo files, the two chart map folders, card slot 0).
//
// Only the card is writable. A file written through a write stream goes to
// a hidden partial file beside its final name and replaces the final name
// only when the stream closes (cut to its exact size, committed, renamed
// over), so a crash leaves the old file or the new one, never a torn mix.
//
// Reading keeps a few host files open (kReadHandleCount, the least recently
// read closed first), so that a file read unit by unit is opened once. They
// are closed whenever the files may have changed under their names: at a
// scan, when the card is removed (Reset), when a file is erased or renamed,
// and when a writer replaces a file. A file deleted or replaced by the host
// itself is noticed at the next read that does not simply continue the last
// one: a reader streaming through a file keeps reading that one file.
//
// Thread ownership: as tDevice. The flash device lock guards every field,
// the kept read handles included; the host calls run without the kernel
// lock (a slow card must not hold up other tasks).

#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "platform/HostFileIo.h"
#include "storage/flash/Device.h"

class tPosixDevice : public tDevice {
public:
  static constexpr int32_t kMaxFiles = 1024;
  static constexpr int32_t kUnitSize = 512;
  // A sequential cached read takes this much of the file at once.
  static constexpr int32_t kReadAheadSize = 65536;
  static constexpr int32_t kWriteBlockSize = 8192;
  // Names of partial files start with this; they are never listed.
  static constexpr const char* kPartialPrefix = ".~partial";

  struct tFileEntry {
    tString Path;  // the firmware path of the file (folder, separator, name): display text
    // The host path the file operations act on: the listed name's exact
    // bytes in the host folder, whatever its text form shows. A name that
    // is no UTF-8, or whose text does not convert back byte for byte, is
    // still reached by its own bytes and only by them. Held in the arena
    // with the device, as every text of it.
    tCharRef HostPath;
    int32_t Tag = -1;       // the flash package's file id of this file
    int32_t Size = 0;       // bytes
    int32_t Kind = 0;       // file kind code
    int32_t OpenCount = 0;  // writers holding the host handle
    int32_t HostHandle = -1;
    tCharRef PartialPath;  // while written: the host path of the partial file the writes go to
    uint8_t WriteFailed = 0;
  };

  tPosixDevice(int16_t instance, int16_t deviceNumber, int32_t kind);
  ~tPosixDevice() override;

  void Scan() override;
  bool SupportsCache() override { return true; }
  void Reset() override;
  bool IsValidFileIndex(int32_t fileIndex) override;
  int32_t IsNameRejected(const tString& name) override;
  // A file of the folder written through the host behind the device (its
  // writer has closed it): the entries of that name take its size from the
  // host file, and what was read of it before is forgotten. False when the
  // device lists no such file. Takes the device lock itself, as Read and
  // Write do.
  bool NoteHostFile(const tString& fileName, int32_t hostHandle, int32_t flag) override;
  int32_t GetFileSize(int32_t fileIndex) override;
  int16_t GetFileFlags(int32_t fileIndex) override { return 0; }
  int32_t GetFileKind(int32_t fileIndex) override;
  tString& GetFileName(tString& out, int32_t fileIndex) override;
  int32_t GetFileStamp(int32_t fileIndex) override { return 0; }
  tString& GetName(tString& out) override;
  int32_t Format(const tString& volumeName) override { return kDeviceReadOnly; }
  int32_t FormatQuarvell(const tString& volumeName) override { return kDeviceNotMounted; }
  int32_t Rename(const tString& newName) override { return kDeviceFailed; }
  int32_t EraseFile(int32_t fileIndex) override;
  int32_t RenameFile(int32_t fileIndex, const tString& newName) override;
  int32_t CreateFile(int32_t fileId, const tString& name, int32_t stamp, int32_t flags, int32_t kind,
                     int32_t size, int32_t* fileIndex) override;
  bool IsWriteAccepted(int32_t fileIndex) override;
  int32_t GetWriteBlockSize() override { return kWriteBlockSize; }
  // Appending writes to a partial copy of the file, which replaces the file
  // when the writer closes, as a new file does.
  bool CanAppend(int32_t fileIndex) override;
  void CloseFile(int32_t fileIndex, int32_t finalSize) override;
  bool IsFileTagValid(int32_t fileIndex, int32_t tag) override;
  void SetFileTag(int32_t fileIndex, int32_t tag) override;
  int32_t GetFileTag(int32_t fileIndex) override;
  const uint8_t* ReadUnit(int32_t fileIndex, int32_t offset) override;
  int32_t ReadAheadSize() const override { return kReadAheadSize; }
  const uint8_t* ReadAhead(int32_t fileIndex, int32_t offset) override;
  void WriteUnit(int32_t fileIndex, int32_t offset, const uint8_t* data) override;
  bool IsPresent() override { return GetPresence() != -1; }
  int32_t GetPresence() override;

  int32_t GetKind() const { return Kind; }
  int32_t GetFileCount() const { return fileCount_; }
  // Regular files the last scan found but could not list (the table holds
  // kMaxFiles; the listed ones are the first in name order).
  int32_t GetUnlistedFileCount() override { return unlistedCount_; }
  // The listed file by its exact host bytes: a regular file inside the
  // folder, opened without waiting.
  int32_t OpenHostFile(int32_t fileIndex) override;
  // Host files kept open for reading (tests).
  int32_t OpenReadHandleCount() const;

  static constexpr int32_t kReadHandleCount = 4;

  int32_t Kind = 0;
  uint8_t ReadOnly = 1;
  const char* Folder = nullptr;  // the paths.ini text of the folder (not owned)

private:
  struct tListedFile {
    std::string Name;  // host bytes
    int32_t Size = 0;
    int32_t Kind = 0;
  };
  // What the scan may list of a folder entry, by what the listing says it
  // is: regular files, and links to regular files inside the folder; never
  // a pipe, socket, device or sub-folder, nor a partial file.
  bool IsListable(const char* name, eHostEntryType type, tListedFile& file);
  // The kept entry's size from its status, which must still be a regular
  // file's (the listing may not have said, or the entry changed since).
  bool MeasureListed(tListedFile& file);
  void AddFile(const tListedFile& file);
  void MeasureFreeBytes();
  const char* FolderOfKind() const;
  // The host path of a plain name the unit itself chose or the user typed
  // (already judged by IsNameRejected).
  std::string HostPathOfNewName(const std::string& plainName) const;
  // A new partial file beside the entry's name; the handle or -1.
  int32_t OpenPartial(const std::string& plainName, tCharRef& partialPath);
  // A listed file opened for reading: a regular file inside the folder.
  int32_t OpenListed(const tFileEntry& entry) const;

  struct tReadHandle {
    int32_t FileIndex = -1;
    int32_t Handle = -1;
    uint32_t LastUse = 0;
    int32_t NextOffset = -1;  // where the last read through it ended
  };

  // The kept read handle of a file for a read at offset, opened (and the
  // least recently read one closed) when it has none; null when the file
  // cannot be opened.
  tReadHandle* ReadHandleOf(int32_t fileIndex, int32_t offset);
  void CloseReadHandles();
  // size bytes of the file at offset into buffer, zeros past its end.
  const uint8_t* ReadSpan(int32_t fileIndex, int32_t offset, uint8_t* buffer, int32_t size);

  tFileEntry files_[kMaxFiles];
  int32_t fileCount_ = 0;
  int32_t unlistedCount_ = 0;
  tCharRef hostFolder_;      // the folder as listed, ending in a separator
  tCharRef resolvedFolder_;  // the same with every link resolved; empty when unknown
  tReadHandle readHandles_[kReadHandleCount];
  tRef<uint8_t> readAheadBuffer_;  // made at the first read ahead
  uint32_t readUses_ = 0;
};

// A new folder device for type index 0..3 (kinds 0..3) with the given device
// number; empty for any other type index.
tRef<tDevice> CreateDevice(int32_t typeIndex, int16_t deviceNumber);

// A card unit was read: whoever composes the screen draws the card-access
// image (once per composed screen). The device only tells; it draws nothing.
using tCardAccessHook = void (*)();
void SetCardAccessHook(tCardAccessHook hook);
void NotifyCardAccess();
