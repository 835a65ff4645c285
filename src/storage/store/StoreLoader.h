#pragma once
// Start-up loading and compaction of the store file.
//
// The scan walks the whole file, finds the free region and the oldest data
// from the pattern of erased bytes, and hands every valid record to a
// visitor in the order it was written (from the oldest data on), so that of
// two copies of one object the newest is loaded last. The compactor
// reclaims the oldest block once a quarter of the file is held by deleted
// records, copying its live records to the write position first.
//
// All run under the data-storage lock; the store lock is taken inside.

#include <cstdint>

// record points at the record's first byte in a copy of the file.
using tRecordVisitor = void (*)(int32_t offset, int32_t type, const uint8_t* record);
using tRelinkCallback = bool (*)(int32_t newOffset, int32_t type, int32_t oldOffset);

struct tScanStatistics {
  int32_t ValObjs = 0;
  int32_t FreeLength = 0;
  bool RanFreeDataStorage = false;
};

constexpr int32_t kEmergencyFreeBytes = 0x60000;

// Which record kinds a start-up erase removes, by mask bit.
struct tEraseSelection {
  int32_t Bit;
  int32_t Types[3];
};
constexpr tEraseSelection EraseSelections[] = {
    {0x01, {7, -1, -1}}, {0x02, {5, 6, 8}},  {0x04, {0, -1, -1}},  {0x08, {1, -1, -1}},
    {0x10, {2, -1, -1}}, {0x20, {3, 4, -1}}, {0x40, {10, -1, -1}},
};

void EraseSelected(int32_t mask);
tScanStatistics Scan(tRecordVisitor visitor);
void FreeDataStorage();
// True when there is nothing (more) to collect or no room to move; false
// after a block was reclaimed.
bool CollectGarbage(tRelinkCallback relink);

// The platform's keep-alive during long compactions (nothing on the PC).
void SetKeepAliveHook(void (*hook)());
void CallKeepAliveHook();

// The entry of the "Compaction" task: waits on the DataStorage event and
// compacts after each wake-up.
void CompactionTaskEntry(void* argument);
