#pragma once
// The host's raw file and memory calls, the one place outside the window and
// device stand-ins that knows the firmware runs on POSIX: descriptors,
// positioned reads and writes, syncs, folder listings, file status and the
// arena's memory region. Paths are host paths (already translated); flags
// are the O_* values of <fcntl.h>. Every call retries when a signal
// interrupts it; failures answer -1 (or false) with errno kept.
//
// No lock is taken here: the callers serialise what must be serialised.

#include <cstddef>
#include <cstdint>
#include <string>

// A descriptor (always close-on-exec) or -1.
int32_t HostOpenFile(const char* hostPath, int32_t flags, int32_t mode = 0644);
int32_t HostCloseFile(int32_t handle);
// Bytes moved (0 at the end of a file) or -1.
int64_t HostReadFile(int32_t handle, void* buffer, int64_t count);
int64_t HostWriteFile(int32_t handle, const void* data, int64_t count);
// All count bytes at offset, again and again until done; false when a
// transfer fails or moves nothing.
bool HostReadFileAt(int32_t handle, void* buffer, int64_t count, int64_t offset);
bool HostWriteFileAt(int32_t handle, const void* data, int64_t count, int64_t offset);
// Up to count bytes at offset (fewer only at the end of the file), without
// moving the handle's position: the bytes read, or -1.
int64_t HostReadFileAtMost(int32_t handle, void* buffer, int64_t count, int64_t offset);

// Fault injection for tests of the callers' error paths: the hook sees every
// transfer (offset -1 for the sequential ones). For a read it runs after the
// bytes arrived (readBytes holds them and may be changed); for a write,
// before the bytes leave (readBytes is null). Answering false fails the
// transfer with EIO. Null (the default) removes it.
enum class eHostTransfer : int32_t { Read, Write };
using tHostTransferHook = bool (*)(eHostTransfer kind, int32_t handle, uint8_t* readBytes, int64_t count,
                                   int64_t offset);
void SetHostTransferHook(tHostTransferHook hook);
// fsync and fdatasync: 0 or -1.
int32_t HostSyncFile(int32_t handle);
int32_t HostSyncFileData(int32_t handle);
// origin 0 from the start, 1 from the current position, 2 from the end; the
// new position or -1.
int64_t HostSeekFile(int32_t handle, int64_t offset, int32_t origin);
// The length of an open file, -1 on failure.
int64_t HostFileLength(int32_t handle);
// False once the open file has no name left: deleted, or replaced by a
// rename over its name (also false when the handle is bad).
bool HostFileStillNamed(int32_t handle);
int32_t HostRenameFile(const char* fromHostPath, const char* toHostPath);
int32_t HostRemoveFile(const char* hostPath);

struct tHostFileStatus {
  bool IsFolder = false;
  bool IsRegular = false;  // a plain file: no folder, pipe, socket or device
  bool IsLink = false;     // only from HostGetLinkStatus
  bool Writable = false;   // by its owner
  int64_t Size = 0;
  int64_t CreationTime = 0;  // seconds since 1970 (status change time)
  int64_t AccessTime = 0;
  int64_t WriteTime = 0;
};
// False when the path names nothing. Follows links to what they name.
bool HostGetFileStatus(const char* hostPath, tHostFileStatus& status);
// The same for the entry itself: a link is reported as a link.
bool HostGetLinkStatus(const char* hostPath, tHostFileStatus& status);
// The absolute path with every link, "." and ".." resolved; empty when the
// path names nothing.
std::string HostResolvedPath(const char* hostPath);
// How HostOpenRegularFile opens: for reading, or for writing from an empty
// file (made when the name holds nothing).
enum class eHostRegularOpen : uint8_t { kRead, kWriteEmptied };
// A regular file opened, or -1. Opening never waits: a named pipe, socket or
// device found under the name is refused, not waited on. With resolvedFolder
// given (a HostResolvedPath), a file that does not lie inside that folder
// once its links are followed is refused as well. A file opened for writing
// is emptied only once it is known to be such a file.
int32_t HostOpenRegularFile(const char* hostPath, const char* resolvedFolder = nullptr,
                            eHostRegularOpen how = eHostRegularOpen::kRead);

// What a folder listing says an entry is, without looking at it: kUnknown
// where the folder's file system does not say.
enum class eHostEntryType : uint8_t { kUnknown, kRegular, kFolder, kLink, kOther };

// The names in a folder, one at a time ("." and ".." included).
class tHostFolderListing {
public:
  tHostFolderListing() = default;
  ~tHostFolderListing() { Close(); }
  tHostFolderListing(const tHostFolderListing&) = delete;
  tHostFolderListing& operator=(const tHostFolderListing&) = delete;

  bool Open(const char* hostFolder);
  bool IsOpen() const { return folder_ != nullptr; }
  // The next name, null at the end; valid until the next call. type (may be
  // null) receives what the listing says the entry is.
  const char* Next(eHostEntryType* type = nullptr);
  void Close();

private:
  void* folder_ = nullptr;
};

// Reserves bytes of private, zero-filled memory that the host backs only as
// it is touched; null when it cannot. Never given back.
void* HostReserveMemory(size_t bytes);
