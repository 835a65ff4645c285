#include "kernel/SecondClock.h"

#include "kernel/KernelLock.h"

int32_t tSecondClock::GetSeconds() const {
  tKernelLockScope lock;
  return Seconds;
}

int32_t tSecondClock::GetMilliseconds() const {
  tKernelLockScope lock;
  return Milliseconds;
}

void tSecondClock::Set(int32_t seconds) {
  tKernelLockScope lock;
  Seconds = seconds;
  Milliseconds = 0;
}

void tSecondClock::AddMilliseconds(int32_t n) {
  tKernelLockScope lock;
  Milliseconds += n;
  while (Milliseconds > 1000) {
    Milliseconds -= 1000;
    ++Seconds;
  }
}
