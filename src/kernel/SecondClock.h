#pragma once
// A clock of whole seconds and the milliseconds not yet carried, which the
// GPS package advances from the tick thread.
//
// Thread ownership: any thread; every operation takes the kernel lock.

#include <cstdint>

class tSecondClock {
public:
  int32_t GetSeconds() const;
  int32_t GetMilliseconds() const;
  // Milliseconds become 0.
  void Set(int32_t seconds);
  // Carries whole seconds while more than 1000 ms are held; a remainder of
  // exactly 1000 waits for the next call.
  void AddMilliseconds(int32_t n);

private:
  int32_t seconds_ = 0;
  int32_t milliseconds_ = 0;
};
