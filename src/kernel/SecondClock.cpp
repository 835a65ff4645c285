/*
 * Keeps seconds and leftover milliseconds in step by making each read or change under the kernel
 * lock.
 */
#include "kernel/SecondClock.h"

#include "kernel/KernelLock.h"

int32_t tSecondClock::GetSeconds() const {
  tKernelLockScope lock;
  return seconds_;
}

int32_t tSecondClock::GetMilliseconds() const {
  tKernelLockScope lock;
  return milliseconds_;
}

void tSecondClock::Set(int32_t seconds) {
  tKernelLockScope lock;
  seconds_ = seconds;
  milliseconds_ = 0;
}

void tSecondClock::AddMilliseconds(int32_t n) {
  tKernelLockScope lock;
  milliseconds_ += n;
  // Adding 1200 to a held 900 gives 2100; two carries leave 100.
  while (milliseconds_ > 1000) {
    milliseconds_ -= 1000;
    ++seconds_;
  }
}
