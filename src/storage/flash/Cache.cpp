/*
 * Caches fixed-size blocks of device data in a table of slots, each holding a few entries with the
 * latest used in front. On a miss, ReadBlock reserves the front entry under the kernel lock, reads
 * the device outside that lock scope, then takes the lock again to fill the entry or give it up.
 * Meanwhile pins keep FreeSomeMemory, which evicts blocks or shrinks the table when memory runs
 * short, away from the slots in use. GetBlock and SetBlock serve blocks without reading the
 * device. Until Initialize has made a table, ReadBlock still works but keeps nothing. The kernel
 * lock must allow nesting, as FreeSomeMemory calls Initialize while holding it.
 */
#include "storage/flash/Cache.h"

#include <cstring>
#include <utility>

#include "kernel/Arena.h"
#include "kernel/KernelLock.h"
#include "kernel/Trace.h"

tRef<tCache::tSlot> tCache::xSlots;
int32_t CacheHits = 0;
int32_t CacheMisses = 0;

namespace {

bool CacheFreeSomeMemoryHook(void*) { return FlashCache().FreeSomeMemory(); }

// Moves entry i of a slot to the front, the entries before it back by one.
void MoveToFront(tCache::tSlot& slot, int32_t i) {
  if (i <= 0) return;
  tCache::tEntry hit = std::move(slot.Entries[i]);
  for (int32_t j = i; j > 0; --j) slot.Entries[j] = std::move(slot.Entries[j - 1]);
  slot.Entries[0] = std::move(hit);
}

// Shifts every entry back by one place (the last drops out) and empties the
// front position; the count grows unless the slot was full.
void ReserveFront(tCache::tSlot& slot) {
  for (int32_t j = tCache::kEntriesPerSlot - 1; j > 0; --j) slot.Entries[j] = std::move(slot.Entries[j - 1]);
  slot.Entries[0].Data.Clear();
  // Real block numbers are not negative, so no lookup can hit the reserved entry while its data is
  // still being read.
  slot.Entries[0].BlockNumber = -1;
  slot.Entries[0].Owner = -1;
  if (slot.Count < tCache::kEntriesPerSlot) ++slot.Count;
}

// Gives the reserved front position up again.
void UnreserveFront(tCache::tSlot& slot) {
  // An entry pushed out of a full slot by ReserveFront does not come back; the slot simply ends up
  // one entry shorter.
  for (int32_t j = 0; j + 1 < tCache::kEntriesPerSlot; ++j) slot.Entries[j] = std::move(slot.Entries[j + 1]);
  slot.Entries[tCache::kEntriesPerSlot - 1].Data.Clear();
  if (slot.Count > 0) --slot.Count;
}

int32_t FindEntry(const tCache::tSlot& slot, int32_t owner, int32_t blockNumber) {
  // Count alone decides which entries are valid. Entries past it can still carry old numbers,
  // because FreeSomeMemory clears only their data.
  for (int32_t i = 0; i < slot.Count; ++i) {
    if (slot.Entries[i].BlockNumber == blockNumber && slot.Entries[i].Owner == owner) return i;
  }
  return -1;
}

}  // namespace

// Keys of different devices stay apart only while the file indices of one device span no more than
// 2 to the power kOwnerShift values.
int32_t tCache::OwnerOf(int32_t deviceNumber, int32_t fileIndex) {
  // Device numbers 0..3 keep the product inside 31 bits; the arithmetic is
  // unsigned so that no bit pattern is undefined.
  return static_cast<int32_t>((static_cast<uint32_t>(deviceNumber) << kOwnerShift) +
                              static_cast<uint32_t>(fileIndex));
}

int32_t tCache::SlotOf(int32_t blockNumber) const {
  // The mask equals a remainder only because the slot count is a power of two: with 64 slots,
  // block 130 goes to slot 130 & 63 = 2. The answer changes when the table shrinks, so a slot
  // number must not be kept across a resize unless pinned.
  return static_cast<int32_t>(static_cast<uint32_t>(blockNumber) & static_cast<uint32_t>(SlotCount() - 1));
}

void tCache::Initialize() {
  // The table is replaced under the kernel lock like every other change of
  // it, whoever calls.
  tKernelLockScope lock;
  DebugPrint("tCache::Initialize (%i)", static_cast<int>(SlotExponent));
  // The old table goes first, so its memory is available for the new one. If that cannot be made,
  // xSlots stays empty and the other methods treat the cache as absent.
  xSlots.Clear();
  tRef<tSlot> slots;
  if (slots.Create(SlotCount())) xSlots = std::move(slots);
}

void tCache::DropAll() {
  tKernelLockScope lock;
  Initialize();
}

// Starts evicting only once the arena is three quarters full, and stops when the allocation check
// is satisfied or nothing more can be released. The result can still be empty, so callers must
// check it.
tRef<uint8_t> AllocateCacheBlock() {
  tRef<uint8_t> block;
  const size_t capacity = GetArenaCapacity() != 0 ? GetArenaCapacity() : kArenaRegionSize;
  if (GetArenaUsage() >= capacity / 4 * 3) {
    const size_t request = tCache::kBlockSize + sizeof(tBlockHeader);
    EnterKernelLock();
    while (LockedCanAllocate(request) >= tCache::kWastefulRemainder) {
      LeaveKernelLock();
      const bool released = FlashCache().FreeSomeMemory();
      EnterKernelLock();
      if (!released) break;
    }
    LeaveKernelLock();
  }
  block.Create(tCache::kBlockSize);
  return block;
}

// The offset must be a multiple of kBlockSize, since the block is filed under offset / kBlockSize.
// There is one pair of pins, so only one call may be in progress at a time. A failed read returns
// a zeroed block, a lack of memory an empty one, both with ok false.
tRef<uint8_t> tCache::ReadBlock(int32_t deviceNumber, int32_t offset, int32_t readUnit,
                                tReadUnitFunction read, int32_t fileIndex, tDevice* device, bool* ok) {
  const int32_t blockNumber = offset / kBlockSize;
  const int32_t owner = OwnerOf(deviceNumber, fileIndex);
  bool good = true;
  tSlot* slots = nullptr;
  int32_t s = 0;
  {
    // The slot is taken and pinned in one step: until the pin is set,
    // another thread's FreeSomeMemory may still shrink the table.
    tKernelLockScope lock;
    s = SlotOf(blockNumber);
    PinnedSlotA = static_cast<int16_t>(s);
    slots = xSlots.Get();
    if (slots != nullptr) {
      tSlot& slot = slots[s];
      const int32_t i = FindEntry(slot, owner, blockNumber);
      if (i >= 0) {
        ++CacheHits;
        MoveToFront(slot, i);
        PinnedSlotA = -1;
        if (ok) *ok = true;
        return slot.Entries[0].Data;
      }
      ReserveFront(slot);
    }
    ++CacheMisses;
  }

  // This may evict blocks, but the pin spares the reserved slot and stops FreeSomeMemory from
  // shrinking the table, so slots remains usable.
  tRef<uint8_t> result = AllocateCacheBlock();
  uint8_t* bytes = result.Get();
  if (readUnit <= kBlockSize && readUnit > 0) {
    // Several device units make one block; after the first failure the rest
    // is zero.
    for (int32_t filled = 0; filled < kBlockSize; filled += readUnit) {
      const uint8_t* unit = good ? read(fileIndex, offset + filled, device) : nullptr;
      if (unit == nullptr) good = false;
      if (bytes == nullptr) continue;
      // Trims the last unit when the unit size does not divide the block size.
      const int32_t n = readUnit < kBlockSize - filled ? readUnit : kBlockSize - filled;
      if (unit != nullptr)
        std::memcpy(bytes + filled, unit, static_cast<size_t>(n));
      else
        std::memset(bytes + filled, 0, static_cast<size_t>(n));
    }
  } else if (readUnit > kBlockSize) {
    // One device unit holds several blocks: the requested one goes to the
    // reserved front of its slot, every other block of the unit to its own.
    const int32_t unitStart = offset / readUnit * readUnit;
    const uint8_t* unit = read(fileIndex, unitStart, device);
    good = unit != nullptr;
    if (bytes != nullptr) {
      if (good)
        std::memcpy(bytes, unit + (offset - unitStart), kBlockSize);
      else
        std::memset(bytes, 0, kBlockSize);
    }
    if (good && slots != nullptr) {
      for (int32_t subBlock = 0; subBlock + kBlockSize <= readUnit; subBlock += kBlockSize) {
        const int32_t subBlockNumber = (unitStart + subBlock) / kBlockSize;
        if (subBlockNumber == blockNumber) continue;
        tRef<uint8_t> copy = AllocateCacheBlock();
        // The extra blocks are a bonus, so running out of memory for one does not fail the read.
        if (copy.IsEmpty()) continue;
        std::memcpy(copy.Get(), unit + subBlock, kBlockSize);
        StoreSubBlock(slots, owner, subBlockNumber, copy);
      }
    }
  } else {
    good = false;
    if (bytes != nullptr) std::memset(bytes, 0, kBlockSize);
  }
  // Without memory there is nothing to cache or return, so even a successful device read counts as
  // failed and the reservation is given up.
  if (bytes == nullptr) good = false;

  {
    tKernelLockScope lock;
    if (slots != nullptr) {
      tSlot& slot = slots[s];
      if (good) {
        // The entry gets its number and owner only together with good data, so a failed read can
        // never be found later.
        slot.Entries[0].BlockNumber = blockNumber;
        slot.Entries[0].Owner = owner;
        slot.Entries[0].Data = result;
      } else {
        UnreserveFront(slot);
      }
    }
    // Released under the same lock as the last use of slots; from here on the table may shrink.
    PinnedSlotA = -1;
    PinnedSlotB = -1;
  }
  if (ok) *ok = good;
  return result;
}

// Relies on the pin set by ReadBlock to keep slots alive, and leaves its own pin for ReadBlock to
// clear.
void tCache::StoreSubBlock(tSlot* slots, int32_t owner, int32_t blockNumber, tRef<uint8_t>& block) {
  tKernelLockScope lock;
  const int32_t t = SlotOf(blockNumber);
  PinnedSlotB = static_cast<int16_t>(t);
  tSlot& slot = slots[t];
  if (FindEntry(slot, owner, blockNumber) >= 0) return;
  // Extra blocks go to the back, behind those asked for directly; in a full slot they replace the
  // last entry.
  const int32_t at = slot.Count < kEntriesPerSlot ? slot.Count++ : kEntriesPerSlot - 1;
  slot.Entries[at].BlockNumber = blockNumber;
  slot.Entries[at].Owner = owner;
  slot.Entries[at].Data = std::move(block);
}

// Empties the whole slot the offset maps to, including blocks of other files that share it; those
// are simply read again when needed.
void tCache::EmptySlot(int32_t deviceNumber, int32_t offset, int32_t fileIndex) {
  tKernelLockScope lock;
  tSlot* slots = xSlots.Get();
  if (slots == nullptr) return;
  tSlot& slot = slots[SlotOf(offset / kBlockSize)];
  for (tEntry& entry : slot.Entries) entry.Data.Clear();
  slot.Count = 0;
}

// Visits every slot, as a file's blocks are spread by block number. Kept entries close up in
// order: dropping A from A, B, A, C leaves B, C and resets the last two places.
void tCache::DropFile(int32_t deviceNumber, int32_t fileIndex) {
  tKernelLockScope lock;
  tSlot* slots = xSlots.Get();
  if (slots == nullptr) return;
  const int32_t owner = OwnerOf(deviceNumber, fileIndex);
  for (int32_t s = 0; s < SlotCount(); ++s) {
    tSlot& slot = slots[s];
    int32_t kept = 0;
    for (int32_t i = 0; i < slot.Count; ++i) {
      if (slot.Entries[i].Owner == owner) continue;
      if (kept != i) slot.Entries[kept] = std::move(slot.Entries[i]);
      ++kept;
    }
    for (int32_t i = kept; i < slot.Count; ++i) slot.Entries[i] = tEntry{};
    slot.Count = kept;
  }
}

// Releases at most one block per call, the last entry of the next usable slot, and the cursor
// spreads the loss over the table. Callers repeat until it returns false.
bool tCache::FreeSomeMemory() {
  tKernelLockScope lock;
  tSlot* slots = xSlots.Get();
  if (slots == nullptr) return false;
  bool released = false;
  const int32_t count = SlotCount();
  for (int32_t visited = 0; visited < count && !released; ++visited) {
    const int32_t s = Cursor;
    Cursor = (Cursor + 1) & (count - 1);
    if (s == PinnedSlotA || s == PinnedSlotB) continue;
    tSlot& slot = slots[s];
    if (slot.Count == 0) continue;
    slot.Entries[--slot.Count].Data.Clear();
    released = true;
  }
  if (released) return true;
  // A set pin means ReadBlock still holds a pointer into the table and a slot number computed from
  // its size, so the table must not be replaced.
  if (PinnedSlotA != -1 || SlotExponent <= kMinimumExponent) return false;
  // Nothing cached is left to give: a smaller table frees the larger one.
  do {
    --SlotExponent;
    // Each try halves the table; if even the smaller one cannot be made, the next size down is
    // tried until the minimum.
    Initialize();
  } while (xSlots.IsEmpty() && SlotExponent > kMinimumExponent);
  // The old position may lie beyond the end of the smaller table.
  Cursor = 0;
  return true;
}

// Never reads the device: a block that is not cached under kRawFileIndex gives an empty result.
tRef<uint8_t> tCache::GetBlock(int32_t deviceNumber, int32_t blockNumber) {
  tKernelLockScope lock;
  tSlot* slots = xSlots.Get();
  if (slots == nullptr) {
    DebugPrint("xSlots==X_NULL in GetBlock");
    return {};
  }
  tSlot& slot = slots[SlotOf(blockNumber)];
  const int32_t i = FindEntry(slot, OwnerOf(deviceNumber, kRawFileIndex), blockNumber);
  if (i < 0) return {};
  MoveToFront(slot, i);
  return slot.Entries[0].Data;
}

void tCache::SetBlock(int32_t deviceNumber, int32_t blockNumber, int32_t length, const uint8_t* bytes) {
  bool noTable;
  {
    tKernelLockScope lock;
    noTable = xSlots.IsEmpty();
  }
  if (noTable) {
    DebugPrint("xSlots==X_NULL in SetBlock");
    return;
  }
  tRef<uint8_t> block = AllocateCacheBlock();
  if (block.IsEmpty()) return;
  const int32_t n = length < 0 ? 0 : (length > kBlockSize ? kBlockSize : length);
  if (n > 0 && bytes != nullptr) std::memcpy(block.Get(), bytes, static_cast<size_t>(n));
  // A short block is padded with zeros, so 100 bytes given leave the rest of the block zero.
  if (n < kBlockSize) std::memset(block.Get() + n, 0, static_cast<size_t>(kBlockSize - n));

  tKernelLockScope lock;
  // Fetched again, and the slot computed only now, because AllocateCacheBlock may have shrunk or
  // lost the table since the first check.
  tSlot* slots = xSlots.Get();
  if (slots == nullptr) return;
  tSlot& slot = slots[SlotOf(blockNumber)];
  const int32_t owner = OwnerOf(deviceNumber, kRawFileIndex);
  const int32_t i = FindEntry(slot, owner, blockNumber);
  if (i >= 0) {
    MoveToFront(slot, i);
  } else {
    ReserveFront(slot);
    slot.Entries[0].BlockNumber = blockNumber;
    slot.Entries[0].Owner = owner;
  }
  slot.Entries[0].Data = std::move(block);
}

// Lets the arena ask the cache for memory on behalf of other allocations, beyond the check in
// AllocateCacheBlock.
void RegisterCacheWithArena() { AddMemoryReleaseHandler(&CacheFreeSomeMemoryHook, nullptr); }
