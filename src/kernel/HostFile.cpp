/*
 * Checks arguments, translates paths and hands file calls to the host, with wildcard searches and
 * a buffered writer built on top. A find record carries only a slot number, while the listing,
 * folder and pattern stay in a shared table; a successful first find must therefore be ended by a
 * close, which frees the slot. The writer is used in the order Allocate, Write, Flush, and reports
 * trouble only through a failure flag that stays set.
 */
#include "kernel/HostFile.h"

#include <cstring>
#include <mutex>
#include <string>

#include "kernel/String.h"
#include "platform/HostFileIo.h"
#include "platform/HostPath.h"

namespace {

// Open searches, addressed by slot so that the record keeps an int32.
// Guarded by SearchLock, a lock of their own: a search lists and examines a
// folder entry by entry, which on a slow card must not hold up the kernel.
std::mutex SearchLock;
// A slot is free while Dir is null. It owns the listing from a successful PosixFindFirst until
// CloseSearch deletes it.
struct tSearch {
  tHostFolderListing* Dir = nullptr;
  std::string Folder;   // host folder, ending in "/"
  std::string Pattern;  // wildcard name
};
constexpr int32_t kMaxSearches = 64;
tSearch Searches[kMaxSearches];

// Reads the shared table, so the caller must hold SearchLock. A handle of -1 or a slot already
// closed is refused.
bool ValidSearch(const tFindRecord* record) {
  return record != nullptr && record->SearchHandle >= 0 && record->SearchHandle < kMaxSearches &&
         Searches[record->SearchHandle].Dir != nullptr;
}

void FillRecord(tFindRecord* record, const std::string& folder, const char* name) {
  // The reset below would set the handle back to -1 and cut the record off from its search, so it
  // is carried across.
  int32_t handle = record->SearchHandle;
  *record = tFindRecord{};
  record->SearchHandle = handle;
  // At most 259 characters are copied into the zeroed record, so the name stays terminated.
  std::strncpy(record->Name, name, sizeof(record->Name) - 1);
  tHostFileStatus st;
  // An entry whose status can't be read is still reported, with its name but zero attributes,
  // times and size.
  if (!HostGetFileStatus((folder + name).c_str(), st)) return;
  if (st.IsFolder)
    record->Attributes |= kFindAttributeDirectory;
  else
    record->Attributes |= kFindAttributeArchive;
  if (!st.Writable) record->Attributes |= kFindAttributeReadOnly;
  record->CreationTime = st.CreationTime;
  record->AccessTime = st.AccessTime;
  record->WriteTime = st.WriteTime;
  record->Size = st.Size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.Size);
}

// The next entry of the search that matches its pattern; false at the end.
bool NextMatch(tFindRecord* record) {
  // Needs SearchLock held and a handle already known to be valid, as it indexes the table
  // unchecked.
  tSearch& search = Searches[record->SearchHandle];
  while (const char* name = search.Dir->Next()) {
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (!MatchFilePattern(search.Pattern.c_str(), name)) continue;
    FillRecord(record, search.Folder, name);
    return true;
  }
  return false;
}

void CloseSearch(int32_t slot) {
  delete Searches[slot].Dir;
  Searches[slot] = tSearch{};
}

}  // namespace

int32_t PosixOpen(const char* path, int32_t flags, int32_t mode) {
  if (path == nullptr) return -1;
  std::string host = TranslateHostPath(path);
  if (host.empty()) return -1;
  return HostOpenFile(host.c_str(), flags, mode);
}

int32_t PosixClose(int32_t handle) { return HostCloseFile(handle); }

int32_t PosixRead(int32_t handle, void* buffer, int32_t count) {
  if (count < 0 || (buffer == nullptr && count > 0)) return -1;
  return static_cast<int32_t>(HostReadFile(handle, buffer, count));
}

int32_t PosixWrite(int32_t handle, const void* data, int32_t count) {
  if (count < 0 || (data == nullptr && count > 0)) return -1;
  return static_cast<int32_t>(HostWriteFile(handle, data, count));
}

int32_t PosixCommit(int32_t handle) { return HostSyncFile(handle); }

int64_t PosixSeek(int32_t handle, int64_t offset, int32_t origin, int16_t* error) {
  const int32_t hostOrigin = origin == kSeekCurrent ? 1 : origin == kSeekEnd ? 2 : 0;
  int64_t result = -1;
  // An origin outside 0 to 2 never reaches the host, although the mapping above turns it into 0;
  // the result stays -1.
  if (origin >= kSeekStart && origin <= kSeekEnd) result = HostSeekFile(handle, offset, hostOrigin);
  if (error != nullptr) *error = result < 0 ? 1 : 0;
  return result < 0 ? -1 : static_cast<int64_t>(result);
}

bool PosixFindFirst(tFindRecord* record, const char* pattern) {
  if (record == nullptr || pattern == nullptr) return false;
  record->SearchHandle = -1;
  const char* slash = std::strrchr(pattern, '/');
  const char* backslash = std::strrchr(pattern, '\\');
  const char* cut = slash > backslash ? slash : backslash;
  // A drive letter alone ("C:*.*") names the drive's folder too.
  if (cut == nullptr && pattern[0] != '\0' && pattern[1] == ':') cut = pattern + 1;
  // The separator or colon stays with the folder: "C:\Charts\*.da5" splits into "C:\Charts\" and
  // "*.da5", and "C:*.*" into "C:" and "*.*".
  std::string folder = cut != nullptr ? std::string(pattern, static_cast<size_t>(cut - pattern + 1)) : "";
  std::string name = cut != nullptr ? std::string(cut + 1) : std::string(pattern);
  if (name.empty()) return false;

  // Held to the end, so that no other search can take the free slot between finding it and filling
  // it.
  std::lock_guard<std::mutex> lock(SearchLock);
  int32_t slot = 0;
  while (slot < kMaxSearches && Searches[slot].Dir != nullptr) ++slot;
  if (slot == kMaxSearches) return false;
  std::string hostFolder = folder.empty() ? std::string("./") : TranslateHostPath(folder.c_str());
  if (hostFolder.empty()) hostFolder = "./";
  if (hostFolder.back() != '/') hostFolder += '/';
  auto* listing = new tHostFolderListing;
  if (!listing->Open(hostFolder.c_str())) {
    delete listing;
    return false;
  }
  Searches[slot].Dir = listing;
  Searches[slot].Folder = hostFolder;
  Searches[slot].Pattern = name;
  // NextMatch reaches the slot through the record, so the handle must be set before the call.
  record->SearchHandle = slot;
  if (NextMatch(record)) return true;
  // Without a match the slot is freed here, and the caller has nothing to close.
  CloseSearch(slot);
  record->SearchHandle = -1;
  return false;
}

// Reaching the end of the listing leaves the slot taken until PosixFindClose; with all 64 taken,
// PosixFindFirst returns false.
bool PosixFindNext(tFindRecord* record) {
  std::lock_guard<std::mutex> lock(SearchLock);
  if (!ValidSearch(record)) return false;
  return NextMatch(record);
}

void PosixFindClose(tFindRecord* record) {
  std::lock_guard<std::mutex> lock(SearchLock);
  if (!ValidSearch(record)) return;
  CloseSearch(record->SearchHandle);
  // With the handle at -1, a second close of this record does nothing, even if the slot has been
  // reused.
  record->SearchHandle = -1;
}

int32_t PosixRename(const char* oldPath, const char* newPath) {
  if (oldPath == nullptr || newPath == nullptr) return -1;
  std::string from = TranslateHostPath(oldPath);
  std::string to = TranslateHostPath(newPath);
  if (from.empty() || to.empty()) return -1;
  return HostRenameFile(from.c_str(), to.c_str());
}

int32_t PosixUnlink(const char* path) {
  if (path == nullptr) return -1;
  std::string host = TranslateHostPath(path);
  if (host.empty()) return -1;
  return HostRemoveFile(host.c_str());
}

const char* FindRecordExtension(const tFindRecord* record) {
  if (record == nullptr) return nullptr;
  const char* dot = std::strrchr(record->Name, '.');
  // Points into the record, so it lives only as long as the record does. "a.tar.gz" gives "gz" and
  // "a." gives an empty string.
  return dot != nullptr ? dot + 1 : nullptr;
}

void AppendFindRecordName(tString& text, const tFindRecord* record) {
  if (record == nullptr) return;
  text += tString(record->Name, static_cast<int32_t>(strnlen(record->Name, sizeof(record->Name))));
  text.TrimRight();
}

void AppendFindRecordNameBounded(char* buffer, size_t bufferSize, const tFindRecord* record) {
  if (buffer == nullptr || bufferSize == 0 || record == nullptr) return;
  // Terminating the last byte first keeps strlen inside the buffer. With 8 bytes holding "abc",
  // room is 4, so longer names are cut to 4 characters.
  buffer[bufferSize - 1] = '\0';
  size_t length = std::strlen(buffer);
  size_t room = bufferSize - 1 - length;
  size_t nameLength = strnlen(record->Name, sizeof(record->Name));
  size_t take = nameLength < room ? nameLength : room;
  std::memcpy(buffer + length, record->Name, take);
  buffer[length + take] = '\0';
}

tFileWriteBuffer::tFileWriteBuffer() = default;
tFileWriteBuffer::~tFileWriteBuffer() = default;

void tFileWriteBuffer::Allocate(int32_t size) {
  // While a buffer is held, another call changes neither its size nor the waiting bytes.
  if (!buffer_.IsEmpty() || size <= 0) return;
  if (!buffer_.Create(size)) return;
  size_ = size;
  fill_ = 0;
}

void tFileWriteBuffer::WriteThrough(int32_t handle, const void* data, int32_t count) {
  // A short write counts as a failure too; the rest is not retried.
  if (PosixWrite(handle, data, count) != count) failed_ = true;
}

void tFileWriteBuffer::Write(int32_t handle, const void* data, int32_t count) {
  if (data == nullptr || count <= 0) return;
  if (buffer_.IsEmpty()) {
    failed_ = true;
    return;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  int32_t consumed = 0;
  // Tops up a partly filled buffer and sends it first, which keeps the bytes in order. With size
  // 8, fill 6 and 20 new bytes, 2 complete the buffer, 16 go straight to the host and 2 are kept.
  if (fill_ > 0 && count >= size_ - fill_) {
    consumed = size_ - fill_;
    std::memcpy(buffer_.Get() + fill_, bytes, static_cast<size_t>(consumed));
    WriteThrough(handle, buffer_.Get(), size_);
    fill_ = 0;
  }
  int32_t remaining = count - consumed;
  if (remaining == 0) return;
  int32_t whole = remaining - remaining % size_;
  if (whole > 0) {
    WriteThrough(handle, bytes + consumed, whole);
    consumed += whole;
    remaining -= whole;
  }
  // The rest always fits: either the buffer is empty and remaining is below size_, or the top-up
  // was skipped because count was less than the free space. So fill_ stays below size_ between
  // calls.
  std::memcpy(buffer_.Get() + fill_, bytes + consumed, static_cast<size_t>(remaining));
  fill_ += remaining;
}

void tFileWriteBuffer::Flush(int32_t handle) {
  if (buffer_.IsEmpty()) return;
  if (fill_ > 0) WriteThrough(handle, buffer_.Get(), fill_);
  fill_ = 0;
  // A Write after this sets the failure flag unless Allocate has supplied a new buffer.
  buffer_.Clear();
}
