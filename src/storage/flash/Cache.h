#pragma once
// The block cache: recently read 512-byte blocks of every device's files, in
// one hash table of small most-recently-used lists shared by all devices.
// It is also the arena's reserve: when an allocation fails the arena calls
// FreeSomeMemory, which gives blocks back one at a time, least recently used
// first, round-robin over the slots, and shrinks the table as a last resort.
//
// Thread ownership: ReadBlock, EmptySlot and the raw-block operations run
// under the flash device lock, so at most one thread changes the table
// through them. FreeSomeMemory comes from whatever thread allocates, without
// the device lock: every change of the table is made under the kernel lock,
// and the two pins keep FreeSomeMemory away from the slots a read is filling
// while that read waits for the device.

#include <cstdint>

#include "kernel/Ref.h"

class tDevice;

// Reads read-unit bytes of a file at offset; null when the read failed.
using tReadUnitFunction = const uint8_t* (*)(int32_t fileIndex, int32_t offset, tDevice* device);

class tCache {
public:
  static constexpr int32_t kBlockSize = 512;
  static constexpr int32_t kEntriesPerSlot = 4;
  static constexpr int32_t kInitialExponent = 11;
  static constexpr int32_t kMinimumExponent = 3;
  // A new block should rather fill the gap of a released one than cut a new
  // chunk out of a larger free one: this much left over counts as waste.
  static constexpr int64_t kWastefulRemainder = 100;
  static constexpr int32_t kOwnerShift = 29;
  // The file index of raw device blocks (GetBlock, SetBlock): all 29 bits set.
  static constexpr int32_t kRawFileIndex = (1 << kOwnerShift) - 1;

  struct tEntry {
    int32_t BlockNumber = 0;  // byte offset in the file / 512
    int32_t Owner = 0;        // device number x 2^29 + file index
    tRef<uint8_t> Data;       // 512 bytes
  };
  struct tSlot {
    tEntry Entries[kEntriesPerSlot];  // the first is the most recently used
    int32_t Count = 0;
  };

  // Drops every cached block and allocates an empty table of 2^SlotExponent
  // slots (xSlots stays empty when the arena cannot give it).
  void Initialize();
  // Initialize under the kernel lock.
  void DropAll();

  // The block that holds offset (a multiple of 512) of a file: from the
  // table, or read through read and cached. ok := false when the device read
  // failed; the block is then zero-filled and not cached.
  tRef<uint8_t> ReadBlock(int32_t deviceNumber, int32_t offset, int32_t readUnit, tReadUnitFunction read,
                          int32_t fileIndex, tDevice* device, bool* ok);
  // Empties the slot of the block at offset, whoever owns its entries.
  void EmptySlot(int32_t deviceNumber, int32_t offset, int32_t fileIndex);
  // Drops every cached block of one file (device lock held: no read of it is
  // under way), the other files' blocks kept in their order.
  void DropFile(int32_t deviceNumber, int32_t fileIndex);
  // Releases at least one cached block, or shrinks the table; false when
  // nothing could be given back.
  bool FreeSomeMemory();

  // Raw device blocks, keyed with kRawFileIndex.
  tRef<uint8_t> GetBlock(int32_t deviceNumber, int32_t blockNumber);
  void SetBlock(int32_t deviceNumber, int32_t blockNumber, int32_t length, const uint8_t* bytes);

  int32_t SlotCount() const { return 1 << SlotExponent; }

  int32_t BlockSize = kBlockSize;
  int32_t SlotExponent = kInitialExponent;
  int32_t Cursor = 0;
  int16_t PinnedSlotA = -1;
  int16_t PinnedSlotB = -1;

  // The table, shared by the whole program.
  static tRef<tSlot> xSlots;

private:
  static int32_t OwnerOf(int32_t deviceNumber, int32_t fileIndex);
  int32_t SlotOf(int32_t blockNumber) const;
  // Puts a subBlock of a multi-block unit into its own slot unless it is there.
  void StoreSubBlock(tSlot* slots, int32_t owner, int32_t blockNumber, tRef<uint8_t>& block);
};

// Cache statistics; nothing in the firmware reads them.
extern int32_t CacheHits;
extern int32_t CacheMisses;

// The cache of the flash package, and its registration as the arena's
// out-of-memory hook (done once by the flash package's start).
tCache& FlashCache();
void RegisterCacheWithArena();

// A new 512-byte cache block. Under memory pressure (the arena three-quarters
// used) cached blocks are released first while the arena's best free chunk
// would be cut wastefully, so a new block reuses the gap of an old one.
tRef<uint8_t> AllocateCacheBlock();
