#include "storage/flash/PosixDevice.h"

#include <fcntl.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// The listing's order: letters compared without case, ties by bytes, so
// that a card lists alike whatever order its host folder keeps.
bool ListedBefore(const std::string& a, const std::string& b) {
  const int byLetters = ::strcasecmp(a.c_str(), b.c_str());
  return byLetters != 0 ? byLetters < 0 : a < b;
}

int32_t ClampSize(int64_t size) {
  // Sizes are 32-bit in the file records; larger files read up to 2 GB.
  return size < 0 ? 0 : (size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size));
}

bool IsPartialName(const char* name) {
  return std::strncmp(name, tPosixDevice::kPartialPrefix, std::strlen(tPosixDevice::kPartialPrefix)) == 0;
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
    HostCloseFile(entry.HostHandle);
    entry.HostHandle = -1;
    if (!entry.PartialPath.IsEmpty()) HostRemoveFile(entry.PartialPath.Get());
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
  unlistedCount_ = 0;
  // The folder text followed directly by a separator (an empty value names
  // the root), translated once; the names found in it are host names and
  // are joined to it as they are.
  const size_t folderLength = std::strlen(Folder);
  const bool separated = folderLength > 0 && IsSeparator(Folder[folderLength - 1]);
  std::string folderText(Folder);
  if (!separated) folderText += '/';
  std::string hostFolder = TranslateHostPath(folderText.c_str());
  if (hostFolder.empty() || hostFolder.back() != '/') hostFolder.push_back('/');
  hostFolder_ = tCharRef(hostFolder.c_str());
  resolvedFolder_ = tCharRef(HostResolvedPath(hostFolder.c_str()).c_str());

  // The first kMaxFiles in name order are kept (a heap whose top is the
  // last of them), so that a crowded folder lists the same files on every
  // host and a scan never holds more than the table's worth of names.
  std::vector<tListedFile> kept;
  kept.reserve(kMaxFiles);
  auto later = [](const tListedFile& a, const tListedFile& b) { return ListedBefore(a.Name, b.Name); };
  tHostFolderListing listing;
  if (listing.Open(hostFolder_.Get())) {
    eHostEntryType type = eHostEntryType::kUnknown;
    while (const char* name = listing.Next(&type)) {
      tListedFile file;
      if (!IsListable(name, type, file)) continue;
      if (static_cast<int32_t>(kept.size()) < kMaxFiles) {
        kept.push_back(std::move(file));
        std::push_heap(kept.begin(), kept.end(), later);
        continue;
      }
      ++unlistedCount_;
      if (!ListedBefore(file.Name, kept.front().Name)) continue;
      std::pop_heap(kept.begin(), kept.end(), later);
      kept.back() = std::move(file);
      std::push_heap(kept.begin(), kept.end(), later);
    }
    listing.Close();
  }
  std::sort_heap(kept.begin(), kept.end(), later);
  for (tListedFile& file : kept)
    if (MeasureListed(file)) AddFile(file);

  FreeBytes = 0;
  UnitSize = kUnitSize;
  ReadyFlag = 1;
  MountedFlag = 1;
  if (IsCardDeviceKind(0, Kind)) MeasureFreeBytes();
}

bool tPosixDevice::IsListable(const char* name, eHostEntryType type, tListedFile& file) {
  if (!IsPlainHostName(name)) return false;
  if (IsPartialName(name)) {
    // What a pulled card or a crash left of an unfinished write: the file
    // it was to replace is still whole, the rest is garbage.
    if (ReadOnly == 0) HostRemoveFile((std::string(hostFolder_.Get()) + name).c_str());
    return false;
  }
  const int32_t kind = GetFileKindOfLastThree(name);
  if (IsOrvaneChartsFolder(Folder) && kind != kFileKindOrvaneChart) return false;
  // Judged by its status, never by opening it: opening a named pipe waits
  // for a writer for ever. Most listings say what an entry is; the status
  // is asked only where one does not, and for links.
  if (type == eHostEntryType::kUnknown || type == eHostEntryType::kLink) {
    const std::string path = std::string(hostFolder_.Get()) + name;
    tHostFileStatus status;
    if (!HostGetLinkStatus(path.c_str(), status)) return false;
    if (status.IsLink) {
      // A link is listed only for a regular file inside the folder.
      if (!HostGetFileStatus(path.c_str(), status) || !status.IsRegular) return false;
      if (!IsInsideFolder(resolvedFolder_.Get(), HostResolvedPath(path.c_str()))) return false;
    } else if (!status.IsRegular) {
      return false;
    }
  } else if (type != eHostEntryType::kRegular) {
    return false;
  }
  file.Name = name;
  file.Kind = kind;
  return true;
}

bool tPosixDevice::MeasureListed(tListedFile& file) {
  tHostFileStatus status;
  if (!HostGetFileStatus((std::string(hostFolder_.Get()) + file.Name).c_str(), status) || !status.IsRegular)
    return false;
  file.Size = ClampSize(status.Size);
  return true;
}

void tPosixDevice::AddFile(const tListedFile& file) {
  if (fileCount_ >= kMaxFiles) return;
  tFileEntry& entry = files_[fileCount_];
  // The display text: one separator between the folder text and the name,
  // also when the folder value ends with one already.
  const size_t folderLength = std::strlen(Folder);
  const bool separated = folderLength > 0 && IsSeparator(Folder[folderLength - 1]);
  entry.Path.AssignCString((std::string(Folder) + (separated ? "" : "/") + file.Name).c_str());
  entry.HostPath = tCharRef((hostFolder_.Get() + file.Name).c_str());
  entry.Kind = file.Kind;
  entry.Size = file.Size;
  entry.OpenCount = 0;
  entry.HostHandle = -1;
  entry.PartialPath.Clear();
  entry.WriteFailed = 0;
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
    HostCloseFile(entry.HostHandle);
    entry.HostHandle = -1;
    entry.OpenCount = 0;
    if (!entry.PartialPath.IsEmpty()) HostRemoveFile(entry.PartialPath.Get());
    entry.PartialPath.Clear();
  }
  fileCount_ = 0;
  unlistedCount_ = 0;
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

bool tPosixDevice::NoteHostFile(const tString& fileName, int32_t hostHandle, int32_t flag) {
  tLockScope lock(DeviceLock);
  if (Folder == nullptr || IsNameRejected(fileName) != 0) return false;
  const std::string path = HostPathOfNewName(Utf8Of(fileName));
  tHostFileStatus status;
  if (path.empty() || !HostGetFileStatus(path.c_str(), status) || !status.IsRegular) return false;
  bool listed = false;
  for (int32_t i = 0; i < fileCount_; ++i) {
    tFileEntry& entry = files_[i];
    // An entry a write stream still holds takes its size when that closes.
    if (entry.HostHandle >= 0 || entry.HostPath.IsEmpty() || path != entry.HostPath.Get()) continue;
    entry.Size = ClampSize(status.Size);
    // Blocks cached or read ahead of the file hold what it was before.
    FlashCache().DropFile(DeviceNumber, i);
    listed = true;
  }
  if (!listed) return false;
  CloseReadHandles();
  MeasureFreeBytes();
  return true;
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
  if (!IsValidFileIndex(fileIndex) || files_[fileIndex].HostPath.IsEmpty()) return kDeviceFailed;
  CloseReadHandles();
  const char* hostPath = files_[fileIndex].HostPath.Get();
  // A writer holding this name replaces the file when it closes: the file
  // cannot be erased while that write is under way.
  for (int32_t i = 0; i < fileCount_; ++i) {
    if (files_[i].HostHandle < 0) continue;
    if (i == fileIndex || std::strcmp(files_[i].HostPath.Get(), hostPath) == 0) return kDeviceBusy;
  }
  return HostRemoveFile(hostPath) == 0 ? kDeviceDone : kDeviceFailed;
}

std::string tPosixDevice::HostPathOfNewName(const std::string& plainName) const {
  char joined[kPathBytes];
  if (!JoinNameInFolder(Folder != nullptr ? Folder : "", plainName.c_str(), joined, sizeof joined)) return {};
  // A name the user typed finds an existing file of another letter case, as
  // the unit's host did.
  return TranslateHostPath(joined);
}

int32_t tPosixDevice::RenameFile(int32_t fileIndex, const tString& newName) {
  if (ReadOnly != 0) return kDeviceReadOnly;
  if (!IsValidFileIndex(fileIndex) || files_[fileIndex].HostPath.IsEmpty()) return kDeviceNameRejected;
  // The new name is a plain name in the device's own folder: the user types
  // it, so it must not reach any other place.
  if (IsNameRejected(newName) != 0) return kDeviceNameRejected;
  const std::string name = Utf8Of(newName);
  const std::string target = HostPathOfNewName(name);
  if (target.empty()) return kDeviceNameRejected;

  CloseReadHandles();
  tFileEntry& entry = files_[fileIndex];
  if (target != entry.HostPath.Get()) {
    // Another entry of that name (file, link, pipe or folder) is never
    // replaced by a rename.
    tHostFileStatus existing;
    if (HostGetLinkStatus(target.c_str(), existing)) return kDeviceNameRejected;
  }
  if (HostRenameFile(entry.HostPath.Get(), target.c_str()) != 0) return kDeviceNameRejected;
  HostCommitFolder(TranslateHostPath(Folder != nullptr ? Folder : "").c_str());
  char display[kPathBytes];
  JoinNameInFolder(Folder != nullptr ? Folder : "", name.c_str(), display, sizeof display);
  entry.Path.AssignCString(display);
  entry.HostPath = tCharRef(target.c_str());
  entry.Kind = GetFileKindOfLastThree(display);
  return kDeviceDone;
}

int32_t tPosixDevice::CreateFile(int32_t fileId, const tString& name, int32_t stamp, int32_t flags,
                                 int32_t kind, int32_t size, int32_t* fileIndex) {
  if (fileIndex != nullptr) *fileIndex = -1;
  if (MountedFlag == 0 || ReadOnly != 0) return kDeviceNotMounted;
  if (IsNameRejected(name) != 0) return kDeviceNameRejected;

  const std::string plain = Utf8Of(name);
  const char* folder = Folder != nullptr ? Folder : "";
  char display[kPathBytes];
  if (!JoinNameInFolder(folder, plain.c_str(), display, sizeof display)) return kDeviceNameRejected;
  const std::string path = HostPathOfNewName(plain);
  if (path.empty()) return kDeviceNameRejected;

  int32_t result = kDeviceDone;
  {
    tCharRef partial;
    const int32_t handle = OpenPartial(plain, partial);
    if (handle < 0) {
      result = kDeviceReadOnly;
    } else if (fileCount_ >= kMaxFiles) {
      HostCloseFile(handle);
      HostRemoveFile(partial.Get());
      result = kDeviceFailed;
    } else {
      // Until the writer closes, readers of the entry see the file as it was.
      tHostFileStatus existing;
      const bool regular = HostGetLinkStatus(path.c_str(), existing) && existing.IsRegular;
      const int32_t index = fileCount_;
      tFileEntry& entry = files_[index];
      entry.Path.AssignCString(display);
      entry.HostPath = tCharRef(path.c_str());
      entry.Kind = GetFileKindOfLastThree(display);
      entry.Size = regular ? ClampSize(existing.Size) : 0;
      entry.OpenCount = 1;
      entry.HostHandle = handle;
      entry.Tag = fileId;
      entry.PartialPath = partial;
      entry.WriteFailed = 0;
      ++fileCount_;
      if (fileIndex != nullptr) *fileIndex = index;
    }
  }
  MeasureFreeBytes();
  return result;
}

int32_t tPosixDevice::OpenPartial(const std::string& plainName, tCharRef& partialPath) {
  // Made new, never opened through whatever already holds the name: an
  // entry left there (a link to anywhere) makes the next number be tried.
  partialPath.Clear();
  if (hostFolder_.IsEmpty()) return -1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    char partialName[kLongestName + 64];
    std::snprintf(partialName, sizeof partialName, "%s%u~%s", kPartialPrefix,
                  PartialCounter.fetch_add(1, std::memory_order_relaxed), plainName.c_str());
    if (std::strlen(partialName) > kLongestName) break;
    partialPath = tCharRef((hostFolder_.Get() + std::string(partialName)).c_str());
    const int32_t handle = HostOpenFile(partialPath.Get(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (handle >= 0) return handle;
    if (errno != EEXIST) break;
  }
  partialPath.Clear();
  return -1;
}

int32_t tPosixDevice::OpenListed(const tFileEntry& entry) const {
  return HostOpenRegularFile(entry.HostPath.Get(),
                             resolvedFolder_.IsEmpty() ? nullptr : resolvedFolder_.Get());
}

int32_t tPosixDevice::OpenHostFile(int32_t fileIndex) {
  if (!IsValidFileIndex(fileIndex) || files_[fileIndex].HostPath.IsEmpty()) return -1;
  if (IsCardDeviceKind(0, Kind)) NotifyCardAccess();
  return OpenListed(files_[fileIndex]);
}

bool tPosixDevice::CanAppend(int32_t fileIndex) {
  if (!IsValidFileIndex(fileIndex) || ReadOnly != 0) return false;
  tFileEntry& entry = files_[fileIndex];
  if (entry.HostHandle >= 0) return true;  // its writer holds it already
  if (entry.HostPath.IsEmpty()) return false;
  const char* cut = std::strrchr(entry.HostPath.Get(), '/');
  const std::string plain = cut != nullptr ? cut + 1 : entry.HostPath.Get();
  const int32_t source = OpenListed(entry);
  if (source < 0) return false;
  tCharRef partial;
  const int32_t handle = OpenPartial(plain, partial);
  bool good = handle >= 0;
  int64_t copied = 0;
  if (good) {
    // The copy is what the writer appends to; the file keeps its content
    // until the writer closes.
    tRef<uint8_t> chunk;
    good = chunk.Create(kWriteBlockSize);
    for (int64_t got = 1; good && got > 0;) {
      got = HostReadFile(source, chunk.Get(), kWriteBlockSize);
      if (got < 0 || (got > 0 && HostWriteFile(handle, chunk.Get(), got) != got)) good = false;
      if (got > 0) copied += got;
    }
  }
  HostCloseFile(source);
  if (!good) {
    if (handle >= 0) {
      HostCloseFile(handle);
      HostRemoveFile(partial.Get());
    }
    return false;
  }
  entry.HostHandle = handle;
  entry.OpenCount = 1;
  entry.PartialPath = partial;
  entry.WriteFailed = 0;
  entry.Size = ClampSize(copied);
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
  if (good) good = HostSyncFile(entry.HostHandle) == 0;
  if (HostCloseFile(entry.HostHandle) != 0) good = false;
  entry.HostHandle = -1;
  const tCharRef partial = entry.PartialPath;
  // Files kept open for reading may be the one just replaced.
  CloseReadHandles();
  if (good && !partial.IsEmpty()) good = HostRenameFile(partial.Get(), entry.HostPath.Get()) == 0;
  if (good) {
    HostCommitFolder(TranslateHostPath(Folder != nullptr ? Folder : "").c_str());
    if (finalSize >= 0) entry.Size = finalSize;
  } else {
    if (!partial.IsEmpty()) HostRemoveFile(partial.Get());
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
  if (entry.HostPath.IsEmpty()) return nullptr;
  tReadHandle* kept = ReadHandleOf(fileIndex, offset);
  if (kept == nullptr) {
    // The file vanished after the scan, or its name no longer holds a
    // regular file of the folder: unreadable until the next one.
    entry.Path.Clear();
    entry.HostPath.Clear();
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
        HostCloseFile(kept.Handle);
        kept = tReadHandle{};
        oldest = &kept;
        break;
      }
      kept.LastUse = ++readUses_;
      return &kept;
    }
    if (kept.Handle < 0 || (oldest->Handle >= 0 && kept.LastUse < oldest->LastUse)) oldest = &kept;
  }
  const int32_t handle = OpenListed(files_[fileIndex]);
  if (handle < 0) return nullptr;
  if (oldest->Handle >= 0) HostCloseFile(oldest->Handle);
  *oldest = tReadHandle{fileIndex, handle, ++readUses_, -1};
  return oldest;
}

void tPosixDevice::CloseReadHandles() {
  for (tReadHandle& kept : readHandles_) {
    if (kept.Handle >= 0) HostCloseFile(kept.Handle);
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
    if (HostSeekFile(entry.HostHandle, offset, 0) == offset)
      written = static_cast<int32_t>(HostWriteFile(entry.HostHandle, data, kUnitSize));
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
