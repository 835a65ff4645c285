#pragma once
// Volume and file-size calls that the host file wrappers do not cover: the
// free space of a folder's volume, cutting an open file to its exact size,
// and committing a folder's entries (so that a rename survives power loss).
//
// Paths are host paths (already translated). The callers serialise these
// calls with the rest of the host file access (the firmware's kernel lock).

#include <cstdint>

// Bytes available to the caller on the volume holding hostPath; -1 on failure.
int64_t HostFreeBytes(const char* hostPath);
// Size in bytes of the volume holding hostPath; -1 on failure.
int64_t HostTotalBytes(const char* hostPath);
// Sets the length of an open file; 0 or -1.
int32_t HostSetFileSize(int32_t handle, int64_t size);
// Commits the folder's entries to disk; 0 or -1.
int32_t HostCommitFolder(const char* hostPath);
// True when hostPath is a folder this process can list.
bool HostFolderReadable(const char* hostPath);
