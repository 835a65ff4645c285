/*
 * Reads a file as a stream, either from a flash device by file id or from a host handle. Opening
 * reads no data: Seek or Refill fetches a buffer, and BufferOffset plus ReadPos is the position in
 * the file. Past the end, or after the source is lost, Refill supplies zeros, so a reader has to
 * ask AtEnd or CheckError whether the data was real. Close releases either source, and each way of
 * opening calls it first.
 */
#include "storage/flash/FileRead.h"

#include <climits>
#include <cstring>
#include <vector>

#include "kernel/HostFile.h"
#include "kernel/String.h"
#include "storage/flash/Device.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/PosixDevice.h"

namespace {

bool IsSeparatorUnit(uint16_t code) { return code == '/' || code == '\\'; }

// The part of a path after its last separator.
tString LastPartOf(const tString& path) {
  int32_t start = 0;
  for (int32_t i = 0; i < path.Length(); ++i) {
    if (IsSeparatorUnit(path.CodeAt(i))) start = i + 1;
  }
  return start == 0 ? path : path.SubString(start, path.Length() - 1);
}

bool HasSeparator(const tString& text) {
  for (int32_t i = 0; i < text.Length(); ++i) {
    if (IsSeparatorUnit(text.CodeAt(i))) return true;
  }
  return false;
}

// A failed seek (negative) counts as an empty file, and a file beyond the int32_t range is read
// only up to INT32_MAX.
int32_t ClampSize(int64_t size) {
  return size < 0 ? 0 : (size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size));
}

}  // namespace

tFileRead::tFileRead() { RefillAlwaysSupplies = 1; }

tFileRead::~tFileRead() { Close(); }

bool tFileRead::DeviceHoldsFile() {
  // FileId serves as the tag that the device checks against FileIndex, so a stream notices when
  // its index no longer stands for the file it opened.
  return !Device.IsEmpty() && FileId >= 0 && Device->LockedIsFileTagValid(FileIndex, FileId);
}

void tFileRead::SupplyZeros(const uint8_t* keep, int32_t keepCount) {
  tRef<uint8_t> zeros;
  if (keep == nullptr || keepCount < 0) keepCount = 0;
  const int32_t size = kZeroBufferSize + keepCount;
  if (zeros.Create(size)) {
    std::memset(zeros.Get(), 0, static_cast<size_t>(size));
    if (keepCount > 0) std::memcpy(zeros.Get(), keep, static_cast<size_t>(keepCount));
    SetBuffer(zeros.Get(), size);
  } else {
    SetBuffer(nullptr, 0);
  }
  // StreamBuffer is replaced last because keep may point into the buffer it still holds.
  StreamBuffer = std::move(zeros);
}

// False means that no new file data came, not that the buffer is empty: in most such cases it now
// holds zeros, behind any unread bytes that could be kept.
bool tFileRead::Refill(uint8_t* endFlag) {
  if (endFlag) *endFlag = 0;
  const int64_t bufferEnd = static_cast<int64_t>(BufferOffset) + Capacity;
  const int32_t readPos = ReadPos < 0 ? 0 : (ReadPos > Capacity ? Capacity : ReadPos);
  if ((HostHandle >= 0 || DeviceHoldsFile()) && bufferEnd < FileSize) {
    // Unread bytes move to the front of the new buffer. With BufferOffset 1024, Capacity 512 and
    // ReadPos 508, four bytes are kept, the device is read at 1536, and the new buffer starts at
    // 1532 with 516 bytes when cached.
    const int32_t newOffset = BufferOffset + readPos;
    const int32_t unread = Capacity - readPos;
    tRef<uint8_t> buffer;
    int32_t length = 0;
    if (HostHandle < 0) {
      const uint8_t* prefix = Data != nullptr ? Data + readPos : nullptr;
      if (!Device->Read(FileIndex, static_cast<int32_t>(bufferEnd), prefix, unread, buffer, length,
                        UseCache != 0, nullptr)) {
        // Close drops the device, so later refills give zeros without trying it again. It leaves
        // BufferOffset alone, which is set afterwards to keep the stream's position.
        Close();
        BufferOffset = newOffset;
        SupplyZeros();
        return false;
      }
    } else {
      if (hostBuffer_.IsEmpty() && !hostBuffer_.Create(kHostBufferSize)) return false;
      buffer = hostBuffer_;
      // The unread bytes lie in the host array itself or in a zero buffer.
      if (unread > 0 && Data != nullptr)
        std::memmove(buffer.Get(), Data + readPos, static_cast<size_t>(unread));
      // This reads at the handle's own position, which must equal bufferEnd; moving the handle
      // elsewhere would mix up the stream.
      const int32_t got = PosixRead(HostHandle, buffer.Get() + unread, kHostBufferSize - unread);
      length = unread + (got > 0 ? got : 0);
      if (length <= 0) {
        BufferOffset = newOffset;
        SupplyZeros();
        if (endFlag) *endFlag = 1;
        return false;
      }
    }
    BufferOffset = newOffset;
    // A unit can reach past the end of the file. In the example above, a FileSize of 1600 cuts 516
    // bytes to 68 and sets the flag; a buffer that ends exactly at FileSize leaves it 0 until the
    // next call.
    if (static_cast<int64_t>(BufferOffset) + length > FileSize) {
      length = FileSize - BufferOffset;
      if (endFlag) *endFlag = 1;
    }
    StreamBuffer = std::move(buffer);
    SetBuffer(StreamBuffer.Get(), length);
    return true;
  }
  // The last bytes of the file stay in front of the zeros: a read that asks
  // for more than is left (the compact forms ask for four bytes) still gets
  // them.
  BufferOffset += readPos;
  const int32_t unread = Data != nullptr ? Capacity - readPos : 0;
  SupplyZeros(Data != nullptr ? Data + readPos : nullptr, unread);
  if (endFlag && static_cast<int64_t>(BufferOffset) + kZeroBufferSize >= FileSize) *endFlag = 1;
  return false;
}

bool tFileRead::Open(int32_t fileId, bool useCache) {
  // Close must run before FindFileById overwrites FileIndex, since it ends the read of the old
  // file by that index.
  Close();
  FileId = fileId;
  tFlashStore& store = GetFlashStore();
  int16_t deviceIndex = -1;
  if (!store.FindFileById(fileId, &deviceIndex, &FileIndex)) {
    Device.Clear();
    FileId = -1;
    return false;
  }
  Device = store.GetDevice(deviceIndex);
  if (Device.IsEmpty() || !Device->LockedCanOpenForRead(FileIndex)) {
    Device.Clear();
    FileId = -1;
    return false;
  }
  FileSize = Device->LockedGetFileSize(FileIndex);
  BufferOffset = 0;
  StreamBuffer.Clear();
  SetBuffer(nullptr, 0);
  // The cache is used only if the caller wants it and the device supports it.
  UseCache = (useCache && Device->SupportsCache()) ? 1 : 0;
  return true;
}

bool tFileRead::OpenByName(int32_t deviceIndex, const tString& name, bool useCache) {
  Close();
  tFlashStore& store = GetFlashStore();
  tRef<tDevice> device = store.GetDevice(deviceIndex);
  if (device.IsEmpty()) return false;
  tString wanted = name;
  wanted.ToUpper();
  const bool plainName = !HasSeparator(name);

  // Ids first, under the store lock; names after, under the device lock
  // (the store lock is never held while the device lock is taken).
  std::vector<int32_t> ids;
  // The two vectors run in parallel. A file may vanish after the store lock is released; Open then
  // looks the id up again and fails.
  std::vector<int32_t> indexes;
  store.StoreLock.Enter();
  for (const tFlashStore::tFileRecord& record : store.Files) {
    if (record.DeviceIndex != deviceIndex || record.FileIndex < 0) continue;
    ids.push_back(record.FileId);
    indexes.push_back(record.FileIndex);
  }
  store.StoreLock.Leave();

  for (size_t i = 0; i < ids.size(); ++i) {
    tString path;
    DeviceLock.Enter();
    device->GetFileName(path, indexes[i]);
    DeviceLock.Leave();
    path.ToUpper();
    // Callers name files by their full path as the list reports it, or by
    // their plain name in the device's folder.
    if (path.Equals(wanted) || (plainName && LastPartOf(path).Equals(wanted))) return Open(ids[i], useCache);
  }
  return false;
}

bool tFileRead::FindFileIdByName(int32_t deviceIndex, const tString& name, int32_t* fileId) {
  tFileRead stream;
  const bool found = stream.OpenByName(deviceIndex, name, true);
  // A failed open leaves FileId at -1, so that is what the caller gets for an unknown name. The
  // local stream's destructor ends the read again.
  if (fileId) *fileId = stream.FileId;
  return found;
}

void tFileRead::OpenHandle(int32_t hostHandle) {
  Close();
  // The stream takes the handle over: Close will close it.
  HostHandle = hostHandle;
  BufferOffset = 0;
  FileSize = ClampSize(PosixSeek(hostHandle, 0, kSeekEnd, nullptr));
  // Finding the size left the handle at the end, and the first Refill reads from where it stands.
  PosixSeek(hostHandle, 0, kSeekStart, nullptr);
}

void tFileRead::Seek(int32_t offset) {
  // A target inside the current buffer only moves ReadPos, with no device or host access.
  if (Data != nullptr && static_cast<int64_t>(offset) - BufferOffset >= 0 &&
      static_cast<int64_t>(offset) - BufferOffset < Capacity) {
    ReadPos = offset - BufferOffset;
    return;
  }
  if (HostHandle < 0 && !Device.IsEmpty()) {
    if (!DeviceHoldsFile()) {
      Close();
    } else if (offset < FileSize) {
      tRef<uint8_t> buffer;
      int32_t length = 0;
      int32_t inBlock = 0;
      if (Device->Read(FileIndex, offset, nullptr, 0, buffer, length, UseCache != 0, &inBlock)) {
        // A cached read returns the whole block: offset 1300 gives inBlock 276, start 1024 and
        // ReadPos 276, so a short step back stays in the buffer. An uncached read starts at offset
        // itself.
        const int32_t start = UseCache != 0 ? offset - inBlock : offset;
        if (static_cast<int64_t>(start) + length > FileSize) length = FileSize - start;
        StreamBuffer = std::move(buffer);
        BufferOffset = start;
        SetBuffer(StreamBuffer.Get(), length);
        ReadPos = UseCache != 0 ? inBlock : 0;
        return;
      }
      Close();
    }
  } else if (HostHandle >= 0) {
    int32_t target = offset;
    // A host seek past the end lands on the last byte (5000 in a file of 1000 goes to 999), while
    // a device seek keeps the offset and gets zeros from Refill.
    if (target >= FileSize) target = FileSize > 0 ? FileSize - 1 : 0;
    int16_t error = 0;
    if (target >= 0 && PosixSeek(HostHandle, target, kSeekStart, &error) == target && error == 0) {
      if (!hostBuffer_.IsEmpty() || hostBuffer_.Create(kHostBufferSize)) {
        tRef<uint8_t> buffer = hostBuffer_;
        const int32_t got = PosixRead(HostHandle, buffer.Get(), kHostBufferSize);
        StreamBuffer = std::move(buffer);
        BufferOffset = target;
        SetBuffer(StreamBuffer.Get(), got > 0 ? got : 0);
        return;
      }
    }
    Close();
  }
  // Reached after a failure, with the source closed, or by a device seek at or past the end, with
  // the file still open.
  SetBuffer(nullptr, 0);
  BufferOffset = offset;
}

bool tFileRead::AtEnd() {
  if (HostHandle < 0 && !DeviceHoldsFile()) return true;
  // The end is reported only once the buffer reaches 512 bytes past FileSize, which leaves room
  // for reads that run into the zeros.
  return static_cast<int64_t>(BufferOffset) + Capacity >= static_cast<int64_t>(FileSize) + 512;
}

int32_t tFileRead::Close() {
  // This has to come first, as the check needs Device and FileId, which are cleared below.
  if (DeviceHoldsFile()) Device->LockedEndRead(FileIndex);
  SetBuffer(nullptr, 0);
  StreamBuffer.Clear();
  hostBuffer_.Clear();
  Device.Clear();
  FileId = -1;
  if (HostHandle < 0) return -1;
  const int32_t result = PosixClose(HostHandle);
  HostHandle = -1;
  return result;
}

bool tFileRead::CheckError() {
  // Bytes already buffered can still be read after the device has lost the file, so that is no
  // error until they are used up.
  const bool bufferServes = Data != nullptr && ReadPos >= 0 && ReadPos < Capacity;
  if (HostHandle < 0 && !DeviceHoldsFile() && !bufferServes) return true;
  // With FileSize 1000, positions up to 1511 pass and 1512 is an error.
  return static_cast<int64_t>(BufferOffset) + ReadPos >= static_cast<int64_t>(FileSize) + 512;
}

int32_t tFileRead::GetDeviceNumber() {
  if (HostHandle >= 0 || Device.IsEmpty()) return -1;
  return Device->DeviceNumber;
}

int64_t tFileRead::BytesLeft() const {
  const int64_t left = static_cast<int64_t>(FileSize) - GetPosition();
  return left > 0 ? left : 0;
}

int32_t tFileRead::GetDeviceKind() {
  if (Device.IsEmpty()) return -1;
  const auto* folder = dynamic_cast<const tPosixDevice*>(Device.Get());
  // Only folder devices know their kind here; any other device gives -1, as does a stream without
  // one.
  return folder != nullptr ? folder->GetKind() : -1;
}

bool AllocateFileRead(tRef<tFileRead>& handle, int32_t count) { return handle.Create(count); }
