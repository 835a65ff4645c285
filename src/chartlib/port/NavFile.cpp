#include "chartlib/port/NavFile.h"

#include <fcntl.h>

#include <cstring>

#include "kernel/CriticalSection.h"
#include "kernel/HostFile.h"
#include "platform/HostFileIo.h"
#include "platform/HostPath.h"
#include "storage/flash/Device.h"
#include "storage/flash/FileKinds.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/FlashStore.h"

namespace Orvane::Detail {

class NavFileImpl : public NavImplBase {
public:
  NavFileImpl() {
    // A read here answers what the file holds, so the stream must not hand
    // out its zeros as file bytes.
    Stream.RefillAlwaysSupplies = 0;
  }
  bool IsOpen() const { return Stream.HostHandle >= 0 || Stream.FileId >= 0; }

  tFileRead Stream;
  std::string Path;
  int64_t Position = 0;  // where the next read starts
};

}  // namespace Orvane::Detail

namespace Orvane {

namespace {

// Every stream access of every chart file.
tCriticalSection PortLock{6154, "ComponentServer"};

struct tChartPathParts {
  std::string Folder;  // up to the last separator, without it
  std::string Name;
};

tChartPathParts SplitChartPath(const std::string& path) {
  std::string slashed = path;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  const size_t cut = slashed.find_last_of('/');
  if (cut == std::string::npos) return {std::string(), slashed};
  return {slashed.substr(0, cut), slashed.substr(cut + 1)};
}

// A folder may not step anywhere by "." or "..", nor hide a control
// character.
bool IsPlainFolder(const std::string& folder) {
  size_t start = 0;
  for (size_t i = 0; i <= folder.size(); ++i) {
    if (i < folder.size() && static_cast<unsigned char>(folder[i]) < 0x20) return false;
    if (i == folder.size() || folder[i] == '/') {
      const std::string_view part(folder.data() + start, i - start);
      if (part == "." || part == "..") return false;
      start = i + 1;
    }
  }
  return true;
}

// The host form of a folder, so that two names of one folder compare equal:
// translated (drive letter, letter case), one separator between components
// and none at the end.
std::string ComparableFolder(const std::string& folder) {
  const std::string host = TranslateHostPath(folder.empty() ? "." : folder.c_str());
  std::string out;
  for (char c : host)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// True when a chart file of the Orvane map folder or the card lies in the
// folder.
bool IsListedChartFolder(const std::string& comparable) {
  tFlashStore* store = ExistingFlashStore();
  if (store == nullptr) return false;
  int16_t count = 0;
  store->GetFileCount(&count);
  for (int32_t position = 0; position < count; ++position) {
    tFlashFileInfo info;
    if (store->GetFileInfo(position, info)) break;
    if (info.FileKind != kFileKindOrvaneChart) continue;
    int32_t deviceKind = -1;
    if (store->GetDeviceKind(info.DeviceIndex, &deviceKind)) continue;
    if (deviceKind != kDeviceKindOrvaneMaps && deviceKind != kDeviceKindCard) continue;
    const tChartPathParts listed = SplitChartPath(info.Name.ToUtf8().Get());
    if (ComparableFolder(listed.Folder) == comparable) return true;
  }
  return false;
}

// The host path of a chart file named by path, or empty when it lies outside
// the chart folders.
std::string ChartHostPath(const std::string& path) {
  const tChartPathParts parts = SplitChartPath(path);
  if (!IsContainedName(parts.Name.c_str()) || !IsPlainFolder(parts.Folder)) return {};
  const std::string folder = ComparableFolder(parts.Folder);
  if (!IsListedChartFolder(folder)) return {};
  return folder == "/" ? folder + parts.Name : folder + "/" + parts.Name;
}

}  // namespace

NavFile::NavFile() : NavPimpl(new Detail::NavFileImpl) {}

NavFile::NavFile(const std::string& path, int32_t mode) : NavFile() { Open(path, mode); }

NavFile::~NavFile() { Close(); }

bool NavFile::Open(const std::string& path, int32_t mode) {
  Close();
  Detail::NavFileImpl& file = *Impl();
  file.Path.clear();
  if (mode != kModeRead) return false;
  const std::string hostPath = ChartHostPath(path);
  if (hostPath.empty()) return false;
  const int32_t handle = PosixOpen(hostPath.c_str(), O_RDONLY);
  if (handle < 0) return false;
  file.Stream.OpenHandle(handle);
  file.Position = 0;
  file.Path = path;
  return true;
}

bool NavFile::OpenIndex(int32_t fileId, int32_t deviceId, int32_t mode) {
  Close();
  if (mode != kModeRead) return false;
  Detail::NavFileImpl& file = *Impl();
  if (!file.Stream.Open(fileId, true)) return false;
  file.Position = 0;
  return true;
}

int32_t NavFile::Close() {
  tLockScope lock(PortLock);
  Detail::NavFileImpl& file = *Impl();
  if (file.IsOpen()) file.Stream.Close();
  file.Position = 0;
  return 0;
}

bool NavFile::IsOpen() const { return Impl()->IsOpen(); }

uint32_t NavFile::Size() const {
  return Impl()->IsOpen() && Impl()->Stream.FileSize > 0 ? static_cast<uint32_t>(Impl()->Stream.FileSize) : 0;
}

void NavFile::SetPath(const std::string& path) { Impl()->Path = path; }

void NavFile::GetPath(std::string& path) const { path = Impl()->Path; }

int32_t NavFile::Read(void* buffer, int32_t n) {
  if (buffer == nullptr || n <= 0) return 0;
  int32_t got = 0;
  {
    tLockScope lock(PortLock);
    Detail::NavFileImpl& file = *Impl();
    const int64_t left = static_cast<int64_t>(file.Stream.FileSize) - file.Position;
    if (file.IsOpen() && left > 0) {
      const int32_t want = left < n ? static_cast<int32_t>(left) : n;
      if (file.Stream.HostHandle >= 0) {
        // A host file is read at the position in one call: the stream's
        // small buffer would take a page in several reads and a seek.
        const int64_t read = HostReadFileAtMost(file.Stream.HostHandle, buffer, want, file.Position);
        got = read > 0 ? static_cast<int32_t>(read) : 0;
      } else {
        file.Stream.Seek(static_cast<int32_t>(file.Position));
        got = file.Stream.ReadBytes(buffer, want);
      }
      if (got < 0) got = 0;
      file.Position += got;
    }
  }
  std::memset(static_cast<uint8_t*>(buffer) + got, 0, static_cast<size_t>(n - got));
  return got;
}

int32_t NavFile::SeekStart(uint32_t offset) {
  tLockScope lock(PortLock);
  Detail::NavFileImpl& file = *Impl();
  if (!file.IsOpen()) return 1;
  file.Position = offset;
  return 0;
}

}  // namespace Orvane
