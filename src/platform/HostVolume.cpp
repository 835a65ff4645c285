/*
 * Thin wrappers over POSIX volume, file and folder calls that turn failures into -1 or false.
 * Where a path is taken, null or empty means the current folder.
 */
#include "platform/HostVolume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

int64_t HostFreeBytes(const char* hostPath) {
  struct statvfs info;
  const char* path = (hostPath == nullptr || hostPath[0] == 0) ? "." : hostPath;
  if (::statvfs(path, &info) != 0) return -1;
  // Block counts are in f_frsize units, and f_bavail leaves out blocks reserved for privileged
  // users.
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

int64_t HostTotalBytes(const char* hostPath) {
  struct statvfs info;
  const char* path = (hostPath == nullptr || hostPath[0] == 0) ? "." : hostPath;
  if (::statvfs(path, &info) != 0) return -1;
  return static_cast<int64_t>(info.f_blocks) * static_cast<int64_t>(info.f_frsize);
}

int32_t HostSetFileSize(int32_t handle, int64_t size) {
  if (handle < 0 || size < 0) return -1;
  int result;
  do {
    // A signal can interrupt the call, so EINTR retries; growing a file fills the new part with
    // zeros.
    result = ::ftruncate(handle, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : -1;
}

int32_t HostCommitFolder(const char* hostPath) {
  const char* path = (hostPath == nullptr || hostPath[0] == 0) ? "." : hostPath;
  // O_DIRECTORY makes a path to a plain file fail here.
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = ::fsync(fd);
  ::close(fd);
  return result == 0 ? 0 : -1;
}

bool HostFolderReadable(const char* hostPath) {
  const char* path = (hostPath == nullptr || hostPath[0] == 0) ? "." : hostPath;
  struct stat st;
  if (::stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Listing names needs read permission, reaching the entries needs execute.
  return ::access(path, R_OK | X_OK) == 0;
}
