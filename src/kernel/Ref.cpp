#include "kernel/Ref.h"

void ReleaseReference(const void* block, tDeleter deleter) {
  ReleaseCountedObject(block, const_cast<void*>(block), deleter);
}

void ReleaseCountedObject(const void* block, void* object, tDeleter deleter) {
  if (IsArenaPointer(block)) {
    tBlockHeader* header = BlockHeaderOf(block);
    const int32_t old = header->count++;
    if (old == -2) {
      LeaveKernelLock();
      if (deleter) deleter(object);
      return;
    }
  }
  LeaveKernelLock();
}

int32_t LockedIncrement(int32_t* counter) {
  EnterKernelLock();
  const int32_t value = ++*counter;
  LeaveKernelLock();
  return value;
}

int32_t LockedDecrement(int32_t* counter) {
  EnterKernelLock();
  const int32_t value = --*counter;
  LeaveKernelLock();
  return value;
}

int32_t HandleCountOf(const void* block) {
  if (!IsArenaPointer(block)) return 0;
  EnterKernelLock();
  const int32_t count = -1 - BlockHeaderOf(block)->count;
  LeaveKernelLock();
  return count;
}

void tAnyRef::Clear() {
  void* object = std::exchange(object_, nullptr);
  const void* block = std::exchange(block_, nullptr);
  if (!object) return;
  EnterKernelLock();
  ReleaseCountedObject(block, object, deleter_);
}
