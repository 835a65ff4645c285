/*
 * Holds the parts of counted handles that need no template: releases that first leave the caller's
 * kernel lock, counters changed under that lock, and the release of a handle that no longer knows
 * its object's class.
 */
#include "kernel/Ref.h"

void ReleaseReference(const void* block, tDeleter deleter) {
  ReleaseCountedObject(block, const_cast<void*>(block), deleter);
}

void ReleaseCountedObject(const void* block, void* object, tDeleter deleter) {
  LeaveKernelLock();
  if (DropReference(block) && deleter) deleter(object);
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
  // Each handle subtracts one from a resting count of -1, so a count of -3 means -1 + 3 = 2
  // handles.
  return -1 - BlockHeaderOf(block)->count.load(std::memory_order_relaxed);
}

void tAnyRef::Clear() {
  // Both pointers are emptied before the deleter runs, so a deleter that gets back to this handle
  // finds it empty.
  void* object = std::exchange(object_, nullptr);
  const void* block = std::exchange(block_, nullptr);
  if (object && DropReference(block) && deleter_) deleter_(object);
}
