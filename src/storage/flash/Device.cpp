/*
 * Carries out the device operations that are the same for every device: the locked path between
 * callers and the virtual unit calls. A read rounds its offset down to a unit, gets that unit from
 * the shared block cache or straight from the device, and hands out the part from the offset on. A
 * write empties the cache slots first and then sends whole units. Both hold the flash device lock
 * from start to end, because the unit buffer, the cache table and the note of the last cached read
 * are shared under it.
 */
#include "storage/flash/Device.h"

#include <cstring>

#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "storage/flash/Cache.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/FlashStore.h"

const tDeviceKindEntry kDeviceKindTable[4] = {
    {kDeviceKindDemoFiles, "Demo file directory", &GetSimulatorFileDirectory, false},
    {kDeviceKindTembraMaps, "Tembra map directory", &GetTembraMapDirectory, false},
    {kDeviceKindOrvaneMaps, "Orvane map directory", &GetOrvaneMapDirectory, false},
    {kDeviceKindCard, "Card slot 0", &GetCard0Directory, true},
};

bool IsCardDeviceKind(int32_t unused, int32_t kind) { return kind == kDeviceKindCard; }

namespace {

// ReadBlock takes a plain function pointer, so this and the next function lead back to the virtual
// call on the device they are given.
const uint8_t* ReadUnitOfDevice(int32_t fileIndex, int32_t offset, tDevice* device) {
  return device->ReadUnit(fileIndex, offset);
}

const uint8_t* ReadAheadOfDevice(int32_t fileIndex, int32_t offset, tDevice* device) {
  return device->ReadAhead(fileIndex, offset);
}

// Holds the flash device lock for a scope.
}  // namespace

tDevice::tDevice(int16_t instance, int16_t deviceNumber) : Instance(instance), DeviceNumber(deviceNumber) {}

tDevice::~tDevice() = default;

tFlashDeviceInfo& tDevice::FillDeviceDetails(tFlashDeviceInfo& info) {
  // Only the flag is cleared here; the other fields keep whatever the caller had in them.
  info.DetailsPresent = 0;
  return info;
}

bool tDevice::Read(int32_t fileIndex, int32_t offset, const uint8_t* prefix, int32_t prefixLength,
                   tRef<uint8_t>& outBuffer, int32_t& outLength, bool useCache, int32_t* offsetInBlock) {
  tLockScope lock(DeviceLock);
  const int32_t unit = useCache ? tCache::kBlockSize : UnitSize;
  if (offset < 0 || unit <= 0 || prefixLength < 0) return false;
  // With the cache, offset 1300 gives aligned 1024, off 276 and rest 236: the caller gets 236
  // bytes and must ask again at 1536 for more.
  const int32_t aligned = offset / unit * unit;

  tRef<uint8_t> block;
  const uint8_t* source = nullptr;
  bool ok = false;
  if (useCache) {
    // A read that goes on where the file's last one ended reads ahead: a
    // stream through the file then finds its next blocks in the cache.
    const bool sequential = fileIndex == lastCachedFile_ && aligned == lastCachedEnd_;
    // The note is made before the read and stands even if the read fails. It holds the block's
    // end, so asking for the same block again does not count as going on.
    lastCachedFile_ = fileIndex;
    lastCachedEnd_ = aligned + unit;
    const int32_t ahead = ReadAheadSize();
    if (sequential && ahead > tCache::kBlockSize && ahead % tCache::kBlockSize == 0)
      block = FlashCache().ReadBlock(DeviceNumber, aligned, ahead, &ReadAheadOfDevice, fileIndex, this, &ok);
    else
      block =
          FlashCache().ReadBlock(DeviceNumber, aligned, UnitSize, &ReadUnitOfDevice, fileIndex, this, &ok);
    source = block.Get();
    // After a failed device read ReadBlock still returns a block, filled with zeros, so the
    // pointer alone proves nothing and its ok flag has to be kept.
    ok = ok && source != nullptr;
  } else {
    source = ReadUnit(fileIndex, aligned);
    ok = source != nullptr;
  }
  if (!ok) return false;

  const int32_t off = offset - aligned;
  const int32_t rest = unit - off;
  if (prefixLength > 0) {
    // Prefix and new bytes go into a fresh buffer, since the cached block is shared and must not
    // be changed.
    tRef<uint8_t> joined;
    if (!joined.Create(prefixLength + rest)) return false;
    if (prefix != nullptr) std::memcpy(joined.Get(), prefix, static_cast<size_t>(prefixLength));
    std::memcpy(joined.Get() + prefixLength, source + off, static_cast<size_t>(rest));
    outBuffer = std::move(joined);
    outLength = prefixLength + rest;
  } else if (useCache && offsetInBlock != nullptr) {
    outBuffer = std::move(block);
    *offsetInBlock = off;
    outLength = unit;
  } else if (off > 0 || !useCache) {
    // An uncached source points into memory that the device's next read overwrites, so it has to
    // be copied before the lock is released. A cached block is copied here only because the result
    // must begin at offset, not at the block's start.
    tRef<uint8_t> copy;
    if (!copy.Create(rest)) return false;
    std::memcpy(copy.Get(), source + off, static_cast<size_t>(rest));
    outBuffer = std::move(copy);
    outLength = rest;
  } else {
    outBuffer = std::move(block);
    outLength = unit;
  }
  return true;
}

void tDevice::Write(int32_t fileIndex, int32_t offset, const uint8_t* data, int32_t length) {
  tLockScope lock(DeviceLock);
  if (offset < 0 || length <= 0 || data == nullptr) return;
  // The sum is formed in 64 bits, so a range that ends near the top of int32_t cannot wrap and end
  // the loop early.
  for (int64_t d = offset; d < static_cast<int64_t>(offset) + length; d += tCache::kBlockSize) {
    FlashCache().EmptySlot(DeviceNumber, static_cast<int32_t>(d), fileIndex);
  }
  const int32_t unit = UnitSize;
  if (unit <= 0) return;
  while (length > 0) {
    if (length >= unit) {
      WriteUnit(fileIndex, offset, data);
    } else {
      // A unit is always written whole: the caller's tail is padded with
      // zeros rather than read past its end.
      tRef<uint8_t> padded;
      if (!padded.Create(unit)) return;
      std::memcpy(padded.Get(), data, static_cast<size_t>(length));
      WriteUnit(fileIndex, offset, padded.Get());
    }
    offset += unit;
    data += unit;
    length -= unit;
  }
}

int32_t tDevice::LockedGetFileSize(int32_t fileIndex) {
  // The lock covers this one call only. In all the locked forms the answer can be out of date once
  // it is returned, so two calls in a row are not one atomic step.
  tLockScope lock(DeviceLock);
  return GetFileSize(fileIndex);
}

bool tDevice::LockedIsFileTagValid(int32_t fileIndex, int32_t tag) {
  tLockScope lock(DeviceLock);
  return IsFileTagValid(fileIndex, tag);
}

bool tDevice::LockedCanOpenForRead(int32_t fileIndex) {
  tLockScope lock(DeviceLock);
  return CanOpenForRead(fileIndex);
}

void tDevice::LockedEndRead(int32_t fileIndex) {
  tLockScope lock(DeviceLock);
  EndRead(fileIndex);
}

bool tDevice::LockedCanAppend(int32_t fileIndex) {
  tLockScope lock(DeviceLock);
  return CanAppend(fileIndex);
}

void tDevice::LockedCloseFile(int32_t fileIndex, int32_t finalSize) {
  tLockScope lock(DeviceLock);
  CloseFile(fileIndex, finalSize);
}

int32_t tDevice::LockedGetWriteBlockSize() {
  tLockScope lock(DeviceLock);
  return GetWriteBlockSize();
}

int32_t tDevice::LockedGetFileTag(int32_t fileIndex) {
  tLockScope lock(DeviceLock);
  return GetFileTag(fileIndex);
}

bool tDevice::LockedIsWriteAccepted(int32_t fileIndex) {
  tLockScope lock(DeviceLock);
  return IsWriteAccepted(fileIndex);
}
