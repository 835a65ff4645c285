#pragma once
// The process-wide owner of the open chart files: its file slots, each with
// its file, up to four page caches and an optional resident window of the
// file in memory, and the two byte readers on which the chart core builds
// its record streams.
//
// A reader's channel chooses where its bytes come from:
//
//   channel  0        1                 2        3        4        5        6
//   source   cache 1  resident window   cache 2  cache 3  cache 4  cache 2  cache 1
//
// and a slot's component kind which caches it has (kNavCacheLayouts).
//
// Failures are NavInternalError with the readers' source text
// (NavPageCache.h) and kind 5:
//   ReadByte:       no such cache 256, seek 278, read 285;
//   ReadBytePaged:  no cache 1 333, seek 354, read 361.
// A read past the end of the file is a read failure, as is a position outside
// the resident window on channel 1.
//
// Thread ownership: the readers take no lock. One slot is read by one thread
// at a time, and never while the slot is being set up, deactivated or
// released; the host's claim on the chart library keeps it so. The slot
// bookkeeping runs under the cache mutex.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "chartlib/NavIndexPool.h"
#include "chartlib/NavPageCache.h"
#include "chartlib/port/NavFile.h"
#include "chartlib/port/NavMutex.h"

namespace Orvane {

inline constexpr int32_t kNavNoSuchCacheLine = 256;
inline constexpr int32_t kNavSeekFailureLine = 278;
inline constexpr int32_t kNavReadFailureLine = 285;
inline constexpr int32_t kNavPagedNoCacheLine = 333;
inline constexpr int32_t kNavPagedSeekFailureLine = 354;
inline constexpr int32_t kNavPagedReadFailureLine = 361;

inline constexpr int32_t kNavChannelCount = 7;
inline constexpr int32_t kNavWindowChannel = 1;
// The cache (1..4) each channel reads; 0 for the window.
inline constexpr std::array<int32_t, kNavChannelCount> kNavChannelCache = {1, 0, 2, 3, 4, 2, 1};

// The page caches of a component kind (0..6): {page count, page size} of
// caches 1 to 4, {0, 0} where the kind has none.
struct NavCacheShape {
  uint32_t PageCount;
  uint32_t PageSize;
};
inline constexpr int32_t kNavComponentKinds = 7;
inline constexpr std::array<std::array<NavCacheShape, 4>, kNavComponentKinds> kNavCacheLayouts = {{
    {{{8, 2048}, {2, 4096}, {2, 4096}, {64, 4096}}},  // 0: cells
    {{{8, 2048}, {2, 4096}, {2, 4096}, {0, 0}}},      // 1
    {{{8, 2048}, {2, 4096}, {2, 4096}, {0, 0}}},      // 2
    {{{16, 8192}, {0, 0}, {0, 0}, {0, 0}}},           // 3: stations
    {{{16, 8192}, {0, 0}, {0, 0}, {0, 0}}},           // 4
    {{{16, 8192}, {0, 0}, {0, 0}, {0, 0}}},           // 5
    {{{8, 2048}, {0, 0}, {0, 0}, {0, 0}}},            // 6
}};

// One open component file.
struct NavFileSlot {
  std::unique_ptr<NavFile> File;
  std::array<std::unique_ptr<NavPageCache>, 4> Caches;  // caches 1 to 4
  int32_t CacheCount = 0;
  // The cache each channel reads (null for the window channel and where
  // the kind has no such cache); kept by CreateCaches and DeleteCaches.
  std::array<NavPageCache*, kNavChannelCount> ChannelCaches = {};
  // The resident window: the file's bytes WindowFirst..WindowLast, held in
  // WindowBuffer (WindowSize bytes) while its owner keeps it there; the
  // slot never owns the buffer. -1/-1: no window.
  int32_t WindowFirst = -1;
  int32_t WindowLast = -1;
  const uint8_t* WindowBuffer = nullptr;
  int32_t WindowSize = 0;
  int32_t Age = 0;
  int32_t ChartIndex = -1;
  int32_t FileId = -1;  // -1: opened by path
  int32_t DeviceId = -1;

  // The caches of the component kind (those held before are dropped); the
  // layout table gives their shapes.
  void CreateCaches(int32_t kind);
  void DeleteCaches();
};

class NavChartCache {
public:
  static constexpr int32_t kInitialSlots = 50;

  // The one cache, made at the first call.
  static NavChartCache& Instance();

  NavChartCache();
  NavChartCache(const NavChartCache&) = delete;
  NavChartCache& operator=(const NavChartCache&) = delete;

  // The byte at position through the channel's source; position moves on
  // by one.
  uint8_t ReadByte(int32_t slot, uint32_t& position, int32_t channel) {
    NavFileSlot* s = SlotOrNull(slot);
    if (s != nullptr && static_cast<uint32_t>(channel) < static_cast<uint32_t>(kNavChannelCount)) {
      if (NavPageCache* cache = s->ChannelCaches[static_cast<size_t>(channel)]) {
        const uint8_t byte = cache->ByteAt(s->File.get(), position, kNavSeekFailureLine, kNavReadFailureLine);
        ++position;
        return byte;
      }
    }
    return ReadByteSlow(slot, position, channel);
  }

  // The byte at position from the slot's resident window when it holds the
  // position, else through cache 1; position moves on by one.
  uint8_t ReadBytePaged(int32_t slot, uint32_t& position);

  // The slot bookkeeping that the opening steps build on (cache mutex).
  NavMutex& Mutex() { return mutex_; }
  // A free slot number, the array grown by one when the pool hands out a
  // new number.
  int32_t AcquireSlot();
  // Empties the slot (caches, file, window, numbers) and frees its number.
  void ReleaseSlot(int32_t slot);
  // The slot, or null outside the array.
  NavFileSlot* SlotOrNull(int32_t slot) {
    return static_cast<uint32_t>(slot) < slots_.size() ? slots_[static_cast<size_t>(slot)].get() : nullptr;
  }
  int32_t SlotCount() const { return static_cast<int32_t>(slots_.size()); }

private:
  uint8_t ReadByteSlow(int32_t slot, uint32_t& position, int32_t channel);

  NavMutex mutex_;
  // Each slot at a fixed address, so a reader's slot stays put while the
  // array grows.
  std::vector<std::unique_ptr<NavFileSlot>> slots_;
  NavIndexPool slotPool_;
};

}  // namespace Orvane
