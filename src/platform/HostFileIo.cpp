/*
 * Wraps POSIX file, folder and memory calls behind fixed-width types and plain failure values.
 * Reads and writes pass through one optional process-wide hook that can fail them: reads after the
 * bytes have arrived, writes before any leave. Positioned transfers leave the descriptor's own
 * position alone, while the sequential ones move it. Opening a regular file checks the opened
 * descriptor instead of the name, so what was checked is also what gets used. Apart from the hook
 * pointer and an open listing, nothing is remembered between calls.
 */
#include "platform/HostFileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/HostPath.h"

namespace {

std::atomic<tHostTransferHook> TransferHook{nullptr};

// With no hook installed the transfer goes ahead. A refusal sets errno to EIO, so callers see it
// as they would a device error.
bool TransferAllowed(eHostTransfer kind, int32_t handle, uint8_t* readBytes, int64_t count, int64_t offset) {
  const tHostTransferHook hook = TransferHook.load(std::memory_order_acquire);
  if (hook == nullptr || hook(kind, handle, readBytes, count, offset)) return true;
  errno = EIO;
  return false;
}

// The call's result, the call made again while a signal interrupts it.
template <class tCall>
auto RetryInterrupted(tCall call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

// Repeats a positioned transfer until count reaches zero. If 10 bytes are asked at offset 100 and
// 4 move, the next call asks for 6 at offset 104. A result of zero counts as failure, since for a
// read it means the file ended early and repeating it would loop forever. Bytes moved before a
// failure stay moved.
template <typename Byte, typename Transfer>
bool TransferFully(Byte* bytes, int64_t count, int64_t offset, Transfer transfer) {
  while (count > 0) {
    const ssize_t done = transfer(bytes, static_cast<size_t>(count), static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    count -= done;
    offset += done;
  }
  return true;
}

}  // namespace

int32_t HostOpenFile(const char* hostPath, int32_t flags, int32_t mode) {
  if (hostPath == nullptr) return -1;
  return RetryInterrupted([&] { return ::open(hostPath, flags | O_CLOEXEC, static_cast<mode_t>(mode)); });
}

// Called once, without the retry: Linux releases the descriptor even when close reports EINTR, and
// a second close could hit one that another thread has just been given.
int32_t HostCloseFile(int32_t handle) { return ::close(handle) == 0 ? 0 : -1; }

int64_t HostReadFile(int32_t handle, void* buffer, int64_t count) {
  if (count < 0) return -1;
  const int64_t done = RetryInterrupted([&] { return ::read(handle, buffer, static_cast<size_t>(count)); });
  // The hook is skipped at the end of the file and on errors, as there are no bytes to show it.
  // When it refuses, the file position has already advanced.
  if (done > 0 && !TransferAllowed(eHostTransfer::Read, handle, static_cast<uint8_t*>(buffer), done, -1))
    return -1;
  return done;
}

int64_t HostWriteFile(int32_t handle, const void* data, int64_t count) {
  // The hook is told the count asked for; the write itself may still move fewer bytes, and the
  // result says how many.
  if (count < 0 || !TransferAllowed(eHostTransfer::Write, handle, nullptr, count, -1)) return -1;
  return RetryInterrupted([&] { return ::write(handle, data, static_cast<size_t>(count)); });
}

void SetHostTransferHook(tHostTransferHook hook) { TransferHook.store(hook, std::memory_order_release); }

bool HostReadFileAt(int32_t handle, void* buffer, int64_t count, int64_t offset) {
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  // The hook runs once, after the whole range has arrived, however many preads that took; a short
  // read never reaches it.
  return TransferFully(bytes, count, offset,
                       [handle](uint8_t* to, size_t n, off_t at) { return ::pread(handle, to, n, at); }) &&
         TransferAllowed(eHostTransfer::Read, handle, bytes, count, offset);
}

int64_t HostReadFileAtMost(int32_t handle, void* buffer, int64_t count, int64_t offset) {
  if (count < 0 || offset < 0) return -1;
  auto* bytes = static_cast<uint8_t*>(buffer);
  int64_t got = 0;
  while (got < count) {
    const ssize_t done = ::pread(handle, bytes + got, static_cast<size_t>(count - got), offset + got);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return -1;
    // The end of the file is a normal result here, unlike in HostReadFileAt: asking for 100 bytes
    // at offset 80 of a 120-byte file answers 40.
    if (done == 0) break;
    got += done;
  }
  // The hook is consulted even when nothing was read, with a count of 0.
  return TransferAllowed(eHostTransfer::Read, handle, bytes, got, offset) ? got : -1;
}

bool HostWriteFileAt(int32_t handle, const void* data, int64_t count, int64_t offset) {
  // The hook is asked once for the whole range, before the first byte is written, so a refusal
  // leaves the file untouched.
  return TransferAllowed(eHostTransfer::Write, handle, nullptr, count, offset) &&
         TransferFully(
             static_cast<const uint8_t*>(data), count, offset,
             [handle](const uint8_t* from, size_t n, off_t at) { return ::pwrite(handle, from, n, at); });
}

int32_t HostSyncFile(int32_t handle) {
  return RetryInterrupted([&] { return ::fsync(handle); }) == 0 ? 0 : -1;
}

int32_t HostSyncFileData(int32_t handle) {
  return RetryInterrupted([&] { return ::fdatasync(handle); }) == 0 ? 0 : -1;
}

int64_t HostSeekFile(int32_t handle, int64_t offset, int32_t origin) {
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  // An unknown origin has been mapped to SEEK_SET above, but is refused here before lseek can move
  // anything.
  if (origin < 0 || origin > 2) return -1;
  const off_t result = ::lseek(handle, static_cast<off_t>(offset), whence);
  return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t HostFileLength(int32_t handle) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool HostFileStillNamed(int32_t handle) {
  struct stat info;
  // The link count covers all names, so a file with a second hard link still counts as named after
  // one of them is removed.
  return ::fstat(handle, &info) == 0 && info.st_nlink > 0;
}

int32_t HostRenameFile(const char* fromHostPath, const char* toHostPath) {
  return ::rename(fromHostPath, toHostPath) == 0 ? 0 : -1;
}

int32_t HostRemoveFile(const char* hostPath) { return ::unlink(hostPath) == 0 ? 0 : -1; }

namespace {

void FillStatus(const struct stat& st, tHostFileStatus& status) {
  // Resets the caller's structure first, so nothing from an earlier query remains.
  status = tHostFileStatus{};
  status.IsFolder = S_ISDIR(st.st_mode);
  status.IsRegular = S_ISREG(st.st_mode);
  status.IsLink = S_ISLNK(st.st_mode);
  status.Writable = (st.st_mode & S_IWUSR) != 0;
  status.Size = static_cast<int64_t>(st.st_size);
  status.CreationTime = static_cast<int64_t>(st.st_ctime);
  status.AccessTime = static_cast<int64_t>(st.st_atime);
  status.WriteTime = static_cast<int64_t>(st.st_mtime);
}

}  // namespace

bool HostGetFileStatus(const char* hostPath, tHostFileStatus& status) {
  struct stat st;
  if (hostPath == nullptr || ::stat(hostPath, &st) != 0) return false;
  FillStatus(st, status);
  return true;
}

bool HostGetLinkStatus(const char* hostPath, tHostFileStatus& status) {
  struct stat st;
  if (hostPath == nullptr || ::lstat(hostPath, &st) != 0) return false;
  FillStatus(st, status);
  return true;
}

std::string HostResolvedPath(const char* hostPath) {
  if (hostPath == nullptr || hostPath[0] == '\0') return {};
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free once copied.
  char* resolved = ::realpath(hostPath, nullptr);
  if (resolved == nullptr) return {};
  std::string path(resolved);
  std::free(resolved);
  return path;
}

int32_t HostOpenRegularFile(const char* hostPath, const char* resolvedFolder, eHostRegularOpen how) {
  if (hostPath == nullptr) return -1;
  // Without O_NONBLOCK the open of a named pipe waits for a writer (or a
  // reader); with it the open returns at once, and regular files ignore the
  // flag. O_TRUNC is left out: it would empty whatever the name holds before
  // it is known to be a regular file of the folder.
  const bool writing = how == eHostRegularOpen::kWriteEmptied;
  const int flags = (writing ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int32_t handle = RetryInterrupted([&] { return ::open(hostPath, flags, 0666); });
  if (handle < 0) return -1;
  struct stat st;
  // Asks the descriptor, not the name, so a swap of the name after the open cannot change the
  // answer.
  bool usable = ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
  if (usable && resolvedFolder != nullptr) {
    // Where the descriptor really points, links followed, as the kernel
    // opened it: a name swapped for a link after it was listed is caught.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    // readlink adds no terminating zero, so the string is built from the returned length. A failed
    // or empty answer refuses the file.
    usable = length > 0 && IsInsideFolder(resolvedFolder, std::string(target, static_cast<size_t>(length)));
  }
  // Emptying comes last, after the type and folder checks, so a file that fails them keeps its
  // contents. If the truncation fails, the open fails too.
  if (usable && writing) usable = RetryInterrupted([&] { return ::ftruncate(handle, 0); }) == 0;
  if (!usable) {
    ::close(handle);
    return -1;
  }
  return handle;
}

bool tHostFolderListing::Open(const char* hostFolder) {
  // Releases an earlier listing first, so one object can be reused for several folders.
  Close();
  folder_ = hostFolder != nullptr ? ::opendir(hostFolder) : nullptr;
  return folder_ != nullptr;
}

const char* tHostFolderListing::Next(eHostEntryType* type) {
  if (folder_ == nullptr) return nullptr;
  struct dirent* entry = ::readdir(static_cast<DIR*>(folder_));
  // Null covers both the end of the folder and a read error; the two are not told apart.
  if (entry == nullptr) return nullptr;
  if (type != nullptr) {
    switch (entry->d_type) {
      // Some file systems leave the type out; a caller that gets kUnknown needs a status call to
      // learn it.
      case DT_UNKNOWN: *type = eHostEntryType::kUnknown; break;
      case DT_REG: *type = eHostEntryType::kRegular; break;
      case DT_DIR: *type = eHostEntryType::kFolder; break;
      case DT_LNK: *type = eHostEntryType::kLink; break;
      default: *type = eHostEntryType::kOther; break;
    }
  }
  // Points into storage owned by the directory stream, so Close also ends its validity; copy the
  // name to keep it.
  return entry->d_name;
}

void tHostFolderListing::Close() {
  if (folder_ != nullptr) ::closedir(static_cast<DIR*>(folder_));
  // Clearing the pointer makes a repeated Close harmless, including the one from the destructor.
  folder_ = nullptr;
}

void* HostReserveMemory(size_t bytes) {
  void* region =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // mmap signals failure with MAP_FAILED, which is not null, so it is translated for callers that
  // test for null.
  return region == MAP_FAILED ? nullptr : region;
}
