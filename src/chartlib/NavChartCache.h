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
// The cache also owns every chart set opened from the cards: a chart set is
// up to seven component files sharing a folder and a base name. AddChart
// opens a set once, reads its indexes into a NavChartRecord that every data
// set shares, and registers it in the caller's data set under a chart index;
// later data sets attach to the loaded record and open only file slots.
// Components stay closed until a data set activates them; each data set
// keeps at most its open-file limit of active slots per kind and deactivates
// the one used longest ago.
//
// Opening failures are NavInternalError with kNavChartOpenSource, kind 6
// (lines below); reopening a file to activate it fails with kind 5. AddChart,
// CloseChart and ActivateComponents let none of them out: a failed component
// leaves its slot -1, and LastOpenFailure tells which line failed last.
//
// Thread ownership: the readers take no lock. One slot is read by one thread
// at a time, and never while the slot is being set up, deactivated or
// released; the host's claim on the chart library keeps it so. Slots never
// move once made, and the slot table grows without disturbing a reader of
// another slot. Everything else runs under the cache mutex.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavIndexPool.h"
#include "chartlib/NavPageCache.h"
#include "chartlib/port/NavFile.h"
#include "chartlib/port/NavMutex.h"

namespace Orvane {

class NavChartDataSet;
struct NavChartRecord;

inline constexpr int32_t kNavNoSuchCacheLine = 256;
inline constexpr int32_t kNavSeekFailureLine = 278;
inline constexpr int32_t kNavReadFailureLine = 285;
inline constexpr int32_t kNavPagedNoCacheLine = 333;
inline constexpr int32_t kNavPagedSeekFailureLine = 354;
inline constexpr int32_t kNavPagedReadFailureLine = 361;

inline constexpr const char* kNavChartOpenSource = "..\\NavInterface\\NavChart";
inline constexpr int32_t kNavOpenAFileLine = 1347;
inline constexpr int32_t kNavOpenAHeaderLine = 1356;
inline constexpr int32_t kNavOpenAWindowLine = 1367;
inline constexpr int32_t kNavOpenAIndexLine = 1417;
inline constexpr int32_t kNavOpenAModeLine = 1428;
inline constexpr int32_t kNavOpenBFileLine = 1505;
inline constexpr int32_t kNavOpenBHeaderLine = 1516;
inline constexpr int32_t kNavOpenBWindowLine = 1529;
inline constexpr int32_t kNavOpenBSummaryLine = 1584;
inline constexpr int32_t kNavOpenBModeLine = 1589;
inline constexpr int32_t kNavOpenCFileLine = 1654;
inline constexpr int32_t kNavOpenCIndexLine = 1664;
inline constexpr int32_t kNavOpenCEntryLine = 1668;
inline constexpr int32_t kNavOpenCReopenLine = 1676;
inline constexpr int32_t kNavOpenCSummaryLine = 1693;
inline constexpr int32_t kNavReopenByIdLine = 1942;
inline constexpr int32_t kNavReopenByPathLine = 1950;

// Component flag bits of AddChart, by kind; 0x10 belongs to no kind.
inline constexpr std::array<uint32_t, 7> kNavKindFlags = {0x01, 0x02, 0x04, 0x08, 0x20, 0x40, 0x80};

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
  // slot never owns the buffer. -1/-1: no window. The chart sets opened
  // here keep the bounds alone, and the window's bytes come through
  // cache 1.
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

// A path handed to AddChart, its backslashes turned into slashes: folder
// (up to and with the last "/"), base name (up to the last "."), type (after
// it; without a "." base name and type are both the rest).
struct NavPath {
  std::string Text;
  std::string Folder;
  std::string Base;
  std::string Type;
  int32_t FileId = -1;  // -1: opened by its path
  int32_t DeviceId = -1;

  static NavPath Of(const std::string& path, int32_t fileId = -1, int32_t deviceId = -1);
};

// The folder of opened chart sets: its set rank (0..4) and its records by
// base name.
struct NavChartFolder {
  int32_t Rank = 0;
  std::map<std::string, std::unique_ptr<NavChartRecord>> Records;
};

struct NavOpenFailure {
  int32_t Line = -1;
  int32_t Kind = -1;
};

class NavChartCache {
public:
  static constexpr int32_t kInitialSlots = 50;
  // The slot table grows in blocks that never move.
  static constexpr int32_t kSlotBlockShift = 6;
  static constexpr int32_t kSlotBlock = 1 << kSlotBlockShift;
  static constexpr int32_t kSlotBlocks = 256;
  static constexpr int32_t kMaxSlots = kSlotBlock * kSlotBlocks;

  // The one cache, made at the first call.
  static NavChartCache& Instance();

  NavChartCache();
  ~NavChartCache();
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

  // The bytes from position to the end of its page (or of the resident
  // window on channel 1) through the channel's source: their start, and in
  // count how many there are (at least one). Fails as ReadByte fails. A
  // reader may take bytes from them until the channel's cache reads another
  // page, so it keeps them only while nothing else reads that channel of
  // the slot.
  const uint8_t* BytesAt(int32_t slot, uint32_t position, int32_t channel, uint32_t& count) {
    NavFileSlot* s = SlotOrNull(slot);
    if (s != nullptr && static_cast<uint32_t>(channel) < static_cast<uint32_t>(kNavChannelCount)) {
      if (NavPageCache* cache = s->ChannelCaches[static_cast<size_t>(channel)])
        return cache->BytesAt(s->File.get(), position, count, kNavSeekFailureLine, kNavReadFailureLine);
    }
    return BytesAtSlow(slot, position, channel, count);
  }

  // The byte at position from the slot's resident window when it holds the
  // position, else through cache 1; position moves on by one.
  uint8_t ReadBytePaged(int32_t slot, uint32_t& position);
  // The bytes from position to the end of its page of cache 1 (or of the
  // resident window) as ReadBytePaged reads them: their start, and in count
  // how many there are (at least one). Fails as ReadBytePaged fails; the
  // bytes stay valid until cache 1 reads another page.
  const uint8_t* PagedBytesAt(int32_t slot, uint32_t position, uint32_t& count) {
    NavFileSlot* s = SlotOrNull(slot);
    if (s != nullptr && s->WindowBuffer == nullptr) {
      if (NavPageCache* cache = s->Caches[0].get())
        return cache->BytesAt(s->File.get(), position, count, kNavPagedSeekFailureLine,
                              kNavPagedReadFailureLine);
    }
    return PagedBytesAtSlow(slot, position, count);
  }

  // Opens the chart set at path for the data set: flags select the
  // component kinds (kNavKindFlags), rank (0..4) groups the listings of a
  // folder the first time it is seen. The chart index, or -1. Throws
  // nothing.
  int32_t AddChart(NavChartDataSet& dataSet, const std::string& path, int32_t fileId, int32_t deviceId,
                   uint32_t flags, int32_t rank);
  // Releases the chart's slots in the data set and forgets the set once no
  // data set holds it. True when a slot was released. Throws nothing.
  bool CloseChart(NavChartDataSet& dataSet, int32_t chartIndex);
  // Makes the chart's selected components readable in the data set. False
  // when one of them could not be reopened (it stays inactive, and its
  // readers fail). Throws nothing.
  bool ActivateComponents(NavChartDataSet& dataSet, int32_t chartIndex, uint32_t flags);

  int32_t GetSlotChart(int32_t slot);
  int32_t GetComponentSlot(NavChartDataSet& dataSet, int32_t chartIndex, int32_t kind);
  int32_t GetComponentFileId(NavChartDataSet& dataSet, int32_t chartIndex, int32_t kind);
  int32_t GetComponentDeviceId(NavChartDataSet& dataSet, int32_t chartIndex, int32_t kind);
  std::string GetComponentPath(NavChartDataSet& dataSet, int32_t chartIndex, int32_t kind);
  bool DisableCell(NavChartDataSet& dataSet, int32_t chartIndex, int32_t kind, int32_t cellNumber);
  // The line and kind of the last failure AddChart, CloseChart or
  // ActivateComponents caught.
  NavOpenFailure LastOpenFailure();
  // The record of a chart set, null when it is not open.
  NavChartRecord* FindRecord(const std::string& path);

  // The steps AddChart runs (under the cache mutex; the opening steps throw
  // their lines).
  int32_t OpenComponentA(NavChartDataSet& dataSet, const std::string& path, const NavPath& set, int32_t kind,
                         int32_t chartIndex, NavChartRecord& record);
  int32_t OpenComponentB(NavChartDataSet& dataSet, const NavPath& set, int32_t kind, int32_t chartIndex,
                         NavChartRecord& record);
  int32_t OpenComponentC(NavChartDataSet& dataSet, const std::string& path, const NavPath& set,
                         int32_t chartIndex, NavChartRecord& record);
  // A slot over the file, closed again; -1 when it does not open.
  int32_t OpenFile(const std::string& path, int32_t chartIndex, int32_t fileId, int32_t deviceId);
  // Activates the slot as a component of the kind in the data set.
  void SetupPageCache(NavChartDataSet& dataSet, int32_t slot, int32_t kind);
  void DeactivateSlot(NavChartDataSet& dataSet, int32_t slot);
  void ReleaseSlot(NavChartDataSet& dataSet, int32_t slot);
  void ForgetChartSet(const std::string& folder, const std::string& base);
  static int32_t ReadSetClass(const NavPath& set);

  // The slot bookkeeping (cache mutex).
  NavMutex& Mutex() { return mutex_; }
  // A free slot number, the table grown by one when the pool hands out a
  // new number; -1 when the table is full.
  int32_t AcquireSlot();
  // Empties the slot (caches, file, window, numbers) and frees its number.
  void ReleaseSlot(int32_t slot);
  // The slot, or null outside the table.
  NavFileSlot* SlotOrNull(int32_t slot) {
    if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(slotCount_.load(std::memory_order_acquire)))
      return nullptr;
    return &blocks_[static_cast<size_t>(slot >> kSlotBlockShift)].load(
        std::memory_order_relaxed)[static_cast<size_t>(slot & (kSlotBlock - 1))];
  }
  int32_t SlotCount() const { return slotCount_.load(std::memory_order_acquire); }

  // Tests that share a process: back to the cache as made, every slot
  // emptied, no chart set or folder known, the first slots only. Only while
  // no reader holds a slot.
  void ResetForTest();

private:
  uint8_t ReadByteSlow(int32_t slot, uint32_t& position, int32_t channel);
  const uint8_t* BytesAtSlow(int32_t slot, uint32_t position, int32_t channel, uint32_t& count);
  const uint8_t* PagedBytesAtSlow(int32_t slot, uint32_t position, uint32_t& count);
  bool GrowSlots(int32_t count);
  int32_t OpenSetComponents(NavChartDataSet& dataSet, const NavPath& set, uint32_t flags,
                            NavChartRecord& record);
  int32_t OpenNewSet(NavChartDataSet& dataSet, const NavPath& set, uint32_t flags, NavChartRecord& record);
  void NoteFailure(int32_t line, int32_t kind);

  NavMutex mutex_;
  // Slots in blocks of kSlotBlock, each at a fixed address: a reader finds
  // its slot while another thread adds a block.
  std::array<std::atomic<NavFileSlot*>, kSlotBlocks> blocks_ = {};
  std::atomic<int32_t> slotCount_{0};
  NavIndexPool slotPool_;
  std::map<std::string, NavChartFolder> folders_;
  NavIndexPool chartPool_;
  NavOpenFailure lastFailure_;
};

}  // namespace Orvane
