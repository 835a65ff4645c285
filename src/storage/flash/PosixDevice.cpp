#include "storage/flash/PosixDevice.h"

#include <fcntl.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/HostFile.h"
#include "kernel/PathsConfig.h"
#include "kernel/UpwardHooks.h"
#include "platform/HostFileIo.h"
#include "platform/HostPath.h"
#include "platform/HostVolume.h"
#include "storage/flash/FileKinds.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr size_t kPathBytes = 4096;
// NAME_MAX of the host: longer names cannot be held.
constexpr size_t kLongestName = 255;

// The path form of a firmware text, for the host calls.
std::string Utf8Of(const tString& text) { return std::string(text.ToUtf8().Get()); }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// "ORVANE/CHARTS" anywhere in the folder from its fourth character on, in
// any letter case and with either separator.
bool IsOrvaneChartsFolder(const char* folder) {
  const size_t length = std::strlen(folder);
  if (length <= 3) return false;
  std::string upper(folder + 3);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') c = '/';
  }
  return upper.find("ORVANE/CHARTS") != std::string::npos;
}

std::atomic<uint32_t> PartialCounter{0};

std::atomic<tCardAccessHook> CardAccessHook{nullptr};
const tUpwardHook CardAccessHookEntry("SetCardAccessHook", [] { return CardAccessHook.load() != nullptr; });

}  // namespace

tPosixDevice::tPosixDevice(int16_t instance, int16_t deviceNumber, int32_t kind)
    : tDevice(instance, deviceNumber), Kind(kind) {
  MaxFileCount = kMaxFiles;
  UnitSize = kUnitSize;
  UnitCount = 0;
  FreeBytes = 0;
  ReadyFlag = 0;
  MountedFlag = 0;
  ReadOnly = 1;
  unitBuffer_.Create(kUnitSize);
}

tPosixDevice::~tPosixDevice() {
  CloseReadHandles();
  // A writer that never closed: its partial file is given up, the final
  // name keeps its old content.
  for (int32_t i = 0; i < fileCount_; ++i) {
    tFileEntry& entry = files_[i];
    if (entry.HostHandle < 0) continue;
    PosixClose(entry.HostHandle);
    entry.HostHandle = -1;
    if (!entry.PartialPath.IsEmpty()) PosixUnlink(Utf8Of(entry.PartialPath).c_str());
  }
}

const char* tPosixDevice::FolderOfKind() const {
  if (Kind < 0 || Kind > 3) return nullptr;
  return kDeviceKindTable[Kind].Folder();
}

void tPosixDevice::Scan() {
  CloseReadHandles();
  Folder = FolderOfKind();
  ReadOnly = IsCardDeviceKind(0, Kind) ? 0 : 1;
  if (Folder == nullptr) return;

  fileCount_ = 0;
  const std::string pattern = std::string(Folder) + "/*.*";
  tFindRecord record;
  if (PosixFindFirst(&record, pattern.c_str())) {
    do {
      if (fileCount_ >= kMaxFiles) break;
      if ((record.Attributes & kFindAttributeDirectory) != 0) continue;
      if (ReadOnly == 0 && std::strncmp(record.Name, kPartialPrefix, std::strlen(kPartialPrefix)) == 0) {
        // What a pulled card or a crash left of an unfinished write: the
        // file it was to replace is still whole, the rest is garbage.
        char partial[kPathBytes];
        if (JoinNameInFolder(Folder, record.Name, partial, sizeof partial)) PosixUnlink(partial);
        continue;
      }
      AddFile(Folder, record.Name);
    } while (PosixFindNext(&record));
    PosixFindClose(&record);
  }
  FreeBytes = 0;
  UnitSize = kUnitSize;
  ReadyFlag = 1;
  MountedFlag = 1;
  if (IsCardDeviceKind(0, Kind)) MeasureFreeBytes();
}

void tPosixDevice::AddFile(const char* folder, const char* name) {
  if (fileCount_ >= kMaxFiles) return;
  // A partial file is a write in progress or one a crash cut short.
  if (std::strncmp(name, kPartialPrefix, std::strlen(kPartialPrefix)) == 0) return;
  const int32_t kind = GetFileKindOfLastThree(name);
  if (IsOrvaneChartsFolder(folder) && kind != kFileKindOrvaneChart) return;

  tFileEntry& entry = files_[fileCount_];
  // One separator between folder and name, also when the folder value ends
  // with one already.
  const size_t folderLength = std::strlen(folder);
  const bool separated = folderLength > 0 && IsSeparator(folder[folderLength - 1]);
  const std::string path = std::string(folder) + (separated ? "" : "/") + name;
  entry.Path.AssignCString(path.c_str());
  entry.Kind = kind;
  entry.OpenCount = 0;
  entry.HostHandle = -1;
  entry.PartialPath.Clear();
  entry.WriteFailed = 0;
  entry.Size = 0;
  const int32_t handle = PosixOpen(path.c_str(), O_RDONLY);
  if (handle >= 0) {
    const int64_t end = PosixSeek(handle, 0, kSeekEnd, nullptr);
    // Sizes are 32-bit in the file records; larger files read up to 2 GB.
    entry.Size = end < 0 ? 0 : (end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end));
    PosixClose(handle);
  }
  ++fileCount_;
}

void tPosixDevice::MeasureFreeBytes() {
  const std::string folder = TranslateHostPath(Folder != nullptr ? Folder : "");
  const int64_t free = HostFreeBytes(folder.c_str());
  if (free >= 0) FreeBytes = free;
  // The card's size is its host volume's, in whole units, so that capacity
  // less used stays the free space and the pages can show both.
  const int64_t total = HostTotalBytes(folder.c_str());
  if (total > 0) {
    const int64_t units = total / kUnitSize;
    UnitCount = static_cast<int32_t>(units > INT32_MAX ? INT32_MAX : units);
  }
}

void tPosixDevice::Reset() {
  FreeBytes = 0;
  UnitCount = 0;
  UnitSize = kUnitSize;
  MaxFileCount = kMaxFiles;
  ReadyFlag = 0;
  MountedFlag = 0;
  ReadOnly = 1;
  CloseReadHandles();
  // Writers still open lose their partial files; the final names keep their
  // old content.
  for (int32_t i = 0; i < fileCount_; ++i) {
    tFileEntry& entry = files_[i];
    if (entry.HostHandle < 0) continue;
    PosixClose(entry.HostHandle);
    entry.HostHandle = -1;
    entry.OpenCount = 0;
    if (!entry.PartialPath.IsEmpty()) PosixUnlink(Utf8Of(entry.PartialPath).c_str());
    entry.PartialPath.Clear();
  }
  fileCount_ = 0;
  unitBuffer_.Create(kUnitSize);
}

bool tPosixDevice::IsValidFileIndex(int32_t fileIndex) { return fileIndex >= 0 && fileIndex < fileCount_; }

int32_t tPosixDevice::IsNameRejected(const tString& name) {
  if (name.IsEmpty()) return kDeviceNameRejected;
  for (int32_t i = 0; i < name.Length(); ++i) {
    const uint16_t code = name.CodeAt(i);
    // NUL cannot be held, a lone surrogate has no UTF-8 form, and a
    // separator would take the name out of the device's own folder.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code == '/' || code == '\\')
      return kDeviceNameRejected;
  }
  const std::string utf8 = Utf8Of(name);
  if (utf8.size() > kLongestName || !IsContainedName(utf8.c_str())) return kDeviceNameRejected;
  if (utf8.compare(0, std::strlen(kPartialPrefix), kPartialPrefix) == 0) return kDeviceNameRejected;
  return 0;
}

int32_t tPosixDevice::GetFileSize(int32_t fileIndex) {
  return IsValidFileIndex(fileIndex) ? files_[fileIndex].Size : 0;
}

int32_t tPosixDevice::GetFileKind(int32_t fileIndex) {
  return IsValidFileIndex(fileIndex) ? files_[fileIndex].Kind : 0;
}

tString& tPosixDevice::GetFileName(tString& out, int32_t fileIndex) {
  if (IsValidFileIndex(fileIndex))
    out = files_[fileIndex].Path;
  else
    out.Clear();
  return out;
}

tString& tPosixDevice::GetName(tString& out) {
  out.AssignCString(Kind >= 0 && Kind <= 3 ? kDeviceKindTable[Kind].DisplayName : kUnknownDeviceName);
  return out;
}

int32_t tPosixDevice::EraseFile(int32_t fileIndex) {
  if (ReadOnly != 0) return kDeviceReadOnly;
  if (!IsValidFileIndex(fileIndex) || files_[fileIndex].Path.IsEmpty()) return kDeviceFailed;
  CloseReadHandles();
  const std::string path = Utf8Of(files_[fileIndex].Path);
  // A writer holding this name replaces the file when it closes: the file
  // cannot be erased while that write is under way.
  const std::string hostPath = TranslateHostPath(path.c_str());
  for (int32_t i = 0; i < fileCount_; ++i) {
    if (files_[i].HostHandle < 0) continue;
    if (i == fileIndex || TranslateHostPath(Utf8Of(files_[i].Path).c_str()) == hostPath) return kDeviceBusy;
  }
  return PosixUnlink(path.c_str()) == 0 ? kDeviceDone : kDeviceFailed;
}

int32_t tPosixDevice::RenameFile(int32_t fileIndex, const tString& newName) {
  if (ReadOnly != 0) return kDeviceReadOnly;
  if (!IsValidFileIndex(fileIndex) || files_[fileIndex].Path.IsEmpty()) return kDeviceNameRejected;
  // The new name is a plain name in the device's own folder: the user types
  // it, so it must not reach any other place.
  if (IsNameRejected(newName) != 0) return kDeviceNameRejected;
  char target[kPathBytes];
  const std::string name = Utf8Of(newName);
  if (!JoinNameInFolder(Folder != nullptr ? Folder : "", name.c_str(), target, sizeof target))
    return kDeviceNameRejected;

  CloseReadHandles();
  tFileEntry& entry = files_[fileIndex];
  const std::string source = Utf8Of(entry.Path);
  const std::string hostSource = TranslateHostPath(source.c_str());
  const std::string hostTarget = TranslateHostPath(target);
  if (hostSource != hostTarget) {
    // Another file of that name is never replaced by a rename.
    const int32_t existing = PosixOpen(target, O_RDONLY);
    if (existing >= 0) {
      PosixClose(existing);
      return kDeviceNameRejected;
    }
  }
  if (PosixRename(source.c_str(), target) != 0) return kDeviceNameRejected;
  HostCommitFolder(TranslateHostPath(Folder != nullptr ? Folder : "").c_str());
  entry.Path.AssignCString(target);
  entry.Kind = GetFileKindOfLastThree(target);
  return kDeviceDone;
}

int32_t tPosixDevice::CreateFile(int32_t fileId, const tString& name, int32_t stamp, int32_t flags,
                                 int32_t kind, int32_t size, int32_t* fileIndex) {
  if (fileIndex != nullptr) *fileIndex = -1;
  if (MountedFlag == 0 || ReadOnly != 0) return kDeviceNotMounted;
  if (IsNameRejected(name) != 0) return kDeviceNameRejected;

  const std::string plain = Utf8Of(name);
  const char* folder = Folder != nullptr ? Folder : "";
  char path[kPathBytes];
  char partial[kPathBytes];
  if (!JoinNameInFolder(folder, plain.c_str(), path, sizeof path)) return kDeviceNameRejected;

  int32_t result = kDeviceDone;
  {
    const int32_t handle = OpenPartial(plain, partial, sizeof partial);
    if (handle < 0) {
      result = kDeviceReadOnly;
    } else if (fileCount_ >= kMaxFiles) {
      PosixClose(handle);
      PosixUnlink(partial);
      result = kDeviceFailed;
    } else {
      // Until the writer closes, readers of the entry see the file as it was.
      int32_t existingSize = 0;
      const int32_t existing = PosixOpen(path, O_RDONLY);
      if (existing >= 0) {
        const int64_t end = PosixSeek(existing, 0, kSeekEnd, nullptr);
        existingSize = end < 0 ? 0 : (end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end));
        PosixClose(existing);
      }
      const int32_t index = fileCount_;
      tFileEntry& entry = files_[index];
      entry.Path.AssignCString(path);
      entry.Kind = GetFileKindOfLastThree(path);
      entry.Size = existingSize;
      entry.OpenCount = 1;
      entry.HostHandle = handle;
      entry.Tag = fileId;
      entry.PartialPath.AssignCString(partial);
      entry.WriteFailed = 0;
      ++fileCount_;
      if (fileIndex != nullptr) *fileIndex = index;
    }
  }
  MeasureFreeBytes();
  return result;
}

int32_t tPosixDevice::OpenPartial(const std::string& plainName, char* partialPath, size_t size) {
  char partialName[kLongestName + 64];
  std::snprintf(partialName, sizeof partialName, "%s%u~%s", kPartialPrefix,
                PartialCounter.fetch_add(1, std::memory_order_relaxed), plainName.c_str());
  if (!JoinNameInFolder(Folder != nullptr ? Folder : "", partialName, partialPath, size)) return -1;
  return PosixOpen(partialPath, O_RDWR | O_CREAT | O_TRUNC, 0666);
}

bool tPosixDevice::CanAppend(int32_t fileIndex) {
  if (!IsValidFileIndex(fileIndex) || ReadOnly != 0) return false;
  tFileEntry& entry = files_[fileIndex];
  if (entry.HostHandle >= 0) return true;  // its writer holds it already
  if (entry.Path.IsEmpty()) return false;
  const std::string path = Utf8Of(entry.Path);
  const size_t cut = path.find_last_of("/\\");
  const std::string plain = cut == std::string::npos ? path : path.substr(cut + 1);
  char partial[kPathBytes];
  const int32_t source = PosixOpen(path.c_str(), O_RDONLY);
  if (source < 0) return false;
  const int32_t handle = OpenPartial(plain, partial, sizeof partial);
  bool good = handle >= 0;
  int64_t copied = 0;
  if (good) {
    // The copy is what the writer appends to; the file keeps its content
    // until the writer closes.
    tRef<uint8_t> chunk;
    good = chunk.Create(kWriteBlockSize);
    for (int32_t got = 1; good && got > 0;) {
      got = PosixRead(source, chunk.Get(), kWriteBlockSize);
      if (got < 0 || (got > 0 && PosixWrite(handle, chunk.Get(), got) != got)) good = false;
      if (got > 0) copied += got;
    }
  }
  PosixClose(source);
  if (!good) {
    if (handle >= 0) {
      PosixClose(handle);
      PosixUnlink(partial);
    }
    return false;
  }
  entry.HostHandle = handle;
  entry.OpenCount = 1;
  entry.PartialPath.AssignCString(partial);
  entry.WriteFailed = 0;
  entry.Size = copied > INT32_MAX ? INT32_MAX : static_cast<int32_t>(copied);
  return true;
}

bool tPosixDevice::IsWriteAccepted(int32_t fileIndex) {
  // A block the host refused (a full volume) must not pass as written.
  return IsValidFileIndex(fileIndex) && files_[fileIndex].WriteFailed == 0;
}

void tPosixDevice::CloseFile(int32_t fileIndex, int32_t finalSize) {
  if (!IsValidFileIndex(fileIndex)) return;
  tFileEntry& entry = files_[fileIndex];
  if (entry.HostHandle < 0) return;
  if (entry.OpenCount > 0) --entry.OpenCount;
  if (entry.OpenCount > 0) return;

  // The file gets exactly the bytes written, reaches the disk, and only then
  // replaces the final name.
  bool good = entry.WriteFailed == 0;
  if (good && finalSize >= 0) good = HostSetFileSize(entry.HostHandle, finalSize) == 0;
  if (good) good = PosixCommit(entry.HostHandle) == 0;
  if (PosixClose(entry.HostHandle) != 0) good = false;
  entry.HostHandle = -1;
  const std::string partial = Utf8Of(entry.PartialPath);
  // Files kept open for reading may be the one just replaced.
  CloseReadHandles();
  if (good && !partial.empty()) good = PosixRename(partial.c_str(), Utf8Of(entry.Path).c_str()) == 0;
  if (good) {
    HostCommitFolder(TranslateHostPath(Folder != nullptr ? Folder : "").c_str());
    if (finalSize >= 0) entry.Size = finalSize;
  } else {
    if (!partial.empty()) PosixUnlink(partial.c_str());
    entry.WriteFailed = 1;
  }
  entry.PartialPath.Clear();
  MeasureFreeBytes();
}

bool tPosixDevice::IsFileTagValid(int32_t fileIndex, int32_t tag) {
  return IsValidFileIndex(fileIndex) && files_[fileIndex].Tag == tag;
}

void tPosixDevice::SetFileTag(int32_t fileIndex, int32_t tag) {
  if (IsValidFileIndex(fileIndex)) files_[fileIndex].Tag = tag;
}

int32_t tPosixDevice::GetFileTag(int32_t fileIndex) {
  return IsValidFileIndex(fileIndex) ? files_[fileIndex].Tag : -1;
}

const uint8_t* tPosixDevice::ReadUnit(int32_t fileIndex, int32_t offset) {
  return ReadSpan(fileIndex, offset, unitBuffer_.Get(), kUnitSize);
}

const uint8_t* tPosixDevice::ReadAhead(int32_t fileIndex, int32_t offset) {
  if (readAheadBuffer_.IsEmpty() && !readAheadBuffer_.Create(kReadAheadSize)) return nullptr;
  return ReadSpan(fileIndex, offset, readAheadBuffer_.Get(), kReadAheadSize);
}

const uint8_t* tPosixDevice::ReadSpan(int32_t fileIndex, int32_t offset, uint8_t* buffer, int32_t size) {
  if (IsCardDeviceKind(0, Kind)) NotifyCardAccess();
  if (!IsValidFileIndex(fileIndex) || offset < 0 || buffer == nullptr) return nullptr;
  tFileEntry& entry = files_[fileIndex];
  if (entry.Path.IsEmpty()) return nullptr;
  tReadHandle* kept = ReadHandleOf(fileIndex, offset);
  if (kept == nullptr) {
    // The file vanished after the scan: unreadable until the next one.
    entry.Path.Clear();
    return nullptr;
  }
  const int64_t got = HostReadFileAtMost(kept->Handle, buffer, size, offset);
  if (got < 0) {
    CloseReadHandles();
    return nullptr;
  }
  kept->NextOffset = offset + size;
  // Past the end of the host file the span reads as zeros, never as bytes
  // of an earlier read.
  if (got < size) std::memset(buffer + got, 0, static_cast<size_t>(size - got));
  return buffer;
}

tPosixDevice::tReadHandle* tPosixDevice::ReadHandleOf(int32_t fileIndex, int32_t offset) {
  tReadHandle* oldest = &readHandles_[0];
  for (tReadHandle& kept : readHandles_) {
    if (kept.FileIndex == fileIndex && kept.Handle >= 0) {
      // A read that goes on where the last one ended continues the file it
      // is reading. Any other looks at the host first: a file deleted or
      // replaced there since it was opened is looked up by its name again,
      // as a read without a kept handle would.
      if (offset != kept.NextOffset && !HostFileStillNamed(kept.Handle)) {
        PosixClose(kept.Handle);
        kept = tReadHandle{};
        oldest = &kept;
        break;
      }
      kept.LastUse = ++readUses_;
      return &kept;
    }
    if (kept.Handle < 0 || (oldest->Handle >= 0 && kept.LastUse < oldest->LastUse)) oldest = &kept;
  }
  const int32_t handle = PosixOpen(Utf8Of(files_[fileIndex].Path).c_str(), O_RDONLY);
  if (handle < 0) return nullptr;
  if (oldest->Handle >= 0) PosixClose(oldest->Handle);
  *oldest = tReadHandle{fileIndex, handle, ++readUses_, -1};
  return oldest;
}

void tPosixDevice::CloseReadHandles() {
  for (tReadHandle& kept : readHandles_) {
    if (kept.Handle >= 0) PosixClose(kept.Handle);
    kept = tReadHandle{};
  }
}

int32_t tPosixDevice::OpenReadHandleCount() const {
  int32_t count = 0;
  for (const tReadHandle& kept : readHandles_) count += kept.Handle >= 0 ? 1 : 0;
  return count;
}

void tPosixDevice::WriteUnit(int32_t fileIndex, int32_t offset, const uint8_t* data) {
  if (!IsValidFileIndex(fileIndex) || offset < 0 || data == nullptr) return;
  tFileEntry& entry = files_[fileIndex];
  if (entry.HostHandle < 0) return;
  {
    int32_t written = -1;
    if (PosixSeek(entry.HostHandle, offset, kSeekStart, nullptr) == offset)
      written = PosixWrite(entry.HostHandle, data, kUnitSize);
    if (written != kUnitSize)
      entry.WriteFailed = 1;
    else if (entry.Size < offset + kUnitSize)
      entry.Size = offset + kUnitSize;
  }
  MeasureFreeBytes();
}

int32_t tPosixDevice::GetPresence() {
  ReadOnly = IsCardDeviceKind(0, Kind) ? 0 : 1;
  if (!IsCardDeviceKind(0, Kind)) return 1;
  // The card is in while its folder exists and can be listed; no folder
  // named means no card.
  const char* folder = GetCard0Directory();
  if (folder == nullptr || folder[0] == 0) return -1;
  return HostFolderReadable(TranslateHostPath(folder).c_str()) ? 1 : -1;
}

tRef<tDevice> CreateDevice(int32_t typeIndex, int16_t deviceNumber) {
  static constexpr int32_t kKindOfType[4] = {0, 1, 2, 3};
  static int16_t instances[4] = {0, 0, 0, 0};
  if (typeIndex < 0 || typeIndex > 3) return {};
  const int32_t kind = kKindOfType[typeIndex];
  const int16_t instance = instances[kind]++;
  return tRef<tDevice>(tRef<tPosixDevice>::New(instance, deviceNumber, kind));
}

void SetCardAccessHook(tCardAccessHook hook) { CardAccessHook.store(hook); }

void NotifyCardAccess() {
  if (tCardAccessHook hook = CardAccessHook.load()) hook();
}
