#pragma once
// Every access of the firmware to a PC file: thin wrappers around the host's
// low-level file calls.
//
// Each wrapper makes its one host call without the kernel lock: a call can
// wait for a slow disk or a card for milliseconds, and no other task may
// wait with it. A handle belongs to the code that opened it, which orders
// its own calls on it (a seek and the read after it); the open searches of
// the find calls are kept under a lock of their own. Paths
// pass through TranslateHostPath (platform/HostPath.h) first. Results are
// the host's, passed through: -1 for failure, false for the find calls.
// Flags are the host's open flags (O_RDONLY, O_CREAT ...); files are always
// opened in binary mode.

#include <cstddef>
#include <cstdint>

#include "kernel/Ref.h"

class tString;

// One directory entry, as the find calls report it.
struct tFindRecord {
  uint32_t Attributes = 0;   // kFindAttribute* bits
  int64_t CreationTime = 0;  // seconds since 1970; the host keeps no creation
                             // time, so the status-change time stands in
  int64_t AccessTime = 0;
  int64_t WriteTime = 0;
  uint32_t Size = 0;  // bytes, saturated at 0xFFFFFFFF
  char Name[260] = {};
  int32_t SearchHandle = -1;  // a slot of the open-search table, never a pointer
};

constexpr uint32_t kFindAttributeReadOnly = 0x01;
constexpr uint32_t kFindAttributeDirectory = 0x10;
constexpr uint32_t kFindAttributeArchive = 0x20;

constexpr int32_t kSeekStart = 0;
constexpr int32_t kSeekCurrent = 1;
constexpr int32_t kSeekEnd = 2;

int32_t PosixOpen(const char* path, int32_t flags, int32_t mode = 0666);
int32_t PosixClose(int32_t handle);
int32_t PosixRead(int32_t handle, void* buffer, int32_t count);
int32_t PosixWrite(int32_t handle, const void* data, int32_t count);
int32_t PosixCommit(int32_t handle);
// origin: kSeekStart, kSeekCurrent or kSeekEnd. error (may be null) := 1 when
// the result is negative, else 0.
int64_t PosixSeek(int32_t handle, int64_t offset, int32_t origin, int16_t* error);
// pattern: a folder and a wildcard name ("C:\Charts\*.da5", "folder/*.*").
bool PosixFindFirst(tFindRecord* record, const char* pattern);
bool PosixFindNext(tFindRecord* record);
void PosixFindClose(tFindRecord* record);
int32_t PosixRename(const char* oldPath, const char* newPath);
int32_t PosixUnlink(const char* path);

// The text after the last "." of the record's name, or null without one.
const char* FindRecordExtension(const tFindRecord* record);
// Appends the record's name to text, then trims trailing blanks, tabs, line
// feeds and carriage returns.
void AppendFindRecordName(tString& text, const tFindRecord* record);
// Appends the record's name to the NUL-terminated text in buffer, keeping it
// terminated within bufferSize bytes.
void AppendFindRecordNameBounded(char* buffer, size_t bufferSize, const tFindRecord* record);

// A buffered writer over a host handle: the host sees only writes of whole
// buffers (or whole multiples of one) until Flush writes the tail.
// Belongs to one writer; no lock.
class tFileWriteBuffer {
public:
  tFileWriteBuffer();
  ~tFileWriteBuffer();
  tFileWriteBuffer(const tFileWriteBuffer&) = delete;
  tFileWriteBuffer& operator=(const tFileWriteBuffer&) = delete;

  // Takes a buffer of size bytes unless one is held already.
  void Allocate(int32_t size);
  void Write(int32_t handle, const void* data, int32_t count);
  // Writes the waiting bytes and releases the buffer.
  void Flush(int32_t handle);

  int32_t Size() const { return size_; }
  int32_t Fill() const { return fill_; }
  // True once the host took fewer bytes than it was handed, or bytes came
  // while no buffer was held: the file then lacks some of what was written.
  bool Failed() const { return failed_; }

private:
  void WriteThrough(int32_t handle, const void* data, int32_t count);

  tRef<uint8_t> buffer_;
  int32_t size_ = 0;
  int32_t fill_ = 0;
  bool failed_ = false;
};
